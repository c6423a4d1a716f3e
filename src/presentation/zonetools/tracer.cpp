#include "presentation/zonetools/tracer.h"

#include "shell/pictures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELLUMO_TRACER_AVX2 1
#endif

namespace vellumo::presentation::zonetools {

namespace {

// Set by tests: the mask is built as on a processor without the wider reads.
std::atomic<bool> g_narrowReadsOnly{false};

// The constants of the search rule. The outlines authors already have were
// traced with them, so they stay as they are, single-precision angle step
// included.
constexpr double kPi = 3.141593;
constexpr double kLastAngle = 6.283186;
constexpr double kAngleStep = 0.05;

// std::ceil and std::floor of a value within the range of int, as an int:
// the same numbers, from one truncation and one compare, where the library's
// rounding takes three times the instructions on the fill's and the bands'
// every row.
int ceilToInt(double v) {
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<double>(truncated) < v);
}
int floorToInt(double v) {
    const int truncated = static_cast<int>(v);
    return truncated - (static_cast<double>(truncated) > v);
}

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

// The shift that puts work column r (the picture's first) on a word's first
// bit.
int alignedShift(int r) {
    return (64 - r % 64) % 64;
}

// The picture with a black margin of r pixels on every side, one bit a
// pixel, set for a figure: work pixel (x + r, y + r) is picture pixel (x, y).
// One more column on the right and two more rows at the bottom, never set,
// make the neighbour reads of the edge test and of the search window safe
// without bounds checks (candidates are never below 1).
class WorkMask {
public:
    // The work picture's size in pixels, the extra column and row included.
    static QSize planeSize(QSize picture, int r) { return picture + QSize(2 * r + 1, 2 * r + 1); }
    // One more row, never set, below: the search window reads it.
    static std::size_t words(QSize picture, int r) {
        const QSize size = planeSize(picture, r);
        return BitPlane::words(size.width(), size.height() + 1, alignedShift(r));
    }

    WorkMask(const QImage& picture, int r, std::uint64_t* bits)
        : m_w(picture.width() + 2 * r), m_h(picture.height() + 2 * r),
          m_bits(m_w + 1, m_h + 2, alignedShift(r), bits) {
        // Transparent parts count as black: laid over black, a pixel keeps
        // a colour only when its premultiplied channels do.
        const QImage::Format format = picture.format();
        const bool direct = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
                            format == QImage::Format_ARGB32_Premultiplied;
        const QImage src = direct ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const bool straightAlpha = src.format() == QImage::Format_ARGB32;
        const int pictureW = picture.width(), pictureH = picture.height();
        const int firstWord = (r + m_bits.shift()) / 64;
        for (int y = 0; y <= m_h + 1; ++y) {
            std::uint64_t* out = m_bits.row(y);
            std::memset(out, 0, static_cast<std::size_t>(m_bits.words()) * 8);
            if (y < r || y >= r + pictureH) continue;
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y - r));
            if (!straightAlpha) {
                figureRow(in, out + firstWord, pictureW);
            } else if (!figureRowOpaqueOrClear(in, out + firstWord, pictureW)) {
                // Rare partly transparent pixels: the exact rule, row by row.
                std::memset(out, 0, static_cast<std::size_t>(m_bits.words()) * 8);
                for (int x = 0; x < pictureW; ++x) {
                    const QRgb p = in[x];
                    if ((p & 0x00FFFFFFu) && (p >= 0xFF000000u || (qPremultiply(p) & 0x00FFFFFFu)))
                        out[firstWord + x / 64] |= std::uint64_t(1) << (x % 64);
                }
            }
        }
    }

    int width() const { return m_w; }
    int height() const { return m_h; }

    // A black pixel with a figure pixel among its eight neighbours: a place
    // the outline may run through. x and y are at least 1 and at most the
    // work width and height.
    bool isEdgePixel(int x, int y) const {
        if (x >= m_w || y >= m_h) return false;
        if (m_bits.test(x, y)) return false;
        return (m_bits.threeFrom(x - 1, y - 1) | m_bits.threeFrom(x - 1, y) |
                m_bits.threeFrom(x - 1, y + 1)) != 0;
    }

    // Room for the fill's lists of a large loop: its sides, and the rows.
    void giveFillRoom(std::span<std::uint32_t> sides, std::span<std::uint32_t> rows) {
        m_sideRoom = sides;
        m_rowRoom = rows;
    }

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
    //
    // The way to s and back is one segment gone over twice: its two edges
    // cancel out in the fill, and it only crosses rows above s or s's own
    // row, where every pixel before s is black already (the scan found no
    // figure there). So the fill takes the figure's own loop, and the bands
    // of the way there and back only the rows from s's down, the only ones
    // where they can still blacken a pixel. A figure then costs its own
    // outline and area, however far it lies from the first one.
    void erase(std::span<const QPoint> points, std::size_t start) {
        if (start + 2 >= points.size()) return;
        const QPoint first = points.back();
        const QPoint s = points[start];
        const std::span<const QPoint> figure = points.subspan(start, points.size() - start - 1);
        const auto [left, right] = std::minmax_element(figure.begin(), figure.end(),
                                                       [](QPoint l, QPoint r) { return l.x() < r.x(); });
        const auto [upper, lower] = std::minmax_element(figure.begin(), figure.end(),
                                                        [](QPoint l, QPoint r) { return l.y() < r.y(); });
        const int reach = static_cast<int>(kPenRadius) + 1;
        const int boxTop = std::max(0, upper->y() - reach), boxBottom = std::min(m_h - 1, lower->y() + reach);
        const int boxLeft = std::max(0, left->x() - reach), boxRight = std::min(m_w - 1, right->x() + reach);
        if (figure.size() <= kSmallLoop && boxTop <= boxBottom && boxLeft <= boxRight &&
            boxRight - boxLeft < BitPlane::kWordFromBits) {
            eraseSmallFigure(figure, boxTop, boxBottom, boxLeft, boxRight);
        } else {
            eraseFigure(figure, boxTop, boxBottom, boxLeft, boxRight);
        }
        // Those rows are s's and the pen's radius below (the first point
        // was found before s, so it lies no lower): there the bands reach
        // no further than the pen's radius from the part of the way within
        // that radius above s, and most often find nothing left to paint.
        const int rows = static_cast<int>(kPenRadius), wayX = first.x() - s.x(), wayY = s.y() - first.y();
        const int along =
            wayY == 0 ? std::abs(wayX) : (std::abs(wayX) * std::min(rows, wayY) + wayY - 1) / wayY;
        if (wayY >= 0 && along <= kWayLook) {
            const int from = std::max(0, s.x() - along - reach),
                      to = std::min(m_w - 1, s.x() + along + reach);
            if (!m_bits.anyInBox(s.y(), std::min(m_h - 1, s.y() + rows), from, to)) return;
        }
        paintBand(first, s, s.y());
        paintBand(s, first, s.y());
        paintBand(first, first, s.y());
    }
    static constexpr int kWayLook = 512;

    // The figure's fill and bands, its box given.
    void eraseFigure(std::span<const QPoint> figure, int boxTop, int boxBottom, int boxLeft, int boxRight) {
        fillEvenOdd(figure);
        // Once filled, a figure away from the others mostly leaves nothing
        // for its bands to blacken: one look at the box they lie in spares
        // them all.
        if (boxTop <= boxBottom && boxLeft <= boxRight &&
            m_bits.anyInBox(boxTop, boxBottom, boxLeft, boxRight)) {
            // A narrow figure's box copied a word a row: each band first
            // looks there. The copy only ever has more bits than the mask
            // as the bands go on, so what it finds black is black.
            m_box.clear();
            if (boxRight - boxLeft < BitPlane::kWordFromBits) {
                const std::uint64_t keep = (std::uint64_t(1) << (boxRight - boxLeft + 1)) - 1;
                for (int y = boxTop; y <= boxBottom; ++y)
                    m_box.push_back(m_bits.wordFrom(boxLeft, y) & keep);
                m_boxTop = boxTop;
                m_boxLeft = boxLeft;
            }
            if (!m_box.empty()) {
                for (std::size_t i = 0; i + 1 < figure.size(); ++i) {
                    const QPoint a = figure[i], b = figure[i + 1];
                    if (boxHasBitsNear(a, b)) paintBand(a, b);
                }
            } else {
                paintBandsOfLargeLoop(figure);
            }
        }
    }

    // eraseFigure for a figure of few sides whose box is less than a word
    // wide, as specks, dots and small marks are: the box is copied a word a
    // row, filled and banded there with the same spans, and written back
    // once. Spans never leave the box (the fill stays within the figure's
    // columns, the bands within the pen's radius of them), so the mask ends
    // up as the general way leaves it, without its look at the mask before
    // each step.
    void eraseSmallFigure(std::span<const QPoint> figure, int boxTop, int boxBottom, int boxLeft,
                          int boxRight) {
        const std::uint64_t keep = (std::uint64_t(2) << (boxRight - boxLeft)) - 1;
        m_box.clear();
        for (int y = boxTop; y <= boxBottom; ++y)
            m_box.push_back(m_bits.wordFrom(boxLeft, y) & keep);
        m_boxTop = boxTop;
        m_boxLeft = boxLeft;
        const auto clearInBox = [&](int y, double x0, double x1) {
            int from, to;
            if (!spanColumns(x0, x1, boxLeft, boxRight, from, to)) return;
            m_box[static_cast<std::size_t>(y - boxTop)] &=
                ~(((std::uint64_t(2) << (to - boxLeft)) - 1) & ~((std::uint64_t(1) << (from - boxLeft)) - 1));
        };
        fillSmallLoop(figure, clearInBox);
        // The fill mostly leaves a few pixels in a few rows: a short side's
        // band, whole inside the box, is its stamp cleared on those rows
        // only (on all its rows when they are many), cheaper than any look.
        std::array<std::size_t, kFewRows> rowsLeft;
        std::size_t few = 0;
        bool many = false;
        for (std::size_t k = 0; k < m_box.size(); ++k) {
            if (!m_box[k]) continue;
            if (few == kFewRows) {
                many = true;
                break;
            }
            rowsLeft[few++] = k;
        }
        if (few) {
            const int reach = static_cast<int>(kPenRadius) + 1;
            for (std::size_t i = 0; i + 1 < figure.size(); ++i) {
                const QPoint a = figure[i], b = figure[i + 1];
                if (const BandStamp* stamp = stampOf(a, b)) {
                    const int at = a.x() + stamp->left - boxLeft;
                    if (at >= 0 && a.x() + stamp->left + stamp->width - 1 <= boxRight) {
                        const int first = a.y() + stamp->top - boxTop;
                        // Box row k, when the band has a row there.
                        const auto clear = [&](std::size_t k) {
                            const std::size_t row = k - static_cast<std::size_t>(first);
                            if (static_cast<int>(k) >= first && row < static_cast<std::size_t>(stamp->rows))
                                m_box[k] &= ~(stamp->bits[row] << at);
                        };
                        if (many) {
                            const int last =
                                std::min(static_cast<int>(m_box.size()) - 1, first + stamp->rows - 1);
                            for (int k = std::max(0, first); k <= last; ++k)
                                clear(static_cast<std::size_t>(k));
                        } else {
                            for (std::size_t j = 0; j < few; ++j)
                                clear(rowsLeft[j]);
                        }
                        continue;
                    }
                }
                if (!boxHasBitsNear(a, b)) continue;
                const Capsule band(a, b);
                const int from = std::max(boxLeft, std::min(a.x(), b.x()) - reach);
                const int to = std::min(boxRight, std::max(a.x(), b.x()) + reach);
                const std::uint64_t columns = ((std::uint64_t(2) << (to - boxLeft)) - 1) &
                                              ~((std::uint64_t(1) << (from - boxLeft)) - 1);
                const int rowFrom = std::max(boxTop, band.top()), rowTo = std::min(boxBottom, band.bottom());
                for (int y = rowFrom; y <= rowTo; ++y) {
                    if (!(m_box[static_cast<std::size_t>(y - boxTop)] & columns)) continue;
                    double lo, hi;
                    if (band.span(y, lo, hi)) clearInBox(y, lo, hi);
                }
            }
        }
        for (int y = boxTop; y <= boxBottom; ++y)
            m_bits.clearFrom(boxLeft, y, keep & ~m_box[static_cast<std::size_t>(y - boxTop)]);
    }

    // The edge pixels around p, as isEdgePixel gives them, for a search of
    // radius r (at most kMaxWindowRadius): bit r + 1 + dx of row r + 1 + dy
    // for p + (dx, dy). Nothing changes the mask while a search runs, so
    // one pass over the few words around p serves all its angles. p is at
    // least r + 1 from the top and left sides; the extra column and rows
    // are black on the others, so pixels there come out as no edge.
    static constexpr int kMaxWindowRadius = (BitPlane::kWordFromBits - 3) / 2;
    void edgeWindow(QPoint p, int r, std::uint64_t* rows) const { edgeWindowRows(p, r, 1, 2 * r + 1, rows); }

    // The window of p made from that of p - (0, dy) in rows, its rows that
    // both share moved and only the others read: a straight side followed
    // down or up moves the window a few rows at a time. dy at most 2r
    // either way.
    void slideEdgeWindow(QPoint p, int r, int dy, std::uint64_t* rows) const {
        const int last = 2 * r + 1;
        if (dy > 0) {
            std::memmove(rows + 1, rows + 1 + dy, static_cast<std::size_t>(last - dy) * sizeof *rows);
            edgeWindowRows(p, r, last - dy + 1, last, rows);
        } else if (dy < 0) {
            std::memmove(rows + 1 - dy, rows + 1, static_cast<std::size_t>(last + dy) * sizeof *rows);
            edgeWindowRows(p, r, 1, -dy, rows);
        }
    }

    // Rows first to last of p's window.
    void edgeWindowRows(QPoint p, int r, int first, int last, std::uint64_t* rows) const {
        const int span = 2 * r + 3;
        const std::uint64_t keep = (std::uint64_t(1) << span) - 1;
        const int top = p.y() - r - 1;
        if constexpr (BitPlane::kBytesInWordOrder) {
            const BitPlane::ColumnSpot at = m_bits.spot(p.x() - r - 1);
            const std::size_t stride = m_bits.rowBytes();
            const unsigned char* from =
                m_bits.bytes() + static_cast<std::size_t>(top + first - 1) * stride + at.byte;
            const auto read = [&](const unsigned char* row) {
                std::uint64_t v;
                std::memcpy(&v, row, sizeof v);
                return (v >> at.bit) & keep;
            };
            std::uint64_t above = read(from), here = read(from + stride);
            from += 2 * stride;
            for (int j = first; j <= last; ++j, from += stride) {
                const std::uint64_t below = read(from);
                const std::uint64_t near = above | here | below;
                rows[j] = ~here & (near | near << 1 | near >> 1);
                above = here;
                here = below;
            }
            return;
        }
        std::uint64_t above = m_bits.wordFrom(p.x() - r - 1, top + first - 1) & keep;
        std::uint64_t here = m_bits.wordFrom(p.x() - r - 1, top + first) & keep;
        for (int j = first; j <= last; ++j) {
            const std::uint64_t below = m_bits.wordFrom(p.x() - r - 1, top + j + 1) & keep;
            const std::uint64_t near = above | here | below;
            rows[j] = ~here & (near | near << 1 | near >> 1);
            above = here;
            here = below;
        }
    }

    // The edge pixels of rows from to to (included) in the columns from
    // left on, as isEdgePixel gives them: bit b of rows[k] for pixel
    // (left + b, from + k). left and from at least 1, the rows at most
    // those an edge window may read.
    // Bits 0 to kStripBits - 1 are right.
    static constexpr int kStripBits = BitPlane::kWordFromBits - 2;
    void edgeStrip(int left, int from, int to, std::uint64_t* rows) const {
        constexpr std::uint64_t keep = (std::uint64_t(1) << BitPlane::kWordFromBits) - 1;
        std::uint64_t above = m_bits.wordFrom(left - 1, from - 1) & keep;
        std::uint64_t here = m_bits.wordFrom(left - 1, from) & keep;
        for (int y = from; y <= to; ++y) {
            const std::uint64_t below = m_bits.wordFrom(left - 1, y + 1) & keep;
            const std::uint64_t near = above | here | below;
            // From left - 1: one bit down puts column left on bit 0.
            rows[y - from] = (~here & (near | near << 1 | near >> 1)) >> 1;
            above = here;
            here = below;
        }
    }

    // The first figure pixel in reading order from (x, y) inside the picture
    // area. Pixels before the previous start stay black (the trace only ever
    // paints black), so each scan goes on from where the last one found its
    // start.
    bool findStart(int r, QPoint& from) const {
        for (int y = from.y(); y < m_h - r; ++y) {
            const int x = m_bits.firstSet(y, y == from.y() ? from.x() : r, m_w - r);
            if (x >= 0) {
                from = QPoint(x, y);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr double kPenRadius = 3; // a pen 6 pixels wide
    static constexpr double kEpsilon = 1e-9;

    // A side of a loop to fill.
    struct Edge {
        int top, bottom; // rows top..bottom - 1
        double x, slope; // x at row top, and per row
    };

#if defined(__SSE2__)
    // The word of 64 pixels from in: figure(4 pixels) gives all ones in the
    // lane of each figure pixel. The lanes are narrowed to a byte each, 16
    // pixels to one mask.
    template <typename Figure> static std::uint64_t figureWord(const QRgb* in, Figure figure) {
        std::uint64_t word = 0;
        for (int i = 0; i < 64; i += 16) {
            const auto* v = reinterpret_cast<const __m128i*>(in + i);
            const __m128i low = _mm_packs_epi32(figure(_mm_loadu_si128(v)), figure(_mm_loadu_si128(v + 1)));
            const __m128i high =
                _mm_packs_epi32(figure(_mm_loadu_si128(v + 2)), figure(_mm_loadu_si128(v + 3)));
            word |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))))
                    << i;
        }
        return word;
    }
#endif

#if defined(VELLUMO_TRACER_AVX2)
    // The mask of a large picture is made at the speed its pixels are read
    // when eight of them are looked at in one go, as most processors can.
    static bool hasAvx2() {
        static const bool has = __builtin_cpu_supports("avx2");
        return has && !g_narrowReadsOnly.load(std::memory_order_relaxed);
    }

    // The words of a row of w pixels, eight pixels to one test: test(8
    // pixels, whole) gives the bits of the figure pixels. The last word's
    // pixels beyond the row are never read, and read as clear.
    template <typename Test>
    __attribute__((target("avx2"), always_inline)) static void wordsAvx2(const QRgb* in, std::uint64_t* out,
                                                                         int w, Test test) {
        int x = 0;
        for (; x + 64 <= w; x += 64) {
            std::uint64_t word = 0;
            for (int i = 0; i < 64; i += 8)
                word |= std::uint64_t(test(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + i))))
                        << i;
            out[x / 64] = word;
        }
        if (x == w) return;
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        std::uint64_t word = 0;
        for (int i = 0; x + i < w; i += 8) {
            const __m256i read = _mm256_cmpgt_epi32(_mm256_set1_epi32(w - x - i), lanes);
            word |= std::uint64_t(test(_mm256_maskload_epi32(reinterpret_cast<const int*>(in + x + i), read)))
                    << i;
        }
        out[x / 64] = word;
    }

    // figureRow and figureRowOpaqueOrClear, whole.
    __attribute__((target("avx2"))) static void figureWordsAvx2(const QRgb* in, std::uint64_t* out, int w) {
        const __m256i zero = _mm256_setzero_si256();
        wordsAvx2(
            in, out, w, [&](__m256i p) __attribute__((target("avx2"))) {
                const __m256i black = _mm256_cmpeq_epi32(_mm256_slli_epi32(p, 8), zero);
                return ~_mm256_movemask_ps(_mm256_castsi256_ps(black)) & 0xFF;
            });
    }
    __attribute__((target("avx2"))) static void opaqueOrClearWordsAvx2(const QRgb* in, std::uint64_t* out,
                                                                       int w, bool& partial) {
        const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        const __m256i black = _mm256_set1_epi32(0x7F000000);
        const __m256i alphaOne = _mm256_set1_epi32(0x01000000);
        __m256i alphas = _mm256_setzero_si256();
        wordsAvx2(
            in, out, w, [&](__m256i p) __attribute__((target("avx2"))) {
                alphas = _mm256_or_si256(alphas, _mm256_add_epi8(p, alphaOne));
                const __m256i figure = _mm256_cmpgt_epi32(_mm256_xor_si256(p, flip), black);
                return _mm256_movemask_ps(_mm256_castsi256_ps(figure)) & 0xFF;
            });
        partial = !_mm256_testz_si256(alphas, _mm256_set1_epi32(static_cast<int>(0xFE000000u)));
    }
#endif

    // Premultiplied or opaque pixels: a figure wherever a colour channel is
    // not 0, 64 pixels a word.
    static void figureRow(const QRgb* in, std::uint64_t* out, int w) {
        int x = 0;
#if defined(VELLUMO_TRACER_AVX2)
        if (hasAvx2()) {
            figureWordsAvx2(in, out, w);
            return;
        }
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
        const auto figure = [&](__m128i p) {
            return _mm_xor_si128(_mm_cmpeq_epi32(_mm_slli_epi32(p, 8), zero), ones);
        };
        for (; x + 64 <= w; x += 64)
            out[x / 64] = figureWord(in + x, figure);
#endif
        for (; x < w; ++x)
            out[x / 64] |= std::uint64_t((in[x] & 0x00FFFFFFu) != 0) << (x % 64);
    }

    // Straight alpha, when every pixel of the row is wholly opaque or wholly
    // clear (as a cut-out's are): a colour counts only with full alpha.
    // False when some pixel is partly transparent.
    static bool figureRowOpaqueOrClear(const QRgb* in, std::uint64_t* out, int w) {
        int x = 0;
        bool partial = false;
#if defined(VELLUMO_TRACER_AVX2)
        if (hasAvx2()) {
            opaqueOrClearWordsAvx2(in, out, w, partial);
            return !partial;
        }
#endif
#if defined(__SSE2__)
        // A figure pixel is above 0xFF000000 (full alpha, a colour), compared
        // signed once the top bit is flipped. Alpha plus one, byte-wise, is
        // 0 or 1 for wholly clear or opaque pixels: any higher bit in those
        // bytes means a partly transparent one.
        const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
        const __m128i black = _mm_set1_epi32(0x7F000000);
        const __m128i alphaOne = _mm_set1_epi32(0x01000000);
        __m128i alphas = _mm_setzero_si128();
        const auto figure = [&](__m128i p) {
            alphas = _mm_or_si128(alphas, _mm_add_epi8(p, alphaOne));
            return _mm_cmpgt_epi32(_mm_xor_si128(p, flip), black);
        };
        for (; x + 64 <= w; x += 64)
            out[x / 64] = figureWord(in + x, figure);
        partial = partial || _mm_movemask_epi8(_mm_cmpeq_epi32(
                                 _mm_and_si128(alphas, _mm_set1_epi32(static_cast<int>(0xFE000000u))),
                                 _mm_setzero_si128())) != 0xFFFF;
#endif
        for (; x < w; ++x) {
            const QRgb p = in[x];
            const std::uint32_t alpha = p >> 24;
            partial = partial || alpha - 1u < 254u;
            out[x / 64] |= std::uint64_t(alpha == 255u && (p & 0x00FFFFFFu) != 0) << (x % 64);
        }
        return !partial;
    }

    // Black from column x0 to x1 of row y, both included, kept inside the
    // work picture.
    void paintSpan(int y, double x0, double x1) {
        if (y < 0 || y >= m_h) return;
        int from, to;
        if (spanColumns(x0, x1, 0, m_w - 1, from, to)) m_bits.clear(y, from, to);
    }
    // The columns from x0 to x1 as a row's span covers them, kept within
    // low and high; false when there are none.
    static bool spanColumns(double x0, double x1, int low, int high, int& from, int& to) {
        from = std::max(low, ceilToInt(x0 - kEpsilon));
        to = std::min(high, floorToInt(x1 + kEpsilon));
        return from <= to;
    }
    static constexpr int kNoLimit = std::numeric_limits<int>::max();
    static Edge edgeOf(std::span<const QPoint> loop, std::size_t i) {
        QPoint a = loop[i], b = loop[i + 1 < loop.size() ? i + 1 : 0];
        if (a.y() > b.y()) std::swap(a, b);
        const double slope = double(b.x() - a.x()) / (b.y() - a.y());
        return Edge{a.y(), b.y(), double(a.x()), slope};
    }
    // The even-odd inside of a loop of at most kSmallLoop sides, each row's
    // spans to paint(y, x0, x1): the sides sorted by insertion, each row's
    // crossings straight from the sides crossing it.
    template <typename Paint> void fillSmallLoop(std::span<const QPoint> loop, Paint paint) const {
        const std::size_t n = loop.size();
        const auto [minY, maxY] =
            std::minmax_element(loop.begin(), loop.end(), [](QPoint l, QPoint r) { return l.y() < r.y(); });
        const int top = minY->y();
        std::array<Edge, kSmallLoop> edges;
        std::size_t sides = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (loop[i].y() == loop[i + 1 < n ? i + 1 : 0].y()) continue;
            const Edge e = edgeOf(loop, i);
            std::size_t j = sides++;
            for (; j > 0 && edges[j - 1].top > e.top; --j)
                edges[j] = edges[j - 1];
            edges[j] = e;
        }
        // The sides crossing the row: those that start on it are added and
        // those that have ended dropped, so a row looks at its few only.
        std::array<std::uint8_t, kSmallLoop> live;
        std::size_t lives = 0, next = 0;
        std::array<double, kSmallLoop> xs;
        for (int y = std::max(0, top); y < m_h && y <= maxY->y(); ++y) {
            for (; next < sides && edges[next].top <= y; ++next)
                live[lives++] = static_cast<std::uint8_t>(next);
            std::size_t count = 0, kept = 0;
            for (std::size_t k = 0; k < lives; ++k) {
                const Edge& e = edges[live[k]];
                if (e.bottom <= y) continue;
                live[kept++] = live[k];
                const double x = e.x + (y - e.top) * e.slope;
                std::size_t j = count++;
                for (; j > 0 && xs[j - 1] > x; --j)
                    xs[j] = xs[j - 1];
                xs[j] = x;
            }
            lives = kept;
            for (std::size_t i = 0; i + 1 < count; i += 2)
                paint(y, xs[i], xs[i + 1]);
        }
    }
    // The even-odd inside of a closed polygon, pixel centres at the vertices'
    // whole coordinates, row by row over the edges that cross the row.
    void fillEvenOdd(std::span<const QPoint> loop) {
        const std::size_t n = loop.size();
        // The sides are taken in the order of their top rows, a large loop's
        // counted row by row over the loop's own rows: a figure costs its
        // outline and height, not the picture's.
        const auto [minY, maxY] =
            std::minmax_element(loop.begin(), loop.end(), [](QPoint l, QPoint r) { return l.y() < r.y(); });
        const int top = minY->y();
        if (n <= kSmallLoop) {
            fillSmallLoop(loop, [this](int y, double x0, double x1) { paintSpan(y, x0, x1); });
            return;
        }
        // An upright side that goes on the way the one before went is one
        // edge with it: every row between crosses the same column, the same
        // number of times, so the spans do not change. The long straight
        // sides a trace leaves in steps then cost one edge each.
        const auto after = [n](std::size_t i) { return i + 1 < n ? i + 1 : 0; };
        const auto goesOn = [loop, n, after](std::size_t i) {
            const QPoint a = loop[i], b = loop[after(i)], before = loop[i ? i - 1 : n - 1];
            return a.x() == b.x() && before.x() == a.x() &&
                   (a.y() < b.y() ? before.y() < a.y() : before.y() > a.y());
        };
        // The rows of the edge from side i on, with the upright sides that
        // go on from it, and the side after them (n past the last). A side
        // of no length ends the run: the side after it starts an edge.
        const auto rowsFrom = [loop, n, after](std::size_t i, int& top, int& bottom, std::size_t& following) {
            const QPoint a = loop[i];
            QPoint b = loop[after(i)];
            top = std::min(a.y(), b.y());
            bottom = std::max(a.y(), b.y());
            following = i + 1;
            if (a.x() != b.x()) return;
            const bool down = a.y() < b.y();
            for (std::size_t k = after(i); k != i; k = after(k)) {
                const QPoint c = loop[after(k)];
                if (c.x() != a.x() || (down ? c.y() <= b.y() : c.y() >= b.y())) break;
                b = c;
                following = k > i ? k + 1 : n;
            }
            top = std::min(top, b.y());
            bottom = std::max(bottom, b.y());
        };
        const auto edgeFrom = [loop, &rowsFrom](std::size_t i) {
            Edge e = WorkMask::edgeOf(loop, i);
            std::size_t following;
            if (e.slope == 0) rowsFrom(i, e.top, e.bottom, following);
            return e;
        };
        // Each edge's first side and top row to visit(side, row), the sides
        // that go on from it passed over.
        const auto forEachEdge = [loop, n, after, &goesOn, &rowsFrom](auto visit) {
            for (std::size_t i = 0, following; i < n; i = following) {
                following = i + 1;
                if (loop[i].y() == loop[after(i)].y() || goesOn(i)) continue;
                int edgeTop, edgeBottom;
                rowsFrom(i, edgeTop, edgeBottom, following);
                visit(i, edgeTop);
            }
        };
        // Counted row by row, in the room the trace gives while the loop
        // fits: after this, ends[k] is where the sides of row top + k end.
        const std::size_t rows = static_cast<std::size_t>(maxY->y() - top + 1);
        std::uint32_t* ends = m_rowRoom.data();
        if (rows + 1 > m_rowRoom.size()) {
            m_rowSpill.resize(rows + 1);
            ends = m_rowSpill.data();
        }
        std::fill_n(ends, rows + 1, 0);
        forEachEdge([&](std::size_t, int row) { ++ends[static_cast<std::size_t>(row - top + 1)]; });
        for (std::size_t k = 1; k <= rows; ++k)
            ends[k] += ends[k - 1];
        const std::size_t count = ends[rows];
        if (count == 0) return;
        std::uint32_t* order = m_sideRoom.data();
        if (count > m_sideRoom.size()) {
            m_sideSpill.resize(count);
            order = m_sideSpill.data();
        }
        forEachEdge([&](std::size_t i, int row) {
            order[ends[static_cast<std::size_t>(row - top)]++] = static_cast<std::uint32_t>(i);
        });
        std::vector<Edge>& active = m_active;
        std::vector<double>& crossings = m_crossings;
        std::vector<Edge>& fresh = m_fresh;
        active.clear();
        std::size_t next = 0;
        // While no edge starts or ends and every one is upright, a row's
        // crossings are the row before's: its spans, kept a word at a time,
        // are cleared again as they are.
        bool upright = false;
        int firstEnd = std::numeric_limits<int>::max();
        FillRow& kept = m_kept;
        kept.made = false;
        for (int y = std::max(0, top); y < m_h && y <= maxY->y(); ++y) {
            const std::size_t end = ends[static_cast<std::size_t>(y - top)];
            if (upright && next == end && y < firstEnd) {
                if (active.empty()) {
                    if (next == count) break;
                    continue;
                }
                if (!kept.made) keepFillRow(crossings, kept);
                clearFillRow(y, kept);
                continue;
            }
            kept.made = false;
            // The edges still going on stay in the order of their last
            // crossings, so that each row's are nearly in order already: an
            // insertion sort of edges and crossings together, dropping the
            // edges that have ended, then costs about one pass. The edges
            // starting on the row, sorted apart, are merged in.
            crossings.resize(active.size());
            std::size_t going = 0;
            upright = true;
            firstEnd = std::numeric_limits<int>::max();
            for (std::size_t i = 0; i < active.size(); ++i) {
                const Edge e = active[i];
                if (e.bottom <= y) continue;
                const double x = e.x + (y - e.top) * e.slope;
                upright = upright && e.slope == 0;
                firstEnd = std::min(firstEnd, e.bottom);
                std::size_t j = going++;
                for (; j > 0 && crossings[j - 1] > x; --j) {
                    active[j] = active[j - 1];
                    crossings[j] = crossings[j - 1];
                }
                active[j] = e;
                crossings[j] = x;
            }
            active.resize(going);
            crossings.resize(going);
            if (going == 0 && next == end) {
                if (next == count) break;
                continue;
            }
            if (next < end) {
                fresh.clear();
                for (; next < end; ++next) {
                    // Along the loop the sides of a row mostly come in order.
                    const Edge e = edgeFrom(order[next]);
                    upright = upright && e.slope == 0;
                    firstEnd = std::min(firstEnd, e.bottom);
                    std::size_t j = fresh.size();
                    fresh.push_back(e);
                    for (; j > 0 && fresh[j - 1].x > e.x; --j)
                        fresh[j] = fresh[j - 1];
                    fresh[j] = e;
                }
                const std::size_t old = active.size();
                active.resize(old + fresh.size());
                crossings.resize(old + fresh.size());
                // From the back, so that nothing is overwritten before it is
                // moved.
                std::size_t i = old, k = fresh.size(), to = active.size();
                while (k > 0) {
                    if (i > 0 && crossings[i - 1] > fresh[k - 1].x) {
                        --i;
                        active[--to] = active[i];
                        crossings[to] = crossings[i];
                    } else {
                        --k;
                        active[--to] = fresh[k];
                        crossings[to] = fresh[k].x;
                    }
                }
            }
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                paintSpan(y, crossings[i], crossings[i + 1]);
        }
    }

    // A row's fill spans kept for the rows that repeat them: their columns,
    // and when they lie close together, as bits (words first to last of a
    // row, the only ones m_fillRow has set) to clear a word at a time.
    struct FillRow {
        bool made = false, asBits = false;
        int first = 0, last = -1;
    };
    void keepFillRow(const std::vector<double>& crossings, FillRow& kept) {
        m_fillSpans.clear();
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int from, to;
            if (spanColumns(crossings[i], crossings[i + 1], 0, m_w - 1, from, to))
                m_fillSpans.push_back({from, to});
        }
        const std::size_t words = static_cast<std::size_t>(m_bits.words());
        if (m_fillRow.size() < words) m_fillRow.assign(words, 0);
        std::fill(m_fillRow.begin() + kept.first, m_fillRow.begin() + std::max(kept.first, kept.last + 1), 0);
        kept = FillRow{true, false, 0, -1};
        if (m_fillSpans.empty()) return;
        const int first = (m_fillSpans.front().from + m_bits.shift()) / 64;
        const int last = (m_fillSpans.back().to + m_bits.shift()) / 64;
        // Far apart, the spans are cleared one by one rather than every
        // word between them.
        if (static_cast<std::size_t>(last - first + 1) > 2 * m_fillSpans.size() + 2) return;
        BitPlane row(m_w + 1, 1, m_bits.shift(), m_fillRow.data());
        for (const Span& span : m_fillSpans)
            row.set(0, span.from, span.to);
        kept = FillRow{true, true, first, last};
    }
    void clearFillRow(int y, const FillRow& kept) {
        if (!kept.asBits) {
            for (const Span& span : m_fillSpans)
                m_bits.clear(y, span.from, span.to);
            return;
        }
        std::uint64_t* words = m_bits.row(y);
        for (int w = kept.first; w <= kept.last; ++w)
            words[w] &= ~m_fillRow[static_cast<std::size_t>(w)];
    }

    // Every pixel within the pen's radius of the segment a-b: on each row,
    // the union of what the end discs and the swept rectangle give, one
    // span.
    class Capsule {
    public:
        Capsule(QPoint a, QPoint b)
            : m_a(a), m_b(b), m_dx(b.x() - a.x()), m_dy(b.y() - a.y()),
              m_length(std::sqrt(m_dx * m_dx + m_dy * m_dy)) {}

        int top() const { return floorToInt(std::min(m_a.y(), m_b.y()) - kPenRadius); }
        int bottom() const { return ceilToInt(std::max(m_a.y(), m_b.y()) + kPenRadius); }

        // The span of row y, false when the row has none.
        bool span(int y, double& lo, double& hi) const {
            const double r = kPenRadius;
            const QPoint a = m_a;
            const double dx = m_dx, dy = m_dy, length = m_length;
            lo = std::numeric_limits<double>::infinity();
            hi = -lo;
            const auto disc = [&](QPoint c) {
                const double h = r * r - double(y - c.y()) * (y - c.y());
                if (h < 0) return;
                const double w = std::sqrt(h);
                lo = std::min(lo, c.x() - w);
                hi = std::max(hi, c.x() + w);
            };
            disc(a);
            disc(m_b);
            if (length > 0) {
                // 0 <= (p - a).u <= length and |(p - a).n| <= r, each an
                // interval of x on this row.
                const double ux = dx / length, uy = dy / length;
                const double ry = y - a.y();
                double from = -std::numeric_limits<double>::infinity(), to = -from;
                const auto within = [&](double cx, double constant, double min, double max) {
                    // min <= cx * (x - a.x) + constant <= max
                    if (std::abs(cx) < kEpsilon) {
                        if (constant < min - kEpsilon || constant > max + kEpsilon) to = from - 1;
                        return;
                    }
                    double l = (min - constant) / cx, h = (max - constant) / cx;
                    if (l > h) std::swap(l, h);
                    from = std::max(from, a.x() + l);
                    to = std::min(to, a.x() + h);
                };
                within(ux, ry * uy, 0, length);
                within(-uy, ry * ux, -r, r);
                if (from <= to) {
                    lo = std::min(lo, from);
                    hi = std::max(hi, to);
                }
            }
            return lo <= hi;
        }

    private:
        QPoint m_a, m_b;
        double m_dx, m_dy, m_length;
    };

    // The band of a short segment has the same pixels wherever the segment
    // lies: each row's span is the column of the segment's first end plus
    // offsets that depend only on the segment's steps and on the row's
    // distance to that end. The last addition rounds far inside the
    // epsilon, as a test over every column a picture can have shows. So
    // such a band is worked out once a trace, as rows of bits from the
    // column of its bit 0, and cleared a word a row.
    static constexpr int kStampSteps = 8; // the longest steps either way
    static constexpr int kStampRows = kStampSteps + 2 * static_cast<int>(kPenRadius) + 1;
    struct BandStamp {
        int top = 0, left = 0;   // row and column of the first bits, from the first end
        int rows = 0, width = 0; // 0 rows: not yet made
        std::array<std::uint64_t, kStampRows> bits{};
    };
    static BandStamp makeStamp(int dx, int dy) {
        const Capsule band(QPoint(0, 0), QPoint(dx, dy));
        BandStamp stamp;
        stamp.top = band.top();
        stamp.rows = band.bottom() - band.top() + 1;
        stamp.left = std::min(0, dx) - static_cast<int>(kPenRadius);
        stamp.width = std::abs(dx) + 2 * static_cast<int>(kPenRadius) + 1;
        for (int k = 0; k < stamp.rows; ++k) {
            double lo, hi;
            int from, to;
            if (band.span(stamp.top + k, lo, hi) && spanColumns(lo, hi, -kNoLimit, kNoLimit, from, to))
                stamp.bits[static_cast<std::size_t>(k)] = ((std::uint64_t(2) << (to - stamp.left)) - 1) &
                                                          ~((std::uint64_t(1) << (from - stamp.left)) - 1);
        }
        return stamp;
    }
    // The stamp of the band along a-b, or null when its steps are longer.
    const BandStamp* stampOf(QPoint a, QPoint b) {
        const int dx = b.x() - a.x(), dy = b.y() - a.y();
        if (std::abs(dx) > kStampSteps || std::abs(dy) > kStampSteps) return nullptr;
        constexpr int side = 2 * kStampSteps + 1;
        if (m_stamps.empty()) m_stamps.resize(side * side);
        BandStamp& stamp = m_stamps[static_cast<std::size_t>((dy + kStampSteps) * side + dx + kStampSteps)];
        if (stamp.rows == 0) stamp = makeStamp(dx, dy);
        return &stamp;
    }
    std::vector<BandStamp> m_stamps;
    friend std::vector<PenSpan> zonetools::TracePenBand(QPoint a, QPoint b, bool stamped);

    // Every pixel within the pen's radius of the segment a-b (a disc when a
    // and b are the same point), in the rows from firstRow down. Each row of
    // that capsule is one span: the union of what the end discs and the
    // swept rectangle give on it.
    void paintBand(QPoint a, QPoint b, int firstRow = 0) {
        const double r = kPenRadius;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const int top = floorToInt(std::min(a.y(), b.y()) - r);
        const int bottom = ceilToInt(std::max(a.y(), b.y()) + r);
        // Most of a band lies on pixels the fill or the bands before have
        // blackened already: a row whose whole reach is black is left alone.
        int reachFrom = std::max(0, std::min(a.x(), b.x()) - static_cast<int>(r) - 1);
        int reachTo = std::min(m_w - 1, std::max(a.x(), b.x()) + static_cast<int>(r) + 1);
        if (reachFrom > reachTo) return;
        const int rowFrom = std::max({0, top, firstRow}), rowTo = std::min(m_h - 1, bottom);
        if (rowFrom > rowTo) return;
        const int minY = std::min(a.y(), b.y()), maxY = std::max(a.y(), b.y());
        const double perRow = dy != 0 ? dx / dy : 0;
        const auto xAt = [&](double y) {
            return a.x() + (std::clamp(y, double(minY), double(maxY)) - a.y()) * perRow;
        };
        // The columns the rows painted can reach: the segment's columns over
        // the rows within the pen's radius of them, widened by the radius
        // and a pixel more. The long way to a figure and back is painted
        // only from its end down, a few rows far narrower than its reach.
        const auto narrow = [&](int fromRow, int toRow, int& from, int& to) {
            if (dy == 0) return;
            const double x0 = xAt(fromRow - r), x1 = xAt(toRow + r);
            from = std::max(from, floorToInt(std::min(x0, x1) - r) - 1);
            to = std::min(to, ceilToInt(std::max(x0, x1) + r) + 1);
        };
        if (reachTo - reachFrom > 128) narrow(rowFrom, rowTo, reachFrom, reachTo);
        // Still wide, each row gets its own.
        const bool wide = reachTo - reachFrom > 128;
        if (reachFrom > reachTo || (!wide && !m_bits.anyInBox(rowFrom, rowTo, reachFrom, reachTo))) return;
        if (const BandStamp* stamp = stampOf(a, b)) {
            const int left = a.x() + stamp->left;
            if (left >= 0 && left + stamp->width <= m_w) {
                const int first = a.y() + stamp->top;
                for (int y = rowFrom; y <= rowTo; ++y)
                    m_bits.clearFrom(left, y, stamp->bits[static_cast<std::size_t>(y - first)]);
                return;
            }
        }
        const Capsule band(a, b);
        // A reach of one word is tested with one read.
        const bool oneWord = reachTo - reachFrom < BitPlane::kWordFromBits;
        const std::uint64_t reachBits = oneWord ? (std::uint64_t(2) << (reachTo - reachFrom)) - 1 : 0;
        for (int y = rowFrom; y <= rowTo; ++y) {
            int from = reachFrom, to = reachTo;
            if (wide) narrow(y, y, from, to);
            if (oneWord ? !(m_bits.wordFrom(reachFrom, y) & reachBits)
                        : from > to || !m_bits.anyInBox(y, y, from, to))
                continue;
            double lo, hi;
            if (band.span(y, lo, hi)) paintSpan(y, lo, hi);
        }
    }

    // The bands along a large figure's loop. Once its inside is filled,
    // nearly every band of a large figure finds its reach black already:
    // the bands are looked at in runs of neighbouring sides, one look at
    // the box the run's reach lies in for all of them. Bands only ever
    // blacken, so a run whose box is black paints nothing, and the bands
    // of a run that has bits are painted one by one, in order, as before.
    void paintBandsOfLargeLoop(std::span<const QPoint> figure) {
        // A run's box at most this many pixels either way, so that its
        // look costs no more than the bands' own looks would.
        constexpr int kRunSpan = 48;
        constexpr std::size_t kRunSides = 16;
        const int reach = static_cast<int>(kPenRadius) + 1;
        std::size_t i = 0;
        while (i + 1 < figure.size()) {
            int left = figure[i].x(), right = left, top = figure[i].y(), bottom = top;
            std::size_t end = i + 1; // the run is the sides from i to end - 1
            for (; end < figure.size() && end - i <= kRunSides; ++end) {
                const QPoint p = figure[end];
                const int l = std::min(left, p.x()), r = std::max(right, p.x());
                const int t = std::min(top, p.y()), b = std::max(bottom, p.y());
                if (end > i + 1 && (r - l > kRunSpan || b - t > kRunSpan)) break;
                left = l;
                right = r;
                top = t;
                bottom = b;
            }
            const int boxTop = std::max(0, top - reach), boxBottom = std::min(m_h - 1, bottom + reach);
            const int boxLeft = std::max(0, left - reach), boxRight = std::min(m_w - 1, right + reach);
            if (boxTop <= boxBottom && boxLeft <= boxRight &&
                m_bits.anyInBox(boxTop, boxBottom, boxLeft, boxRight)) {
                for (std::size_t k = i; k + 1 < end; ++k)
                    paintBand(figure[k], figure[k + 1]);
            }
            i = end - 1;
        }
    }

    // Whether the box copy has a bit within the pen's reach of the segment
    // a-b, both inside the box.
    bool boxHasBitsNear(QPoint a, QPoint b) const {
        const int reach = static_cast<int>(kPenRadius) + 1;
        const int from = std::max(0, std::min(a.x(), b.x()) - reach - m_boxLeft);
        const int to = std::min(BitPlane::kWordFromBits - 1, std::max(a.x(), b.x()) + reach - m_boxLeft);
        const std::uint64_t columns = ((std::uint64_t(2) << to) - 1) & ~((std::uint64_t(1) << from) - 1);
        const int top = std::max(0, std::min(a.y(), b.y()) - reach - m_boxTop);
        const int bottom =
            std::min(static_cast<int>(m_box.size()) - 1, std::max(a.y(), b.y()) + reach - m_boxTop);
        std::uint64_t bits = 0;
        for (int y = top; y <= bottom; ++y)
            bits |= m_box[static_cast<std::size_t>(y)];
        return (bits & columns) != 0;
    }

    std::vector<std::uint64_t> m_box;
    int m_boxTop = 0, m_boxLeft = 0;

    static constexpr std::size_t kSmallLoop = 32;
    static constexpr std::size_t kFewRows = 8;

    // The fill's lists, kept from one figure to the next.
    // A large loop's sides by top row, and where each row's end, in the
    // room given or in vectors beyond it.
    std::span<std::uint32_t> m_sideRoom, m_rowRoom;
    std::vector<std::uint32_t> m_sideSpill, m_rowSpill;
    std::vector<Edge> m_active, m_fresh;
    std::vector<double> m_crossings;
    struct Span {
        int from, to;
    };
    std::vector<Span> m_fillSpans;
    std::vector<std::uint64_t> m_fillRow;
    FillRow m_kept;

    int m_w, m_h;
    BitPlane m_bits;
};

// The first whole number whose square root, as the search works out the
// distance between two pixels, is not under the spacing. sqrt is correctly
// rounded, so it never decreases: two pixels lie closer than the spacing
// exactly when their squared distance is below this, and the test needs no
// root.
long long closeSquaredDistance(double spacing) {
    long long limit = 0;
    while (std::sqrt(static_cast<double>(limit)) < spacing)
        ++limit;
    return limit;
}

long long squaredDistance(QPoint a, QPoint b) {
    const long long dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Where a search may no longer stop: every pixel closer than the spacing
// distance to a listed point, marked as each point is listed, so that the
// test is one bit. The disc of a point holds the whole offsets whose
// distance, worked out as the search does, is under the spacing. Small
// discs go in tiles of 8x8 pixels, a word each: a disc covers at most 3x3
// of them, whose patterns only depend on where it starts in its tile, where
// a plane of rows takes a write in each of the disc's rows. Larger discs go
// in rows, many tiles wide.
class TakenPlane {
public:
    static std::size_t words(int w, int h) {
        return std::max(static_cast<std::size_t>(tiles(w)) * static_cast<std::size_t>(tiles(h)),
                        BitPlane::words(w, h, 0));
    }

    TakenPlane(int w, int h, double spacing, std::uint64_t* bits)
        : m_w(w), m_h(h), m_across(tiles(w)), m_down(tiles(h)), m_tiles(bits), m_rows(w, h, 0, bits) {
        const int limit = static_cast<int>(closeSquaredDistance(spacing));
        for (int dy = 0; dy * dy < limit; ++dy) {
            int half = 0;
            while ((half + 1) * (half + 1) + dy * dy < limit)
                ++half;
            m_halfWidths.push_back(half);
        }
        const int reach = static_cast<int>(m_halfWidths.size()) - 1;
        m_span = (2 * reach + 15) / 8;
        if (m_span <= 3 && limit < kTiledLimits) {
            std::memset(m_tiles, 0,
                        static_cast<std::size_t>(m_across) * static_cast<std::size_t>(m_down) *
                            sizeof(std::uint64_t));
            m_discs = sharedDiscs(limit);
            return;
        }
        m_rows.clearAll();
        if (2 * reach + 1 <= BitPlane::kWordFromBits) {
            for (int dy = -reach; dy <= reach; ++dy) {
                const int half = m_halfWidths[static_cast<std::size_t>(std::abs(dy))];
                m_patterns.push_back(((std::uint64_t(1) << (2 * half + 1)) - 1) << (reach - half));
            }
        }
    }

    void add(QPoint p) {
        if (m_discs)
            addToTiles(p);
        else
            addToRows(p);
    }

    // c inside the plane.
    bool taken(QPoint c) const {
        if (!m_discs) return m_rows.test(c.x(), c.y());
        return (*tile(c.x(), c.y()) >> (c.y() % 8 * 8 + c.x() % 8)) & 1u;
    }

private:
    // The limits of the discs up to 3 tiles a side: at most 8 pixels from
    // the centre.
    static constexpr int kTiledLimits = 82;

    static int tiles(int pixels) { return (pixels + 7) / 8 + 1; }

    // The disc's words by where its box starts in a tile (y * 8 + x), made
    // once for the process for each limit: a trace of a small picture
    // would spend more on them than on its outline. Never freed, as the
    // angle runs.
    const std::uint64_t* sharedDiscs(int limit) const {
        struct Store {
            std::array<std::once_flag, kTiledLimits> made;
            std::array<std::vector<std::uint64_t>, kTiledLimits> discs;
        };
        static Store* const store = new Store;
        const std::size_t at = static_cast<std::size_t>(limit);
        std::call_once(store->made[at], [&] {
            const int reach = static_cast<int>(m_halfWidths.size()) - 1;
            const std::size_t span = static_cast<std::size_t>(m_span);
            std::vector<std::uint64_t>& discs = store->discs[at];
            discs.assign(64 * span * span, 0);
            for (int start = 0; start < 64; ++start) {
                std::uint64_t* disc = discs.data() + static_cast<std::size_t>(start) * span * span;
                const int x = start % 8 + reach;
                for (int v = 0; v <= 2 * reach; ++v) {
                    const int half = m_halfWidths[static_cast<std::size_t>(std::abs(v - reach))];
                    setInTiles(disc, m_span, start / 8 + v, x - half, x + half);
                }
            }
        });
        return store->discs[at].data();
    }
    std::uint64_t* tile(int x, int y) const {
        return m_tiles + static_cast<std::ptrdiff_t>(y / 8) * m_across + x / 8;
    }

    void addToTiles(QPoint p) {
        const int reach = static_cast<int>(m_halfWidths.size()) - 1;
        const int left = p.x() - reach, top = p.y() - reach;
        if (left >= 0 && top >= 0 && left / 8 + m_span <= m_across && top / 8 + m_span <= m_down) {
            const std::size_t span = static_cast<std::size_t>(m_span);
            const std::uint64_t* disc =
                m_discs + static_cast<std::size_t>(top % 8 * 8 + left % 8) * span * span;
            std::uint64_t* row = tile(left, top);
            for (std::size_t i = 0; i < span; ++i, row += m_across)
                for (std::size_t j = 0; j < span; ++j)
                    row[j] |= *disc++;
            return;
        }
        for (int dy = -reach; dy <= reach; ++dy) {
            const int y = p.y() + dy;
            if (y < 0 || y >= m_h) continue;
            const int half = m_halfWidths[static_cast<std::size_t>(std::abs(dy))];
            setInTiles(m_tiles, m_across, y, std::max(0, p.x() - half), std::min(m_w - 1, p.x() + half));
        }
    }

    // Sets columns from to to of row y in tiles laid across words a row of
    // tiles.
    static void setInTiles(std::uint64_t* tiles, int across, int y, int from, int to) {
        std::uint64_t* row = tiles + static_cast<std::ptrdiff_t>(y / 8) * across;
        for (int x = from; x <= to; x = (x / 8 + 1) * 8) {
            const int last = std::min(to, x / 8 * 8 + 7);
            row[x / 8] |= ((std::uint64_t(2) << (last % 8)) - (std::uint64_t(1) << (x % 8))) << (y % 8 * 8);
        }
    }

    void addToRows(QPoint p) {
        const int reach = static_cast<int>(m_halfWidths.size()) - 1;
        if (BitPlane::kBytesInWordOrder && !m_patterns.empty() && p.x() >= reach && p.x() + reach < m_w &&
            p.y() >= reach && p.y() + reach < m_h) {
            // The disc's widest row fits one word: each row is one write of
            // its pattern, all from the same column.
            const BitPlane::ColumnSpot at = m_rows.spot(p.x() - reach);
            const std::size_t stride = m_rows.rowBytes();
            unsigned char* row = m_rows.bytes() + static_cast<std::size_t>(p.y() - reach) * stride + at.byte;
            for (const std::uint64_t pattern : m_patterns) {
                std::uint64_t v;
                std::memcpy(&v, row, sizeof v);
                v |= pattern << at.bit;
                std::memcpy(row, &v, sizeof v);
                row += stride;
            }
            return;
        }
        if (2 * reach + 1 <= BitPlane::kWordFromBits && p.x() >= reach && p.x() + reach < m_w) {
            for (int dy = std::max(-reach, -p.y()); dy <= reach && p.y() + dy < m_h; ++dy) {
                const int half = m_halfWidths[static_cast<std::size_t>(std::abs(dy))];
                m_rows.setFrom(p.x() - half, p.y() + dy, (std::uint64_t(1) << (2 * half + 1)) - 1);
            }
            return;
        }
        for (int dy = -reach; dy <= reach; ++dy) {
            const int y = p.y() + dy;
            if (y < 0 || y >= m_h) continue;
            const int half = m_halfWidths[static_cast<std::size_t>(std::abs(dy))];
            const int from = std::max(0, p.x() - half), to = std::min(m_w - 1, p.x() + half);
            if (from <= to) m_rows.set(y, from, to);
        }
    }

    int m_w, m_h, m_across, m_down;
    std::uint64_t* m_tiles;
    BitPlane m_rows;
    std::vector<int> m_halfWidths; // by |dy|
    // In tiles: m_span x m_span words a disc, for each start in a tile.
    int m_span = 0;
    const std::uint64_t* m_discs = nullptr;
    // In rows: the disc's rows from its top as bits from column p.x -
    // reach, when its widest row fits one word.
    std::vector<std::uint64_t> m_patterns;
};

// The angle the next search starts from after a step (dx, dy): the direction
// of travel minus 135 degrees, so the search starts behind the last step and
// turns clockwise through the direction of travel.
double nextStartAngle(int dx, int dy) {
    const double d = std::nearbyint(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    double s = dy / d;
    const double c = dx / d;
    if (s == 1) s = 0.999999999;
    if (s == -1) s = -0.999999999;
    const double a = std::atan(s / std::sqrt(1 - s * s));
    return c >= 0 ? a - kPi / 2 - std::atan(1.0) : -a - kPi / 2 + 3 * std::atan(1.0);
}

// The cosine and sine of every angle a search tries, by the angle it starts
// from. The start angles come from the last step's direction, and steps of
// the same few lengths repeat all along an outline, so a handful of angle
// runs serve the whole trace; each run steps in single precision exactly as
// the search does, so the values are the ones it would compute.
class AngleRuns {
public:
    // exact: floor(cos * r + x) is floor(cos * r) + x = dx + x for every
    // whole x of a work picture, and the same for y (cos * r is a whole
    // number or not so close to one that adding x could round it across).
    // tried: the angles of the run up to this one, itself included.
    // windowRow, windowBit: where an exact step lands in the search
    // window (WorkMask::edgeWindow).
    struct Direction {
        double cos, sin;
        int dx, dy;
        bool exact;
        int tried;
        std::size_t windowRow;
        unsigned windowBit;
    };
    // every: each angle, for the widened searches. steps: the angles of a
    // search of radius r, without those that land on the same pixel as the
    // angle before them (the search would turn that pixel down again).
    // spots: when every step is exact and the radius has search windows,
    // where each step lands in the window, two bytes each beside the
    // steps' forty-odd: a search reads a score of them, and a trace's
    // runs then stay in the nearest cache beside the planes.
    struct Spot {
        std::uint8_t row, bit;
    };
    struct Run {
        std::vector<Direction> every, steps;
        std::vector<Spot> spots;
    };

    explicit AngleRuns(int r)
        : m_r(r), m_afterStep(static_cast<std::size_t>((2 * r + 1) * (2 * r + 1)), nullptr) {}

    const Run& from(float start) {
        std::uint32_t key;
        std::memcpy(&key, &start, sizeof key);
        auto [at, added] = m_runs.try_emplace(key, nullptr);
        if (added) at->second = &shared(start, key);
        return *at->second;
    }

    // The run a search starts after a step (dx, dy). Steps stay within the
    // radius but for the rare widened search, so a table of them spares
    // the trigonometry of nearly every step.
    const Run& afterStep(int dx, int dy);

private:
    Run make(float start) const {
        Run run;
        run.every.reserve(kRunCapacity);
        run.steps.reserve(kRunCapacity);
        int tried = 0;
        for (float a = start; a < kLastAngle; a = static_cast<float>(a + kAngleStep)) {
            const Direction d =
                direction(std::cos(static_cast<double>(a)), std::sin(static_cast<double>(a)), ++tried);
            const Direction* before = run.every.empty() ? nullptr : &run.every.back();
            if (!(before && before->exact && d.exact && before->dx == d.dx && before->dy == d.dy))
                run.steps.push_back(d);
            run.every.push_back(d);
        }
        if (m_r <= WorkMask::kMaxWindowRadius &&
            std::all_of(run.steps.begin(), run.steps.end(), [](const Direction& d) { return d.exact; })) {
            for (const Direction& d : run.steps)
                run.spots.push_back(
                    {static_cast<std::uint8_t>(d.windowRow), static_cast<std::uint8_t>(d.windowBit)});
        }
        return run;
    }

    // The runs made so far, kept for the whole process: a run depends only
    // on the radius and its start angle and never changes once made, so a
    // trace after the first finds the runs of its steps made already, where
    // each costs some four hundred sines and cosines. Up to kSharedRuns are
    // kept (20 kB each); a trace makes any further ones for itself. Never
    // freed, so that a trace still running as the program ends reads none
    // gone.
    const Run& shared(float start, std::uint32_t key) {
        struct Store {
            std::mutex lock;
            std::unordered_map<std::uint64_t, std::unique_ptr<const Run>> runs;
        };
        static Store* const store = new Store;
        const std::uint64_t whole = std::uint64_t(static_cast<std::uint32_t>(m_r)) << 32 | key;
        {
            const std::lock_guard hold(store->lock);
            if (const auto at = store->runs.find(whole); at != store->runs.end()) return *at->second;
        }
        auto run = std::make_unique<const Run>(make(start));
        const std::lock_guard hold(store->lock);
        if (store->runs.size() >= kSharedRuns) {
            m_own.push_back(std::move(run));
            return *m_own.back();
        }
        // Made meanwhile by another trace: the same run, kept once.
        return *store->runs.try_emplace(whole, std::move(run)).first->second;
    }

    Direction direction(double cos, double sin, int tried) const {
        const double x = cos * m_r, y = sin * m_r;
        const double fx = std::floor(x), fy = std::floor(y);
        // Work pictures stay far below 2^20 pixels a side, where a double's
        // step is under 2^-32.
        constexpr double kMargin = 1e-6;
        const auto safe = [](double v, double f) {
            return v == f || (v - f > kMargin && f + 1 - v > kMargin);
        };
        const int dx = static_cast<int>(fx), dy = static_cast<int>(fy);
        return {cos,
                sin,
                dx,
                dy,
                safe(x, fx) && safe(y, fy),
                tried,
                static_cast<std::size_t>(dy + m_r + 1),
                static_cast<unsigned>(dx + m_r + 1)};
    }

    // Start angles lie between -5pi/4 and 3pi/4: a run has at most 205
    // angles.
    static constexpr std::size_t kRunCapacity = 208;

    static constexpr std::size_t kSharedRuns = 256;

    int m_r;
    std::unordered_map<std::uint32_t, const Run*> m_runs;
    std::vector<std::unique_ptr<const Run>> m_own; // beyond the shared ones
    std::vector<const Run*> m_afterStep;           // by (dy + r) * (2r + 1) + dx + r
};

const AngleRuns::Run& AngleRuns::afterStep(int dx, int dy) {
    if (std::abs(dx) > m_r || std::abs(dy) > m_r) return from(static_cast<float>(nextStartAngle(dx, dy)));
    const Run*& run = m_afterStep[static_cast<std::size_t>((dy + m_r) * (2 * m_r + 1) + dx + m_r)];
    if (!run) run = &from(static_cast<float>(nextStartAngle(dx, dy)));
    return *run;
}

// The listed points: in the room given while they fit (the scratch block,
// whose pages a trace after the first has touched already), in a vector of
// their own beyond.
class PointList {
public:
    explicit PointList(std::span<QPoint> room) : m_data(room.data()), m_capacity(room.size()) {}

    void push_back(QPoint p) {
        if (m_size == m_capacity) grow();
        m_data[m_size++] = p;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    QPoint* data() { return m_data; }
    const QPoint& front() const { return m_data[0]; }
    operator std::span<const QPoint>() const { return {m_data, m_size}; }

private:
    void grow() {
        std::vector<QPoint> larger(std::max<std::size_t>(1024, 2 * m_capacity));
        std::copy(m_data, m_data + m_size, larger.begin());
        m_spill.swap(larger);
        m_data = m_spill.data();
        m_capacity = m_spill.size();
    }

    QPoint* m_data;
    std::size_t m_capacity, m_size = 0;
    std::vector<QPoint> m_spill;
};

class Follower {
public:
    // takenBits: TakenPlane::words(mask.width() + 1, mask.height() + 1).
    Follower(WorkMask& mask, int r, TraceControl& control, std::uint64_t* takenBits,
             std::span<QPoint> pointRoom)
        : m_mask(mask), m_r(r), m_spacing(r / 1.5707965), m_close(closeSquaredDistance(m_spacing)),
          m_taken(mask.width() + 1, mask.height() + 1, m_spacing, takenBits), m_angles(r),
          m_firstRun(m_angles.from(static_cast<float>(-kPi / 2))), m_control(control), m_points(pointRoom) {}

    PointList& points() { return m_points; }
    bool stuck() const { return m_stuck; }

    void append(QPoint p) {
        m_points.push_back(p);
        m_taken.add(p);
    }

    // Lists a point listed before: the pixels around it are taken already.
    void appendAgain(QPoint p) { m_points.push_back(p); }

    bool stopped() const {
        return m_control.cancel.load(std::memory_order_relaxed) ||
               m_control.ticks.load(std::memory_order_relaxed) >= kTraceTicksLimit;
    }

    // Follows the border of the figure whose start pixel s is listed.
    void follow(QPoint s) {
        QPoint p = s;
        const AngleRuns::Run* run = &m_firstRun;
        // A small figure's searches all lie around its start: the edge
        // pixels of a strip of columns centred on it, made a row at a time
        // as the outline goes down, serve them all.
        m_stripLeft = s.x() - WorkMask::kStripBits / 2;
        m_stripTop = s.y() - m_r - 1;
        m_stripRows = 0;
        bool strip = m_r <= WorkMask::kMaxWindowRadius && m_stripLeft >= 1 && m_stripTop >= 1;
        // Where the window was last made by WorkMask::edgeWindow, none yet:
        // the mask may have changed since the last figure.
        m_windowAt = QPoint(-1, -1);
        bool found = true;
        const double nearStart = m_r / 2.0 + 1;
        for (;;) {
            if (!found && m_factor >= 2 * m_r) {
                // Every radius has failed from this point and angle: the
                // searches would now repeat themselves for ever. End the
                // figure as the long-run limit would, without the wait.
                m_stuck = true;
                return;
            }
            m_factor = found ? 1 : static_cast<int>(std::nearbyint(m_factor * 1.5));
            found = false;
            bool closed = false;
            const double radius = static_cast<double>(m_r) * m_factor;
            // A search of radius r away from the top and left sides needs no
            // clamping (p lies within the work picture, and the right and
            // bottom margins are r wide) and reads the edge pixels from a
            // window made once.
            const bool windowed =
                m_factor == 1 && m_r <= WorkMask::kMaxWindowRadius && p.x() > m_r && p.y() > m_r;
            if (windowed) {
                const int last = p.y() + m_r - m_stripTop;
                if (strip && p.y() - m_r >= m_stripTop && p.x() - m_r > m_stripLeft &&
                    p.x() + m_r < m_stripLeft + WorkMask::kStripBits && last < kStripRows) {
                    if (last >= m_stripRows) {
                        m_mask.edgeStrip(m_stripLeft, m_stripTop + m_stripRows, m_stripTop + last,
                                         m_strip.data() + m_stripRows);
                        m_stripRows = last + 1;
                    }
                    // The window is the strip's rows around p, shifted.
                    const int rowBase = p.y() - m_r - 1 - m_stripTop;
                    const int shift = p.x() - m_r - 1 - m_stripLeft;
                    for (int j = 1; j <= 2 * m_r + 1; ++j)
                        m_window[static_cast<std::size_t>(j)] =
                            m_strip[static_cast<std::size_t>(rowBase + j)] >> shift;
                    // Not one to slide: its bits past the window's width
                    // are the strip's.
                    m_windowAt = QPoint(-1, -1);
                } else {
                    // A large figure seldom comes back to its start's
                    // strip before it closes.
                    strip = false;
                    const int dy = p.y() - m_windowAt.y();
                    if (p.x() == m_windowAt.x() && std::abs(dy) <= 2 * m_r)
                        m_mask.slideEdgeWindow(p, m_r, dy, m_window.data());
                    else
                        m_mask.edgeWindow(p, m_r, m_window.data());
                    m_windowAt = p;
                }
            }
            // A cancel takes effect within one search.
            if (m_control.cancel.load(std::memory_order_relaxed)) return;
            if (windowed && !run->spots.empty()) {
                // Exact steps only: each is a bit of the window, read from
                // the run's spots.
                const AngleRuns::Spot* spots = run->spots.data();
                for (std::size_t k = 0, n = run->spots.size(); k < n; ++k) {
                    const AngleRuns::Spot at = spots[k];
                    if (!((m_window[at.row] >> at.bit) & 1u)) continue;
                    const QPoint c(p.x() + at.bit - m_r - 1, p.y() + at.row - m_r - 1);
                    if (m_points.size() > 2 && squaredDistance(c, s) < m_close) return;
                    if (m_taken.taken(c)) continue;
                    stepTo(p, c, run->steps[k], run);
                    found = true;
                    break;
                }
            } else {
                // Neighbouring angles mostly land on the same pixel: one
                // that was turned down is turned down again, nothing changes
                // in between. The window's test is cheaper than that check.
                QPoint refused(-1, -1);
                for (const AngleRuns::Direction& d : m_factor == 1 ? run->steps : run->every) {
                    QPoint c;
                    if (windowed && d.exact) {
                        if (!((m_window[d.windowRow] >> d.windowBit) & 1u)) continue;
                        c = QPoint(p.x() + d.dx, p.y() + d.dy);
                    } else {
                        c = QPoint(static_cast<int>(std::floor(d.cos * radius + p.x())),
                                   static_cast<int>(std::floor(d.sin * radius + p.y())));
                        if (m_factor == 1 && d.exact) c = QPoint(p.x() + d.dx, p.y() + d.dy);
                        if (windowed) {
                            const QPoint at = c - p + QPoint(m_r + 1, m_r + 1);
                            if (!((m_window[static_cast<std::size_t>(at.y())] >> at.x()) & 1u)) continue;
                        } else {
                            if (c.x() < 1) c.rx() = 1;
                            if (c.y() < 1) c.ry() = 1;
                            if (c.x() > m_mask.width()) c.rx() = m_mask.width() - m_r;
                            if (c.y() > m_mask.height()) c.ry() = m_mask.height() - m_r;
                            if (c == refused) continue;
                            refused = c;
                            if (!m_mask.isEdgePixel(c.x(), c.y())) continue;
                        }
                    }
                    if (m_points.size() > 2 && squaredDistance(c, s) < m_close) {
                        closed = true;
                        break;
                    }
                    if (m_taken.taken(c)) continue;
                    stepTo(p, c, d, run);
                    found = true;
                    break;
                }
                if (closed) return;
            }
            if (std::abs(p.x() - s.x()) < nearStart && std::abs(p.y() - s.y()) < nearStart) return;
            if (stopped()) return;
        }
    }

private:
    void stepTo(QPoint& p, QPoint c, const AngleRuns::Direction& d, const AngleRuns::Run*& run) {
        append(c);
        run = &m_angles.afterStep(c.x() - p.x(), c.y() - p.y());
        p = c;
        m_control.points.store(static_cast<int>(m_points.size()), std::memory_order_relaxed);
        m_control.angles.store(d.tried, std::memory_order_relaxed);
    }

    WorkMask& m_mask;
    int m_r;
    double m_spacing;
    long long m_close; // squared distances closer than the spacing are below
    TakenPlane m_taken;
    AngleRuns m_angles;
    // Every figure's first search starts from straight up.
    const AngleRuns::Run& m_firstRun;
    TraceControl& m_control;
    PointList m_points;
    std::array<std::uint64_t, 2 * WorkMask::kMaxWindowRadius + 3> m_window;
    QPoint m_windowAt;
    static constexpr int kStripRows = 64;
    std::array<std::uint64_t, kStripRows> m_strip;
    int m_stripLeft = 0, m_stripTop = 0, m_stripRows = 0; // rows made so far
    int m_factor = 1;
    bool m_stuck = false;
};

} // namespace

namespace {

// removeCollinearPoints in place: the points kept gather, in their order, at
// the end of the range; returns where they start.
QPoint* keepNonCollinear(QPoint* begin, QPoint* end) {
    // Rows are visited from the one before the last down to row 1, each
    // against its neighbours as they stand then: the left one is still
    // untouched, the right one is the nearest row kept so far. The kept ones
    // are written from the end down, never below the row being visited.
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n < 3) return begin;
    QPoint* kept = end - 1;
    for (std::size_t i = n - 2; i >= 1; --i) {
        const QPoint a = begin[i - 1], b = begin[i], c = *kept;
        const long long cross = static_cast<long long>(b.x() - c.x()) * (a.y() - b.y()) -
                                static_cast<long long>(b.y() - c.y()) * (a.x() - b.x());
        if (cross != 0) *--kept = b;
    }
    *--kept = begin[0];
    return kept;
}

} // namespace

void removeCollinearPoints(std::vector<QPoint>& points) {
    QPoint* kept = keepNonCollinear(points.data(), points.data() + points.size());
    points.erase(points.begin(), points.begin() + (kept - points.data()));
}

std::vector<QPoint> tracedOutlineVertices(std::vector<QPoint> points) {
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

TraceResult traceContour(const QImage& picture, int r, TraceControl& control) {
    TraceResult result;
    if (r < 1 || picture.isNull()) return result;
    // Both planes, room for the points and for the fill's lists in one
    // block: a trace after the first, while the editor keeps picture memory,
    // works in memory already touched. The room holds a point for every 16
    // pixels, far more than outlines list; only the part a trace writes is
    // ever touched.
    const QSize planes = WorkMask::planeSize(picture.size(), r);
    const std::size_t maskWords = WorkMask::words(picture.size(), r);
    const std::size_t takenWords = TakenPlane::words(planes.width(), planes.height());
    const std::size_t pointRoom = static_cast<std::size_t>(planes.width()) * planes.height() / 16 + 1024;
    const std::size_t rowRoom = static_cast<std::size_t>(planes.height()) + 2;
    const shell::ScratchMemory scratch((maskWords + takenWords) * sizeof(std::uint64_t) +
                                       pointRoom * sizeof(QPoint) +
                                       (pointRoom + rowRoom) * sizeof(std::uint32_t));
    auto* bits = reinterpret_cast<std::uint64_t*>(scratch.data());
    auto* pointBytes = reinterpret_cast<QPoint*>(bits + maskWords + takenWords);
    auto* listRoom = reinterpret_cast<std::uint32_t*>(pointBytes + pointRoom);
    WorkMask mask(picture, r, bits);
    mask.giveFillRoom({listRoom, pointRoom}, {listRoom + pointRoom, rowRoom});
    Follower follower(mask, r, control, bits + maskWords, {pointBytes, pointRoom});
    PointList& points = follower.points();
    QPoint scan(r, r);
    int figures = 0;
    for (;;) {
        const std::size_t before = points.size();
        if (!mask.findStart(r, scan)) {
            if (points.empty()) return result; // no figure at all
            break;
        }
        const QPoint s = scan;
        follower.append(s);
        control.ticks.store(0);
        follower.follow(s);
        if (control.cancel.load()) {
            result.end = TraceEnd::Interrupted;
            return result;
        }
        // Lone pixels give no point; after five figures in a row the trace
        // stops at the next one.
        bool last = false;
        ++figures;
        if (points.size() == before + 1) {
            if (figures > 4)
                last = true;
            else
                figures = 0;
        }
        follower.appendAgain(s);
        follower.appendAgain(points.front());
        mask.erase(points, before);
        if (last) break;
        if (follower.stuck() || control.ticks.load() >= kTraceTicksLimit) {
            result.end = TraceEnd::TooLong;
            break;
        }
    }
    if (result.end != TraceEnd::TooLong) result.end = TraceEnd::Traced;
    QPoint* const end = points.data() + points.size();
    for (QPoint* p = points.data(); p != end; ++p)
        *p -= QPoint(r - 1, r - 1);
    result.points.assign(keepNonCollinear(points.data(), end), end);
    return result;
}

void TraceWithNarrowReadsOnly(bool narrow) {
    g_narrowReadsOnly.store(narrow, std::memory_order_relaxed);
}

std::vector<PenSpan> TracePenBand(QPoint a, QPoint b, bool stamped) {
    std::vector<PenSpan> spans;
    const WorkMask::Capsule band(a, b);
    if (!stamped) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            double lo, hi;
            int from, to;
            if (band.span(y, lo, hi) &&
                WorkMask::spanColumns(lo, hi, -WorkMask::kNoLimit, WorkMask::kNoLimit, from, to))
                spans.push_back({y, from, to});
        }
        return spans;
    }
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (std::abs(dx) > WorkMask::kStampSteps || std::abs(dy) > WorkMask::kStampSteps) return spans;
    const WorkMask::BandStamp stamp = WorkMask::makeStamp(dx, dy);
    for (int k = 0; k < stamp.rows; ++k) {
        const std::uint64_t bits = stamp.bits[static_cast<std::size_t>(k)];
        if (!bits) continue;
        const int from = std::countr_zero(bits), to = 63 - std::countl_zero(bits);
        // A row of the band is one span: a gap shows as an empty one.
        const bool whole = std::popcount(bits) == to - from + 1;
        spans.push_back(
            {a.y() + stamp.top + k, a.x() + stamp.left + from, whole ? a.x() + stamp.left + to : -1});
    }
    return spans;
}

} // namespace vellumo::presentation::zonetools
