#pragma once
// The process's resident memory, from /proc/self/status, for the tests and
// benchmarks that measure what a piece of work takes at its peak.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstring>
#include <malloc.h>

namespace vellumo::testing {

// A field of /proc/self/status in bytes ("VmRSS:" now, "VmHWM:" at the peak,
// "RssAnon:"...); -1 when it cannot be read.
inline qint64 ResidentBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLongLong() * 1024;
    return -1;
}

// Process pid and every process started below it (a program run under a
// watcher, and what it starts), parents first.
inline QList<qint64> ProcessTree(qint64 pid) {
    QList<qint64> tree{pid};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        // Each thread's children: a process may be started from any.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(tree[i]));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task) + QStringLiteral("/children"));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray& child : children.readAll().split(' '))
                    if (!child.trimmed().isEmpty()) tree << child.trimmed().toLongLong();
        }
    }
    return tree;
}

// A field of /proc/<pid>/status in bytes, summed over ProcessTree(pid); 0
// for processes gone.
inline qint64 TreeResidentBytes(qint64 pid, const char* field = "VmRSS:") {
    qint64 total = 0;
    for (const qint64 member : ProcessTree(pid)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(member));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                total += line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLongLong() * 1024;
    }
    return total;
}

// Starts a new peak (writing 5 to /proc/self/clear_refs); false when the
// system does not allow it.
inline bool RestartResidentPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Gives the memory the allocator keeps free (of work done before) back to
// the system, so that a peak measured next is not lowered by work that
// reuses it instead of taking its own.
inline void ReleaseFreeMemory() {
    malloc_trim(0);
}

} // namespace vellumo::testing
