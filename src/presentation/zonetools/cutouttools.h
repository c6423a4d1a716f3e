#pragma once
// The picture algorithms of the cut-out editor, free of any window so that a
// worker thread runs them. Every removed pixel becomes pure black. The fills
// and the eraser change a picture in place and tell a BeforeWrite of each
// row they change, once, from its first changed pixel to its last, just
// before they write it, so that an undo level can keep the old pixels in
// one piece a row (the fills write in bands of rows, and tell it from
// their threads at once for rows apart); a cancelled tool leaves its
// partial work, which that level takes back.
// Pictures are RGB32; masks hold one byte per pixel, row after row,
// non-zero for a kept pixel.

#include "presentation/zonetools/cutoutpixels.h"

#include <QByteArray>
#include <QImage>
#include <QPolygon>
#include <QRect>

#include <atomic>
#include <functional>
#include <optional>

namespace vellumo::presentation::zonetools {

// What a running algorithm checks and reports: it stops, returning nothing,
// soon after cancel is raised; progress receives 0..1000 now and then.
struct CutoutRun {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int permille)> progress;
    // The preview's shape, which a cut-out or a fill then takes from its
    // new picture (a keep fill: from what it shows) as it writes it, when
    // the preview is to show that picture (the shape has its size; nothing
    // else reads the shape meanwhile).
    CutoutShape* shape = nullptr;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void report(int permille) const {
        if (progress) progress(permille);
    }
};

// Pixels x1..x2 of row y are about to be written (some may keep their value).
using BeforeWrite = std::function<void(int y, int x1, int x2)>;
// The same for several rows at once.
using BeforeWriteRows = std::function<void(const RowSpan* spans, int count)>;

// The erase-mode fill in the picture itself: the 4-connected region around
// seed whose colours lie within tolerance of the seed's colour (the seed
// itself is always taken) becomes black; black pixels stop it. The pixels
// taken (0 for a seed outside the picture), or nothing when cancelled.
// workBytes, when given, grows to the fill's largest working memory.
std::optional<qint64> EraseContiguous(QImage& picture, QPoint seed, int tolerance, const CutoutRun& run = {},
                                      const BeforeWrite& before = {}, qint64* workBytes = nullptr);

// The keep-mode fill: marks the region of source in keepMask (a mask of
// source's pixels; marked pixels stop the fill) and writes source's pixels
// of it into shown, which holds the regions kept before and black
// elsewhere. before is told of each row before both are written.
std::optional<qint64> KeepContiguous(const QImage& source, QPoint seed, int tolerance, QByteArray& keepMask,
                                     QImage& shown, const CutoutRun& run = {}, const BeforeWrite& before = {},
                                     qint64* workBytes = nullptr);

// Either fill on a copy: keep mode goes on from keepMask (empty: none kept)
// and gives the mask after it.
struct ContiguousResult {
    QImage picture;       // what the surface shows afterwards
    QByteArray keepMask;  // keep mode: every pixel kept so far; empty in erase mode
    qint64 taken = 0;     // pixels taken by this fill, the seed included
    qint64 workBytes = 0; // largest working memory besides the pictures and the mask
};
std::optional<ContiguousResult> ContiguousCutout(const QImage& source, QPoint seed, int tolerance, bool keep,
                                                 QByteArray keepMask, const CutoutRun& run = {});

// The cut-outs rewrite the picture in place in one pass, in bands of rows
// on a few threads (InRowBands), writing only the pixels that change: before
// is told of the changed spans of a few rows at a time, from those threads
// at once for rows apart. Each row written gives its shape to run.shape,
// when there is one. False when cancelled, the rows written so far left as
// they are (and, for the outline, when source has another size, nothing
// written).

// Keep mode blackens every pixel that does not match colour within
// tolerance; erase mode every pixel that does.
bool ColourCutout(QImage& picture, QRgb colour, int tolerance, bool keep, const CutoutRun& run = {},
                  const BeforeWriteRows& before = {});

// The picture (of source's size) becomes source with every pixel outside
// the polygon black: the even-odd inside of the polygon (vertices in pixel
// corners, closing itself), where a pixel is inside when its centre is. The
// time follows rows + vertices.
bool PolygonCutout(QImage& picture, const QImage& source, const QPolygon& polygon, const CutoutRun& run = {},
                   const BeforeWriteRows& before = {});

// A picture whose every pixel is its reference's or black (the undo's
// fromReference) may be cut with less work: each row is read and written
// once, in place, its old pixels worked out as bits on the way (bit x % 64
// of word x / 64 for pixel x: 1 for the reference's pixel, 0 for black).
// kept is told, just after a few rows are written and before the cut goes
// on or stops, of their changed spans with each row's old bits (row k's
// words at bits + k * rowWords). The pictures made are the same as above.
using KeptRowBits = std::function<void(const RowSpan* spans, const quint64* bits, int rowWords, int count)>;
bool ColourCutoutMarked(QImage& picture, QRgb colour, int tolerance, bool keep, const CutoutRun& run,
                        const KeptRowBits& kept);
// reference: the picture's reference, of its size.
bool PolygonCutoutMarked(QImage& picture, const QImage& reference, const QPolygon& polygon,
                         const CutoutRun& run, const KeptRowBits& kept);

// The picture becomes source (of the same size), written where they differ.
void CopyInto(QImage& picture, const QImage& source, const BeforeWrite& before = {});

// The keep pass: source where mask is set, black elsewhere.
QImage ApplyKeepMask(const QImage& source, const QByteArray& mask);

enum EraserShapes { EraserCircle = 0, EraserSquare = 1 };

// Paints one black stamp of the eraser centred on the pixel (the square
// from centre - size to centre + size, the disc of radius size) and returns
// the rectangle it may have changed, clipped to the picture. Only pixels
// not black yet are written; before is told of each row of the stamp.
QRect StampEraser(QImage& picture, QPoint centre, int size, int shape, const BeforeWrite& before = {});

} // namespace vellumo::presentation::zonetools
