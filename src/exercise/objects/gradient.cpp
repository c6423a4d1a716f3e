#include "exercise/objects/gradient.h"

#include <algorithm>
#include <cmath>

namespace vellumo::exercise {

namespace {

int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

// One component over a pass of n + 1 lines: the step is held in single
// precision, the value of line i computed in double precision and rounded
// half to even.
struct Ramp {
    float step = 0;
    int start = 0;
    Ramp(int s, int e, int n) : start(s) {
        if (n != 0) step = static_cast<float>(std::abs(e - s) / static_cast<double>(n));
        if (e < s) step = -step;
    }
    int at(int i) const { return roundHalfEven(i * static_cast<double>(step) + start); }
};

struct Pass {
    int n = 0;
    bool forward = true; // colour1 to colour2
};

} // namespace

ColourParts SplitColour(int value) {
    return {value % 256, (value / 256) & 255, (value / 65536) & 255};
}

std::vector<GradientLine> GradientLines(QSizeF extent, int colour1, int colour2, int style) {
    std::vector<GradientLine> lines;
    if (style < GradientHorizontal || style > GradientCentred) return lines;
    const ColourParts a = SplitColour(colour1);
    const ColourParts b = SplitColour(colour2);
    const int W = roundHalfEven(extent.width());
    const int H = roundHalfEven(extent.height());
    const int W2 = roundHalfEven(extent.width() / 2);
    const int H2 = roundHalfEven(extent.height() / 2);

    // Runs one pass: i from 0 to n inclusive, line(i) giving the segment.
    auto pass = [&](int n, bool forward, auto line) {
        const ColourParts& s = forward ? a : b;
        const ColourParts& e = forward ? b : a;
        const Ramp r(s.red, e.red, n), g(s.green, e.green, n), bl(s.blue, e.blue, n);
        for (int i = 0; i <= n; ++i)
            lines.push_back({line(i), qRgb(clampByte(r.at(i)), clampByte(g.at(i)), clampByte(bl.at(i)))});
    };
    const double w = W, h = H;
    switch (style) {
    case GradientHorizontal:
        pass(W, true, [&](int i) { return QLineF(i, 0, i, h); });
        break;
    case GradientVertical:
        pass(H, true, [&](int i) { return QLineF(0, i, w, i); });
        break;
    case GradientMirroredVertical:
        pass(H2, true, [&](int i) { return QLineF(0, i, w, i); });
        pass(H2, false, [&](int i) { return QLineF(0, H2 + i, w, H2 + i); });
        break;
    case GradientMirroredHorizontal:
        pass(W2, true, [&](int i) { return QLineF(i, 0, i, h); });
        pass(W2, false, [&](int i) { return QLineF(W2 + i, 0, W2 + i, h); });
        break;
    case GradientCentred: {
        // Four triangles cut by the diagonals; the horizontal passes reach
        // two units past the diagonals so that no seam stays unpainted.
        auto fx = [&](int i) { return W2 == 0 ? 0.0 : h * (i / static_cast<double>(W2)) / 2; };
        auto fy = [&](int i) { return H2 == 0 ? 0.0 : w * (i / static_cast<double>(H2)) / 2; };
        pass(W2, true, [&](int i) { return QLineF(i, fx(i), i, h - fx(i)); });
        pass(W2, false, [&](int i) { return QLineF(W2 + i, h / 2 + fx(i), W2 + i, h / 2 - fx(i)); });
        pass(H2, true, [&](int i) { return QLineF(fy(i) - 2, i, w - fy(i) + 2, i); });
        pass(H2, false, [&](int i) { return QLineF(w / 2 + fy(i) + 2, H2 + i, w / 2 - fy(i) - 2, H2 + i); });
        break;
    }
    default:
        break;
    }
    return lines;
}

void DrawGradient(QImage& target, int colour1, int colour2, int style) {
    if (target.isNull()) return;
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    const std::vector<GradientLine> lines = GradientLines(QSizeF(target.size()), colour1, colour2, style);
    // Every line is horizontal or vertical: it covers the pixels from its
    // first end point up to, not including, its last.
    const int width = target.width(), height = target.height();
    for (const GradientLine& l : lines) {
        const int x1 = roundHalfEven(l.line.x1()), y1 = roundHalfEven(l.line.y1());
        const int x2 = roundHalfEven(l.line.x2()), y2 = roundHalfEven(l.line.y2());
        const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
        const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
        for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy)
            if (x >= 0 && y >= 0 && x < width && y < height) target.setPixel(x, y, l.color | 0xFF000000u);
    }
}

} // namespace vellumo::exercise
