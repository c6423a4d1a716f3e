#include "presentation/project/workimage.h"

#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace vellumo::presentation {

bool ColorKeyPicture(QImage& picture, const WorkImageProgress& progress) {
    if (picture.isNull()) return false;
    if (picture.format() != QImage::Format_ARGB32) picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int height = picture.height();
    const int width = picture.width();
    int reported = -1;
    QRgb everyPixel = 0xFFFFFFFFu; // the bits all pixels share: alpha 255 when all are opaque
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            everyPixel &= pixel;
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
    return qAlpha(everyPixel) == 255;
}

namespace {

// The picture as its bitmap reads back, in place: opaque, without alpha.
void ReadBackInPlace(QImage& picture, bool opaque) {
    const int width = picture.width();
    for (int y = 0; !opaque && y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

QImage LoadWorkImageSource(QFile& file, const QString& name, const WorkImageProgress& readShare) {
    const QString ext = shell::GetFileExtension(name);
    // The loader checks the file itself.
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        std::optional<QImage> image = shell::LoadImageGdiPlus(file, false, readShare);
        return image ? *image : QImage();
    }
    if (!shell::CheckPictureFile(file).good() || !file.seek(0)) return {};
    QImageReader reader(&file);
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

namespace {

WorkImageResult makeWorkImage(QFile* file, shell::Unopened why, const QString& source, const QString& target,
                              const WorkImageProgress& progress) {
    WorkImageResult result;
    // The share shown follows the work truly done: decoding the rows is
    // most of it, then the pixel rule, then the bitmap's rows as they are
    // written; the share stays below 100 until the file is in place.
    const auto share = [&progress](int from, int to) {
        return [&progress, from, to](int percent) {
            if (progress) progress(from + percent * (to - from) / 100);
        };
    };
    if (file) result.image = LoadWorkImageSource(*file, source, share(0, kWorkImageReadShare));
    if (result.image.isNull()) {
        // Told from what was read, or from why the opening gave nothing: a
        // file refused is told neither there nor missing.
        if (file)
            result.error = shell::PictureCheckText(source, shell::CheckPictureFile(*file));
        else if (why == shell::Unopened::Missing || why == shell::Unopened::NotAFile)
            result.error = shell::PictureCheckText(source, {why == shell::Unopened::Missing
                                                                ? shell::PictureVerdict::Missing
                                                                : shell::PictureVerdict::Damaged,
                                                            {}});
        else
            result.error = shell::PictureNotReadText(source);
        return result;
    }
    const bool opaque = ColorKeyPicture(result.image, share(kWorkImageReadShare, kWorkImageKeyedShare));
    QString error;
    result.ok = shell::SavePicture(result.image, target, &error, share(kWorkImageKeyedShare, 99));
    // The editor is handed this very picture, made as the bitmap reads back
    // in place (a photo already is), rather than a second read of hundreds
    // of megabytes.
    if (result.ok) ReadBackInPlace(result.image, opaque);
    if (progress) progress(100);
    if (!result.ok)
        result.error =
            error.isEmpty()
                ? QStringLiteral("L'image de travail n'a pas pu être enregistrée\u00A0:\r\n%1").arg(target)
                : error;
    return result;
}

} // namespace

WorkImageResult MakeWorkImage(const shell::ProjectFileGate& gate, const QString& source,
                              const QString& target, const WorkImageProgress& progress) {
    shell::Unopened why = shell::Unopened::Missing;
    const shell::OpenedFile file = gate.open(source, &why);
    return makeWorkImage(file.get(), why, source, target, progress);
}

WorkImageResult MakeWorkImage(QFile& opened, const QString& source, const QString& target,
                              const WorkImageProgress& progress) {
    return makeWorkImage(&opened, shell::Unopened::None, source, target, progress);
}

} // namespace vellumo::presentation
