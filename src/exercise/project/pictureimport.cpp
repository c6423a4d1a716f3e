#include "exercise/project/pictureimport.h"

#include "exercise/project/exerciseservices.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QFile>
#include <QImageReader>

#include <cmath>

namespace vellumo::exercise {

namespace {

constexpr int kDefaultMaxHeight = 1000;
constexpr int kKeyAlphaLimit = 9; // alpha at or below this is transparent
const QString kCrLf = QStringLiteral("\r\n");

// Nearest integer, a half to the even neighbour.
int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// True when the picture file decodes to exactly the pixels of picture.
bool SamePixels(QFile* file, const QImage& picture) {
    QImageReader reader(file);
    const QImage stored = file ? reader.read() : QImage();
    return !stored.isNull() && stored.size() == picture.size() &&
           stored.convertToFormat(picture.format()) == picture;
}

} // namespace

namespace DD_Declarations {

void AlphaToColorKey(QImage& picture, const QString& extension, const PercentSink& progress) {
    if (extension.toLower() != QLatin1String("png") || picture.isNull()) return;
    if (picture.format() != QImage::Format_ARGB32) picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (progress) progress(0);
    const int height = picture.height();
    const int width = picture.width();
    int shown = 0;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) <= kKeyAlphaLimit)
                line[x] = 0;
            else if ((pixel & RGB_MASK) == 0)
                line[x] = pixel | 0x00010000u; // red 1: a black the author wants stays visible
        }
        const int percent = (y + 1) * 100 / height;
        if (progress && percent != shown) progress(shown = percent);
    }
}

} // namespace DD_Declarations

QSize ShrunkSize(QSize original, int maxWidth, int maxHeight, int pageWidth) {
    if (maxWidth == 0) maxWidth = pageWidth;
    if (maxHeight == 0) maxHeight = kDefaultMaxHeight;
    const int w = original.width();
    const int h = original.height();
    if (w <= 0 || h <= 0 || (w <= maxWidth && h <= maxHeight)) return original;
    int newWidth = maxWidth;
    int newHeight = roundHalfEven(static_cast<double>(h) / w * maxWidth);
    if (newHeight > maxHeight) {
        newWidth = roundHalfEven(static_cast<double>(newWidth) / newHeight * maxHeight);
        newHeight = maxHeight;
    }
    return {newWidth, newHeight};
}

ShrinkResult ShrinkPicture(const ExerciseProject& p, const QImage& picture, QFile& file, const QString& path,
                           int maxWidth, int maxHeight, const QString& name) {
    ShrinkResult result{path, QString(), false};
    // The file's header gives its size, as the loader turns it; a file that
    // gives none is told. No second decode of a picture already decoded.
    const QSize measured = shell::MeasurePictureFile(file, path);
    const QSize size = ShrunkSize(measured, maxWidth, maxHeight, p.PageWidth);
    if (size == measured) return result;

    const QString img = p.strFolderName + QStringLiteral("/img");
    // Looked into and written in img as the gate holds it, never by name.
    QString refusal;
    const shell::HeldFolder held = HeldWorkSubfolder(p, QStringLiteral("img"), &refusal);
    const QString pngName = shell::SiblingName((name.isEmpty() ? shell::GetFileName(path) : name).toLower(),
                                               QStringLiteral("png"));
    QString failure;
    // The reduction, the comparisons and the write take a large picture's
    // time: off the window's thread, which stays drawn.
    shell::RunOffThread([&](const shell::WorkProgress&) {
        // Nearest neighbour: smoothing would blend the black key into the
        // picture's edges, leaving dark opaque fringes and stray holes.
        const QImage reduced = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // The reduced copy of the same picture, made before, is used again:
        // the same choice never piles up copies.
        QString same;
        if (!p.strFolderName.isEmpty())
            result.importedName = shell::FreeFileName(pngName, [&](const QString& candidate) {
                const QString existing = held.fileAnyCase(candidate);
                if (existing.isEmpty()) return held.has(candidate);
                if (SamePixels(held.openFile(existing).get(), reduced)) same = existing;
                return same.isEmpty();
            });
        else
            result.importedName = pngName;
        const bool reused = !same.isEmpty();
        if (reused) result.importedName = same;
        result.path = img + u'/' + result.importedName;
        result.reduced = true;

        QString error;
        if (p.strFolderName.isEmpty())
            failure = result.path + QStringLiteral("\u00A0: aucun dossier de travail");
        else if (!held.valid())
            failure = result.path + QStringLiteral("\u00A0: ") + refusal;
        else if (!reused && !shell::EncodePicture(reduced, held.placeOf(result.importedName), &error))
            failure = result.path + QStringLiteral("\u00A0: ") + held.shownAs(error, held.path());
    });
    result.written = failure.isEmpty();

    const QRect frame = p.editorView() ? p.editorView()->editorFrame() : QRect();
    shell::ShowMessage(QStringLiteral("L'image sélectionnée est trop grande.") + kCrLf +
                           QStringLiteral("( largeur : ") + QString::number(measured.width()) +
                           QStringLiteral(" x hauteur : ") + QString::number(measured.height()) +
                           QStringLiteral(" )") + kCrLf + QStringLiteral("Elle a été redimensionnée."),
                       shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle, frame);
    if (!result.written)
        shell::ShowMessage(QStringLiteral("L'image réduite n'a pas pu être enregistrée.") + kCrLf + failure,
                           shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, frame);
    return result;
}

} // namespace vellumo::exercise
