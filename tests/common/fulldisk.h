#pragma once
// A folder on a nearly full disk, for the tests of what a write does when
// the disk fills up. Where the tests may mount file systems (as root), the
// folder is a small tmpfs that fill() fills up to a few kilobytes; elsewhere
// it is an ordinary folder and fill() makes every later write fail with the
// full-disk error half-way, as the disk would.

#include "platform/filewrite.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace vellumo::testing {

class FullDisk {
public:
    // mount false: the injected failure even where mounting is allowed.
    // size: of the small file system ("2g" makes room for a large file
    // written in memory rather than on the machine's disk).
    explicit FullDisk(bool mount = true, const QByteArray& size = "256k") {
        if (!mount) return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            ("size=" + size).constData()) == 0;
    }
    ~FullDisk() {
        platform::testing::InjectWriteFailure(0);
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString path() const { return m_dir.path(); }
    bool mounted() const { return m_mounted; }

    // Leaves about `left` bytes free (four kilobytes unless told).
    void fill(qint64 left = 4096) {
        if (!m_mounted) {
            platform::testing::InjectWriteFailure(ENOSPC);
            return;
        }
        struct statvfs info {};
        ::statvfs(QFile::encodeName(m_dir.path()).constData(), &info);
        const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        filler.open(QIODevice::WriteOnly);
        filler.write(QByteArray(qMax<qint64>(0, free - left), 'x'));
        filler.close();
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace vellumo::testing
