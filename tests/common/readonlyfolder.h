#pragma once
// A folder no one may write in, root included: a small file system
// remounted read-only where the test may mount (as root), else a folder
// without write permission. Filled before it is made read-only; what the
// folder held before is kept in it when asked (a mount would hide it).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace vellumo::testing {

class ReadOnlyFolder {
public:
    enum Contents { StartsEmpty, KeepsWhatItHeld };
    explicit ReadOnlyFolder(const QString& path, Contents contents = StartsEmpty) : m_path(path) {
        QDir().mkpath(path);
        QTemporaryDir kept;
        if (contents == KeepsWhatItHeld) m_held = copyTree(path, kept.path());
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
        if (m_mounted && contents == KeepsWhatItHeld) m_held = m_held && copyTree(kept.path(), path);
    }
    ~ReadOnlyFolder() {
        if (m_mounted) ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether writing in it now fails.
    bool seal() {
        if (m_mounted)
            ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr);
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(m_path + QStringLiteral("/essai"));
        return !probe.open(QIODevice::WriteOnly);
    }

    // Whether what it held before is all in it (always so when it starts
    // empty).
    bool held() const { return m_held; }

private:
    // Copies every folder and file under from to the same place under to.
    static bool copyTree(const QString& from, const QString& to) {
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString there = to + u'/' + QDir(from).relativeFilePath(path);
            if (it.fileInfo().isDir() ? !QDir().mkpath(there) : !QFile::copy(path, there)) return false;
        }
        return true;
    }

    QString m_path;
    bool m_mounted = false;
    bool m_held = true;
};

} // namespace vellumo::testing
