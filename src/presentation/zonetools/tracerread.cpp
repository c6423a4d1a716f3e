// Reading: the zone picture made into the tracer's work mask, 64 pixels a
// word, with the vector reads the processor has.

#include "presentation/zonetools/tracermask.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELLUMO_TRACER_AVX2 1
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define VELLUMO_TRACER_ASK_LIBC 1
#endif
#endif

namespace vellumo::presentation::zonetools::tracing {

namespace {

// The shift that puts work column r (the picture's first) on a word's first
// bit.
int alignedShift(int r) {
    return (64 - r % 64) % 64;
}

#if defined(__SSE2__)
// The word of 64 pixels from in: figure(4 pixels) gives all ones in the
// lane of each figure pixel. The lanes are narrowed to a byte each, 16
// pixels to one mask.
template <typename Figure> std::uint64_t figureWord(const QRgb* in, Figure figure) {
    std::uint64_t word = 0;
    for (int i = 0; i < 64; i += 16) {
        const auto* v = reinterpret_cast<const __m128i*>(in + i);
        const __m128i low = _mm_packs_epi32(figure(_mm_loadu_si128(v)), figure(_mm_loadu_si128(v + 1)));
        const __m128i high = _mm_packs_epi32(figure(_mm_loadu_si128(v + 2)), figure(_mm_loadu_si128(v + 3)));
        word |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << i;
    }
    return word;
}
#endif

#if defined(VELLUMO_TRACER_AVX2)
// The mask of a large picture is made at the speed its pixels are read
// when eight of them are looked at in one go, as most processors can.
// Asked of the C library where it can tell, since it also hears a
// setting that leaves the wider reads aside (glibc.cpu.hwcaps=-AVX2 in
// GLIBC_TUNABLES), as on a processor without them.
bool hasAvx2() {
#if VELLUMO_TRACER_ASK_LIBC
    static const bool has = CPU_FEATURE_ACTIVE(AVX2);
#else
    static const bool has = __builtin_cpu_supports("avx2");
#endif
    return has;
}

// The words of a row of w pixels, eight pixels to one test: test(8
// pixels, whole) gives the bits of the figure pixels. The last word's
// pixels beyond the row are never read, and read as clear.
template <typename Test>
__attribute__((target("avx2"), always_inline)) inline void wordsAvx2(const QRgb* in, std::uint64_t* out,
                                                                     int w, Test test) {
    int x = 0;
    for (; x + 64 <= w; x += 64) {
        std::uint64_t word = 0;
        for (int i = 0; i < 64; i += 8)
            word |= std::uint64_t(test(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + i))))
                    << i;
        out[x / 64] = word;
    }
    if (x == w) return;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::uint64_t word = 0;
    for (int i = 0; x + i < w; i += 8) {
        const __m256i read = _mm256_cmpgt_epi32(_mm256_set1_epi32(w - x - i), lanes);
        word |= std::uint64_t(test(_mm256_maskload_epi32(reinterpret_cast<const int*>(in + x + i), read)))
                << i;
    }
    out[x / 64] = word;
}

// figureRow and figureRowOpaqueOrClear, whole.
__attribute__((target("avx2"))) void figureWordsAvx2(const QRgb* in, std::uint64_t* out, int w) {
    const __m256i zero = _mm256_setzero_si256();
    wordsAvx2(
        in, out, w, [&](__m256i p) __attribute__((target("avx2"))) {
            const __m256i black = _mm256_cmpeq_epi32(_mm256_slli_epi32(p, 8), zero);
            return ~_mm256_movemask_ps(_mm256_castsi256_ps(black)) & 0xFF;
        });
}
__attribute__((target("avx2"))) void opaqueOrClearWordsAvx2(const QRgb* in, std::uint64_t* out, int w,
                                                            bool& partial) {
    const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i black = _mm256_set1_epi32(0x7F000000);
    const __m256i alphaOne = _mm256_set1_epi32(0x01000000);
    __m256i alphas = _mm256_setzero_si256();
    wordsAvx2(
        in, out, w, [&](__m256i p) __attribute__((target("avx2"))) {
            alphas = _mm256_or_si256(alphas, _mm256_add_epi8(p, alphaOne));
            const __m256i figure = _mm256_cmpgt_epi32(_mm256_xor_si256(p, flip), black);
            return _mm256_movemask_ps(_mm256_castsi256_ps(figure)) & 0xFF;
        });
    partial = !_mm256_testz_si256(alphas, _mm256_set1_epi32(static_cast<int>(0xFE000000u)));
}
#endif

// Premultiplied or opaque pixels: a figure wherever a colour channel is
// not 0, 64 pixels a word.
void figureRow(const QRgb* in, std::uint64_t* out, int w) {
    int x = 0;
#if defined(VELLUMO_TRACER_AVX2)
    if (hasAvx2()) {
        figureWordsAvx2(in, out, w);
        return;
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
    const auto figure = [&](__m128i p) {
        return _mm_xor_si128(_mm_cmpeq_epi32(_mm_slli_epi32(p, 8), zero), ones);
    };
    for (; x + 64 <= w; x += 64)
        out[x / 64] = figureWord(in + x, figure);
#endif
    for (; x < w; ++x)
        out[x / 64] |= std::uint64_t((in[x] & 0x00FFFFFFu) != 0) << (x % 64);
}

// Straight alpha, when every pixel of the row is wholly opaque or wholly
// clear (as a cut-out's are): a colour counts only with full alpha.
// False when some pixel is partly transparent.
bool figureRowOpaqueOrClear(const QRgb* in, std::uint64_t* out, int w) {
    int x = 0;
    bool partial = false;
#if defined(VELLUMO_TRACER_AVX2)
    if (hasAvx2()) {
        opaqueOrClearWordsAvx2(in, out, w, partial);
        return !partial;
    }
#endif
#if defined(__SSE2__)
    // A figure pixel is above 0xFF000000 (full alpha, a colour), compared
    // signed once the top bit is flipped. Alpha plus one, byte-wise, is
    // 0 or 1 for wholly clear or opaque pixels: any higher bit in those
    // bytes means a partly transparent one.
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i black = _mm_set1_epi32(0x7F000000);
    const __m128i alphaOne = _mm_set1_epi32(0x01000000);
    __m128i alphas = _mm_setzero_si128();
    const auto figure = [&](__m128i p) {
        alphas = _mm_or_si128(alphas, _mm_add_epi8(p, alphaOne));
        return _mm_cmpgt_epi32(_mm_xor_si128(p, flip), black);
    };
    for (; x + 64 <= w; x += 64)
        out[x / 64] = figureWord(in + x, figure);
    partial = partial || _mm_movemask_epi8(_mm_cmpeq_epi32(
                             _mm_and_si128(alphas, _mm_set1_epi32(static_cast<int>(0xFE000000u))),
                             _mm_setzero_si128())) != 0xFFFF;
#endif
    for (; x < w; ++x) {
        const QRgb p = in[x];
        const std::uint32_t alpha = p >> 24;
        partial = partial || alpha - 1u < 254u;
        out[x / 64] |= std::uint64_t(alpha == 255u && (p & 0x00FFFFFFu) != 0) << (x % 64);
    }
    return !partial;
}

} // namespace

WorkMask::WorkMask(const QImage& picture, int r)
    : m_w(picture.width() + 2 * r), m_h(picture.height() + 2 * r),
      // One more row, never set, below: the search window reads it.
      m_words(std::make_unique_for_overwrite<std::uint64_t[]>(
          BitPlane::words(m_w + 1, m_h + 2, alignedShift(r)))),
      m_bits(m_w + 1, m_h + 2, alignedShift(r), m_words.get()) {
    // Transparent parts count as black: laid over black, a pixel keeps
    // a colour only when its premultiplied channels do.
    const QImage::Format format = picture.format();
    const bool direct = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    const QImage src = direct ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool straightAlpha = src.format() == QImage::Format_ARGB32;
    const int pictureW = picture.width(), pictureH = picture.height();
    const int firstWord = (r + m_bits.shift()) / 64;
    for (int y = 0; y <= m_h + 1; ++y) {
        std::uint64_t* out = m_bits.row(y);
        std::memset(out, 0, static_cast<std::size_t>(m_bits.words()) * 8);
        if (y < r || y >= r + pictureH) continue;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y - r));
        if (!straightAlpha) {
            figureRow(in, out + firstWord, pictureW);
        } else if (!figureRowOpaqueOrClear(in, out + firstWord, pictureW)) {
            // Rare partly transparent pixels: the exact rule, row by row.
            std::memset(out, 0, static_cast<std::size_t>(m_bits.words()) * 8);
            for (int x = 0; x < pictureW; ++x) {
                const QRgb p = in[x];
                if ((p & 0x00FFFFFFu) && (p >= 0xFF000000u || (qPremultiply(p) & 0x00FFFFFFu)))
                    out[firstWord + x / 64] |= std::uint64_t(1) << (x % 64);
            }
        }
    }
}

} // namespace vellumo::presentation::zonetools::tracing
