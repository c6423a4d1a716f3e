#pragma once
// The process's resident memory, from /proc/self/status, for the tests and
// benchmarks that measure what a piece of work takes at its peak.

#include <QByteArray>
#include <QFile>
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
