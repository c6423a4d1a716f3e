// The automatic tracer on small synthetic pictures.

#include "presentation/zonetools/tracer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace vellumo::presentation::zonetools;

namespace {

QImage blackPicture(int w, int h) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0));
    return picture;
}

TraceResult trace(const QImage& picture, int r) {
    TraceControl control;
    return traceContour(picture, r, control);
}

// Distance from a point to a rectangle's pixels (0 inside).
double distanceTo(const QRect& rect, QPoint p) {
    const int dx = std::max({rect.left() - p.x(), 0, p.x() - rect.right()});
    const int dy = std::max({rect.top() - p.y(), 0, p.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

TEST(Tracer, NoFigureMeansAnEmptyPicture) {
    EXPECT_EQ(trace(blackPicture(50, 40), 6).end, TraceEnd::EmptyPicture);
    // Transparent pixels count as black whatever their colour.
    QImage transparent(50, 40, QImage::Format_ARGB32);
    transparent.fill(qRgba(255, 255, 255, 0));
    EXPECT_EQ(trace(transparent, 6).end, TraceEnd::EmptyPicture);
}

TEST(Tracer, RectangleGivesAClosedOutlineJustOutsideItsBorder) {
    QImage picture = blackPicture(140, 110);
    const QRect rect(30, 25, 80, 60);
    QPainter(&picture).fillRect(rect, QColor(200, 120, 40));

    const TraceResult result = trace(picture, 6);
    ASSERT_EQ(result.end, TraceEnd::Traced);
    const auto& pts = result.points;
    ASSERT_GE(pts.size(), 4u);
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_LT(pts.size(), 40u); // the perimeter is 280 pixels
    for (const QPoint& p : pts) {
        // On the border or outside it; the start pixel is the figure's first
        // pixel, shifted one further in like every point.
        EXPECT_LE(distanceTo(rect, p), 6 + 1) << p.x() << "," << p.y();
        EXPECT_FALSE(rect.adjusted(2, 2, -2, -2).contains(p)) << p.x() << "," << p.y();
    }
    // The outline goes round the whole rectangle.
    const auto [minX, maxX] =
        std::minmax_element(pts.begin(), pts.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const auto [minY, maxY] =
        std::minmax_element(pts.begin(), pts.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    EXPECT_LE(minX->x(), rect.left() + 1);
    EXPECT_GE(maxX->x(), rect.right());
    EXPECT_LE(minY->y(), rect.top() + 1);
    EXPECT_GE(maxY->y(), rect.bottom());
}

TEST(Tracer, SeveralFiguresReturnToTheFirstPointBetweenThem) {
    // The second blob lies in the last columns and rows, which the scan
    // reaches too.
    QImage picture = blackPicture(120, 90);
    const QRect first(10, 10, 30, 25), second(90, 62, 30, 28);
    QPainter painter(&picture);
    painter.fillRect(first, Qt::white);
    painter.fillRect(second, Qt::white);
    painter.end();

    const TraceResult result = trace(picture, 6);
    ASSERT_EQ(result.end, TraceEnd::Traced);
    const auto& pts = result.points;
    const QPoint start = pts.front();
    EXPECT_EQ(pts.back(), start);
    const auto between = std::find(pts.begin() + 1, pts.end() - 1, start);
    ASSERT_NE(between, pts.end() - 1) << "no return to the first point between the figures";
    EXPECT_TRUE(std::all_of(pts.begin(), between, [&](QPoint p) { return distanceTo(first, p) <= 7; }));
    EXPECT_TRUE(std::any_of(between, pts.end(), [&](QPoint p) { return distanceTo(second, p) <= 7; }));
}

TEST(Tracer, CancelStopsTheTraceAtOnce) {
    QImage picture = blackPicture(300, 200);
    QPainter(&picture).fillRect(QRect(20, 20, 250, 150), Qt::white);
    TraceControl control;
    control.cancel = true;
    const TraceResult result = traceContour(picture, 4, control);
    EXPECT_EQ(result.end, TraceEnd::Interrupted);
    EXPECT_EQ(control.points.load(), 0);
}

TEST(Tracer, AFigureThatCannotBeFollowedEndsTheTraceWithItsPoints) {
    // Down one side of a one-pixel line and no way back along the other side,
    // too close to the points already listed: every radius fails at the
    // bottom, and the trace ends at once with the points it has.
    QImage picture = blackPicture(200, 200);
    QPainter(&picture).fillRect(QRect(100, 20, 1, 161), Qt::white);
    const TraceResult result = trace(picture, 6);
    EXPECT_EQ(result.end, TraceEnd::TooLong);
    ASSERT_GE(result.points.size(), 3u);
    EXPECT_EQ(result.points.front(), result.points.back());
}

TEST(Tracer, CollinearPointsAreRemovedButNotTheEnds) {
    std::vector<QPoint> points{{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 0}};
    removeCollinearPoints(points);
    EXPECT_EQ(points, (std::vector<QPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(Tracer, TracesOnSeveralThreadsAtOnceGiveTheOutlineOfOneAlone) {
    // The traces of a radius share the directions their searches try: a
    // trace on one thread must not see another's half made.
    QImage picture = blackPicture(400, 300);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(200, 150), 170, 120);
    painter.drawPie(QRect(40, 40, 120, 120), 30 * 16, 250 * 16);
    painter.end();
    for (const int r : {5, 9}) {
        std::vector<TraceResult> results(6);
        std::vector<std::thread> threads;
        for (TraceResult& result : results)
            threads.emplace_back([&picture, &result, r] { result = trace(picture, r); });
        for (std::thread& thread : threads)
            thread.join();
        const TraceResult alone = trace(picture, r);
        ASSERT_EQ(alone.end, TraceEnd::Traced);
        for (const TraceResult& result : results)
            EXPECT_EQ(result.points, alone.points) << "r = " << r;
    }
}

TEST(Tracer, FiguresFarAlongAWidePictureGiveTheOutlineTheyHaveAtItsStart) {
    // The figures are painted out with a pen whose short strokes are
    // shapes worked out once: wherever the figures lie along a row, across
    // the words of the work mask and up to the widest picture's last
    // columns, the outline is the same one, shifted.
    const auto picture = [](int width, int left) {
        QImage picture = blackPicture(width, 90);
        QPainter painter(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Close together, so that each figure's band reaches the next.
        painter.drawEllipse(QRect(left, 10, 23, 17));
        painter.drawPie(QRect(left + 27, 8, 30, 30), 20 * 16, 280 * 16);
        painter.drawRect(QRect(left + 12, 31, 5, 40));
        painter.drawPolygon(QPolygon({QPoint(left + 20, 45), QPoint(left + 52, 50), QPoint(left + 30, 80)}));
        painter.drawEllipse(QRect(left + 58, 60, 3, 3));
        return picture;
    };
    for (const int r : {4, 6, 8}) {
        const TraceResult atStart = trace(picture(80, 5), r);
        ASSERT_EQ(atStart.end, TraceEnd::Traced);
        for (const int left : {37, 60, 1000, 32767 - 66}) {
            const TraceResult along = trace(picture(left + 75, left), r);
            std::vector<QPoint> shifted;
            for (const QPoint& p : along.points)
                shifted.push_back(p - QPoint(left - 5, 0));
            EXPECT_EQ(along.end, TraceEnd::Traced) << "r = " << r << ", from column " << left;
            EXPECT_EQ(shifted, atStart.points) << "r = " << r << ", from column " << left;
        }
    }
}
