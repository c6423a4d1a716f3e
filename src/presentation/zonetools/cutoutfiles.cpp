#include "presentation/zonetools/cutoutfiles.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cerrno>

namespace vellumo::presentation::zonetools {

std::optional<ZonePicturePaths> ZonePicturePathsFor(const QString& workFolder, const QString& title,
                                                    const shell::ProjectFileGate* gate) {
    if (workFolder.isEmpty() || !shell::TitleFileNameError(title).isEmpty()) return std::nullopt;
    ZonePicturePaths p;
    p.title = title;
    p.workFolder = workFolder;
    p.imgFolder = shell::JoinPath(workFolder, QStringLiteral("img"));
    p.picture = shell::JoinPath(p.imgFolder, p.fileName());
    p.workCopy = shell::JoinPath(p.imgFolder, p.workCopyName());
    p.encodeFile = shell::JoinPath(p.imgFolder, p.encodeName());
    if (gate) p.work = gate->heldWorkFolder(workFolder);
    return p;
}

QString ZonePictureFolderProblem(const ZonePicturePaths& paths) {
    // Judged in the working folder as held, never by its name: a link or a
    // file standing as img is no folder of the project's own.
    const shell::HeldFolder img = paths.work.sub(QStringLiteral("img"));
    return img.error() == ELOOP || img.error() == ENOTDIR ? shell::NotARealFolderText(paths.imgFolder)
                                                          : QString();
}

std::optional<QImage> OpenZonePicture(const shell::ProjectFileGate& gate, const ZonePicturePaths& paths) {
    // Held once: the work copy goes into the img judged here, whatever its
    // name leads to by the time it is written.
    const shell::HeldFolder img = paths.work.sub(QStringLiteral("img"));
    if (!img.valid()) return std::nullopt;
    // The gate never opens a link: a picture that is one is read where it
    // leads, which its name does not tell.
    const shell::OpenedFile picture = gate.open(paths.picture);
    if (!picture) return std::nullopt;
    // A file that is no whole picture is not copied, and opens as none.
    if (!shell::CopyCheckedFile(*picture, img.placeOf(paths.workCopyName()))) return QImage();
    const auto loaded = shell::LoadImageGdiPlus(*picture, false);
    if (!loaded) return QImage();
    return ToCutoutPicture(*loaded);
}

void RemoveCutoutTempFiles(const ZonePicturePaths& paths) {
    // Through a link or a file standing as img nothing is held, and nothing removed.
    const shell::HeldFolder img = paths.work.sub(QStringLiteral("img"));
    img.remove(paths.workCopyName());
    img.remove(paths.encodeName());
}

ZonePictureSave SaveZonePicture(const QImage& picture, const ZonePicturePaths& paths) {
    ZonePictureSave result;
    const QString name = paths.fileName();
    // Written, renamed and removed only in img as the working folder held
    // leads to it: through a linked img folder nothing is written, nor
    // removed.
    QString linked = ZonePictureFolderProblem(paths);
    const shell::HeldFolder img =
        linked.isEmpty() ? paths.work.sub(QStringLiteral("img"), true) : shell::HeldFolder();
    if (linked.isEmpty() && !img.valid() && paths.work.has(QStringLiteral("img")))
        linked = shell::NotARealFolderText(paths.imgFolder);
    const auto fail = [&](const QString& why) {
        img.remove(paths.encodeName());
        result.error = QStringLiteral("L'image %1 n'a pas pu être enregistrée.").arg(name);
        if (!why.isEmpty()) result.error += u'\r' + img.shownAs(why, img.path());
        return result;
    };
    if (!linked.isEmpty()) return fail(linked);
    if (!img.valid())
        return fail(QStringLiteral("Le dossier %1 n'a pas pu être créé.")
                        .arg(QDir::toNativeSeparators(paths.imgFolder)));
    if (picture.isNull()) return fail(QStringLiteral("L'image est vide."));
    img.remove(paths.encodeName());
    QString error;
    if (!shell::EncodePicture(picture, img.placeOf(paths.encodeName()), &error)) return fail(error);
    if (const std::unique_ptr<QFile> encoded = img.openFile(paths.encodeName());
        !encoded || encoded->size() <= 0)
        return fail(QString());
    // The rename replaces the zone picture in one step: there is never a
    // moment without a good picture under its name.
    if (!img.renameFrom(img, paths.encodeName(), name))
        return fail(QStringLiteral("Le fichier ne peut pas remplacer l'image de la zone."));
    img.remove(paths.workCopyName());
    result.ok = true;
    return result;
}

std::optional<QImage> LoadPictureForSurface(QFile& file, const QString& name, QSize surface) {
    const QString ext = shell::GetFileExtension(name);
    QImage loaded;
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        if (auto image = shell::LoadImageGdiPlus(file, false)) loaded = ToCutoutPicture(*image);
    } else if (file.seek(0)) {
        QImageReader reader(&file);
        loaded = reader.read();
        if (!loaded.isNull()) loaded = ToCutoutPicture(loaded);
    }
    if (loaded.isNull()) return std::nullopt;
    if (surface.isEmpty()) return loaded;
    QImage out(surface, QImage::Format_RGB32);
    out.fill(qRgb(240, 240, 240)); // the surface's background where the picture is smaller
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, loaded);
    return out;
}

} // namespace vellumo::presentation::zonetools
