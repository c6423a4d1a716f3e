#include "encoders/palette.h"

#include <algorithm>
#include <array>
#include <climits>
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

// Median cut on a histogram of 5 bits a channel (Heckbert), refined by
// k-means: start with the box around every colour present; while there are
// fewer than 256 boxes, split the box of the largest pixel count times
// longest side that spans more than one cell, across that side (red, then
// green, then blue on a tie), where half its pixels lie on each side, and
// shrink both halves to the cells they hold. The mean colour of each box's
// pixels is an entry. Two rounds of k-means then move each entry to the mean
// of the cells nearest to it, and every cell takes its nearest entry (the
// lowest index on a tie). No dithering. Everything is integer arithmetic in
// a fixed order, so the result depends only on the picture.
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
            uint64_t bestScore = 0;
            for (size_t i = 0; i < m_boxes.size(); ++i) {
                const Box& b = m_boxes[i];
                if (b.lo == b.hi) continue;
                const uint64_t score = b.population * static_cast<uint64_t>(LongestSide(b) + 1);
                if (best < 0 || score > bestScore) {
                    best = static_cast<int>(i);
                    bestScore = score;
                }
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
        std::vector<std::array<int, 3>> palette;
        for (const Box& b : m_boxes) {
            Mean mean;
            ForEachCell(b, [&](uint32_t cell) { mean.Add(*this, cell); });
            if (mean.n > 0) palette.push_back(mean.Colour());
        }
        // Cells that hold pixels, with the mean colour of their pixels.
        std::vector<uint32_t> cells;
        std::vector<std::array<int, 3>> cellColour;
        for (uint32_t cell = 0; cell < kCells; ++cell) {
            if (m_count[cell] == 0) continue;
            Mean mean;
            mean.Add(*this, cell);
            cells.push_back(cell);
            cellColour.push_back(mean.Colour());
        }
        std::vector<uint8_t> nearest(cells.size());
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < cells.size(); ++i)
                nearest[i] = Nearest(palette, cellColour[i]);
            if (round == 2) break;
            std::vector<Mean> means(palette.size());
            for (size_t i = 0; i < cells.size(); ++i)
                means[nearest[i]].Add(*this, cells[i]);
            for (size_t k = 0; k < palette.size(); ++k)
                if (means[k].n > 0) palette[k] = means[k].Colour();
        }
        lookup.assign(kCells, 0);
        for (size_t i = 0; i < cells.size(); ++i)
            lookup[cells[i]] = nearest[i];
        for (size_t k = 0; k < palette.size(); ++k) {
            entries[k * 4] = static_cast<uint8_t>(palette[k][2]);
            entries[k * 4 + 1] = static_cast<uint8_t>(palette[k][1]);
            entries[k * 4 + 2] = static_cast<uint8_t>(palette[k][0]);
        }
    }

private:
    static constexpr uint32_t kCells = 32 * 32 * 32;
    struct Box {
        std::array<int, 3> lo, hi; // red, green, blue cell ranges, inclusive
        uint64_t population;
    };

    struct Mean {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        void Add(const MedianCut& cut, uint32_t cell) {
            n += cut.m_count[cell];
            r += cut.m_sum[cell * 3];
            g += cut.m_sum[cell * 3 + 1];
            b += cut.m_sum[cell * 3 + 2];
        }
        std::array<int, 3> Colour() const {
            return {static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                    static_cast<int>((b + n / 2) / n)};
        }
    };

    static uint8_t Nearest(const std::vector<std::array<int, 3>>& palette, const std::array<int, 3>& colour) {
        int best = 0, bestDistance = INT32_MAX;
        for (size_t k = 0; k < palette.size(); ++k) {
            const int dr = palette[k][0] - colour[0], dg = palette[k][1] - colour[1],
                      db = palette[k][2] - colour[2];
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                best = static_cast<int>(k);
                bestDistance = distance;
            }
        }
        return static_cast<uint8_t>(best);
    }

    static int LongestSide(const Box& b) {
        return std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
    }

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
