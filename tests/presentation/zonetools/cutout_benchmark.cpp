// The cut-out editor driven as its window drives it, on a photo-like
// 4000x3000 picture and on a real photo (VELLUMO_CUTOUT_PHOTO names a JPEG
// or PNG, scaled to 4000x3000; without it only the photo-like picture is
// used; VELLUMO_CUTOUT_STEPS set prints every step and every undo).
// Three sessions, of erase fills at seeds spread over the picture,
// of cut-outs (colour cut-outs in both modes and the cut along an outline)
// and of eraser strokes: each step is followed at once by Ctrl+Z and done
// again, and after ten steps ten undos in a row. Every figure is printed
// beside its goal:
// - each step, the first included, at most 1.2 times its floor on the
//   clock (and, over the ten steps, at most 1.2 times at the median and
//   1.5 times at the 90th percentile): a fill against OpenCV's floodFill at the same seed and tolerance
//   on a copy of the same picture, the copy included; a stroke against
//   drawing it on a copy already made (the cut-outs meet their peer
//   apart, below). The floors write into memory the process has used
//   before, and so do the steps that follow them (the floors give theirs
//   back); the first step is also timed once in a process that has just
//   given its free memory back, against its floor timed once, both
//   writing into pages made before them (the editor's at its opening, the
//   floor's copy at its making): pages new to either side cost more than
//   the work on this machine;
// - the slowest step's clock at most 1.5 times its processor time (the
//   window's thread, the tool's worker and the bands it hands out) plus
//   20 ms;
// - every undo under 20 ms of processor time (every thread's) and 50 ms on
//   the clock, and bit for bit the state before its step; the same for
//   every stop of a cut-out, pressed as soon as its progress shows (after
//   each kept step, the next cut-out started and stopped);
// - the session's peak resident memory above what the process held before
//   it at most two pictures plus what the undo levels held at their
//   largest.
// Apart, each cut-out paired with OpenCV doing the same job: at the median
// at most 1.0 times, at the 90th percentile at most 1.5 times.

#include "noisepicture.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/cutouttools.h"
#include "residentmemory.h"
#include "shell/messages.h"
#include "threadtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>

#include <benchmark/benchmark.h>
#ifdef VELLUMO_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

const QSize kSize(4000, 3000);
constexpr int kTolerance = 30;

const QImage& photoLike() {
    static const QImage image = vellumo::testing::photoLikePicture(kSize, 17);
    return image;
}

const QImage& realPhoto() {
    static const QImage image = [] {
        const QByteArray path = qgetenv("VELLUMO_CUTOUT_PHOTO");
        if (path.isEmpty()) return QImage();
        QImage read = QImageReader(QString::fromLocal8Bit(path)).read();
        if (read.isNull()) return QImage();
        if (read.size() != kSize) read = read.scaled(kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return ToCutoutPicture(read);
    }();
    return image;
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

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

template <typename Call> double MedianMs(Call call) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i)
        ms.push_back(Timed(call).ms);
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

// How a floor is timed: its output touched once, then the median of three
// calls, or one call alone.
enum class Timing { Median, Once };

template <typename Call> double FloorMs(Timing timing, Call call) {
    return timing == Timing::Once ? Timed(call).ms : MedianMs(call);
}

// The floor of an erase fill: the fill a library makes on a copy of the
// picture (the copy the author's undo needs included).
double FillFloorMs(const QImage& picture, QPoint seed, Timing timing) {
#ifdef VELLUMO_WITH_OPENCV
    const cv::Mat bgra(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                       size_t(picture.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat copy;
    bgr.copyTo(copy); // touched once, as memory the process has used before
    return FloorMs(timing, [&] {
        bgr.copyTo(copy);
        const cv::Scalar range(kTolerance, kTolerance, kTolerance);
        cv::floodFill(copy, cv::Point(seed.x(), seed.y()), cv::Scalar(0, 0, 0), nullptr, range, range,
                      4 | cv::FLOODFILL_FIXED_RANGE);
    });
#else
    (void)picture, (void)seed, (void)timing;
    return -1; // never reached: the benchmark stops first
#endif
}

// The session posts work for after the window's paints, which the
// benchmarks let run where the window would.
void NeedApplication() {
    static int argc = 1;
    static char name[] = "cutout_benchmark";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The editor opened as the window opens it: it shows the picture, and what
// waits for that first paint runs before the author can click.
void Opened() {
    QCoreApplication::processEvents();
}

// The peer of the fills is OpenCV: without it there is nothing to compare
// with, and the benchmark says so and fails.
void RequirePeer() {
#ifndef VELLUMO_WITH_OPENCV
    std::fprintf(stderr, "cutout_benchmark: OpenCV, the peer the steps are measured against, is missing: "
                         "run scripts/setup.sh --benchmarks, then build again\n");
    std::exit(1);
#endif
}

// A stroke: a diagonal line of discs of radius 20, one every 20 pixels.
std::vector<QPoint> StrokePoints(int i) {
    std::vector<QPoint> points;
    for (int k = 0; k < 200; ++k)
        points.emplace_back(k * 20, (k * 15 + i * 250) % kSize.height());
    return points;
}

double StrokeFloorMs(const QImage& picture, int i, Timing timing) {
    QImage copy = picture.copy();
    return FloorMs(timing, [&] {
        std::memcpy(copy.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        for (const QPoint p : StrokePoints(i))
            StampEraser(copy, p, 20, EraserCircle);
    });
}

// A state of the editor, to tell an undo's result bit for bit.
size_t StateHash(const CutoutSession& s) {
    size_t h = qHashBits(s.display().constBits(), size_t(s.display().sizeInBytes()));
    h ^= qHashBits(s.working().constBits(), size_t(s.working().sizeInBytes())) * 31;
    return h ^ qHashBits(s.keepMask().constData(), size_t(s.keepMask().size())) * 17;
}

enum class Kind { Fills, Cutouts, Strokes };

struct Figures {
    double worstVsFloor = 0, firstVsFloor = 0;
    std::vector<double> vsFloor; // every measured step against its floor
    std::string worstStep;
    CallTime slowestStep; // by clock
    double slowestUndoMs = 0, slowestUndoCpuMs = 0;
    double slowestStopMs = 0, slowestStopCpuMs = 0;
    int undos = 0, wrong = 0, stops = 0, doneFirst = 0;
    qint64 levelsPeak = 0, peak = 0;
};

// With Used floors, each step's floor is timed before it, in memory the
// process has used before; the floor gives it back and the step lands in it
// too. With New, only the first step is timed, once, in a process that has
// just given its free memory back, and then its floor on the picture it
// started from, once as well, each writing into pages made before it.
enum class Floors { None, Used, New };

// One session of ten steps of a kind, as the window calls the session; with
// floors, the floors' own pictures count in the peak: the peak is taken from
// a session without them.
Figures RunSession(const QImage& picture, Kind kind, Floors floors) {
    Figures f;
    // Memory given back to the system stays with the allocator, which may
    // hand it out before what a floor has just freed: the steps timed after
    // floors find the process as it keeps its memory.
    if (floors != Floors::Used) vellumo::testing::ReleaseFreeMemory();
    const bool peakKnown = vellumo::testing::RestartResidentPeak();
    const qint64 before = vellumo::testing::ResidentBytes("VmRSS:");
    {
        shell::ScriptedMessages script;
        shell::ScopedMessageService use(&script);
        cutoutShared() = CutoutSharedState();
        CutoutOpening opening;
        opening.reference = picture;
        for (int i = 0; i < 400; ++i) {
            const double a = i * 2 * M_PI / 400;
            opening.outline << QPoint(int(2000 + 1500 * std::cos(a)), int(1500 + 1200 * std::sin(a)));
        }
        CutoutSession s(opening);
        Opened();
        cutoutShared().CutOutTolerance = kTolerance;
        cutoutShared().EraserSize = 20;
        cutoutShared().EraserShape = EraserCircle;
        if (kind == Kind::Fills && s.keepMode()) s.switchKeepErase();
        if (kind == Kind::Cutouts) s.setContiguous(false);
        if (kind == Kind::Strokes) s.setEraserMode(true);

        // Cut-out i: sets the session up for it and gives its name and the call.
        const auto cutout = [&](int i, std::string& name) -> std::function<void()> {
            if (i % 3 == 2) {
                name = "cut along the outline";
                return [&s] { s.polygonCutout(); };
            }
            if (s.keepMode() != (i % 3 == 0)) s.switchKeepErase();
            const QPoint at(300 + i * 350, 2700 - i * 200);
            s.colourChosen(picture.pixel(at));
            name = std::string(s.keepMode() ? "keep" : "erase") + " colour cut-out";
            return [&s] { s.go(); };
        };

        // Step i: its floor on the picture shown now, then the step itself.
        const auto step = [&](int i, bool measure) {
            const QImage& shown = s.display();
            double floorMs = 0;
            std::string name;
            std::function<void()> act;
            std::function<double(const QImage&, Timing)> floorOf;
            if (kind == Kind::Fills) {
                // Seeds on a 4 x 3 grid over the picture, in a scattered order.
                const int cell = (i * 5) % 12;
                QPoint seed(500 + (cell % 4) * 1000, 500 + (cell / 4) * 1000);
                // Not on a part erased before, where a click does nothing.
                for (qint64 at = qint64(seed.y()) * kSize.width() + seed.x();
                     IsBlackPixel(shown.pixel(seed)) && at < qint64(kSize.width()) * kSize.height(); at += 7)
                    seed = QPoint(int(at % kSize.width()), int(at / kSize.width()));
                floorOf = [seed](const QImage& p, Timing t) { return FillFloorMs(p, seed, t); };
                name = "erase fill at " + std::to_string(seed.x()) + "," + std::to_string(seed.y());
                act = [&s, seed] {
                    s.press(Qt::LeftButton, seed);
                    s.release(Qt::LeftButton, seed);
                };
            } else if (kind == Kind::Cutouts) {
                act = cutout(i, name);
            } else {
                floorOf = [i](const QImage& p, Timing t) { return StrokeFloorMs(p, i, t); };
                name = "eraser stroke";
                act = [&s, i] {
                    const std::vector<QPoint> points = StrokePoints(i);
                    s.press(Qt::LeftButton, points.front());
                    for (const QPoint p : points)
                        s.move(p, Qt::LeftButton);
                    s.release(Qt::LeftButton, points.back());
                };
            }
            if (measure && floors == Floors::Used && floorOf) floorMs = floorOf(shown, Timing::Median);
            const QImage before = measure && floors == Floors::New ? shown.copy() : QImage();
            const long faultsBefore = vellumo::testing::ProcessPageFaults();
            const double processBefore = vellumo::testing::ProcessSeconds();
            const CallTime t = Timed([&] {
                act();
                s.waitForTool();
            });
            // Every thread of the step: the window's, the tool's worker and
            // the bands it hands out (nothing else runs meanwhile).
            const double processMs = (vellumo::testing::ProcessSeconds() - processBefore) * 1e3;
            const long faults = vellumo::testing::ProcessPageFaults() - faultsBefore;
            if (!measure) return;
            if (floors == Floors::New && floorOf) floorMs = floorOf(before, Timing::Once);
            const CallTime both{t.ms, processMs};
            if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                std::printf("step %d %s: clock %.1f main cpu %.1f all cpu %.1f faults %ld floor %.1f\n", i,
                            name.c_str(), t.ms, t.cpuMs, processMs, faults, floorMs);
            const double ratio = floorOf ? t.ms / floorMs : 0;
            if (floorOf) f.vsFloor.push_back(ratio);
            if (i == 0) f.firstVsFloor = ratio;
            if (ratio > f.worstVsFloor) {
                f.worstVsFloor = ratio;
                f.worstStep = name;
            }
            if (both.ms > f.slowestStep.ms) f.slowestStep = both;
        };
        const auto undo = [&](size_t expected) {
            // Processor time of every thread: the preview's reshaping may
            // hand out bands.
            const double processBefore = vellumo::testing::ProcessSeconds();
            CallTime t = Timed([&] { s.undo(); });
            t.cpuMs = (vellumo::testing::ProcessSeconds() - processBefore) * 1e3;
            if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                std::printf("undo %d, %d levels left: clock %.1f all cpu %.1f\n", f.undos + 1, s.undoLevels(),
                            t.ms, t.cpuMs);
            f.slowestUndoMs = std::max(f.slowestUndoMs, t.ms);
            f.slowestUndoCpuMs = std::max(f.slowestUndoCpuMs, t.cpuMs);
            ++f.undos;
            f.wrong += StateHash(s) != expected;
            if (StateHash(s) != expected && qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                std::printf("wrong undo %d levels %d\n", f.undos, s.undoLevels());
        };
        // Cut-out i started and stopped as soon as the window would show
        // its progress, as an author presses Stop: the stop gives back the
        // state before it. A cut-out that ends first (its step kept, one
        // undo level more) is taken back by an undo and not counted. A
        // cut-out started with eleven levels has made room for its own
        // already: the oldest is gone, stopped or not.
        const auto stop = [&](int i) {
            const size_t expected = StateHash(s);
            const int levels = std::min(s.undoLevels(), 10);
            std::string name;
            cutout(i, name)();
            while (s.running() && s.progress() == 0)
                QCoreApplication::processEvents();
            const int progress = s.progress();
            const double processBefore = vellumo::testing::ProcessSeconds();
            CallTime t = Timed([&] {
                s.stop();
                s.waitForTool();
            });
            t.cpuMs = (vellumo::testing::ProcessSeconds() - processBefore) * 1e3;
            if (s.undoLevels() != levels) {
                ++f.doneFirst;
                s.undo();
            } else {
                if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                    std::printf("stop of %s at %d permille: clock %.1f all cpu %.1f\n", name.c_str(),
                                progress, t.ms, t.cpuMs);
                f.slowestStopMs = std::max(f.slowestStopMs, t.ms);
                f.slowestStopCpuMs = std::max(f.slowestStopCpuMs, t.cpuMs);
                ++f.stops;
            }
            f.wrong += StateHash(s) != expected;
        };
        std::vector<size_t> states;
        for (int i = 0; i < 10; ++i) {
            if (floors == Floors::New) {
                step(0, true);
                break;
            }
            states.push_back(StateHash(s));
            step(i, true);
            undo(states.back()); // Ctrl+Z at once
            step(i, false);      // and the step again, kept
            f.levelsPeak = std::max(f.levelsPeak, s.undoStack().bytes());
            if (kind == Kind::Cutouts) stop(i + 1);
        }
        while (!states.empty()) {
            undo(states.back());
            states.pop_back();
        }
    }
    f.peak = peakKnown ? vellumo::testing::ResidentBytes("VmHWM:") - before : -1;
    return f;
}

void Print(const char* what, double value, const char* relation, double goal, bool ok) {
    std::printf("  %-48s %10.2f   goal %s %.2f   %s\n", what, value, relation, goal, ok ? "met" : "MISSED");
}

void BM_EditorSession(benchmark::State& state) {
    RequirePeer();
    NeedApplication();
    const bool real = state.range(0) != 0;
    const Kind kind = Kind(state.range(1));
    const QImage& picture = real ? realPhoto() : photoLike();
    if (picture.isNull()) {
        state.SkipWithError("no real photo: set VELLUMO_CUTOUT_PHOTO to a JPEG or PNG");
        for (auto _ : state) {
        }
        return;
    }
    RunSession(picture, kind, Floors::None); // the first session also pays for what the process keeps once
    Figures f;
    double newMemoryFirstVsFloor = 0;
    for (auto _ : state) {
        f = RunSession(picture, kind, Floors::Used);
        const Figures memory = RunSession(picture, kind, Floors::None);
        // The first click after the editor opens in a process that has
        // freed nothing yet.
        if (kind != Kind::Cutouts)
            newMemoryFirstVsFloor = RunSession(picture, kind, Floors::New).firstVsFloor;
        f.peak = memory.peak;
        f.levelsPeak = memory.levelsPeak;
        f.wrong += memory.wrong;
    }
    const double pictureMb = double(picture.sizeInBytes()) / (1024 * 1024);
    const double levelsMb = double(f.levelsPeak) / (1024 * 1024), peakMb = double(f.peak) / (1024 * 1024);
    const char* kinds[] = {"erase fills", "cut-outs", "eraser strokes"};
    std::printf("\n%s, %s (load %.1f):\n", real ? "real photo" : "photo-like picture", kinds[int(kind)],
                LoadAverage());
    if (kind != Kind::Cutouts) { // the cut-outs meet OpenCV in BM_CutoutsVsPeer
        Print("first step / its floor (clock)", f.firstVsFloor, "<=", 1.2, f.firstVsFloor <= 1.2);
        Print("the same once, after memory given back", newMemoryFirstVsFloor, "<=", 1.2,
              newMemoryFirstVsFloor <= 1.2);
        Print(("worst step / its floor (" + f.worstStep + ")").c_str(), f.worstVsFloor, "<=", 1.2,
              f.worstVsFloor <= 1.2);
        std::vector<double> sorted = f.vsFloor;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const double ninetieth =
            sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
        Print("steps / their floors, median", median, "<=", 1.2, median <= 1.2);
        Print("steps / their floors, 90th percentile", ninetieth, "<=", 1.5, ninetieth <= 1.5);
        state.counters["median_vs_floor"] = median;
        state.counters["p90_vs_floor"] = ninetieth;
    }
    const double clockGoal = 1.5 * f.slowestStep.cpuMs + 20;
    std::printf("  %-48s %10.2f   cpu %.2f ms\n", "slowest step, clock ms", f.slowestStep.ms,
                f.slowestStep.cpuMs);
    Print("slowest step clock ms vs 1.5 x cpu + 20", f.slowestStep.ms, "<=", clockGoal,
          f.slowestStep.ms <= clockGoal);
    Print("slowest undo, processor ms", f.slowestUndoCpuMs, "<", 20, f.slowestUndoCpuMs < 20);
    Print("slowest undo, clock ms", f.slowestUndoMs, "<", 50, f.slowestUndoMs < 50);
    if (kind == Kind::Cutouts) {
        Print("slowest stop, processor ms", f.slowestStopCpuMs, "<", 20, f.slowestStopCpuMs < 20);
        Print("slowest stop, clock ms", f.slowestStopMs, "<", 50, f.slowestStopMs < 50);
        std::printf("  %-48s %10d   (%d ended before the stop)\n", "stops", f.stops, f.doneFirst);
        state.counters["stop_slowest_ms"] = f.slowestStopMs;
        state.counters["stop_slowest_cpu_ms"] = f.slowestStopCpuMs;
        state.counters["stops"] = f.stops;
    }
    Print("undos and stops not bit for bit", f.wrong, "=", 0, f.wrong == 0);
    std::printf("  %-48s %10.2f   (%d undos)\n", "undo levels at their largest, MB", levelsMb, f.undos);
    Print("session peak MB vs 2 pictures + levels", peakMb, "<=", 2 * pictureMb + levelsMb,
          peakMb <= 2 * pictureMb + levelsMb);
    state.counters["first_vs_floor"] = f.firstVsFloor;
    state.counters["new_memory_first_vs_floor"] = newMemoryFirstVsFloor;
    state.counters["worst_vs_floor"] = f.worstVsFloor;
    state.counters["slowest_step_ms"] = f.slowestStep.ms;
    state.counters["slowest_step_cpu_ms"] = f.slowestStep.cpuMs;
    state.counters["undo_slowest_ms"] = f.slowestUndoMs;
    state.counters["undo_slowest_cpu_ms"] = f.slowestUndoCpuMs;
    state.counters["not_bit_for_bit"] = f.wrong;
    state.counters["levels_MB"] = levelsMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_goal_MB"] = 2 * pictureMb + levelsMb;
    state.counters["load"] = LoadAverage();
}

// The first keep fill after the editor opens, each in an editor of its
// own, beside floodFill with the copy an undo needs, at seeds over the
// picture. Each seed's fill is timed once in each of three fresh editors,
// each beside one floodFill timed once, in turns (which goes first
// alternates), the floor writing into pages made before it (its copy and
// mask), the editor into its display made once the window has painted and
// into a mask the fill makes: the ratio of the medians of the three, then
// the median and 90th percentile of those, goal 1.2.
void BM_FirstKeepFill(benchmark::State& state) {
    RequirePeer();
    NeedApplication();
#ifdef VELLUMO_WITH_OPENCV
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    const QImage& picture = photoLike();
    const cv::Mat bgra(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                       size_t(picture.bytesPerLine()));
    cv::Mat bgr, copy;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    bgr.copyTo(copy);
    // floodFill's mask, made and cleared before each fill: without it
    // floodFill makes a new one at each call, whose pages cost more than
    // the fill (the editor's fill makes its own, in bands).
    cv::Mat fillMask(bgr.rows + 2, bgr.cols + 2, CV_8UC1, cv::Scalar(0));
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int i = 0; i < 12; ++i) {
            const QPoint seed(500 + (i % 4) * 1000, 500 + (i / 4) * 1000);
            std::vector<double> ours, floors;
            for (int round = 0; round < 3; ++round) {
                cutoutShared() = CutoutSharedState();
                CutoutOpening opening;
                opening.reference = picture;
                CutoutSession s(opening);
                Opened();
                cutoutShared().CutOutTolerance = kTolerance;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn == 0) == ((i + round) % 2 == 0)) {
                        const long faultsBefore = vellumo::testing::ProcessPageFaults();
                        const double processBefore = vellumo::testing::ProcessSeconds();
                        ours.push_back(Timed([&] {
                                           s.press(Qt::LeftButton, seed);
                                           s.release(Qt::LeftButton, seed);
                                           s.waitForTool();
                                       }).ms);
                        if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                            std::printf(
                                "first keep fill at %d,%d: clock %.1f ms, all cpu %.1f ms, %ld faults\n",
                                seed.x(), seed.y(), ours.back(),
                                (vellumo::testing::ProcessSeconds() - processBefore) * 1e3,
                                vellumo::testing::ProcessPageFaults() - faultsBefore);
                    } else {
                        fillMask.setTo(0);
                        const long faultsBefore = vellumo::testing::ProcessPageFaults();
                        const double threadBefore = vellumo::testing::ThreadSeconds();
                        floors.push_back(Timed([&] {
                                             bgr.copyTo(copy);
                                             const cv::Scalar range(kTolerance, kTolerance, kTolerance);
                                             cv::floodFill(copy, fillMask, cv::Point(seed.x(), seed.y()),
                                                           cv::Scalar(0, 0, 0), nullptr, range, range,
                                                           4 | cv::FLOODFILL_FIXED_RANGE);
                                         }).ms);
                        if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                            std::printf(
                                "floodFill with its copy at %d,%d: clock %.1f ms, cpu %.1f ms, %ld faults\n",
                                seed.x(), seed.y(), floors.back(),
                                (vellumo::testing::ThreadSeconds() - threadBefore) * 1e3,
                                vellumo::testing::ProcessPageFaults() - faultsBefore);
                    }
                }
            }
            std::sort(ours.begin(), ours.end());
            std::sort(floors.begin(), floors.end());
            ratios.push_back(ours[1] / floors[1]);
            if (qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                std::printf("first keep fill at %d,%d: median %.1f ms, floodFill's %.1f ms, ratio %.2f\n",
                            seed.x(), seed.y(), ours[1], floors[1], ratios.back());
        }
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2], p90 = ratios[(ratios.size() * 9 + 9) / 10 - 1];
    std::printf("\nfirst keep fill after opening, %zu seeds, 3 editors each (load %.1f):\n", ratios.size(),
                LoadAverage());
    Print("median / floodFill with its copy", median, "<=", 1.2, median <= 1.2);
    Print("90th percentile / floodFill with its copy", p90, "<=", 1.2, p90 <= 1.2);
    state.counters["median_vs_peer"] = median;
    state.counters["p90_vs_peer"] = p90;
    state.counters["goal"] = 1.2;
    state.counters["load"] = LoadAverage();
#endif
}

// The cut-outs beside what an author could pick instead: OpenCV doing the
// same job on the same picture, the copy an undo needs included. A colour
// cut-out is inRange to the chosen colour into a mask (inverted to keep),
// then setTo black through it; the cut along the outline is fillPoly into a
// mask, then copyTo through it onto black. OpenCV runs each of these calls
// on the calling thread alone, whatever its thread count: the peer is one
// thread, where the session's passes take up to eight. Each round times the session's step and the peer's, in
// turns (which goes first alternates), both writing into memory the process has used before: the session's
// step is taken back by an undo, the peer's picture put back, untimed, its undo copy and mask written again
// each round. Median and 90th percentile of the ratio, per kind, beside the goals 1.0 and 1.5.
void BM_CutoutsVsPeer(benchmark::State& state) {
    RequirePeer();
#ifdef VELLUMO_WITH_OPENCV
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    const QImage& picture = photoLike();
    const cv::Mat reference(picture.height(), picture.width(), CV_8UC4,
                            const_cast<uchar*>(picture.constBits()), size_t(picture.bytesPerLine()));
    cv::Mat work = reference.clone();
    CutoutOpening opening;
    opening.reference = picture;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 2 * M_PI / 400;
        opening.outline << QPoint(int(2000 + 1500 * std::cos(a)), int(1500 + 1200 * std::sin(a)));
    }
    std::vector<cv::Point> outline;
    for (const QPoint p : opening.outline)
        outline.emplace_back(p.x(), p.y());
    cutoutShared() = CutoutSharedState();
    CutoutSession s(opening);
    cutoutShared().CutOutTolerance = kTolerance;
    s.setContiguous(false);
    const cv::Scalar black(0, 0, 0, 255);
    // The peer's undo copy and mask, made once: new pages cost as
    // much as its work on this machine, and would make the pairing one of
    // page faults.
    cv::Mat undo = reference.clone(), mask(work.size(), CV_8UC1, cv::Scalar(0));

    const char* names[] = {"keep colour cut-out", "erase colour cut-out", "cut along the outline"};
    std::vector<double> ratios[3];
    const int rounds = 30;
    for (auto _ : state) {
        for (int i = -1; i < rounds; ++i) { // round -1 warms both sides up, untimed
            for (int kind = 0; kind < 3; ++kind) {
                // A colour from another place of the photo each round.
                const QPoint at(300 + (i + 1) * 230 % (picture.width() - 600),
                                300 + (i + 1) * 170 % (picture.height() - 600));
                const QRgb colour = picture.pixel(at);
                std::function<void()> ours, peer;
                if (kind < 2) {
                    const bool keep = kind == 0;
                    if (s.keepMode() != keep) s.switchKeepErase();
                    s.colourChosen(colour);
                    ours = [&s] {
                        s.go();
                        s.waitForTool();
                    };
                    peer = [&, keep, colour] {
                        work.copyTo(undo);
                        const int t = kTolerance;
                        cv::inRange(
                            work, cv::Scalar(qBlue(colour) - t, qGreen(colour) - t, qRed(colour) - t, 0),
                            cv::Scalar(qBlue(colour) + t, qGreen(colour) + t, qRed(colour) + t, 255), mask);
                        if (keep) cv::bitwise_not(mask, mask);
                        work.setTo(black, mask);
                    };
                } else {
                    ours = [&s] {
                        s.polygonCutout();
                        s.waitForTool();
                    };
                    peer = [&] {
                        work.copyTo(undo);
                        mask.setTo(0);
                        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255));
                        work.setTo(black);
                        reference.copyTo(work, mask);
                    };
                }
                double oursMs = 0, peerMs = 0;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn == 0) == (i % 2 == 0)) {
                        const int levels = s.undoLevels();
                        oursMs = Timed(ours).ms;
                        if (s.undoLevels() != levels) s.undo();
                    } else {
                        peerMs = Timed(peer).ms;
                        reference.copyTo(work);
                    }
                }
                if (i >= 0) ratios[kind].push_back(oursMs / peerMs);
                if (i >= 0 && qEnvironmentVariableIsSet("VELLUMO_CUTOUT_STEPS"))
                    std::printf("%s %d: session %.1f ms, OpenCV %.1f ms\n", names[kind], i, oursMs, peerMs);
            }
        }
    }
    std::printf(
        "\ncut-outs beside OpenCV's inRange, setTo, copyTo and fillPoly (each on one thread), %d rounds "
        "each (load %.1f):\n",
        rounds, LoadAverage());
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<double>& r = ratios[kind];
        std::sort(r.begin(), r.end());
        const double median = r[r.size() / 2], p90 = r[(r.size() * 9 + 9) / 10 - 1];
        Print((std::string(names[kind]) + ", median / OpenCV").c_str(), median, "<=", 1.0, median <= 1.0);
        Print((std::string(names[kind]) + ", 90th percentile / OpenCV").c_str(), p90, "<=", 1.5, p90 <= 1.5);
        const std::string key = kind == 0 ? "keep_colour" : kind == 1 ? "erase_colour" : "outline";
        state.counters[key + "_median_vs_peer"] = median;
        state.counters[key + "_p90_vs_peer"] = p90;
    }
    state.counters["load"] = LoadAverage();
#endif
}

// The fill alone beside its floor, over seeds spread on the picture: what a
// click costs with nothing else around it.
void BM_EraseFillInPlace(benchmark::State& state) {
    RequirePeer();
    const QImage& picture = photoLike();
    QImage work = picture.copy();
    const QPoint seed(1500, 1500);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        state.ResumeTiming();
        CutoutPictures p;
        p.working = std::move(work);
        CutoutLevel level;
        EraseContiguous(p.working, seed, kTolerance, {}, [&](int y, int x1, int x2) {
            level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
        });
        state.PauseTiming();
        work = std::move(p.working);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = FillFloorMs(picture, seed, Timing::Median);
}

void BM_TransparencyPreview(benchmark::State& state) {
    const QImage& picture = photoLike();
    CutoutShape shape;
    shape.reshape(picture);
    QImage out;
    ComposeTransparencyPreview(picture, shape, out);
    for (auto _ : state) {
        ComposeTransparencyPreview(picture, shape, out);
        benchmark::DoNotOptimize(out.constBits());
    }
}

} // namespace

BENCHMARK(BM_EditorSession)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"real", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FirstKeepFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CutoutsVsPeer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EraseFillInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyPreview)->Unit(benchmark::kMillisecond);
