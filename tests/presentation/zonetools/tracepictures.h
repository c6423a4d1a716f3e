#pragma once
// Zone pictures that have made the automatic tracer stumble: specks the
// follower cannot go round, combs with long outlines, fuzzed small pictures
// and colour cut-outs of photographs. Black is transparent.

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vellumo::testing {

inline QImage blackZonePicture(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

// A block of w x h pixels at (x, y) on black.
inline QImage speckPicture(int pictureW, int pictureH, QRect speck) {
    QImage picture = blackZonePicture(pictureW, pictureH);
    QPainter(&picture).fillRect(speck, QColor(200, 150, 90));
    return picture;
}

// A 2x2 speck, then a disc lower down: the speck is the first figure found.
inline QImage speckAboveDiscPicture() {
    QImage picture = speckPicture(120, 120, QRect(58, 10, 2, 2));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 160, 60));
    painter.drawEllipse(QPoint(60, 75), 30, 30);
    return picture;
}

// A comb: a back of 10 rows at the bottom and teeth of the given width
// standing up from it, gap pixels apart, length rows long.
inline QImage combPicture(int teeth, int toothWidth, int gap, int length, int margin = 20) {
    const int w = 2 * margin + teeth * (toothWidth + gap);
    QImage picture = blackZonePicture(w, length + 10 + 2 * margin);
    QPainter painter(&picture);
    const QColor colour(220, 200, 170);
    painter.fillRect(QRect(margin, margin + length, w - 2 * margin, 10), colour);
    for (int i = 0; i < teeth; ++i)
        painter.fillRect(QRect(margin + gap / 2 + i * (toothWidth + gap), margin, toothWidth, length),
                         colour);
    return picture;
}

// What a fuzzer leaves: black with a few scattered grey pixels.
inline QImage fuzzedPicture(int w, int h, quint32 seed, int greyPixels) {
    QImage picture = blackZonePicture(w, h);
    QRandomGenerator random(seed);
    for (int i = 0; i < greyPixels; ++i) {
        const int v = 40 + int(random.bounded(160));
        picture.setPixel(int(random.bounded(w)), int(random.bounded(h)), qRgb(v, v, v));
    }
    return picture;
}

// A photograph-like picture: soft coloured blobs over a gradient, with grain.
inline QImage photoLikePicture(int w, int h, quint32 seed) {
    QImage picture(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    struct Blob {
        double x, y, radius;
        int r, g, b;
    };
    Blob blobs[6];
    for (Blob& blob : blobs)
        blob = {random.bounded(double(w)), random.bounded(double(h)), 20 + random.bounded(w / 3.0),
                int(random.bounded(120)),  int(random.bounded(120)),  int(random.bounded(120))};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double r = 60 + 80.0 * x / w, g = 70 + 60.0 * y / h, b = 110;
            for (const Blob& blob : blobs) {
                const double d2 = (x - blob.x) * (x - blob.x) + (y - blob.y) * (y - blob.y);
                const double k = std::exp(-d2 / (blob.radius * blob.radius));
                r += k * blob.r;
                g += k * blob.g;
                b += k * blob.b;
            }
            const int grain = int(random.bounded(25)) - 12;
            line[x] = qRgb(std::clamp(int(r) + grain, 1, 255), std::clamp(int(g) + grain, 1, 255),
                           std::clamp(int(b) + grain, 1, 255));
        }
    }
    return picture;
}

// A colour cut-out in keep mode: pixels within tolerance of the colour
// stay, the others turn black.
inline QImage colourCutoutOf(const QImage& photo, QRgb colour, int tolerance) {
    QImage picture = photo.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            const bool keep = std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                              std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                              std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
            if (!keep) line[x] = qRgb(0, 0, 0);
        }
    }
    return picture;
}

} // namespace vellumo::testing
