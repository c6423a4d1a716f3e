#pragma once
// The file accesses of a process and its children, as `strace -f -xx -y -e
// trace=%file,clone,clone3,fork,vfork` writes them: each call that
// succeeded, with the real place it reached (links followed as the system
// follows them for that call), whether it only inspected a name, listed or
// watched a folder, opened or changed it, the program its process was
// running and the step the process had marked last (a call on
// "/door-step/<step>").

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace vellumo::testing {

struct FileAccess {
    QString call;
    QString place;        // the real place reached
    bool inspects = true; // stat, readlink, access: nothing opened nor changed
    bool changes = false; // written, made, removed, renamed or its attributes set
    bool lists = false;   // a folder opened to list it, or watched
    QString program;      // the program its process runs (the last execve it or its parents made)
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

// A traced process as its calls show it, shared by its threads: the
// program it runs, the folder it is in and the file each of its descriptors
// was last shown on (strace -y names them).
struct TracedProcess {
    QString program;
    QString folder;
    QHash<QString, QString> descriptors; // by number
};
using TracedProcesses = QHash<QString, std::shared_ptr<TracedProcess>>; // by thread number

// The place a name given by thread pid leads to. The entries of a traced
// process in /proc ("/proc/self", "/proc/thread-self", "/proc/<number>";
// "/dev/fd" and "/dev/std*" lead there) are read as that process saw them,
// never through what the process reading the log holds under those names:
// a descriptor leads to the file the log last showed it on, "cwd" to the
// folder its calls last showed. A descriptor the log never showed on a file
// (inherited, copied from another, a pipe) stays a place in /proc.
inline QString ProcessPlace(const QString& path, bool follow, const QString& pid,
                            const TracedProcesses& processes) {
    static const QHash<QString, QString> standard{{"/dev/stdin", "/proc/self/fd/0"},
                                                  {"/dev/stdout", "/proc/self/fd/1"},
                                                  {"/dev/stderr", "/proc/self/fd/2"}};
    QString name = standard.value(path, path);
    if (name == QLatin1String("/dev/fd") || name.startsWith(QLatin1String("/dev/fd/")))
        name = QStringLiteral("/proc/self/fd") + name.mid(7);
    // "proc", the process, its entry, and for "fd" the descriptor.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0] != QLatin1String("proc")) return RealPlace(path, follow);
    const QString owner =
        parts[1] == QLatin1String("self") || parts[1] == QLatin1String("thread-self") ? pid : parts[1];
    const std::shared_ptr<TracedProcess> process = processes.value(owner);
    if (!process) return RealPlace(path, follow);
    QString target;
    qsizetype link = 3; // the parts naming the link
    if (parts[2] == QLatin1String("fd") && parts.size() > 3) {
        target = process->descriptors.value(parts[3]);
        link = 4;
    } else if (parts[2] == QLatin1String("cwd")) {
        target = process->folder;
    } else if (parts[2] == QLatin1String("root")) {
        target = QStringLiteral("/");
    }
    const QString entry = QStringLiteral("/proc/") + owner + u'/' + parts.mid(2).join(u'/');
    if (!target.startsWith(u'/') || (parts.size() == link && !follow)) return entry;
    return RealPlace(target + u'/' + parts.mid(link).join(u'/'), follow);
}

// A line of the log: a call of a thread, its two halves joined when other
// threads' lines came between them, or only the start of one (no name).
struct TracedCall {
    QString pid;
    QString line; // the call, from its name to its result
    QString name;
    QString arguments; // as written between its parentheses
    QString returned;
};

// The log's lines in the order strace wrote them.
inline std::vector<TracedCall> ReadCalls(const QString& logFile) {
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<TracedCall> calls;
    QHash<QString, QString> unfinished; // by pid
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(u' ');
        if (space < 0) continue;
        TracedCall call;
        call.pid = line.left(space);
        // strace pads the process number to its widest.
        line = line.mid(space + 1).trimmed();
        if (line.endsWith(QLatin1String(" <unfinished ...>"))) {
            unfinished[call.pid] = line.chopped(17);
            line.clear();
        } else if (line.startsWith(QLatin1String("<... "))) {
            const qsizetype resumed = line.indexOf(QLatin1String(" resumed>"));
            line = resumed < 0 || !unfinished.contains(call.pid)
                       ? QString()
                       : unfinished.take(call.pid) + line.mid(resumed + 9);
        }
        // The result follows the closing parenthesis, padded to a column
        // ("<... execve resumed>)             = 0").
        const qsizetype open = line.indexOf(u'(');
        const qsizetype equals = line.lastIndexOf(QLatin1String(" = "));
        qsizetype close = equals;
        while (close > 0 && line[close - 1] == u' ')
            --close;
        if (open >= 0 && --close > open && line[close] == u')') {
            call.line = line;
            call.name = line.left(open);
            call.arguments = line.mid(open + 1, close - open - 1);
            call.returned = line.mid(equals + 3);
        }
        calls.push_back(call);
    }
    return calls;
}

inline bool MakesThreadOrProcess(const QString& call) {
    return call == QLatin1String("clone") || call == QLatin1String("clone3") ||
           call == QLatin1String("fork") || call == QLatin1String("vfork");
}

} // namespace detail

// Reads the log written with `strace -f -xx -y -qq -e
// trace=%file,clone,clone3,fork,vfork -o log`.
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
    const std::vector<detail::TracedCall> calls = detail::ReadCalls(logFile);
    // The thread or process each clone made, and the thread that made it.
    struct Birth {
        QString parent;
        bool thread = false;
    };
    QHash<QString, Birth> births; // by thread number
    for (const detail::TracedCall& call : calls) {
        bool made = false;
        call.returned.toLongLong(&made);
        if (made && detail::MakesThreadOrProcess(call.name))
            births.insert(call.returned, {call.pid, call.line.contains(QLatin1String("CLONE_THREAD"))});
    }
    // A thread is met in its process; a new process starts as a copy of its
    // parent, taken at the first line that shows it: its own first line or
    // the return of the clone that made it, whichever strace wrote first.
    detail::TracedProcesses processes;
    std::function<std::shared_ptr<detail::TracedProcess>(const QString&)> processOf =
        [&](const QString& pid) {
            std::shared_ptr<detail::TracedProcess> process = processes.value(pid);
            if (process) return process;
            if (births.contains(pid)) {
                const Birth birth = births.take(pid);
                process = processOf(birth.parent);
                if (!birth.thread) process = std::make_shared<detail::TracedProcess>(*process);
            } else {
                process = std::make_shared<detail::TracedProcess>();
            }
            processes.insert(pid, process);
            return process;
        };
    std::vector<FileAccess> accesses;
    QString step;
    for (const detail::TracedCall& traced : calls) {
        const std::shared_ptr<detail::TracedProcess> process = processOf(traced.pid);
        const QString& call = traced.name;
        const QString& line = traced.line;
        const QString& pid = traced.pid;
        const QString& returned = traced.returned;
        if (detail::MakesThreadOrProcess(call)) {
            if (births.contains(returned)) processOf(returned);
            continue;
        }
        // A call's start alone; the folder a process is in, given back: no
        // access.
        if (call.isEmpty() || call == QLatin1String("getcwd")) continue;
        const QStringList arguments = detail::SplitArguments(traced.arguments);
        // The markers fail, as they name nothing; every other failed call
        // reached nothing either.
        QStringList paths;
        // A relative name is taken from the folder the descriptor before it
        // stands for, or from the process's current one.
        QString directory = process->folder;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            if (argument.startsWith(QLatin1String("AT_FDCWD<")) ||
                (argument.size() && argument[0].isDigit())) {
                const QString decorated = detail::DecoratedPath(argument);
                if (decorated.isEmpty()) continue; // a number
                directory = decorated;
                if (argument[0].isDigit())
                    process->descriptors.insert(argument.left(argument.indexOf(u'<')), decorated);
                else
                    process->folder = decorated;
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
        if (call == QLatin1String("execve")) process->program = paths.first();
        const bool openCall = call.startsWith(QLatin1String("open")) || call == QLatin1String("creat");
        // An opened file's real place is the one the system gives back with
        // its descriptor. A call whose end the log does not show (its process
        // was killed in it: "= ? <unavailable>") is taken as made, on the
        // name it was given.
        const QString opened = openCall && returned.size() && returned[0].isDigit()
                                   ? detail::DecoratedPath(returned)
                                   : QString();
        if (!opened.isEmpty()) process->descriptors.insert(returned.left(returned.indexOf(u'<')), opened);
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
            access.program = process->program;
            access.step = step;
            access.place = opened.isEmpty() ? detail::ProcessPlace(path, follows, pid, processes) : opened;
            accesses.push_back(access);
        }
        if (call == QLatin1String("chdir")) process->folder = accesses.back().place;
    }
    return accesses;
}

} // namespace vellumo::testing
