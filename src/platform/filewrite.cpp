#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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

std::function<void(const QString&)>& replacedHook() {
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

    // Records name, about to be made in the folder held as folder (a
    // folder of its own when isFolder). 0 when it could not be recorded:
    // the temporary is then made unrecorded, as a save matters more than
    // its leftover.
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
    bool made = false;     // device and inode known
    bool isFolder = false; // a temporary folder, removed whole
    QByteArray lines;      // its lines in the journal, kept while its folder is away
};

// What a start finds at a recorded temporary's place.
enum class Standing {
    Held,  // the folder recorded, holding the temporary recorded
    Away,  // the folder recorded is not at its place (a USB stick unplugged)
    Other, // the folder is there, but nothing of what was recorded
};

// The names a process of id pid gives its temporaries, each unique to it:
// its files written whole (".~vellumo-<pid>-<8 hex>.tmp"), the picture
// encoder's (".<file>.pixquill-<pid>-<8 hex>"), a converter's partial
// outputs ("<name>.~part-<pid>-<8 hex>.<format>"), and its folders
// ("<kind>-<pid>-<6 letters or digits>"). The letters after the id are
// drawn for each run: a process that reuses a dead one's id never makes a
// name that dead process recorded.
bool ownFileName(const QByteArray& name, qint64 pid) {
    const QString id = QString::number(pid);
    const QRegularExpression form(
        QStringLiteral(
            R"(^(?:\.~vellumo-%1-[0-9a-f]{8}\.tmp|\..+\.pixquill-%1-[0-9a-f]{8}|.+\.~part-%1-[0-9a-f]{8}\.[A-Za-z0-9]{1,8})$)")
            .arg(id));
    return pid > 0 && form.match(QFile::decodeName(name)).hasMatch();
}
bool ownFolderName(const QByteArray& name, qint64 pid) {
    const QRegularExpression form(QStringLiteral(R"(^\.?[a-z]+-%1-[A-Za-z0-9]{6}$)").arg(pid));
    return pid > 0 && form.match(QFile::decodeName(name)).hasMatch();
}

// The folder a temporary was recorded in, opened, when it still holds the
// temporary as made: the very folder recorded (reached without a link),
// holding under the recorded name a regular file (or a folder, for a
// folder's record) of this user's, not a link, and, once known, of the
// recorded device and inode; -1 otherwise, standing (when given) telling
// whether the folder was away.
int openRecordedFolder(const RecordedTemporary& recorded, Standing* standing = nullptr) {
    if (standing) *standing = Standing::Other;
    if (recorded.name.isEmpty() || recorded.name.contains('/') || recorded.name == "." ||
        recorded.name == "..")
        return -1;
    const int folder = openFolderNoFollow(recorded.folder);
    if (folder < 0) {
        if (standing && errno == ENOENT) *standing = Standing::Away;
        return -1;
    }
    struct stat held {
    }, st{};
    const bool same = ::fstat(folder, &held) == 0 && quint64(held.st_dev) == recorded.folderDevice &&
                      quint64(held.st_ino) == recorded.folderInode;
    if (same && ::fstatat(folder, recorded.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (recorded.isFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_uid == ::geteuid() &&
        (!recorded.made || (quint64(st.st_dev) == recorded.device && quint64(st.st_ino) == recorded.inode))) {
        if (standing) *standing = Standing::Held;
        return folder;
    }
    // Another folder at its place: the place a stick is mounted on, left
    // while it is away.
    if (standing && !same) *standing = Standing::Away;
    ::close(folder);
    return -1;
}

// Removes the temporary recorded so by the process of id pid when it is
// still the one made: a folder whole once its identity was recorded. An
// entry written just before its temporary was made (a kill between the
// two) proves nothing of what lies at its name now: only a file of that
// process's own name form goes, or an empty folder of its form, never a
// folder whole. Returns whether it was removed; away tells a folder away,
// whose entry waits for a later start.
bool removeRecorded(const RecordedTemporary& recorded, qint64 pid, bool* away) {
    Standing standing = Standing::Other;
    const int folder = openRecordedFolder(recorded, &standing);
    *away = standing == Standing::Away;
    if (folder < 0) return false;
    bool removed = false;
    if (recorded.made)
        removed = recorded.isFolder ? RemoveFolderWhole(folder, QFile::decodeName(recorded.name))
                                    : ::unlinkat(folder, recorded.name.constData(), 0) == 0;
    else if (recorded.isFolder ? ownFolderName(recorded.name, pid) : ownFileName(recorded.name, pid))
        removed = ::unlinkat(folder, recorded.name.constData(), recorded.isFolder ? AT_REMOVEDIR : 0) == 0;
    ::close(folder);
    return removed;
}

// The temporaries a journal's text records that were neither renamed nor
// removed (only its folders with foldersOnly: the lines of files are passed
// over unread). A line cut short (a kill while it was written) records
// nothing: its temporary was never made.
std::vector<RecordedTemporary> recordedTemporaries(const QByteArray& text, bool foldersOnly = false) {
    QHash<quint64, RecordedTemporary> open;
    std::vector<quint64> order;
    for (qsizetype start = 0, end; (end = text.indexOf('\n', start)) >= 0; start = end + 1) {
        if (foldersOnly && text.at(start) != 'd') {
            // A file's record, or what became of a temporary other than a
            // folder recorded above: nothing to read.
            if (text.at(start) == '+' || open.isEmpty()) continue;
            const qsizetype space = text.indexOf(' ', start + 2);
            bool ok = false;
            const quint64 id =
                QByteArray::fromRawData(text.constData() + start + 2, (space < 0 || space > end ? end : space) -
                                                                            start - 2)
                    .toULongLong(&ok);
            if (!ok || !open.contains(id)) continue;
        }
        const QByteArray line = text.mid(start, end - start);
        const QList<QByteArray> fields = line.split(' ');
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
            recorded.lines = line + '\n';
            open.insert(id, recorded);
            order.push_back(id);
        } else if (fields[0] == "=" && fields.size() == 4 && open.contains(id)) {
            RecordedTemporary& recorded = open[id];
            recorded.device = fields[2].toULongLong();
            recorded.inode = fields[3].toULongLong();
            recorded.made = true;
            recorded.lines += line + '\n';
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
    if (ok && replacedHook()) replacedHook()(QFile::decodeName(heldPlace(*temp.folder)));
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

QString NewPartialOutputMark() {
    return QStringLiteral("~part-%1-%2.")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0'));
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

namespace {

// The id of the process that made the journal of this name
// ("<pid>-<letters>.journal").
qint64 journalPid(const QByteArray& name) {
    bool ok = false;
    const qint64 pid = name.left(name.indexOf('-')).toLongLong(&ok);
    return ok ? pid : 0;
}

// A journal in the record folder held as records, opened only when it is
// a regular file: looked at first, never through a link, then opened
// without blocking (a FIFO, a device or a folder of that name would hold
// whoever opens it, or be no journal) and found to be the very file looked
// at; -1 otherwise, the name passed over and never opened.
int openJournal(int records, const QByteArray& name) {
    struct stat seen {
    }, opened{};
    if (::fstatat(records, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return -1;
    const int fd =
        ::openat(records, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readJournal(int fd) {
    QByteArray text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(qsizetype(st.st_size));
    char block[65536];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(block, n);
    }
    return text;
}

// What names a recorded temporary whatever its journal: its folder's
// device and inode and its name there.
QByteArray placeKey(const RecordedTemporary& recorded) {
    return QByteArray::number(recorded.folderDevice) + ' ' + QByteArray::number(recorded.folderInode) + ' ' +
           recorded.name;
}

// Calls each with what every journal of a process no longer running
// records as neither renamed nor removed (the journal locked meanwhile) and
// the id of that process; then, when removeJournals, removes that journal,
// or leaves in it only the lines each returned (the entries that wait for a
// later start).
// Stopped (stop set) between two journals. With foldersOnly, each is
// given the folders recorded alone. With live, the places the journals of
// running processes record are read first, into live, then liveRead is
// called, before each is called once.
void forEachDeadJournal(
    const std::function<QByteArray(const std::vector<RecordedTemporary>&, qint64 pid)>& each,
    bool removeJournals, const std::atomic<bool>* stop = nullptr, bool foldersOnly = false,
    QSet<QByteArray>* live = nullptr, const std::function<void()>& liveRead = {}) {
    // Told even when no journal can be read.
    const auto readLive = [&] {
        if (live && liveRead) liveRead();
    };
    const QString folder = TemporaryRecordFolder();
    if (folder.isEmpty()) return readLive();
    const int records =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (records < 0) return readLive();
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
    if (live) {
        // Locked: its process runs, and nothing it records goes, whatever a
        // dead journal names.
        for (const QByteArray& name : journals) {
            const int fd = openJournal(records, name);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
                for (const RecordedTemporary& recorded : recordedTemporaries(readJournal(fd)))
                    live->insert(placeKey(recorded));
            ::close(fd);
        }
        readLive();
    }
    for (const QByteArray& name : journals) {
        if (stop && *stop) break;
        const int fd = openJournal(records, name);
        if (fd < 0) continue;
        // Locked: its process runs, and its temporaries with it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const QByteArray text = readJournal(fd);
        const QByteArray kept = each(recordedTemporaries(text, foldersOnly), journalPid(name));
        if (removeJournals && kept.isEmpty()) {
            ::unlinkat(records, name.constData(), 0);
        } else if (removeJournals && kept != text) {
            // Written whole beside it, locked so that another start leaves
            // it alone, then in its place: a kill meanwhile leaves the
            // journal as it was.
            const QByteArray making = name + kNewJournalSuffix;
            const int out =
                ::openat(records, making.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (out >= 0 && ::flock(out, LOCK_EX | LOCK_NB) == 0) {
                if (::ftruncate(out, 0) == 0 &&
                    ::write(out, kept.constData(), size_t(kept.size())) == kept.size() &&
                    ::fdatasync(out) == 0)
                    ::renameat(records, making.constData(), records, name.constData());
                else
                    ::unlinkat(records, making.constData(), 0);
            }
            if (out >= 0) ::close(out);
        }
        ::close(fd);
    }
    if (removeJournals) ::fsync(records);
    ::close(records);
}

} // namespace

namespace {

std::function<void()>& cleanupHook() {
    static std::function<void()> hook;
    return hook;
}

// Whether place lies in one of folders (or is one).
bool liesIn(const QByteArray& place, const std::vector<QByteArray>& folders) {
    for (const QByteArray& folder : folders)
        if (place == folder || (place.startsWith(folder) && place.at(folder.size()) == '/')) return true;
    return false;
}

// RemoveRecordedTemporaries, stopped when stop is set: what is left then
// stays recorded for a later start. liveRead is called once the journals of
// running processes are read, before any entry is acted on.
int removeRecordedTemporaries(const std::atomic<bool>* stop, const std::function<void()>& liveRead = {}) {
    int removed = 0;
    QSet<QByteArray> live;
    // The folders recorded that this clean-up settled (removed whole, or
    // found gone from a folder still there): what lay in them is gone too.
    std::vector<QByteArray> settled;
    forEachDeadJournal(
        [&](const std::vector<RecordedTemporary>& left, qint64 pid) {
            QByteArray kept;
            for (const RecordedTemporary& recorded : left) {
                if (stop && *stop) {
                    kept += recorded.lines;
                    continue;
                }
                // A running program's own (its process took the dead one's
                // id): settled here, left to that program.
                if (live.contains(placeKey(recorded))) continue;
                bool away = false;
                removed += removeRecorded(recorded, pid, &away);
                if (away && liesIn(recorded.folder, settled)) away = false;
                if (away)
                    kept += recorded.lines;
                else if (recorded.isFolder)
                    settled.push_back(recorded.folder + '/' + recorded.name);
            }
            return kept;
        },
        true, stop, false, &live, liveRead);
    return removed;
}

} // namespace

int RemoveRecordedTemporaries() {
    return removeRecordedTemporaries(nullptr);
}

TemporariesCleanup::TemporariesCleanup() {
    m_thread = std::thread([this] {
        m_removed = removeRecordedTemporaries(&m_stop, cleanupHook());
        m_finished = true;
    });
}

void TemporariesCleanup::wait() {
    if (m_thread.joinable()) m_thread.join();
}

TemporariesCleanup::~TemporariesCleanup() {
    m_stop = true;
    wait();
}

QStringList DeadRecordedFolders() {
    QStringList folders;
    forEachDeadJournal(
        [&](const std::vector<RecordedTemporary>& left, qint64) {
            for (const RecordedTemporary& recorded : left) {
                if (!recorded.isFolder) continue;
                if (const int folder = openRecordedFolder(recorded); folder >= 0) {
                    folders << QFile::decodeName(recorded.folder + '/' + recorded.name);
                    ::close(folder);
                }
            }
            return QByteArray();
        },
        false, nullptr, true);
    return folders;
}

bool RemoveFolderWhole(int parent, const QString& name) {
    const QByteArray part = QFile::encodeName(name);
    if (part.isEmpty() || part.contains('/') || part == "." || part == "..") return false;
    const int folder = ::openat(parent, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    std::vector<QByteArray> names;
    if (const int listed = ::dup(folder); listed >= 0) {
        if (DIR* dir = ::fdopendir(listed)) {
            while (const dirent* entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            ::closedir(dir);
        } else {
            ::close(listed);
        }
    }
    for (const QByteArray& entry : names) {
        struct stat st {};
        if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode))
            RemoveFolderWhole(folder, QFile::decodeName(entry));
        else
            ::unlinkat(folder, entry.constData(), 0);
    }
    ::close(folder);
    return ::unlinkat(parent, part.constData(), AT_REMOVEDIR) == 0;
}

TemporaryFolder::TemporaryFolder(int parent, const QString& kind) {
    const QString prefix = kind + QString::number(QCoreApplication::applicationPid()) + u'-';
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    m_error = EEXIST;
    for (int attempt = 0; attempt < 32 && m_error == EEXIST; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        const QByteArray part = QFile::encodeName(name);
        // Recorded first: a kill at any moment from here leaves the next
        // start what to remove.
        const quint64 record = TemporaryJournal::instance().intend(parent, part, true);
        if (::mkdirat(parent, part.constData(), 0700) != 0) {
            m_error = errno;
            TemporaryJournal::instance().dropped(record);
            continue;
        }
        m_fd = ::openat(parent, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            ::unlinkat(parent, part.constData(), AT_REMOVEDIR);
            TemporaryJournal::instance().dropped(record);
            return;
        }
        TemporaryJournal::instance().made(record, m_fd);
        m_parent = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
        m_name = name;
        m_record = record;
        m_error = 0;
    }
}

TemporaryFolder::~TemporaryFolder() {
    if (m_fd >= 0 && !m_kept) {
        struct stat made {
        }, now{};
        // Removed only while its name still leads to the folder made.
        if (::fstat(m_fd, &made) == 0 &&
            ::fstatat(m_parent, QFile::encodeName(m_name).constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            made.st_dev == now.st_dev && made.st_ino == now.st_ino)
            RemoveFolderWhole(m_parent, m_name);
        TemporaryJournal::instance().dropped(m_record);
    }
    if (m_fd >= 0) ::close(m_fd);
    if (m_parent >= 0) ::close(m_parent);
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

void SetReplacedHook(std::function<void(const QString& folder)> hook) {
    replacedHook() = std::move(hook);
}

void SetCleanupHook(std::function<void()> hook) {
    cleanupHook() = std::move(hook);
}
} // namespace testing

} // namespace vellumo::platform
