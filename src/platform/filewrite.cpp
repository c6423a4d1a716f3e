#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vellumo::platform {

namespace {

std::atomic<int> g_injectedError{0};
// The end of the names whose writes fail ("" for every write), and whether
// the file being written now is one.
QString g_injectedFor;
std::mutex g_injectedForMutex;
thread_local bool t_injectionApplies = true;

const QLatin1String kTemporaryPrefix(".~vellumo-");
const QLatin1String kTemporarySuffix(".tmp");
bool writeAll(int fd, const char* data, qint64 length, int* error) {
    const int injected = t_injectionApplies ? g_injectedError.load() : 0;
    const qint64 allowed = injected ? length / 2 : length;
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(fd, data + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        done += n;
    }
    if (injected) {
        *error = injected;
        return false;
    }
    return true;
}

// A new file beside the target (same file system, so the rename is atomic),
// made in the target's folder as it was opened once for this write: the
// temporary, the rename and any removal act relative to that folder, so a
// folder renamed or replaced by a link meanwhile leads nowhere.
struct Temporary {
    std::shared_ptr<int> folder; // the target's folder, held open
    QByteArray name;             // the temporary's name in it
    QByteArray target;           // the target's name in it
    int fd = -1;
    quint64 record = 0; // its record in the journal, 0 for none
    void unlink() const;
};

// folder held open (following its name as given, once).
std::shared_ptr<int> holdFolder(const QString& folder, int* error) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return std::shared_ptr<int>(new int(fd), [](int* held) {
        ::close(*held);
        delete held;
    });
}

// The folder of path held open, and the last part of path.
std::shared_ptr<int> holdFolderOf(const QString& path, QByteArray* last, int* error) {
    const QFileInfo info(path);
    *last = QFile::encodeName(info.fileName());
    return holdFolder(info.absolutePath(), error);
}

std::function<void(const QString&)>& filledHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// The real place of the folder held as fd, as the system names it.
QByteArray heldPlace(int fd) {
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    return size > 0 ? QByteArray(target, size) : QByteArray();
}

const QByteArray kJournalSuffix(".journal");
// A journal being made: not yet locked, or not yet renamed once locked.
const QByteArray kNewJournalSuffix(".new");

// This process's journal of the temporaries it makes, in the record folder:
// a line "+ id device inode folder name" (the folder held, its real place
// and the temporary's name percent-encoded; "d" instead of "+" for a
// temporary folder) on the disk before the temporary is made, "= id device inode" once it is, "- id" once it
// is renamed or removed. Held locked for the life of the process, so that a start of another program finds it
// in use; gone once every temporary it recorded is.
class TemporaryJournal {
public:
    static TemporaryJournal& instance() {
        static TemporaryJournal journal;
        return journal;
    }

    // Records name, about to be made in the folder held as folder. 0 when
    // it could not be recorded: the temporary is then made unrecorded, as a
    // save matters more than its leftover.
    quint64 intend(int folder, const QByteArray& name, bool isFolder = false) {
        struct stat held {};
        const QByteArray place = heldPlace(folder);
        if (::fstat(folder, &held) != 0 || !place.startsWith('/')) return 0;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!open()) return 0;
        const quint64 id = ++m_next;
        if (!append(QByteArray(isFolder ? "d " : "+ ") + QByteArray::number(id) + ' ' +
                        QByteArray::number(quint64(held.st_dev)) + ' ' +
                        QByteArray::number(quint64(held.st_ino)) + ' ' + place.toPercentEncoding() + ' ' +
                        name.toPercentEncoding() + '\n',
                    true))
            return 0;
        m_open.insert(id);
        return id;
    }
    // The temporary of record id was made as fd.
    void made(quint64 id, int fd) {
        struct stat st {};
        if (id == 0 || ::fstat(fd, &st) != 0) return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_owner == ::getpid() && m_open.contains(id))
            append("= " + QByteArray::number(id) + ' ' + QByteArray::number(quint64(st.st_dev)) + ' ' +
                       QByteArray::number(quint64(st.st_ino)) + '\n',
                   false);
    }
    // The temporary of record id was renamed or removed, or never made.
    void dropped(quint64 id) {
        if (id == 0) return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_owner == ::getpid() && m_open.remove(id)) append("- " + QByteArray::number(id) + '\n', false);
    }

    ~TemporaryJournal() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0 || m_owner != ::getpid()) return;
        if (m_open.isEmpty()) ::unlink(m_path.constData());
        ::close(m_fd);
    }

private:
    TemporaryJournal() = default;

    // Called locked.
    bool open() {
        if (m_fd >= 0 && m_owner == ::getpid()) return true;
        // A process forked from the owner keeps a journal of its own: the
        // owner's, locked by the owner, would outlive this one's temporaries.
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
            m_open.clear();
        }
        const QString folder = TemporaryRecordFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
        const QByteArray base = QFile::encodeName(folder) + '/' + QByteArray::number(::getpid()) + '-' +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const QByteArray making = base + kNewJournalSuffix, path = base + kJournalSuffix;
        const int fd =
            ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), path.constData()) != 0) {
            ::close(fd);
            return false;
        }
        // The journal's name on the disk before any record in it counts.
        if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        m_fd = fd;
        m_path = path;
        m_owner = ::getpid();
        return true;
    }

    // A line written whole, or the journal left as it is for the next
    // start and a new one begun at the next record.
    bool append(const QByteArray& line, bool durable) {
        if (m_fd < 0) return false;
        qint64 done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        if (done == line.size() && (!durable || ::fdatasync(m_fd) == 0)) return true;
        ::close(m_fd);
        m_fd = -1;
        m_open.clear();
        return false;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    pid_t m_owner = 0; // the process that made the journal
    QByteArray m_path;
    quint64 m_next = 0;
    QSet<quint64> m_open;
};

void Temporary::unlink() const {
    if (folder && !name.isEmpty()) ::unlinkat(*folder, name.constData(), 0);
    TemporaryJournal::instance().dropped(record);
}

// path, an absolute real place, opened part by part from the root
// without following a link (O_PATH: nothing is listed); -1 when a part is
// missing, is no folder or is a link.
int openFolderNoFollow(const QByteArray& path) {
    if (!path.startsWith('/')) return -1;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& part : path.split('/')) {
        if (fd < 0) break;
        if (part.isEmpty()) continue;
        const int next = part == "." || part == ".."
                             ? -1
                             : ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// A temporary as a journal recorded it.
struct RecordedTemporary {
    QByteArray folder, name;
    quint64 folderDevice = 0, folderInode = 0, device = 0, inode = 0;
    bool made = false; // device and inode known
    bool isFolder = false;
};

// Empties the folder held open as fd, in it and its subfolders, a link
// removed as itself, never followed; deeper than depth is left.
void removeContent(int fd, int depth) {
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(fd, name.constData(), 0);
            continue;
        }
        if (depth <= 0) continue;
        const int sub = ::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        removeContent(sub, depth - 1);
        ::close(sub);
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }
}

// Removes the temporary recorded so when it is still the one made: in the
// recorded folder (the very folder, reached without a link), a regular
// file (or a folder, for a folder's record) of this user's, not a link,
// and, once known, of the recorded device and inode. A folder is emptied
// through descriptors first.
bool removeRecorded(const RecordedTemporary& recorded) {
    if (recorded.name.isEmpty() || recorded.name.contains('/') || recorded.name == "." ||
        recorded.name == "..")
        return false;
    const int folder = openFolderNoFollow(recorded.folder);
    if (folder < 0) return false;
    struct stat held {
    }, st{};
    bool removable =
        ::fstat(folder, &held) == 0 && quint64(held.st_dev) == recorded.folderDevice &&
        quint64(held.st_ino) == recorded.folderInode &&
        ::fstatat(folder, recorded.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (recorded.isFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_uid == ::geteuid() &&
        (!recorded.made || (quint64(st.st_dev) == recorded.device && quint64(st.st_ino) == recorded.inode));
    if (removable && recorded.isFolder) {
        const int opened =
            ::openat(folder, recorded.name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat now {};
        removable =
            opened >= 0 && ::fstat(opened, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
        if (removable) removeContent(opened, 16);
        if (opened >= 0) ::close(opened);
    }
    const bool removed =
        removable && ::unlinkat(folder, recorded.name.constData(), recorded.isFolder ? AT_REMOVEDIR : 0) == 0;
    ::close(folder);
    return removed;
}

// The temporaries a journal's text records that were neither renamed nor
// removed. A line cut short (a kill while it was written) records nothing:
// its temporary was never made.
std::vector<RecordedTemporary> recordedTemporaries(const QByteArray& text) {
    QHash<quint64, RecordedTemporary> open;
    std::vector<quint64> order;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        bool ok = fields.size() >= 2;
        const quint64 id = ok ? fields[1].toULongLong(&ok) : 0;
        if (!ok) continue;
        if ((fields[0] == "+" || fields[0] == "d") && fields.size() == 6) {
            RecordedTemporary recorded;
            recorded.isFolder = fields[0] == "d";
            recorded.folderDevice = fields[2].toULongLong();
            recorded.folderInode = fields[3].toULongLong();
            recorded.folder = QByteArray::fromPercentEncoding(fields[4]);
            recorded.name = QByteArray::fromPercentEncoding(fields[5]);
            open.insert(id, recorded);
            order.push_back(id);
        } else if (fields[0] == "=" && fields.size() == 4 && open.contains(id)) {
            RecordedTemporary& recorded = open[id];
            recorded.device = fields[2].toULongLong();
            recorded.inode = fields[3].toULongLong();
            recorded.made = true;
        } else if (fields[0] == "-") {
            open.remove(id);
        }
    }
    std::vector<RecordedTemporary> left;
    for (const quint64 id : order)
        if (open.contains(id)) left.push_back(open.take(id));
    return left;
}

} // namespace

bool ProcessRuns(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace {

// temp.folder held: the new temporary made there.
bool createTemporary(Temporary& temp, int* error) {
    const QString writer = QString::number(QCoreApplication::applicationPid()) + u'-';
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray name = QFile::encodeName(
            kTemporaryPrefix + writer +
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0') +
            kTemporarySuffix);
        // Recorded first: a kill at any moment from here leaves the next
        // start what to remove.
        const quint64 record = TemporaryJournal::instance().intend(*temp.folder, name);
        // 0666: the umask decides the rights of a new file, as for any save.
        const int fd = ::openat(*temp.folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            TemporaryJournal::instance().made(record, fd);
            temp.name = name;
            temp.fd = fd;
            temp.record = record;
            return true;
        }
        const int failure = errno;
        TemporaryJournal::instance().dropped(record);
        if (failure != EEXIST) {
            *error = failure;
            return false;
        }
    }
    *error = EEXIST;
    return false;
}

// Fills a new temporary beside path with what fill writes, every byte on
// the disk; on failure none is left and error says why.
template <typename Fill> bool fillTemporary(const QString& path, Fill fill, Temporary& temp, int* error) {
    temp = {};
    temp.folder = holdFolderOf(path, &temp.target, error);
    if (!temp.folder) return false;
    struct stat existing {};
    const bool exists = ::fstatat(*temp.folder, temp.target.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // A file the user may not write stays as it is, as if written in place.
    if (exists && S_ISREG(existing.st_mode) &&
        ::faccessat(*temp.folder, temp.target.constData(), W_OK, 0) != 0) {
        *error = errno;
        return false;
    }
    // Told before anything is written: among files written as one, the
    // others must not be replaced when this one cannot be.
    if (exists && S_ISDIR(existing.st_mode)) {
        *error = EISDIR;
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(g_injectedForMutex);
        t_injectionApplies = g_injectedFor.isEmpty() || path.endsWith(g_injectedFor);
    }
    bool ok = createTemporary(temp, error);
    if (ok && S_ISREG(existing.st_mode)) ::fchmod(temp.fd, existing.st_mode & 07777);
    ok = ok && fill(temp.fd, error);
    // The data must be on the disk before the old file goes: some file
    // systems only report a full disk here.
    if (ok && ::fsync(temp.fd) != 0 && errno != EINVAL) ok = false, *error = errno;
    if (temp.fd >= 0 && ::close(temp.fd) != 0 && ok) ok = false, *error = errno;
    temp.fd = -1;
    if (!ok) temp.unlink();
    return ok;
}

// rename replaces a link at the target instead of writing through it, in
// the folder the temporary was made in.
bool renameOver(const Temporary& temp, int* error) {
    if (::renameat(*temp.folder, temp.name.constData(), *temp.folder, temp.target.constData()) == 0) {
        TemporaryJournal::instance().dropped(temp.record);
        return true;
    }
    *error = errno;
    temp.unlink();
    return false;
}

// Fills a new temporary with what fill writes, then renames it over path.
template <typename Fill>
bool replaceWith(const QString& path, QString* errorText, Fill fill,
                 const std::function<void()>& beforeReplacing = {}) {
    int error = 0;
    Temporary temp;
    bool ok = fillTemporary(path, fill, temp, &error);
    if (ok && filledHook()) filledHook()(QFile::decodeName(heldPlace(*temp.folder)));
    if (ok && beforeReplacing) beforeReplacing();
    ok = ok && renameOver(temp, &error);
    if (!ok && errorText) *errorText = WriteFailureText(path, error);
    return ok;
}

} // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* errorText) {
    return WriteFileWhole(path, bytes, {}, errorText);
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes,
                    const std::function<void()>& beforeReplacing, QString* errorText) {
    return replaceWith(
        path, errorText,
        [&](int fd, int* error) { return writeAll(fd, bytes.constData(), bytes.size(), error); },
        beforeReplacing);
}

bool WriteFilesWhole(const QList<FileToWrite>& files, QString* errorText) {
    std::vector<Temporary> temps;
    int error = 0;
    for (const FileToWrite& file : files) {
        Temporary temp;
        if (!fillTemporary(
                file.path,
                [&](int fd, int* e) { return writeAll(fd, file.bytes.constData(), file.bytes.size(), e); },
                temp, &error)) {
            for (const Temporary& written : temps)
                written.unlink();
            if (errorText) *errorText = WriteFailureText(file.path, error);
            return false;
        }
        temps.push_back(temp);
    }
    bool ok = true;
    for (std::size_t i = 0; i < temps.size(); ++i)
        if (!renameOver(temps[i], &error) && ok) {
            ok = false;
            if (errorText) *errorText = WriteFailureText(files[qsizetype(i)].path, error);
        }
    return ok;
}

bool CopyFileWhole(const QString& from, const QString& to, QString* errorText) {
    const QFileInfo source(from), target(to);
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()) return true;
    QFile in(from);
    if (!source.isFile() || !in.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText =
                QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(QDir::toNativeSeparators(from));
        return false;
    }
    return CopyOpenFileWhole(in, to, errorText);
}

bool CopyOpenFileWhole(QIODevice& in, const QString& to, QString* errorText) {
    if (!in.isReadable() || (!in.isSequential() && !in.seek(0))) {
        if (errorText) *errorText = QStringLiteral("Le fichier à copier ne peut pas être lu.");
        return false;
    }
    return replaceWith(to, errorText, [&](int fd, int* error) {
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty())
            if (!writeAll(fd, chunk.constData(), chunk.size(), error)) return false;
        const auto* file = qobject_cast<QFileDevice*>(&in);
        if (file && file->error() != QFileDevice::NoError) {
            *error = EIO;
            return false;
        }
        return true;
    });
}

QStringList UserFolders() {
    QStringList folders;
    for (const auto location :
         {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
          QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation, QStandardPaths::MusicLocation,
          QStandardPaths::MoviesLocation}) {
        const QString named = QStandardPaths::writableLocation(location);
        if (!named.isEmpty() && !folders.contains(named)) folders << named;
    }
    return folders;
}

QString TemporaryRecordFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Vellumo/temporaires");
}

quint64 RecordTemporary(int folder, const QString& name) {
    return TemporaryJournal::instance().intend(folder, QFile::encodeName(name));
}

quint64 RecordTemporaryFolder(int folder, const QString& name) {
    return TemporaryJournal::instance().intend(folder, QFile::encodeName(name), true);
}

void TemporaryMade(quint64 record, int fd) {
    TemporaryJournal::instance().made(record, fd);
}

void TemporaryGone(quint64 record) {
    TemporaryJournal::instance().dropped(record);
}

TemporaryFolder::TemporaryFolder(const QString& parent, const QString& prefix) {
    int error = 0;
    const std::shared_ptr<int> held = holdFolder(parent, &error);
    if (!held) return;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 32; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        const QByteArray encoded = QFile::encodeName(name);
        const quint64 record = TemporaryJournal::instance().intend(*held, encoded, true);
        if (::mkdirat(*held, encoded.constData(), 0700) == 0) {
            if (const int made =
                    ::openat(*held, encoded.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                made >= 0) {
                TemporaryJournal::instance().made(record, made);
                ::close(made);
            }
            m_path = QDir(parent).absoluteFilePath(name);
            m_record = record;
            return;
        }
        const int failure = errno;
        TemporaryJournal::instance().dropped(record);
        if (failure != EEXIST) return;
    }
}

TemporaryFolder::~TemporaryFolder() {
    remove();
}

bool TemporaryFolder::remove() {
    if (m_path.isEmpty()) return true;
    // A link inside is removed as itself, never followed.
    if (!QDir(m_path).removeRecursively()) return false;
    TemporaryJournal::instance().dropped(m_record);
    m_path.clear();
    m_record = 0;
    return true;
}

int RemoveRecordedTemporaries() {
    const QString folder = TemporaryRecordFolder();
    if (folder.isEmpty()) return 0;
    const int records =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (records < 0) return 0;
    std::vector<QByteArray> journals;
    if (const int listed = ::dup(records); listed >= 0) {
        if (DIR* dir = ::fdopendir(listed)) {
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name.endsWith(kJournalSuffix) || name.endsWith(kNewJournalSuffix))
                    journals.push_back(name);
            }
            ::closedir(dir);
        } else {
            ::close(listed);
        }
    }
    int removed = 0;
    for (const QByteArray& name : journals) {
        const int fd = ::openat(records, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Locked: its process runs, and its temporaries with it.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QByteArray text;
        char block[65536];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(block, n);
        }
        for (const RecordedTemporary& recorded : recordedTemporaries(text))
            removed += removeRecorded(recorded);
        ::unlinkat(records, name.constData(), 0);
        ::close(fd);
    }
    ::close(records);
    return removed;
}

namespace {

// Why a write failed, in French, after "ne peut pas être écrit : ".
QString failureReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("le dossier n'existe pas");
    case EISDIR:
        return QStringLiteral("un dossier porte ce nom");
    case ENAMETOOLONG:
        return QStringLiteral("le nom est trop long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers sont ouverts à la fois");
    case EIO:
        return QStringLiteral("le disque a signalé une erreur");
    default:
        return QStringLiteral("erreur d'écriture (%1)").arg(error);
    }
}

} // namespace

QString WriteFailureText(const QString& path, int error) {
    const QString name = QDir::toNativeSeparators(path);
    if (error == ENOSPC || error == EDQUOT)
        return kDiskFullText + QStringLiteral("\u00A0: le fichier « %1 » n'a pas pu être écrit. "
                                              "Le fichier précédent est conservé.")
                                   .arg(name);
    return QStringLiteral("Le fichier « %1 » ne peut pas être écrit\u00A0: %2.")
        .arg(name, failureReason(error));
}

QString FolderWriteFailureText(const QString& folder, int error) {
    const QString name = QDir::toNativeSeparators(folder);
    if (error == ENOSPC || error == EDQUOT)
        return kDiskFullText +
               QStringLiteral("\u00A0: rien n'a pu être écrit dans le dossier « %1 ».").arg(name);
    return QStringLiteral("Le dossier « %1 » ne peut pas être écrit\u00A0: %2.")
        .arg(name, failureReason(error));
}

namespace testing {
void InjectWriteFailure(int error, const QString& onlyFor) {
    {
        const std::lock_guard<std::mutex> lock(g_injectedForMutex);
        g_injectedFor = onlyFor;
    }
    g_injectedError = error;
}

void SetFilledHook(std::function<void(const QString& folder)> hook) {
    filledHook() = std::move(hook);
}
} // namespace testing

} // namespace vellumo::platform
