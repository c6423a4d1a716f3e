#pragma once
// The picture algorithms of the cut-out editor, free of any window so that a
// worker thread runs them over copied inputs: the contiguous fill, the
// colour and polygon cut-outs and the eraser's stamps. Every removed pixel
// becomes pure black. Pictures are RGB32; masks hold one byte per pixel,
// row after row, non-zero for a kept pixel.

#include <QByteArray>
#include <QImage>
#include <QPolygon>
#include <QRect>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace vellumo::presentation::zonetools {

// What a running algorithm checks and reports: it stops, returning nothing,
// soon after cancel is raised; progress receives 0..1000 now and then.
struct CutoutRun {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int permille)> progress;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void report(int permille) const {
        if (progress) progress(permille);
    }
};

struct ContiguousResult {
    QImage picture;       // what the surface shows afterwards
    QByteArray keepMask;  // keep mode: every pixel kept so far; empty in erase mode
    qint64 taken = 0;     // pixels taken by this fill, the seed included
    qint64 workBytes = 0; // largest working memory besides the pictures and the mask
};

// The pixels a change made in place overwrote, run by run: an undo writes
// them back instead of keeping the whole picture from before the change.
struct CutoutPatch {
    struct Run {
        int y, x1, x2;
    };
    std::vector<Run> runs;
    std::vector<QRgb> pixels; // the old pixels of the runs, one run after the other

    bool isEmpty() const { return runs.empty(); }
    // The memory it holds, room made ready included.
    qint64 bytes() const { return qint64(runs.capacity() * sizeof(Run) + pixels.capacity() * sizeof(QRgb)); }
};
// The working memory of a contiguous fill: which pixels it may still take,
// a bit each, worked out where it looks. Kept from one fill to the next, a
// fill works in memory already touched.
struct FillMemory {
    std::vector<quint64> bits, known;
    // Sized and touched for fills of pictures of this size.
    void prepare(QSize size);
};

// The most a patch of a picture of this size may hold: half the picture.
// A region of many short runs (a comb's teeth, one pixel wide) costs a run
// of twelve bytes beside each old pixel, four times the pixel itself: past
// this, a copy of the whole picture is the cheaper record.
qint64 PatchBudget(QSize size);
// Writes the old pixels back into picture, which nobody else holds.
void RestorePatch(QImage& picture, const CutoutPatch& patch);

// The 4-connected region around seed whose colours lie within tolerance of
// the seed's colour (the seed itself is always taken). Keep mode: pixels of
// keepMask (the regions kept before) stop the fill, and the result keeps
// every masked pixel of source and blackens the rest. Erase mode: black
// pixels stop the fill and the region becomes black. A seed outside the
// picture changes nothing. ready, in erase mode: a picture equal to source
// that nobody else holds (CutoutUndoStack::takeCopyOf), in which the fill
// then blackens the pixels it takes instead of copying the whole picture;
// in keep mode, any picture of source's size nobody else holds, in which
// the result is written instead of in new memory. memory: the fill's
// working memory, kept between fills (else its own).
std::optional<ContiguousResult> ContiguousCutout(const QImage& source, QPoint seed, int tolerance, bool keep,
                                                 QByteArray keepMask, const CutoutRun& run = {},
                                                 QImage ready = {}, FillMemory* memory = nullptr);
// The erase-mode fill in the picture itself; the pixels taken, or nothing
// when cancelled (the picture then holds part of the fill). workBytes, when
// given, grows to the largest working memory of the fill. patch, when given,
// receives the old pixels of the runs blackened, and a cancelled fill writes
// them back: the picture is then as it was. A patch that would hold more
// than PatchBudget gives way, during the fill, to the whole picture as it
// was, in before (when given; else the patch simply grows): the picture
// in copyOfPicture, taken from it, when that is a copy of picture nobody
// else holds, else a copy made then. The patch is then empty. memory: the
// fill's working memory, kept between fills (else its own).
std::optional<qint64> EraseContiguous(QImage& picture, QPoint seed, int tolerance, const CutoutRun& run = {},
                                      qint64* workBytes = nullptr, CutoutPatch* patch = nullptr,
                                      QImage* before = nullptr, QImage* copyOfPicture = nullptr,
                                      FillMemory* memory = nullptr);

// The keep-mode fill in place: marks the region in keepMask (empty when no
// region is kept yet: it then takes the memory of spare, a mask of as many
// pixels nobody else holds, or new memory) and writes what the author sees
// in shown, a picture of source's size nobody else holds. When shownIsKept,
// shown already holds source's kept pixels and black elsewhere, and only the
// region is written; else it is written whole. The runs of the region taken,
// or nothing when cancelled: keepMask and shown are then as they were. The
// runs are gathered in the memory of runsMemory, when given; memory as for
// EraseContiguous.
std::optional<std::vector<CutoutPatch::Run>>
KeepContiguous(const QImage& source, QPoint seed, int tolerance, QByteArray& keepMask, QImage& shown,
               bool shownIsKept, const CutoutRun& run = {}, QByteArray spare = {},
               std::vector<CutoutPatch::Run> runsMemory = {}, FillMemory* memory = nullptr);

// Keep mode blackens every pixel that does not match colour within
// tolerance; erase mode every pixel that does.
std::optional<QImage> ColourCutout(const QImage& source, QRgb colour, int tolerance, bool keep,
                                   const CutoutRun& run = {});

// Source with every pixel outside the polygon black: the even-odd inside of
// the polygon (vertices in pixel corners, closing itself), where a pixel is
// inside when its centre is. The time follows rows + vertices.
std::optional<QImage> PolygonCutout(const QImage& source, const QPolygon& polygon, const CutoutRun& run = {});
// The same cut in the picture itself, writing only the pixels outside; false
// when cancelled (the picture then holds part of the cut).
bool CutPolygon(QImage& picture, const QPolygon& polygon, const CutoutRun& run = {});

// The keep pass: source where mask is set, black elsewhere. Written in
// memory, when it is a picture of source's size that nobody else holds.
QImage ApplyKeepMask(const QImage& source, const QByteArray& mask, QImage memory = {});

// A keep mask as one bit per pixel, for the undo levels (an empty mask stays
// empty), and back to one byte per pixel (1 where kept), in memory when it
// is a mask of as many pixels that nobody else holds: a mask of a photo is
// millions of bytes the system would otherwise clear first.
QByteArray PackKeepMask(const QByteArray& mask);
QByteArray UnpackKeepMask(const QByteArray& packed, qsizetype pixels, QByteArray memory = {});

// What a keep fill changed in the mask, for its undo level instead of the
// whole mask packed: the runs it took, and whether no region was kept
// before it. Told from a packed mask and a whole one by its first byte, 2.
QByteArray KeepFillRuns(const std::vector<CutoutPatch::Run>& runs, bool noneKeptBefore);
// What a keep fill's undo level keeps, whichever costs less: the runs it
// added to mask (the mask after it, of width-pixel rows), or the mask
// before it packed (a region of many short runs, a comb's teeth); only
// that none was kept before, when none was.
QByteArray KeepFillLevel(const std::vector<CutoutPatch::Run>& runs, bool noneKeptBefore,
                         const QByteArray& mask, int width);
bool IsKeepFillRuns(const QByteArray& level);
// Takes the runs back out of mask, a mask of width-pixel rows nobody else
// holds, as it was after that fill; false when no region was kept before
// it (the mask then goes as a whole).
bool RemoveKeepFillRuns(QByteArray& mask, int width, const QByteArray& level);

enum EraserShapes { EraserCircle = 0, EraserSquare = 1 };

// Paints one black stamp of the eraser centred on the pixel (the square
// from centre - size to centre + size, the disc of radius size) and returns
// the rectangle it may have changed, clipped to the picture.
QRect StampEraser(QImage& picture, QPoint centre, int size, int shape);

} // namespace vellumo::presentation::zonetools
