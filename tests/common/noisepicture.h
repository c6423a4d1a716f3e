#pragma once
// Detailed pictures: pure noise for tests that need an encoder busy for a
// while, and a photograph's look for pixel work measured as an author meets
// it.

#include <QImage>
#include <QSize>

#include <cmath>

namespace vellumo::testing {

// Opaque pixels of pseudo-random colours, the same for the same seed: a
// picture that packs badly, so that encoding it takes long.
inline QImage noisePicture(QSize size, quint32 seed = 12345) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return picture;
}

// A landscape as a camera gives it, the same for the same seed: a smooth sky
// over its top two fifths, a textured ground below (patches and stripes of
// earth and grass), and grain everywhere, strongest on the ground.
inline QImage photoLikePicture(QSize size, quint32 seed = 12345) {
    QImage picture(size, QImage::Format_RGB32);
    const int horizon = size.height() * 2 / 5;
    const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 24);
            if (y < horizon) {
                const int g = (grain & 3) - 1;
                line[x] = qRgb(clamp(90 + y * 60 / horizon + g), clamp(140 + y * 50 / horizon + g),
                               clamp(230 - y * 20 / horizon + g));
            } else {
                const double texture = 30 * std::sin(x * 0.031 + std::sin(y * 0.017) * 3) +
                                       20 * std::sin(y * 0.053 + x * 0.007) + 12 * std::sin((x + y) * 0.21);
                const int g = (grain & 31) - 16;
                line[x] = qRgb(clamp(110 + int(texture) + g), clamp(100 + int(texture * 0.8) + g),
                               clamp(60 + int(texture * 0.4) + g / 2));
            }
        }
    }
    return picture;
}

} // namespace vellumo::testing
