#pragma once
// Journals of temporaries as processes gone left them, written by hand: a
// kill at a known point between two of their lines, or a journal of a
// process whose id a running one took since.

#include "openwatch.h"

#include "platform/filewrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Names in the folder records as journals are named, that are no regular
// file: a FIFO (whoever opens it to read waits for a writer, for
// ever), a device, a folder. Each is watched for openings from its making
// (the kernel's witness), and removed with this.
class NamesLikeJournals {
public:
    static constexpr const char* kKinds[] = {"a FIFO", "a device", "a folder"};

    explicit NamesLikeJournals(const QString& records) {
        for (const char* kind : kKinds) {
            const QString path =
                records + QStringLiteral("/1-%1.journal").arg(m_paths.size() + 1, 8, 10, QChar(u'0'));
            const QByteArray name = QFile::encodeName(path);
            const int made = m_paths.isEmpty()     ? ::mkfifo(name.constData(), 0600)
                             : m_paths.size() == 1 ? ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3))
                                                   : ::mkdir(name.constData(), 0700);
            m_paths << path;
            m_watches.push_back(std::make_unique<OpenWatch>(path));
            if (made != 0 || !m_watches.back()->watching())
                m_failure += QString::fromLatin1(kind) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(errno)) + u' ';
        }
    }
    ~NamesLikeJournals() {
        for (const QString& path : m_paths)
            ::remove(QFile::encodeName(path).constData());
    }
    NamesLikeJournals(const NamesLikeJournals&) = delete;
    NamesLikeJournals& operator=(const NamesLikeJournals&) = delete;

    // "" once each is made and watched; otherwise what failed.
    QString failure() const { return m_failure; }
    QString fifo() const { return m_paths.value(0); }
    // The kinds opened since their making, and those gone.
    QStringList opened() {
        QStringList kinds;
        for (std::size_t i = 0; i < m_watches.size(); ++i)
            if (m_watches[i]->opened()) kinds << QString::fromLatin1(kKinds[i]);
        return kinds;
    }
    QStringList gone() const {
        QStringList kinds;
        for (qsizetype i = 0; i < m_paths.size(); ++i)
            if (!QFileInfo::exists(m_paths[i])) kinds << QString::fromLatin1(kKinds[i]);
        return kinds;
    }

private:
    QStringList m_paths;
    std::vector<std::unique_ptr<OpenWatch>> m_watches;
    QString m_failure;
};

} // namespace vellumo::testing
