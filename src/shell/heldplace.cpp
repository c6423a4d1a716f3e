#include "shell/heldplace.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vellumo::shell {

void Descriptor::reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
}

namespace {

bool isDots(const QByteArray& part) {
    return part == "." || part == "..";
}

// The folder holding the last of parts, held open; -1 on failure.
int openParents(const QStringList& parts) {
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; folder.valid() && i + 1 < parts.size(); ++i) {
        const QByteArray part = QFile::encodeName(parts[i]);
        if (isDots(part)) {
            errno = EINVAL;
            return -1;
        }
        folder.reset(::openat(folder.fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder.release();
}

} // namespace

int OpenFolderWithoutLinks(const QString& folder) {
    if (!folder.startsWith(u'/')) {
        errno = EINVAL;
        return -1;
    }
    // The folder itself is the last part, opened as its parents are.
    return openParents(folder.split(u'/', Qt::SkipEmptyParts) << QStringLiteral("x"));
}

int OpenPlaceWithoutLinks(const QString& place) {
    const QStringList parts = place.split(u'/', Qt::SkipEmptyParts);
    if (!place.startsWith(u'/') || parts.isEmpty()) {
        errno = EINVAL;
        return -1;
    }
    const Descriptor folder(openParents(parts));
    if (!folder.valid()) return -1;
    const QByteArray name = QFile::encodeName(parts.last());
    if (isDots(name)) {
        errno = EINVAL;
        return -1;
    }
    // Never waits on a pipe or a device that a name may stand for.
    return ::openat(folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

QString ShownUnder(const QString& text, const QString& place, const QString& shown) {
    if (place.isEmpty()) return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(place); at >= 0; at = text.indexOf(place, at + place.size())) {
        // "/proc/self/fd/1" is not the start of "/proc/self/fd/12".
        const qsizetype end = at + place.size();
        if (end < text.size() && text[end].isDigit()) continue;
        out += text.mid(from, at - from);
        out += QDir::toNativeSeparators(shown);
        from = end;
    }
    return out + text.mid(from);
}

QString OpenedDescriptorName(int fd) {
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace vellumo::shell
