#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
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
// The picture encoder's temporaries are "." + the picture's name + this
// marker + the writer's id + "-" + eight hexadecimal digits: the pattern
// OutputFile::Open in src/encoders/outputfile.cpp makes (its
// kTemporaryMarker). Older ones lack the writer's id.
const QLatin1String kEncoderTemporaryMarker(".pixquill-");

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
    void unlink() const {
        if (folder && !name.isEmpty()) ::unlinkat(*folder, name.constData(), 0);
    }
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

// A temporary of this module: ".~vellumo-<pid>-<8 hex>.tmp" names its
// writer; the older ".~vellumo-<8 hex>.tmp" does not. Gives the writer's id,
// 0 for the older form, -1 for any other name.
qint64 temporaryWriter(const QString& name) {
    static const QRegularExpression pattern(u'^' + QRegularExpression::escape(QString(kTemporaryPrefix)) +
                                            QStringLiteral(R"((?:(\d{1,10})-)?[0-9a-f]{8})") +
                                            QRegularExpression::escape(QString(kTemporarySuffix)) + u'$');
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) return -1;
    return match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
}

} // namespace

bool ProcessRuns(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace {

// Whether name is a temporary of a killed write: this module's whose
// writer is gone or unnamed, or the picture encoder's (see
// kEncoderTemporaryMarker) whose writer is gone; those of a running
// writer, of this or another process, stay.
bool unfinishedWrite(const QString& name) {
    const qint64 writer = temporaryWriter(name);
    if (writer == 0 || (writer > 0 && !ProcessRuns(writer))) return true;
    static const QRegularExpression encoderTemporary(QStringLiteral(R"(^\..+)") +
                                                     QRegularExpression::escape(kEncoderTemporaryMarker) +
                                                     QStringLiteral(R"((?:(\d{1,10})-)?[0-9a-f]{8}$)"));
    const QRegularExpressionMatch match = encoderTemporary.match(name);
    return match.hasMatch() && !ProcessRuns(match.captured(1).toLongLong());
}

// Removes the temporaries of killed writes from the folder held open as
// folder: listed and removed there, never through a name again.
void removeUnfinishedWritesIn(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    std::vector<QByteArray> gone;
    while (const dirent* entry = ::readdir(dir))
        if (unfinishedWrite(QFile::decodeName(entry->d_name))) gone.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray& name : gone) {
        struct stat st {};
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, name.constData(), 0);
    }
}

// The first write of this process into a folder (by its name) clears what
// killed writes left there, in the folder held for the write; never in the
// home folder or a standard folder, which are not listed.
void sweepOnce(const QString& folder, int held) {
    if (IsUserFolder(folder)) return;
    static std::mutex mutex;
    static QSet<QString> swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (swept.contains(folder)) return;
        swept.insert(folder);
    }
    removeUnfinishedWritesIn(held);
}

// temp.folder held: the new temporary made there.
bool createTemporary(Temporary& temp, int* error) {
    const QString writer = QString::number(QCoreApplication::applicationPid()) + u'-';
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray name = QFile::encodeName(
            kTemporaryPrefix + writer +
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0') +
            kTemporarySuffix);
        // 0666: the umask decides the rights of a new file, as for any save.
        const int fd = ::openat(*temp.folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.name = name;
            temp.fd = fd;
            return true;
        }
        if (errno != EEXIST) {
            *error = errno;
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
    sweepOnce(QFileInfo(path).absolutePath(), *temp.folder);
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
    if (::renameat(*temp.folder, temp.name.constData(), *temp.folder, temp.target.constData()) == 0)
        return true;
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
    if (ok && beforeReplacing) beforeReplacing();
    ok = ok && renameOver(temp, &error);
    if (!ok && errorText) *errorText = WriteFailureText(path, error);
    return ok;
}

} // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* errorText) {
    return WriteFileWhole(path, bytes, {}, errorText);
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeReplacing,
                    QString* errorText) {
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
    for (const auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
                                QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
                                QStandardPaths::PicturesLocation, QStandardPaths::MusicLocation,
                                QStandardPaths::MoviesLocation}) {
        const QString named = QStandardPaths::writableLocation(location);
        if (!named.isEmpty() && !folders.contains(named)) folders << named;
    }
    return folders;
}

bool IsUserFolder(const QString& folder) {
    // The folder's real place against the names the settings give, the home
    // folder's own links resolved: the user's folders are never looked
    // into to judge this, only named.
    const QString place = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (place.isEmpty()) return false;
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString realHome = QFileInfo(home).canonicalFilePath();
    for (const QString& named : UserFolders()) {
        const QString clean = QDir::cleanPath(named);
        if (place == clean) return true;
        if (!realHome.isEmpty() && (clean == home || clean.startsWith(home + u'/')) &&
            place == realHome + clean.mid(home.size()))
            return true;
    }
    return false;
}

void RemoveUnfinishedWrites(const QString& folder) {
    if (IsUserFolder(folder)) return;
    int error = 0;
    if (const std::shared_ptr<int> held = holdFolder(folder, &error)) removeUnfinishedWritesIn(*held);
}

QString WriteFailureText(const QString& path, int error) {
    const QString name = QDir::toNativeSeparators(path);
    if (error == ENOSPC || error == EDQUOT)
        return kDiskFullText + QStringLiteral("\u00A0: le fichier « %1 » n'a pas pu être écrit. "
                                              "Le fichier précédent est conservé.")
                                   .arg(name);
    QString reason;
    switch (error) {
    case EACCES:
    case EPERM:
        reason = QStringLiteral("accès refusé");
        break;
    case EROFS:
        reason = QStringLiteral("le disque est en lecture seule");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("le dossier n'existe pas");
        break;
    case EISDIR:
        reason = QStringLiteral("un dossier porte ce nom");
        break;
    case ENAMETOOLONG:
        reason = QStringLiteral("le nom est trop long");
        break;
    case EMFILE:
    case ENFILE:
        reason = QStringLiteral("trop de fichiers sont ouverts à la fois");
        break;
    case EIO:
        reason = QStringLiteral("le disque a signalé une erreur");
        break;
    default:
        reason = QStringLiteral("erreur d'écriture (%1)").arg(error);
        break;
    }
    return QStringLiteral("Le fichier « %1 » ne peut pas être écrit\u00A0: %2.").arg(name, reason);
}

namespace testing {
void InjectWriteFailure(int error, const QString& onlyFor) {
    {
        const std::lock_guard<std::mutex> lock(g_injectedForMutex);
        g_injectedFor = onlyFor;
    }
    g_injectedError = error;
}
} // namespace testing

} // namespace vellumo::platform
