#pragma once
// Window layouts given in twips, the unit of the platform the program was
// designed on: 15 twips make one pixel at 96 dpi. Qt already works in
// device-independent pixels, so the ratio is fixed.

namespace vellumo::shell {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel, halves away from zero.
constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace vellumo::shell
