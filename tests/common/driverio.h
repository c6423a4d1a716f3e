#pragma once
// The terminal side of the command-line drivers built from test sources.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include <sys/stat.h>

namespace vellumo::testing {

// One line of text in UTF-8.
inline void PrintLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Why path, given to a driver as the file to read, is not one, told as what
// it is; "" for a file (or a link to one). What is not a file is never
// opened: a pipe would hold the driver for ever, a device feed it without end.
inline QString NotAFileText(const QString& path) {
    struct ::stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromUtf8("Le fichier « %1 » n'existe pas.").arg(path);
    const auto isNot = [&path](const char* what) {
        return QString::fromUtf8("« %1 » n'est pas un fichier\u00A0: c'est %2. Il n'a pas été lu.")
            .arg(path, QString::fromUtf8(what));
    };
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return isNot("un dossier");
    if (S_ISFIFO(info.st_mode)) return isNot("un tube, où un autre programme écrit");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return isNot("un périphérique");
    return isNot("un point de communication entre programmes");
}

// Prints NotAFileText(path) on standard error when path is not a file;
// returns whether it is one.
inline bool RefuseUnlessAFile(const QString& path) {
    const QString refusal = NotAFileText(path);
    if (!refusal.isEmpty()) PrintLine(stderr, refusal);
    return refusal.isEmpty();
}

// A driver draws without a display unless the caller chose a platform.
inline void UseOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace vellumo::testing
