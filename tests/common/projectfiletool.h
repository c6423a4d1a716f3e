#pragma once
// The pieces the project-file drivers share: dump prints the unscrambled
// text of a file, pack scrambles a plain text into one. Text is UTF-8 on the
// terminal side, or Windows-1252 bytes with --ansi.

#include "platform/ansi.h"
#include "shell/scrambler.h"

#include <QFile>
#include <QString>

#include <cstdio>

namespace vellumo::testing {

inline bool g_ansiText = false;

inline void printError(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

// Exit status 0 done, 1 unreadable.
inline int dumpScrambledFile(const QString& path) {
    const auto text = shell::ReadScrambledFile(path);
    if (!text) {
        printError(QStringLiteral("cannot read or unscramble %1").arg(path));
        return 1;
    }
    const QByteArray bytes = g_ansiText ? platform::toAnsi(*text) : text->toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return 0;
}

// Exit status 0 done, 1 unreadable, 2 write error.
inline int packPlainFile(const QString& plainPath, const QString& out) {
    QFile plain(plainPath);
    if (!plain.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1").arg(plainPath));
        return 1;
    }
    const QByteArray bytes = plain.readAll();
    const QString text = g_ansiText ? platform::fromAnsi(bytes) : QString::fromUtf8(bytes);
    const shell::FileWriteResult written = shell::WriteScrambledFile(out, text);
    if (!written.ok) {
        printError(written.error);
        return 2;
    }
    return 0;
}

} // namespace vellumo::testing
