// The cut-out tools built for large pictures (the contiguous fill, the
// polygon cut-out and the undo levels) against plain references written
// here, pixel for pixel, on many small random pictures.

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"

#include <QRandomGenerator>

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

using namespace vellumo::presentation::zonetools;

namespace {

// A picture of a few colours in blobs, stripes and noise, with black and
// near-black among them, so regions have holes, teeth and diagonal contacts.
QImage randomPicture(QRandomGenerator& random, int w, int h) {
    const QRgb palette[] = {qRgb(200, 0, 0), qRgb(210, 12, 8), qRgb(0, 0, 200),    qRgb(0, 0, 0),
                            qRgb(3, 3, 3),   qRgb(0, 255, 0),  qRgb(250, 250, 250)};
    QImage image(w, h, QImage::Format_RGB32);
    const int kind = int(random.bounded(3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c;
            if (kind == 0)
                c = int(random.bounded(7));
            else if (kind == 1)
                c = ((x / 3 + y / 2) % 3 == 0 || random.bounded(9) == 0) ? int(random.bounded(7)) : 0;
            else
                c = (x % 2 == 0 || y == 0 || random.bounded(13) == 0) ? 1 : 6; // a comb with breaks
            image.setPixel(x, y, palette[c]);
        }
    return image;
}

// The fill by its definition: the seed, and every pixel joined to it through
// 4-neighbours that match the seed's colour and are not taken already
// (masked in keep mode, black in erase mode).
ContiguousResult referenceFill(const QImage& source, QPoint seed, int tolerance, bool keep, QByteArray mask) {
    const int w = source.width(), h = source.height();
    if (keep && mask.size() != qsizetype(w) * h) mask = QByteArray(qsizetype(w) * h, '\0');
    const QRgb seedColour = source.pixel(seed);
    std::vector<char> taken(size_t(w) * h, 0);
    const auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || taken[size_t(y) * w + x]) return false;
        const QRgb p = source.pixel(x, y);
        const bool stop = keep ? mask[qsizetype(y) * w + x] != 0 : IsBlackPixel(p);
        return !stop && ColourMatches(p, seedColour, tolerance);
    };
    std::deque<QPoint> queue{seed};
    taken[size_t(seed.y()) * w + seed.x()] = 1;
    ContiguousResult r;
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop_front();
        ++r.taken;
        for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            if (inside(p.x() + d.x(), p.y() + d.y())) {
                taken[size_t(p.y() + d.y()) * w + p.x() + d.x()] = 1;
                queue.push_back(p + d);
            }
    }
    r.picture = source.copy();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = taken[size_t(y) * w + x];
            if (keep) {
                if (in) mask[qsizetype(y) * w + x] = 1;
                if (!mask[qsizetype(y) * w + x]) r.picture.setPixel(x, y, qRgb(0, 0, 0));
            } else if (in) {
                r.picture.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    if (keep) r.keepMask = mask;
    return r;
}

// The even-odd inside by its definition: a pixel is inside when a ray from
// its centre crosses the outline an odd number of times (every edge tried
// on every row).
QImage referencePolygonCutout(const QImage& source, const QPolygon& polygon) {
    QImage out = source.copy();
    const int n = int(polygon.size());
    for (int y = 0; y < source.height(); ++y) {
        const double yc = y + 0.5;
        std::vector<double> xs;
        for (int i = 0; i < n && n >= 3; ++i) {
            const QPoint a = polygon[i], b = polygon[(i + 1) % n];
            if ((a.y() > yc) != (b.y() > yc))
                xs.push_back(a.x() + (yc - a.y()) * double(b.x() - a.x()) / double(b.y() - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        for (int x = 0; x < source.width(); ++x) {
            const double xc = x + 0.5;
            bool in = false;
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
                in = in || (xs[k] <= xc && xc < xs[k + 1]);
            if (!in) out.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return out;
}

} // namespace

TEST(CutoutReference, ContiguousFillMatchesTheDefinition) {
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + int(random.bounded(40)), h = 1 + int(random.bounded(30));
        const QImage source = randomPicture(random, w, h);
        const QPoint seed(int(random.bounded(w)), int(random.bounded(h)));
        const int tolerance = int(random.bounded(4)) * 12;
        const bool keep = random.bounded(2) == 0;
        // Keep mode goes on from the regions kept by an earlier click.
        QByteArray mask;
        if (keep && random.bounded(2) == 0)
            mask = referenceFill(source, QPoint(int(random.bounded(w)), int(random.bounded(h))), 30, true, {})
                       .keepMask;
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ", " << w << "x" << h << ", seed " << seed.x() << "," << seed.y()
                     << ", tolerance " << tolerance << ", keep " << keep);
        const ContiguousResult expected = referenceFill(source, seed, tolerance, keep, mask);
        const auto got = ContiguousCutout(source, seed, tolerance, keep, mask);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->picture, expected.picture);
        EXPECT_EQ(got->keepMask, expected.keepMask);
        EXPECT_EQ(got->taken, expected.taken);
        if (keep) continue;
        // Erase mode in a ready copy of the source, and in the picture itself.
        const auto inCopy = ContiguousCutout(source, seed, tolerance, false, {}, {}, source.copy());
        ASSERT_TRUE(inCopy);
        ASSERT_EQ(inCopy->picture, expected.picture);
        EXPECT_EQ(inCopy->taken, expected.taken);
        QImage inPlace = source.copy();
        EXPECT_EQ(EraseContiguous(inPlace, seed, tolerance), expected.taken);
        ASSERT_EQ(inPlace, expected.picture);
    }
}

TEST(CutoutReference, PolygonCutoutMatchesTheDefinition) {
    QRandomGenerator random(7);
    QImage source(48, 40, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(10 + x * 5, 20 + y * 5, 200));
    for (int round = 0; round < 300; ++round) {
        // Random outlines, many crossing themselves and the picture's edges,
        // with horizontal and vertical edges and repeated vertices.
        QPolygon polygon;
        const int n = int(random.bounded(60));
        for (int i = 0; i < n; ++i) {
            if (i > 0 && random.bounded(4) == 0) {
                QPoint p = polygon.back();
                (random.bounded(2) ? p.rx() : p.ry()) += int(random.bounded(21)) - 10;
                polygon << p;
            } else {
                polygon << QPoint(int(random.bounded(70)) - 10, int(random.bounded(60)) - 10);
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " vertices");
        const QImage expected = referencePolygonCutout(source, polygon);
        const auto got = PolygonCutout(source, polygon);
        ASSERT_TRUE(got);
        ASSERT_EQ(*got, expected);
        QImage inPlace = source.copy();
        ASSERT_TRUE(CutPolygon(inPlace, polygon));
        ASSERT_EQ(inPlace, expected);
    }
}

namespace {

QImage noise(QRandomGenerator& random, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// One step of a session: what the next state of the picture is.
QImage nextState(QRandomGenerator& random, const QImage& state, const QImage& base) {
    QImage next = state.isNull() ? base.copy() : state.copy();
    const QRect somewhere(int(random.bounded(next.width())), int(random.bounded(next.height())),
                          1 + int(random.bounded(next.width())), 1 + int(random.bounded(next.height())));
    switch (random.bounded(8)) {
    case 0: // an eraser stroke
        for (int k = 0; k < 5; ++k)
            StampEraser(next, QPoint(int(random.bounded(next.width())), int(random.bounded(next.height()))),
                        1 + int(random.bounded(4)), int(random.bounded(2)));
        return next;
    case 1: // a cut-out of the reference
        next = base.copy();
        for (int y = 0; y < next.height(); ++y)
            for (int x = 0; x < next.width(); ++x)
                next.setPixel(x, y, somewhere.contains(x, y) ? base.pixel(x, y) : qRgb(0, 0, 0));
        return next;
    case 2: // a few colours of its own
        for (int k = 0; k < 7; ++k)
            next.setPixel(int(random.bounded(next.width())), int(random.bounded(next.height())),
                          random.generate() | 0xff000000u);
        return next;
    case 3: // another picture, loaded
        return noise(random, next.size());
    case 4: // another size
        return noise(random, QSize(1 + int(random.bounded(30)), 1 + int(random.bounded(20))));
    case 5:
        return QImage();
    case 6: // nothing changed
        return next;
    default: // the reference back in a part
        if (next.size() != base.size()) next = base.copy();
        for (int y = somewhere.top(); y <= std::min(somewhere.bottom(), next.height() - 1); ++y)
            for (int x = somewhere.left(); x <= std::min(somewhere.right(), next.width() - 1); ++x)
                next.setPixel(x, y, base.pixel(x, y));
        return next;
    }
}

} // namespace

TEST(CutoutReference, UndoGivesEveryLevelBackBitForBit) {
    QRandomGenerator random(3);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QImage base = noise(random, QSize(24, 16));
        CutoutUndoStack stack;
        stack.setBase(base);
        std::deque<QImage> expected; // the plain stack: whole pictures, newest first
        QImage state = base;
        for (int step = 0; step < 40; ++step) {
            if (random.bounded(3) == 0) {
                const QImage popped = stack.pop();
                if (expected.empty()) {
                    EXPECT_TRUE(popped.isNull());
                } else {
                    ASSERT_EQ(popped, expected.front()) << "step " << step;
                    state = expected.front();
                    expected.pop_front();
                }
            } else {
                stack.push(state);
                expected.push_front(state);
                if (expected.size() > std::size_t(CutoutUndoStack::kMaxLevels)) expected.pop_back();
                state = nextState(random, state, base);
                if (random.bounded(2)) stack.packAgainst(state); // as after a tool
            }
            // The next step may work in a copy of the picture from the
            // stack: it equals the picture and no level shares it.
            if (random.bounded(2)) {
                if (random.bounded(2)) stack.waitPacked();
                QImage copy = stack.takeCopyOf(state);
                if (!copy.isNull()) {
                    ASSERT_EQ(copy, state) << "step " << step;
                    copy.fill(random.generate());
                }
            }
            if (random.bounded(4) == 0) stack.waitPacked(); // else pops meet packs under way
            ASSERT_EQ(stack.levels(), int(expected.size()));
        }
    }
}

// Eleven levels hold about one picture, not eleven: strokes of the eraser
// on a loaded picture (whose colours are its own), and cut-outs of the
// reference that each change most of the picture.
TEST(CutoutReference, ElevenLevelsHoldAboutOnePicture) {
    QRandomGenerator random(5);
    const QSize size(400, 300);
    const qint64 onePicture = qint64(size.width()) * size.height() * 4;
    const QImage base = noise(random, size);
    for (bool cutouts : {false, true}) {
        SCOPED_TRACE(cutouts ? "cut-outs" : "eraser strokes");
        CutoutUndoStack stack;
        stack.setBase(base);
        QImage state = cutouts ? base : noise(random, size);
        for (int i = 0; i < CutoutUndoStack::kMaxLevels; ++i) {
            stack.push(state);
            if (cutouts) {
                const QPolygon outline({QPoint(20 * i, 0), QPoint(400, 30 * i), QPoint(0, 300)});
                state = *PolygonCutout(base, outline);
            } else {
                state = state.copy();
                for (int k = 0; k < 20; ++k)
                    StampEraser(state, QPoint(k * 20, (k * 15 + i * 25) % size.height()), 6, EraserCircle);
            }
        }
        stack.waitPacked();
        EXPECT_LT(stack.memoryBytes(), onePicture * 13 / 10);
    }
}
