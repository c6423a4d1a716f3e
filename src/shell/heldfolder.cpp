/*
 * Keeps a folder as an open descriptor and does its file work relative to that descriptor, so a
 * later change to the folder's name cannot redirect it. A HeldFolder comes from Open, OpenMade, Of
 * or sub. Either it holds a descriptor, which its copies share and which closes with the last of
 * them, or it holds none, and the file operations then fail or give an empty result. Names are
 * encoded to bytes before they reach the system calls. Writers that take a path get one built on
 * place(), and two functions at the end word folder failures in French.
 */
#include "shell/heldfolder.h"

#include "shell/heldplace.h"

#include "platform/filewrite.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumo::shell {

namespace {

// One part: no separator, no "." nor "..".
bool isOnePart(const QByteArray& name) {
    // O_NOFOLLOW and AT_SYMLINK_NOFOLLOW guard only the last part of a path. A name such as "a/b"
    // could still pass through a link at "a", and ".." would climb out of the held folder, so both
    // are refused here, as is an empty name.
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

} // namespace

HeldFolder HeldFolder::Open(const QString& folder) {
    HeldFolder held;
    held.m_path = folder;
    const int fd = OpenFolderWithoutLinks(folder);
    if (fd < 0) {
        held.m_error = errno;
        return held;
    }
    held.m_fd = std::make_shared<Descriptor>(fd);
    return held;
}

int HeldFolder::fd() const {
    return m_fd ? m_fd->fd : -1;
}

QString HeldFolder::place() const {
    return m_fd ? OpenedDescriptorName(m_fd->fd) : QString();
}

QString HeldFolder::shownAs(const QString& text, const QString& shown) const {
    return ShownUnder(text, place(), shown);
}

bool HeldFolder::isSameAs(const HeldFolder& other) const {
    struct stat a {
    }, b{};
    // Inode numbers repeat from one disk to another, so the device must match too. Two folders
    // that hold nothing are not the same.
    return valid() && other.valid() && ::fstat(fd(), &a) == 0 && ::fstat(other.fd(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HeldFolder HeldFolder::sub(const QString& name, bool make) const {
    HeldFolder held;
    held.m_path = m_path + u'/' + name;
    const QByteArray part = QFile::encodeName(name);
    if (!valid() || !isOnePart(part)) {
        held.m_error = EINVAL;
        return held;
    }
    // A folder that could not be made is told by why it could not (a
    // read-only disk), not by its absence that follows.
    const int unmade = make && ::mkdirat(fd(), part.constData(), 0777) != 0 && errno != EEXIST ? errno : 0;
    const int opened = ::openat(fd(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        // Example: on a read-only disk mkdirat leaves EROFS in unmade, openat then fails with
        // ENOENT, and EROFS is reported. Any other failure of openat is reported as it is. When
        // openat succeeds, unmade is ignored, since the folder is there after all.
        held.m_error = errno == ENOENT && unmade != 0 ? unmade : errno;
        return held;
    }
    held.m_fd = std::make_shared<Descriptor>(opened);
    return held;
}

int HeldFolder::writeError() const {
    // A HeldFolder that never tried to open anything has m_error 0, which would read as "writable"
    // here; EBADF stands in for it.
    if (!valid()) return m_error != 0 ? m_error : EBADF;
    return ::faccessat(fd(), ".", W_OK, 0) == 0 ? 0 : errno;
}

bool HeldFolder::has(const QString& name) const {
    struct stat st {};
    const QByteArray part = QFile::encodeName(name);
    return valid() && isOnePart(part) && ::fstatat(fd(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HeldFolder::hasFile(const QString& name) const {
    struct stat st {};
    const QByteArray part = QFile::encodeName(name);
    return valid() && isOnePart(part) && ::fstatat(fd(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

QStringList HeldFolder::entries() const {
    QStringList names;
    if (!valid()) return names;
    // The held descriptor is opened with O_PATH and cannot be listed. Opening "." from it gives a
    // readable one for the same folder, with its own reading position. This needs the right to
    // read the folder; without it the list is empty, as for an empty folder.
    const int listed = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    // On success the stream owns the descriptor, and closedir closes it; only a failed fdopendir
    // leaves it to be closed by hand.
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isOnePart(name)) names << QFile::decodeName(name);
    }
    ::closedir(dir);
    // readdir gives names in no useful order. Sorting makes the results of files and fileAnyCase
    // repeatable.
    names.sort();
    return names;
}

QStringList HeldFolder::files(bool hidden) const {
    QStringList names = entries();
    names.removeIf([&](const QString& name) { return (!hidden && name.startsWith(u'.')) || !hasFile(name); });
    return names;
}

std::unique_ptr<QFile> HeldFolder::openFile(const QString& name) const {
    const QByteArray part = QFile::encodeName(name);
    if (!valid() || !isOnePart(part)) return nullptr;
    // O_NONBLOCK keeps the opening from waiting for a writer when the name is a pipe. The type is
    // then checked on the opened descriptor, not on the name, so nothing can be swapped in between
    // the check and the opening.
    Descriptor opened(
        ::openat(fd(), part.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!opened.valid() || ::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int flags = ::fcntl(opened.fd, F_GETFL);
    // O_NONBLOCK served only the opening; it is cleared before the descriptor is handed to the
    // QFile.
    if (flags >= 0) ::fcntl(opened.fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
    // The QFile now closes the descriptor itself. Without this release it would be closed a second
    // time at the end of the function, while every earlier return still relies on opened to close
    // it.
    opened.release();
    return file;
}

bool HeldFolder::remove(const QString& name) const {
    const QByteArray part = QFile::encodeName(name);
    // With flags 0 a folder is not removed: the call fails and false is returned, as it is for a
    // name that is already missing.
    return valid() && isOnePart(part) && ::unlinkat(fd(), part.constData(), 0) == 0;
}

bool HeldFolder::renameFrom(const HeldFolder& from, const QString& name, const QString& toName) const {
    const QByteArray source = QFile::encodeName(name), target = QFile::encodeName(toName);
    // Both folders must be on the same file system, since renameat does not move data between two.
    return valid() && from.valid() && isOnePart(source) && isOnePart(target) &&
           ::renameat(from.fd(), source.constData(), fd(), target.constData()) == 0;
}

bool HeldFolder::lookAt(const QString& name, struct ::stat& info) const {
    const QByteArray part = QFile::encodeName(name);
    return valid() && isOnePart(part) && ::fstatat(fd(), part.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int HeldFolder::createFile(const QString& name) const {
    const QByteArray part = QFile::encodeName(name);
    if (!valid() || !isOnePart(part)) return -1;
    // The rights 0666 are narrowed by the process's umask.
    return ::openat(fd(), part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    0666);
}

bool HeldFolder::copyIn(QIODevice& from, const QString& name, QString* error) const {
    if (!valid() || !isOnePart(QFile::encodeName(name))) {
        if (error) *error = platform::WriteFailureText(m_path + u'/' + name, valid() ? EINVAL : ENOENT);
        return false;
    }
    // The temporary and the rename act in this very folder: place() leads
    // nowhere else, whatever its name leads to now.
    QString failure;
    const bool copied = platform::CopyOpenFileWhole(from, placeOf(name), &failure);
    // Example: with descriptor 7 held for /a/son, a failure naming /proc/self/fd/7/x.ogg is told
    // as /a/son/x.ogg.
    if (!copied && error) *error = shownAs(failure, m_path);
    return copied;
}

bool HeldFolder::writeWhole(const QString& name, const QByteArray& bytes,
                            const std::function<void()>& beforeReplacing, QString* error) const {
    if (!valid() || !isOnePart(QFile::encodeName(name))) {
        if (error) *error = platform::WriteFailureText(m_path + u'/' + name, valid() ? EINVAL : ENOENT);
        return false;
    }
    // A failure from here names the file under place(), while the refusal above names it under
    // m_path. shownAs can take either text, as it leaves one without place() unchanged.
    return platform::WriteFileWhole(placeOf(name), bytes, beforeReplacing, error);
}

qint64 HeldFolder::sizeOf(const QString& name) const {
    struct stat st {};
    const QByteArray part = QFile::encodeName(name);
    if (!valid() || !isOnePart(part) || ::fstatat(fd(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return -1;
    // An empty file gives 0, so only a negative result means there is no regular file.
    return st.st_size;
}

QString HeldFolder::fileAnyCase(const QString& name) const {
    if (hasFile(name)) return name;
    // Hidden files are searched too. When several names differ only by case, the first in sorted
    // order wins: asked for "photo.png" with "PHOTO.png" and "Photo.png" present, it returns
    // "PHOTO.png".
    for (const QString& file : files(true))
        if (file.compare(name, Qt::CaseInsensitive) == 0) return file;
    return {};
}

HeldFolder HeldFolder::OpenMade(const QString& folder) {
    if (!folder.startsWith(u'/')) return Open(folder);
    HeldFolder held = Open(QStringLiteral("/"));
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts))
        held = held.sub(part, true);
    // Starting from "/", sub joins the names into "//a/b"; the path as given is put back for
    // messages.
    held.m_path = folder;
    return held;
}

HeldFolder HeldFolder::Of(int fd, const QString& path) {
    HeldFolder held;
    held.m_path = path;
    // The copy has a lifetime of its own: the caller still owns fd and may close it without
    // affecting this folder.
    const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0) {
        held.m_error = fd >= 0 ? errno : EBADF;
        return held;
    }
    held.m_fd = std::make_shared<Descriptor>(copy);
    return held;
}

bool HeldFolder::removeFolder(const QString& name) const {
    return valid() && platform::RemoveFolderWhole(fd(), name);
}

QString NotARealFolderText(const QString& path) {
    return QStringLiteral(
               "Le dossier %1 n'est pas un vrai sous-dossier du dossier de travail (c'est un lien ou un "
               "fichier). Rien n'y a été lu ni écrit\u00A0: remplacez-le par un dossier.")
        .arg(QDir::toNativeSeparators(path));
}

QString UnopenedFolderReason(int error, bool past) {
    const auto said = [past](const char* now, const char* then) {
        return QString::fromUtf8(past ? then : now);
    };
    switch (error) {
    case ENOENT:
        return said("il n'existe pas", "il n'existait pas");
    // A folder opened without following a link finds a link where a
    // folder should be as it finds a file there.
    case ENOTDIR:
        return said("son chemin passe par un fichier ou un lien là où il faut un dossier",
                    "son chemin passait par un fichier ou un lien là où il faut un dossier");
    case ELOOP:
        return said("son chemin passe par un lien, qui n'est jamais suivi",
                    "son chemin passait par un lien, qui n'est jamais suivi");
    case EACCES:
    case EPERM:
        return said("l'accès en est refusé", "l'accès en était refusé");
    case EROFS:
        return said("le disque est en lecture seule", "le disque était en lecture seule");
    case ENOSPC:
    case EDQUOT:
        return said("le disque est plein", "le disque était plein");
    // A HeldFolder that recorded no errno has error 0, so this wording names no cause.
    case 0:
        return said("son chemin ne mène pas à un dossier", "son chemin ne menait pas à un dossier");
    default:
        // Other codes are told by number alone, the same whether past or not: 5 gives "erreur du
        // système n° 5".
        return QStringLiteral("erreur du système n°\u00A0%1").arg(error);
    }
}

} // namespace vellumo::shell
