#pragma once
// Pictures and independent readers shared by the encoder tests and the
// benchmark.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>

#include <cmath>
#include <cstdint>

namespace vellumo::testing {

// A picture with what photographs have: smooth gradients, texture, noise and
// a few areas of pure black. Deterministic for a seed.
inline QImage MakePhotoLike(int width, int height, uint32_t seed = 1) {
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            const double fx = double(x) / width, fy = double(y) / height;
            const int r = int(200 * fx + 40 * std::sin(fy * 17)) + noise;
            const int g = int(160 * fy + 50 * std::cos(fx * 11 + fy * 5)) + noise;
            const int b = int(120 + 90 * std::sin((fx + fy) * 7)) + noise;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    for (int y = height / 3; y < height / 2; ++y)
        for (int x = width / 4; x < width / 3; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes a picture with ffmpeg (PCX and run-length TGA, which Qt does not
// read) into an RGB888 picture of the expected size; null when it fails.
inline QImage DecodeWithFfmpeg(const QString& path, int width, int height) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    const QByteArray data = ffmpeg.readAllStandardOutput();
    if (data.size() != qsizetype(width) * height * 3) return {};
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        memcpy(picture.scanLine(y), data.constData() + qsizetype(y) * width * 3, width * 3);
    return picture;
}

// Largest difference of one colour channel between two pictures of the same
// size; -1 when the sizes differ.
inline int MaxColourDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace vellumo::testing
