#include "encoders/palette.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace pixquill {

namespace {

inline uint32_t Rgb(const uint8_t* pixel) {
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
}

inline const uint8_t* SourceRow(const Picture& picture, int32_t row, bool upSideDown) {
    const int32_t y = upSideDown ? picture.height - 1 - row : row;
    return picture.pixels + static_cast<int64_t>(y) * picture.stride;
}

// The picture's colours when there are at most 256, in order of first
// appearance. An open-addressing table of 1024 slots keeps the search O(1).
class ExactColours {
public:
    bool Collect(const Picture& picture) {
        m_keys.fill(kEmpty);
        for (int32_t y = 0; y < picture.height; ++y) {
            const uint8_t* row = picture.pixels + static_cast<int64_t>(y) * picture.stride;
            uint32_t last = kEmpty;
            for (int32_t x = 0; x < picture.width; ++x) {
                const uint32_t rgb = Rgb(row + x * 4);
                if (rgb == last) continue;
                last = rgb;
                uint32_t slot = Slot(rgb);
                if (m_keys[slot] == rgb) continue;
                if (m_count == 256) return false;
                m_keys[slot] = rgb;
                m_index[slot] = static_cast<uint8_t>(m_count);
                m_colours[m_count++] = rgb;
            }
        }
        return true;
    }
    uint8_t IndexOf(uint32_t rgb) const { return m_index[Slot(rgb)]; }
    int count() const { return m_count; }
    uint32_t colour(int i) const { return m_colours[i]; }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF; // never a 24-bit colour
    uint32_t Slot(uint32_t rgb) const {
        uint32_t slot = (rgb * 2654435761u) >> 22;
        while (m_keys[slot] != kEmpty && m_keys[slot] != rgb)
            slot = (slot + 1) & 1023;
        return slot;
    }
    std::array<uint32_t, 1024> m_keys{};
    std::array<uint8_t, 1024> m_index{};
    std::array<uint32_t, 256> m_colours{};
    int m_count = 0;
};

// Median cut on a histogram of 5 bits a channel (Heckbert): start with the
// box around every colour present; while there are fewer than 256 boxes,
// split the most populous box that spans more than one cell, across its
// longest side (red, then green, then blue on a tie), where half its pixels
// lie on each side; shrink both halves to the cells they hold. Each box gives
// one entry, the mean of its pixels' exact colours, and every pixel takes the
// entry of the box its cell lies in. No dithering.
class MedianCut {
public:
    explicit MedianCut(const Picture& picture) : m_count(kCells), m_sum(kCells * 3) {
        for (int32_t y = 0; y < picture.height; ++y) {
            const uint8_t* row = picture.pixels + static_cast<int64_t>(y) * picture.stride;
            for (int32_t x = 0; x < picture.width; ++x) {
                const uint8_t* p = row + x * 4;
                const uint32_t cell = Cell(p[2], p[1], p[0]);
                ++m_count[cell];
                m_sum[cell * 3] += p[2];
                m_sum[cell * 3 + 1] += p[1];
                m_sum[cell * 3 + 2] += p[0];
            }
        }
        Box all{{0, 0, 0}, {31, 31, 31}, 0};
        Shrink(all);
        m_boxes.push_back(all);
        while (m_boxes.size() < 256) {
            int best = -1;
            for (size_t i = 0; i < m_boxes.size(); ++i) {
                const Box& b = m_boxes[i];
                if (b.lo == b.hi) continue;
                if (best < 0 || b.population > m_boxes[best].population) best = static_cast<int>(i);
            }
            if (best < 0) break;
            Box upper = Split(m_boxes[best]);
            m_boxes.push_back(upper);
        }
    }

    static uint32_t Cell(uint32_t r, uint32_t g, uint32_t b) {
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }

    // Colour entries and the cell-to-index table.
    void Build(uint8_t* entries, std::vector<uint8_t>& lookup) const {
        lookup.assign(kCells, 0);
        for (size_t i = 0; i < m_boxes.size(); ++i) {
            const Box& b = m_boxes[i];
            uint64_t n = 0, r = 0, g = 0, bl = 0;
            ForEachCell(b, [&](uint32_t cell) {
                lookup[cell] = static_cast<uint8_t>(i);
                n += m_count[cell];
                r += m_sum[cell * 3];
                g += m_sum[cell * 3 + 1];
                bl += m_sum[cell * 3 + 2];
            });
            if (n == 0) continue;
            entries[i * 4] = static_cast<uint8_t>((bl + n / 2) / n);
            entries[i * 4 + 1] = static_cast<uint8_t>((g + n / 2) / n);
            entries[i * 4 + 2] = static_cast<uint8_t>((r + n / 2) / n);
        }
    }

private:
    static constexpr uint32_t kCells = 32 * 32 * 32;
    struct Box {
        std::array<int, 3> lo, hi; // red, green, blue cell ranges, inclusive
        uint64_t population;
    };

    template <typename F> static void ForEachCell(const Box& b, F f) {
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl)
                    f(static_cast<uint32_t>(r << 10 | g << 5 | bl));
    }

    void Shrink(Box& b) const {
        Box out{{31, 31, 31}, {0, 0, 0}, 0};
        ForEachCell(b, [&](uint32_t cell) {
            if (m_count[cell] == 0) return;
            const int c[3] = {static_cast<int>(cell >> 10), static_cast<int>(cell >> 5 & 31),
                              static_cast<int>(cell & 31)};
            for (int k = 0; k < 3; ++k) {
                out.lo[k] = std::min(out.lo[k], c[k]);
                out.hi[k] = std::max(out.hi[k], c[k]);
            }
            out.population += m_count[cell];
        });
        if (out.population == 0) out = Box{b.lo, b.lo, 0};
        b = out;
    }

    // Splits b in place into its lower part and returns the upper part.
    Box Split(Box& b) const {
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (b.hi[k] - b.lo[k] > b.hi[axis] - b.lo[axis]) axis = k;
        std::array<uint64_t, 32> slice{};
        ForEachCell(b, [&](uint32_t cell) {
            const int c[3] = {static_cast<int>(cell >> 10), static_cast<int>(cell >> 5 & 31),
                              static_cast<int>(cell & 31)};
            slice[c[axis]] += m_count[cell];
        });
        int cut = b.lo[axis];
        uint64_t below = slice[cut];
        while (cut + 1 < b.hi[axis] && below * 2 < b.population)
            below += slice[++cut];
        Box upper = b;
        b.hi[axis] = cut;
        upper.lo[axis] = cut + 1;
        Shrink(b);
        Shrink(upper);
        return upper;
    }

    std::vector<uint64_t> m_count;
    std::vector<uint64_t> m_sum;
    std::vector<Box> m_boxes;
};

} // namespace

void CapturePaletted(const Picture& picture, bool upSideDown, uint8_t* out, int64_t rowLength,
                     uint8_t* entries) {
    std::memset(entries, 0, 1024);
    auto exact = std::make_unique<ExactColours>();
    if (exact->Collect(picture)) {
        for (int i = 0; i < exact->count(); ++i) {
            const uint32_t rgb = exact->colour(i);
            entries[i * 4] = rgb & 0xFF;
            entries[i * 4 + 1] = rgb >> 8 & 0xFF;
            entries[i * 4 + 2] = rgb >> 16 & 0xFF;
        }
        for (int32_t row = 0; row < picture.height; ++row) {
            const uint8_t* src = SourceRow(picture, row, upSideDown);
            uint8_t* dst = out + row * rowLength;
            for (int32_t x = 0; x < picture.width; ++x)
                dst[x] = exact->IndexOf(Rgb(src + x * 4));
        }
        return;
    }
    std::vector<uint8_t> lookup;
    MedianCut(picture).Build(entries, lookup);
    for (int32_t row = 0; row < picture.height; ++row) {
        const uint8_t* src = SourceRow(picture, row, upSideDown);
        uint8_t* dst = out + row * rowLength;
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = src + x * 4;
            dst[x] = lookup[MedianCut::Cell(p[2], p[1], p[0])];
        }
    }
}

} // namespace pixquill
