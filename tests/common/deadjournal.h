#pragma once
// Journals of temporaries as processes gone left them, written by hand: a
// kill at a known point between two of their lines, or a journal of a
// process whose id a running one took since.

#include "platform/filewrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellumo::testing {

// The id of a process that ran and is gone.
inline pid_t GoneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A journal under the id pid, not locked (its process gone, whatever runs
// under that id now), holding lines as they are.
inline void WriteJournal(qint64 pid, const QByteArray& lines) {
    const QString records = platform::TemporaryRecordFolder();
    ASSERT_TRUE(QDir().mkpath(records));
    QFile journal(records + QStringLiteral("/%1-0123abcd.journal").arg(pid));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    ASSERT_EQ(journal.write(lines), lines.size());
}

// The line that records name, about to be made in folder, as a journal
// holds it ("d" for a folder).
inline QByteArray IntentLine(int id, const QString& folder, const QString& name, bool isFolder = false) {
    struct stat held {};
    const QByteArray place = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(::stat(place.constData(), &held), 0);
    return QByteArray(isFolder ? "d " : "+ ") + QByteArray::number(id) + ' ' +
           QByteArray::number(quint64(held.st_dev)) + ' ' + QByteArray::number(quint64(held.st_ino)) + ' ' +
           place.toPercentEncoding() + ' ' + QFile::encodeName(name).toPercentEncoding() + '\n';
}

// Whether a journal under the id pid is left.
inline bool JournalLeft(qint64 pid) {
    return !QDir(platform::TemporaryRecordFolder())
                .entryList({QStringLiteral("%1-*").arg(pid)}, QDir::Files)
                .isEmpty();
}

} // namespace vellumo::testing
