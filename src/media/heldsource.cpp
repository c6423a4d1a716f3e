#include "media/heldsource.h"

#include "shell/heldplace.h"
#include "shell/paths.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace vellumo::media {

namespace {

FileIdentity identityFrom(const struct stat& info) {
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

HeldSource::Opening HeldSource::open(const QString& path) {
    close();
    const QString name = shell::GetFileName(path);
    m_folder = shell::HeldFolder::Open(shell::GetParentFolder(path));
    if (!m_folder.valid()) return refusal(name, m_folder.error());
    // Looked at before it is opened: opening a pipe or a device may act.
    if (!m_folder.hasFile(name)) return refusal(name);
    // What is opened is still a regular file of the held folder, never
    // reached through a link.
    m_file = m_folder.openFile(name);
    if (!m_file) return refusal(name);
    m_name = name;
    return Opening::Opened;
}

// Why name was not opened, from what stands there now (or why its folder
// could not be held: openingError); nothing stays held.
HeldSource::Opening HeldSource::refusal(const QString& name, int openingError) {
    struct stat info {};
    Opening why = Opening::Missing;
    if (openingError == ELOOP || openingError == ENOTDIR)
        why = Opening::Linked;
    else if (!openingError && m_folder.lookAt(name, info))
        why = S_ISLNK(info.st_mode)   ? Opening::Linked
              : S_ISREG(info.st_mode) ? Opening::Missing
                                      : Opening::NotRegular;
    close();
    return why;
}

void HeldSource::close() {
    m_file.reset();
    m_folder = {};
    m_name.clear();
}

QString HeldSource::openedName() const {
    return m_file ? shell::OpenedDescriptorName(m_file->handle()) : QString();
}

FileIdentity HeldSource::identity() const {
    struct stat info {};
    if (!m_file || ::fstat(m_file->handle(), &info) != 0) return {};
    return identityFrom(info);
}

FileIdentity HeldSource::identityNow() const {
    struct stat info {};
    if (!m_folder.lookAt(m_name, info)) return {};
    return identityFrom(info);
}

qint64 HeldSource::bytesAvailable() const {
    struct statfs disk {};
    if (!m_folder.valid() || ::fstatfs(m_folder.fd(), &disk) != 0) return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_bsize);
}

int HeldSource::createOutput(const QString& name) const {
    remove(name);
    return m_folder.createFile(name);
}

void HeldSource::remove(const QString& name) const {
    m_folder.remove(name);
}

bool HeldSource::rename(const QString& from, int written, const QString& to) const {
    struct stat named {
    }, made{};
    if (written < 0 || ::fstat(written, &made) != 0 || !m_folder.lookAt(from, named) ||
        !S_ISREG(named.st_mode) || named.st_dev != made.st_dev || named.st_ino != made.st_ino)
        return false;
    // The rename replaces the target in one step, a link there included,
    // never what it leads to: a reader never sees it gone.
    return m_folder.renameFrom(m_folder, from, to);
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
