// The author's own presentation, its working folder elsewhere than its file
// and its reference picture chosen in her pictures, saved by the real save
// (first save, save in place, "Enregistrer sous", restore of a dated
// version) and killed at a known step or at random moments, by one program
// or by two sharing her home folder (each on a file of its own, or both on
// one file, the second opening it while the first saves): the file is whole
// every time, no opening asks her anything, and at the next opening her
// project is her own, nothing asked, her working folder and her picture
// still hers.

#include "authorhome.h"
#include "editorfixture.h"
#include "storefolder.h"
#include "testutil.h"

#include "presentation/project/projectio.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

// A step no hook names: the rename itself, held by the system's tracer.
constexpr const char* kAtTheRename = "@rename";

struct KilledSaveCase {
    const char* name;
    const char* mode; // the driver's: first, inplace, saveas; restore, restore-archive
    int programs;     // sharing one home folder
    const char* step; // killed there; "" at a random moment of its saves
    int rounds;
    bool oneFile = false; // the programs on one file, each opening it while the others save
};

// 360 kills at random moments in all.
constexpr KilledSaveCase kKilledSaveCases[] = {
    {"FirstSaveKilledOnceItsFileIsWritten", "first", 1, "save-written", 2},
    {"SaveInPlaceKilledBeforeItsFileIsReplaced", "inplace", 1, "save-expected", 2},
    {"SaveInPlaceKilledOnceItsFileIsWritten", "inplace", 1, "save-written", 2},
    {"SaveAsKilledBeforeItsFileIsReplaced", "saveas", 1, "save-expected", 2},
    {"SaveAsKilledOnceItsFileIsWritten", "saveas", 1, "save-written", 2},
    {"RestoreKilledOnceItsFileIsWritten", "restore", 1, "restore-written", 2},
    // The project file in its working folder, put back by a full backup.
    {"FullRestoreKilledOnceItsFilesLanded", "restore-archive", 1, "restore-landed", 1},
    {"FirstSaveKilledAtRandom", "first", 1, "", 60},
    {"SaveInPlaceKilledAtRandom", "inplace", 1, "", 60},
    {"SaveAsKilledAtRandom", "saveas", 1, "", 60},
    {"TwoProgramsFirstSavesKilledAtRandom", "first", 2, "", 30},
    {"TwoProgramsSavesInPlaceKilledAtRandom", "inplace", 2, "", 30},
    {"TwoProgramsSavesAsKilledAtRandom", "saveas", 2, "", 30},
    // 300 kills of two programs (two logins) on one file.
    {"TwoProgramsOnOneFileOpenedAndSavedKilledAtRandom", "inplace", 2, "", 150, true},
    // Killed right after the new file took the old one's place: what the
    // save records of it was on the disk before.
    {"SaveInPlaceKilledOnceItsFileIsReplaced", "inplace", 1, "replaced-Documents", 2},
    {"SaveAsKilledOnceItsFileIsReplaced", "saveas", 1, "replaced-Documents", 2},
    // Killed the moment the system has renamed the new file over the old,
    // before the program runs one more instruction: whatever the program
    // records of the file, it recorded before the rename.
    {"SaveInPlaceKilledTheMomentItsFileIsRenamed", "inplace", 1, kAtTheRename, 1},
    {"SaveAsKilledTheMomentItsFileIsRenamed", "saveas", 1, kAtTheRename, 1},
};

// Each case by its name, in the test list.
[[maybe_unused]] void PrintTo(const KilledSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledSave : public ::testing::TestWithParam<KilledSaveCase> {
protected:
    void SetUp() override { shell::appState() = shell::AppState{}; }

    // Starts driver with args; returns once it printed until (then it
    // saves on, or waits at its step). False when it ended or went past a
    // step it should have stopped at.
    static bool start(QProcess& process, const QString& driver, const QStringList& args, const QString& step,
                      const QString& until) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELLUMO_STOP_AT"), step);
        process.setProcessEnvironment(environment);
        process.start(vellumo::testing::binPath(driver), args);
        QByteArray out;
        while (!out.contains(until.toUtf8())) {
            if (!step.isEmpty() && out.contains("saved ")) return false;
            if (!process.waitForReadyRead(60000)) {
                ADD_FAILURE() << driver.toStdString() << " ended (" << process.exitCode() << ") before "
                              << until.toStdString() << ": " << process.readAllStandardError().toStdString();
                return false;
            }
            out += process.readAllStandardOutput();
        }
        return true;
    }
    static void kill(QProcess& process) {
        process.kill();
        process.waitForFinished(30000);
    }
    // The regular files of folder by their inode, the temporaries of
    // whole-file writes aside.
    static QMap<QString, quint64> filesByInode(const QString& folder) {
        QMap<QString, quint64> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            struct ::stat info {};
            if (!name.startsWith(QLatin1String(".~")) &&
                ::stat(QFile::encodeName(folder + u'/' + name).constData(), &info) == 0)
                files[name] = quint64(info.st_ino);
        }
        return files;
    }
    // Starts driver with args under strace, which holds the first rename
    // into folder at its return: the file is in place, the program has not
    // gone on. Returns once a file of folder is new or replaced, then kills
    // the driver there, before it can record anything more.
    static void killAtTheRename(const QString& driver, const QStringList& args, const QString& folder) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            << "strace is missing: scripts/setup.sh installs it";
        const QString place = QFileInfo(folder).canonicalFilePath();
        const QMap<QString, quint64> before = filesByInode(place);
        QProcess tracer;
        tracer.start(QStringLiteral("strace"), QStringList{"-f", "-qq", "-o", "/dev/null", "-P", place, "-e",
                                                           "trace=rename,renameat,renameat2", "-e",
                                                           "inject=rename,renameat,renameat2:delay_exit=600s",
                                                           "--", vellumo::testing::binPath(driver)} +
                                                   args);
        ASSERT_TRUE(tracer.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return filesByInode(place) != before; }, 120000));
        // The driver, strace's child, is sent its kill while held; then
        // strace ends, lets it go, and the kill takes it before it runs one
        // more instruction of its own.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tracer.processId()));
        ASSERT_TRUE(children.open(QIODevice::ReadOnly));
        const qint64 pid = children.readAll().trimmed().split(' ').value(0).toLongLong();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        tracer.kill();
        EXPECT_TRUE(tracer.waitForFinished(60000));
        const auto gone = [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        EXPECT_TRUE(QTest::qWaitFor(gone, 60000));
    }
    // Runs driver to its end: what it printed.
    static QString run(const QString& driver, const QStringList& args) {
        QProcess process;
        process.start(vellumo::testing::binPath(driver), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // The number under which the restore lists the full backup of file.
    static QString fullBackupNumber(const QString& file) {
        for (const QString& row : run("vellumo_backup", {"list", file}).split(u'\n', Qt::SkipEmptyParts))
            if (const QStringList fields = row.split(u'\t');
                fields.size() == 3 && fields[2].endsWith(QLatin1String(".vzb")))
                return fields[0];
        return {};
    }

    // The files the saves of file may have left: every one is checked.
    static QStringList savedFiles(const QString& file, const QString& mode) {
        const QFileInfo info(file);
        const QString base = info.absolutePath() + u'/' + info.completeBaseName();
        if (mode == QLatin1String("saveas")) return {file, base + "-a.vpb", base + "-b.vpb"};
        if (mode != QLatin1String("first")) return {file};
        // The last one begun, and the one before it.
        QStringList made;
        for (int n = 1; QFileInfo::exists(base + QStringLiteral("-%1.vpb").arg(n)); ++n)
            made.prepend(base + QStringLiteral("-%1.vpb").arg(n));
        return made.mid(0, 2);
    }

    // The file is a whole project file, and opening it as the author does
    // asks nothing: its gate trusts it.
    // Returns whether there was a file to check.
    static bool expectTheAuthorsOwn(const QString& file) {
        if (!QFileInfo::exists(file)) return false;
        SCOPED_TRACE(file.toStdString());
        const auto lines = shell::ReadEnvelope(file);
        EXPECT_TRUE(lines && shell::EnvelopeHeaderMatches(*lines, shell::kPresentationModuleLine));
        shell::ScriptedMessages messages;
        const shell::ScopedMessageService scope(&messages);
        vellumo::testing::ScriptedIo io;
        io.openAnswers = {file};
        PresentationProject p;
        EXPECT_TRUE(OpenProject(p, io.services()));
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
        EXPECT_TRUE(p.FileGate.inheritsRecords());
        EXPECT_TRUE(p.FileGate.ownWorkFolder());
        // The picture she chose in her pictures is hers still.
        EXPECT_TRUE(p.FileGate.open(QDir::homePath() + QStringLiteral("/Images/photo.png")));
        return true;
    }
};

TEST_P(KilledSave, LeavesAWholeFileThatIsTheAuthorsOwn) {
    const KilledSaveCase& c = GetParam();
    QTemporaryDir dir;
    const vellumo::testing::AuthorHome author(dir.path(), vellumo::testing::kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    const vellumo::testing::StoreFolder store(author.path() + QStringLiteral("/.local/share"));
    const QString step = QString::fromLatin1(c.step);
    const bool archive = QLatin1String(c.mode) == QLatin1String("restore-archive");
    const bool restore = archive || QLatin1String(c.mode) == QLatin1String("restore");
    const QString mode = restore ? QStringLiteral("inplace") : QString::fromLatin1(c.mode);
    int kills = 0;
    for (int round = 1; round <= c.rounds; ++round) {
        SCOPED_TRACE(round);
        // A first save is of a project made anew each round.
        QStringList files;
        for (int program = 1; program <= (c.oneFile ? 1 : c.programs); ++program)
            files << author.path() +
                         (archive ? QStringLiteral("/Travail/cours%1/cours%1.vpb").arg(program)
                                  : QStringLiteral("/Documents/cours%1%2.vpb")
                                        .arg(program)
                                        .arg(mode == QLatin1String("first") ? QStringLiteral("_%1").arg(round)
                                                                            : QString()));
        std::vector<std::unique_ptr<QProcess>> running;
        if (c.oneFile) {
            // The first saves from the first round on; each other one opens
            // the file while those before it save, then saves too.
            if (round == 1 && !QFileInfo::exists(files[0])) {
                QProcess made;
                ASSERT_TRUE(start(made, "vellumo_authorsave", {mode, files[0]}, {}, "saved 1"));
                kill(made);
            }
            for (int program = 1; program <= c.programs; ++program) {
                running.push_back(std::make_unique<QProcess>());
                ASSERT_TRUE(start(*running.back(), "vellumo_authorsave", {mode, files[0]}, {}, "saved 1"));
            }
        }
        for (const QString& file : std::as_const(files)) {
            if (c.oneFile) break;
            running.push_back(std::make_unique<QProcess>());
            if (restore) {
                // A save made the dated copy the restore puts back.
                ASSERT_TRUE(start(*running.back(), "vellumo_authorsave", {mode, file}, {}, "saved 2"));
                kill(*running.back());
                QString version = QStringLiteral("1");
                if (archive) {
                    // The full backup, then a save that changes the file.
                    run("vellumo_backup", {"archive", file});
                    ASSERT_TRUE(start(*running.back(), "vellumo_authorsave", {mode, file}, {}, "saved 1"));
                    kill(*running.back());
                    version = fullBackupNumber(file);
                    ASSERT_FALSE(version.isEmpty());
                }
                ASSERT_TRUE(start(*running.back(), "vellumo_backup", {"restore", file, version}, step, step));
            } else if (step == QLatin1String(kAtTheRename)) {
                // The file there first, so that the rename held is the save's.
                ASSERT_TRUE(start(*running.back(), "vellumo_authorsave", {mode, file}, {}, "saved 1"));
                kill(*running.back());
                killAtTheRename("vellumo_authorsave", {mode, file}, QFileInfo(file).absolutePath());
                if (HasFatalFailure()) return;
            } else {
                ASSERT_TRUE(start(*running.back(), "vellumo_authorsave", {mode, file}, step,
                                  step.isEmpty() ? QStringLiteral("ready") : step));
            }
        }
        if (step.isEmpty()) QThread::usleep(QRandomGenerator::global()->bounded(40000));
        // An opening of her own file while another program saves it.
        if (c.oneFile) expectTheAuthorsOwn(files[0]);
        for (auto& process : running) {
            kill(*process);
            ++kills;
            // Opening her file while the other saves asked nothing.
            const QString told = QString::fromUtf8(process->readAllStandardError());
            if (c.oneFile) EXPECT_FALSE(told.contains(QStringLiteral("asked: "))) << told.toStdString();
        }
        int checked = 0;
        for (const QString& file : std::as_const(files))
            for (const QString& saved : savedFiles(file, mode))
                checked += expectTheAuthorsOwn(saved);
        // A first save killed before its file was written leaves none.
        EXPECT_TRUE(checked > 0 || mode == QLatin1String("first"));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(kills, c.rounds * c.programs);
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledSave, ::testing::ValuesIn(kKilledSaveCases),
                         [](const ::testing::TestParamInfo<KilledSaveCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
