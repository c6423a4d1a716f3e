/*
 * Turns stored fixed-object rows into items the canvas can draw and measure, and picks file names
 * for newly added pictures. FixedItemFor settles shape, position and size or text; the font, shown
 * text and box are then derived from that item alone, so drawing and measuring agree. The naming
 * part works from a listing of the img folder and copies nothing itself.
 */
#include "exercise/placement/fixedobjects.h"

#include "exercise/placement/placebounds.h"
#include "exercise/project/fixedtext.h"
#include "shell/colors.h"
#include "shell/heldfolder.h"
#include "shell/paths.h"

#include <QFontMetrics>
#include <QImageReader>

namespace vellumo::exercise::placement {

namespace {

bool TakenAnyCase(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

FixedItem FixedItemFor(const QString& folder, const FixedObject& row, const MeasurePicture& measure) {
    FixedItem item;
    // Each coordinate falls back separately: X "12" with Y "abc" gives (12, 0).
    item.topLeft = QPointF(WholeValue(row.X).value_or(0), WholeValue(row.Y).value_or(0));
    if (row.Kind == u"img" || row.Kind == u"aud" || row.Kind == u"vid") {
        const QString ext = shell::GetFileExtension(row.Content);
        // The kind is tested before the extension, so an "aud" row is a sound whatever its file is
        // called, and a "vid" row naming an mp3 is still a video.
        if (row.Kind == u"aud" || (row.Kind == u"img" && ext == u"mp3")) {
            item.shape = FixedShape::Audio;
            item.size = kAudioPlayerSize;
        } else if (row.Kind == u"vid" || ext == u"mp4" || ext == u"flv") {
            item.shape = FixedShape::Video;
            item.size = kVideoPlayerSize;
        } else {
            item.shape = FixedShape::Picture;
            item.picturePath = folder + QStringLiteral("/img/") + shell::BareFileName(row.Content);
            // Without a measuring function the size stays invalid and takes the same path as an
            // unreadable picture.
            const QSize measured = measure ? measure(item.picturePath) : QSize();
            // A picture that cannot be measured shows empty.
            item.size = measured.isValid() ? FitFixedImagePreview(measured) : QSize(0, 0);
        }
        return item;
    }
    // Any kind other than the three above ends up here, not just "txt".
    item.shape = FixedShape::Text;
    const FixedTextSpec spec = DecodeFixedTextSpec(row.Content);
    QString text = spec.text;
    item.text = MarkupToText(text);
    // A record may hold fewer fields; the colour then stays invalid and the size 0, which
    // FixedTextFont reads as "keep the default size".
    if (spec.fields > 1) item.colour = shell::ColorValueToQColor(shell::HtmlToColor(spec.colour));
    if (spec.fields > 2) item.pointSize = spec.size;
    return item;
}

QFont FixedTextFont(const FixedItem& item) {
    QFont font(QStringLiteral("Arial"));
    if (item.pointSize > 0) font.setPointSizeF(item.pointSize);
    return font;
}

QString FixedShownText(const FixedItem& item) {
    return QString(item.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QRectF FixedItemBox(const FixedItem& item) {
    if (item.shape != FixedShape::Text) return QRectF(item.topLeft, QSizeF(item.size));
    const QFontMetrics metrics(FixedTextFont(item));
    // The large rectangle leaves room for long lines, and without a wrap flag only "\n" breaks
    // them. Centring moves the measured rectangle sideways, so just its size is kept.
    const QSize size =
        metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignHCenter, FixedShownText(item)).size();
    return QRectF(item.topLeft, QSizeF(size));
}

QSize FixedPictureFileSize(QFile& file) {
    // The reader starts at the device's current position, so a file already partly read must be
    // rewound.
    if (!file.seek(0)) return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // QImageReader::size() ignores the automatic transform, so quarter turns are applied by hand.
    // The bit is also set in the 270 degree and mirrored variants: 4000 x 3000 becomes 3000 x
    // 4000.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QString FixedListRow(const FixedObject& row) {
    if (row.Kind == u"img" || row.Kind == u"aud" || row.Kind == u"vid") return row.Content;
    QString text = DecodeFixedTextSpec(row.Content).text;
    return MarkupToText(text);
}

PictureNameDecision DecideFixedPictureName(const shell::HeldFolder& img, const QString& chosenName,
                                           const QString& origImageFile) {
    PictureNameDecision decision;
    const QStringList present = img.entries();
    // Refused only if the file is really present; storedName then stays empty, so callers must
    // test refused first.
    if (TakenAnyCase(present, chosenName) &&
        chosenName.compare(shell::GetFileName(origImageFile), Qt::CaseInsensitive) == 0) {
        decision.refused = true;
        return decision;
    }
    // "cat.jpg" also counts as taken when "cat.png" exists. All candidates are tested against the
    // one listing read above.
    const auto taken = [&](const QString& name) {
        return TakenAnyCase(present, name) ||
               TakenAnyCase(present, shell::SiblingName(name, QStringLiteral("png")));
    };
    decision.storedName = shell::FreeFileName(chosenName, taken);
    return decision;
}

QString SameAsReferenceMessage() {
    return QStringLiteral("Opération impossible !\r\nL'image sélectionnée est identique à l'image de "
                          "référence.\r\n\r\nFaites une copie de cette image sous un autre nom\r\navant de "
                          "l'importer dans le projet.");
}

} // namespace vellumo::exercise::placement
