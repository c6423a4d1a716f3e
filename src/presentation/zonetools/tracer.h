#pragma once
// The automatic contour tracer: finds the figures of a zone picture (every
// pixel that is not black, transparency counting as black) one after the
// other, follows the border of each with a rotating search of radius r
// around the current point, and joins them into one polygon that returns to
// its first point after each figure. A pure function over a copy of the
// picture, meant to run on a worker: the control block carries the cancel
// request, the long-run ticks and the progress for the window. Its parts
// (reading, tracing, writing, simplifying) are told in tracermask.h.

#include <QImage>
#include <QPoint>

#include <atomic>
#include <vector>

namespace vellumo::presentation::zonetools {

// The search radius of each precision of the outline editor.
inline constexpr int kTracePrecisionFine = 4;
inline constexpr int kTracePrecisionMedium = 6;
inline constexpr int kTracePrecisionLarge = 8;

// Shared between the tracer and the window that runs it.
struct TraceControl {
    // Set by the window to stop the trace within the search under way.
    std::atomic<bool> cancel{false};
    // Long-run ticks of the window's timer; the tracer sets it to 0 when a
    // figure starts and ends the trace with what it has after 11 ticks.
    std::atomic<int> ticks{0};
    // Progress: points listed so far, angles tried by the last search that
    // found a point.
    std::atomic<int> points{0};
    std::atomic<int> angles{0};
};

inline constexpr int kTraceTicksLimit = 11;

enum class TraceEnd {
    Traced,       // every figure traced
    TooLong,      // one figure saw the tick limit: the points so far
    EmptyPicture, // no pixel that is not black
    Interrupted,  // cancelled: the points mean nothing
};

struct TraceResult {
    // Picture coordinates; the last point repeats the first (a lone pixel
    // gives that pixel twice).
    std::vector<QPoint> points;
    TraceEnd end = TraceEnd::EmptyPicture;
};

TraceResult traceContour(const QImage& picture, int r, TraceControl& control);

// The vertices a zone keeps of a trace: its points without the closing
// repeat of the first one, since a stored outline closes itself.
std::vector<QPoint> tracedOutlineVertices(std::vector<QPoint> points);

// Removes every point that lies on the straight line through its two
// neighbours (equal neighbours included); the first and last are kept.
void removeCollinearPoints(std::vector<QPoint>& points);

} // namespace vellumo::presentation::zonetools
