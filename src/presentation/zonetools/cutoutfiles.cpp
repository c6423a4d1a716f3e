#include "presentation/zonetools/cutoutfiles.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cstdio>

namespace vellumo::presentation::zonetools {

std::optional<ZonePicturePaths> ZonePicturePathsFor(const QString& workFolder, const QString& title) {
    if (workFolder.isEmpty() || !shell::TitleFileNameError(title).isEmpty()) return std::nullopt;
    ZonePicturePaths p;
    p.title = title;
    p.workFolder = workFolder;
    p.imgFolder = QDir(workFolder).filePath(QStringLiteral("img"));
    const QDir img(p.imgFolder);
    p.picture = img.filePath(title + QStringLiteral(".png"));
    p.workCopy = img.filePath(u'~' + title + QStringLiteral(".png"));
    p.encodeFile = img.filePath(QStringLiteral("~~") + title + QStringLiteral(".png"));
    return p;
}

QString ZonePictureFolderProblem(const ZonePicturePaths& paths) {
    return shell::LinkedFolderProblem(paths.workFolder, {QStringLiteral("img")});
}

std::optional<QImage> OpenZonePicture(const shell::ProjectFileGate& gate, const ZonePicturePaths& paths) {
    if (!ZonePictureFolderProblem(paths).isEmpty()) return std::nullopt;
    // The gate never opens a link: a picture that is one is read where it
    // leads, which its name does not tell.
    const shell::OpenedFile picture = gate.open(paths.picture);
    if (!picture) return std::nullopt;
    // A file that is no whole picture is not copied, and opens as none.
    if (!shell::CopyCheckedFile(*picture, paths.workCopy)) return QImage();
    const auto loaded = shell::LoadImageGdiPlus(*picture, false);
    if (!loaded) return QImage();
    return ToCutoutPicture(*loaded);
}

void RemoveCutoutTempFiles(const ZonePicturePaths& paths) {
    if (!ZonePictureFolderProblem(paths).isEmpty()) return;
    QFile::remove(paths.workCopy);
    QFile::remove(paths.encodeFile);
}

ZonePictureSave SaveZonePicture(const QImage& picture, const ZonePicturePaths& paths) {
    ZonePictureSave result;
    const QString name = paths.fileName();
    // Through a linked img folder nothing is written, nor removed.
    const QString linked = ZonePictureFolderProblem(paths);
    const auto fail = [&](const QString& why) {
        if (linked.isEmpty()) QFile::remove(paths.encodeFile);
        result.error = QStringLiteral("L'image %1 n'a pas pu être enregistrée.").arg(name);
        if (!why.isEmpty()) result.error += u'\r' + why;
        return result;
    };
    if (!linked.isEmpty()) return fail(linked);
    if (picture.isNull()) return fail(QStringLiteral("L'image est vide."));
    QDir().mkpath(paths.imgFolder);
    QFile::remove(paths.encodeFile);
    QString error;
    if (!shell::EncodePicture(picture, paths.encodeFile, &error)) return fail(error);
    if (QFileInfo(paths.encodeFile).size() <= 0) return fail(QString());
    // rename(2) replaces the zone picture in one step: there is never a
    // moment without a good picture under its name.
    const QByteArray from = QFile::encodeName(paths.encodeFile), to = QFile::encodeName(paths.picture);
    if (std::rename(from.constData(), to.constData()) != 0)
        return fail(QStringLiteral("Le fichier ne peut pas remplacer l'image de la zone."));
    QFile::remove(paths.workCopy);
    result.ok = true;
    return result;
}

std::optional<QImage> LoadPictureForSurface(const QString& path, QSize surface) {
    const QString ext = shell::GetFileExtension(path);
    QImage loaded;
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        if (auto image = shell::LoadImageGdiPlus(path, false)) loaded = ToCutoutPicture(*image);
    } else {
        QImageReader reader(path);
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
