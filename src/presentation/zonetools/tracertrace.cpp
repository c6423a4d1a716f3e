// Tracing: the scan for the next figure of the work mask, the rotating
// search that follows its border, and the trace that joins the figures into
// one polygon.

#include "presentation/zonetools/tracer.h"
#include "presentation/zonetools/tracermask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vellumo::presentation::zonetools {

namespace tracing {

bool WorkMask::isEdgePixel(int x, int y) const {
    if (x >= m_w || y >= m_h) return false;
    if (m_bits.test(x, y)) return false;
    return (m_bits.threeFrom(x - 1, y - 1) | m_bits.threeFrom(x - 1, y) | m_bits.threeFrom(x - 1, y + 1)) !=
           0;
}

void WorkMask::edgeWindow(QPoint p, int r, std::uint64_t* rows) const {
    edgeWindowRows(p, r, 1, 2 * r + 1, rows);
}

void WorkMask::slideEdgeWindow(QPoint p, int r, int dy, std::uint64_t* rows) const {
    const int last = 2 * r + 1;
    if (dy > 0) {
        std::memmove(rows + 1, rows + 1 + dy, static_cast<std::size_t>(last - dy) * sizeof *rows);
        edgeWindowRows(p, r, last - dy + 1, last, rows);
    } else if (dy < 0) {
        std::memmove(rows + 1 - dy, rows + 1, static_cast<std::size_t>(last + dy) * sizeof *rows);
        edgeWindowRows(p, r, 1, -dy, rows);
    }
}

void WorkMask::edgeWindowRows(QPoint p, int r, int first, int last, std::uint64_t* rows) const {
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

void WorkMask::edgeStrip(int left, int from, int to, std::uint64_t* rows) const {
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

bool WorkMask::findStart(int r, QPoint& from) const {
    for (int y = from.y(); y < m_h - r; ++y) {
        const int x = m_bits.firstSet(y, y == from.y() ? from.x() : r, m_w - r);
        if (x >= 0) {
            from = QPoint(x, y);
            return true;
        }
    }
    return false;
}

} // namespace tracing

namespace {

using tracing::BitPlane;
using tracing::FigureEraser;
using tracing::WorkMask;

// The constants of the search rule. The outlines authors already have were
// traced with them, so they stay as they are, single-precision angle step
// included.
constexpr double kPi = 3.141593;
constexpr double kLastAngle = 6.283186;
constexpr double kAngleStep = 0.05;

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
    TakenPlane(int w, int h, double spacing)
        : m_w(w), m_h(h), m_across(tiles(w)), m_down(tiles(h)),
          m_storage(std::make_unique_for_overwrite<std::uint64_t[]>(words(w, h))), m_tiles(m_storage.get()),
          m_rows(w, h, 0, m_storage.get()) {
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
    // Room for the plane either way it is kept.
    static std::size_t words(int w, int h) {
        return std::max(static_cast<std::size_t>(tiles(w)) * static_cast<std::size_t>(tiles(h)),
                        BitPlane::words(w, h, 0));
    }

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
    std::unique_ptr<std::uint64_t[]> m_storage;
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

class Follower {
public:
    Follower(WorkMask& mask, int r, TraceControl& control)
        : m_mask(mask), m_r(r), m_spacing(r / 1.5707965), m_close(closeSquaredDistance(m_spacing)),
          m_taken(mask.width() + 1, mask.height() + 1, m_spacing), m_angles(r),
          m_firstRun(m_angles.from(static_cast<float>(-kPi / 2))), m_control(control) {
        // Room for a point every 16 pixels, far more than outlines list:
        // the system gives the pages a trace writes only.
        m_points.reserve(
            static_cast<std::size_t>(mask.width()) * static_cast<std::size_t>(mask.height()) / 16 + 1024);
    }

    std::vector<QPoint>& points() { return m_points; }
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
    std::vector<QPoint> m_points;
    std::array<std::uint64_t, 2 * WorkMask::kMaxWindowRadius + 3> m_window;
    QPoint m_windowAt;
    static constexpr int kStripRows = 64;
    std::array<std::uint64_t, kStripRows> m_strip;
    int m_stripLeft = 0, m_stripTop = 0, m_stripRows = 0; // rows made so far
    int m_factor = 1;
    bool m_stuck = false;
};

} // namespace

TraceResult traceContour(const QImage& picture, int r, TraceControl& control) {
    TraceResult result;
    if (r < 1 || picture.isNull()) return result;
    WorkMask mask(picture, r);
    FigureEraser eraser(mask);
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
        follower.appendAgain(s);
        follower.appendAgain(points.front());
        eraser.erase(points, before);
        if (last) break;
        if (follower.stuck() || control.ticks.load() >= kTraceTicksLimit) {
            result.end = TraceEnd::TooLong;
            break;
        }
    }
    if (result.end != TraceEnd::TooLong) result.end = TraceEnd::Traced;
    for (QPoint& p : points)
        p -= QPoint(r - 1, r - 1);
    result.points = std::move(points);
    removeCollinearPoints(result.points);
    return result;
}

} // namespace vellumo::presentation::zonetools
