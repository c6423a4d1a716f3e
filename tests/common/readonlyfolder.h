#pragma once
// A folder no one may write in, root included: a small file system
// remounted read-only where the test may mount (as root), else a folder
// without write permission. Filled before it is made read-only.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace vellumo::testing {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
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

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace vellumo::testing
