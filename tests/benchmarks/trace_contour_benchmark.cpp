// Automatic tracer on 4000x3000 zone pictures at r = 6: one filled wavy
// ellipse whose size and waves vary, and a comb whose teeth make one long
// outline, so that the time can be read against the outline's length (the
// complexity estimate is over the number of points traced; a point of the
// longest outline at most 1.5 times one of the shortest). Each figure
// prints its points per second next to the goal: 100,000 outline points in
// under a second, on a quiet 2-core machine. Grids of small discs (up to
// 40,000 on 8000x6000) show that goal held whatever the number of figures.
// Combs, discs and a photograph's cut-out are also traced paired with
// OpenCV's findContours on the same figures: goal at most 2 times it.

#include "noisepicture.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/tracer.h"
#include "threadtime.h"
#include "verdict.h"

#include <QPainter>

#include <benchmark/benchmark.h>
#ifdef VELLUMO_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

constexpr double kGoalPointsPerSecond = 100000;

// Outline points traced per second (the counter divides by the time
// taken), beside the goal.
void reportPoints(benchmark::State& state, std::size_t points) {
    state.counters["points"] = static_cast<double>(points);
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
    vellumo::testing::SetGoal(state, "points_per_s", vellumo::testing::Relation::AtLeast,
                              kGoalPointsPerSecond);
}

// A comb: a back along the bottom and teeth 2500 pixels long, half as wide
// as their spacing. One figure, traced up and down every tooth.
QImage combPicture(int teeth) {
    QImage picture(4000, 3000, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QColor colour(200, 180, 150);
    painter.fillRect(QRect(100, 2700, 3800, 60), colour);
    const int spacing = 3800 / teeth;
    for (int i = 0; i < teeth; ++i)
        painter.fillRect(QRect(100 + i * spacing + spacing / 4, 200, std::max(1, spacing / 2), 2500), colour);
    return picture;
}

// Traces one figure at r = 6 and notes the outline points traced (before
// the points on straight runs are dropped) for the complexity estimate.
std::size_t traceOneFigure(benchmark::State& state, const QImage& picture) {
    std::size_t points = 0;
    bool complete = false;
    for (auto _ : state) {
        TraceControl control;
        const TraceResult result = traceContour(picture, 6, control);
        points = static_cast<std::size_t>(control.points.load());
        complete = result.end == TraceEnd::Traced;
        benchmark::DoNotOptimize(result.points.data());
    }
    if (!complete) state.SkipWithError("the figure was not traced to its end");
    state.SetComplexityN(static_cast<benchmark::IterationCount>(points));
    return points;
}

void BM_TraceComb(benchmark::State& state) {
    const std::size_t points = traceOneFigure(state, combPicture(static_cast<int>(state.range(0))));
    state.counters["teeth"] = static_cast<double>(state.range(0));
    reportPoints(state, points);
}

void BM_TraceBlob(benchmark::State& state) {
    const int rx = static_cast<int>(state.range(0));
    const QImage picture = blobPicture(rx, rx * 3 / 4, static_cast<int>(state.range(1)));
    reportPoints(state, traceOneFigure(state, picture));
}

// Many small figures, as a cut-out with specks, noise or a pattern gives: a
// grid of discs of radius 6, each found, followed and erased in turn, the
// trace going back to the first figure's start after each one. Prints the
// time per 100,000 outline points beside the goal, which must hold whatever
// the number of figures.
QImage discsPicture(int columns, int rows, QSize size) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 90, 30));
    const double dx = double(size.width()) / columns, dy = double(size.height()) / rows;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            painter.drawEllipse(QPoint(int(dx * (i + 0.5)), int(dy * (j + 0.5))), 6, 6);
    painter.end();
    return picture;
}

void BM_TraceDiscs(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    const QImage picture = discsPicture(
        columns, rows, QSize(static_cast<int>(state.range(2)), static_cast<int>(state.range(3))));
    std::size_t points = 0;
    double seconds = 0;
    bool complete = false;
    for (auto _ : state) {
        TraceControl control;
        const double start = vellumo::testing::ThreadSeconds();
        const TraceResult result = traceContour(picture, 6, control);
        seconds += vellumo::testing::ThreadSeconds() - start;
        points = static_cast<std::size_t>(control.points.load());
        complete = result.end == TraceEnd::Traced;
        benchmark::DoNotOptimize(result.points.data());
    }
    if (!complete) state.SkipWithError("the discs were not all traced");
    state.counters["figures"] = columns * rows;
    state.counters["points"] = static_cast<double>(points);
    vellumo::testing::Judge(state, "s_per_100k_points",
                            seconds / double(state.iterations()) / double(points) * 1e5,
                            vellumo::testing::Relation::Under, 1e5 / kGoalPointsPerSecond);
}

// What an author traces after cutting out part of a photograph: a keep-mode
// fill click on the textured ground of a photo-like 4000x3000 picture, whose
// ragged border the grain makes long.
QImage photoCutoutPicture() {
    const QImage photo = vellumo::testing::photoLikePicture(QSize(4000, 3000), 17);
    return ContiguousCutout(photo, QPoint(2000, 2200), 40, true, {})->picture;
}

QImage pairedPicture(int which) {
    switch (which) {
    case 0:
        return combPicture(15);
    case 1:
        return combPicture(120);
    case 2:
        return discsPicture(50, 50, QSize(4000, 3000));
    case 3:
        return discsPicture(100, 100, QSize(4000, 3000));
    default:
        return photoCutoutPicture();
    }
}

const char* const kPairedNames[] = {"comb of 15 teeth", "comb of 120 teeth", "2,500 discs", "10,000 discs",
                                    "photo cut-out"};

#ifdef VELLUMO_WITH_OPENCV
// The figures as findContours takes them, made before its clock starts: one
// byte a pixel, a figure wherever the tracer sees one (not black once laid
// over black).
cv::Mat openCvMask(const QImage& picture) {
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cv::Mat mask(picture.height(), picture.width(), CV_8UC1);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        auto* out = mask.ptr<uchar>(y);
        for (int x = 0; x < picture.width(); ++x)
            out[x] = (in[x] & 0x00FFFFFFu) ? 255 : 0;
    }
    return mask;
}
#endif

// The tracer at r = 6 paired with OpenCV's findContours (outer borders,
// straight runs dropped) on the same figures, in processor time, taken in
// turn. The first two calls of each pay for memory the later ones may find
// ready (both take theirs from the allocator, which keeps some of what was
// given back), so the first pair is printed on its own and the second is
// left out: the median and the worst are over the seven pairs after them,
// beside the goal of 2.
void BM_TraceVsFindContours(benchmark::State& state) {
    const QImage picture = pairedPicture(static_cast<int>(state.range(0)));
    constexpr int kWarmPairs = 2, kPairs = kWarmPairs + 7;
    std::vector<double> ours, ratios;
    std::size_t points = 0;
    bool complete = true;
#ifdef VELLUMO_WITH_OPENCV
    const cv::Mat mask = openCvMask(picture);
    std::vector<double> theirs;
    std::size_t contours = 0;
#endif
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            TraceControl control;
            double start = vellumo::testing::ThreadSeconds();
            const TraceResult result = traceContour(picture, 6, control);
            ours.push_back((vellumo::testing::ThreadSeconds() - start) * 1e3);
            points = result.points.size();
            complete = complete && result.end == TraceEnd::Traced;
#ifdef VELLUMO_WITH_OPENCV
            std::vector<std::vector<cv::Point>> found;
            start = vellumo::testing::ThreadSeconds();
            cv::findContours(mask, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
            theirs.push_back((vellumo::testing::ThreadSeconds() - start) * 1e3);
            contours = found.size();
            ratios.push_back(ours.back() / theirs.back());
#endif
        }
    }
    if (!complete) state.SkipWithError("the figures were not all traced");
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const auto settled = [](const std::vector<double>& values) {
        return std::vector<double>(values.begin() + std::min<std::size_t>(kWarmPairs, values.size()),
                                   values.end());
    };
    state.counters["points"] = static_cast<double>(points);
    state.counters["first_trace_cpu_ms"] = ours.front();
    state.counters["trace_cpu_ms"] = median(settled(ours));
#ifdef VELLUMO_WITH_OPENCV
    const std::vector<double> pairs = settled(ratios);
    state.counters["opencv_contours"] = static_cast<double>(contours);
    state.counters["first_opencv_cpu_ms"] = theirs.front();
    state.counters["opencv_cpu_ms"] = median(settled(theirs));
    state.counters["first_vs_opencv"] = ratios.front();
    vellumo::testing::Judge(state, "median_vs_opencv", median(pairs), vellumo::testing::Relation::AtMost, 2);
    state.counters["worst_vs_opencv"] = *std::max_element(pairs.begin(), pairs.end());
    state.SetLabel(kPairedNames[state.range(0)]);
#else
    state.SetLabel(std::string(kPairedNames[state.range(0)]) + ": OpenCV absent, no comparison");
#endif
}

} // namespace

BENCHMARK(BM_TraceVsFindContours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TraceComb)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// 2,500 and 10,000 discs on 4000x3000, 40,000 on 8000x6000.
BENCHMARK(BM_TraceDiscs)
    ->Args({50, 50, 4000, 3000})
    ->Args({100, 100, 4000, 3000})
    ->Args({200, 200, 8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TraceBlob)
    ->Args({250, 12})
    ->Args({500, 12})
    ->Args({1000, 12})
    ->Args({1850, 12})
    ->Args({1850, 50})
    ->Args({1850, 100})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
