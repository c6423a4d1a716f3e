#pragma once
// The nice values of this process's threads, read from /proc as the system
// schedules them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/syscall.h>
#include <unistd.h>

namespace vellumo::testing {

// The nice value of a thread of this process, from its stat line (the field
// after the nineteenth following the name); 100 when it cannot be read.
inline int NiceOf(const QString& tid) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return 100;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : 100;
}

inline QString ThisThread() {
    return QString::number(static_cast<long>(syscall(SYS_gettid)));
}

// The nice values of the threads named name.
inline QList<int> NicesOfThreadsNamed(const QByteArray& name) {
    QList<int> nices;
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) nices << NiceOf(tid);
    }
    return nices;
}

// Whether a thread of this process sleeps in a timed wait of its own (the
// system call it is in, as /proc tells it): a thread that waits for another
// one to let go of something by trying again after a pause is seen so.
inline bool ThreadSleeps(const QString& tid) {
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!call.open(QIODevice::ReadOnly)) return false;
    const long number = call.readAll().split(' ').value(0).toLong();
    return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

} // namespace vellumo::testing
