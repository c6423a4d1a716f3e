#include "shell/backuparchive.h"

#include "platform/filewrite.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace vellumo::shell {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString zipErrorText(zip_t* archive) {
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

QString openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// A fresh private folder for one archive or restore.
std::unique_ptr<QTemporaryDir> freshFolder() {
    auto dir = std::make_unique<QTemporaryDir>(GetTempFolder() + QStringLiteral("/archive-XXXXXX"));
    if (!dir->isValid()) dir = std::make_unique<QTemporaryDir>();
    return dir;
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
    QString name = stored;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return QStringLiteral("chemin absolu");
    QStringList parts = name.split(u'/');
    if (parts.size() < 2 || parts.first().compare(kArchiveTreeName, Qt::CaseInsensitive) != 0)
        return QStringLiteral("hors de ") + kArchiveTreeName;
    parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast(); // a folder entry
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QChar(0)))
            return QStringLiteral("chemin non valide");
    relative = parts.join(u'/');
    return {};
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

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
    const auto work = freshFolder();
    if (!work->isValid()) return fail(QStringLiteral("Le dossier temporaire n'a pas pu être créé."));
    const QString tree = work->path() + u'/' + kArchiveTreeName;
    const QStringList subfolders{QStringLiteral("img"), QStringLiteral("media"), QStringLiteral("bak")};
    for (const QString& sub : subfolders)
        if (!QDir().mkpath(tree + u'/' + sub))
            return fail(QStringLiteral("Le dossier temporaire n'a pas pu être créé."));

    for (const BackupFile& file : files) {
        const QString name = BareFileName(file.source);
        if (name.isEmpty() || !FileExists(file.source)) continue;
        const QString folder = file.folder.isEmpty() ? tree : tree + u'/' + file.folder;
        if (!CopyFileOver(file.source, folder + u'/' + name))
            return fail(QStringLiteral("Le fichier ") + file.source +
                        QStringLiteral(" n'a pas pu être copié."));
    }

    // The tree in the order of the archive: img, media, then the top.
    QStringList members;
    for (const QString& sub : {QStringLiteral("img"), QStringLiteral("media"), QString()}) {
        const QString folder = sub.isEmpty() ? tree : tree + u'/' + sub;
        const QString prefix = sub.isEmpty() ? QString() : sub + u'/';
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            members << prefix + name;
    }

    const QString packed = work->path() + u'/' + archiveName;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(packed).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return fail(openErrorText(code));
    for (const QString& member : members) {
        zip_source_t* source =
            zip_source_file(archive.get(), QFile::encodeName(tree + u'/' + member).constData(), 0, 0);
        if (!source) return fail(zipErrorText(archive.get()));
        const QByteArray stored = (kArchiveTreeName + u'/' + member).toUtf8();
        if (zip_file_add(archive.get(), stored.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return fail(zipErrorText(archive.get()));
        }
    }
    if (zip_close(archive.get()) != 0) return fail(zipErrorText(archive.get()));
    archive.release();

    if (!QDir().mkpath(bakFolder))
        return fail(QStringLiteral("Le dossier ") + bakFolder + QStringLiteral(" n'a pas pu être créé."));
    const QString kept = bakFolder + u'/' + archiveName;
    QString error;
    if (!copyWhole(packed, kept, error)) return fail(kept + QStringLiteral(" : ") + error);
    result.ok = true;
    result.path = kept;
    return result;
}

ExtractResult ExtractBackupArchive(const QString& archivePath, const QString& destination) {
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
    if (!archive) return fail(openErrorText(code));

    // Every member is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<QString> relatives(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) return fail(zipErrorText(archive.get()));
        const QString stored = QString::fromUtf8(raw);
        const QString problem =
            memberProblem(stored, isSymbolicLink(archive.get(), static_cast<zip_uint64_t>(i)),
                          relatives[static_cast<std::size_t>(i)]);
        if (!problem.isEmpty())
            return fail(QStringLiteral("Elle contient un fichier refusé (") + problem +
                        QStringLiteral(") : ") + stored);
    }

    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty()) return fail(QStringLiteral("Le dossier temporaire n'existe pas."));
    const QString tree = root + u'/' + kArchiveTreeName;
    if (!QDir().mkpath(tree)) return fail(QStringLiteral("Le dossier temporaire n'a pas pu être créé."));

    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& relative = relatives[static_cast<std::size_t>(i)];
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        const bool folderEntry = raw && QByteArray(raw).endsWith('/');
        const QString target = relative.isEmpty() ? tree : tree + u'/' + relative;
        const QString folder = folderEntry ? target : QFileInfo(target).path();
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("Le dossier ") + folder + QStringLiteral(" n'a pas pu être créé."));
        // The resolved folder must still be inside the tree.
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (resolved != tree && !resolved.startsWith(tree + u'/'))
            return fail(QStringLiteral("Elle contient un fichier refusé (hors de ") + kArchiveTreeName +
                        QStringLiteral(") : ") + relative);
        if (folderEntry) continue;

        zip_file_t* member = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!member) return fail(zipErrorText(archive.get()));
        QFile out(target);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char block[65536];
        zip_int64_t got = 0;
        while (ok && (got = zip_fread(member, block, sizeof block)) > 0)
            ok = out.write(block, got) == got;
        if (got < 0) ok = false;
        zip_fclose(member);
        if (!ok || !out.flush()) return fail(relative + QStringLiteral(" : ") + out.errorString());
    }
    result.ok = true;
    result.tree = tree;
    return result;
}

} // namespace vellumo::shell
