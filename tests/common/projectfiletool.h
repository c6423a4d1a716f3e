#pragma once
// The pieces the project-file drivers share: dump prints the unscrambled
// text of a file, pack scrambles a plain text into one. Text is UTF-8 on the
// terminal side, or Windows-1252 bytes with --ansi.

#include "driverio.h"
#include "platform/ansi.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace vellumo::testing {

inline bool g_ansiText = false;

inline void printError(const QString& text) {
    PrintLine(stderr, text);
}

// Exit status 0 done, 1 unreadable.
inline int dumpScrambledFile(const QString& path) {
    if (!RefuseUnlessAFile(path, true)) return 1;
    // Read from the file opened in its folder as held, a regular file only.
    const shell::JudgedProjectFile judged = shell::ReadJudgedProjectFile(path);
    if (judged.tooLarge) {
        printError(shell::ProjectFileTooLargeText());
        return 1;
    }
    const auto text = judged.read ? shell::ScrambleText(platform::fromAnsi(judged.bytes), 0) : std::nullopt;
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
    if (!RefuseUnlessAFile(plainPath, true)) return 1;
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

// How a driver reads a project file and writes the project it read.
struct ProjectRoundtrip {
    std::function<bool(const QString& path)> load;
    std::function<shell::FileWriteResult(const QString& out)> write;
};

// Reads path and writes the project to out in the current layout, printing
// every message the reading shows. Exit status 0 done, 1 refused, 2 write
// error.
inline int roundtripProject(const QString& path, const QString& out, const ProjectRoundtrip& project) {
    // A missing file is the reader's to refuse, as the module refuses it.
    if (!RefuseUnlessAFile(path, true)) return 1;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service(&messages);
    const bool loaded = project.load(path);
    for (const auto& message : messages.messages)
        printError(message.prompt);
    if (!loaded) return 1;
    const shell::FileWriteResult written = project.write(out);
    if (!written.ok) {
        printError(written.error);
        return 2;
    }
    return 0;
}

// The command line of a project-file driver named name: [--ansi] dump FILE,
// [--ansi] pack PLAIN OUT, or roundtrip FILE OUT. Exit status of the
// command, 2 for a usage error.
inline int RunProjectFileTool(QStringList args, const QString& name, const ProjectRoundtrip& project) {
    if (!args.isEmpty() && args.first() == QLatin1String("--ansi")) {
        g_ansiText = true;
        args.removeFirst();
    }
    if (args.size() == 2 && args[0] == QLatin1String("dump")) return dumpScrambledFile(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("pack")) return packPlainFile(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("roundtrip"))
        return roundtripProject(args[1], args[2], project);
    printError(QStringLiteral("usage: %1 [--ansi] dump FILE\n"
                              "       %1 [--ansi] pack PLAIN OUT\n"
                              "       %1 roundtrip FILE OUT")
                   .arg(name));
    return 2;
}

} // namespace vellumo::testing
