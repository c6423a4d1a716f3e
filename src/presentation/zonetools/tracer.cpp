#include "presentation/zonetools/tracer.h"

#include "shell/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>

namespace vellumo::presentation::zonetools {

namespace {

// The constants of the search rule. The outlines authors already have were
// traced with them, so they stay as they are, single-precision angle step
// included.
constexpr double kPi = 3.141593;
constexpr double kLastAngle = 6.283186;
constexpr double kAngleStep = 0.05;

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kOutside = 128; // neither black nor part of a figure
constexpr std::uint8_t kFigure = 255;

// The picture with a black margin of r pixels on every side: work pixel
// (x + r, y + r) is picture pixel (x, y). One more column and row of
// "outside" on the right and at the bottom make the neighbour reads of the
// edge test safe without bounds checks (candidates are never below 1).
class WorkMask {
public:
    WorkMask(const QImage& picture, int r)
        : m_w(picture.width() + 2 * r), m_h(picture.height() + 2 * r),
          m_image(shell::NewLargeImage(QSize(m_w + 1, m_h + 1), QImage::Format_Grayscale8)) {
        // Only the margins are painted here: the picture rows below write
        // every pixel between them.
        const int pictureW = picture.width(), pictureH = picture.height();
        for (int y = 0; y < m_h; ++y) {
            std::uint8_t* row = m_image.scanLine(y);
            if (y < r || y >= r + pictureH) {
                std::memset(row, kBlack, static_cast<std::size_t>(m_w));
            } else {
                std::memset(row, kBlack, static_cast<std::size_t>(r));
                std::memset(row + r + pictureW, kBlack, static_cast<std::size_t>(r));
            }
            row[m_w] = kOutside;
        }
        std::memset(m_image.scanLine(m_h), kOutside, static_cast<std::size_t>(m_w + 1));
        // Transparent parts count as black: laid over black, a pixel keeps
        // a colour only when its premultiplied channels do.
        const QImage::Format format = picture.format();
        const bool direct = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
                            format == QImage::Format_ARGB32_Premultiplied;
        const QImage src = direct ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const bool straightAlpha = src.format() == QImage::Format_ARGB32;
        m_bits = m_image.bits();
        m_stride = m_image.bytesPerLine();
        for (int y = 0; y < pictureH; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            std::uint8_t* out = m_bits + (y + r) * m_stride + r;
            if (!straightAlpha) {
                figureRow(in, out, pictureW);
            } else if (!figureRowOpaqueOrClear(in, out, pictureW)) {
                // Rare partly transparent pixels: the exact rule, row by row.
                for (int x = 0; x < pictureW; ++x) {
                    const QRgb p = in[x];
                    out[x] = (p & 0x00FFFFFFu) && (p >= 0xFF000000u || (qPremultiply(p) & 0x00FFFFFFu))
                                 ? kFigure
                                 : kBlack;
                }
            }
        }
    }

    int width() const { return m_w; }
    int height() const { return m_h; }
    std::uint8_t at(int x, int y) const { return m_bits[y * m_stride + x]; }

    // A black pixel with a figure pixel among its eight neighbours: a place
    // the outline may run through. x and y are at least 1 and at most the
    // work width and height.
    bool isEdgePixel(int x, int y) const {
        if (x >= m_w || y >= m_h) return false;
        const std::uint8_t* row = m_bits + y * m_stride + x;
        if (*row != kBlack) return false;
        const std::uint8_t* up = row - m_stride;
        const std::uint8_t* down = row + m_stride;
        return up[-1] == kFigure || up[0] == kFigure || up[1] == kFigure || row[-1] == kFigure ||
               row[1] == kFigure || down[-1] == kFigure || down[0] == kFigure || down[1] == kFigure;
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
    void erase(const std::vector<QPoint>& points, std::size_t start) {
        if (start + 2 >= points.size()) return;
        const QPoint first = points.back();
        const QPoint s = points[start];
        const std::span<const QPoint> figure(points.data() + start, points.size() - start - 1);
        fillEvenOdd(figure);
        for (std::size_t i = 0; i + 1 < figure.size(); ++i)
            paintBand(figure[i], figure[i + 1]);
        paintBand(first, s, s.y());
        paintBand(s, first, s.y());
        paintBand(first, first, s.y());
    }

    // The first figure pixel in reading order from (x, y) inside the picture
    // area. Pixels before the previous start stay black (the trace only ever
    // paints black), so each scan goes on from where the last one found its
    // start.
    bool findStart(int r, QPoint& from) const {
        for (int y = from.y(); y < m_h - r; ++y) {
            const std::uint8_t* row = m_bits + y * m_stride;
            const int x0 = y == from.y() ? from.x() : r;
            if (x0 >= m_w - r) continue;
            const void* hit = std::memchr(row + x0, kFigure, static_cast<std::size_t>(m_w - r - x0));
            if (hit) {
                from = QPoint(static_cast<int>(static_cast<const std::uint8_t*>(hit) - row), y);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr double kPenRadius = 3; // a pen 6 pixels wide

    // Premultiplied or opaque pixels: a figure wherever a colour channel is
    // not 0. Branch-free so that the loop is vectorised.
    static void figureRow(const QRgb* in, std::uint8_t* out, int w) {
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<std::uint8_t>(-static_cast<int>((in[x] & 0x00FFFFFFu) != 0));
    }

    // Straight alpha, when every pixel of the row is wholly opaque or wholly
    // clear (as a cut-out's are): a colour counts only with full alpha.
    // False when some pixel is partly transparent.
    static bool figureRowOpaqueOrClear(const QRgb* in, std::uint8_t* out, int w) {
        std::uint32_t partial = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const std::uint32_t alpha = p >> 24;
            partial |= static_cast<std::uint32_t>(alpha - 1u < 254u);
            out[x] = static_cast<std::uint8_t>(-static_cast<int>(alpha == 255u && (p & 0x00FFFFFFu) != 0));
        }
        return partial == 0;
    }
    static constexpr double kEpsilon = 1e-9;

    // Black from column x0 to x1 of row y, both included, kept inside the
    // work bitmap.
    void paintSpan(int y, double x0, double x1) {
        if (y < 0 || y >= m_h) return;
        const int from = std::max(0, static_cast<int>(std::ceil(x0 - kEpsilon)));
        const int to = std::min(m_w - 1, static_cast<int>(std::floor(x1 + kEpsilon)));
        if (from <= to)
            std::memset(m_bits + y * m_stride + from, kBlack, static_cast<std::size_t>(to - from + 1));
    }

    // The even-odd inside of a closed polygon, pixel centres at the vertices'
    // whole coordinates, row by row over the edges that cross the row.
    void fillEvenOdd(std::span<const QPoint> loop) {
        std::vector<Edge>& edges = m_edges;
        edges.clear();
        for (std::size_t i = 0; i < loop.size(); ++i) {
            QPoint a = loop[i], b = loop[(i + 1) % loop.size()];
            if (a.y() == b.y()) continue;
            if (a.y() > b.y()) std::swap(a, b);
            const double slope = double(b.x() - a.x()) / (b.y() - a.y());
            edges.push_back({a.y(), b.y(), double(a.x()), slope});
        }
        if (edges.empty()) return;
        std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });
        std::vector<const Edge*>& active = m_active;
        std::vector<double>& crossings = m_crossings;
        active.clear();
        std::size_t next = 0;
        for (int y = std::max(0, edges.front().top); y < m_h; ++y) {
            while (next < edges.size() && edges[next].top <= y) {
                if (edges[next].bottom > y) active.push_back(&edges[next]);
                ++next;
            }
            std::erase_if(active, [y](const Edge* e) { return e->bottom <= y; });
            if (active.empty()) {
                if (next == edges.size()) break;
                y = edges[next].top - 1; // nothing until the next edge starts
                continue;
            }
            // The active edges stay in the order of their last crossings, so
            // that each row's are nearly in order already: an insertion sort
            // of edges and crossings together then costs about one pass.
            crossings.clear();
            for (std::size_t i = 0; i < active.size(); ++i) {
                const Edge* e = active[i];
                const double x = e->x + (y - e->top) * e->slope;
                std::size_t j = i;
                for (; j > 0 && crossings[j - 1] > x; --j)
                    active[j] = active[j - 1];
                active[j] = e;
                crossings.insert(crossings.begin() + static_cast<std::ptrdiff_t>(j), x);
            }
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                paintSpan(y, crossings[i], crossings[i + 1]);
        }
    }

    // Every pixel within the pen's radius of the segment a-b (a disc when a
    // and b are the same point), in the rows from firstRow down. Each row of
    // that capsule is one span: the union of what the end discs and the
    // swept rectangle give on it.
    void paintBand(QPoint a, QPoint b, int firstRow = 0) {
        const double r = kPenRadius;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double length = std::sqrt(dx * dx + dy * dy);
        const int top = static_cast<int>(std::floor(std::min(a.y(), b.y()) - r));
        const int bottom = static_cast<int>(std::ceil(std::max(a.y(), b.y()) + r));
        for (int y = std::max({0, top, firstRow}); y <= std::min(m_h - 1, bottom); ++y) {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            const auto disc = [&](QPoint c) {
                const double h = r * r - double(y - c.y()) * (y - c.y());
                if (h < 0) return;
                const double w = std::sqrt(h);
                lo = std::min(lo, c.x() - w);
                hi = std::max(hi, c.x() + w);
            };
            disc(a);
            disc(b);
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
            if (lo <= hi) paintSpan(y, lo, hi);
        }
    }

    // The fill's lists, kept from one figure to the next.
    struct Edge {
        int top, bottom; // rows top..bottom - 1
        double x, slope; // x at row top, and per row
    };
    std::vector<Edge> m_edges;
    std::vector<const Edge*> m_active;
    std::vector<double> m_crossings;

    int m_w, m_h;
    QImage m_image;
    std::uint8_t* m_bits = nullptr;
    qsizetype m_stride = 0;
};

// The listed points in cells of at least the spacing distance, so that
// "closer than T to any listed point" looks at nine cells only.
class PointGrid {
public:
    // The cells hold the number of their last point plus one, 0 when empty:
    // zeroed memory the system gives page by page as the outline reaches it,
    // rather than a whole picture's worth of cells filled before the trace.
    PointGrid(int w, int h, double spacing)
        : m_cell(static_cast<int>(std::ceil(spacing))), m_cols(w / m_cell + 2), m_rows(h / m_cell + 2),
          m_heads(static_cast<int*>(
              std::calloc(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows), sizeof(int)))),
          m_spacing(spacing) {
        if (!m_heads) throw std::bad_alloc();
    }

    void add(QPoint p) {
        const std::size_t cell = cellOf(p.x() / m_cell, p.y() / m_cell);
        m_next.push_back(m_heads[cell] - 1);
        m_points.push_back(p);
        m_heads[cell] = static_cast<int>(m_points.size());
    }

    bool hasPointCloserThanSpacing(QPoint c) const {
        const int cx = c.x() / m_cell, cy = c.y() / m_cell;
        for (int gy = std::max(0, cy - 1); gy <= std::min(m_rows - 1, cy + 1); ++gy) {
            for (int gx = std::max(0, cx - 1); gx <= std::min(m_cols - 1, cx + 1); ++gx) {
                for (int i = m_heads[cellOf(gx, gy)] - 1; i >= 0; i = m_next[static_cast<std::size_t>(i)]) {
                    if (distance(c, m_points[static_cast<std::size_t>(i)]) < m_spacing) return true;
                }
            }
        }
        return false;
    }

    static double distance(QPoint a, QPoint b) {
        const double dx = a.x() - b.x(), dy = a.y() - b.y();
        return std::sqrt(dx * dx + dy * dy);
    }

private:
    std::size_t cellOf(int gx, int gy) const {
        return static_cast<std::size_t>(gy) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(gx);
    }

    struct Free {
        void operator()(int* p) const { std::free(p); }
    };

    int m_cell, m_cols, m_rows;
    std::unique_ptr<int[], Free> m_heads;
    std::vector<int> m_next;
    std::vector<QPoint> m_points;
    double m_spacing;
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
    struct Direction {
        double cos, sin;
        int dx, dy;
        bool exact;
    };

    explicit AngleRuns(int r) : m_r(r) {}

    const std::vector<Direction>& from(float start) {
        std::uint32_t key;
        std::memcpy(&key, &start, sizeof key);
        // Straight runs of an outline ask for the same start again and again.
        if (m_last && key == m_lastKey) return *m_last;
        auto [at, added] = m_runs.try_emplace(key);
        if (added) {
            for (float a = start; a < kLastAngle; a = static_cast<float>(a + kAngleStep))
                at->second.push_back(
                    direction(std::cos(static_cast<double>(a)), std::sin(static_cast<double>(a))));
        }
        m_lastKey = key;
        m_last = &at->second;
        return at->second;
    }

private:
    Direction direction(double cos, double sin) const {
        const double x = cos * m_r, y = sin * m_r;
        const double fx = std::floor(x), fy = std::floor(y);
        // Work pictures stay far below 2^20 pixels a side, where a double's
        // step is under 2^-32.
        constexpr double kMargin = 1e-6;
        const auto safe = [](double v, double f) {
            return v == f || (v - f > kMargin && f + 1 - v > kMargin);
        };
        return {cos, sin, static_cast<int>(fx), static_cast<int>(fy), safe(x, fx) && safe(y, fy)};
    }

    int m_r;
    std::unordered_map<std::uint32_t, std::vector<Direction>> m_runs;
    std::uint32_t m_lastKey = 0;
    const std::vector<Direction>* m_last = nullptr;
};

class Follower {
public:
    Follower(WorkMask& mask, int r, TraceControl& control)
        : m_mask(mask), m_r(r), m_spacing(r / 1.5707965), m_grid(mask.width(), mask.height(), m_spacing),
          m_angles(r), m_control(control) {}

    std::vector<QPoint>& points() { return m_points; }
    bool stuck() const { return m_stuck; }

    void append(QPoint p) {
        m_points.push_back(p);
        m_grid.add(p);
    }

    bool stopped() const {
        return m_control.cancel.load(std::memory_order_relaxed) ||
               m_control.ticks.load(std::memory_order_relaxed) >= kTraceTicksLimit;
    }

    // Follows the border of the figure whose start pixel s is listed.
    void follow(QPoint s) {
        QPoint p = s;
        double k = -kPi / 2;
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
            int tried = 0;
            // Neighbouring angles mostly land on the same pixel: one that was
            // turned down is turned down again, nothing changes in between.
            QPoint refused(-1, -1);
            for (const AngleRuns::Direction& d : m_angles.from(static_cast<float>(k))) {
                if (m_control.cancel.load(std::memory_order_relaxed)) break;
                ++tried;
                QPoint c = m_factor == 1 && d.exact
                               ? QPoint(p.x() + d.dx, p.y() + d.dy)
                               : QPoint(static_cast<int>(std::floor(d.cos * radius + p.x())),
                                        static_cast<int>(std::floor(d.sin * radius + p.y())));
                if (c.x() < 1) c.rx() = 1;
                if (c.y() < 1) c.ry() = 1;
                if (c.x() > m_mask.width()) c.rx() = m_mask.width() - m_r;
                if (c.y() > m_mask.height()) c.ry() = m_mask.height() - m_r;
                if (c == refused) continue;
                refused = c;
                if (!m_mask.isEdgePixel(c.x(), c.y())) continue;
                if (m_points.size() > 2 && PointGrid::distance(c, s) < m_spacing) {
                    closed = true;
                    break;
                }
                if (m_grid.hasPointCloserThanSpacing(c)) continue;
                append(c);
                k = nextStartAngle(c.x() - p.x(), c.y() - p.y());
                p = c;
                m_control.points.store(static_cast<int>(m_points.size()), std::memory_order_relaxed);
                m_control.angles.store(tried, std::memory_order_relaxed);
                found = true;
                break;
            }
            if (closed) return;
            if (std::abs(p.x() - s.x()) < nearStart && std::abs(p.y() - s.y()) < nearStart) return;
            if (stopped()) return;
        }
    }

private:
    WorkMask& m_mask;
    int m_r;
    double m_spacing;
    PointGrid m_grid;
    AngleRuns m_angles;
    TraceControl& m_control;
    std::vector<QPoint> m_points;
    int m_factor = 1;
    bool m_stuck = false;
};

} // namespace

void removeCollinearPoints(std::vector<QPoint>& points) {
    // Rows are visited from the one before the last down to row 1, each
    // against its neighbours as they stand then: the left one is still
    // untouched, the right one is the nearest row kept so far.
    if (points.size() < 3) return;
    std::vector<QPoint> kept;
    kept.reserve(points.size());
    kept.push_back(points.back());
    for (std::size_t i = points.size() - 2; i >= 1; --i) {
        const QPoint a = points[i - 1], b = points[i], c = kept.back();
        const long long cross = static_cast<long long>(b.x() - c.x()) * (a.y() - b.y()) -
                                static_cast<long long>(b.y() - c.y()) * (a.x() - b.x());
        if (cross != 0) kept.push_back(b);
    }
    kept.push_back(points.front());
    points.assign(kept.rbegin(), kept.rend());
}

std::vector<QPoint> tracedOutlineVertices(std::vector<QPoint> points) {
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

TraceResult traceContour(const QImage& picture, int r, TraceControl& control) {
    TraceResult result;
    if (r < 1 || picture.isNull()) return result;
    WorkMask mask(picture, r);
    Follower follower(mask, r, control);
    std::vector<QPoint>& points = follower.points();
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
        follower.append(s);
        follower.append(points.front());
        mask.erase(points, before);
        if (last) break;
        if (follower.stuck() || control.ticks.load() >= kTraceTicksLimit) {
            result.end = TraceEnd::TooLong;
            break;
        }
    }
    if (result.end != TraceEnd::TooLong) result.end = TraceEnd::Traced;
    result.points.reserve(points.size());
    for (const QPoint& p : points)
        result.points.emplace_back(p.x() - r + 1, p.y() - r + 1);
    removeCollinearPoints(result.points);
    return result;
}

} // namespace vellumo::presentation::zonetools
