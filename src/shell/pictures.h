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
// gate refuses measures 0 x 0 and is told about as unreadable.
QSize MeasureProjectPicture(const ProjectFileGate& gate, const QString& path,
                            const QString& exerciseOrigImageFile = {});
// What the author is told about a picture file that gives no size: unreadable
// when the file exists (" invalide ou corrompu !"), else missing
// (" introuvable !").
QString PictureProblemText(const QString& path);

// A new picture (uninitialised) of the given size and format, rows packed
// (each padded to 4 bytes only). Large ones get memory the kernel may back
// with large pages: a tool that makes a work picture of millions of pixels
// would otherwise spend more on its first touch than on its work.
QImage NewLargeImage(QSize size, QImage::Format format);
// While one of these lives, the memory of large pictures (NewLargeImage)
// that are dropped is kept, the last two dropped, and the next large
// pictures of the same length take it, the last dropped first: an editor
// whose every step makes a new picture of millions of pixels then works in
// memory already touched, which the kernel neither clears again nor has to
// find large pages for.
// ReleasePictureRows keeps the rows too meanwhile. The last one to go gives
// the kept memory back.
class KeptPictureMemory {
public:
    KeptPictureMemory();
    ~KeptPictureMemory();
    KeptPictureMemory(const KeptPictureMemory&) = delete;
    KeptPictureMemory& operator=(const KeptPictureMemory&) = delete;
};

// Uninitialised scratch memory of at least the given size, for work that
// makes and drops such a block at every run (the tracer's bit planes): a
// large block comes from the same memory as large pictures and is kept
// for the next run of the same length while a KeptPictureMemory lives.
class ScratchMemory {
public:
    explicit ScratchMemory(std::size_t bytes);
    ~ScratchMemory();
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;
    std::byte* data() const { return m_data; }

private:
    std::byte* m_data = nullptr;
    void* m_mapping = nullptr; // when the block is a large one
};

// Gives the memory of a picture's rows back to the system, from the page
// holding the start of row firstRow up to the last page wholly inside the
// rows before endRow; those pages read as zeros afterwards. For a picture
// read for the last time, front to back, by a holder who shares it with
// nobody (picture.isDetached()) and drops it when done: its memory then
// shrinks as the reading goes on. While a KeptPictureMemory lives the rows
// stay, for the next picture to reuse, unless evenWhileKept: the reader then
// knows that no picture will be made in this memory before others are.
void ReleasePictureRows(const QImage& picture, int firstRow, int endRow, bool evenWhileKept = false);

// A two-colour gradient of the given size: one line per pixel across the
// whole picture, each line one step further from start; the last line has
// the end colour. leftToRight false draws rows from top to bottom.
QImage FillGradient(QSize size, QColor start, QColor end, bool leftToRight);

// The window shape of a picture: every pixel whose colour differs from the
// top-left pixel. An empty region (the whole window) when there is none.
QRegion RegionFromPicture(const QImage& picture);

} // namespace vellumo::shell
