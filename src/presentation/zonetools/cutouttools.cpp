#include "presentation/zonetools/cutouttools.h"

#include "presentation/zonetools/cutoutpixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vellumo::presentation::zonetools {

namespace {

QImage AsRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

inline QRgb* Line(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}
inline const QRgb* Line(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// A row piece whose neighbours in row y still have to be looked at.
struct Span {
    int x1, x2, y;
};

// Scanline fill: taken(x, y) tests a pixel, mark(x1, x2, y) takes a run. The
// stack holds row pieces, so its size follows the region's shape, not its
// area. Returns false when cancelled.
template <typename Inside, typename Mark>
bool SpanFill(int w, int h, QPoint seed, Inside inside, Mark mark, const CutoutRun& run, qint64& workBytes,
              qint64& taken) {
    std::vector<Span> stack;
    const auto pushAround = [&](int x1, int x2, int y) {
        if (y > 0) stack.push_back({x1, x2, y - 1});
        if (y + 1 < h) stack.push_back({x1, x2, y + 1});
    };
    mark(seed.x(), seed.x(), seed.y());
    taken = 1;
    if (seed.x() > 0) stack.push_back({seed.x() - 1, seed.x() - 1, seed.y()});
    if (seed.x() + 1 < w) stack.push_back({seed.x() + 1, seed.x() + 1, seed.y()});
    pushAround(seed.x(), seed.x(), seed.y());
    qint64 pops = 0;
    const qint64 total = qint64(w) * h;
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        if ((++pops & 1023) == 0) {
            if (run.cancelled()) return false;
            run.report(int(taken * 1000 / total));
        }
        int x = std::max(s.x1, 0);
        const int end = std::min(s.x2, w - 1);
        while (x <= end) {
            if (!inside(x, s.y)) {
                ++x;
                continue;
            }
            int l = x, r = x;
            while (l > 0 && inside(l - 1, s.y))
                --l;
            while (r + 1 < w && inside(r + 1, s.y))
                ++r;
            mark(l, r, s.y);
            taken += r - l + 1;
            pushAround(l, r, s.y);
            x = r + 1;
        }
    }
    workBytes = qint64(stack.capacity() * sizeof(Span));
    return !run.cancelled();
}

} // namespace

QImage ApplyKeepMask(const QImage& source, const QByteArray& mask) {
    const QImage src = AsRgb32(source);
    QImage out = NewPicture(src.size());
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = Line(src, y);
        QRgb* line = Line(out, y);
        const auto* m = reinterpret_cast<const uchar*>(mask.constData()) + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = m[x] ? in[x] : qRgb(0, 0, 0);
    }
    return out;
}

std::optional<ContiguousResult> ContiguousCutout(const QImage& source, QPoint seed, int tolerance, bool keep,
                                                 QByteArray keepMask, const CutoutRun& run) {
    ContiguousResult result;
    const QImage src = AsRgb32(source);
    const int w = src.width(), h = src.height();
    if (!QRect(0, 0, w, h).contains(seed)) {
        result.picture = src;
        if (keep) result.keepMask = keepMask;
        return result;
    }
    const QRgb seedColour = Line(src, seed.y())[seed.x()];
    if (keep) {
        const qsizetype n = qsizetype(w) * h;
        if (keepMask.size() != n) keepMask = QByteArray(n, '\0');
        uchar* mask = reinterpret_cast<uchar*>(keepMask.data());
        const uchar* bits = src.constBits();
        const qsizetype bpl = src.bytesPerLine();
        const auto inside = [=](int x, int y) {
            const qsizetype i = qsizetype(y) * w + x;
            return !mask[i] &&
                   ColourMatches(reinterpret_cast<const QRgb*>(bits + y * bpl)[x], seedColour, tolerance);
        };
        const auto mark = [=](int x1, int x2, int y) {
            std::fill(mask + qsizetype(y) * w + x1, mask + qsizetype(y) * w + x2 + 1, uchar(1));
        };
        if (!SpanFill(w, h, seed, inside, mark, run, result.workBytes, result.taken)) return std::nullopt;
        result.picture = ApplyKeepMask(src, keepMask);
        result.keepMask = keepMask;
    } else {
        // Taken pixels become black at once, and black pixels stop the fill:
        // the picture is its own record of what was taken.
        QImage out = CopyPicture(src);
        uchar* bits = out.bits();
        const qsizetype bpl = out.bytesPerLine();
        const auto inside = [=](int x, int y) {
            const QRgb p = reinterpret_cast<const QRgb*>(bits + y * bpl)[x];
            return !IsBlackPixel(p) && ColourMatches(p, seedColour, tolerance);
        };
        const auto mark = [=](int x1, int x2, int y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * bpl);
            std::fill(line + x1, line + x2 + 1, qRgb(0, 0, 0));
        };
        if (!SpanFill(w, h, seed, inside, mark, run, result.workBytes, result.taken)) return std::nullopt;
        result.picture = out;
    }
    run.report(1000);
    return result;
}

std::optional<QImage> ColourCutout(const QImage& source, QRgb colour, int tolerance, bool keep,
                                   const CutoutRun& run) {
    const QImage src = AsRgb32(source);
    QImage out = NewPicture(src.size());
    const int w = src.width(), h = src.height();
    for (int y = 0; y < h; ++y) {
        if ((y & 15) == 0) {
            if (run.cancelled()) return std::nullopt;
            run.report(int(qint64(y) * 1000 / h));
        }
        const QRgb* in = Line(src, y);
        QRgb* line = Line(out, y);
        for (int x = 0; x < w; ++x)
            line[x] = ColourMatches(in[x], colour, tolerance) != keep ? qRgb(0, 0, 0) : in[x];
    }
    if (run.cancelled()) return std::nullopt;
    run.report(1000);
    return out;
}

QByteArray PolygonMask(QSize size, const QPolygon& polygon) {
    const int w = size.width(), h = size.height();
    QByteArray mask(qsizetype(std::max(w, 0)) * std::max(h, 0), '\0');
    const int n = int(polygon.size());
    if (n < 3 || w <= 0 || h <= 0) return mask;
    std::vector<double> xs;
    for (int y = 0; y < h; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < n; ++i) {
            const QPoint a = polygon[i], b = polygon[(i + 1) % n];
            if ((a.y() > yc) != (b.y() > yc))
                xs.push_back(a.x() + (yc - a.y()) * double(b.x() - a.x()) / double(b.y() - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        uchar* row = reinterpret_cast<uchar*>(mask.data()) + qsizetype(y) * w;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [xs[k], xs[k+1]).
            const int from = std::max(0, int(std::ceil(xs[k] - 0.5)));
            const int to = std::min(w - 1, int(std::ceil(xs[k + 1] - 0.5)) - 1);
            if (from <= to) std::fill(row + from, row + to + 1, uchar(1));
        }
    }
    return mask;
}

std::optional<QImage> PolygonCutout(const QImage& source, const QPolygon& polygon, const CutoutRun& run) {
    const QByteArray mask = PolygonMask(source.size(), polygon);
    if (run.cancelled()) return std::nullopt;
    QImage out = ApplyKeepMask(source, mask);
    if (run.cancelled()) return std::nullopt;
    run.report(1000);
    return out;
}

QRect StampEraser(QImage& picture, QPoint centre, int size, int shape) {
    const QRect box =
        QRect(centre.x() - size, centre.y() - size, 2 * size + 1, 2 * size + 1) & picture.rect();
    if (box.isEmpty()) return {};
    const qint64 limit = qint64(size) * size + size; // inside radius size + 0.5
    for (int y = box.top(); y <= box.bottom(); ++y) {
        QRgb* line = Line(picture, y);
        const qint64 dy = y - centre.y();
        for (int x = box.left(); x <= box.right(); ++x) {
            const qint64 dx = x - centre.x();
            if (shape == EraserSquare || dx * dx + dy * dy <= limit) line[x] = qRgb(0, 0, 0);
        }
    }
    return box;
}

} // namespace vellumo::presentation::zonetools
