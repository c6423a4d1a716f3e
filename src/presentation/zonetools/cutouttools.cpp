#include "presentation/zonetools/cutouttools.h"

#include "presentation/zonetools/cutoutpixels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vellumo::presentation::zonetools {

namespace {

QImage AsRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// A piece of row y still to look at, reached from row y - dy, where the
// run [x1, x2] was taken.
struct Span {
    int x1, x2, y, dy;
};

// Words of the plane of a picture of this size, and words telling which
// of them are known.
std::pair<size_t, size_t> PlaneWords(int w, int h) {
    const size_t words = size_t((w + 63) / 64) * size_t(std::max(h, 0));
    return {words, (words + 63) / 64};
}

// Which pixels of the picture a fill may still take, one bit each, worked
// out 64 pixels at a time by word(y, x0) (pixels x0 .. x0 + 63 of row y,
// none past the row's end) the first time the fill looks there, and cleared
// as runs are taken: each pixel is tested once, several at a time, and the
// fill finds the ends of runs a word at a time.
template <typename Word> class FillPlane {
public:
    FillPlane(int w, int h, Word word) : m_w(w), m_h(h), m_rowWords((w + 63) / 64), m_word(word) {
        const auto [words, knownWords] = PlaneWords(w, h);
        // Only which words are known needs clearing: a word is written
        // the first time it is looked at.
        m_bitsMemory.reset(new quint64[words]);
        m_knownMemory.assign(knownWords, 0);
        m_bits = m_bitsMemory.get();
        m_known = m_knownMemory.data();
    }

    bool test(int x, int y) { return (at(y, x >> 6) >> (x & 63)) & 1; }

    // The first pixel of [x, end] still to take, or end + 1.
    int nextIn(int x, int end, int y) {
        int k = x >> 6;
        quint64 m = at(y, k) & (~0ull << (x & 63));
        for (;;) {
            if (m) {
                const int found = k * 64 + std::countr_zero(m);
                return found <= end ? found : end + 1;
            }
            if (++k * 64 > end) return end + 1;
            m = at(y, k);
        }
    }
    // The last pixel of the run of pixels still to take from x on (x is one).
    int runEnd(int x, int y) {
        int k = x >> 6;
        quint64 m = at(y, k) | ((1ull << (x & 63)) - 1);
        while (m == ~0ull) {
            if (++k == m_rowWords) return m_w - 1;
            m = at(y, k);
        }
        return k * 64 + std::countr_zero(~m) - 1;
    }
    // The first pixel of the run of pixels still to take up to x (x is one).
    int runStart(int x, int y) {
        int k = x >> 6;
        const int s = x & 63;
        quint64 m = at(y, k) | (s == 63 ? 0 : ~0ull << (s + 1));
        while (m == ~0ull) {
            if (k-- == 0) return 0;
            m = at(y, k);
        }
        return k * 64 + 64 - std::countl_zero(~m);
    }
    // Takes [x1, x2]: the words were looked at already.
    void take(int x1, int x2, int y) {
        quint64* row = m_bits + size_t(y) * size_t(m_rowWords);
        const int k1 = x1 >> 6, k2 = x2 >> 6;
        const quint64 from = ~0ull << (x1 & 63), upTo = ~0ull >> (63 - (x2 & 63));
        if (k1 == k2) {
            row[k1] &= ~(from & upTo);
            return;
        }
        row[k1] &= ~from;
        std::fill(row + k1 + 1, row + k2, quint64(0));
        row[k2] &= ~upTo;
    }
    // The pixels x0 .. x0 + 63 of row y taken so far: those the fill could
    // take, as long as the picture it reads has not changed, and no longer can.
    quint64 taken(int y, int x0) const {
        const size_t i = size_t(y) * size_t(m_rowWords) + size_t(x0 >> 6);
        if (!(m_known[i >> 6] & (1ull << (i & 63)))) return 0;
        return m_word(y, x0) & ~m_bits[i];
    }
    qint64 bytes() const {
        const qint64 words = qint64(m_rowWords) * m_h;
        return (words + (words + 63) / 64) * qint64(sizeof(quint64));
    }

private:
    quint64 at(int y, int k) {
        const size_t i = size_t(y) * size_t(m_rowWords) + size_t(k);
        quint64& known = m_known[i >> 6];
        const quint64 bit = 1ull << (i & 63);
        if (!(known & bit)) {
            known |= bit;
            m_bits[i] = m_word(y, k * 64);
        }
        return m_bits[i];
    }

    int m_w, m_h, m_rowWords;
    Word m_word;
    std::unique_ptr<quint64[]> m_bitsMemory;
    std::vector<quint64> m_knownMemory;
    quint64* m_bits = nullptr;
    quint64* m_known = nullptr;
};

#if defined(__SSE2__)
// All ones in the lane of each of the four pixels of q whose red, green and
// blue lie within tolerance (at most 255 here) of ref's, a lane each.
struct MatchLanes {
    __m128i ref, tol;
    MatchLanes(QRgb reference, int tolerance)
        : ref(_mm_set1_epi32(int(reference))), tol(_mm_set1_epi8(char(std::min(tolerance, 255)))) {}
    __m128i operator()(__m128i q) const {
        const __m128i diff = _mm_or_si128(_mm_subs_epu8(q, ref), _mm_subs_epu8(ref, q));
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_subs_epu8(diff, tol), _mm_set1_epi32(0x00FFFFFF)),
                               _mm_setzero_si128());
    }
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same for eight pixels, on processors that have AVX2.
struct MatchLanesWide {
    __m256i ref, tol;
    __attribute__((target("avx2"))) MatchLanesWide(QRgb reference, int tolerance)
        : ref(_mm256_set1_epi32(int(reference))), tol(_mm256_set1_epi8(char(std::min(tolerance, 255)))) {}
    __attribute__((target("avx2"))) __m256i operator()(__m256i q) const {
        const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(q, ref), _mm256_subs_epu8(ref, q));
        return _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_subs_epu8(diff, tol), _mm256_set1_epi32(0x00FFFFFF)),
            _mm256_setzero_si256());
    }
};

// MatchWord eight pixels at a time, on processors that can.
template <bool kNotBlack>
__attribute__((target("avx2"))) quint64 MatchWordWide(const QRgb* p, int n, QRgb reference, int tolerance) {
    const MatchLanesWide matches(reference, tolerance);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    quint64 bits = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i ok = matches(q);
        if constexpr (kNotBlack)
            ok = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(q, rgb), zero), ok);
        bits |= quint64(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(ok)))) << i;
    }
    for (; i < n; ++i)
        bits |= quint64((!kNotBlack || !IsBlackPixel(p[i])) && ColourMatches(p[i], reference, tolerance))
                << i;
    return bits;
}
#endif

// Bit i set when pixel i of the n (at most 64) pixels from p matches
// reference within tolerance, and, with kNotBlack, is not black. Eight or
// four pixels at a time where the processor allows.
template <bool kNotBlack> quint64 MatchWord(const QRgb* p, int n, QRgb reference, int tolerance) {
    quint64 bits = 0;
    int i = 0;
    if (tolerance < 0) return 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = WideKernels();
    if (wide) return MatchWordWide<kNotBlack>(p, n, reference, tolerance);
#endif
#if defined(__SSE2__)
    const MatchLanes matches(reference, tolerance);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i ok = matches(q);
        if constexpr (kNotBlack) ok = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(q, rgb), zero), ok);
        bits |= quint64(unsigned(_mm_movemask_ps(_mm_castsi128_ps(ok)))) << i;
    }
#endif
    for (; i < n; ++i)
        bits |= quint64((!kNotBlack || !IsBlackPixel(p[i])) && ColourMatches(p[i], reference, tolerance))
                << i;
    return bits;
}

// Bit i set when byte i of the n (at most 64) bytes from mask is zero.
quint64 ClearWord(const uchar* mask, int n) {
    quint64 bits = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        bits |= quint64(unsigned(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), zero))))
                << i;
#endif
    for (; i < n; ++i)
        bits |= quint64(mask[i] == 0) << i;
    return bits;
}

// Calls run(x1, x2) for each run of set bits of the word of pixels x0 .. x0 + 63.
template <typename Run> void ForEachRun(quint64 bits, int x0, Run run) {
    while (bits) {
        const int a = std::countr_zero(bits);
        const quint64 from = bits >> a;
        const int n = from == ~0ull >> a ? 64 - a : std::countr_zero(~from);
        run(x0 + a, x0 + a + n - 1);
        bits = a + n >= 64 ? 0 : bits & (~0ull << (a + n));
    }
}

// Scanline fill over a plane of the pixels still to take: mark(x1, x2, y)
// takes a run; the seed is taken whatever its test. A run taken in row y
// looks on into row y + dy over its own width, and back into row y - dy
// only where it reaches past the run it came from, so every pixel is
// looked at a few times at most and the time follows the area. The pieces
// are worked breadth first, one round of them after the other: each round
// lies along the fill's front, so on a region of narrow teeth the work goes
// through memory row by row instead of running down one tooth after the
// other, one row apart each step. Returns false when cancelled (tested once
// per round).
template <typename Plane, typename Mark>
bool SpanFill(int w, int h, QPoint seed, Plane& plane, Mark mark, const CutoutRun& run, qint64& workBytes,
              qint64& taken) {
    std::vector<Span> round, next;
    const auto push = [&](int x1, int x2, int y, int dy) {
        if (y >= 0 && y < h && x1 <= x2) next.push_back({x1, x2, y, dy});
    };
    const int sx = seed.x(), sy = seed.y();
    const int l = sx > 0 && plane.test(sx - 1, sy) ? plane.runStart(sx - 1, sy) : sx;
    const int r = sx + 1 < w && plane.test(sx + 1, sy) ? plane.runEnd(sx + 1, sy) : sx;
    plane.test(sx, sy); // the seed's word is looked at before it is taken
    plane.take(l, r, sy);
    mark(l, r, sy);
    taken = r - l + 1;
    push(l, r, sy + 1, 1);
    push(l, r, sy - 1, -1);
    const qint64 total = qint64(w) * h;
    while (!next.empty()) {
        if (run.cancelled()) return false;
        run.report(int(taken * 1000 / total));
        std::swap(round, next);
        next.clear();
        for (const Span& s : round) {
            const int end = std::min(s.x2, w - 1);
            const int start = std::max(s.x1, 0);
            for (int x = plane.nextIn(start, end, s.y); x <= end; x = plane.nextIn(x, end, s.y)) {
                // Past the piece's start, the pixel before x was looked at
                // and is not to take: the run starts at x.
                const int a = x > start ? x : plane.runStart(x, s.y), b = plane.runEnd(x, s.y);
                plane.take(a, b, s.y);
                mark(a, b, s.y);
                taken += b - a + 1;
                push(a, b, s.y + s.dy, s.dy);
                push(a, s.x1 - 1, s.y - s.dy, -s.dy);
                push(s.x2 + 1, b, s.y - s.dy, -s.dy);
                if (b >= end) break;
                x = b + 1;
            }
        }
        workBytes =
            std::max(workBytes, qint64((round.capacity() + next.capacity()) * sizeof(Span)) + plane.bytes());
    }
    return !run.cancelled();
}

// A fill writes nothing until it has found its whole region, so that the
// region's rows go to before once each, from the first pixel taken to the
// last, however many runs the fill took in them; the plane then tells the
// pixels taken, read again from the picture, whose row is unchanged until
// it is written. A stopped fill writes nothing. The rows are written in
// bands (InRowBands): the search is one thread's work, the writing need
// not be, and on a large region it was a third of the fill.
class TakenRows {
public:
    explicit TakenRows(int h)
        : m_first(size_t(std::max(h, 0)), std::numeric_limits<int>::max()),
          m_last(size_t(std::max(h, 0)), -1) {}

    void add(int x1, int x2, int y) {
        m_first[size_t(y)] = std::min(m_first[size_t(y)], x1);
        m_last[size_t(y)] = std::max(m_last[size_t(y)], x2);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    // Tells before of each row, then write(x1, x2, y) of every run taken in it.
    template <typename Plane, typename Write>
    void write(int w, const Plane& plane, const BeforeWrite& before, Write write) const {
        eachRow(w, before, [&](int y) {
            for (int x0 = m_first[size_t(y)] & ~63; x0 <= m_last[size_t(y)]; x0 += 64)
                ForEachRun(plane.taken(y, x0), x0, [&](int x1, int x2) { write(x1, x2, y); });
        });
    }
    // Tells before of each row, then write(y, x0, bits) of every word of
    // pixels x0 .. x0 + 63 of it that holds pixels taken (their bits): a
    // region of many short runs costs its words, not its runs.
    template <typename Plane, typename Write>
    void writeWords(int w, const Plane& plane, const BeforeWrite& before, Write write) const {
        eachRow(w, before, [&](int y) {
            for (int x0 = m_first[size_t(y)] & ~63; x0 <= m_last[size_t(y)]; x0 += 64)
                if (const quint64 bits = plane.taken(y, x0)) write(y, x0, bits);
        });
    }
    qint64 bytes() const { return qint64(2 * m_first.size() * sizeof(int)); }

private:
    // Each row that holds pixels taken, in bands of rows w pixels wide:
    // before with its span, then row(y).
    template <typename Row> void eachRow(int w, const BeforeWrite& before, Row row) const {
        InRowBands(m_top, m_bottom, w, [&](int top, int bottom) {
            for (int y = top; y <= bottom; ++y) {
                if (m_first[size_t(y)] > m_last[size_t(y)]) continue;
                if (before) before(y, m_first[size_t(y)], m_last[size_t(y)]);
                row(y);
            }
        });
    }
    std::vector<int> m_first, m_last;
    int m_top = std::numeric_limits<int>::max(), m_bottom = -1;
};

// Eight bytes, byte j 1 when bit j of the index is set.
constexpr std::array<quint64, 256> kBytesOfBits = [] {
    std::array<quint64, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int j = 0; j < 8; ++j)
            if (b >> j & 1) table[size_t(b)] |= quint64(1) << (8 * j);
    return table;
}();

// The keep fill's write of the n (at most 64) pixels from in whose bits are
// set in taken: out takes in's pixels there, and mask, clear there, is set.
// Eight pixels at a time, whatever the runs.
void KeepWord(const QRgb* in, QRgb* out, uchar* mask, quint64 taken, int n) {
    int i = 0;
#if defined(__SSE2__)
    // All ones in lane j when bit j of the index is set.
    struct alignas(16) Lanes {
        qint32 lane[4];
    };
    static constexpr auto lanes = [] {
        std::array<Lanes, 16> table{};
        for (int b = 0; b < 16; ++b)
            for (int j = 0; j < 4; ++j)
                table[size_t(b)].lane[j] = -(b >> j & 1);
        return table;
    }();
    const auto blend = [&](int at, unsigned nibble) {
        const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[nibble].lane));
        auto* o = reinterpret_cast<__m128i*>(out + at);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(m, p), _mm_andnot_si128(m, _mm_loadu_si128(o))));
    };
#endif
    for (; i + 8 <= n; i += 8) {
        const unsigned b = unsigned(taken >> i) & 0xff;
        if (!b) continue;
        quint64 m;
        std::memcpy(&m, mask + i, 8);
        m |= kBytesOfBits[b];
        std::memcpy(mask + i, &m, 8);
#if defined(__SSE2__)
        blend(i, b & 15);
        blend(i + 4, b >> 4);
#else
        for (int j = 0; j < 8; ++j)
            if (b >> j & 1) out[i + j] = in[i + j];
#endif
    }
    for (; i < n; ++i)
        if (taken >> i & 1) {
            mask[i] = 1;
            out[i] = in[i];
        }
}

} // namespace

QImage ApplyKeepMask(const QImage& source, const QByteArray& mask) {
    const QImage src = AsRgb32(source);
    QImage out(src.size(), QImage::Format_RGB32);
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = Line(src, y);
        QRgb* line = Line(out, y);
        const auto* m = reinterpret_cast<const uchar*>(mask.constData()) + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = m[x] ? in[x] : qRgb(0, 0, 0);
    }
    return out;
}

std::optional<qint64> EraseContiguous(QImage& picture, QPoint seed, int tolerance, const CutoutRun& run,
                                      const BeforeWrite& before, qint64* workBytes) {
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    if (!picture.rect().contains(seed)) return 0;
    // Black pixels stop the fill, and taken pixels become black.
    uchar* bits = picture.bits();
    const qsizetype bpl = picture.bytesPerLine();
    const QRgb seedColour = reinterpret_cast<const QRgb*>(bits + seed.y() * bpl)[seed.x()];
    const auto word = [=](int y, int x0) {
        return MatchWord<true>(reinterpret_cast<const QRgb*>(bits + y * bpl) + x0, std::min(64, w - x0),
                               seedColour, tolerance);
    };
    FillPlane plane(w, h, word);
    TakenRows rows(h);
    qint64 work = 0, taken = 0;
    const auto mark = [&rows](int x1, int x2, int y) { rows.add(x1, x2, y); };
    if (!SpanFill(w, h, seed, plane, mark, run, work, taken)) return std::nullopt;
    // The preview takes the shape of the runs as they become black.
    CutoutShape* shape = run.shape && run.shape->size() == picture.size() ? run.shape : nullptr;
    rows.write(w, plane, before, [=](int x1, int x2, int y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * bpl);
        std::fill(line + x1, line + x2 + 1, qRgb(0, 0, 0));
        if (shape) shape->setBlack(y, x1, x2);
    });
    if (workBytes) *workBytes = std::max(*workBytes, work + rows.bytes());
    return taken;
}

std::optional<qint64> KeepContiguous(const QImage& source, QPoint seed, int tolerance, QByteArray& keepMask,
                                     QImage& shown, const CutoutRun& run, const BeforeWrite& before,
                                     qint64* workBytes) {
    const QImage src = AsRgb32(source);
    if (!src.rect().contains(seed)) return 0;
    const int w = src.width();
    uchar* mask = reinterpret_cast<uchar*>(keepMask.data());
    uchar* shownBits = shown.bits(); // held alone: no copy
    const qsizetype shownBpl = shown.bytesPerLine();
    // Pixels kept before stop the fill as the colours do.
    const QRgb seedColour = Line(src, seed.y())[seed.x()];
    const auto word = [&src, mask, w, seedColour, tolerance](int y, int x0) {
        const int n = std::min(64, w - x0);
        return MatchWord<false>(Line(src, y) + x0, n, seedColour, tolerance) &
               ClearWord(mask + qsizetype(y) * w + x0, n);
    };
    FillPlane plane(w, src.height(), word);
    TakenRows rows(src.height());
    qint64 work = 0, taken = 0;
    const auto mark = [&rows](int x1, int x2, int y) { rows.add(x1, x2, y); };
    if (!SpanFill(w, src.height(), seed, plane, mark, run, work, taken)) return std::nullopt;
    // The preview takes the shape of each word as it is shown.
    CutoutShape* shape = run.shape && run.shape->size() == shown.size() ? run.shape : nullptr;
    rows.writeWords(w, plane, before, [&](int y, int x0, quint64 bits) {
        const int n = std::min(64, w - x0);
        uchar* m = mask + qsizetype(y) * w + x0;
        QRgb* out = reinterpret_cast<QRgb*>(shownBits + y * shownBpl) + x0;
        const QRgb* in = Line(src, y) + x0;
        if (bits == (n == 64 ? ~quint64(0) : (quint64(1) << n) - 1)) {
            std::memset(m, 1, size_t(n));
            std::memcpy(out, in, size_t(n) * sizeof(QRgb));
        } else {
            KeepWord(in, out, m, bits, n);
        }
        if (shape) shape->reshapeSpan(shown, y, x0, x0 + n - 1);
    });
    if (workBytes) *workBytes = std::max(*workBytes, work + rows.bytes());
    return taken;
}

std::optional<ContiguousResult> ContiguousCutout(const QImage& source, QPoint seed, int tolerance, bool keep,
                                                 QByteArray keepMask, const CutoutRun& run) {
    ContiguousResult result;
    const QImage src = AsRgb32(source);
    std::optional<qint64> taken;
    if (keep) {
        const qsizetype n = qsizetype(src.width()) * src.height();
        if (keepMask.size() != n) keepMask = NewCutoutMask(src.size());
        result.picture = ApplyKeepMask(src, keepMask);
        taken = KeepContiguous(src, seed, tolerance, keepMask, result.picture, run, {}, &result.workBytes);
        result.keepMask = keepMask;
    } else {
        result.picture = src.copy();
        taken = EraseContiguous(result.picture, seed, tolerance, run, {}, &result.workBytes);
    }
    if (!taken) return std::nullopt;
    result.taken = *taken;
    run.report(1000);
    return result;
}

namespace {

// The first and last of the n pixels where a and b differ, or first > last
// when they do not; four pixels at a time where the processor allows.
std::pair<int, int> ChangedSpan(const QRgb* a, const QRgb* b, int n) {
#if defined(__SSE2__)
    const auto same = [&](int x) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(p, q)) == 0xffff;
    };
#endif
    int first = 0;
#if defined(__SSE2__)
    while (first + 4 <= n && same(first))
        first += 4;
#endif
    while (first < n && a[first] == b[first])
        ++first;
    if (first == n) return {n, n - 1};
    int last = n - 1;
#if defined(__SSE2__)
    while (last - 3 > first && same(last - 3))
        last -= 4;
#endif
    while (a[last] == b[last]) // stops at first, which differs
        --last;
    return {first, last};
}

// Writes next over row y of a picture, line, where the two differ, telling
// before of the span from the first differing pixel to the last first:
// where the rows differ here and there, one span a row costs less than the
// unchanged pixels it holds.
void WriteChanges(QRgb* line, int w, int y, const QRgb* next, const BeforeWrite& before) {
    const auto [first, last] = ChangedSpan(line, next, w);
    if (first > last) return;
    if (before) before(y, first, last);
    std::memcpy(line + first, next + first, size_t(last - first + 1) * sizeof(QRgb));
}

// Calls band(top, bottom, going) for the rows of a picture h rows of w
// pixels in bands (InRowBands); going(y), asked before each row, is false
// once run is cancelled (looked at every 16 rows), and the calling thread
// reports the rows taken so far as the tool's progress. False when
// cancelled.
template <typename Band> bool RowsInBands(int w, int h, const CutoutRun& run, Band band) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> done{0};
    InRowBands(0, h - 1, w, [&](int top, int bottom) {
        const auto going = [&](int y) {
            if ((y - top) % 16) return true;
            const int rows = done += std::min(16, bottom - y + 1);
            if (std::this_thread::get_id() == caller) run.report(int(qint64(rows) * 1000 / h));
            return !run.cancelled();
        };
        band(top, bottom, going);
    });
    if (run.cancelled()) return false;
    run.report(1000);
    return true;
}

// Sets bit x % 64 of words[x / 64] for each pixel x of from..n - 1 of a row
// that is not black.
void MarkNotBlack(const QRgb* in, int from, int n, quint64* words) {
    for (int x = from; x < n; ++x)
        words[x >> 6] |= quint64(!IsBlackPixel(in[x])) << (x & 63);
}

// Pixels x..n - 1 of a colour cut-out one by one (see CutColourRow), the
// changed span so far widened by those that change.
std::pair<int, int> CutColourPixels(const QRgb* in, QRgb* out, int x, int n, QRgb colour, int tolerance,
                                    bool keep, std::pair<int, int> changed) {
    for (; x < n; ++x) {
        const QRgb pixel = in[x]; // out may be in
        out[x] = ColourMatches(pixel, colour, tolerance) == keep ? pixel : qRgb(0, 0, 0);
        if (out[x] != pixel) {
            changed.first = std::min(changed.first, x);
            changed.second = x;
        }
    }
    return changed;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight pixels at a time, on processors that can (most x86-64
// processors of the last ten years): a cut-out's pass then costs about
// what reading the picture costs.
// The row's shape (CutoutShape::rowWords) is worked out on the way when
// shape is given, and its old pixels as bits (1: not black) when old is.
// out may be in.
__attribute__((target("avx2"))) std::pair<int, int> CutColourRowWide(const QRgb* in, QRgb* out, int n,
                                                                     QRgb colour, int tolerance, bool keep,
                                                                     quint64* shape, quint64* old) {
    int x = 0, first = n, last = -1;
    quint64 word = 0, oldWord = 0;
    const MatchLanesWide matches(colour, tolerance);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    const __m256i flip = _mm256_set1_epi32(keep ? 0 : -1), ones = _mm256_set1_epi32(-1);
    for (; x + 8 <= n; x += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i kept = _mm256_xor_si256(matches(q), flip);
        // Black has no colour bits: the kept pixels as they are, the others black.
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + x),
            _mm256_or_si256(_mm256_and_si256(kept, q),
                            _mm256_andnot_si256(kept, _mm256_set1_epi32(int(qRgb(0, 0, 0))))));
        const __m256i wasBlack = _mm256_cmpeq_epi32(_mm256_and_si256(q, rgb), zero);
        const int changed = _mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_andnot_si256(_mm256_or_si256(kept, wasBlack), ones)));
        const int lo = x + std::countr_zero(unsigned(changed) | 256u);
        const int hi = x + 31 - std::countl_zero(unsigned(changed));
        first = changed && first == n ? lo : first;
        last = changed ? hi : last;
        if (shape) {
            const int black = _mm256_movemask_ps(
                _mm256_castsi256_ps(_mm256_or_si256(_mm256_xor_si256(kept, ones), wasBlack)));
            word |= quint64(unsigned(black)) << (x & 63);
            if ((x & 63) == 56) {
                shape[x >> 6] = word;
                word = 0;
            }
        }
        if (old) {
            oldWord |= quint64(~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(wasBlack))) & 0xffu)
                       << (x & 63);
            if ((x & 63) == 56) {
                old[x >> 6] = oldWord;
                oldWord = 0;
            }
        }
    }
    if (old && (x < n || (x & 63))) {
        old[x >> 6] = oldWord;
        MarkNotBlack(in, x, n, old);
    }
    const std::pair<int, int> changed =
        CutColourPixels(in, out, x, n, colour, tolerance, keep, {first, last});
    if (shape && (x < n || (x & 63))) {
        for (int i = x; i < n; ++i)
            word |= quint64(IsBlackPixel(out[i])) << (i & 63);
        shape[x >> 6] = word;
    }
    return changed;
}
#endif

// Pixels in..in + n - 1 of a colour cut-out into out: black where the
// pixel's match of colour within tolerance differs from keep, the pixel
// itself elsewhere. Returns the first and last pixel that changes (first >
// last when none does): one that is not black and becomes black.
std::pair<int, int> CutColourRowNarrow(const QRgb* in, QRgb* out, int n, QRgb colour, int tolerance,
                                       bool keep) {
    int x = 0, first = n, last = -1;
#if defined(__SSE2__)
    if (tolerance >= 0) {
        const MatchLanes matches(colour, tolerance);
        const __m128i flip = _mm_set1_epi32(keep ? 0 : -1), black = _mm_set1_epi32(int(qRgb(0, 0, 0)));
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
        for (; x + 4 <= n; x += 4) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i kept = _mm_xor_si128(matches(q), flip);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(_mm_and_si128(kept, q), _mm_andnot_si128(kept, black)));
            // Lanes taken away that were not black yet.
            const __m128i wasBlack = _mm_cmpeq_epi32(_mm_and_si128(q, rgb), zero);
            const int changed = _mm_movemask_ps(
                _mm_castsi128_ps(_mm_andnot_si128(_mm_or_si128(kept, wasBlack), _mm_set1_epi32(-1))));
            // Without branches: which lanes change follows the picture's grain.
            const int lo = x + std::countr_zero(unsigned(changed) | 16u);
            const int hi = x + 31 - std::countl_zero(unsigned(changed));
            first = changed && first == n ? lo : first;
            last = changed ? hi : last;
        }
    }
#endif
    return CutColourPixels(in, out, x, n, colour, tolerance, keep, {first, last});
}

// The same, giving the row's shape to shape (when not null) where the
// processor can work it out on the way: true when it did. old, when not
// null, gets the row's old pixels as bits (1: not black). out may be in.
std::pair<int, int> CutColourRow(const QRgb* in, QRgb* out, int n, QRgb colour, int tolerance, bool keep,
                                 quint64* shape, bool& shaped, quint64* old = nullptr) {
    shaped = false;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = WideKernels();
    if (wide && tolerance >= 0) {
        shaped = shape != nullptr;
        return CutColourRowWide(in, out, n, colour, tolerance, keep, shape, old);
    }
#endif
    if (old) {
        std::fill(old, old + (n + 63) / 64, quint64(0));
        MarkNotBlack(in, 0, n, old);
    }
    return CutColourRowNarrow(in, out, n, colour, tolerance, keep);
}

// Rewrites the rows of picture in bands (RowsInBands): band(top, bottom,
// going, rows) makes the new pixels of each row y it takes in rows.next(),
// a row's width, then calls rows.made(y). The rows are written a few at a
// time: before is told of their changed spans (ChangedSpan) at once, then
// the spans are written and the rows give their shape to run.shape.
template <typename Band>
bool RewriteRows(QImage& picture, const CutoutRun& run, const BeforeWriteRows& before, Band band) {
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    uchar* bits = picture.bits(); // once: the bands write rows of it at the same time
    const qsizetype bpl = picture.bytesPerLine();
    const int w = picture.width();
    // A few rows, made while the picture's rows they replace are still in
    // the processor's caches.
    constexpr int kRows = 8;
    struct Rows {
        std::unique_ptr<QRgb[]> pixels;
        int w;
        RowSpan spans[kRows];
        int count = 0;
        std::function<void(Rows&)> write;
        bool known[kRows], shaped[kRows];
        QRgb* next() { return pixels.get() + size_t(count) * size_t(w); }
        // The row's changed span is found by comparing it with the picture.
        void made(int y) { add({y, 0, -1}, false); }
        // The maker tells the span that changes, and whether it gave the
        // row's shape to run.shape itself.
        void made(int y, std::pair<int, int> changed, bool isShaped) {
            add({y, changed.first, changed.second}, true, isShaped);
        }
        void add(RowSpan span, bool isKnown, bool isShaped = false) {
            known[count] = isKnown;
            shaped[count] = isShaped;
            spans[count++] = span;
            if (count == kRows) flush();
        }
        void flush() {
            if (count) write(*this);
            count = 0;
        }
    };
    const auto write = [&](Rows& rows) {
        RowSpan changed[kRows];
        int n = 0;
        for (int k = 0; k < rows.count; ++k) {
            RowSpan& span = rows.spans[k];
            if (!rows.known[k])
                std::tie(span.x1, span.x2) = ChangedSpan(reinterpret_cast<const QRgb*>(bits + span.y * bpl),
                                                         rows.pixels.get() + size_t(k) * size_t(w), w);
            if (span.x1 <= span.x2) changed[n++] = span;
        }
        if (n && before) before(changed, n);
        for (int k = 0; k < rows.count; ++k) {
            const RowSpan& s = rows.spans[k];
            if (s.x1 <= s.x2)
                std::memcpy(bits + s.y * bpl + qsizetype(s.x1) * 4,
                            rows.pixels.get() + size_t(k) * size_t(w) + s.x1,
                            size_t(s.x2 - s.x1 + 1) * sizeof(QRgb));
            if (run.shape && !rows.shaped[k]) run.shape->reshapeRow(picture, s.y);
        }
    };
    return RowsInBands(w, picture.height(), run, [&](int top, int bottom, const auto& going) {
        Rows rows{std::unique_ptr<QRgb[]>(new QRgb[size_t(kRows) * size_t(w)]), w, {}, 0, write, {}, {}};
        band(top, bottom, going, rows);
        rows.flush();
    });
}

} // namespace

bool ColourCutout(QImage& picture, QRgb colour, int tolerance, bool keep, const CutoutRun& run,
                  const BeforeWriteRows& before) {
    const int w = picture.width();
    return RewriteRows(picture, run, before, [&](int top, int bottom, const auto& going, auto& rows) {
        for (int y = top; y <= bottom && going(y); ++y) {
            bool shaped = false;
            const auto changed =
                CutColourRow(Line(std::as_const(picture), y), rows.next(), w, colour, tolerance, keep,
                             run.shape ? run.shape->rowWords(y) : nullptr, shaped);
            rows.made(y, changed, shaped);
        }
    });
}

namespace {

// Rewrites the rows of a picture whose pixels are all its reference's or
// black in place, in bands (RowsInBands): band(top, bottom, going, rows)
// writes each row y it takes, rows.line(y), puts its old pixels as bits in
// rows.bits() on the way and calls rows.made(y, changed span). kept is told
// of up to 32 rows' changed spans at a time, and of the last when the band
// ends: a band of a large picture's pass is told once, taking the level's
// lock and a block of memory once. (Told of eight rows at a time, a pass
// took about 40 % longer with the level than without; now under 10 %.)
template <typename Band>
bool MarkRows(QImage& picture, const CutoutRun& run, const KeptRowBits& kept, Band band) {
    uchar* bits = picture.bits(); // once: the bands write rows of it at the same time
    const qsizetype bpl = picture.bytesPerLine();
    const int rowWords = (picture.width() + 63) / 64;
    constexpr int kRows = 32;
    struct Rows {
        uchar* pixels;
        qsizetype bpl;
        int rowWords;
        const KeptRowBits& kept;
        std::vector<quint64> old;
        RowSpan spans[kRows];
        int count = 0;
        QRgb* line(int y) const { return reinterpret_cast<QRgb*>(pixels + y * bpl); }
        quint64* bits() { return old.data() + size_t(count) * size_t(rowWords); }
        void made(int y, std::pair<int, int> changed) {
            if (changed.first > changed.second) return;
            spans[count++] = {y, changed.first, changed.second};
            if (count == kRows) flush();
        }
        void flush() {
            if (count && kept) kept(spans, old.data(), rowWords, count);
            count = 0;
        }
    };
    return RowsInBands(picture.width(), picture.height(), run, [&](int top, int bottom, const auto& going) {
        Rows rows{bits, bpl, rowWords, kept, std::vector<quint64>(size_t(kRows) * size_t(rowWords)), {}, 0};
        band(top, bottom, going, rows);
        rows.flush();
    });
}

} // namespace

bool ColourCutoutMarked(QImage& picture, QRgb colour, int tolerance, bool keep, const CutoutRun& run,
                        const KeptRowBits& kept) {
    if (picture.format() != QImage::Format_RGB32) return false;
    const int w = picture.width();
    return MarkRows(picture, run, kept, [&](int top, int bottom, const auto& going, auto& rows) {
        for (int y = top; y <= bottom && going(y); ++y) {
            QRgb* line = rows.line(y);
            bool shaped = false;
            const auto changed =
                CutColourRow(line, line, w, colour, tolerance, keep,
                             run.shape ? run.shape->rowWords(y) : nullptr, shaped, rows.bits());
            if (run.shape && !shaped) run.shape->reshapeRow(picture, y);
            rows.made(y, changed);
        }
    });
}

namespace {

// The even-odd inside of a polygon, row by row: each row gets the pixel runs
// [from, to] whose centres lie inside. The edges wait in order of their first
// row and each row computes crossings for the edges that cross it (an active
// edge list), so the work follows rows + vertices, not rows x vertices. A
// crossing is computed from the edge's two ends as they stand in the
// polygon, so every row sees the same values whatever the order of work,
// and bands of rows can be scanned apart.
class PolygonScan {
public:
    PolygonScan(QSize size, const QPolygon& polygon) : m_w(size.width()), m_h(size.height()) {
        const int n = int(polygon.size());
        std::vector<int> firstRow;
        if (n >= 3) {
            m_edges.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                const QPoint a = polygon[i], b = polygon[(i + 1) % n];
                if (a.y() == b.y()) continue;
                // Rows y with y + 0.5 strictly between the ends' y.
                const int first = std::max(std::min(a.y(), b.y()), 0);
                const int last = std::min(std::max(a.y(), b.y()) - 1, m_h - 1);
                if (first > last) continue;
                m_edges.push_back({a, b, first, last});
                firstRow.push_back(first);
            }
        }
        // The edges sorted by their first row (a counting sort).
        m_start.assign(std::size_t(std::max(m_h, 0)) + 1, 0);
        for (int f : firstRow)
            ++m_start[std::size_t(f) + 1];
        for (int y = 0; y < m_h; ++y)
            m_start[std::size_t(y) + 1] += m_start[std::size_t(y)];
        m_order.resize(m_edges.size());
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (std::size_t e = 0; e < m_edges.size(); ++e)
            m_order[std::size_t(next[std::size_t(firstRow[e])]++)] = int(e);
    }

    // Calls rowRuns(y, runs) for rows top..bottom in order, as long as going(y).
    template <typename Going, typename RowRuns>
    void rows(int top, int bottom, Going going, RowRuns rowRuns) const {
        std::vector<int> active;
        for (std::size_t e = 0; e < m_edges.size(); ++e)
            if (m_edges[e].first < top && m_edges[e].last >= top) active.push_back(int(e));
        std::vector<double> xs;
        std::vector<std::pair<int, int>> runs;
        for (int y = top; y <= bottom && going(y); ++y) {
            for (int k = m_start[std::size_t(y)]; k < m_start[std::size_t(y) + 1]; ++k)
                active.push_back(m_order[std::size_t(k)]);
            const double yc = y + 0.5;
            xs.clear();
            for (int e : active) {
                const QPoint a = m_edges[std::size_t(e)].a, b = m_edges[std::size_t(e)].b;
                xs.push_back(a.x() + (yc - a.y()) * double(b.x() - a.x()) / double(b.y() - a.y()));
            }
            std::sort(xs.begin(), xs.end());
            runs.clear();
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Pixel x is inside when its centre x + 0.5 lies in [xs[k], xs[k+1]).
                const int from = std::max(0, int(std::ceil(xs[k] - 0.5)));
                const int to = std::min(m_w - 1, int(std::ceil(xs[k + 1] - 0.5)) - 1);
                if (from <= to) runs.emplace_back(from, to);
            }
            rowRuns(y, runs);
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](int e) { return m_edges[std::size_t(e)].last == y; }),
                         active.end());
        }
    }

private:
    struct Edge {
        QPoint a, b;
        int first, last; // the rows whose pixel centres it crosses
    };
    int m_w, m_h;
    std::vector<Edge> m_edges;
    std::vector<int> m_start, m_order;
};

} // namespace

bool PolygonCutout(QImage& picture, const QImage& source, const QPolygon& polygon, const CutoutRun& run,
                   const BeforeWriteRows& before) {
    const QImage src = AsRgb32(source);
    if (src.size() != picture.size()) return false;
    const int w = src.width();
    const PolygonScan scan(src.size(), polygon);
    // Each row black around the inside runs and the source in them.
    return RewriteRows(picture, run, before, [&](int top, int bottom, const auto& going, auto& rows) {
        scan.rows(top, bottom, going, [&](int y, const std::vector<std::pair<int, int>>& runs) {
            const QRgb* in = Line(src, y);
            QRgb* next = rows.next();
            int x = 0;
            for (const auto& [from, to] : runs) {
                std::fill(next + x, next + std::max(x, from), qRgb(0, 0, 0));
                if (to >= x) std::copy(in + std::max(x, from), in + to + 1, next + std::max(x, from));
                x = std::max(x, to + 1);
            }
            std::fill(next + x, next + w, qRgb(0, 0, 0));
            rows.made(y);
        });
    });
}

namespace {

// Pixels x..n-1 of a row of a picture whose pixels are the reference's or
// black become the reference's inside the polygon (bit x of inside) and
// black outside it, in place. Their old pixels go to old and, when given,
// the new row's black pixels to shape (bits as the callers' words);
// changed grows to the span that changed.
void CutPolygonPixels(QRgb* line, const QRgb* reference, const quint64* inside, int x, int n, quint64* old,
                      quint64* shape, std::pair<int, int>& changed) {
    for (; x < n; ++x) {
        const quint64 bit = quint64(1) << (x & 63);
        const QRgb was = line[x];
        const QRgb now = inside[x >> 6] & bit ? reference[x] : qRgb(0, 0, 0);
        old[x >> 6] = IsBlackPixel(was) ? old[x >> 6] & ~bit : old[x >> 6] | bit;
        if (shape) shape[x >> 6] = IsBlackPixel(now) ? shape[x >> 6] | bit : shape[x >> 6] & ~bit;
        if (IsBlackPixel(was) != IsBlackPixel(now)) {
            line[x] = now;
            changed.first = std::min(changed.first, x);
            changed.second = std::max(changed.second, x);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight pixels at a time from x = 0, on processors that can; gives
// the first pixel it left.
__attribute__((target("avx2"))) int CutPolygonRowWide(QRgb* line, const QRgb* reference,
                                                      const quint64* inside, int n, quint64* old,
                                                      quint64* shape, std::pair<int, int>& changed) {
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
    const __m256i black = _mm256_set1_epi32(int(qRgb(0, 0, 0)));
    const __m256i lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    quint64 oldWord = 0, shapeWord = 0;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const int in = int((inside[x >> 6] >> (x & 63)) & 0xffu);
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x));
        const __m256i wasBlack = _mm256_cmpeq_epi32(_mm256_and_si256(q, rgb), zero);
        const int wasBlackBits = _mm256_movemask_ps(_mm256_castsi256_ps(wasBlack));
        int nowBlackBits;
        unsigned moved;
        if (in == 0) {
            // Outside the polygon: black.
            nowBlackBits = 0xff;
            moved = unsigned(~wasBlackBits) & 0xffu;
            if (moved) _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), black);
        } else if (in == 0xff && !wasBlackBits) {
            // Inside, and the reference's already.
            nowBlackBits = 0;
            moved = 0;
        } else {
            const __m256i isIn = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(in), lanes), lanes);
            __m256i now = _mm256_or_si256(_mm256_and_si256(isIn, q), _mm256_andnot_si256(isIn, black));
            const __m256i fromReference = _mm256_and_si256(isIn, wasBlack);
            // The reference is read only where a black pixel comes back.
            if (!_mm256_testz_si256(fromReference, fromReference))
                now = _mm256_blendv_epi8(
                    now, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reference + x)), fromReference);
            moved = unsigned(~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(now, q)))) & 0xffu;
            if (moved) _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), now);
            nowBlackBits =
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(now, rgb), zero)));
        }
        if (moved) {
            changed.first = std::min(changed.first, x + std::countr_zero(moved));
            changed.second = x + 31 - std::countl_zero(moved);
        }
        oldWord |= quint64(unsigned(~wasBlackBits) & 0xffu) << (x & 63);
        shapeWord |= quint64(unsigned(nowBlackBits)) << (x & 63);
        if ((x & 63) == 56) {
            old[x >> 6] = oldWord;
            if (shape) shape[x >> 6] = shapeWord;
            oldWord = shapeWord = 0;
        }
    }
    if (x & 63) {
        old[x >> 6] = oldWord;
        if (shape) shape[x >> 6] = shapeWord;
    }
    return x;
}
#endif

} // namespace

bool PolygonCutoutMarked(QImage& picture, const QImage& reference, const QPolygon& polygon,
                         const CutoutRun& run, const KeptRowBits& kept) {
    const QImage ref = AsRgb32(reference);
    if (picture.format() != QImage::Format_RGB32 || ref.size() != picture.size()) return false;
    const int w = picture.width(), rowWords = (w + 63) / 64;
    const PolygonScan scan(picture.size(), polygon);
    return MarkRows(picture, run, kept, [&](int top, int bottom, const auto& going, auto& rows) {
        std::vector<quint64> inside(static_cast<size_t>(rowWords));
        scan.rows(top, bottom, going, [&](int y, const std::vector<std::pair<int, int>>& runs) {
            std::fill(inside.begin(), inside.end(), quint64(0));
            for (const auto& [from, to] : runs)
                for (int k = from >> 6; k <= to >> 6; ++k)
                    inside[size_t(k)] |= CoveredBits(k, from, to);
            QRgb* line = rows.line(y);
            quint64* shape = run.shape ? run.shape->rowWords(y) : nullptr;
            std::pair<int, int> changed{w, -1};
            int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
            static const bool wide = WideKernels();
            if (wide)
                x = CutPolygonRowWide(line, Line(ref, y), inside.data(), w, rows.bits(), shape, changed);
#endif
            CutPolygonPixels(line, Line(ref, y), inside.data(), x, w, rows.bits(), shape, changed);
            rows.made(y, changed);
        });
    });
}

void CopyInto(QImage& picture, const QImage& source, const BeforeWrite& before) {
    const QImage src = AsRgb32(source);
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(picture.width(), src.width());
    for (int y = 0; y < std::min(picture.height(), src.height()); ++y)
        WriteChanges(Line(picture, y), w, y, Line(src, y), before);
}

QRect StampEraser(QImage& picture, QPoint centre, int size, int shape, const BeforeWrite& before) {
    const QRect box =
        QRect(centre.x() - size, centre.y() - size, 2 * size + 1, 2 * size + 1) & picture.rect();
    if (box.isEmpty()) return {};
    const qint64 limit = qint64(size) * size + size; // inside radius size + 0.5
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const qint64 dy = y - centre.y();
        // The stamp's run in this row: the disc's chord, or the square's side.
        int x1 = box.left(), x2 = box.right();
        if (shape != EraserSquare) {
            const qint64 rest = limit - dy * dy;
            if (rest < 0) continue;
            const int half = int(std::sqrt(double(rest)));
            int reach = half;
            while (qint64(reach + 1) * (reach + 1) <= rest)
                ++reach;
            while (qint64(reach) * reach > rest)
                --reach;
            x1 = std::max(x1, centre.x() - reach);
            x2 = std::min(x2, centre.x() + reach);
        }
        // Only the pixels that are not black yet change: the span from the
        // first to the last of them is kept and written.
        QRgb* line = Line(picture, y);
        while (x1 <= x2 && IsBlackPixel(line[x1]))
            ++x1;
        while (x2 >= x1 && IsBlackPixel(line[x2]))
            --x2;
        if (x1 > x2) continue;
        if (before) before(y, x1, x2);
        for (int x = x1; x <= x2; ++x)
            if (!IsBlackPixel(line[x])) line[x] = qRgb(0, 0, 0);
    }
    return box;
}

} // namespace vellumo::presentation::zonetools
