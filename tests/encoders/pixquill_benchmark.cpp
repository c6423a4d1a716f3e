// PNG encoding of a 4000 x 3000 photo-like picture by Pixquill, next to its
// floor, zlib's compress alone on the same scanline bytes (also run in turns
// with it, their ratio printed beside the goal), and next to Qt's own PNG
// writer. The Pixquill run also reports the memory it allocates at
// its peak, against the size of the picture (zlib's own state of a few
// hundred kilobytes is not counted).
#include "encoders/pixquill.h"
#include "picturetestutil.h"
#include "threadtime.h"
#include "verdict.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <vector>
#include <zlib.h>

// Every operator new of the process, the library's included, is counted.
namespace {
std::atomic<size_t> g_current{0}, g_peak{0};

void* Allocate(size_t size) {
    auto* block = static_cast<size_t*>(std::malloc(size + 16));
    if (block == nullptr) throw std::bad_alloc();
    *block = size;
    const size_t now = g_current += size;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<char*>(block) + 16;
}

void Free(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - 16);
    g_current -= *block;
    std::free(block);
}
} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    Free(pointer);
}

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

const QImage& Photo() {
    static const QImage picture = vellumo::testing::MakePhotoLike(kWidth, kHeight);
    return picture;
}

QString OutputPath(const char* name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

// The bytes that go into the PNG's zlib stream: filter byte 0 and red,
// green, blue, alpha (0 for pure black) of each pixel.
const std::vector<uint8_t>& Scanlines() {
    static const std::vector<uint8_t> lines = [] {
        std::vector<uint8_t> out;
        out.reserve(size_t(kHeight) * (kWidth * 4 + 1));
        for (int y = 0; y < kHeight; ++y) {
            out.push_back(0);
            const auto* row = reinterpret_cast<const QRgb*>(Photo().constScanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const QRgb p = row[x] & 0xFFFFFF;
                out.insert(out.end(),
                           {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(p ? 255 : 0)});
            }
        }
        return out;
    }();
    return lines;
}

void BM_PixquillPng(benchmark::State& state) {
    const QImage& photo = Photo();
    pixquill::Encoders* encoders = pixquill_create_encoders();
    encoders->Initialize();
    const pixquill::Picture picture{photo.width(), photo.height(), int32_t(photo.bytesPerLine()),
                                    photo.constBits()};
    const QByteArray path = QFile::encodeName(OutputPath("pixquill.png"));
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = g_current;
        g_peak = before;
        const pixquill::Status status = encoders->Encode(picture, path.constData());
        if (!status.ok()) state.SkipWithError(status.message);
        peak = std::max(peak, g_peak - before);
    }
    encoders->Release();
    const double pictureBytes = double(photo.sizeInBytes());
    state.counters["file_MB"] = double(QFile(QString::fromLocal8Bit(path)).size()) / 1e6;
    state.counters["peak_alloc_MB"] = double(peak) / 1e6;
    // No copy of the picture: a few rows and the compressed output's
    // chunk, where the floor holds the scanline bytes and compress's whole
    // output, two pictures.
    vellumo::testing::Judge(state, "peak_per_picture", double(peak) / pictureBytes,
                            vellumo::testing::Relation::AtMost, 0.1);
}

void BM_ZlibCompressFloor(benchmark::State& state) {
    const std::vector<uint8_t>& lines = Scanlines();
    std::vector<uint8_t> out(compressBound(uLong(lines.size())));
    uLongf length = 0;
    for (auto _ : state) {
        length = uLongf(out.size());
        if (compress(out.data(), &length, lines.data(), uLong(lines.size())) != Z_OK)
            state.SkipWithError("compress");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_MB"] = double(length) / 1e6;
}

void BM_QtPngWriter(benchmark::State& state) {
    const QImage& photo = Photo();
    for (auto _ : state) {
        QImageWriter writer(OutputPath("qt.png"), "png");
        if (!writer.write(photo)) state.SkipWithError("QImageWriter");
    }
    state.counters["file_MB"] = double(QFile(OutputPath("qt.png")).size()) / 1e6;
}

// Pixquill's PNG and zlib's compress on the same scanline bytes in turns,
// each in processor time (which a busy machine stretches less than the
// time on the clock): prints their ratio beside the goal.
void BM_PixquillAgainstZlib(benchmark::State& state) {
    const QImage& photo = Photo();
    const std::vector<uint8_t>& lines = Scanlines();
    std::vector<uint8_t> out(compressBound(uLong(lines.size())));
    pixquill::Encoders* encoders = pixquill_create_encoders();
    encoders->Initialize();
    const pixquill::Picture picture{photo.width(), photo.height(), int32_t(photo.bytesPerLine()),
                                    photo.constBits()};
    const QByteArray path = QFile::encodeName(OutputPath("turns.png"));
    double pixquillSeconds = 0, zlibSeconds = 0;
    for (auto _ : state) {
        double start = vellumo::testing::ThreadSeconds();
        const pixquill::Status status = encoders->Encode(picture, path.constData());
        pixquillSeconds += vellumo::testing::ThreadSeconds() - start;
        if (!status.ok()) state.SkipWithError(status.message);
        start = vellumo::testing::ThreadSeconds();
        uLongf length = uLongf(out.size());
        if (compress(out.data(), &length, lines.data(), uLong(lines.size())) != Z_OK)
            state.SkipWithError("compress");
        zlibSeconds += vellumo::testing::ThreadSeconds() - start;
        benchmark::DoNotOptimize(out.data());
    }
    encoders->Release();
    const double runs = double(state.iterations());
    state.counters["pixquill_cpu_ms"] = pixquillSeconds / runs * 1e3;
    state.counters["zlib_cpu_ms"] = zlibSeconds / runs * 1e3;
    vellumo::testing::Judge(state, "ratio", pixquillSeconds / zlibSeconds, vellumo::testing::Relation::AtMost,
                            1.05);
}

} // namespace

BENCHMARK(BM_PixquillPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ZlibCompressFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_QtPngWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PixquillAgainstZlib)->Unit(benchmark::kMillisecond)->Iterations(15);
