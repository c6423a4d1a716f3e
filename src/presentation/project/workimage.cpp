#include "presentation/project/workimage.h"

#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>
#include <QImageReader>

namespace vellumo::presentation {

void ColorKeyPicture(QImage& picture, const WorkImageProgress& progress) {
    if (picture.isNull()) return;
    if (picture.format() != QImage::Format_ARGB32) picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int height = picture.height();
    const int width = picture.width();
    int reported = -1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha < 10)
                line[x] = 0;
            else if ((pixel & 0x00FFFFFFu) == 0)
                line[x] = qRgba(1, 0, 0, alpha);
        }
        // Rows, not pixels, drive the progress: a tiny picture still counts up
        // and never divides by zero.
        if (progress) {
            const int percent = int((qint64(y + 1) * 100) / height);
            if (percent != reported) {
                reported = percent;
                progress(percent);
            }
        }
    }
}

QImage LoadWorkImageSource(const QString& path, const WorkImageProgress& readShare) {
    if (!shell::CheckPictureFile(path).good()) return {};
    const QString ext = shell::GetFileExtension(path);
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        std::optional<QImage> image = shell::LoadImageGdiPlus(path, false, readShare);
        return image ? *image : QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Formats read without their alpha here count as fully opaque.
    return image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

QString WorkImagePath(const PresentationProject& project) {
    if (project.strFolderName.isEmpty() || project.ImageFile.isEmpty()) return {};
    return QDir(project.strFolderName).filePath(QStringLiteral("img/") + project.ImageFile);
}

WorkImageResult MakeWorkImage(const QString& source, const QString& target,
                              const WorkImageProgress& progress) {
    WorkImageResult result;
    // The share shown follows the work truly done: reading the file is most
    // of it, then the pixel rule; the bitmap's write is the rest, and the
    // share stays below 100 until it is on disk.
    const auto share = [&progress](int from, int to) {
        return [&progress, from, to](int percent) {
            if (progress) progress(from + percent * (to - from) / 100);
        };
    };
    result.image = LoadWorkImageSource(source, share(0, kWorkImageReadShare));
    if (result.image.isNull()) {
        result.error = shell::PictureProblemText(source);
        return result;
    }
    ColorKeyPicture(result.image, share(kWorkImageReadShare, kWorkImageKeyedShare));
    QString error;
    result.ok = shell::SavePicture(result.image, target, &error);
    if (progress) progress(100);
    if (!result.ok)
        result.error =
            error.isEmpty()
                ? QStringLiteral("L'image de travail n'a pas pu être enregistrée :\r\n%1").arg(target)
                : error;
    return result;
}

} // namespace vellumo::presentation
