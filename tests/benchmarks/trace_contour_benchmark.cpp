// Automatic tracer: one filled wavy ellipse in the middle of a 4000x3000
// picture, traced at r = 6. The ellipse's size and the number of its waves
// vary so that the time can be read against the outline's length (the
// complexity estimate is over the number of points traced).

#include "presentation/zonetools/tracer.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vellumo::presentation::zonetools;

namespace {

QImage blobPicture(int rx, int ry, int waves) {
    QImage picture(4000, 3000, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 90, 30));
    // A wavy border, so the tracer has corners to follow and not only a
    // smooth curve.
    QPolygonF blob;
    for (int i = 0; i < 7200; ++i) {
        const double t = i * 3.14159265358979 / 3600;
        const double wave = 1 + 0.04 * std::sin(waves * t);
        blob << QPointF(2000 + rx * wave * std::cos(t), 1500 + ry * wave * std::sin(t));
    }
    painter.drawPolygon(blob);
    return picture;
}

void BM_TraceBlob(benchmark::State& state) {
    const int rx = static_cast<int>(state.range(0));
    const int ry = rx * 3 / 4;
    const QImage picture = blobPicture(rx, ry, static_cast<int>(state.range(1)));
    std::size_t points = 0;
    bool complete = false;
    for (auto _ : state) {
        TraceControl control;
        const TraceResult result = traceContour(picture, 6, control);
        points = result.points.size();
        complete = result.end == TraceEnd::Traced;
        benchmark::DoNotOptimize(points);
    }
    if (!complete) state.SkipWithError("the figure was not traced to its end");
    state.SetComplexityN(static_cast<benchmark::IterationCount>(points));
    state.counters["points"] = static_cast<double>(points);
}

// Many small figures (a grid of discs of radius 10): each one is found,
// followed and erased in turn.
void BM_TraceManyFigures(benchmark::State& state) {
    QImage picture(4000, 3000, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 90, 30));
    const int columns = static_cast<int>(state.range(0));
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < 20; ++j)
            painter.drawEllipse(QPoint(100 + i * 150, 100 + j * 140), 10, 10);
    painter.end();
    std::size_t points = 0;
    for (auto _ : state) {
        TraceControl control;
        points = traceContour(picture, 6, control).points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["figures"] = columns * 20;
    state.counters["points"] = static_cast<double>(points);
}

} // namespace

BENCHMARK(BM_TraceManyFigures)->Arg(5)->Arg(26)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceBlob)
    ->Args({250, 12})
    ->Args({500, 12})
    ->Args({1000, 12})
    ->Args({1850, 12})
    ->Args({1850, 50})
    ->Args({1850, 100})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
