#include "presentation/zonetools/cutoutpixels.h"

#include "shell/pictures.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellumo::presentation::zonetools {

int SliderToTolerance(int percent) {
    const int t = int(std::floor(double(percent) / 100.0 * 256.0));
    return std::max(t, 1);
}

int ToleranceToSlider(int tolerance) {
    return int(std::nearbyint(double(tolerance) * 100.0 / 256.0));
}

int ToleranceFromText(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value == 0) return 0;
    const double rounded = std::nearbyint(std::clamp(value, -1e9, 1e9));
    return rounded == 0 ? 0 : int(rounded);
}

QImage ToCutoutPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    // Premultiplying blends every pixel with black; the alpha is then dropped.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

QImage NewPicture(QSize size) {
    return shell::NewLargeImage(size, QImage::Format_RGB32);
}

QImage CopyPicture(const QImage& picture) {
    const QImage src =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (src.isNull()) return {};
    QImage out = NewPicture(src.size());
    const size_t rowBytes = size_t(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), rowBytes);
    return out;
}

QImage Checkerboard(QSize size) {
    QImage out(size, QImage::Format_RGB32);
    constexpr int kSquare = 8;
    const QRgb light = qRgb(204, 204, 204), white = qRgb(255, 255, 255);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = ((x / kSquare + y / kSquare) & 1) ? light : white;
    }
    return out;
}

void ComposeTransparencyPreview(const QImage& picture, const QImage& shape, const QImage& checker,
                                QImage& out, QRect area) {
    if (picture.isNull()) {
        out = QImage();
        return;
    }
    const QImage src =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (out.size() != src.size() || out.format() != QImage::Format_RGB32) {
        out = QImage(src.size(), QImage::Format_RGB32);
        area = QRect();
    }
    area = area.isEmpty() ? src.rect() : area & src.rect();
    const bool ownShape = shape.size() == src.size() && shape.format() == QImage::Format_RGB32;
    const QImage& cut = ownShape ? shape : src;
    const int x0 = area.left(), x1 = area.right() + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const auto* k = reinterpret_cast<const QRgb*>(cut.constScanLine(y));
        const auto* c = reinterpret_cast<const QRgb*>(checker.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = x0; x < x1; ++x)
            o[x] = IsBlackPixel(k[x]) ? c[x] : s[x];
    }
}

} // namespace vellumo::presentation::zonetools
