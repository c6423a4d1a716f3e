#include "presentation/zonetools/cutoutpixels.h"

#include "shell/freedmemory.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vellumo::presentation::zonetools {

QImage NewCutoutPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (!picture.isNull()) shell::AdviseLargePages(picture.bits(), size_t(picture.sizeInBytes()));
    return picture;
}

QImage NewBlackPicture(QSize size) {
    QImage picture = NewCutoutPicture(size);
    if (picture.isNull()) return picture;
    const int w = picture.width();
    InRowBands(0, picture.height() - 1, w, [&picture, w](int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            QRgb* line = Line(picture, y);
            std::fill(line, line + w, qRgb(0, 0, 0));
        }
    });
    return picture;
}

QByteArray NewCutoutMask(QSize size) {
    const int w = std::max(size.width(), 0);
    QByteArray mask(qsizetype(w) * std::max(size.height(), 0), Qt::Uninitialized);
    shell::AdviseLargePages(mask.data(), size_t(mask.size()));
    char* bytes = mask.data();
    InRowBands(0, size.height() - 1, w, [bytes, w](int top, int bottom) {
        std::memset(bytes + qsizetype(top) * w, 0, size_t(bottom - top + 1) * size_t(w));
    });
    return mask;
}

void BlackenKeptRegions(QImage& picture, QByteArray& mask) {
    const int w = picture.width();
    if (mask.size() != qsizetype(w) * picture.height()) return;
    // Asked for once, before the bands: the picture and the mask are made
    // their own here, if they must be, not by each band.
    uchar* bytes = reinterpret_cast<uchar*>(mask.data());
    uchar* pixels = picture.bits();
    const qsizetype bpl = picture.bytesPerLine();
    InRowBands(0, picture.height() - 1, w, [pixels, bpl, bytes, w](int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            uchar* m = bytes + qsizetype(y) * w;
            QRgb* line = reinterpret_cast<QRgb*>(pixels + y * bpl);
            int x = 0;
            // Eight bytes of the mask at a time: most words are clear.
            for (; x + 8 <= w; x += 8) {
                quint64 word;
                std::memcpy(&word, m + x, 8);
                if (!word) continue;
                for (int i = 0; i < 8; ++i)
                    if (m[x + i]) line[x + i] = qRgb(0, 0, 0);
                std::memset(m + x, 0, 8);
            }
            for (; x < w; ++x)
                if (m[x]) {
                    line[x] = qRgb(0, 0, 0);
                    m[x] = 0;
                }
        }
    });
}

namespace {

// Processors a pass takes, the calling thread's included: one for each
// processor the process may run on, up to eight, whose share grows with
// their number on a busy machine.
int BandProcessors() {
    static const int processors = [] {
        int count = 0;
#ifdef __linux__
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) count = CPU_COUNT(&allowed);
#endif
        if (count <= 0) count = int(std::thread::hardware_concurrency());
#ifdef VELLUMO_CUTOUT_ONE_THREAD
        count = 1; // a build to measure the passes without their bands
#endif
        return std::clamp(count, 1, 8);
    }();
    return processors;
}

// The threads that take bands beside the calling one, kept between passes:
// starting seven threads for each pass cost about a millisecond on a virtual
// machine, a third of a pass over a 4000x3000 picture.
KeptThreads& BandThreads() {
    static KeptThreads threads(std::max(BandProcessors() - 1, 1), "Cut-out bands");
    return threads;
}

} // namespace

KeptThreads::KeptThreads(int count, const char* name) : m_name(name) {
    m_pool.setMaxThreadCount(count);
    m_pool.setExpiryTimeout(-1);
}

void KeptThreads::start(std::function<void()> work) {
    m_pool.start([name = m_name, work = std::move(work)] {
#ifdef __linux__
        pthread_setname_np(pthread_self(), name);
#endif
        work();
    });
}

bool WideKernels() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VELLUMO_CUTOUT_PLAIN_KERNELS)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

void InRowBands(int first, int last, int rowPixels, const std::function<void(int first, int last)>& work) {
    // A pass that reads, works out and writes every pixel keeps a processor
    // busy more than it waits for the memory.
    constexpr qint64 kThreadPixels = 1 << 20;
    // Each thread's share in many small bands taken in turn: a thread the
    // system holds back leaves the bands it has not begun to the others, and
    // holds up the pass by one small band at most. On a busy machine the
    // slowest cut-outs took about 0.6 times as long as with four bands a
    // thread, the median one as long.
    constexpr int kBandsPerThread = 16;
    const int rows = last - first + 1;
    if (rows <= 0) return;
    const qint64 threadsFit = qint64(rows) * std::max(rowPixels, 1) / kThreadPixels;
    const int threads = int(std::min<qint64>({qint64(BandProcessors()), threadsFit, qint64(rows)}));
    if (threads <= 1) {
        work(first, last);
        return;
    }
    // The pass ends when its last band is done, not when every helper has
    // run: a helper the system starts late finds no band left and touches
    // nothing of the pass, whose state it shares until it ends.
    struct Pass {
        std::atomic<int> next{0}, done{0};
        int bands = 0;
        // Band b's rows, for a helper that takes it; never called once
        // every band is taken.
        std::function<void(int b)> band;
        void takeBands(int b) {
            for (; b < bands; b = next++) {
                band(b);
                if (++done == bands) done.notify_all();
            }
        }
    };
    const auto pass = std::make_shared<Pass>();
    pass->bands = std::min(rows, threads * kBandsPerThread);
    pass->band = [&work, first, rows, bands = pass->bands](int b) {
        work(first + int(qint64(rows) * b / bands), first + int(qint64(rows) * (b + 1) / bands) - 1);
    };
    // The calling thread's first band is the first rows, whatever the helpers do.
    const int own = pass->next++;
    for (int t = 1; t < threads; ++t)
        BandThreads().start([pass] { pass->takeBands(pass->next++); });
    pass->takeBands(own);
    for (int done = pass->done; done < pass->bands; done = pass->done)
        pass->done.wait(done);
}

bool OnlyReferenceOrBlack(const QImage& picture, const QImage& reference) {
    if (picture.size() != reference.size() || picture.format() != QImage::Format_RGB32 ||
        reference.format() != QImage::Format_RGB32)
        return false;
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* p = Line(picture, y);
        const QRgb* r = Line(reference, y);
        bool row = true;
        for (int x = 0; x < w; ++x)
            row &= (p[x] == r[x]) | (p[x] == qRgb(0, 0, 0));
        if (!row) return false;
    }
    return true;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels, a byte of bits, at a time on processors that can.
__attribute__((target("avx2"))) int MarkReferencePixelsWide(const QRgb* pixels, int n, uchar* bits) {
    const __m256i black = _mm256_set1_epi32(int(qRgb(0, 0, 0)));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const int isBlack = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(q, black)));
        bits[x >> 3] = uchar(~isBlack);
    }
    return x;
}

__attribute__((target("avx2"))) int ReferenceOrBlackWide(const QRgb* reference, const uchar* bits, int n,
                                                         QRgb* out) {
    const __m256i black = _mm256_set1_epi32(int(qRgb(0, 0, 0)));
    const __m256i lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i byte = _mm256_set1_epi32(bits[x >> 3]);
        const __m256i fromReference = _mm256_cmpeq_epi32(_mm256_and_si256(byte, lanes), lanes);
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reference + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_blendv_epi8(black, r, fromReference));
    }
    return x;
}
#endif

} // namespace

void MarkReferencePixels(const QRgb* pixels, int n, uchar* bits) {
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = WideKernels();
    if (wide) x = MarkReferencePixelsWide(pixels, n, bits);
#endif
    for (; x < n; x += 8) {
        uchar byte = 0;
        for (int i = 0; i < 8 && x + i < n; ++i)
            byte |= uchar(pixels[x + i] != qRgb(0, 0, 0)) << i;
        bits[x >> 3] = byte;
    }
}

void ReferenceOrBlack(const QRgb* reference, const uchar* bits, int n, QRgb* out) {
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = WideKernels();
    if (wide) x = ReferenceOrBlackWide(reference, bits, n, out);
#endif
    for (; x < n; ++x)
        out[x] = (bits[x >> 3] >> (x & 7)) & 1 ? reference[x] : qRgb(0, 0, 0);
}

void SpanBits(const quint64* row, int x1, int n, uchar* bits) {
    const int shift = x1 & 63;
    const quint64* from = row + (x1 >> 6);
    const int words = (n + 63) / 64, bytes = (n + 7) / 8;
    for (int k = 0; k < words; ++k) {
        quint64 word = from[k] >> shift;
        // The next word only when the span reaches into it.
        if (shift && (k + 1) * 64 - shift < n) word |= from[k + 1] << (64 - shift);
        std::memcpy(bits + k * 8, &word, size_t(std::min(8, bytes - k * 8)));
    }
    if (n & 7) bits[bytes - 1] &= uchar((1u << (n & 7)) - 1);
}

int SliderToTolerance(int percent) {
    const int t = int(std::floor(double(percent) / 100.0 * 256.0));
    return std::max(t, 1);
}

int ToleranceToSlider(int tolerance) {
    return int(std::nearbyint(double(tolerance) * 100.0 / 256.0));
}

int ToleranceFromText(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value == 0) return 0;
    const double rounded = std::nearbyint(std::clamp(value, -1e9, 1e9));
    return rounded == 0 ? 0 : int(rounded);
}

QImage ToCutoutPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    // Premultiplying blends every pixel with black; the alpha is then dropped.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

void CutoutShape::reshape(const QImage& picture, QRect area) {
    if (picture.size() != m_size) {
        m_size = picture.size();
        m_rowWords = (m_size.width() + 63) / 64;
        m_bits = {};
        m_bits.resize(size_t(m_rowWords) * size_t(std::max(m_size.height(), 0)));
        area = QRect();
    }
    area = area.isEmpty() ? picture.rect() : area & picture.rect();
    // Whole words of 64 pixels, from the word holding the area's left edge
    // to the one holding its right edge: the pixels around the area read
    // as they are, which is what the shape holds there anyway once taken.
    InRowBands(area.top(), area.bottom(), area.width(), [&](int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            shapeWords(picture, y, area.left() >> 6, area.right() >> 6);
    });
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time, on processors that can.
__attribute__((target("avx2"))) void ShapeWordsWide(const QRgb* line, int w, quint64* row, int first,
                                                    int last) {
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    for (int k = first; k <= last; ++k) {
        const int x0 = k * 64, n = std::min(64, w - x0);
        quint64 bits = 0;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x0 + i));
            const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(q, rgb), zero);
            bits |= quint64(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(black)))) << i;
        }
        for (; i < n; ++i)
            bits |= quint64(IsBlackPixel(line[x0 + i])) << i;
        if (row[k] != bits) row[k] = bits;
    }
}
#endif

void ShapeWordsNarrow(const QRgb* line, int w, quint64* row, int first, int last) {
    for (int k = first; k <= last; ++k) {
        const int x0 = k * 64, n = std::min(64, w - x0);
        quint64 bits = 0;
        int i = 0;
#if defined(__SSE2__)
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x0 + i));
            const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(q, rgb), zero);
            bits |= quint64(unsigned(_mm_movemask_ps(_mm_castsi128_ps(black)))) << i;
        }
#endif
        for (; i < n; ++i)
            bits |= quint64(IsBlackPixel(line[x0 + i])) << i;
        if (row[k] != bits) row[k] = bits;
    }
}

} // namespace

void CutoutShape::shapeWords(const QImage& picture, int y, int first, int last) {
    const QRgb* line = Line(picture, y);
    quint64* row = m_bits.data() + size_t(y) * size_t(m_rowWords);
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = WideKernels();
    if (wide) return ShapeWordsWide(line, picture.width(), row, first, last);
#endif
    ShapeWordsNarrow(line, picture.width(), row, first, last);
}

quint64 CoveredBits(int k, int x1, int x2) {
    const int lo = std::max(x1, k * 64), hi = std::min(x2, k * 64 + 63);
    const int count = hi - lo + 1;
    return (count == 64 ? ~quint64(0) : (quint64(1) << count) - 1) << (lo - k * 64);
}

namespace {

// count (1..64) bits of bits from bit first on, of a span of n bits.
quint64 BitsAt(const uchar* bits, int first, int count, int n) {
    const int from = first >> 3, available = (n + 7) / 8 - from;
    quint64 low = 0;
    if (available >= 8)
        std::memcpy(&low, bits + from, 8);
    else
        std::memcpy(&low, bits + from, size_t(available));
    const int shift = first & 7;
    quint64 value = low >> shift;
    if (shift && available > 8) value |= quint64(bits[from + 8]) << (64 - shift);
    return count == 64 ? value : value & ((quint64(1) << count) - 1);
}

} // namespace

void CutoutShape::reshapeSpan(const uchar* bits, int y, int x1, int x2) {
    quint64* row = rowWords(y);
    const int n = x2 - x1 + 1;
    // The words the span covers in part, at its ends.
    const auto partWord = [&](int k) {
        const int lo = std::max(x1, k * 64), hi = std::min(x2, k * 64 + 63);
        const quint64 mask = CoveredBits(k, x1, x2);
        const quint64 black = ~(BitsAt(bits, lo - x1, hi - lo + 1, n) << (lo - k * 64));
        row[k] = (row[k] & ~mask) | (black & mask);
    };
    const int first = (x1 + 63) >> 6, last = ((x2 + 1) >> 6) - 1; // the words it covers whole
    if (first > last) {
        for (int k = x1 >> 6; k <= x2 >> 6; ++k)
            partWord(k);
        return;
    }
    if (x1 & 63) partWord(x1 >> 6);
    // Every whole word starts the same number of bits into a byte.
    const int shift = (first * 64 - x1) & 7;
    const uchar* from = bits + ((first * 64 - x1) >> 3);
    for (int k = first; k <= last; ++k, from += 8) {
        quint64 word;
        std::memcpy(&word, from, 8);
        if (shift) word = (word >> shift) | (quint64(from[8]) << (64 - shift));
        row[k] = ~word;
    }
    if ((x2 & 63) != 63) partWord(x2 >> 6);
}

void CutoutShape::setBlack(int y, int x1, int x2) {
    quint64* row = rowWords(y);
    for (int k = x1 >> 6; k <= x2 >> 6; ++k)
        row[k] |= CoveredBits(k, x1, x2);
}

void ComposeTransparencyPreview(const QImage& picture, const CutoutShape& shape, QImage& out, QRect area) {
    if (picture.isNull()) {
        out = QImage();
        return;
    }
    const QImage src =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (out.size() != src.size() || out.format() != QImage::Format_RGB32) {
        out = NewCutoutPicture(src.size());
        area = QRect();
    }
    area = area.isEmpty() ? src.rect() : area & src.rect();
    if (area.isEmpty()) return;
    // The checkerboard's two kinds of rows: light grey and white squares of
    // eight pixels, the other way round on every other row of squares.
    constexpr int kSquare = 8;
    const QRgb light = qRgb(204, 204, 204), white = qRgb(255, 255, 255);
    const int w = src.width();
    std::vector<QRgb> checker(size_t(w) * 2);
    for (int x = area.left(); x <= area.right(); ++x) {
        checker[size_t(x)] = (x / kSquare) & 1 ? light : white;
        checker[size_t(w + x)] = (x / kSquare) & 1 ? white : light;
    }
    const bool ownShape = shape.size() == src.size();
    const int x0 = area.left(), x1 = area.right();
    InRowBands(area.top(), area.bottom(), area.width(), [&](int first, int last) {
        for (int y = first; y <= last; ++y) {
            const QRgb* s = Line(src, y);
            const QRgb* c = checker.data() + ((y / kSquare) & 1 ? w : 0);
            QRgb* o = Line(out, y);
            if (!ownShape) {
                for (int x = x0; x <= x1; ++x)
                    o[x] = IsBlackPixel(s[x]) ? c[x] : s[x];
                continue;
            }
            // A word of the shape at a time: the picture's or the
            // checkerboard's pixels copied whole where all its pixels agree.
            const quint64* words = shape.rowWords(y);
            for (int k = x0 >> 6; k <= x1 >> 6; ++k) {
                const int a = std::max(x0, k << 6), b = std::min(x1, (k << 6) + 63);
                const quint64 covered = CoveredBits(k, a, b);
                const quint64 black = words[k] & covered;
                if (black == 0)
                    std::memcpy(o + a, s + a, size_t(b - a + 1) * sizeof(QRgb));
                else if (black == covered)
                    std::memcpy(o + a, c + a, size_t(b - a + 1) * sizeof(QRgb));
                else
                    for (int x = a; x <= b; ++x)
                        o[x] = (black >> (x & 63)) & 1 ? c[x] : s[x];
            }
        }
    });
}

} // namespace vellumo::presentation::zonetools
