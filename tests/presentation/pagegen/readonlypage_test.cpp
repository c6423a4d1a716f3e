// A page of either module made into a folder no one may write in (the
// working folder before its html exists, or html itself): the page drivers,
// as the program's "Créer la page Web", tell the author which folder cannot
// be written and why, end with a failure, claim no page, and leave the
// folder as it was.

#include "readonlyfolder.h"
#include "samplepagerun.h"
#include "secretfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vellumo::testing::Module;

struct ReadOnlyPageCase {
    const char* name;
    Module module;
    const char* sealed; // below the working folder: "" for itself
};

std::ostream& operator<<(std::ostream& out, const ReadOnlyPageCase& c) {
    return out << c.name;
}

class ReadOnlyPage : public ::testing::TestWithParam<ReadOnlyPageCase> {};

} // namespace

TEST_P(ReadOnlyPage, TellsTheFolderAndClaimsNoPage) {
    const ReadOnlyPageCase& c = GetParam();
    QTemporaryDir dir;
    const QString work = dir.path() + QStringLiteral("/travail");
    const QString projectFile = vellumo::testing::LayOutSampleProject(c.module, work);
    ASSERT_FALSE(projectFile.isEmpty());
    const QString sealed = work + QString::fromUtf8(c.sealed);
    // An earlier page left html with its folders, when html is the one sealed.
    if (!QString::fromUtf8(c.sealed).isEmpty()) {
        for (const char* sub : {"/img", "/media"})
            ASSERT_TRUE(QDir().mkpath(sealed + QString::fromLatin1(sub)));
    }
    vellumo::testing::ReadOnlyFolder readOnly(sealed, vellumo::testing::ReadOnlyFolder::KeepsWhatItHeld);
    ASSERT_TRUE(readOnly.held());
    if (!readOnly.seal()) GTEST_SKIP() << "no read-only folder here";
    const QStringList before = vellumo::testing::FolderState(work);

    const vellumo::testing::DriverRun made = vellumo::testing::MakeSamplePage(c.module, projectFile);
    EXPECT_EQ(made.exitCode, 1) << made.output.toStdString();
    EXPECT_TRUE(made.output.contains(QStringLiteral("Le dossier « ") + sealed +
                                     QStringLiteral(" » ne peut pas être écrit\u00A0: le disque est en "
                                                    "lecture seule.")))
        << made.output.toStdString();
    EXPECT_FALSE(made.output.contains(QStringLiteral("a été créée"))) << made.output.toStdString();
    EXPECT_FALSE(made.output.contains(QStringLiteral("n'a pas pu être créé."))) << made.output.toStdString();
    EXPECT_EQ(vellumo::testing::FolderState(work), before);
}

INSTANTIATE_TEST_SUITE_P(
    BothModules, ReadOnlyPage,
    ::testing::Values(ReadOnlyPageCase{"PresentationWorkFolder", Module::Presentation, ""},
                      ReadOnlyPageCase{"PresentationHtml", Module::Presentation, "/html"},
                      ReadOnlyPageCase{"ExerciseWorkFolder", Module::Exercise, ""},
                      ReadOnlyPageCase{"ExerciseHtml", Module::Exercise, "/html"}),
    [](const ::testing::TestParamInfo<ReadOnlyPageCase>& info) { return std::string(info.param.name); });
