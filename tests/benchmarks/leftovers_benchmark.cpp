// The start after many kills: a journal of a process gone recording 10,000
// or 100,000 temporaries it made and never renamed, every one still there.
// Goals, each printed beside its figure with met or missed: the start's
// wait for its house-keeping once the splash shows (the look for stopped
// restores, read on a thread of its own while the window answers) at most
// 250 ms; the window waits for none of the rest (the clean-up is begun on a
// thread of its own: the time until that call returns, at most 10 ms); the
// clean-up itself linear in the entries (its time per entry with 100,000 at
// most 1.5 times that with 10,000), and every temporary removed.

#include "privatefolders.h"

#include "platform/filewrite.h"
#include "shell/leftovers.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellumo;

namespace {

// count temporaries made in folder and recorded, as a process that died
// then left them, in its journal.
bool killedMaker(const QString& folder, int count) {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    int status = 0;
    ::waitpid(dead, &status, 0);
    struct stat held {};
    const QByteArray place = QFile::encodeName(QDir(folder).canonicalPath());
    if (::stat(place.constData(), &held) != 0) return false;
    const QByteArray where = QByteArray::number(quint64(held.st_dev)) + ' ' +
                             QByteArray::number(quint64(held.st_ino)) + ' ' + place.toPercentEncoding() + ' ';
    QByteArray journal;
    for (int i = 1; i <= count; ++i) {
        const QByteArray name = QStringLiteral(".~vellumo-%1-%2.tmp")
                                    .arg(dead)
                                    .arg(QString::number(i, 16).rightJustified(8, u'0'))
                                    .toUtf8();
        const int fd =
            ::open((place + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        struct stat made {};
        if (fd < 0 || ::fstat(fd, &made) != 0) return false;
        ::close(fd);
        const QByteArray id = QByteArray::number(i);
        journal += "+ " + id + ' ' + where + name + "\n= " + id + ' ' +
                   QByteArray::number(quint64(made.st_dev)) + ' ' + QByteArray::number(quint64(made.st_ino)) +
                   '\n';
    }
    const QString records = platform::TemporaryRecordFolder();
    QDir().mkpath(records);
    QFile file(records + QStringLiteral("/%1-0123abcd.journal").arg(dead));
    return file.open(QIODevice::WriteOnly) && file.write(journal) == journal.size();
}

const char* verdict(bool met) {
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv) {
    const testing::PrivateFolders folders;
    QGuiApplication app(argc, argv);
    double perEntry[2] = {0, 0};
    int round = 0;
    bool allMet = true;
    for (const int count : {10000, 100000}) {
        QTemporaryDir dir;
        if (!killedMaker(dir.path(), count)) {
            std::fprintf(stderr, "the %d temporaries could not be made\n", count);
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        // What the launcher does once the splash shows, before the start
        // goes on: the restores a kill stopped are looked for.
        shell::StartupHousekeeping();
        const double housekeeping = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%d entries: the start's wait for its house-keeping, the splash shown: %.1f ms "
                    "(goal: at most 250): %s\n",
                    count, housekeeping, verdict(housekeeping <= 250));
        clock.restart();
        platform::TemporariesCleanup cleanup;
        const double begun = double(clock.nsecsElapsed()) / 1e6;
        cleanup.wait();
        const double whole = double(clock.nsecsElapsed()) / 1e9;
        const int left = int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
        perEntry[round++] = whole / count;
        std::printf(
            "%d entries: the window waited %.3f ms for the clean-up to begin (goal: at most 10): %s\n", count,
            begun, verdict(begun <= 10));
        std::printf("%d entries: the clean-up aside %.2f s, %.1f us an entry; %d removed, %d left "
                    "(goal: none left): %s\n",
                    count, whole, whole / count * 1e6, cleanup.removed(), left, verdict(left == 0));
        allMet = allMet && housekeeping <= 250 && begun <= 10 && left == 0;
    }
    const double ratio = perEntry[1] / perEntry[0];
    std::printf("an entry with 100,000 against one with 10,000: %.2f times (goal: at most 1.5): %s\n", ratio,
                verdict(ratio <= 1.5));
    allMet = allMet && ratio <= 1.5;
    std::printf("every goal: %s\n", verdict(allMet));
    return 0;
}
