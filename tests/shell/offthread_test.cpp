// Work off the window's thread runs below it: its own thread and the
// picture library's pooled helpers, whoever started them first. The nice
// values are read from /proc, as the system schedules them.

#include "shell/offthread.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

using namespace vellumo::shell;

namespace {

// The nice value of a thread of this process, from its stat line (the field
// after the nineteenth following the name).
int NiceOf(const QString& tid) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return 100;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : 100;
}

QString ThisThread() {
    return QString::number(static_cast<long>(syscall(SYS_gettid)));
}

// The nice values of the threads the picture library pools.
QList<int> PooledNices() {
    QList<int> nices;
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            nices << NiceOf(tid);
    }
    return nices;
}

} // namespace

TEST(OffThread, WorkAndThePooledHelpersRunBelowTheWindowThread) {
    const int window = NiceOf(ThisThread());
    // A large conversion asked by the window's thread starts the pooled
    // helpers from it, at its priority.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_FALSE(large.convertToFormat(QImage::Format_RGB888).isNull());
    ASSERT_FALSE(PooledNices().isEmpty()) << "the picture library pooled no helper";

    int work = window;
    RunOffThread([&](const WorkProgress&) {
        work = NiceOf(ThisThread());
        // The work's own conversion takes its parts on those helpers.
        EXPECT_FALSE(large.convertToFormat(QImage::Format_RGB888).isNull());
    });
    EXPECT_GT(work, window);
    for (const int helper : PooledNices())
        EXPECT_GT(helper, window) << "a pooled helper runs a worker's parts at the window's priority";
    // The window's thread stays where it was.
    EXPECT_EQ(NiceOf(ThisThread()), window);
}
