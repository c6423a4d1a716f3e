#include "media/heldsource.h"

#include "shell/paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace vellumo::media {

namespace {

FileIdentity identityFrom(const struct stat& info) {
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QByteArray encoded(const QString& name) {
    return QFile::encodeName(name);
}

} // namespace

HeldSource::Opening HeldSource::open(const QString& path) {
    close();
    const QString name = shell::GetFileName(path);
    m_folder.reset(shell::OpenFolderWithoutLinks(shell::GetParentFolder(path)));
    if (!m_folder.valid() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        const bool linked = errno == ELOOP || errno == ENOTDIR;
        close();
        return linked ? Opening::Linked : Opening::Missing;
    }
    struct stat info {};
    // Looked at before it is opened: opening a pipe or a device may act.
    if (::fstatat(m_folder.fd, encoded(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        close();
        return Opening::Missing;
    }
    if (S_ISLNK(info.st_mode)) {
        close();
        return Opening::Linked;
    }
    if (!S_ISREG(info.st_mode)) {
        close();
        return Opening::NotRegular;
    }
    m_file.reset(::openat(m_folder.fd, encoded(name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // What was opened is what was looked at, still a regular file.
    struct stat opened {};
    if (!m_file.valid() || ::fstat(m_file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const Opening why = !m_file.valid() && errno == ELOOP ? Opening::Linked
                            : m_file.valid()                  ? Opening::NotRegular
                                                              : Opening::Missing;
        close();
        return why;
    }
    const int flags = ::fcntl(m_file.fd, F_GETFL);
    if (flags >= 0) ::fcntl(m_file.fd, F_SETFL, flags & ~O_NONBLOCK);
    m_name = name;
    return Opening::Opened;
}

void HeldSource::close() {
    m_file.reset();
    m_folder.reset();
    m_name.clear();
}

QString HeldSource::openedName() const {
    return shell::OpenedDescriptorName(m_file.fd);
}

FileIdentity HeldSource::identity() const {
    struct stat info {};
    if (!m_file.valid() || ::fstat(m_file.fd, &info) != 0) return {};
    return identityFrom(info);
}

FileIdentity HeldSource::identityNow() const {
    struct stat info {};
    if (!m_folder.valid() ||
        ::fstatat(m_folder.fd, encoded(m_name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return identityFrom(info);
}

qint64 HeldSource::bytesAvailable() const {
    struct statfs disk {};
    if (!m_folder.valid() || ::fstatfs(m_folder.fd, &disk) != 0) return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_bsize);
}

int HeldSource::createOutput(const QString& name) const {
    if (!m_folder.valid()) return -1;
    remove(name);
    // O_EXCL: a name that came back meanwhile (a link) is never written through.
    return ::openat(m_folder.fd, encoded(name).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

void HeldSource::remove(const QString& name) const {
    if (m_folder.valid()) ::unlinkat(m_folder.fd, encoded(name).constData(), 0);
}

bool HeldSource::rename(const QString& from, int written, const QString& to) const {
    struct stat named {
    }, made{};
    if (!m_folder.valid() || written < 0 || ::fstat(written, &made) != 0 ||
        ::fstatat(m_folder.fd, encoded(from).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_dev != made.st_dev || named.st_ino != made.st_ino)
        return false;
    // renameat replaces the target in one step, a link there included, never
    // what it leads to: a reader never sees it gone.
    return ::renameat(m_folder.fd, encoded(from).constData(), m_folder.fd, encoded(to).constData()) == 0;
}

QString HeldSourceRefusal(HeldSource::Opening opening) {
    switch (opening) {
    case HeldSource::Opening::Opened:
        return {};
    case HeldSource::Opening::Missing:
        return QStringLiteral("Le fichier à convertir n'a pas été trouvé !");
    case HeldSource::Opening::Linked:
        return QStringLiteral(
            "Le fichier à convertir est un lien vers un autre fichier, ou son dossier passe "
            "par un lien\u00A0: il n'a été ni lu ni converti.");
    case HeldSource::Opening::NotRegular:
        return QStringLiteral(
            "Le fichier à convertir n'est pas un fichier ordinaire\u00A0: il n'a été ni lu ni "
            "converti.");
    }
    return {};
}

} // namespace vellumo::media
