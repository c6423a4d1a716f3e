#include "shell/backuparchive.h"

#include "platform/filewrite.h"
#include "shell/heldfolder.h"
#include "shell/leftovers.h"
#include "shell/pagenames.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace vellumo::shell {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Two members of one name: one would silently replace the other.
const QString kDuplicateText = QStringLiteral("Cette archive est endommagée\u00A0: elle contient deux fois ");
const QString kNothingToRestoreText =
    QStringLiteral("Elle ne contient aucun fichier\u00A0: il n'y a rien à restaurer.");

std::optional<quint64> g_freeSpaceSeen;

// The disk of a folder held, as its descriptor gives it.
struct Disk {
    bool valid = false;
    dev_t device = 0;
    quint64 free = 0;
};

Disk diskOf(const HeldFolder& folder) {
    struct stat st {};
    struct statvfs space {};
    if (!folder.valid() || ::fstat(folder.fd(), &st) != 0 || ::fstatvfs(folder.fd(), &space) != 0) return {};
    return {true, st.st_dev, g_freeSpaceSeen ? *g_freeSpaceSeen : quint64(space.f_bavail) * space.f_frsize};
}

// The subfolder name of folder, made when missing; error gets why it
// could not be made or held.
HeldFolder madeSub(const HeldFolder& folder, const QString& name, int& error) {
    if (folder.valid() && ::mkdirat(folder.fd(), QFile::encodeName(name).constData(), 0777) != 0 &&
        errno != EEXIST)
        error = errno;
    HeldFolder sub = folder.sub(name);
    if (sub.valid())
        error = 0;
    else if (error == 0)
        error = sub.error();
    return sub;
}

// The French text of a zip error: a full disk or another system error is
// told as for any file, the archive's own faults in plain words.
QString zipErrorText(const zip_error_t* error, const QString& path) {
    const int system = zip_error_code_system(error);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
        return QStringLiteral("Ce fichier n'est pas une archive valide, ou il est endommagé.");
    case ZIP_ER_EXISTS:
        return kDuplicateText + QStringLiteral("un même nom de fichier.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Le fichier ") + QDir::toNativeSeparators(path) +
               QStringLiteral(" n'existe pas.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("La mémoire manque pour traiter l'archive.");
    default:
        break;
    }
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0)
        return platform::WriteFailureText(path, system);
    return QStringLiteral("Le fichier ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" n'a pas pu être lu ou écrit.");
}

QString zipErrorText(zip_t* archive, const QString& path) {
    return zipErrorText(zip_get_error(archive), path);
}

QString openErrorText(int code, const QString& path) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipErrorText(&error, path);
    zip_error_fini(&error);
    return text;
}

QString megabytes(quint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20) + QStringLiteral(" Mo");
}

// What a restore needs and what the disk has, in one unit, the need rounded
// up and the room down, so two figures that differ never read the same; in
// ko, or in octets, when less than one Mo, or one ko, is free.
std::pair<QString, QString> needAndRoom(quint64 need, quint64 room) {
    quint64 unit = 1 << 20;
    QString name = QStringLiteral(" Mo");
    if (room < unit) unit = 1024, name = QStringLiteral(" ko");
    if (room < unit) unit = 1, name = QStringLiteral(" octets");
    return {QString::number(need / unit + (need % unit != 0)) + name, QString::number(room / unit) + name};
}

// What the system said of a failed write, as the author is told it after
// what could not be done: a full disk plainly, any other cause as its
// French reason ("... ne peut pas être écrit : trop de fichiers sont
// ouverts à la fois.").
QString systemCause(const QString& error) {
    if (error.startsWith(platform::kDiskFullText)) return platform::kDiskFullSentence;
    const qsizetype colon = error.indexOf(QStringLiteral("\u00A0: "));
    if (colon < 0) return error;
    QString reason = error.mid(colon + 3);
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    return reason;
}

// Copies a file whole (every byte checked on the disk before it replaces
// anything), so a failure never leaves half an archive.
bool copyWhole(const QString& from, const QString& to, QString& error) {
    return platform::CopyFileWhole(from, to, &error);
}

// Why a member cannot be extracted, "" when it can; relative is its path
// below the tree.
QString memberProblem(const QString& stored, bool isLink, QString& relative) {
    if (isLink) return QStringLiteral("lien symbolique");
    // A folder entry ends with "/"; one written with "\\" would land as a
    // file of the folder's name, in the place the folder should take.
    if (stored.endsWith(u'\\')) return QStringLiteral("nom de dossier non valide");
    QString name = stored;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return QStringLiteral("chemin absolu");
    QStringList parts = name.split(u'/');
    if (parts.size() < 2 || parts.first().compare(kArchiveTreeName, Qt::CaseInsensitive) != 0)
        return QStringLiteral("hors de ") + kArchiveTreeName;
    parts.removeFirst();
    const bool folderEntry = !parts.isEmpty() && parts.last().isEmpty();
    if (folderEntry) parts.removeLast();
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QChar(0)))
            return QStringLiteral("chemin non valide");
    // A project's files lie at the top of the tree, in img or in media;
    // anything else (the dated versions in bak above all) is refused.
    const auto projectFolder = [](const QString& part) {
        return part.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0 ||
               part.compare(QLatin1String("media"), Qt::CaseInsensitive) == 0;
    };
    const bool inProject =
        folderEntry ? parts.size() <= 1 && (parts.isEmpty() || projectFolder(parts[0]) ||
                                            parts[0].compare(QLatin1String("bak"), Qt::CaseInsensitive) == 0)
                    : parts.size() == 1 || (parts.size() == 2 && projectFolder(parts[0]));
    if (!inProject) return QStringLiteral("hors des dossiers du projet");
    relative = parts.join(u'/');
    return {};
}

// Whether a name in the archive's directory holds a NUL byte. The zip
// reader shows one as a blank, while a disk, or another reader, takes the
// name as cut there: the same archive would then land other files. Read
// from the directory's own bytes; an archive this walk cannot follow (the
// zip reader refuses it, or reads it without such a name) gives false.
bool directoryNameHoldsNul(const QString& archivePath) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    const uchar* data = size >= 22 ? file.map(0, size) : nullptr;
    if (!data) return false;
    const auto has = [&](quint64 at, quint64 n) { return at <= quint64(size) && n <= quint64(size) - at; };
    const auto le = [&](quint64 at, int bytes) {
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | data[at + quint64(i)];
        return value;
    };
    // The end record, at most a comment's length before the end.
    qint64 end = size - 22;
    const qint64 first = std::max<qint64>(0, size - 22 - 65535);
    while (end >= first && le(quint64(end), 4) != 0x06054b50)
        --end;
    if (end < first) return false;
    quint64 entries = le(quint64(end) + 10, 2), at = le(quint64(end) + 16, 4);
    if ((entries == 0xFFFF || at == 0xFFFFFFFF) && end >= 20 && le(quint64(end) - 20, 4) == 0x07064b50) {
        const quint64 record = le(quint64(end) - 12, 8);
        if (!has(record, 56) || le(record, 4) != 0x06064b50) return false;
        entries = le(record + 32, 8);
        at = le(record + 48, 8);
    }
    for (quint64 i = 0; i < entries && has(at, 46) && le(at, 4) == 0x02014b50; ++i) {
        const quint64 nameLength = le(at + 28, 2);
        if (!has(at + 46, nameLength)) return false;
        if (std::memchr(data + at + 46, 0, nameLength)) return true;
        at += 46 + nameLength + le(at + 30, 2) + le(at + 32, 2);
    }
    return false;
}

// A member's path below the tree as the most forgiving disk compares it,
// part by part.
QString diskKey(const QString& relative) {
    QStringList parts = relative.split(u'/');
    for (QString& part : parts)
        part = PageFileNames::DiskKey(part);
    return parts.join(u'/');
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Writes one member as the new file name of folder; "" when done, else the
// French reason. A member never writes more than the size it announced, on
// which the room check relied: one that yields more is refused there.
QString extractMember(zip_file_t* member, quint64 announced, const HeldFolder& folder, const QString& name,
                      const QString& stored, const QString& archivePath) {
    const QString target = folder.path() + u'/' + name;
    const int fd = folder.createFile(name);
    if (fd < 0) return platform::WriteFailureText(target, folder.valid() ? errno : ENOENT);
    char block[65536];
    zip_int64_t got = 0;
    quint64 written = 0;
    int error = 0;
    while (error == 0 && (got = zip_fread(member, block, sizeof block)) > 0) {
        written += quint64(got);
        if (written > announced) {
            ::close(fd);
            return QStringLiteral("Elle contient un fichier refusé (plus grand qu'annoncé)\u00A0: ") + stored;
        }
        for (zip_int64_t done = 0; done < got && error == 0;) {
            const ssize_t n = ::write(fd, block + done, size_t(got - done));
            if (n < 0 && errno != EINTR) error = errno;
            if (n > 0) done += n;
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    ::close(fd);
    if (error != 0) return platform::WriteFailureText(target, error);
    if (got < 0) return zipErrorText(zip_file_get_error(member), archivePath);
    return {};
}

// A few descriptors held while a backup is made, on the system's empty
// device.
class DescriptorReserve {
public:
    DescriptorReserve() {
        for (int& fd : m_fds)
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    ~DescriptorReserve() {
        for (const int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

private:
    int m_fds[4] = {-1, -1, -1, -1};
};

struct ZipCloser {
    void operator()(zip_t* archive) const {
        if (archive) zip_discard(archive);
    }
};

} // namespace

ArchiveResult MakeBackupArchive(const std::vector<BackupFile>& files, const QString& bakFolder,
                                const QString& archiveName) {
    ArchiveResult result;
    auto fail = [&](const QString& why) {
        result.message =
            QStringLiteral("La sauvegarde complète du projet n'a pas pu être créée.") + kCrLf + why;
        return result;
    };
    // A fresh private folder for one archive, recorded before it is made:
    // the next start after a kill removes it. A folder that cannot be made
    // is told with the system's cause.
    const RunFolder work(QStringLiteral("archive"));
    if (!work.isValid()) return fail(platform::FolderWriteFailureText(GetTempFolder(), work.error()));
    // Released before the tree is removed: a run the system's limit on open
    // files stops still has what removing the tree takes.
    const DescriptorReserve reserve;
    const QString tree = work.path() + u'/' + kArchiveTreeName;
    int madeError = 0;
    const HeldFolder heldTree = madeSub(work.held(), kArchiveTreeName, madeError);
    for (const QString& sub : {QStringLiteral("img"), QStringLiteral("media"), QStringLiteral("bak")})
        if (!madeSub(heldTree, sub, madeError).valid())
            return fail(platform::FolderWriteFailureText(work.path(), madeError));

    for (const BackupFile& file : files) {
        const QString name = BareFileName(file.source);
        if (name.isEmpty()) continue;
        std::shared_ptr<QFile> opened = file.opened;
        if (!opened && file.take) {
            TakenFile taken = file.take();
            if (!taken.stop.isEmpty()) return fail(taken.stop);
            if (!taken.leftOut.isEmpty() && !result.leftOut.contains(taken.leftOut))
                result.leftOut << taken.leftOut;
            opened = std::move(taken.opened);
        }
        if (!opened) continue;
        const HeldFolder folder = file.folder.isEmpty() ? heldTree : heldTree.sub(file.folder);
        QString error;
        const bool copied = folder.copyIn(*opened, name, &error);
        // Each file is let go once copied: a project of many files never
        // holds them all open while the tree is packed.
        opened->close();
        if (!copied)
            return fail(QStringLiteral("Le fichier ") + file.source +
                        QStringLiteral(" n'a pas pu être copié.") + u' ' + systemCause(error));
    }

    // The tree in the order of the archive: img, media, then the top.
    QStringList members;
    for (const QString& sub : {QStringLiteral("img"), QStringLiteral("media"), QString()}) {
        const QString folder = sub.isEmpty() ? tree : tree + u'/' + sub;
        const QString prefix = sub.isEmpty() ? QString() : sub + u'/';
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            members << prefix + name;
    }

    const QString packed = work.path() + u'/' + archiveName;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(packed).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return fail(openErrorText(code, packed));
    for (const QString& member : members) {
        zip_source_t* source =
            zip_source_file(archive.get(), QFile::encodeName(tree + u'/' + member).constData(), 0, 0);
        if (!source) return fail(zipErrorText(archive.get(), tree + u'/' + member));
        const QByteArray stored = (kArchiveTreeName + u'/' + member).toUtf8();
        if (zip_file_add(archive.get(), stored.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return fail(zipErrorText(archive.get(), packed));
        }
    }
    ReachStep(QStringLiteral("archive-packing"));
    if (zip_close(archive.get()) != 0) return fail(zipErrorText(archive.get(), packed));
    archive.release();

    const QString kept = bakFolder + u'/' + archiveName;
    QString error;
    if (!copyWhole(packed, kept, error)) return fail(kept + QStringLiteral("\u00A0: ") + error);
    result.ok = true;
    result.path = kept;
    return result;
}

ExtractResult ExtractBackupArchive(const QString& archivePath, const HeldFolder& destination,
                                   const HeldFolder& work, const ArchiveRules& rules) {
    ExtractResult result;
    const QString archiveName = GetFileName(archivePath);
    auto fail = [&](const QString& why) {
        result.message = QStringLiteral("L'archive ") + archiveName +
                         QStringLiteral(" n'a pas pu être restaurée.") + kCrLf + why;
        return result;
    };
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) return fail(openErrorText(code, archivePath));
    if (directoryNameHoldsNul(archivePath))
        return fail(QStringLiteral("Elle contient un fichier refusé (son nom contient un caractère interdit, "
                                   "invisible à l'écran)."));

    // Every member is checked before anything is written; the count first,
    // so a heap of empty members costs no more than the look at the count.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (rules.maxMembers > 0 && count > rules.maxMembers)
        return fail(
            QStringLiteral("Elle contient %1 fichiers\u00A0: une sauvegarde de ce projet n'en contient "
                           "jamais plus de %2.")
                .arg(count)
                .arg(rules.maxMembers));
    QSet<QString> seen;
    std::vector<QString> relatives(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    std::vector<quint64> sizes(relatives.size());
    quint64 total = 0;
    zip_int64_t files = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) return fail(zipErrorText(archive.get(), archivePath));
        const QString stored = QString::fromUtf8(raw);
        const QString problem =
            memberProblem(stored, isSymbolicLink(archive.get(), static_cast<zip_uint64_t>(i)),
                          relatives[static_cast<std::size_t>(i)]);
        if (!problem.isEmpty())
            return fail(QStringLiteral("Elle contient un fichier refusé (") + problem +
                        QStringLiteral(")\u00A0: ") + stored);
        const QString& relative = relatives[static_cast<std::size_t>(i)];
        const bool folderEntry = stored.endsWith(u'/');
        if (!folderEntry && !rules.topFiles.isEmpty() && !relative.contains(u'/') &&
            !rules.topFiles.contains(relative, Qt::CaseInsensitive))
            return fail(
                QStringLiteral("Elle contient un fichier refusé (autre que le fichier du projet)\u00A0: ") +
                stored);
        // Compared as the most forgiving disk would: "été" composed or not,
        // "a.png" and "a.png." or "a.png " are one file there.
        const QString key = diskKey(relative) + (folderEntry ? QStringLiteral("/") : QString());
        if (seen.contains(key)) return fail(kDuplicateText + QStringLiteral("le fichier ") + stored + u'.');
        seen.insert(key);
        if (!folderEntry) ++files;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE))
            return fail(zipErrorText(archive.get(), archivePath));
        sizes[static_cast<std::size_t>(i)] = stat.size;
        // Announced sizes near the top of the range would wrap the sum.
        if (stat.size > std::numeric_limits<quint64>::max() / 4 - total)
            return fail(platform::kDiskFullText + QStringLiteral("\u00A0: la restauration demande ") +
                        megabytes(stat.size) + QStringLiteral(" d'espace libre."));
        total += stat.size;
    }
    // Folders alone would land nothing: the restore would say it put back a
    // version while the project stays as it was.
    if (files == 0) return fail(kNothingToRestoreText);
    // The files are written twice (here, then into the working folder): the
    // room for both is checked before the first byte.
    const Disk here = diskOf(destination), there = work.valid() ? diskOf(work) : here;
    const bool oneDisk = here.device == there.device;
    const quint64 needHere = oneDisk ? 2 * total : total;
    const auto tooFull = [](const Disk& disk, quint64 need) { return disk.valid && disk.free < need; };
    const bool hereFull = tooFull(here, needHere);
    if (hereFull || (!oneDisk && tooFull(there, total))) {
        const auto [need, room] = needAndRoom(hereFull ? needHere : total, (hereFull ? here : there).free);
        return fail(platform::kDiskFullText + QStringLiteral("\u00A0: la restauration demande ") + need +
                    QStringLiteral(" d'espace libre, le disque n'en a que ") + room + u'.');
    }

    // Made, written and walked only through the folders held, one part at
    // a time: a link in the stage, or the stage swapped, leads nowhere.
    if (!destination.valid())
        return fail(QStringLiteral("Le dossier temporaire où extraire la sauvegarde\u00A0:\r\n") +
                    QDir::toNativeSeparators(destination.path()) +
                    QStringLiteral("\r\nn'a pas pu être ouvert\u00A0: ") +
                    UnopenedFolderReason(destination.error()) + u'.');
    int madeError = 0;
    const HeldFolder tree = madeSub(destination, kArchiveTreeName, madeError);
    if (!tree.valid()) return fail(platform::FolderWriteFailureText(destination.path(), madeError));

    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& relative = relatives[static_cast<std::size_t>(i)];
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        const bool folderEntry = raw && QByteArray(raw).endsWith('/');
        QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
        const QString name = folderEntry || parts.isEmpty() ? QString() : parts.takeLast();
        HeldFolder folder = tree;
        for (qsizetype part = 0; part < parts.size() && folder.valid(); ++part)
            folder = madeSub(folder, parts[part], madeError);
        if (!folder.valid())
            return fail(QStringLiteral("Le dossier ") + tree.path() + u'/' + parts.join(u'/') +
                        QStringLiteral(" n'a pas pu être créé."));
        if (folderEntry) continue;

        zip_file_t* member = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!member) return fail(zipErrorText(archive.get(), archivePath));
        const QString why = extractMember(member, sizes[static_cast<std::size_t>(i)], folder, name,
                                          QString::fromUtf8(raw), archivePath);
        zip_fclose(member);
        if (!why.isEmpty()) return fail(why);
    }
    result.ok = true;
    result.tree = tree.path();
    return result;
}

namespace {

// Beside the mark, what the landing did, one line a step, each added in
// one write: "= name" for each file to move, "? name" before its move,
// "+ name" once moved, "- name" when it could not be (name percent-encoded,
// "img/" or "media/" before it when it lies there).
const QString kLandingRecord = QStringLiteral("fichiers-deplaces.txt");

// What the record of a stopped landing says: the files to move, those
// moved, and the one whose move had begun and not ended (it may have
// moved). nullopt: no record (the mark of an older version).
struct Landing {
    QStringList planned, moved;
    QString maybe;
};

std::optional<Landing> readLanding(const QString& folder) {
    QFile file(folder + u'/' + kLandingRecord);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Landing landing;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.size() < 3 || line[1] != ' ') continue;
        const QString name = QUrl::fromPercentEncoding(line.mid(2));
        switch (line[0]) {
        case '=':
            if (!landing.planned.contains(name)) landing.planned << name;
            break;
        case '?':
            landing.maybe = name;
            break;
        case '+':
            if (!landing.moved.contains(name)) landing.moved << name;
            [[fallthrough]];
        case '-':
            if (landing.maybe == name) landing.maybe.clear();
            break;
        default:
            break;
        }
    }
    return landing;
}

// At most ten names, then how many more.
QString someNames(const QStringList& names) {
    constexpr int kShown = 10;
    QString text = names.mid(0, kShown).join(QStringLiteral(", "));
    if (names.size() > kShown) text += QStringLiteral(" et %1 autres").arg(names.size() - kShown);
    return text;
}

// A restore stopped while landing, its working folder gone from its name
// since: told by what its record says landed there before the stop.
QString landingStoppedAwayText(const QString& archive, const QString& work,
                               const std::optional<Landing>& landing) {
    const QString head = QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\r\n")
                             .arg(archive, QDir::toNativeSeparators(work));
    const QString away = QStringLiteral("ce dossier a été déplacé, supprimé ou remplacé par un lien");
    const QString again =
        QStringLiteral("\r\nRestaurez de nouveau cette version pour que le projet soit complet.");
    if (landing && !landing->planned.isEmpty() && landing->maybe.isEmpty() &&
        std::all_of(landing->planned.begin(), landing->planned.end(),
                    [&](const QString& name) { return landing->moved.contains(name); }))
        return head +
               QStringLiteral("a été interrompue par l'arrêt du programme, mais tous ses fichiers y "
                              "avaient déjà été copiés\u00A0:\r\nle projet de ce dossier est restauré "
                              "en entier.\r\nDepuis l'arrêt, ") +
               away + u'.';
    // What the record says on lines of its own, the names landed apart.
    QString text = head + QStringLiteral("n'a pas été terminée\u00A0: depuis l'arrêt du programme, ") + away +
                   QStringLiteral(".\r\n");
    if (!landing)
        return text +
               QStringLiteral("On ne peut pas savoir combien de ses fichiers y avaient été copiés avant "
                              "l'arrêt\u00A0: peut-être aucun, peut-être tous.") +
               again;
    if (landing->moved.isEmpty() && landing->maybe.isEmpty())
        return text + QStringLiteral("Rien n'y a été copié.") + again;
    const qsizetype total = std::max(landing->planned.size(), landing->moved.size());
    if (landing->moved.isEmpty())
        text += QStringLiteral("Avant l'arrêt, aucun des %1 fichiers de l'archive n'y avait été copié, sauf "
                               "peut-être %2, qui était en train de l'être.")
                    .arg(total)
                    .arg(landing->maybe);
    else {
        text += (landing->moved.size() == 1
                     ? QStringLiteral("Avant l'arrêt, un seul des %1 fichiers de l'archive y avait été copié")
                           .arg(total)
                     : QStringLiteral("Avant l'arrêt, %1 des %2 fichiers de l'archive y avaient été copiés")
                           .arg(landing->moved.size())
                           .arg(total)) +
                QStringLiteral("\u00A0:\r\n") + someNames(landing->moved) + u'.';
        if (!landing->maybe.isEmpty())
            text +=
                QStringLiteral("\r\nLe fichier %1 était en train d'y être copié\u00A0: il y est peut-être.")
                    .arg(landing->maybe);
    }
    return text + again;
}

// The record of a landing in a restore's private folder, opened to write
// (flags added): -1 when it cannot be.
int openLandingRecord(const QString& folder, int flags) {
    return ::open(QFile::encodeName(folder + u'/' + kLandingRecord).constData(),
                  O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
}

// The record of a landing, opened to add to, or nothing when none is kept.
class LandingRecord {
public:
    explicit LandingRecord(const QString& folder) {
        if (!folder.isEmpty()) m_fd = openLandingRecord(folder, O_APPEND);
    }
    ~LandingRecord() {
        if (m_fd >= 0) ::close(m_fd);
    }
    LandingRecord(const LandingRecord&) = delete;
    LandingRecord& operator=(const LandingRecord&) = delete;

    // One line, in one write: a kill leaves it whole or absent.
    void add(char what, const QString& file) const {
        if (m_fd < 0) return;
        const QByteArray line = QByteArray(1, what) + ' ' + QUrl::toPercentEncoding(file, "/") + '\n';
        while (::write(m_fd, line.constData(), size_t(line.size())) < 0 && errno == EINTR) {
        }
    }

private:
    int m_fd = -1;
};

} // namespace

bool LandRestoredTree(const HeldFolder& tree, const HeldFolder& work, const QString& recordFolder) {
    const LandingRecord record(recordFolder);
    struct Move {
        QString sub, name;
    };
    std::vector<Move> moves;
    for (const QString& sub : {QString(), QStringLiteral("img"), QStringLiteral("media")})
        for (const QString& name : (sub.isEmpty() ? tree : tree.sub(sub)).files(true))
            moves.push_back({sub, name});
    const auto shown = [](const Move& move) {
        return move.sub.isEmpty() ? move.name : move.sub + u'/' + move.name;
    };
    for (const Move& move : moves)
        record.add('=', shown(move));
    bool whole = true;
    QString current = QStringLiteral("/"); // no folder's name: none yet
    HeldFolder from, to;
    for (const Move& move : moves) {
        if (move.sub != current) {
            current = move.sub;
            from = move.sub.isEmpty() ? tree : tree.sub(move.sub);
            to = move.sub.isEmpty() ? work : work.sub(move.sub, true);
            if (!to.valid()) return false;
        }
        // Told before the move, then after: whatever the moment of a stop,
        // the record never says a file stayed that may have moved.
        record.add('?', shown(move));
        // renameat() replaces the file in one step: never half a file.
        const bool moved = to.renameFrom(from, move.name, move.name);
        record.add(moved ? '+' : '-', shown(move));
        whole = whole && moved;
        if (moved) ReachStep(QStringLiteral("restore-copying"));
    }
    return whole;
}

void BeginLandingRecord(const QString& recordFolder) {
    const int fd = openLandingRecord(recordFolder, O_CREAT | O_TRUNC);
    if (fd >= 0) ::close(fd);
}

QString LandingStoppedAwayText(const QString& recordFolder, const QString& archive, const QString& work) {
    return landingStoppedAwayText(archive, work, readLanding(recordFolder));
}

namespace testing {
void SetFreeSpaceSeen(std::optional<quint64> bytes) {
    g_freeSpaceSeen = bytes;
}
} // namespace testing

} // namespace vellumo::shell
