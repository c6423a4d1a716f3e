#pragma once
// The 256-colour palette of an 8-bit capture and the index of each pixel.

#include "encoders/pixquill.h"

#include <cstdint>

namespace pixquill {

// Writes one colour index a pixel into out (rows of rowLength bytes, the
// bottom row first when upSideDown) and the colour entries (blue, green, red,
// 0; unused entries 0) into entries[1024].
//
// A picture of at most 256 colours keeps them exactly, numbered in the order
// they first appear (rows from the top, left to right). A picture of more
// colours gets a median-cut palette refined by k-means (see palette.cpp). The fourth byte of a
// pixel is not a colour and is ignored. The same picture always gives the
// same palette and indices.
void CapturePaletted(const Picture& picture, bool upSideDown, uint8_t* out, int64_t rowLength,
                     uint8_t* entries);

} // namespace pixquill
