// Simplifying: the points of a trace that lie on straight runs dropped, and
// the vertices a zone keeps of it.

#include "presentation/zonetools/tracer.h"

namespace vellumo::presentation::zonetools {

void removeCollinearPoints(std::vector<QPoint>& points) {
    // Points are visited from the one before the last down to the second,
    // each against its neighbours as they stand then: the left one is still
    // untouched, the right one is the nearest point kept so far. The kept
    // ones are written from the end down, never below the point being
    // visited, and gather, in their order, at the end.
    const std::size_t n = points.size();
    if (n < 3) return;
    QPoint* const begin = points.data();
    QPoint* kept = begin + n - 1;
    for (std::size_t i = n - 2; i >= 1; --i) {
        const QPoint a = begin[i - 1], b = begin[i], c = *kept;
        const long long cross = static_cast<long long>(b.x() - c.x()) * (a.y() - b.y()) -
                                static_cast<long long>(b.y() - c.y()) * (a.x() - b.x());
        if (cross != 0) *--kept = b;
    }
    *--kept = begin[0];
    points.erase(points.begin(), points.begin() + (kept - begin));
}

std::vector<QPoint> tracedOutlineVertices(std::vector<QPoint> points) {
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

} // namespace vellumo::presentation::zonetools
