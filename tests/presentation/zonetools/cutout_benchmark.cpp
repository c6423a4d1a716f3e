// The cut-out editor's picture work on a 4000x3000 picture, each reported
// next to its floor: one read and one write pass over the picture.

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"

#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstring>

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

void BM_ColourCutout(benchmark::State& state) {
    const QImage& source = photo();
    for (auto _ : state) {
        auto r = ColourCutout(source, qRgb(120, 120, 96), 40, true);
        benchmark::DoNotOptimize(r->constBits());
    }
}

void BM_PolygonCutout(benchmark::State& state) {
    QPolygon star;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 2 * M_PI / 400, r = (i % 2) ? 1400 : 700;
        star << QPoint(int(2000 + r * std::cos(a)), int(1500 + r * std::sin(a)));
    }
    const QImage& source = photo();
    for (auto _ : state) {
        auto r = PolygonCutout(source, star);
        benchmark::DoNotOptimize(r->constBits());
    }
}

// Eleven levels of a typical session: the photo, then cut-outs of it.
void BM_UndoMemory_11Levels(benchmark::State& state) {
    qint64 bytes = 0;
    cutout();
    for (auto _ : state) {
        CutoutUndoStack stack;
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
}

} // namespace

BENCHMARK(BM_Floor_ReadWritePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_ReadWritePassNewPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContiguousFill_OneColour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourCutout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCutout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMemory_11Levels)->Unit(benchmark::kMillisecond)->Iterations(1);
