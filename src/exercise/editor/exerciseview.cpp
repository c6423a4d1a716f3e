/*
 * Turns an exercise project into plain values that a window can show. computeView is the central
 * step: it first fills gaps in the project itself, then copies or converts its settings into an
 * ExerciseView, calling ComputeThumbnail for the movable objects. The other functions that take a
 * project only read it: FirstMissingSetting checks it and LayoutFixedObjects places the fixed
 * objects over the preview. Lengths are stored as text and read through LeadingNumber, and picture
 * files are reached through the project's FileGate.
 */
#include "exercise/editor/exerciseview.h"

#include "exercise/editor/pagesettings.h"

#include "shell/colors.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QColor ToColor(const QString& html) {
    return shell::ColorValueToQColor(shell::HtmlToColor(html));
}

// The leading number of a text ("12px" gives 12, "abc" 0), as the size
// fields are read everywhere in the module.
double LeadingNumber(const QString& text) {
    // Anchored at the start, so a number later in the text is not found. Exponents are not
    // matched: "1e3" gives 1, while " -.5em" gives -0.5.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const auto match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

// Text after the last backslash or slash, the whole text without one.
QString FileNamePart(const QString& path) {
    // A missing separator gives -1, so the maximum is the later of the two, or -1 without either.
    // In "a\b/c.htm" they sit at 1 and 3, which leaves "c.htm"; a path ending in a separator gives
    // an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString ImgFile(const QString& folder, const QString& name) {
    return folder + QStringLiteral("/img/") + name;
}

} // namespace

Thumbnail ComputeThumbnail(const ExerciseProject& p, const MobileObject& row) {
    Thumbnail thumb;
    if (row.File.isEmpty()) return thumb;
    // The extension alone decides the kind. Audio, video and text objects get their icon without a
    // look at the disk; any other extension is treated as a picture.
    const QString ext = shell::GetFileExtension(row.File);
    QString word;
    if (ext == u"mp3") {
        thumb.kind = ThumbnailKind::Audio;
        word = QStringLiteral("Audio");
    } else if (ext == u"flv" || ext == u"mp4") {
        thumb.kind = ThumbnailKind::Video;
        word = QStringLiteral("Vidéo");
    } else if (ext == u"htm") {
        thumb.kind = ThumbnailKind::Text;
        word = QStringLiteral("Texte");
    } else {
        // Never a picture read through a link or from a folder that is not
        // the project's own: read from the file the gate opened.
        const shell::OpenedFile file = p.FileGate.openAnyCase(ImgFile(p.strFolderName, row.File));
        // Caption and tooltip are set further down, so a refused file leaves the thumbnail wholly
        // empty.
        if (!file) return thumb;
        thumb.kind = ThumbnailKind::Picture;
        // A file that opens but cannot be decoded keeps the kind Picture with a null image, and
        // still gets its caption and tooltip.
        thumb.picture = shell::LoadImageGdiPlus(*file, false).value_or(QImage());
        word = QStringLiteral("Image");
    }
    thumb.caption = row.Name;
    thumb.toolTip = QStringLiteral("<c>") + word + kCrLf + row.Name;
    return thumb;
}

ExerciseView computeView(ExerciseProject& p) {
    ExerciseView v;
    v.folder = p.strFolderName;
    v.origImageFile = p.OrigImageFile;
    v.origBackgroundImage = p.OrigBackgroundImage;
    if (!p.OrigBackgroundImage.isEmpty())
        v.backgroundToolTip = QStringLiteral("<c>Image sélectionnée :") + kCrLf + p.OrigBackgroundImage;
    v.imageFile = p.ImageFile;
    v.backgroundImage = p.strBackgroundImage;

    // The default must come first, because the file name is taken from this path. With a working
    // folder the path is then rebuilt from that name alone, so a folder stored earlier in PageWeb
    // is dropped.
    if (p.PageWeb.isEmpty()) p.PageWeb = QStringLiteral("exercice.htm");
    p.ImportedPictureName = FileNamePart(p.PageWeb);
    v.pageFileName = p.ImportedPictureName;
    if (!p.strFolderName.isEmpty()) p.PageWeb = shell::PathInFolder(p.strFolderName, v.pageFileName);
    v.pagePath = p.PageWeb;

    if (p.strTitre.isEmpty()) p.strTitre = QStringLiteral("exercice");
    v.title = p.strTitre;
    if (p.strConsigne.isEmpty()) p.strConsigne = QStringLiteral("Placez les objets sur l'image.");
    // Changes the stored instruction too, not just the shown one. Only the exact form "<br>" is
    // matched.
    p.strConsigne.replace(QStringLiteral("<br>"), kCrLf);
    v.instruction = p.strConsigne;
    if (p.strAffiche.isEmpty()) p.strAffiche = QStringLiteral("Exercice");
    v.shownTitle = p.strAffiche;

    const double width = LeadingNumber(p.ValLargeur);
    const double height = LeadingNumber(p.ValHauteur);
    // A picture whose size is zero or unreadable shows "?" for both lengths and leaves inputHeight
    // empty. Without a picture the stored texts are shown as they are.
    if (!p.ImageFile.isEmpty() && (width == 0 || height == 0)) {
        v.widthLabel = v.heightLabel = QStringLiteral("?");
    } else {
        v.widthLabel = p.ValLargeur;
        v.heightLabel = p.ValHauteur;
        v.inputHeight = p.ValHauteur;
    }

    v.editingEnabled = !(p.strFolderName.isEmpty() && p.ImageFile.isEmpty());
    v.imgAlt = p.ImgAlt == u"vrai";
    v.imgTransparent = p.ImgTransparent == u"vrai";
    v.tooltipListEnabled = v.imgAlt;

    v.pageColor = ToColor(p.PictureFond);
    v.textSize = p.TextSize;
    v.textBackground = ToColor(p.FonTexte);
    v.textColor = ToColor(p.TextColor);
    // The text styles are stored as whole CSS declarations, semicolon included, and the title
    // styles below as bare words. Any other content reads as off.
    v.textBold = p.TextBold == u"font-weight:bold;";
    v.textItalic = p.TextItalic == u"font-style:italic;";
    v.textUnderlined = p.TextUnderlined == u"text-decoration:underline;";
    v.frameColor = ToColor(p.PictureTable);
    // Keeps the picture's proportions at the fixed preview width: 800 x 600 gives 293.3 * 600 /
    // 800 = 220 pixels.
    if (width != 0) v.previewHeightPx = kPreviewWidthPx * height / width;
    v.titleSize = p.TitelSize;
    v.titleColor = ToColor(p.TitelColor);
    v.titleBold = p.TitelBold == u"bold";
    v.titleItalic = p.TitelItalic == u"italic";
    v.titleUnderline = p.TitelUnderline == u"underlined";

    for (int i = 0; i < kMaxObjects && i < p.MobileObjects.size(); ++i)
        v.thumbnails[static_cast<std::size_t>(i)] = ComputeThumbnail(p, p.MobileObjects[i]);
    // Compares a count with a highest index: if MaxObjectIndex is 9, nine objects still leave room
    // for one more and ten do not.
    v.addCommandsEnabled = v.editingEnabled && p.MobileObjects.size() <= p.MaxObjectIndex;

    const FixedSizeShown fixed = StoredFixedSize(p);
    v.fixedSizeTicked = fixed.enabled;
    v.fixedWidthText = fixed.widthText;
    v.fixedHeightText = fixed.heightText;

    v.helpButtonText = p.TexteBouton;
    v.pageWidthText = QString::number(p.PageWidth);
    v.helpDocument = p.DocumentBouton;
    v.helpDocumentCopy = p.DocumentOrigBouton;
    v.audioFileOrig = p.AudioFileOrig;
    v.audioFile = p.AudioFile;
    if (!p.AudioFile.isEmpty()) {
        v.removeAudioEnabled = true;
        // Any soundtrack that is not an audio file name counts as video. The audio one is loaded
        // only when ReloadSoundtrack asks for it, whereas a video sets closeSoundtrack on every
        // refresh.
        if (shell::IsAudioFileName(p.AudioFile)) {
            v.audioIconShown = true;
            v.loadSoundtrack = p.ReloadSoundtrack;
        } else {
            v.videoIconShown = true;
            v.closeSoundtrack = true;
        }
    }
    // Bouton and Verif store "Vrai" with a capital, ImgAlt and ImgTransparent "vrai" without. The
    // comparisons are case-sensitive, so the spellings are not interchangeable.
    v.helpButton = p.Bouton == u"Vrai";
    v.helpWarningShown = v.helpButton && p.DocumentBouton.isEmpty();
    // Nothing else sets the script placement: the window's only value.
    p.ScriptPlacement = QStringLiteral("gauche");
    v.placementEnabled = !p.strFolderName.isEmpty() || p.MobileObjects.size() > 0;
    v.verify = p.Verif == u"Vrai";
    // Cleared only after loadSoundtrack has taken it, so one request loads the sound once and
    // later refreshes leave the player alone.
    p.ReloadSoundtrack = false;
    return v;
}

std::optional<MissingSetting> FirstMissingSetting(const ExerciseProject& p) {
    // The order of the tests decides which message appears when several settings are missing; the
    // frame numbers 0 to 3 follow the same order.
    if (p.strFolderName.isEmpty())
        return MissingSetting{QStringLiteral("Vous n'avez pas précisé de dossier de travail !"), 0, 0};
    if (p.OrigImageFile.isEmpty())
        return MissingSetting{QStringLiteral("Vous n'avez pas sélectionné l'image de référence !"), 0, 1};
    // A page path stored on the other platform still ends in its name.
    const QString page = FileNamePart(p.PageWeb);
    // An extension with no name before it counts as no page name.
    if (page.isEmpty() || page == u".htm")
        return MissingSetting{QStringLiteral("Vous n'avez pas précisé le nom du fichier de votre page Web !"),
                              1, 2};
    if (p.strAffiche.isEmpty())
        return MissingSetting{QStringLiteral("Vous n'avez pas précisé le titre à afficher sur la page !"), 2,
                              3};
    return std::nullopt;
}

bool NeedsSaveQuestion(bool projectUnchanged) {
    return !projectUnchanged;
}

bool MayCloseAfterAnswer(SaveAnswer answer, bool saveSucceeded) {
    if (answer == SaveAnswer::Cancel) return false;
    // saveSucceeded matters only after Yes; with the other answers its value is ignored.
    return answer != SaveAnswer::Yes || saveSucceeded;
}

QString MarkupToText(QString& text) {
    // Works on the caller's string, which is changed as well as returned. Tags match only in this
    // exact lower-case spelling.
    text.replace(QStringLiteral("<br />"), kCrLf);
    for (const char* tag : {"<b>", "<i>", "<u>", "</b>", "</i>", "</u>"})
        text.remove(QLatin1String(tag));
    return text;
}

QSize FitFixedImagePreview(QSize measured) {
    // Halves go to the even neighbour, as the 16-bit conversion does.
    const auto round = [](double x) { return static_cast<int>(std::nearbyint(x)); };
    // Doubles keep the divisions below from truncating.
    double w = measured.width();
    double h = measured.height();
    if (w > 120) {
        h = round(h / w * 120);
        w = 120;
    }
    // Tests the height left by the first step, so both limits hold at the end: 300 x 400 becomes
    // 120 x 160, then 90 x 120. A size already within 120 x 120, including the 0 x 0 of an unread
    // picture, passes through with no division.
    if (h > 120) {
        w = round(w / h * 120);
        h = 120;
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

std::vector<FixedObjectLayout> LayoutFixedObjects(const ExerciseProject& p, QSizeF preview) {
    std::vector<FixedObjectLayout> out;
    const double refW = LeadingNumber(p.ValLargeur);
    const double refH = LeadingNumber(p.ValHauteur);
    // Preview pixels per reference pixel, separately for each axis. A preview 400 wide over a
    // reference 800 wide gives 0.5, so an X of "300" lands at 150.
    const double sx = refW != 0 ? preview.width() / refW : 1.0;
    const double sy = refH != 0 ? preview.height() / refH : 1.0;
    for (int k = 0; k < p.FixedObjects.size() && k < kMaxObjects; ++k) {
        const FixedObject& row = p.FixedObjects[k];
        FixedObjectLayout item;
        // The row's index in the project, which can differ from its position in the result because
        // rows of unknown kind are skipped.
        item.index = k;
        item.kind = row.Kind;
        const QPointF place(LeadingNumber(row.X) * sx, LeadingNumber(row.Y) * sy);
        QSizeF size;
        if (row.Kind == u"aud") {
            size = QSizeF(120, 16);
        } else if (row.Kind == u"vid") {
            size = QSizeF(120, 90);
        } else if (row.Kind == u"img") {
            // Read only from the file the gate opened, sized as read.
            const shell::OpenedFile file = p.FileGate.open(ImgFile(p.strFolderName, row.Content));
            // Reading starts at the first byte whatever position the file was handed over in. If
            // opening, seeking or decoding fails, the picture stays null and its size is 0 x 0.
            if (file && file->seek(0)) item.picture = QImageReader(file.get()).read();
            size = FitFixedImagePreview(item.picture.size());
        } else if (row.Kind == u"txt") {
            // The separator is two backslashes, doubled again by C++ escaping. The parts are text,
            // colour and point size; value() gives an empty string for a part that is absent.
            const QStringList parts = row.Content.split(QStringLiteral("\\\\"));
            QString text = parts.value(0);
            item.text = MarkupToText(text);
            item.color = ToColor(parts.value(1));
            // Text scales with the page width, not with the reference picture: 12 points on a page
            // 1000 wide become 3.52 in a preview 293.3 wide.
            const double points = LeadingNumber(parts.value(2));
            item.pointSize = p.PageWidth != 0 ? points * preview.width() / p.PageWidth : points;
        } else {
            continue;
        }
        // The sizes are in reference pixels and shrink with the preview: at a scale of 0.5 the 120
        // x 16 audio bar is drawn 60 x 8. A text never sets its size, and a default QSizeF is -1 x
        // -1, so its rectangle must not be used for clipping or hit tests.
        item.rect = QRectF(place, QSizeF(size.width() * sx, size.height() * sy));
        out.push_back(item);
    }
    return out;
}

} // namespace vellumo::exercise
