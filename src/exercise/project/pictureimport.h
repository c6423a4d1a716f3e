#pragma once
// Preparing a picture that enters an exercise: the alpha channel of a PNG
// becomes the black colour key the exercise pages use for transparency, and
// a picture over the caller's bounds is reduced and written into img as a
// PNG.

#include "exercise/project/exerciseproject.h"

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace vellumo::exercise {

// Progress of a long pixel pass, in percent (0 first, then about once per
// hundredth of the picture).
using PercentSink = std::function<void(int percent)>;

namespace DD_Declarations {

// For a "png" extension (any case): a pixel with alpha 9 or less becomes
// transparent pure black (0, 0, 0, 0); an opaque-enough pure black pixel
// gets red 1 so that it stays visible. Other extensions leave the picture as
// it is. The picture is converted to ARGB32 (not premultiplied) first.
void AlphaToColorKey(QImage& picture, const QString& extension, const PercentSink& progress = {});

} // namespace DD_Declarations

// The size a picture of size original takes within maxWidth x maxHeight (0
// means the page width, and 1000 for the height): the original when it
// fits, else the largest size of the same proportions inside both bounds,
// halves rounded to the even neighbour.
QSize ShrunkSize(QSize original, int maxWidth, int maxHeight, int pageWidth);

struct ShrinkResult {
    QString path;         // the reduced PNG in img, or the path given when not reduced
    QString importedName; // file name of the reduced PNG in img; "" when not reduced
    bool reduced = false;
    bool written = true; // false when the reduced PNG could not be written
};

// Measures file (path: its name, already open) from its header; when it
// exceeds the bounds,
// scales picture (decoded from it) off the calling thread
// (nearest neighbour, so the black key stays crisp) and writes it through
// the encoder library into the working folder's img as one PNG: name (the
// file name of path when empty) in lower case with ".png", or a free name
// (FreeFileName) when a file already holds that one; a file there that
// holds the same reduced pixels is used again, and nothing is written.
// Then tells the author with the size before the reduction. Nothing else is
// written; a write that fails is reported.
ShrinkResult ShrinkPicture(const ExerciseProject& project, const QImage& picture, QFile& file,
                           const QString& path, int maxWidth, int maxHeight, const QString& name = {});

} // namespace vellumo::exercise
