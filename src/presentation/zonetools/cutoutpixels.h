#pragma once
// Pixel rules of the cut-out editor that need no window: pure black is the
// transparent colour of a zone picture, the colour match of the cut-outs, the
// tolerance slider's mapping and the transparency preview. Pictures are
// QImage RGB32 (0xffRRGGBB); a pixel is black when its colour bits are 0.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QThreadPool>

#include <cstdlib>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace vellumo::presentation::zonetools {

// Row y of an RGB32 picture as pixels.
inline QRgb* Line(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}
inline const QRgb* Line(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// A new RGB32 picture of this size, its pixels not set yet, whose memory
// not used before comes in large pages (shell::AdviseLargePages): a step's
// new picture costs its writes, not the clearing of thousands of pages.
QImage NewCutoutPicture(QSize size);
// The same, all black, written in bands of rows (InRowBands): made only
// when a step needs it, it costs that step a few milliseconds.
QImage NewBlackPicture(QSize size);
// A new mask of the kept regions, a byte for each pixel of a picture of
// this size, all clear; its memory comes as a new picture's does.
QByteArray NewCutoutMask(QSize size);
// Makes picture black again where mask is set, and clears the mask there
// (a mask of the kept regions, a byte for each pixel of the picture): a
// display of kept regions and its mask become a black picture and a clear
// mask again, at the cost of the regions, in bands of rows.
void BlackenKeptRegions(QImage& picture, QByteArray& mask);

// Threads kept for the editor's work while the owner lives, up to count at
// a time: starting a thread costs about 0.15 ms on a virtual machine, waking
// a kept one a tenth of that. They take the name given (at most 15
// characters), so that background work lowering Qt's pooled threads
// (shell::LowerThreadPriority) leaves them at the priority of the work they
// serve.
class KeptThreads {
public:
    KeptThreads(int count, const char* name);
    void start(std::function<void()> work);

private:
    QThreadPool m_pool;
    const char* m_name;
};

// Runs work(first, last) over rows first..last of a picture rowPixels wide,
// cut into bands of rows that the calling thread and threads kept for this
// (KeptThreads, one for each processor, up to eight in all) take in turn,
// at the same time, the calling thread the first band first; returns once
// all are done. work must not hand out bands
// itself: the kept threads would wait on each other. A pass of fewer than
// two million pixels or so stays on the calling thread in one band.
void InRowBands(int first, int last, int rowPixels, const std::function<void(int first, int last)>& work);

// True when the row kernels take their AVX2 forms: the processor has them,
// and the build does not keep the plain ones (VELLUMO_CUTOUT_PLAIN_KERNELS,
// to measure one against the other).
bool WideKernels();

// Pixels x1..x2 of row y.
struct RowSpan {
    int y, x1, x2;
};

inline bool IsBlackPixel(QRgb pixel) {
    return (pixel & 0x00ffffffu) == 0;
}

// A picture the editor made from its reference picture by blackening
// pixels holds, at every pixel, the reference's or qRgb(0, 0, 0): true when
// picture is such a one (same size, RGB32).
bool OnlyReferenceOrBlack(const QImage& picture, const QImage& reference);
// The n pixels of a span of such a picture as a bit each, eight to a byte
// from the lowest bit: 1 for the reference's pixel, 0 for black. And back:
// the span's pixels from the reference's span and those bits.
void MarkReferencePixels(const QRgb* pixels, int n, uchar* bits);
void ReferenceOrBlack(const QRgb* reference, const uchar* bits, int n, QRgb* out);
// The bits of pixels x1..x1 + n - 1 of a row as MarkReferencePixels makes
// them, taken from the row's bits in words (bit x % 64 of word x / 64 for
// pixel x), as a pass that reads the row on its way works them out.
void SpanBits(const quint64* row, int x1, int n, uchar* bits);
// The bits of word k of a row in words (as above) that pixels x1..x2 cover.
quint64 CoveredBits(int k, int x1, int x2);

// True when every one of red, green and blue lies within tolerance of the
// reference's (the bound is inclusive); 256 matches every colour.
inline bool ColourMatches(QRgb pixel, QRgb reference, int tolerance) {
    // Without branches, so that whole-picture passes vectorise.
    const int dr = std::abs(qRed(pixel) - qRed(reference));
    const int dg = std::abs(qGreen(pixel) - qGreen(reference));
    const int db = std::abs(qBlue(pixel) - qBlue(reference));
    return (dr <= tolerance) & (dg <= tolerance) & (db <= tolerance);
}

// Tolerance slider: percent 0..100 to the tolerance floor(p / 100 * 256),
// at least 1; and back, rounding halves to even.
int SliderToTolerance(int percent);
int ToleranceToSlider(int tolerance);

// The tolerance text box: the value of a text that holds a non-zero number,
// rounded halves to even; 0 for an empty, zero or non-numeric text (which
// leaves the tolerance as it is).
int ToleranceFromText(const QString& text);

// A picture as the cut-out editor works on it: RGB32, partly transparent
// pixels blended with black and fully transparent ones pure black.
QImage ToCutoutPicture(const QImage& picture);

// The shape of the transparency preview: which pixels of the picture were
// black when the preview was last cut, a bit each.
class CutoutShape {
public:
    // Takes the shape of the picture in area (everything when area is empty
    // or the picture's size is new).
    void reshape(const QImage& picture, QRect area = {});
    // Takes the shape of row y of a picture of the shape's size: rows
    // apart may be taken on threads apart.
    void reshapeRow(const QImage& picture, int y) { shapeWords(picture, y, 0, m_rowWords - 1); }
    // The same for pixels x1..x2 of row y (and the others of their words).
    void reshapeSpan(const QImage& picture, int y, int x1, int x2) {
        shapeWords(picture, y, x1 >> 6, x2 >> 6);
    }
    // The same from the span's bits (MarkReferencePixels, the first for
    // x1), as the editor's pictures hold them: its reference's pixels are
    // opaque (ToCutoutPicture), so only a pixel whose bit is 0 is black.
    void reshapeSpan(const uchar* bits, int y, int x1, int x2);
    // Pixels x1..x2 of row y have just been made black.
    void setBlack(int y, int x1, int x2);
    // The words of row y (bit x % 64 of word x / 64 for pixel x), for a
    // pass that works the row's shape out as it makes the row.
    quint64* rowWords(int y) { return m_bits.data() + size_t(y) * size_t(m_rowWords); }
    const quint64* rowWords(int y) const { return m_bits.data() + size_t(y) * size_t(m_rowWords); }
    QSize size() const { return m_size; }
    bool black(int x, int y) const {
        return (m_bits[size_t(y) * size_t(m_rowWords) + size_t(x >> 6)] >> (x & 63)) & 1;
    }

private:
    // Words first..last of row y.
    void shapeWords(const QImage& picture, int y, int first, int last);

    // Words from memory the system clears (calloc), each written only when
    // it changes: the pages of rows without a black pixel are never touched,
    // and a picture without black holds next to nothing.
    template <typename T> struct ClearedAllocator {
        using value_type = T;
        ClearedAllocator() = default;
        template <typename U> ClearedAllocator(const ClearedAllocator<U>&) {}
        T* allocate(size_t n) {
            if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        void deallocate(T* p, size_t) { std::free(p); }
        // A new word is left as calloc cleared it.
        template <typename U> void construct(U*) {}
        template <typename U, typename... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
        bool operator==(const ClearedAllocator&) const { return true; }
    };

    QSize m_size;
    int m_rowWords = 0;
    std::vector<quint64, ClearedAllocator<quint64>> m_bits;
};

// The transparency preview: the picture with the light grey and white
// checkerboard's pixel wherever shape is black (the picture's own black when
// the shape has another size). out is reused when it already has the
// picture's size. area limits the work to a part (empty: everything).
void ComposeTransparencyPreview(const QImage& picture, const CutoutShape& shape, QImage& out,
                                QRect area = {});

} // namespace vellumo::presentation::zonetools
