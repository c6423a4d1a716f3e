#pragma once
// The file accesses of a process and its children, as `strace -f -xx -y -e
// trace=%file` writes them: each call that succeeded, with the real place it
// reached (links followed as the system follows them for that call), whether
// it only inspected a name, listed or watched a folder, opened or changed
// it, the program the process was running and the step the process had
// marked last (a call on "/door-step/<step>").

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace vellumo::testing {

struct FileAccess {
    QString call;
    QString place;        // the real place reached
    bool inspects = true; // stat, readlink, access: nothing opened nor changed
    bool changes = false; // written, made, removed, renamed or its attributes set
    bool lists = false;   // a folder opened to list it, or watched
    QString program;      // the program the process ran (its last execve), "" for the first one
    QString step;
};

// The real place of path: links and ".." resolved in the system's order
// through the part that exists; the rest kept as named. With follow, a link
// at the end is resolved too.
inline QString RealPlace(const QString& path, bool follow) {
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString last;
    if (!follow && !parts.isEmpty() && parts.last() != QLatin1String("..") &&
        parts.last() != QLatin1String("."))
        last = parts.takeLast();
    // The longest prefix that resolves, then the rest by name.
    for (qsizetype n = parts.size(); n >= 0; --n) {
        const QByteArray prefix = QFile::encodeName(u'/' + parts.mid(0, n).join(u'/'));
        char resolved[PATH_MAX];
        if (!::realpath(prefix.constData(), resolved)) continue;
        QString place = QFile::decodeName(resolved);
        for (const QString& rest : parts.mid(n))
            place = QDir::cleanPath(place + u'/' + rest);
        if (!last.isEmpty()) place = (place == QLatin1String("/") ? QString() : place) + u'/' + last;
        return place;
    }
    return QDir::cleanPath(path);
}

// Every place visited when the system resolves path: each prefix, the
// targets of the links met and their own prefixes.
inline void AddResolution(const QString& path, QSet<QString>& visited, int depth = 0) {
    QString current = QStringLiteral("/");
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        QString next = part == QLatin1String("..") ? QDir::cleanPath(current + QStringLiteral("/.."))
                                                   : QDir::cleanPath(current + u'/' + part);
        visited.insert(next);
        char target[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(next).constData(), target, sizeof target - 1);
        if (size > 0 && depth < 16) {
            QString to = QFile::decodeName(QByteArray(target, size));
            if (!to.startsWith(u'/')) to = current + u'/' + to;
            AddResolution(to, visited, depth + 1);
            next = RealPlace(to, true);
            visited.insert(next);
        }
        current = next;
    }
}

namespace detail {

inline QString DecodeHex(QStringView text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 3 < text.size() && text[i + 1] == u'x') {
            bytes.append(char(text.mid(i + 2, 2).toString().toInt(nullptr, 16)));
            i += 3;
        } else {
            bytes.append(char(text[i].unicode()));
        }
    }
    return QFile::decodeName(bytes);
}

// The top-level arguments of a call, split on commas outside strings,
// brackets, braces and fd decorations.
inline QStringList SplitArguments(QStringView text) {
    QStringList arguments;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'[' || c == u'{' || c == u'<' || c == u'(') ++depth;
        if (c == u']' || c == u'}' || c == u'>' || c == u')') --depth;
        if (c == u',' && depth == 0) {
            arguments << text.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    arguments << text.mid(start).trimmed().toString();
    return arguments;
}

// The path of an fd decoration "3</path>" or "AT_FDCWD</path>", "" without one.
inline QString DecoratedPath(const QString& argument) {
    const qsizetype open = argument.indexOf(u'<');
    if (open < 0 || !argument.endsWith(u'>')) return {};
    return DecodeHex(QStringView(argument).mid(open + 1, argument.size() - open - 2));
}

} // namespace detail

// Reads the log written with `strace -f -xx -y -qq -e trace=%file -o log`.
inline std::vector<FileAccess> ReadFileAccessLog(const QString& logFile) {
    static const QSet<QString> inspecting{
        "stat",       "lstat",    "newfstatat",        "fstatat64", "statx",     "access",    "faccessat",
        "faccessat2", "readlink", "readlinkat",        "getxattr",  "lgetxattr", "listxattr", "llistxattr",
        "statfs",     "statfs64", "name_to_handle_at", "chdir"};
    static const QSet<QString> notFollowing{"lstat",     "readlink", "readlinkat", "lgetxattr", "llistxattr",
                                            "unlink",    "unlinkat", "rmdir",      "rename",    "renameat",
                                            "renameat2", "mkdir",    "mkdirat",    "symlink",   "symlinkat",
                                            "link",      "linkat",   "lchown",     "mknod",     "mknodat"};
    static const QSet<QString> changing{
        "creat",     "unlink",      "unlinkat",    "rmdir",     "rename",    "renameat",  "renameat2",
        "mkdir",     "mkdirat",     "symlink",     "symlinkat", "link",      "linkat",    "chmod",
        "fchmodat",  "fchmodat2",   "chown",       "lchown",    "fchownat",  "mknod",     "mknodat",
        "truncate",  "truncate64",  "utime",       "utimes",    "utimensat", "futimesat", "setxattr",
        "lsetxattr", "removexattr", "lremovexattr"};
    static const QSet<QString> twoPlaces{"rename", "renameat", "renameat2", "link",
                                         "linkat", "symlink",  "symlinkat"};
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<FileAccess> accesses;
    QHash<QString, QString> unfinished; // by pid
    QHash<QString, QString> programs;   // by pid
    QString step;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(u' ');
        if (space < 0) continue;
        const QString pid = line.left(space);
        // strace pads the process number to its widest.
        line = line.mid(space + 1).trimmed();
        if (line.endsWith(QLatin1String(" <unfinished ...>"))) {
            unfinished[pid] = line.chopped(17);
            continue;
        }
        if (line.startsWith(QLatin1String("<... "))) {
            const qsizetype resumed = line.indexOf(QLatin1String(" resumed>"));
            if (resumed < 0) continue;
            line = unfinished.take(pid) + line.mid(resumed + 9);
        }
        const qsizetype open = line.indexOf(u'(');
        const qsizetype result = line.lastIndexOf(QLatin1String(") = "));
        if (open < 0 || result < open) continue;
        const QString call = line.left(open);
        // The folder a process is in, given back: no access.
        if (call == QLatin1String("getcwd")) continue;
        const QString returned = line.mid(result + 4);
        const QStringList arguments =
            detail::SplitArguments(QStringView(line).mid(open + 1, result - open - 1));
        // The markers fail, as they name nothing; every other failed call
        // reached nothing either.
        QStringList paths;
        QString directory;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            if (argument.startsWith(QLatin1String("AT_FDCWD<")) ||
                (argument.size() && argument[0].isDigit())) {
                directory = detail::DecoratedPath(argument);
                continue;
            }
            if (!argument.startsWith(u'"')) continue;
            // symlink's first argument is the link's text, not a place.
            if ((call == QLatin1String("symlink") || call == QLatin1String("symlinkat")) && i == 0) continue;
            // Only these name two places; the other strings of a call are
            // a link's text read back, an attribute's name or a value.
            if (!paths.isEmpty() && !twoPlaces.contains(call)) break;
            QString path = detail::DecodeHex(QStringView(argument).mid(1, argument.lastIndexOf(u'"') - 1));
            if (path.isEmpty()) continue; // AT_EMPTY_PATH: the fd's own file, opened before
            if (!path.startsWith(u'/')) path = directory + u'/' + path;
            paths << path;
        }
        if (paths.isEmpty()) continue;
        if (paths.first().startsWith(QLatin1String("/door-step/"))) {
            step = paths.first().mid(11);
            continue;
        }
        if (returned.startsWith(u'-')) continue;
        if (call == QLatin1String("execve")) programs[pid] = paths.first();
        const bool openCall = call.startsWith(QLatin1String("open")) || call == QLatin1String("creat");
        // O_TMPFILE makes a file without a name in a folder: the name it is
        // given later (linkat) is what the folder gains.
        const bool pathOnly =
            openCall && (line.contains(QLatin1String("O_PATH")) || line.contains(QLatin1String("O_TMPFILE")));
        const bool follows = !notFollowing.contains(call) &&
                             !line.contains(QLatin1String("AT_SYMLINK_NOFOLLOW")) &&
                             !line.contains(QLatin1String("O_NOFOLLOW"));
        for (const QString& path : paths) {
            FileAccess access;
            access.call = call;
            access.inspects = inspecting.contains(call) || pathOnly;
            // A link's first place is only named: the second one is made.
            const bool linkSource = call.startsWith(QLatin1String("link")) && &path == &paths.constFirst();
            access.changes =
                (changing.contains(call) && !linkSource) ||
                (openCall && !pathOnly &&
                 (line.contains(QLatin1String("O_WRONLY")) || line.contains(QLatin1String("O_RDWR")) ||
                  line.contains(QLatin1String("O_CREAT")) || line.contains(QLatin1String("O_TRUNC"))));
            access.lists = call == QLatin1String("inotify_add_watch") ||
                           (openCall && line.contains(QLatin1String("O_DIRECTORY")));
            access.program = programs.value(pid);
            access.step = step;
            // An opened file's real place is the one the system gives back.
            const QString opened = openCall ? detail::DecoratedPath(returned) : QString();
            access.place = opened.isEmpty() ? RealPlace(path, follows) : opened;
            accesses.push_back(access);
        }
    }
    return accesses;
}

} // namespace vellumo::testing
