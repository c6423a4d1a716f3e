// A working folder on a read-only disk: the full backup and the restore
// say what stopped them (the disk is read-only, in that folder), never a
// temporary folder the author knows nothing of; the project stays as it was.
#include "backupdriver.h"
#include "backupfixture.h"
#include "readonlyfolder.h"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

struct ReadOnlyWorkCase {
    const char* name;
    const char* run;  // the driver's: "archive", or "restore" of the archive made before
    bool bak;         // the working folder has its bak
    const char* told; // after the working folder's path
};

constexpr ReadOnlyWorkCase kReadOnlyWorkCases[] = {
    {"BackupWithoutBak", "archive", false,
     "/demo » ne peut pas être écrit\u00A0: le disque est en lecture seule."},
    {"Restore", "restore", true, "/demo/bak » ne peut pas être écrit\u00A0: le disque est en lecture seule."},
};

[[maybe_unused]] void PrintTo(const ReadOnlyWorkCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyWork : public ::testing::TestWithParam<ReadOnlyWorkCase> {};

} // namespace

TEST_P(ReadOnlyWork, TellsTheRealCause) {
    const ReadOnlyWorkCase& c = GetParam();
    DemoProject demo;
    int code = -1;
    if (QLatin1String(c.run) == QLatin1String("restore")) {
        RunBackupDriver({QStringLiteral("archive"), demo.projectFile()}, &code);
        ASSERT_EQ(code, 0);
    }
    if (!c.bak) {
        ASSERT_TRUE(QDir(demo.bak()).removeRecursively());
    }
    ReadOnlyFolder work(demo.work, ReadOnlyFolder::KeepsWhatItHeld);
    ASSERT_TRUE(work.held());
    if (c.bak) {
        ASSERT_TRUE(QDir().mkpath(demo.bak()));
    }
    if (!work.seal()) GTEST_SKIP() << "no read-only folder here";
    const auto before = folderContent(demo.work);

    QStringList args{QString::fromLatin1(c.run), demo.projectFile()};
    if (QLatin1String(c.run) == QLatin1String("restore")) args << QStringLiteral("1");
    const QString told = RunBackupDriver(args, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(told.contains(QStringLiteral("Le dossier « ") + QFileInfo(demo.work).path() +
                              QString::fromUtf8(c.told)))
        << qPrintable(told);
    EXPECT_FALSE(told.contains(QStringLiteral("temporaire"))) << qPrintable(told);
    EXPECT_EQ(folderContent(demo.work), before);
}

INSTANTIATE_TEST_SUITE_P(BackupArchive, ReadOnlyWork, ::testing::ValuesIn(kReadOnlyWorkCases),
                         [](const ::testing::TestParamInfo<ReadOnlyWorkCase>& info) {
                             return std::string(info.param.name);
                         });
