#pragma once
// Picture functions shared by every window: loading with alpha, measuring,
// gradients and window shapes. Pixels are QImage (ARGB32) in the core.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace vellumo::shell {

// Loads a picture with its alpha channel. With whiteBackground, transparent
// parts are laid on opaque white; otherwise they stay transparent (fully
// transparent pixels become transparent black). nullopt when unreadable.
// readShare, when given, is told the share read so far (0 to 100) while it
// is decoded, from the decoding thread: of the rows for a colour or grey
// JPEG, which is decoded straight into the picture's rows, of the file for
// the others; what a long decode can truthfully tell.
std::optional<QImage> LoadImageGdiPlus(const QString& path, bool whiteBackground,
                                       const std::function<void(int percent)>& readShare = {});
// The same from a file already open (a file a project's gate opened), read
// from its start: its name is never opened.
std::optional<QImage> LoadImageGdiPlus(QFile& file, bool whiteBackground,
                                       const std::function<void(int percent)>& readShare = {});

class ProjectFileGate;
// A picture a project names, loaded as LoadImageGdiPlus loads it from the
// file gate opened (ProjectFileGate::open); nullopt when the gate refuses
// it.
std::optional<QImage> LoadProjectPicture(const ProjectFileGate& gate, const QString& path,
                                         bool whiteBackground);

// Size in pixels of a picture; 0 x 0 for an empty one.
QSize GetBitmapSize(const QImage& picture);

// Measures a picture file into appState().MeasuredWidth / MeasuredHeight and
// returns the size (0 x 0 when unreadable). When it cannot be read, tells
// the author; the title ends with " [Info]" when the path is the exercise's
// reference picture source (exerciseOrigImageFile), " [Info.]" otherwise.
QSize MeasurePictureFile(const QString& path, const QString& exerciseOrigImageFile = {});
// The same from a file already open; path is the name the author is told
// about. A file that is not open measures 0 x 0 and is told as path.
QSize MeasurePictureFile(QFile& file, const QString& path, const QString& exerciseOrigImageFile = {});
// A picture a project names, measured from the file gate opened; one the
// gate did not open measures 0 x 0 and is told about as missing
// (" introuvable !") when it is missing from a folder of the project's own
// (listedFolder), else as not read (PictureNotReadText).
QSize MeasureProjectPicture(const ProjectFileGate& gate, const QString& path,
                            const QString& exerciseOrigImageFile = {});
// What the author is told about a picture a project names that gives no
// size, read only through its gate: unreadable when the file the gate opened
// is not a picture (" invalide ou corrompu !"), too large, or, when the gate
// opened nothing, told as MeasureProjectPicture tells it.
QString PictureProblemText(const ProjectFileGate& gate, const QString& path);
// A picture the gate did not open: missing, or not the project's own. The
// text says neither, nor anything of the file, which was never read.
QString PictureNotReadText(const QString& path);

// A two-colour gradient of the given size: one line per pixel across the
// whole picture, each line one step further from start; the last line has
// the end colour. leftToRight false draws rows from top to bottom.
QImage FillGradient(QSize size, QColor start, QColor end, bool leftToRight);

// The window shape of a picture: every pixel whose colour differs from the
// top-left pixel. An empty region (the whole window) when there is none.
QRegion RegionFromPicture(const QImage& picture);

} // namespace vellumo::shell
