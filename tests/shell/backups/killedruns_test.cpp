// Archive and restore runs killed half-way, as a crash or a power cut stops
// them: the next start removes their private copies, and only theirs, and
// tells the author of a restore that did not finish. The driver is stopped
// at a known step and killed there.
#include "../../media/mediafixtures.h"
#include "authorhome.h"
#include "backupdriver.h"
#include "backupfixture.h"
#include "deadjournal.h"
#include "fileaccesslog.h"

#include "platform/filewrite.h"
#include "presentation/project/projectio.h"
#include "shell/appstate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;
using vellumo::testing::JournalLeft;

namespace {

QStringList privateFolders() {
    return QDir(shell::GetTempFolder())
        .entryList({QStringLiteral("archive-*"), QStringLiteral("restore-*")}, QDir::Dirs | QDir::Hidden);
}

// Starts the driver and returns once it has reached step (it then waits).
// A step ending in "*" stands for every step it begins; count: the one at
// which it stops among those.
bool startStoppedAt(QProcess& process, const QStringList& args, const QString& step,
                    const QString& driver = QStringLiteral("vellumo_backup"), int count = 1) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLUMO_STOP_AT"), step);
    environment.insert(QStringLiteral("VELLUMO_STOP_COUNT"), QString::number(count));
    process.setProcessEnvironment(environment);
    process.start(binPath(driver), args);
    QByteArray out;
    while (!out.contains(step.toUtf8())) {
        if (!process.waitForReadyRead(120000)) return false;
        out += process.readAllStandardOutput();
    }
    return true;
}

void killNow(QProcess& process) {
    process.kill();
    process.waitForFinished(30000);
}

// The number under which the driver lists that version.
QString versionNumber(const QString& projectFile, const QString& fileName) {
    for (const QString& row :
         RunBackupDriver({QStringLiteral("list"), projectFile}).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(u'\t');
        if (fields.size() == 3 && fields[2] == fileName) return fields[0];
    }
    return {};
}

} // namespace

TEST(KilledRuns, TheNextStartRemovesTheCopiesOfKilledArchivesOnly) {
    DemoProject demo;
    // Not the program's: a folder of another name, and one of a process
    // that still runs (this one).
    const QString other = shell::GetTempFolder() + QStringLiteral("/archives-de-anne");
    const QString running =
        shell::GetTempFolder() + QStringLiteral("/restore-%1-abcdef").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir().mkpath(running));

    QProcess archiving;
    ASSERT_TRUE(startStoppedAt(archiving, {QStringLiteral("archive"), demo.projectFile()},
                               QStringLiteral("archive-packing")));
    killNow(archiving);
    EXPECT_EQ(privateFolders().filter(QStringLiteral("archive-")).size(), 1);
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Files).filter(QStringLiteral(".vzb")).isEmpty());

    int code = -1;
    // The next start removes the archive run's copy, and only that.
    EXPECT_TRUE(RunBackupDriver({QStringLiteral("leftovers")}, &code).isEmpty());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(privateFolders(), QStringList{QFileInfo(running).fileName()});
    EXPECT_TRUE(QFileInfo(other).isDir());
    QDir(running).removeRecursively();
    QDir(other).removeRecursively();
}

namespace {

// The working folder without its bak, where each restore keeps its dated copy.
QMap<QString, QByteArray> projectContent(const QString& work) {
    QMap<QString, QByteArray> files = folderContent(work);
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith(QLatin1String("bak/")) ? files.erase(it) : std::next(it);
    return files;
}

// Makes the demo project's full archive with the driver, then works on
// every kind of file it holds; returns the project as archived (empty when
// no archive was made).
QMap<QString, QByteArray> archivedThenChanged(const DemoProject& demo) {
    int code = -1;
    const QString archive = RunBackupDriver({QStringLiteral("archive"), demo.projectFile()}, &code).trimmed();
    EXPECT_EQ(code, 0) << qPrintable(archive);
    if (code != 0) return {};
    const auto archived = projectContent(demo.work);
    EXPECT_TRUE(writeFile(demo.work + QStringLiteral("/img/lac.png"), "lac repeint"));
    EXPECT_TRUE(writeFile(demo.work + QStringLiteral("/media/clip.ogg"), "clip réenregistré"));
    EXPECT_TRUE(writeFile(demo.work + QStringLiteral("/img/carte.png"), "carte retouchée"));
    return archived;
}

} // namespace

namespace {

struct KilledStep {
    const char* step;
    bool restored;
    const char* told; // "" when the start has nothing to tell
};

std::ostream& operator<<(std::ostream& out, const KilledStep& c) {
    return out << c.step;
}

class KilledRestore : public ::testing::TestWithParam<KilledStep> {};

} // namespace

// A restore killed at any step, then the next start: the project is the one
// before the restore or the restored one, whole, never a mix; no stage or
// private copy is left behind, and the author is told which.
TEST_P(KilledRestore, LeavesTheOldProjectOrTheRestoredOne) {
    const KilledStep& c = GetParam();
    DemoProject demo;
    int code = -1;
    const auto archived = archivedThenChanged(demo);
    ASSERT_FALSE(archived.isEmpty());
    const auto before = projectContent(demo.work);

    QProcess restoring;
    ASSERT_TRUE(startStoppedAt(restoring,
                               {QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")},
                               QString::fromLatin1(c.step)));
    killNow(restoring);
    const QString told = RunBackupDriver({QStringLiteral("leftovers")}, &code);
    EXPECT_EQ(code, 0);
    if (*c.told)
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << qPrintable(told);
    else
        EXPECT_TRUE(told.isEmpty()) << qPrintable(told);
    EXPECT_EQ(projectContent(demo.work), c.restored ? archived : before);
    EXPECT_TRUE(privateFolders().isEmpty());
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(KilledRuns, KilledRestore,
                         ::testing::Values(
                             // The stage made, not yet named by the mark.
                             KilledStep{"restore-staged", false,
                                        "n'a pas été faite\u00A0: le programme a été arrêté avant la fin"},
                             KilledStep{"restore-extracted", false,
                                        "n'a pas été faite\u00A0: le programme a été arrêté avant la fin"},
                             KilledStep{"restore-kept", false,
                                        "n'a pas été faite\u00A0: le programme a été arrêté avant la fin"},
                             KilledStep{"restore-copying", true, "vient d'être terminée"},
                             KilledStep{"restore-landed", true, "vient d'être terminée"},
                             // Whole, its stage not yet removed: nothing to tell.
                             KilledStep{"restore-mark-cleared", true, ""}),
                         [](const ::testing::TestParamInfo<KilledStep>& info) {
                             std::string name = info.param.step;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

namespace {

struct FolderAwayCase {
    const char* name;
    const char* step;   // where the restore is killed
    const char* how;    // its working folder then: "moved" (renamed), "link" (renamed, a link to another
                        // folder of hers at its name), "away" (gone to another folder, as on a stick
                        // unplugged)
    bool oldMark;       // the record of the moves taken away: the mark an older version left
    const char* landed; // what the folder holds then: "none", "first" (the project file), "all"
    const char* told;
};

// The first file moved is the project file, at the top of the tree.
constexpr const char* kFirstFileTold =
    "Avant l'arrêt, un seul des 8 fichiers de l'archive y avait été copié\u00A0:\nDemo.vpb.";
constexpr const char* kAllLandedTold =
    "tous ses fichiers y avaient déjà été copiés\u00A0:\nle projet de ce dossier est restauré en entier.";

constexpr FolderAwayCase kFolderAwayCases[] = {
    {"StoppedBeforeItsFirstFileMoved", "restore-landing", "moved", false, "none",
     "ce dossier a été déplacé, supprimé ou remplacé par un lien.\nRien n'y a été copié."},
    {"StoppedAfterItsFirstFileThenMoved", "restore-copying", "moved", false, "first", kFirstFileTold},
    {"StoppedAfterItsFirstFileThenReplacedByALink", "restore-copying", "link", false, "first",
     kFirstFileTold},
    {"StoppedAfterItsFirstFileThenAway", "restore-copying", "away", false, "first", kFirstFileTold},
    {"StoppedOnceItsFilesLandedThenMoved", "restore-landed", "moved", false, "all", kAllLandedTold},
    {"StoppedOnceItsFilesLandedThenReplacedByALink", "restore-landed", "link", false, "all", kAllLandedTold},
    {"StoppedOnceItsFilesLandedThenAway", "restore-landed", "away", false, "all", kAllLandedTold},
    {"MarkOfAnOlderVersionThenMoved", "restore-landed", "moved", true, "all",
     "On ne peut pas savoir combien de ses fichiers y avaient été copiés avant l'arrêt\u00A0: peut-être "
     "aucun, peut-être tous."},
};

[[maybe_unused]] void PrintTo(const FolderAwayCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledRestoreFolderAway : public ::testing::TestWithParam<FolderAwayCase> {};

} // namespace

// A restore killed while or once its files landed, then, before the next
// start, its working folder gone from its name: the start lands nothing
// where the name leads now, and what it says of the restore is what the
// folder holds, wherever it went.
TEST_P(KilledRestoreFolderAway, TellsWhatLandedThereAndLandsNothingWhereTheNameLeadsNow) {
    const FolderAwayCase& c = GetParam();
    DemoProject demo;
    const auto archived = archivedThenChanged(demo);
    ASSERT_FALSE(archived.isEmpty());
    // The project file changed too, so that the first file moved shows.
    demo.project.strTitre = QStringLiteral("Démo retouchée");
    ASSERT_TRUE(shell::SaveProjectFile(demo.project.FileGate, demo.projectFile(),
                                       presentation::CT_Declarations::SaveProjectText(demo.project))
                    .ok);
    auto expected = projectContent(demo.work);
    ASSERT_NE(expected.value(QStringLiteral("Demo.vpb")), archived.value(QStringLiteral("Demo.vpb")));
    if (QLatin1String(c.landed) == QLatin1String("all"))
        expected = archived;
    else if (QLatin1String(c.landed) == QLatin1String("first"))
        expected[QStringLiteral("Demo.vpb")] = archived.value(QStringLiteral("Demo.vpb"));

    QProcess restoring;
    ASSERT_TRUE(startStoppedAt(restoring,
                               {QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")},
                               QString::fromLatin1(c.step)));
    killNow(restoring);
    if (c.oldMark) {
        for (const QString& folder : privateFolders()) {
            ASSERT_TRUE(QFile::remove(shell::GetTempFolder() + u'/' + folder +
                                      QStringLiteral("/fichiers-deplaces.txt")));
        }
    }
    const QString how = QString::fromLatin1(c.how);
    const QString hers = demo.root.path() + QStringLiteral("/autre");
    ASSERT_TRUE(QDir().mkpath(hers + QStringLiteral("/bak")));
    QString now = demo.work + QStringLiteral("-ailleurs");
    if (how == QLatin1String("away")) {
        ASSERT_TRUE(QDir().mkpath(demo.root.path() + QStringLiteral("/cle")));
        now = demo.root.path() + QStringLiteral("/cle/demo");
    }
    ASSERT_TRUE(QDir().rename(demo.work, now));
    if (how == QLatin1String("link")) {
        ASSERT_TRUE(QFile::link(hers, demo.work));
    }

    int code = -1;
    const QString told = RunBackupDriver({QStringLiteral("leftovers")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << qPrintable(told);
    EXPECT_FALSE(told.contains(QStringLiteral("vient d'être terminée"))) << qPrintable(told);
    EXPECT_EQ(projectContent(now), expected);
    EXPECT_EQ(folderContent(hers), (QMap<QString, QByteArray>{}));
}

INSTANTIATE_TEST_SUITE_P(KilledRuns, KilledRestoreFolderAway, ::testing::ValuesIn(kFolderAwayCases),
                         [](const ::testing::TestParamInfo<FolderAwayCase>& info) {
                             return std::string(info.param.name);
                         });

// Restores stopped half-way and never finished by a start (the driver runs
// no start), then one whole restore of the project: the stopped ones are out
// of date, and the next start says nothing of them.
TEST(KilledRuns, AWholeRestoreClearsTheMarksOfEarlierStoppedOnes) {
    DemoProject demo;
    int code = -1;
    const QString archive = RunBackupDriver({QStringLiteral("archive"), demo.projectFile()}, &code).trimmed();
    ASSERT_EQ(code, 0) << qPrintable(archive);
    // Each restore keeps a dated copy, which may come before the archive.
    const auto number = [&] { return versionNumber(demo.projectFile(), QFileInfo(archive).fileName()); };
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(number().isEmpty());
        QProcess restoring;
        ASSERT_TRUE(startStoppedAt(restoring, {QStringLiteral("restore"), demo.projectFile(), number()},
                                   QStringLiteral("restore-copying")));
        killNow(restoring);
    }
    EXPECT_EQ(privateFolders().size(), 3);
    RunBackupDriver({QStringLiteral("restore"), demo.projectFile(), number()}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(privateFolders().isEmpty());
    EXPECT_TRUE(RunBackupDriver({QStringLiteral("leftovers")}).isEmpty());
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Restores and full backups killed while a file written whole in their
// private folder waits for its rename (the third there): the next start
// removes each private folder whole, the file's temporary with it, so the
// journals of those runs have nothing left, and go.
TEST(KilledRuns, TheJournalsOfKilledRestoresAndBackupsGoAtTheNextStart) {
    DemoProject demo;
    int code = -1;
    const QString archive = RunBackupDriver({QStringLiteral("archive"), demo.projectFile()}, &code).trimmed();
    ASSERT_EQ(code, 0) << qPrintable(archive);
    // Each restore keeps a dated copy, which may come before the archive.
    const auto number = [&] { return versionNumber(demo.projectFile(), QFileInfo(archive).fileName()); };
    QList<qint64> killed;
    for (int i = 0; i < 3; ++i)
        for (const bool restore : {true, false}) {
            QProcess run;
            ASSERT_TRUE(
                restore
                    ? startStoppedAt(run, {QStringLiteral("restore"), demo.projectFile(), number()},
                                     QStringLiteral("filled-restore-*"), QStringLiteral("vellumo_backup"), 3)
                    : startStoppedAt(run, {QStringLiteral("archive"), demo.projectFile()},
                                     QStringLiteral("filled-*"), QStringLiteral("vellumo_backup"), 3));
            killed << run.processId();
            killNow(run);
        }
    // Each left its private folder, a temporary waiting in it.
    ASSERT_EQ(privateFolders().size(), 6);
    for (const QString& folder : privateFolders())
        EXPECT_TRUE(QDirIterator(shell::GetTempFolder() + u'/' + folder, {QStringLiteral(".~vellumo-*")},
                                 QDir::Files | QDir::Hidden, QDirIterator::Subdirectories)
                        .hasNext())
            << qPrintable(folder);

    RunBackupDriver({QStringLiteral("leftovers")});
    EXPECT_TRUE(privateFolders().isEmpty());
    for (const qint64 pid : killed)
        EXPECT_FALSE(JournalLeft(pid)) << pid;
}

namespace {

QStringList bakFolders(const DemoProject& demo) {
    return QDir(demo.bak()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The presentation module's opening of the demo project, as the command
// line gives it.
void openProject(const DemoProject& demo) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    shell::appState().StartupProjectPath = demo.projectFile();
    presentation::PresentationProject project;
    ASSERT_TRUE(presentation::OpenProject(project, {}));
}

} // namespace

// A restore killed once whole, its stage left in bak, and the temporary
// folder emptied before the next start (as a restart of the computer does):
// no mark names the stage any more, so the next opening of the project
// removes it, and only what is a stopped restore's.
TEST(KilledRuns, AStageNoMarkNamesGoesAtTheNextOpeningOfItsProject) {
    DemoProject demo;
    const auto archived = archivedThenChanged(demo);
    ASSERT_FALSE(archived.isEmpty());

    QProcess restoring;
    ASSERT_TRUE(startStoppedAt(restoring,
                               {QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")},
                               QStringLiteral("restore-mark-cleared")));
    killNow(restoring);
    ASSERT_EQ(bakFolders(demo).size(), 1);
    EXPECT_TRUE(bakFolders(demo)[0].startsWith(QLatin1String(".restore-")));
    for (const QString& folder : privateFolders())
        ASSERT_TRUE(QDir(shell::GetTempFolder() + u'/' + folder).removeRecursively());
    EXPECT_EQ(projectContent(demo.work), archived);

    // Not a stopped restore's: a folder of a process that runs (this one),
    // and one of another name.
    const QString running =
        demo.bak() + QStringLiteral("/.restore-%1-abcdef").arg(QCoreApplication::applicationPid());
    const QString other = demo.bak() + QStringLiteral("/.restore-notes");
    ASSERT_TRUE(QDir().mkpath(running));
    ASSERT_TRUE(QDir().mkpath(other));
    openProject(demo);
    EXPECT_EQ(bakFolders(demo).join(QStringLiteral(", ")),
              QFileInfo(running).fileName() + QStringLiteral(", ") + QFileInfo(other).fileName());
}

namespace {

// A run killed while one of its temporaries is on the disk: a file written
// whole, its temporary beside the file (in the working folder's bak, in a
// standard folder of the author's or in her home folder itself), a picture
// the encoder writes, or a conversion (its partial output beside the
// author's file, its private folder in the program's); or killed while its
// own folder is on the disk: a restore's stage in bak, a full backup's
// private folder.
struct KilledWriteCase {
    const char* name;
    const char* run;   // "archive", "restore" (of the archive), "save" (the author's, in place),
                       // "picture" (encoded), "conversion"
    const char* where; // the temporary's folder: "bak", "Documents", "temp" (the program's
                       // temporary folder) or "" for the home folder
    const char* step;  // where the run is killed; "" for its file's temporary filled
    const char* left;  // what the kill leaves there
};

constexpr KilledWriteCase kKilledWriteCases[] = {
    {"ArchiveCopiedIntoBak", "archive", "bak", "", ".~vellumo-*"},
    {"RestoreKeepingItsDatedCopy", "restore", "bak", "", ".~vellumo-*"},
    {"SaveInAStandardFolder", "save", "Documents", "", ".~vellumo-*"},
    {"SaveInTheHomeFolder", "save", "", "", ".~vellumo-*"},
    {"RestoreWithItsStageExtracted", "restore", "bak", "restore-extracted", ".restore-*"},
    {"ArchiveWithItsTreePacked", "archive", "temp", "archive-packing", "archive-*"},
    {"PictureEncodedInAStandardFolder", "picture", "Documents", "encoding", ".*.pixquill-*"},
    {"ConversionInAStandardFolder", "conversion", "Documents", "", "*~part-*"},
};

[[maybe_unused]] void PrintTo(const KilledWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledWrite : public ::testing::TestWithParam<KilledWriteCase> {};

QStringList leftIn(const QString& folder, const KilledWriteCase& c) {
    return QDir(folder).entryList({QString::fromLatin1(c.left)},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System);
}

QStringList converterFolders() {
    return QDir(shell::GetTempFolder()).entryList({QStringLiteral("convert-*")}, QDir::Dirs | QDir::Hidden);
}

// The converter started on a long clip in folder, killed once its partial
// output holds bytes and its ffmpeg is gone with it: the clip queued and
// the queue run, or, formatBox, the clip handed over by the format check
// and converted alone.
void killConversion(const QString& folder, QProcess& killed, QString* request, bool formatBox = false) {
    const QString clip = folder + QStringLiteral("/film.mp4");
    ASSERT_EQ(
        RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=320x240:rate=25:duration=120"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-vcodec"), QStringLiteral("libx264"),
                   QStringLiteral("-preset"), QStringLiteral("ultrafast"), clip}),
        QString());
    const QString driver = binPath(QStringLiteral("convert_queue"));
    *request = clip + QStringLiteral("|webm");
    if (formatBox) {
        killed.start(driver, {QStringLiteral("one"), clip, QStringLiteral("webm")});
    } else {
        QProcess add;
        add.start(driver, {QStringLiteral("add"), clip, QStringLiteral("webm")});
        ASSERT_TRUE(add.waitForFinished(60000));
        ASSERT_EQ(add.exitCode(), 0);
        killed.start(driver, {QStringLiteral("run")});
    }
    ASSERT_TRUE(killed.waitForStarted());
    const auto partialHoldsBytes = [&] {
        for (const QFileInfo& partial :
             QDir(folder).entryInfoList({QStringLiteral("film.~part-*")}, QDir::Files | QDir::Hidden))
            if (partial.size() > 0) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(partialHoldsBytes, 120000));
}

QStringList queuedRequests() {
    QProcess list;
    list.start(binPath(QStringLiteral("convert_queue")), {QStringLiteral("list")});
    EXPECT_TRUE(list.waitForFinished(60000));
    return QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Whatever the run and wherever its file or folder lies, the next start
// removes what the kill left, and lists no folder of the author's to find
// it, nor of the project's (only the program's own folders left there):
// the program recorded it before making it.
TEST_P(KilledWrite, TheNextStartRemovesItsTemporaryListingNothingOfTheAuthors) {
    const KilledWriteCase& c = GetParam();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        << "strace is missing: scripts/setup.sh installs it";
    QTemporaryDir dir;
    const AuthorHome author(dir.path(), kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    DemoProject demo;
    const QString run = QString::fromLatin1(c.run);
    QString folder = author.path() + u'/' + QLatin1String(c.where);
    if (QLatin1String(c.where) == QLatin1String("temp")) {
        folder = shell::GetTempFolder();
    } else if (QLatin1String(c.where) == QLatin1String("bak")) {
        folder = demo.bak();
        if (run == QLatin1String("restore")) {
            int code = -1;
            RunBackupDriver({QStringLiteral("archive"), demo.projectFile()}, &code);
            ASSERT_EQ(code, 0);
        }
    }
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    const QStringList foldersBefore = converterFolders();
    const QString step =
        *c.step ? QString::fromLatin1(c.step) : QStringLiteral("filled-") + QFileInfo(folder).fileName();
    QProcess killed;
    QString request;
    if (run == QLatin1String("save")) {
        ASSERT_TRUE(startStoppedAt(killed, {QStringLiteral("inplace"), folder + QStringLiteral("/cours.vpb")},
                                   step, QStringLiteral("vellumo_authorsave")));
    } else if (run == QLatin1String("archive")) {
        ASSERT_TRUE(startStoppedAt(killed, {run, demo.projectFile()}, step));
    } else if (run == QLatin1String("restore")) {
        ASSERT_TRUE(startStoppedAt(killed, {run, demo.projectFile(), QStringLiteral("1")}, step));
    } else if (run == QLatin1String("picture")) {
        const QString input = dir.filePath(QStringLiteral("photo.png"));
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(input));
        ASSERT_TRUE(startStoppedAt(killed, {input, folder + QStringLiteral("/photo.bmp")}, step,
                                   QStringLiteral("pixquill_encode")));
    } else {
        killConversion(folder, killed, &request);
        if (HasFatalFailure()) return;
    }
    killNow(killed);
    ASSERT_EQ(leftIn(folder, c).size(), 1) << qPrintable(folder);
    // A folder left is removed whole without following a link put in it.
    const QString notes = author.path() + QStringLiteral("/Documents/notes.txt");
    ASSERT_TRUE(writeFile(notes, "ses notes"));
    const QString left = folder + u'/' + leftIn(folder, c)[0];
    if (QFileInfo(left).isDir()) {
        ASSERT_TRUE(
            QFile::link(author.path() + QStringLiteral("/Documents"), left + QStringLiteral("/lien")));
    }
    QStringList privateLeft = converterFolders();
    for (const QString& before : foldersBefore)
        privateLeft.removeAll(before);
    if (run == QLatin1String("conversion")) {
        ASSERT_EQ(privateLeft.size(), 1);
    }

    // The next start, watched.
    const QString log = dir.filePath(QStringLiteral("acces.log"));
    QProcess start;
    start.start(QStringLiteral("strace"),
                {"-f", "-xx", "-y", "-qq", "-e", "trace=%file,clone,clone3,fork,vfork", "-o", log, "--",
                 binPath(QStringLiteral("vellumo_backup")), "leftovers"});
    ASSERT_TRUE(start.waitForFinished(120000));
    EXPECT_EQ(start.exitCode(), 0);
    EXPECT_TRUE(leftIn(folder, c).isEmpty()) << qPrintable(leftIn(folder, c).join(u' '));
    EXPECT_EQ(readFile(notes), QByteArray("ses notes"));
    for (const QString& left : std::as_const(privateLeft))
        EXPECT_FALSE(QFileInfo::exists(shell::GetTempFolder() + u'/' + left)) << qPrintable(left);
    const QString home = QFileInfo(author.path()).canonicalFilePath();
    const QString project = QFileInfo(demo.work).canonicalFilePath();
    const QString journal = QFileInfo(platform::TemporaryRecordFolder()).canonicalFilePath();
    const auto authors = [&](const QString& place) {
        const auto within = [&](const QString& top) { return place == top || place.startsWith(top + u'/'); };
        return within(home) || (within(project) && !place.contains(QLatin1String("/.restore-")));
    };
    int accesses = 0;
    for (const FileAccess& access : ReadFileAccessLog(log)) {
        ++accesses;
        // Only an opened folder can be listed: one taken as a path is not.
        if (!access.lists || access.inspects) continue;
        EXPECT_FALSE(authors(access.place))
            << access.call.toStdString() << " lists " << access.place.toStdString();
        // Nor the program's temporary folder: no folder but the journal's,
        // and the temporary folders the start removed, to empty them.
        EXPECT_TRUE(access.place == journal || !QFileInfo::exists(access.place))
            << access.call.toStdString() << " lists " << access.place.toStdString();
    }
    EXPECT_GT(accesses, 0) << "nothing was watched";
    if (!request.isEmpty()) {
        QProcess remove;
        remove.start(binPath(QStringLiteral("convert_queue")), {QStringLiteral("remove"), request});
        remove.waitForFinished(60000);
    }
}

INSTANTIATE_TEST_SUITE_P(KilledRuns, KilledWrite, ::testing::ValuesIn(kKilledWriteCases),
                         [](const ::testing::TestParamInfo<KilledWriteCase>& info) {
                             return std::string(info.param.name);
                         });

// A conversion handed over by the format check ("Convertir le fichier",
// then "Lancer la conversion"), the program killed half-way: the next start
// finds the file waiting in the list, as one started from the list is.
TEST(KilledRuns, AFormatBoxConversionKilledHalfWayWaitsInTheListAtTheNextStart) {
    QTemporaryDir dir;
    QProcess killed;
    QString request;
    killConversion(dir.path(), killed, &request, true);
    if (HasFatalFailure()) return;
    killNow(killed);
    int code = -1;
    RunBackupDriver({QStringLiteral("leftovers")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(queuedRequests().contains(request)) << qPrintable(queuedRequests().join(u' '));
    QProcess remove;
    remove.start(binPath(QStringLiteral("convert_queue")), {QStringLiteral("remove"), request});
    remove.waitForFinished(60000);
}
