// What a full archive leaves out, made by the backup driver as the editor
// makes it: a pipe or a device in place of a picture or a media file (never
// opened: the archive must not wait on it), a picture that is not whole,
// judged as every picture the program takes in. Each is named with its
// reason and the archive holds the rest. A project of more files than the
// process may hold open at once is archived whole, one file after the
// other; when the system refuses to open one more file all the same, the
// archive stops with a French cause. In every case no private folder is
// left behind.
#include "backupdriver.h"
#include "backupfixture.h"

#include "presentation/project/ct_declarations.h"
#include "shell/paths.h"

#include <QProcess>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

enum class Odd { Fifo, Device, Sparse4G, Cut, TooManyOpenFiles, ManyFiles };

struct LeftOutCase {
    const char* name;
    const char* file; // in the working folder
    Odd odd;
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const LeftOutCase& c) {
    return out << c.name;
}

QStringList privateFolders() {
    return QDir(shell::GetTempFolder())
        .entryList({QStringLiteral("archive-*"), QStringLiteral("restore-*")}, QDir::Dirs | QDir::Hidden);
}

// Makes the file odd; false with a reason to skip when this system cannot.
bool makeOdd(const QString& path, Odd odd, std::string& skip) {
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    switch (odd) {
    case Odd::Fifo:
        return ::mkfifo(name.constData(), 0644) == 0;
    case Odd::Device:
        if (::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0) return true; // zeros
        skip = "no device node can be made here";
        return false;
    case Odd::Sparse4G: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30);
    }
    case Odd::Cut:
        return writeFile(path, PngBytes(Qt::red).left(60));
    case Odd::TooManyOpenFiles:
    case Odd::ManyFiles:
        return true;
    }
    return false;
}

// The demo project with many pictures used in its texts, more than a run
// with few file descriptors can hold open at once.
void addManyPictures(DemoProject& demo, int count) {
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("texte%1.png").arg(i);
        writeFile(demo.work + QStringLiteral("/img/") + name, PngBytes(QColor(i, 0, 0)));
        demo.project.ListImg << name;
    }
    presentation::CT_Declarations::WriteProjectFile(demo.project, demo.projectFile());
}

// Descriptor limits tried for a run that runs out of them: how many the
// driver needs before a picture's turn comes changes with the code, so the
// run is made at each, and at some the system refuses a picture's opening.
constexpr rlim_t kFewestDescriptors = 8;
constexpr rlim_t kMostDescriptors = 48;

class LeftOutFiles : public ::testing::TestWithParam<LeftOutCase> {};

} // namespace

TEST_P(LeftOutFiles, AreToldAndNoPrivateFolderStays) {
    const LeftOutCase& c = GetParam();
    DemoProject demo;
    ASSERT_TRUE(privateFolders().isEmpty());
    const bool fdLimit = c.odd == Odd::TooManyOpenFiles;
    const bool many = c.odd == Odd::ManyFiles;
    // About a hundred pictures with 64 descriptors: all packed, in turns.
    if (fdLimit || many) addManyPictures(demo, many ? 100 : 200);
    std::string skip;
    if (!makeOdd(demo.work + u'/' + QLatin1String(c.file), c.odd, skip)) {
        if (!skip.empty()) GTEST_SKIP() << skip;
        FAIL() << "cannot make " << c.file;
    }

    if (fdLimit) {
        // From many descriptors down, the run packs all until the limits at
        // which the system refuses one more open file: each stop is told,
        // leaves no archive and no private folder, and among the first
        // stops (the store's pruning thread opens files of its own meanwhile,
        // so where the refusal falls varies) the cause is told in French.
        int stops = 0;
        bool toldTooMany = false;
        for (rlim_t limit = kMostDescriptors; limit >= kFewestDescriptors && stops < 3 && !toldTooMany;
             --limit) {
            SCOPED_TRACE(limit);
            QProcess driver;
            driver.setChildProcessModifier([limit] {
                const rlimit few{limit, limit};
                ::setrlimit(RLIMIT_NOFILE, &few);
            });
            driver.start(binPath(QStringLiteral("vellumo_backup")),
                         {QStringLiteral("archive"), demo.projectFile()});
            ASSERT_TRUE(driver.waitForFinished(120000)) << "the archive waits";
            const QString told = QString::fromUtf8(driver.readAllStandardError());
            EXPECT_FALSE(told.contains(QStringLiteral("(24)"))) << qPrintable(told);
            EXPECT_TRUE(privateFolders().isEmpty()) << qPrintable(privateFolders().join(u' '));
            if (driver.exitCode() == 0) {
                for (const QString& archive :
                     QDir(demo.bak()).entryList({QStringLiteral("*.vzb")}, QDir::Files))
                    QFile::remove(demo.bak() + u'/' + archive);
                continue;
            }
            ++stops;
            EXPECT_FALSE(told.trimmed().isEmpty());
            // At the start of a sentence or after a colon.
            toldTooMany = told.contains(QString::fromUtf8(c.told), Qt::CaseInsensitive);
            EXPECT_TRUE(QDir(demo.bak()).entryList({QStringLiteral("*.vzb")}, QDir::Files).isEmpty());
        }
        EXPECT_TRUE(toldTooMany) << "no stop told that too many files were open";
        return;
    }
    QProcess driver;
    if (many)
        driver.setChildProcessModifier([] {
            const rlimit few{64, 64};
            ::setrlimit(RLIMIT_NOFILE, &few);
        });
    driver.start(binPath(QStringLiteral("vellumo_backup")), {QStringLiteral("archive"), demo.projectFile()});
    ASSERT_TRUE(driver.waitForFinished(120000)) << "the archive waits";
    const QString out = QString::fromUtf8(driver.readAllStandardOutput()).trimmed();
    const QString told = QString::fromUtf8(driver.readAllStandardError());
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << qPrintable(told);
    EXPECT_FALSE(told.contains(QStringLiteral("(24)"))) << qPrintable(told);
    EXPECT_TRUE(privateFolders().isEmpty()) << qPrintable(privateFolders().join(u' '));
    if (many) {
        EXPECT_EQ(driver.exitCode(), 0) << qPrintable(told);
        EXPECT_TRUE(told.isEmpty()) << qPrintable(told);
        const auto members = zipContent(out);
        for (int i = 0; i < 100; ++i) {
            const QString name = QStringLiteral("img/texte%1.png").arg(i);
            EXPECT_EQ(members.value(QStringLiteral("~Vellumo_tmp/") + name),
                      readFile(demo.work + u'/' + name))
                << qPrintable(name);
        }
        return;
    }
    EXPECT_EQ(driver.exitCode(), 0) << qPrintable(told);
    EXPECT_TRUE(told.contains(
        QStringLiteral("La sauvegarde complète du projet a été créée sans ces fichiers\u00A0:\n")))
        << qPrintable(told);
    // Read back by libzip: the odd file is not there, the others are whole.
    const auto members = zipContent(out);
    const QString left = QStringLiteral("~Vellumo_tmp/") + QLatin1String(c.file);
    EXPECT_FALSE(members.contains(left));
    for (const char* kept : {"img/carte.png", "img/fond.jpg", "img/lac.png", "img/pre.png", "media/clip.mp3",
                             "media/clip.ogg", "Demo.vpb"}) {
        const QString member = QStringLiteral("~Vellumo_tmp/") + QLatin1String(kept);
        if (member == left) continue;
        EXPECT_EQ(members.value(member), readFile(demo.work + u'/' + QLatin1String(kept))) << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BackupArchive, LeftOutFiles,
    ::testing::Values(LeftOutCase{"PipeAsPicture", "img/lac.png", Odd::Fifo,
                                  "lac.png\u00A0: ce n'est pas un fichier ordinaire"},
                      LeftOutCase{"PipeAsMedia", "media/clip.ogg", Odd::Fifo,
                                  "clip.ogg\u00A0: ce n'est pas un fichier ordinaire"},
                      LeftOutCase{"DeviceAsPicture", "img/pre.png", Odd::Device,
                                  "pre.png\u00A0: ce n'est pas un fichier ordinaire"},
                      LeftOutCase{"Sparse4GPicture", "img/lac.png", Odd::Sparse4G,
                                  "lac.png\u00A0: ce n'est pas une image complète"},
                      LeftOutCase{"CutPicture", "img/carte.png", Odd::Cut,
                                  "carte.png\u00A0: ce n'est pas une image complète"},
                      LeftOutCase{"TooManyOpenFiles", "img/note.png", Odd::TooManyOpenFiles,
                                  "trop de fichiers sont ouverts à la fois"},
                      LeftOutCase{"ManyFilesFewDescriptors", "img/note.png", Odd::ManyFiles, ""}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) { return std::string(info.param.name); });
