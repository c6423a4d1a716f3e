// Writes that replace a file: on a full disk, after a failure half-way and
// through a link, the old file stays whole and the failure is told in French.
#include "deadjournal.h"
#include "fulldisk.h"
#include "noisepicture.h"

#include "platform/filewrite.h"
#include "platform/inifile.h"
#include "shell/encoderlibrary.h"
#include "shell/leftovers.h"
#include "shell/paths.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellumo;
using vellumo::testing::GoneProcess;
using vellumo::testing::IntentLine;
using vellumo::testing::JournalLeft;
using vellumo::testing::WriteJournal;

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

void fullDiskCase(vellumo::testing::FullDisk& disk) {
    const QString folder = disk.path();
    const QString project = folder + "/cours.vpb", settings = folder + "/Vellumo.ini",
                  copy = folder + "/copie.js", picture = folder + "/image.bmp";
    ASSERT_TRUE(shell::WriteScrambledFile(project, "ancien projet").ok);
    const platform::IniFile ini(settings);
    ASSERT_TRUE(ini.update([](platform::IniDocument& d) { d.setValue("Options", "Couleur", "000000"); }));
    ASSERT_TRUE(platform::WriteFileWhole(copy, "ancienne copie"));
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(shell::SavePicture(small, picture));
    QTemporaryDir elsewhere;
    const QString bigSource = elsewhere.filePath("grand.js");
    ASSERT_TRUE(platform::WriteFileWhole(bigSource, QByteArray(40000, 'j')));
    std::map<QString, QByteArray> before;
    for (const QString& path : {project, settings, copy, picture})
        before[path] = contentOf(path);

    disk.fill();
    // Each new content is larger than what is left, and small enough to sit
    // in a write buffer.
    const shell::FileWriteResult saved = shell::WriteScrambledFile(project, QString(12000, u'p'));
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.startsWith(QString::fromUtf8("Le disque est plein"))) << qPrintable(saved.error);
    EXPECT_FALSE(
        ini.update([](platform::IniDocument& d) { d.setValue("Options", "Long", QString(12000, u's')); }));
    EXPECT_FALSE(shell::CopyFileOver(bigSource, copy));
    QString error;
    EXPECT_FALSE(shell::SavePicture(QImage(60, 60, QImage::Format_RGB32), picture, &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("Le disque est plein"))) << qPrintable(error);

    for (const auto& [path, bytes] : before)
        EXPECT_EQ(contentOf(path), bytes) << qPrintable(path);
    platform::testing::InjectWriteFailure(0);
    // No temporary is left behind.
    QStringList left = namesIn(folder);
    left.removeAll("filler");
    left.removeAll("Vellumo.ini.lock");
    left.sort(Qt::CaseInsensitive);
    EXPECT_EQ(left, QStringList({"copie.js", "cours.vpb", "image.bmp", "Vellumo.ini"}));
}

} // namespace

TEST(FileWrites, FullDiskKeepsEveryOldFileAndSaysSo) {
    for (const bool mount : {true, false}) {
        vellumo::testing::FullDisk disk(mount);
        SCOPED_TRACE(disk.mounted() ? "small tmpfs" : "injected failure");
        fullDiskCase(disk);
    }
}

namespace {

// Starts a process that runs write and dies half-way through what it writes
// (past a file-size limit of 4 kB the system stops it), as a kill during a
// save does. Returns its id.
template <typename Write> pid_t killedHalfWay(Write write) {
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit limit { 4096, 4096 }, noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    return child;
}

// A save of a file of 64 kB into folder killed half-way.
pid_t killedWriter(const QString& folder) {
    const QByteArray bytes(64 * 1024, 'k');
    return killedHalfWay([&] { platform::WriteFileWhole(folder + "/projet.vpb", bytes); });
}

QStringList temporariesIn(const QString& folder) {
    return QDir(folder).entryList({".~vellumo-*"}, QDir::Files | QDir::Hidden);
}

} // namespace

// A write killed half-way leaves its temporary, the picture encoder's too;
// the next start removes those that dead processes recorded, wherever they
// lie, and keeps any other (a running process's, one never recorded).
TEST(FileWrites, TemporariesOfKilledWritesAreRemovedLater) {
    ASSERT_TRUE(shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)).loaded);
    QTemporaryDir dir;
    const QString folder = dir.path();
    const pid_t dead = killedWriter(folder);
    const QStringList left = temporariesIn(folder);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".~vellumo-%1-").arg(dead))) << left[0].toStdString();
    const QString running =
        QStringLiteral(".~vellumo-%1-0123abcd.tmp").arg(QCoreApplication::applicationPid());
    QFile keep(folder + "/" + running);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    killedWriter(folder);
    ASSERT_EQ(temporariesIn(folder).size(), 3);
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    killedHalfWay([&] { shell::EncodePicture(picture, folder + "/photo.bmp"); });
    const auto encoderLeft = [&] {
        return QDir(folder).entryList({".*.pixquill-*"}, QDir::Files | QDir::Hidden);
    };
    ASSERT_EQ(encoderLeft().size(), 1);

    // The start: its house-keeping, then the temporaries, aside.
    shell::StartupHousekeeping();
    shell::RemoveLeftoverTemporariesAside().wait();
    EXPECT_EQ(temporariesIn(folder), QStringList{running});
    EXPECT_EQ(encoderLeft(), QStringList());
}

// A private folder of a process killed while it held it: the next start
// removes it with what it holds, a link inside removed as itself, never
// followed to what it leads to.
TEST(FileWrites, AKilledProcesssTemporaryFolderGoesWithoutFollowingItsLinks) {
    QTemporaryDir dir;
    const QString outside = dir.filePath("dehors");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(platform::WriteFileWhole(outside + "/a-garder.txt", "à garder"));
    const pid_t child = ::fork();
    if (child == 0) {
        // Left as a crash leaves it: no destructor runs.
        const int parent =
            ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        auto* folder = new platform::TemporaryFolder(parent, "prive-");
        const QString made = dir.filePath(folder->name());
        const bool ok = folder->isValid() && QDir().mkpath(made + "/sous") &&
                        platform::WriteFileWhole(made + "/sous/journal.txt", "x") &&
                        QFile::link(outside, made + "/lien") &&
                        QFile::link(outside + "/a-garder.txt", made + "/sous/lien.txt");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList left = QDir(dir.path()).entryList({"prive-*"}, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);

    EXPECT_GE(platform::RemoveRecordedTemporaries(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(left[0])));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"a-garder.txt"});
}

// A temporary another writer recorded (a converter's partial output, named
// after the file converted) goes with its dead process, but only from the
// very folder it was made in: never from another folder put under that name
// since.
TEST(FileWrites, ARecordedTemporaryGoesOnlyFromTheVeryFolderItWasMadeIn) {
    const struct {
        const char* name;
        bool replaced; // the folder renamed, another real one made under its name
    } cases[] = {{"the folder it was made in", false}, {"another folder in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recu");
        const QString partial = folder + "/a.~part.webm";
        ASSERT_TRUE(QDir().mkpath(folder));
        const pid_t child = ::fork();
        if (child == 0) {
            // Left as a crash leaves it.
            const int held = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            const quint64 record = platform::RecordTemporary(held, "a.~part.webm");
            const int fd = ::openat(held, "a.~part.webm", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            platform::TemporaryMade(record, fd);
            ::_exit(record != 0 && fd >= 0 && ::write(fd, "partiel", 7) == 7 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (c.replaced) {
            ASSERT_TRUE(QDir().rename(folder, folder + "-renomme"));
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(platform::WriteFileWhole(partial, "à garder"));
        }
        ASSERT_TRUE(QFileInfo::exists(partial));

        platform::RemoveRecordedTemporaries();
        EXPECT_EQ(QFileInfo::exists(partial), c.replaced);
    }
}

// The encoder's temporary is recorded by its process too: a start removes
// those of dead encoders and keeps the one of an encoder still at work
// (another page run may be writing), whose picture then comes out whole.
TEST(FileWrites, EncoderTemporariesOfRunningWritersStay) {
    ASSERT_TRUE(shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)).loaded);
    QTemporaryDir dir;
    const QString folder = dir.path();
    const auto temporaries = [&] {
        return QDir(folder).entryList({".*.pixquill-*"}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    // An encoding killed half-way.
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const pid_t dead = killedHalfWay([&] { shell::EncodePicture(picture, folder + "/photo.bmp"); });
    const QStringList left = temporaries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".photo.bmp.pixquill-%1-").arg(dead)))
        << left[0].toStdString();

    // A detailed picture keeps the encoder busy long enough to be stopped
    // while it writes.
    const QImage big = vellumo::testing::noisePicture({3000, 3000});
    const pid_t encoder = ::fork();
    if (encoder == 0) ::_exit(shell::EncodePicture(big, folder + "/grand.png") ? 0 : 1);
    const auto working = [&] {
        return QDir(folder).entryList({".grand.png.pixquill-*"}, QDir::Files | QDir::Hidden);
    };
    int status = 0;
    while (working().isEmpty() && ::waitpid(encoder, &status, WNOHANG) == 0)
        ::usleep(200);
    ::kill(encoder, SIGSTOP);
    const QStringList atWork = working();
    ASSERT_EQ(atWork.size(), 1) << "the encoder ended before its temporary was seen";

    platform::RemoveRecordedTemporaries();
    const QStringList kept = temporaries();
    ::kill(encoder, SIGCONT);
    ASSERT_EQ(::waitpid(encoder, &status, 0), encoder);

    EXPECT_EQ(kept, atWork);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(QImageReader(folder + "/grand.png").size(), QSize(3000, 3000));
    EXPECT_TRUE(temporaries().isEmpty());
}

// The folder of a file being written renamed and replaced by a link while
// the write runs (a synced folder that changes): the temporary and the new
// file stay in the folder the write began in, and nothing reaches the
// link's target.
TEST(FileWrites, AFolderTurnedIntoALinkMidWriteLeadsNowhere) {
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.filePath("cours"), moved = dir.filePath("cours-déplacé");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(platform::WriteFileWhole(folder + "/cours.vpb", "ancien"));
    QString error;
    const bool written = platform::WriteFileWhole(
        folder + "/cours.vpb", "nouveau",
        [&] {
            ASSERT_TRUE(QDir().rename(folder, moved));
            ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
        },
        &error);
    EXPECT_TRUE(written) << qPrintable(error);
    EXPECT_EQ(contentOf(moved + "/cours.vpb"), "nouveau");
    EXPECT_TRUE(namesIn(elsewhere.path()).isEmpty()) << qPrintable(namesIn(elsewhere.path()).join(' '));
    EXPECT_EQ(namesIn(moved), QStringList{"cours.vpb"});
}

// A journal entry written just before its temporary was made (a kill
// between the two, a damaged journal) proves nothing of what lies at its
// name now: the start removes only a file of that process's own name form
// (or an empty folder of its form), never her file, never a folder whole,
// never another process's temporary. One with the identity of what was made
// removes only that very file.
TEST(FileWrites, AnEntryWithoutItsIdentityRemovesOnlyAFileOfItsProcesssOwnForm) {
    QTemporaryDir dir;
    const pid_t dead = GoneProcess();
    const QString own = QString::number(dead), other = QString::number(QCoreApplication::applicationPid());
    const struct {
        const char* name;
        const char* folder;
        QString entry;
        bool isFolder;   // the entry's kind
        bool madeFolder; // what lies at its name: a folder holding a file, or a file
        bool goes;
        bool madeOther = false; // the entry records the identity of another file, made then gone
    } cases[] = {
        {"her project file", "Documents", "cours.vpb", false, false, false},
        {"her working folder", "Travail", "cours", true, true, false},
        {"her working folder named as a file", "Travail", "cours", false, true, false},
        {"a temporary of another process", "Documents", ".~vellumo-" + other + "-0123abcd.tmp", false, false,
         false},
        {"a folder of its form holding files", "tmp", "archive-" + own + "-abcDEF", true, true, false},
        {"its own temporary", "Documents", ".~vellumo-" + own + "-0123abcd.tmp", false, false, true},
        {"its own picture temporary", "Images", ".photo.png.pixquill-" + own + "-89abcdef", false, false,
         true},
        {"its own partial output", "Videos", "clip.~part-" + own + "-0123abcd.webm", false, false, true},
        {"another file at its own temporary's name since it was made", "Documents",
         ".~vellumo-" + own + "-89abcdef.tmp", false, false, false, true},
    };
    QByteArray lines;
    int id = 0;
    for (const auto& c : cases) {
        const QString folder = dir.filePath(c.folder), at = folder + u'/' + c.entry;
        ASSERT_TRUE(QDir().mkpath(c.madeFolder ? at : folder));
        ASSERT_TRUE(platform::WriteFileWhole(c.madeFolder ? at + "/cours.vpb" : at, "à elle"));
        lines += IntentLine(++id, folder, c.entry, c.isFolder);
        if (c.madeOther) {
            struct stat other {};
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &other), 0);
            lines += "= " + QByteArray::number(id) + ' ' + QByteArray::number(quint64(other.st_dev)) + ' ' +
                     QByteArray::number(quint64(other.st_ino)) + '\n';
        }
    }
    WriteJournal(dead, lines);

    platform::RemoveRecordedTemporaries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = dir.filePath(c.folder) + u'/' + c.entry;
        EXPECT_EQ(QFileInfo::exists(at), !c.goes);
        if (c.madeFolder) {
            EXPECT_EQ(contentOf(at + "/cours.vpb"), "à elle");
        }
    }
    EXPECT_FALSE(JournalLeft(dead));
}

// Names in the journals' folder that are no regular file: a FIFO (whoever
// opens it to read waits for a writer, for ever), a device, a folder. The
// start's house-keeping and its clean-up pass each over unopened (the
// kernel's witness says so) and do the rest of their work.
TEST(FileWrites, AJournalThatIsNoRegularFileIsPassedOverUnopened) {
    QTemporaryDir dir;
    killedWriter(dir.path());
    ASSERT_EQ(temporariesIn(dir.path()).size(), 1);
    ASSERT_TRUE(QDir().mkpath(platform::TemporaryRecordFolder()));
    vellumo::testing::NamesLikeJournals named(platform::TemporaryRecordFolder());
    ASSERT_EQ(named.failure(), QString());

    // The start on a thread of the test's: should it wait on one, the test
    // says so, then lets it go.
    std::atomic<bool> done{false};
    std::thread start([&] {
        shell::StartupHousekeeping();
        shell::RemoveLeftoverTemporariesAside().wait();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = done;
    // A writer that comes and goes lets a reader of the FIFO go on.
    while (!done)
        if (const int writer =
                ::open(QFile::encodeName(named.fifo()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            writer >= 0)
            ::close(writer);
    start.join();
    EXPECT_TRUE(ended) << "the start waited on a journal's name";
    EXPECT_EQ(named.opened(), QStringList());
    EXPECT_EQ(named.gone(), QStringList());
    EXPECT_TRUE(temporariesIn(dir.path()).isEmpty());
}

// The run folders a start looks at first (a restore a kill stopped): only
// those a process gone made and never let go, still the folder it made,
// whatever file entries lie around them in its journal.
TEST(FileWrites, DeadRunFoldersAreTheFoldersMadeAndNeverLetGo) {
    QTemporaryDir dir;
    const pid_t dead = GoneProcess();
    const QString run = QStringLiteral("restore-%1-").arg(dead);
    for (const char* name : {"left", "gone", "moved", "other"})
        ASSERT_TRUE(QDir().mkpath(dir.filePath(run + name)));
    const auto madeLine = [&](int id, const QString& made) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        return "= " + QByteArray::number(id) + ' ' + QByteArray::number(quint64(st.st_dev)) + ' ' +
               QByteArray::number(quint64(st.st_ino)) + '\n';
    };
    const QString file = QStringLiteral(".~vellumo-%1-0123abcd.tmp").arg(dead);
    QByteArray lines = IntentLine(1, dir.path(), file, false) + madeLine(1, dir.path());
    // Made and left: the one listed.
    lines += IntentLine(2, dir.path(), run + "left", true) + madeLine(2, dir.filePath(run + "left"));
    // Made, then let go: its name no longer its own.
    lines +=
        IntentLine(3, dir.path(), run + "gone", true) + madeLine(3, dir.filePath(run + "gone")) + "- 3\n";
    // Another folder at its name now.
    lines += IntentLine(4, dir.path(), run + "moved", true) + madeLine(4, dir.filePath(run + "other"));
    lines += "- 1\n" + IntentLine(5, dir.path(), file, false);
    WriteJournal(dead, lines);

    const QStringList listed = platform::DeadRecordedFolders();
    EXPECT_EQ(listed.filter(QStringLiteral("restore-%1-").arg(dead)),
              QStringList{QFileInfo(dir.path()).canonicalFilePath() + u'/' + run + "left"})
        << qPrintable(listed.join(u' '));
}

// A temporary left on a USB stick unplugged before the next start: its
// entry waits, and the start after the stick is back removes it.
TEST(FileWrites, AnEntryWhoseFolderIsAwayWaitsForItsReturn) {
    for (const bool mountPointLeft : {false, true}) {
        SCOPED_TRACE(mountPointLeft ? "its mount point left empty" : "its folder gone");
        QTemporaryDir dir;
        const QString stick = dir.filePath("CLE"), away = dir.filePath("ailleurs"), folder = stick + "/cours";
        ASSERT_TRUE(QDir().mkpath(folder));
        const pid_t killed = killedWriter(folder);
        ASSERT_EQ(temporariesIn(folder).size(), 1);
        ASSERT_TRUE(QDir().rename(stick, away));
        if (mountPointLeft) {
            ASSERT_TRUE(QDir().mkpath(stick));
        }

        platform::RemoveRecordedTemporaries();
        EXPECT_EQ(temporariesIn(away + "/cours").size(), 1);
        EXPECT_TRUE(JournalLeft(killed));

        if (mountPointLeft) {
            ASSERT_TRUE(QDir().rmdir(stick));
        }
        ASSERT_TRUE(QDir().rename(away, stick));
        platform::RemoveRecordedTemporaries();
        EXPECT_TRUE(temporariesIn(folder).isEmpty());
        EXPECT_FALSE(JournalLeft(killed));
    }
}

// Each temporary is recorded, its record on the disk, before it is made: a
// kill at any moment leaves the next start what to remove. Seen as the
// system sees it: the order of the calls of a process that makes one
// (strace).
TEST(FileWrites, ATemporaryIsRecordedOnTheDiskBeforeItIsMade) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        << "strace is missing: scripts/setup.sh installs it";
    const struct {
        const char* name;
        std::function<bool(const QString& folder)> make;
        const char* call;   // the call that makes it
        const char* formed; // its name
    } cases[] = {
        {"a file written whole",
         [](const QString& folder) { return platform::WriteFileWhole(folder + "/cours.vpb", "x"); },
         "openat(", R"("(\.~vellumo-[^"]+)\".*O_CREAT)"},
        {"a run's folder",
         [](const QString& folder) {
             const int parent =
                 ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             return platform::TemporaryFolder(parent, "archive-").isValid();
         },
         "mkdirat(", R"("(archive-[^"]+)\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const pid_t child = ::fork();
        if (child == 0) {
            // Any process may watch it, then it waits to be watched.
            ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
            ::raise(SIGSTOP);
            ::_exit(c.make(dir.path()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        const QString log = dir.filePath("appels.log");
        QProcess strace;
        strace.start(QStringLiteral("strace"),
                     {"-y", "-s", "4096", "-e", "trace=openat,mkdirat,write,fdatasync", "-o", log, "-p",
                      QString::number(child)});
        QByteArray told;
        strace.setReadChannel(QProcess::StandardError);
        while (!told.contains("attached") && strace.waitForReadyRead(60000))
            told += strace.readAllStandardError();
        ASSERT_TRUE(told.contains("attached")) << told.toStdString();
        ::kill(child, SIGCONT);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_TRUE(strace.waitForFinished(60000));

        const QStringList calls = QString::fromUtf8(contentOf(log)).split(u'\n');
        const QRegularExpression made(QString::fromLatin1(c.formed));
        qsizetype making = -1;
        QString name;
        for (qsizetype i = 0; i < calls.size() && making < 0; ++i)
            if (const QRegularExpressionMatch match = made.match(calls[i]);
                calls[i].startsWith(QLatin1String(c.call)) && match.hasMatch())
                making = i, name = match.captured(1);
        ASSERT_GE(making, 0) << qPrintable(calls.join(u'\n'));
        qsizetype recorded = -1, synced = -1;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const bool journal = calls[i].contains(QLatin1String(".journal>"));
            if (recorded < 0 && journal && calls[i].startsWith(QLatin1String("write(")) &&
                calls[i].contains(name))
                recorded = i;
            else if (recorded >= 0 && synced < 0 && journal &&
                     calls[i].startsWith(QLatin1String("fdatasync(")))
                synced = i;
        }
        EXPECT_GE(recorded, 0) << qPrintable(calls.join(u'\n'));
        EXPECT_GT(synced, recorded);
        EXPECT_LT(synced, making) << qPrintable(calls.join(u'\n'));
    }
}
