#pragma once
// The terminal side of the command-line drivers built from test sources.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace vellumo::testing {

// One line of text in UTF-8.
inline void PrintLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Why path, given to a driver as the file to read, is not one, told as what
// it is, or why it cannot be read; "" for a file (or a link to one) she may
// read. What is not a file is never opened: a pipe would hold the driver for
// ever, a device feed it without end.
inline QString NotAFileText(const QString& path) {
    struct ::stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0) {
        // Told as what stopped it: only a name that leads nowhere is missing.
        const int error = errno;
        const auto unread = [&path](const QString& why) {
            return QString::fromUtf8("Le fichier « %1 » n'a pas pu être lu\u00A0: %2.").arg(path, why);
        };
        switch (error) {
        case ENOENT:
            return QString::fromUtf8("Le fichier « %1 » n'existe pas.").arg(path);
        case ENOTDIR:
            return unread(QString::fromUtf8("son chemin passe par un fichier là où il faut un dossier"));
        case EACCES:
        case EPERM:
            return unread(QString::fromUtf8("l'accès à un dossier de son chemin vous est refusé"));
        case ELOOP:
            return unread(QString::fromUtf8("son chemin passe par des liens qui mènent les uns aux autres"));
        case ENAMETOOLONG:
            return unread(QString::fromUtf8("son nom est trop long"));
        default:
            return unread(QString::fromUtf8("erreur du système n°\u00A0%1").arg(error));
        }
    }
    const auto isNot = [&path](const char* what) {
        return QString::fromUtf8("« %1 » n'est pas un fichier\u00A0: c'est %2. Il n'a pas été lu.")
            .arg(path, QString::fromUtf8(what));
    };
    if (S_ISREG(info.st_mode))
        return ::access(name.constData(), R_OK) == 0
                   ? QString()
                   : QString::fromUtf8(
                         "Le fichier « %1 » n'a pas pu être lu\u00A0: vous n'avez pas le droit de "
                         "le lire.")
                         .arg(path);
    if (S_ISDIR(info.st_mode)) return isNot("un dossier");
    if (S_ISFIFO(info.st_mode)) return isNot("un tube, où un autre programme écrit");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return isNot("un périphérique");
    return isNot("un point de communication entre programmes");
}

// Prints NotAFileText(path) on standard error when path is not a file;
// returns whether it is one. absentAllowed: nothing at all there (nor a
// link leading nowhere) is no refusal; the caller reads or makes it.
inline bool RefuseUnlessAFile(const QString& path, bool absentAllowed = false) {
    struct ::stat info {};
    if (absentAllowed && ::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
        return true;
    const QString refusal = NotAFileText(path);
    if (!refusal.isEmpty()) PrintLine(stderr, refusal);
    return refusal.isEmpty();
}

// A driver draws without a display unless the caller chose a platform.
inline void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace vellumo::testing
