#pragma once
// A detailed picture for tests that need an encoder busy for a while.

#include <QImage>
#include <QSize>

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

} // namespace vellumo::testing
