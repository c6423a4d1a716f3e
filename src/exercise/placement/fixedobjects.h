#pragma once
// The fixed page objects as the placement window shows and adds them: how a
// row shows on the canvas, the kind of a media file, and where a chosen
// picture is copied in the working folder's img folder.

#include "exercise/editor/exerciseview.h"
#include "exercise/project/exerciseproject.h"
#include "shell/heldfolder.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace vellumo::exercise::placement {

inline constexpr QSize kAudioPlayerSize{120, 16};
inline constexpr QSize kVideoPlayerSize{120, 90};

enum class FixedShape { Picture, Audio, Video, Text };

// One fixed object on the canvas, in canvas pixels.
struct FixedItem {
    FixedShape shape = FixedShape::Picture;
    QPointF topLeft;      // nullopt-like: (0, 0) when X or Y is no number
    QSize size;           // pictures and players; a text's size is its font's business
    QString picturePath;  // Picture: the file in img
    QString text;         // Text: as MarkupToText leaves it (CR LF line breaks)
    QColor colour;        // Text: invalid when the record holds none
    double pointSize = 0; // Text: 0 when the record holds none
};

// How row shows: "aud" and "vid" rows as their player; other rows of a
// file by its extension (mp3 a player, mp4 and flv a video player, anything
// else the picture in img sized to fit 120 x 120); "txt" as its text. The
// measuring never touches any module's state.
FixedItem FixedItemFor(const QString& folder, const FixedObject& row, const MeasurePicture& measure);

// A text object's font and the text as drawn (line breaks as "\n").
QFont FixedTextFont(const FixedItem& item);
QString FixedShownText(const FixedItem& item);
// The box item takes on the canvas: a picture's or player's size, a text's
// measured lines.
QRectF FixedItemBox(const FixedItem& item);
// A fixed picture's size from the header of its file as the project's gate
// opened it, turned as the loader turns a camera photo; invalid when the
// file gives none.
QSize FixedPictureFileSize(QFile& file);

// What the window's list shows for a row when the window opens: a text's
// field as MarkupToText leaves it, the content otherwise.
QString FixedListRow(const FixedObject& row);

// Adding a picture named chosenName into img, the working folder's img held
// open.
struct PictureNameDecision {
    bool refused = false; // it is the reference picture's own name and that file is there
    QString storedName;   // the name the copy takes
};
// A name already used in img (in any letter case, or its PNG copy) is
// replaced by "name_2.ext", "name_3.ext"... so that no picture another
// object shows is overwritten.
PictureNameDecision DecideFixedPictureName(const shell::HeldFolder& img, const QString& chosenName,
                                           const QString& origImageFile);
QString SameAsReferenceMessage();

} // namespace vellumo::exercise::placement
