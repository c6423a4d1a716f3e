// The cut-out editor's picture work on a 4000x3000 picture, each reported
// next to its floor (one read and one write pass over the picture) or next
// to its goal, which the label prints.

#include "noisepicture.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"
#include "residentmemory.h"
#include "shell/pictures.h"
#include "threadtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#ifdef VELLUMO_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vellumo::presentation::zonetools;

namespace {

const QSize kSize(4000, 3000);

// A photograph-like picture: smooth colours with grain.
const QImage& photo() {
    static const QImage image = [] {
        QImage out(kSize, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < kSize.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < kSize.width(); ++x) {
                const int grain = int(random.bounded(12));
                line[x] = qRgb((x / 16 + grain) & 255, (y / 12 + grain) & 255, 90 + grain);
            }
        }
        return out;
    }();
    return image;
}

// A photograph as a camera gives it, noisy enough that zlib keeps about
// nine tenths of it: what undo levels of a photo weigh at worst.
const QImage& noisyPhoto() {
    static const QImage image = [] {
        QImage out(kSize, QImage::Format_RGB32);
        QRandomGenerator random(13);
        for (int y = 0; y < kSize.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < kSize.width(); ++x) {
                const quint32 grain = random.generate();
                line[x] = qRgb((x / 16 + (grain & 31)) & 255, (y / 12 + ((grain >> 8) & 31)) & 255,
                               90 + ((grain >> 16) & 31));
            }
        }
        return out;
    }();
    return image;
}

// A cut-out in progress: a kept disc of the photo, the rest black.
const QImage& cutout() {
    static const QImage image = [] {
        QImage out(kSize, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.setBrush(QBrush(photo()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(2000, 1500), 1100, 900);
        return out;
    }();
    return image;
}

void BM_Floor_ReadWritePass(benchmark::State& state) {
    const QImage& src = photo();
    QImage out(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int y = 0; y < kSize.height(); ++y)
            std::memcpy(out.scanLine(y), src.constScanLine(y), size_t(kSize.width()) * 4);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The same pass into a new picture, as every tool's result is.
void BM_Floor_ReadWritePassNewPicture(benchmark::State& state) {
    const QImage& src = photo();
    for (auto _ : state) {
        QImage out = NewPicture(kSize);
        for (int y = 0; y < kSize.height(); ++y)
            std::memcpy(out.scanLine(y), src.constScanLine(y), size_t(kSize.width()) * 4);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_TransparencyPreview(benchmark::State& state) {
    const QImage checker = Checkerboard(kSize);
    const QImage& picture = cutout();
    QImage out;
    ComposeTransparencyPreview(picture, picture, checker,
                               out); // the preview's buffer is kept between changes
    for (auto _ : state) {
        ComposeTransparencyPreview(picture, picture, checker, out);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_ContiguousFill_OneColour(benchmark::State& state) {
    QImage flat(kSize, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    const bool keep = state.range(0) != 0;
    qint64 work = 0;
    for (auto _ : state) {
        auto r = ContiguousCutout(flat, QPoint(2000, 1500), 30, keep, {});
        work = r->workBytes + (keep ? r->keepMask.size() : 0);
        benchmark::DoNotOptimize(r->picture.constBits());
    }
    // Working memory besides the source and result pictures.
    state.counters["work_bytes_per_pixel"] = double(work) / (kSize.width() * kSize.height());
}

// The floor of a fill: a plain scan-line flood fill in place on a picture
// whose memory is already touched, as a library fill on the caller's own
// picture works; erase mode (black stops it, taken pixels become black).
qint64 ScanLineFloodFill(QImage& picture, QPoint seed, int tolerance) {
    const int w = picture.width(), h = picture.height();
    const QRgb seedColour = picture.pixel(seed) | 0xff000000u;
    const auto inside = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
        return !IsBlackPixel(p) && ColourMatches(p, seedColour, tolerance);
    };
    std::vector<QPoint> stack{seed};
    qint64 taken = 0;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!inside(p.x(), p.y())) continue;
        int l = p.x(), r = p.x();
        while (l > 0 && inside(l - 1, p.y()))
            --l;
        while (r + 1 < w && inside(r + 1, p.y()))
            ++r;
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(p.y()));
        std::fill(line + l, line + r + 1, qRgb(0, 0, 0));
        taken += r - l + 1;
        for (const int y : {p.y() - 1, p.y() + 1}) {
            if (y < 0 || y >= h) continue;
            for (int x = l; x <= r; ++x)
                if (inside(x, y)) {
                    stack.emplace_back(x, y);
                    while (x <= r && inside(x, y))
                        ++x;
                }
        }
    }
    return taken;
}

double LoadAverage();

// One call's time on the clock and in processor time of the calling thread
// (which a busy machine stretches less), in milliseconds.
struct CallTime {
    double ms = 0, cpuMs = 0;
};

template <typename Call> CallTime Timed(Call call) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = vellumo::testing::ThreadSeconds();
    call();
    return {double(timer.nsecsElapsed()) / 1e6, (vellumo::testing::ThreadSeconds() - cpuStart) * 1e3};
}

// The median of each figure of calls.
CallTime Median(const std::vector<CallTime>& calls) {
    std::vector<double> ms, cpuMs;
    for (const CallTime& c : calls) {
        ms.push_back(c.ms);
        cpuMs.push_back(c.cpuMs);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    return calls.empty() ? CallTime() : CallTime{ms[ms.size() / 2], cpuMs[cpuMs.size() / 2]};
}

#ifdef VELLUMO_WITH_OPENCV
// OpenCV's fill with the same rule on the same picture, in place on the
// caller's own picture (three channels, as floodFill takes it): 4-connected,
// each channel within tolerance of the seed's, taken pixels black.
struct OpenCvFill {
    cv::Mat picture;
    OpenCvFill() {
        const QImage& source = photo();
        const cv::Mat bgra(source.height(), source.width(), CV_8UC4, const_cast<uchar*>(source.constBits()),
                           size_t(source.bytesPerLine()));
        cv::cvtColor(bgra, picture, cv::COLOR_BGRA2BGR);
    }
    // Times one fill on a fresh copy of the photo (made, and so touched,
    // before the clock starts); taken gets the pixels taken.
    CallTime run(QPoint seed, int tolerance, qint64& taken) const {
        cv::Mat filled = picture.clone();
        const cv::Scalar range(tolerance, tolerance, tolerance);
        return Timed([&] {
            taken = cv::floodFill(filled, cv::Point(seed.x(), seed.y()), cv::Scalar(0, 0, 0), nullptr, range,
                                  range, 4 | cv::FLOODFILL_FIXED_RANGE);
        });
    }
};
#endif

// An erase-mode click on the photo as the editor makes it: in the copy of
// the working picture the editor has made ready in the background (when it
// opens, and from each undo level's memory as it is packed), so only the
// pixels taken are written. Its first call in the process and then ten
// calls, each paired with OpenCV's floodFill on the same picture (the first
// with OpenCV's first), on the clock and in processor time: goal at most
// 1.2 times OpenCV, first call included. Beside them, the same fill making
// its own copy of the picture (no copy ready), and a plain scan-line fill in
// place (the floor when OpenCV is absent).
void BM_ContiguousFill_PhotoFirstCall(benchmark::State& state) {
    const QPoint seed(1000, 800);
    const int tolerance = 30;
    constexpr int kPairs = 10;
    CallTime first, copying, floor;
    std::vector<CallTime> ours;
    qint64 taken = 0, floorTaken = 0;
    photo();
#ifdef VELLUMO_WITH_OPENCV
    const OpenCvFill openCv;
    CallTime openCvFirst, worstPair;
    std::vector<CallTime> theirs;
    qint64 openCvTaken = 0;
#endif
    for (auto _ : state) {
        vellumo::shell::KeptPictureMemory kept;
        CutoutUndoStack stack;
        const auto fill = [&] {
            stack.prepareCopyOf(photo());
            stack.waitPacked();
            QImage ready = stack.takeCopyOf(photo());
            return Timed([&] {
                taken = ContiguousCutout(photo(), seed, tolerance, false, {}, {}, std::move(ready))->taken;
            });
        };
        for (int i = 0; i <= kPairs; ++i) {
            const CallTime mine = fill();
#ifdef VELLUMO_WITH_OPENCV
            const CallTime other = openCv.run(seed, tolerance, openCvTaken);
            if (i == 0)
                openCvFirst = other;
            else
                theirs.push_back(other);
            worstPair.ms = std::max(worstPair.ms, mine.ms / other.ms);
            worstPair.cpuMs = std::max(worstPair.cpuMs, mine.cpuMs / other.cpuMs);
#endif
            if (i == 0)
                first = mine;
            else
                ours.push_back(mine);
        }
        copying = Timed([&] {
            auto r = ContiguousCutout(photo(), seed, tolerance, false, {});
            benchmark::DoNotOptimize(r->picture.constBits());
        });
        QImage inPlace = photo().copy();
        ScanLineFloodFill(inPlace, QPoint(0, 0), 0); // touched once, as the caller's picture is
        inPlace = photo().copy();
        floor = Timed([&] { floorTaken = ScanLineFloodFill(inPlace, seed, tolerance); });
    }
    const auto median = Median;
    const auto print = [&](const char* name, CallTime t) {
        state.counters[std::string(name) + "_ms"] = t.ms;
        state.counters[std::string(name) + "_cpu_ms"] = t.cpuMs;
    };
    state.counters["taken_Mpx"] = double(taken) / 1e6;
    print("fill_first", first);
    print("fill_median", median(ours));
    print("fill_copying", copying);
    print("floor", floor);
    state.counters["floor_taken_Mpx"] = double(floorTaken) / 1e6;
    state.counters["goal_vs"] = 1.2;
#ifdef VELLUMO_WITH_OPENCV
    const CallTime theirMedian = median(theirs), ourMedian = median(ours);
    state.counters["opencv_taken_Mpx"] = double(openCvTaken) / 1e6;
    print("opencv_first", openCvFirst);
    print("opencv_median", theirMedian);
    state.counters["first_vs_opencv"] = first.ms / openCvFirst.ms;
    state.counters["first_vs_opencv_cpu"] = first.cpuMs / openCvFirst.cpuMs;
    state.counters["median_vs_opencv"] = ourMedian.ms / theirMedian.ms;
    state.counters["median_vs_opencv_cpu"] = ourMedian.cpuMs / theirMedian.cpuMs;
    state.counters["worst_pair_vs_opencv"] = worstPair.ms;
    state.counters["worst_pair_vs_opencv_cpu"] = worstPair.cpuMs;
    state.SetLabel("goal: every call, the first included, at most 1.2x OpenCV floodFill");
#else
    state.counters["first_vs_floor"] = first.ms / floor.ms;
    state.SetLabel("OpenCV absent: goal at most 1.2x the in-place scan-line fill");
#endif
}

// Fill clicks as the author makes them in the editor, the photo being the
// zone's reference picture, each timed from the press until its result is
// shown (the tool waited for), in processor time of the window's thread and
// the tool's worker (the author waits for nothing else) and on the clock,
// and paired with OpenCV's floodFill at the same seed on the photo, run
// right after it (without OpenCV, with a plain scan-line fill in place).
// Between clicks the author looks at the result: the undo levels are packed
// and the copies made ready meanwhile. Each seed's region on the photo is
// the one the click takes: regions kept or erased before never touch it.
// The editor's clicks, in order: an erase click at opening (the working
// picture is the reference itself), a second one; back to the photo by two
// undos and an erase click again; then keep clicks with the preview off (as
// the author turns it off to click beside the regions kept), the first
// blackening the whole picture, the next ones adding regions, and an erase
// click in a kept region. The whole session three times; prints each click's median
// ratio and the median and worst pair over all of them beside the goal.
void BM_FillClick_InTheEditor(benchmark::State& state) {
    // The session's queued calls want an application, which lives as long as
    // the process: the pool threads of later benchmarks outlive this one.
    static int argc = 1;
    static char name[] = "cutout_benchmark";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const QPoint a(1000, 800), b(3000, 2200), c(3000, 700);
    const int tolerance = 30;
    struct Click {
        const char* name;
        QPoint seed;
        std::vector<CallTime> ours, theirs;
    };
    std::vector<Click> clicks = {{"erase_first", a, {}, {}},      {"erase_second", b, {}, {}},
                                 {"erase_after_undo", a, {}, {}}, {"keep_first", a, {}, {}},
                                 {"keep_second", b, {}, {}},      {"keep_third", c, {}, {}},
                                 {"erase_after_keep", a, {}, {}}};
    photo();
#ifdef VELLUMO_WITH_OPENCV
    const OpenCvFill openCv;
#endif
    std::vector<double> ratios, clockRatios;
    for (auto _ : state) {
        for (int session = 0; session < 3; ++session) {
            CutoutOpening opening;
            opening.reference = photo();
            cutoutShared() = CutoutSharedState();
            cutoutShared().CutOutTolerance = tolerance;
            CutoutSession editor(opening);
            editor.setSliderPercent(ToleranceToSlider(tolerance));
            cutoutShared().CutOutTolerance = tolerance;
            std::size_t next = 0;
            const auto click = [&] {
                Click& k = clicks[next++];
                editor.waitForUndoLevels();
                CallTime mine = Timed([&] {
                    editor.press(Qt::LeftButton, k.seed);
                    editor.release(Qt::LeftButton, k.seed);
                    editor.waitForTool();
                });
                mine.cpuMs += editor.toolSeconds() * 1e3;
                editor.waitForUndoLevels();
                qint64 taken = 0;
#ifdef VELLUMO_WITH_OPENCV
                const CallTime other = openCv.run(k.seed, tolerance, taken);
#else
                QImage inPlace = photo().copy();
                const CallTime other = Timed([&] { taken = ScanLineFloodFill(inPlace, k.seed, tolerance); });
#endif
                k.ours.push_back(mine);
                k.theirs.push_back(other);
                ratios.push_back(mine.cpuMs / other.cpuMs);
                clockRatios.push_back(mine.ms / other.ms);
            };
            if (editor.keepMode()) editor.switchKeepErase();
            click();
            click();
            editor.undo();
            editor.undo();
            click();
            editor.undo();
            editor.switchKeepErase();
            editor.setTransparencyActive(false);
            click();
            click();
            click();
            editor.switchKeepErase();
            click();
        }
    }
    for (const Click& k : clicks) {
        const CallTime ours = Median(k.ours), theirs = Median(k.theirs);
        state.counters[std::string(k.name) + "_cpu_ms"] = ours.cpuMs;
        state.counters[std::string(k.name) + "_vs_cpu"] = ours.cpuMs / theirs.cpuMs;
        double worst = 0;
        for (std::size_t i = 0; i < k.ours.size(); ++i)
            worst = std::max(worst, k.ours[i].cpuMs / k.theirs[i].cpuMs);
        state.counters[std::string(k.name) + "_worst_vs_cpu"] = worst;
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(clockRatios.begin(), clockRatios.end());
    state.counters["median_pair_vs_cpu"] = ratios[ratios.size() / 2];
    state.counters["worst_pair_vs_cpu"] = ratios.back();
    state.counters["median_pair_vs_clock"] = clockRatios[clockRatios.size() / 2];
    state.counters["worst_pair_vs_clock"] = clockRatios.back();
    state.counters["goal_vs"] = 1.2;
    state.counters["load"] = LoadAverage();
#ifdef VELLUMO_WITH_OPENCV
    state.SetLabel("goal: every click, processor time, at most 1.2x OpenCV floodFill at its seed");
#else
    state.SetLabel("OpenCV absent: goal at most 1.2x the in-place scan-line fill");
#endif
}

// A comb of 1-pixel teeth one pixel apart: half of its pixels, in narrow
// teeth hanging from the top row (vertical) or the left column. A fill that
// runs down one tooth after the other reads one pixel a row each step.
QImage comb(QSize size, bool vertical) {
    QImage out(size, QImage::Format_RGB32);
    const QRgb tooth = qRgb(90, 140, 200), gap = qRgb(240, 240, 230);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = (vertical ? (y == 0 || x % 2 == 0) : (x == 0 || y % 2 == 0)) ? tooth : gap;
    }
    return out;
}

void BM_ContiguousFill_Comb(benchmark::State& state) {
    const bool vertical = state.range(0) != 0;
    const bool keep = state.range(1) != 0;
    const QImage picture = comb(kSize, vertical);
    qint64 taken = 0;
    for (auto _ : state) {
        auto r = ContiguousCutout(picture, QPoint(0, 0), 30, keep, {});
        taken = r->taken;
        benchmark::DoNotOptimize(r->picture.constBits());
    }
    state.counters["taken_Mpx"] = double(taken) / 1e6;
    state.SetLabel("goal: under 300 ms");
}

// The vertical comb at three sizes: the fitted line shows the time growing
// with the area.
void BM_ContiguousFill_CombGrowth(benchmark::State& state) {
    const int w = int(state.range(0));
    const QImage picture = comb(QSize(w, w * 3 / 4), true);
    for (auto _ : state) {
        auto r = ContiguousCutout(picture, QPoint(0, 0), 30, true, {});
        benchmark::DoNotOptimize(r->picture.constBits());
    }
    state.SetComplexityN(qint64(w) * (w * 3 / 4));
    state.SetLabel("goal: linear");
}

void BM_ColourCutout(benchmark::State& state) {
    const QImage& source = photo();
    for (auto _ : state) {
        auto r = ColourCutout(source, qRgb(120, 120, 96), 40, true);
        benchmark::DoNotOptimize(r->constBits());
    }
}

// A star of 400 vertices, and wavy rings with as many vertices as long
// traced outlines have.
void BM_PolygonCutout(benchmark::State& state) {
    const int n = int(state.range(0));
    QPolygon outline;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        const double r = n <= 400 ? ((i % 2) ? 1400 : 700) : 1200 + 80 * std::sin(a * 60) + (i % 3);
        outline << QPoint(int(2000 + r * std::cos(a)), int(1500 + r * std::sin(a)));
    }
    const QImage& source = photo();
    for (auto _ : state) {
        auto r = PolygonCutout(source, outline);
        benchmark::DoNotOptimize(r->constBits());
    }
    if (n == 40000) state.SetLabel("goal: under 100 ms");
}

// Eleven levels of a typical session: the photo, then cut-outs of it.
void BM_UndoMemory_11Levels(benchmark::State& state) {
    qint64 bytes = 0;
    cutout();
    for (auto _ : state) {
        CutoutUndoStack stack;
        stack.setBase(photo()); // as the session does: the photo is the zone's reference
        stack.push(photo());
        for (int i = 1; i < CutoutUndoStack::kMaxLevels; ++i) {
            QImage level = cutout().copy();
            level.setPixel(i, i, qRgb(0, 0, 0));
            stack.push(level);
        }
        stack.waitPacked();
        bytes = stack.memoryBytes();
    }
    state.counters["undo_MB"] = double(bytes) / (1024 * 1024);
    state.SetLabel("goal: at most 150 MB");
}

// Eleven eraser strokes on a photo, each a diagonal line of discs of radius
// 20 across the picture, as the session pushes them: the picture before
// each stroke. The photo is the zone's reference picture, or (argument 0) a
// picture loaded from a file, whose colours are all its own.
void BM_UndoMemory_11EraserStrokes(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state) {
        CutoutUndoStack stack;
        if (state.range(0)) stack.setBase(noisyPhoto());
        QImage picture = noisyPhoto();
        for (int i = 0; i < CutoutUndoStack::kMaxLevels; ++i) {
            stack.push(picture);
            picture = CopyPicture(picture);
            for (int k = 0; k < 200; ++k)
                StampEraser(picture, QPoint(k * 20, (k * 15 + i * 250) % kSize.height()), 20, EraserCircle);
        }
        stack.waitPacked();
        bytes = stack.memoryBytes();
    }
    state.counters["undo_MB"] = double(bytes) / (1024 * 1024);
    state.SetLabel("goal: at most 150 MB");
}

// Eleven levels that each change the whole picture: keep and erase cut-outs
// of the photo taking turns with the automatic cut along an outline, which
// brings the photo back inside it.
void BM_UndoMemory_11WholePictureChanges(benchmark::State& state) {
    qint64 bytes = 0;
    QPolygon outline;
    for (int i = 0; i < 4000; ++i) {
        const double a = i * 2 * M_PI / 4000;
        outline << QPoint(int(2000 + 1300 * std::cos(a)), int(1500 + 1100 * std::sin(a)));
    }
    for (auto _ : state) {
        CutoutUndoStack stack;
        stack.setBase(noisyPhoto());
        QImage picture = noisyPhoto();
        for (int i = 0; i < CutoutUndoStack::kMaxLevels; ++i) {
            stack.push(picture);
            picture = (i % 2) ? *PolygonCutout(noisyPhoto(), outline)
                              : *ColourCutout(picture, qRgb(120, 120, 96), 20 + 5 * i, i % 4 == 0);
        }
        stack.waitPacked();
        bytes = stack.memoryBytes();
    }
    state.counters["undo_MB"] = double(bytes) / (1024 * 1024);
    state.SetLabel("goal: at most 150 MB");
}

// A session on the photo: ten whole-picture cut-outs pushed one after the
// other (colour cut-outs taking turns with the automatic cut), or (argument
// 1) ten eraser strokes, each a diagonal line of discs of radius 20 drawn in
// the copy the stack makes ready, then ten undos, each timed once its level
// is packed (on the clock, and in processor time, which a busy machine
// stretches less). Prints the slowest undo beside
// its goal, the most page faults one undo took (fresh memory an undo had to
// wait for) and the most the whole process took for one undo until the copy
// the next step works in was made (zero when the undo reuses memory held),
// and the memory the session took at its peak above what it held
// before (the photo), during the pushes and during the undos, beside its
// goal: the stack at its largest plus two pictures.
void BM_Undo_TenPushesTenUndos(benchmark::State& state) {
    QPolygon outline;
    for (int i = 0; i < 4000; ++i) {
        const double a = i * 2 * M_PI / 4000;
        outline << QPoint(int(2000 + 1300 * std::cos(a)), int(1500 + 1100 * std::sin(a)));
    }
    const qint64 pictureBytes = qint64(kSize.width()) * kSize.height() * 4;
    double slowest = 0, total = 0, slowestCpu = 0;
    long mostFaults = 0, mostProcessFaults = 0;
    qint64 stackPeak = 0, undoPeak = 0, pushPeak = 0;
    const bool strokes = state.range(0) != 0;
    for (auto _ : state) {
        noisyPhoto();
        const bool peakKnown = vellumo::testing::RestartResidentPeak();
        const qint64 before = vellumo::testing::ResidentBytes("VmRSS:");
        {
            // As in the editor, dropped pictures' memory goes to the next ones.
            vellumo::shell::KeptPictureMemory kept;
            CutoutUndoStack stack;
            stack.setBase(noisyPhoto());
            QImage working = noisyPhoto();
            for (int i = 0; i < 10; ++i) {
                stack.push(working);
                if (strokes) {
                    working = stack.takeOrMakeCopy(working); // as the eraser does
                    for (int k = 0; k < 200; ++k)
                        StampEraser(working, QPoint(k * 20, (k * 15 + i * 250) % kSize.height()), 20,
                                    EraserCircle);
                } else {
                    stack.dropCopy(); // as the editor does before a whole-picture tool
                    working = (i % 2) ? *PolygonCutout(noisyPhoto(), outline)
                                      : *ColourCutout(working, qRgb(120, 120, 96), 20 + 5 * i, i % 4 == 0);
                }
                stack.packAgainst(working); // as the editor does with a tool's result
                stack.waitPacked();
                stackPeak = std::max(stackPeak, stack.memoryBytes());
            }
            pushPeak = peakKnown ? vellumo::testing::ResidentBytes("VmHWM:") - before : -1;
            vellumo::testing::RestartResidentPeak();
            for (int i = 0; i < 10; ++i) {
                stack.waitPacked();
                QElapsedTimer timer;
                timer.start();
                const double cpuStart = vellumo::testing::ThreadSeconds();
                const long faultsStart = vellumo::testing::ThreadPageFaults();
                const long processFaultsStart = vellumo::testing::ProcessPageFaults();
                // As the editor does: the picture undone becomes the next copy.
                QImage replaced = std::move(working);
                working = stack.pop();
                stack.prepareCopyOf(working, std::move(replaced));
                slowestCpu = std::max(slowestCpu, (vellumo::testing::ThreadSeconds() - cpuStart) * 1e3);
                mostFaults = std::max(mostFaults, vellumo::testing::ThreadPageFaults() - faultsStart);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                benchmark::DoNotOptimize(working.constBits());
                slowest = std::max(slowest, ms);
                total += ms;
                stack.waitPacked();
                mostProcessFaults =
                    std::max(mostProcessFaults, vellumo::testing::ProcessPageFaults() - processFaultsStart);
                stackPeak = std::max(stackPeak, stack.memoryBytes());
            }
        }
        undoPeak = peakKnown ? vellumo::testing::ResidentBytes("VmHWM:") - before : -1;
    }
    state.counters["undo_slowest_ms"] = slowest;
    state.counters["undo_slowest_cpu_ms"] = slowestCpu;
    state.counters["undo_mean_ms"] = total / 10 / double(state.iterations());
    state.counters["undo_goal_ms"] = 50;
    state.counters["undo_most_page_faults"] = double(mostFaults);
    state.counters["undo_most_page_faults_with_copy"] = double(mostProcessFaults);
    state.counters["push_peak_MB"] = double(pushPeak) / (1024 * 1024);
    state.counters["undo_peak_MB"] = double(undoPeak) / (1024 * 1024);
    state.counters["peak_goal_MB"] = double(stackPeak + 2 * pictureBytes) / (1024 * 1024);
    state.SetLabel("goals: an undo under 50 ms; peak at most the stack plus two pictures");
}

// A landscape as a camera gives it: smooth sky, textured ground, grain.
const QImage& photoLike() {
    static const QImage image = vellumo::testing::photoLikePicture(kSize, 17);
    return image;
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Ctrl+Z pressed at once after each of ten steps, as an author who sees a
// step go wrong does: nothing waits for the level's packing first. On the
// synthetic photo (argument 0) or a photograph's look (1), after
// whole-picture cut-outs (colour cut-outs taking turns with the automatic
// cut) or (second argument 1) eraser strokes; after each undo the step is
// done again and kept once the author has looked at the picture given back,
// so that the stack grows under the next one. Prints
// the slowest undo on the clock and in processor time beside their goals,
// how many undos did not give back the picture before their step bit for
// bit (goal 0), and the session's memory peak above what it held before
// beside the stack at its largest plus two pictures; and, with no goal, the
// steps' mean and slowest time on the clock (half of them start before the
// last one's level is packed). The session is run
// once before the one whose peak is measured: a first session also pays for
// what the process keeps once it has run any (code read in, the pool's
// threads, their stacks and allocator arenas), about 2.5 MB that are not
// the session's memory. And the memory the allocator keeps free from work
// done before is given back before each session: reused, it would hide
// memory the session takes, and the figure would depend on what the
// process ran before.
void BM_Undo_AtOnceAfterAStep(benchmark::State& state) {
    const QImage& source = state.range(0) ? photoLike() : noisyPhoto();
    const bool strokes = state.range(1) != 0;
    QPolygon outline;
    for (int i = 0; i < 4000; ++i) {
        const double a = i * 2 * M_PI / 4000;
        outline << QPoint(int(2000 + 1300 * std::cos(a)), int(1500 + 1100 * std::sin(a)));
    }
    const qint64 pictureBytes = qint64(kSize.width()) * kSize.height() * 4;
    double slowest = 0, slowestCpu = 0;
    int wrong = 0;
    qint64 stackPeak = 0, peak = 0;
    double stepTotal = 0, stepSlowest = 0;
    int steps = 0;
    const auto session = [&] {
        vellumo::testing::ReleaseFreeMemory();
        const bool peakKnown = vellumo::testing::RestartResidentPeak();
        const qint64 before = vellumo::testing::ResidentBytes("VmRSS:");
        {
            vellumo::shell::KeptPictureMemory kept;
            CutoutUndoStack stack;
            stack.setBase(source);
            QImage working = source;
            const auto step = [&](const QImage& from, int i) {
                if (!strokes) {
                    stack.dropCopy(); // as the editor does before a whole-picture tool
                    return (i % 2) ? *PolygonCutout(source, outline.translated(i * 10, 0))
                                   : *ColourCutout(from, source.pixel(2000, 2400 - i * 100), 20 + 5 * i,
                                                   i % 4 == 0);
                }
                QImage next = stack.takeOrMakeCopy(from); // as the eraser does
                for (int k = 0; k < 200; ++k)
                    StampEraser(next, QPoint(k * 20, (k * 15 + i * 250) % kSize.height()), 20, EraserCircle);
                return next;
            };
            const auto timedStep = [&](const QImage& from, int i) {
                QElapsedTimer timer;
                timer.start();
                QImage made = step(from, i);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                stepTotal += ms;
                stepSlowest = std::max(stepSlowest, ms);
                ++steps;
                return made;
            };
            for (int i = 0; i < 10; ++i) {
                const size_t expected = qHashBits(working.constBits(), size_t(working.sizeInBytes()));
                stack.push(working);
                QImage next = timedStep(working, i);
                stack.packAgainst(next); // as the editor does with a tool's result
                QElapsedTimer timer;
                timer.start();
                const double cpuStart = vellumo::testing::ThreadSeconds();
                // As the editor does: the picture undone becomes the next copy.
                QImage replaced = std::move(next);
                working = stack.pop();
                stack.prepareCopyOf(working, std::move(replaced));
                slowestCpu = std::max(slowestCpu, (vellumo::testing::ThreadSeconds() - cpuStart) * 1e3);
                slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
                wrong += qHashBits(working.constBits(), size_t(working.sizeInBytes())) != expected;
                // The author looks at the picture given back, then does the
                // step again and keeps it.
                stack.waitPacked();
                stackPeak = std::max(stackPeak, stack.memoryBytes());
                stack.push(working);
                working = timedStep(working, i);
                stack.packAgainst(working);
            }
            stack.waitPacked();
            stackPeak = std::max(stackPeak, stack.memoryBytes());
        }
        peak = peakKnown ? vellumo::testing::ResidentBytes("VmHWM:") - before : -1;
    };
    session(); // its undos count, its memory peak does not
    for (auto _ : state)
        session();
    state.counters["undo_slowest_ms"] = slowest;
    state.counters["undo_goal_ms"] = 100;
    state.counters["undo_slowest_cpu_ms"] = slowestCpu;
    state.counters["undo_cpu_goal_ms"] = 50;
    state.counters["not_bit_for_bit"] = wrong;
    state.counters["peak_MB"] = double(peak) / (1024 * 1024);
    state.counters["peak_goal_MB"] = double(stackPeak + 2 * pictureBytes) / (1024 * 1024);
    state.counters["load"] = LoadAverage();
    state.counters["step_mean_ms"] = stepTotal / std::max(steps, 1);
    state.counters["step_slowest_ms"] = stepSlowest;
    state.SetLabel(std::string(state.range(0) ? "photo-like, " : "synthetic, ") +
                   (strokes ? "strokes" : "cut-outs") +
                   "; goals: each undo under 100 ms and 50 ms of processor time, bit for bit");
}

} // namespace

BENCHMARK(BM_Floor_ReadWritePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_ReadWritePassNewPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContiguousFill_OneColour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContiguousFill_PhotoFirstCall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillClick_InTheEditor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContiguousFill_Comb)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContiguousFill_CombGrowth)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCutout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCutout)->Arg(400)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMemory_11Levels)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoMemory_11EraserStrokes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoMemory_11WholePictureChanges)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Undo_AtOnceAfterAStep)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Undo_TenPushesTenUndos)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
