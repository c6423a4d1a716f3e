// Writing: each figure traced is painted black in the work mask, its
// inside and a pen's band along its outline, so that the next scan finds
// the next figure. Most of what it paints is black already: the looks
// before each step spare the writes.

#include "presentation/zonetools/tracermask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <vector>

namespace vellumo::presentation::zonetools::tracing {

namespace {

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

} // namespace

class FigureEraser::Pen {
public:
    explicit Pen(WorkMask& mask) : m_w(mask.width()), m_h(mask.height()), m_bits(mask.bits()) {}

    // FigureEraser::erase. The way to s and back is one segment gone over
    // twice: its two edges cancel out in the fill, and it only crosses rows
    // above s or s's own row, where every pixel before s is black already
    // (the scan found no figure there). So the fill takes the figure's own loop, and the bands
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

private:
    static constexpr double kPenRadius = 3; // a pen 6 pixels wide
    static constexpr double kEpsilon = 1e-9;

    // A side of a loop to fill.
    struct Edge {
        int top, bottom; // rows top..bottom - 1
        double x, slope; // x at row top, and per row
    };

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
            Edge e = Pen::edgeOf(loop, i);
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
        // Counted row by row: after this, ends[k] is where the sides of row
        // top + k end.
        const std::size_t rows = static_cast<std::size_t>(maxY->y() - top + 1);
        if (m_rowEnds.size() < rows + 1) m_rowEnds.resize(rows + 1);
        std::uint32_t* ends = m_rowEnds.data();
        std::fill_n(ends, rows + 1, 0);
        forEachEdge([&](std::size_t, int row) { ++ends[static_cast<std::size_t>(row - top + 1)]; });
        for (std::size_t k = 1; k <= rows; ++k)
            ends[k] += ends[k - 1];
        const std::size_t count = ends[rows];
        if (count == 0) return;
        if (m_sideOrder.size() < count) m_sideOrder.resize(count);
        std::uint32_t* order = m_sideOrder.data();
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
    // epsilon: a column of up to 2^15 changes nothing, as the figures
    // traced far along a wide picture show. So such a band is worked out
    // once a trace, as rows of bits from the column of its bit 0, and
    // cleared a word a row.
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

    // The fill's lists, kept from one figure to the next: a large loop's
    // sides by top row, and where each row's end.
    std::vector<std::uint32_t> m_sideOrder, m_rowEnds;
    std::vector<Edge> m_active, m_fresh;
    std::vector<double> m_crossings;
    struct Span {
        int from, to;
    };
    std::vector<Span> m_fillSpans;
    std::vector<std::uint64_t> m_fillRow;
    FillRow m_kept;

    int m_w, m_h;
    BitPlane& m_bits;
};

FigureEraser::FigureEraser(WorkMask& mask) : m_pen(std::make_unique<Pen>(mask)) {}

FigureEraser::~FigureEraser() = default;

void FigureEraser::erase(std::span<const QPoint> points, std::size_t start) {
    m_pen->erase(points, start);
}

} // namespace vellumo::presentation::zonetools::tracing
