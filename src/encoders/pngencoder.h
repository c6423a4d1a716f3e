#pragma once
// Pieces of the PNG encoder that a test or a benchmark may want alone.

#include <cstdint>
#include <vector>

namespace pixquill {

// Filter byte 0, then red, green, blue, alpha for each pixel of `rows`
// captured rows (blue, green, red, fourth byte), `stride` bytes apart: alpha
// 0 for pure black, 255 for every other colour; the fourth byte is ignored.
// out receives rows * (width * 4 + 1) bytes.
void MakeScanlines(const uint8_t* pixels, int64_t stride, int32_t width, int32_t rows, uint8_t* out);

} // namespace pixquill
