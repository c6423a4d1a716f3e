#pragma once
// The window-free half of the exercise editor: what the window shows for a
// project (computed whole after every change, with the few values the
// refresh writes back), the required-settings check, the closing decisions
// and the layout of the fixed objects over the reference preview.

#include "exercise/project/exerciseproject.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vellumo::exercise {

// The preview of the reference picture is 4400 twips wide: 293.3 pixels at
// 15 twips per pixel.
inline constexpr double kPreviewWidthPx = 4400.0 / 15.0;

enum class ThumbnailKind { None, Picture, Audio, Video, Text };

struct Thumbnail {
    ThumbnailKind kind = ThumbnailKind::None;
    QImage picture;  // ThumbnailKind::Picture: as read from the file the gate opened
    QString caption; // the object's name; "" without a thumbnail
    QString toolTip; // "<c>" kind word CR LF name; "" without a thumbnail
};

// The thumbnail of one movable object: the kind icon for audio, video and
// text objects, the picture from the working folder's img folder otherwise;
// no thumbnail for an empty row or a picture file that is not there or that
// the project may not read (a link, a folder not its own).
Thumbnail ComputeThumbnail(const ExerciseProject& project, const MobileObject& row);

// Everything the editor window shows that depends on the project.
struct ExerciseView {
    QString folder;
    QString origImageFile;
    QString origBackgroundImage;
    QString backgroundToolTip; // "" keeps the previous tooltip
    QString imageFile;
    QString backgroundImage;
    QString pageFileName; // file-name part of the page path
    QString pagePath;
    QString title;
    QString instruction; // CR LF line breaks
    QString shownTitle;
    QString widthLabel;
    QString heightLabel;
    QString inputHeight;
    bool editingEnabled = false; // the block of inputs that needs a folder or a picture
    bool tooltipListEnabled = false;
    QColor pageColor;
    QString textSize;
    QColor textBackground;
    QColor textColor;
    bool textBold = false;
    bool textItalic = false;
    bool textUnderlined = false;
    QColor frameColor;
    std::optional<double> previewHeightPx; // none: keep the previous height
    QString titleSize;
    QColor titleColor;
    bool titleBold = false;
    bool titleItalic = false;
    bool titleUnderline = false;
    std::array<Thumbnail, kMaxObjects> thumbnails;
    bool addCommandsEnabled = false;
    bool imgAlt = false;
    bool imgTransparent = false;
    bool fixedSizeTicked = false;
    QString fixedWidthText = QStringLiteral("-");
    QString fixedHeightText = QStringLiteral("-");
    QString helpButtonText;
    QString pageWidthText;
    QString helpDocument;
    QString helpDocumentCopy;
    QString audioFileOrig;
    QString audioFile;
    bool removeAudioEnabled = false;
    bool audioIconShown = false;
    bool videoIconShown = false;
    bool loadSoundtrack = false;  // load the mp3 soundtrack into the player
    bool closeSoundtrack = false; // a video soundtrack closes the player
    bool helpButton = false;
    bool helpWarningShown = false;
    bool placementEnabled = false;
    bool verify = false;
};

// Brings the project's derived values into line (default texts, the page in
// the working folder, real line breaks in the instruction, the script
// placement, the imported-picture scratch name, the soundtrack reload flag)
// and returns what the window shows for it.
ExerciseView computeView(ExerciseProject& project);

// One of the four settings a save or a load needs.
struct MissingSetting {
    QString message;
    int tab = 0;   // tab of the settings panel that holds it
    int frame = 0; // its red frame
};

// The first missing required setting, or none when all four are present.
std::optional<MissingSetting> FirstMissingSetting(const ExerciseProject& project);

// Closing: an unchanged project closes without a question; otherwise the
// save question is asked with "Oui", "Non" and "Annuler". "Annuler" keeps the
// window open, and after "Oui" it closes only when the save succeeded, so a
// cancelled or failed save never loses the changes.
enum class SaveAnswer { Yes, No, Cancel, Dismissed };
bool NeedsSaveQuestion(bool projectUnchanged);
bool MayCloseAfterAnswer(SaveAnswer answer, bool saveSucceeded);

// Removes the markup kept in object texts: "<br />" becomes CR LF, the bold,
// italic and underline tags go; everything else stays.
QString MarkupToText(QString& text);

// A fixed picture's size before scaling: its measured size, shrunk with its
// proportions to fit 120 x 120.
QSize FitFixedImagePreview(QSize measured);

// One fixed object drawn over the preview, in preview pixels.
struct FixedObjectLayout {
    int index = 0;
    QString kind; // "txt", "img", "aud", "vid"
    QRectF rect;  // texts: only the top-left is meaningful
    QString text;
    QColor color;
    double pointSize = 0;
    QImage picture; // "img": as read from the file the gate opened
};

// Size of a picture file in pixels; empty when it cannot be read.
using MeasurePicture = std::function<QSize(const QString& path)>;

// Lays out the fixed objects of the project over a preview of the given
// size in pixels. Rows of another kind draw nothing; a length that would
// divide by zero falls back to the unscaled value. A picture is read from the
// file the project's gate opened, and sized as it reads; one the gate
// refuses is laid out empty.
std::vector<FixedObjectLayout> LayoutFixedObjects(const ExerciseProject& project, QSizeF preview);

} // namespace vellumo::exercise
