#pragma once
// The tracer's work picture and the parts that share it, inside the tracer
// only (the rest of the program calls tracer.h):
// - reading (tracerread.cpp) makes the mask from the zone picture;
// - tracing (tracertrace.cpp) scans the mask for the next figure and
//   follows its border;
// - writing (tracerwrite.cpp) paints each figure traced black in the mask,
//   so that the next scan finds the next one;
// - simplifying (tracersimplify.cpp) drops the points on straight runs.

#include <QImage>
#include <QPoint>
#include <QSize>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace vellumo::presentation::zonetools::tracing {

// One bit a pixel, 64 pixels a word, each row a whole number of words plus
// one spare word, so that reading the three bits around a pixel never leaves
// the row. The bits start at bit `shift` of the row: the planes of the
// tracer shift them so that the picture's first column falls on a word's
// first bit and its rows are made a word at a time. A picture of 4000x3000
// pixels takes 1.5 MB, which the cache mostly holds; a byte a pixel would
// take 12 MB, read over and over.
class BitPlane {
public:
    // The plane's bits at bits, words(w, h, shift) of them.
    BitPlane(int w, int h, int shift, std::uint64_t* bits)
        : m_shift(shift), m_words(rowWords(w, shift)), m_rows(h), m_bits(bits) {}

    static std::size_t words(int w, int h, int shift) {
        return static_cast<std::size_t>(rowWords(w, shift)) * static_cast<std::size_t>(h);
    }

    std::uint64_t* row(int y) { return m_bits + static_cast<std::ptrdiff_t>(y) * m_words; }
    const std::uint64_t* row(int y) const { return m_bits + static_cast<std::ptrdiff_t>(y) * m_words; }
    int words() const { return m_words; }
    int shift() const { return m_shift; }

    void clearAll() {
        std::memset(m_bits, 0, static_cast<std::size_t>(m_words) * static_cast<std::size_t>(m_rows) * 8);
    }

    bool test(int x, int y) const {
        const unsigned q = static_cast<unsigned>(x + m_shift);
        return (row(y)[q >> 6] >> (q & 63)) & 1u;
    }

    // Bits x to x + 2 of row y, x at least 0.
    unsigned threeFrom(int x, int y) const {
        const unsigned q = static_cast<unsigned>(x + m_shift), off = q & 63;
        const std::uint64_t* words = row(y) + (q >> 6);
        std::uint64_t v = words[0] >> off;
        if (off > 61) v |= words[1] << (64 - off);
        return static_cast<unsigned>(v & 7u);
    }

    // Bits x to x + 56 (and maybe more) of row y, x at least 0 and at most
    // the width: one unaligned read where bytes hold bits in the words'
    // order.
    static constexpr int kWordFromBits = 57;
    std::uint64_t wordFrom(int x, int y) const {
        const unsigned q = static_cast<unsigned>(x + m_shift);
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(row(y)) + (q >> 3), sizeof v);
            return v >> (q & 7);
        } else {
            const unsigned off = q & 63;
            const std::uint64_t* words = row(y) + (q >> 6);
            return off ? (words[0] >> off) | (words[1] << (64 - off)) : words[0];
        }
    }

    // Where column x lies in every row: the byte from a row's start and the
    // bit in that byte, for the word-at-a-time reads and writes down a
    // column where bytes hold bits in the words' order.
    struct ColumnSpot {
        std::size_t byte;
        unsigned bit;
    };
    static constexpr bool kBytesInWordOrder = std::endian::native == std::endian::little;
    ColumnSpot spot(int x) const {
        const unsigned q = static_cast<unsigned>(x + m_shift);
        return {q >> 3, q & 7};
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(m_words) * 8; }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(m_bits); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(m_bits); }

    // Sets or clears the bits of pattern (at most kWordFromBits of them)
    // from column x of row y on, x at least 0 and within the width with the
    // pattern.
    void setFrom(int x, int y, std::uint64_t pattern) {
        patternFrom(x, y, pattern, [](std::uint64_t& w, std::uint64_t m) { w |= m; });
    }
    void clearFrom(int x, int y, std::uint64_t pattern) {
        patternFrom(x, y, pattern, [](std::uint64_t& w, std::uint64_t m) { w &= ~m; });
    }

    // Whether a bit is set in rows y0 to y1 and columns from to to (all
    // included), from <= to.
    bool anyInBox(int y0, int y1, int from, int to) const {
        const unsigned q0 = static_cast<unsigned>(from + m_shift), q1 = static_cast<unsigned>(to + m_shift);
        const unsigned w0 = q0 >> 6, w1 = q1 >> 6;
        const std::uint64_t head = ~std::uint64_t(0) << (q0 & 63);
        const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (q1 & 63));
        std::uint64_t first = 0, middle = 0, last = 0;
        for (int y = y0; y <= y1; ++y) {
            const std::uint64_t* words = row(y);
            first |= words[w0];
            for (unsigned w = w0 + 1; w < w1; ++w)
                middle |= words[w];
            last |= words[w1];
        }
        return w0 == w1 ? (first & head & tail) != 0 : (first & head) || middle || (last & tail);
    }

    // Columns from to to (both included) of row y, from <= to.
    void clear(int y, int from, int to) {
        apply(y, from, to, [](std::uint64_t& w, std::uint64_t m) { w &= ~m; });
    }
    void set(int y, int from, int to) {
        apply(y, from, to, [](std::uint64_t& w, std::uint64_t m) { w |= m; });
    }

    // The first set bit of row y from column from up to column end
    // (excluded), or -1.
    int firstSet(int y, int from, int end) const {
        if (from >= end) return -1;
        const unsigned q0 = static_cast<unsigned>(from + m_shift), q1 = static_cast<unsigned>(end + m_shift);
        const std::uint64_t* words = row(y);
        unsigned w = q0 >> 6;
        std::uint64_t v = words[w] & (~std::uint64_t(0) << (q0 & 63));
        for (;;) {
            if (v) {
                const unsigned q = (w << 6) + static_cast<unsigned>(std::countr_zero(v));
                return q < q1 ? static_cast<int>(q) - m_shift : -1;
            }
            if (++w > (q1 - 1) >> 6) return -1;
            v = words[w];
        }
    }

private:
    static int rowWords(int w, int shift) { return (shift + w + 63) / 64 + 1; }

    template <typename Op> void patternFrom(int x, int y, std::uint64_t pattern, Op op) {
        const unsigned q = static_cast<unsigned>(x + m_shift);
        if constexpr (std::endian::native == std::endian::little) {
            unsigned char* at = reinterpret_cast<unsigned char*>(row(y)) + (q >> 3);
            std::uint64_t v;
            std::memcpy(&v, at, sizeof v);
            op(v, pattern << (q & 7));
            std::memcpy(at, &v, sizeof v);
        } else {
            const unsigned off = q & 63;
            std::uint64_t* words = row(y) + (q >> 6);
            op(words[0], pattern << off);
            if (off) op(words[1], pattern >> (64 - off));
        }
    }

    template <typename Op> void apply(int y, int from, int to, Op op) {
        const unsigned q0 = static_cast<unsigned>(from + m_shift), q1 = static_cast<unsigned>(to + m_shift);
        std::uint64_t* words = row(y);
        const unsigned w0 = q0 >> 6, w1 = q1 >> 6;
        const std::uint64_t head = ~std::uint64_t(0) << (q0 & 63);
        const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (q1 & 63));
        if (w0 == w1) {
            op(words[w0], head & tail);
            return;
        }
        op(words[w0], head);
        for (unsigned w = w0 + 1; w < w1; ++w)
            op(words[w], ~std::uint64_t(0));
        op(words[w1], tail);
    }

    int m_shift, m_words, m_rows;
    std::uint64_t* m_bits;
};

// The picture with a black margin of r pixels on every side, one bit a
// pixel, set for a figure: work pixel (x + r, y + r) is picture pixel (x, y).
// One more column on the right and two more rows at the bottom, never set,
// make the neighbour reads of the edge test and of the search window safe
// without bounds checks (candidates are never below 1).
class WorkMask {
public:
    // The work picture's size in pixels, the extra column and row included.
    static QSize planeSize(QSize picture, int r) { return picture + QSize(2 * r + 1, 2 * r + 1); }

    // Reads the picture (tracerread.cpp).
    WorkMask(const QImage& picture, int r);

    int width() const { return m_w; }
    int height() const { return m_h; }
    BitPlane& bits() { return m_bits; }
    const BitPlane& bits() const { return m_bits; }

    // What tracing asks of the mask (tracertrace.cpp).

    // A black pixel with a figure pixel among its eight neighbours: a place
    // the outline may run through. x and y are at least 1 and at most the
    // work width and height.
    bool isEdgePixel(int x, int y) const;

    // The edge pixels around p, as isEdgePixel gives them, for a search of
    // radius r (at most kMaxWindowRadius): bit r + 1 + dx of row r + 1 + dy
    // for p + (dx, dy). Nothing changes the mask while a search runs, so
    // one pass over the few words around p serves all its angles. p is at
    // least r + 1 from the top and left sides; the extra column and rows
    // are black on the others, so pixels there come out as no edge.
    static constexpr int kMaxWindowRadius = (BitPlane::kWordFromBits - 3) / 2;
    void edgeWindow(QPoint p, int r, std::uint64_t* rows) const;

    // The window of p made from that of p - (0, dy) in rows, its rows that
    // both share moved and only the others read: a straight side followed
    // down or up moves the window a few rows at a time. dy at most 2r
    // either way.
    void slideEdgeWindow(QPoint p, int r, int dy, std::uint64_t* rows) const;

    // The edge pixels of rows from to to (included) in the columns from
    // left on, as isEdgePixel gives them: bit b of rows[k] for pixel
    // (left + b, from + k). left and from at least 1, the rows at most
    // those an edge window may read.
    // Bits 0 to kStripBits - 1 are right.
    static constexpr int kStripBits = BitPlane::kWordFromBits - 2;
    void edgeStrip(int left, int from, int to, std::uint64_t* rows) const;

    // The first figure pixel in reading order from (x, y) inside the picture
    // area. Pixels before the previous start stay black (the trace only ever
    // paints black), so each scan goes on from where the last one found its
    // start.
    bool findStart(int r, QPoint& from) const;

private:
    // Rows first to last of p's window.
    void edgeWindowRows(QPoint p, int r, int first, int last, std::uint64_t* rows) const;

    int m_w, m_h;
    std::unique_ptr<std::uint64_t[]> m_words;
    BitPlane m_bits;
};

// Paints the figures traced black in the mask (tracerwrite.cpp).
class FigureEraser {
public:
    explicit FigureEraser(WorkMask& mask);
    ~FigureEraser();
    FigureEraser(const FigureEraser&) = delete;
    FigureEraser& operator=(const FigureEraser&) = delete;

    // Paints the newest figure black: the loop that leaves the first point of
    // the trace (the last of points) for the figure's start s = points[start],
    // goes round the figure back to s and returns to the first point. Its
    // inside is filled even-odd, with a band 6 pixels wide along each of its
    // sides, so that the next scan no longer finds the figures traced so far.
    // Even-odd parity adds up loop by loop, so once the earlier loops are
    // black, painting the newest loop alone gives the same mask as painting
    // the whole polygon again. The band is a round pen: a loop that never
    // left its start (a speck no search could go round) still paints a disc
    // there, so every figure found loses at least its start pixel and the
    // trace moves on.
    void erase(std::span<const QPoint> points, std::size_t start);

private:
    class Pen;
    std::unique_ptr<Pen> m_pen;
};

} // namespace vellumo::presentation::zonetools::tracing
