// The cut-out tools built for large pictures (the contiguous fill, the
// polygon and colour cut-outs and the undo levels) against plain references
// written here, pixel for pixel, on many small random pictures and a few
// large ones.

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

using namespace vellumo::presentation::zonetools;

namespace {

// A picture of a few colours in blobs, stripes and noise, with black and
// near-black among them, so regions have holes, teeth and diagonal contacts;
// kind 0 noise, 1 stripes, 2 a comb with breaks (by default, one at random).
QImage randomPicture(QRandomGenerator& random, int w, int h, int kind = -1) {
    // The last lies one step past a tolerance of 12 from the first.
    const QRgb palette[] = {qRgb(200, 0, 0), qRgb(210, 12, 8), qRgb(0, 0, 200),     qRgb(0, 0, 0),
                            qRgb(3, 3, 3),   qRgb(0, 255, 0),  qRgb(250, 250, 250), qRgb(213, 13, 0)};
    QImage image(w, h, QImage::Format_RGB32);
    if (kind < 0) kind = int(random.bounded(3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c;
            if (kind == 0)
                c = int(random.bounded(8));
            else if (kind == 1)
                c = ((x / 3 + y / 2) % 3 == 0 || random.bounded(9) == 0) ? int(random.bounded(8)) : 0;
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

// The colour cut-out by its definition: black where a pixel's match of
// colour within tolerance differs from keep.
QImage referenceColourCutout(const QImage& picture, QRgb colour, int tolerance, bool keep) {
    QImage expected = picture.copy();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (ColourMatches(picture.pixel(x, y), colour, tolerance) != keep)
                expected.setPixel(x, y, qRgb(0, 0, 0));
    return expected;
}

// n vertices spread a little beyond a picture of w x h pixels.
QPolygon randomPolygon(QRandomGenerator& random, int w, int h, int n) {
    QPolygon polygon;
    for (int i = 0; i < n; ++i)
        polygon << QPoint(int(random.bounded(w + 200)) - 100, int(random.bounded(h + 200)) - 100);
    return polygon;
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
        // Erase mode in the picture itself.
        QImage inPlace = source.copy();
        EXPECT_EQ(EraseContiguous(inPlace, seed, tolerance), expected.taken);
        ASSERT_EQ(inPlace, expected.picture);
    }
}

// A region of teeth over every row of a picture large enough for the fill to
// write its rows in bands on several threads: the picture, the mask and,
// in place, the undo level the threads kept rows into, each by the book.
TEST(CutoutReference, AFillWrittenInBandsMatchesTheDefinition) {
    QRandomGenerator random(5);
    const QImage source = randomPicture(random, 3000, 1000, 2);
    const QPoint seed(0, 0);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "erase");
        const ContiguousResult expected = referenceFill(source, seed, 12, keep, {});
        ASSERT_GT(expected.taken, 1000000);
        const auto got = ContiguousCutout(source, seed, 12, keep, {});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->picture, expected.picture);
        EXPECT_EQ(got->keepMask, expected.keepMask);
        EXPECT_EQ(got->taken, expected.taken);
        if (keep) continue;
        CutoutPictures p;
        p.working = source.copy();
        CutoutLevel level;
        EXPECT_EQ(EraseContiguous(p.working, seed, 12, {},
                                  [&](int y, int x1, int x2) {
                                      level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
                                  }),
                  expected.taken);
        EXPECT_EQ(p.working, expected.picture);
        level.undo(p);
        EXPECT_EQ(p.working, source);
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
        QImage got = source.copy();
        ASSERT_TRUE(PolygonCutout(got, source, polygon));
        ASSERT_EQ(got, expected);
    }
}

// Pictures of several million pixels are cut in place in bands of rows,
// each band on a thread of its own starting from its first row, telling the
// undo level of the rows they change at the same time: the edges that cross
// a band's first row, the colours on either side of a band's edge, come out
// as the definitions say, and the level gives back the picture before, bit
// for bit.
TEST(CutoutReference, LargePicturesCutInBandsMatchTheDefinitions) {
    QRandomGenerator random(11);
    const int w = 2100, h = 2000;
    const QImage source = randomPicture(random, w, h);
    const auto check = [&](const QImage& start, const QImage& expected, const auto& cut) {
        CutoutPictures pictures;
        pictures.working = start.copy();
        CutoutLevel level;
        ASSERT_TRUE(cut(pictures.working, [&](const RowSpan* spans, int count) {
            level.keepRows(pictures, CutoutPictures::Working, spans, count);
        }));
        ASSERT_EQ(pictures.working, expected);
        level.undo(pictures);
        ASSERT_EQ(pictures.working, start);
    };
    for (int round = 0; round < 3; ++round) {
        const QPolygon polygon = randomPolygon(random, w, h, 40);
        SCOPED_TRACE(round);
        // From the source itself, and from another picture, as after earlier steps.
        for (const QImage& start : {source, randomPicture(random, w, h)})
            check(start, referencePolygonCutout(source, polygon),
                  [&](QImage& picture, const BeforeWriteRows& before) {
                      return PolygonCutout(picture, source, polygon, {}, before);
                  });
    }
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        const QRgb colour = qRgb(205, 6, 4);
        const QImage expected = referenceColourCutout(source, colour, 8, keep);
        check(source, expected, [&](QImage& picture, const BeforeWriteRows& before) {
            return ColourCutout(picture, colour, 8, keep, {}, before);
        });
    }
    // Stopped half-way, here as soon as rows are about to change: the rows
    // written so far, and the level gives the picture back as it was.
    CutoutPictures pictures;
    pictures.working = source.copy();
    CutoutLevel level;
    std::atomic<bool> cancel{false};
    EXPECT_FALSE(ColourCutout(pictures.working, qRgb(205, 6, 4), 8, true, CutoutRun{&cancel, {}, nullptr},
                              [&](const RowSpan* spans, int count) {
                                  level.keepRows(pictures, CutoutPictures::Working, spans, count);
                                  cancel = true;
                              }));
    EXPECT_NE(pictures.working, source);
    level.undo(pictures);
    EXPECT_EQ(pictures.working, source);
}

// A picture whose every pixel is its reference's or black is cut in place,
// each row's old pixels kept as bits on the way: the same pictures and
// preview shapes as the definitions, and the level gives the picture back
// bit for bit, after the whole cut or one stopped half-way.
TEST(CutoutReference, PicturesOfTheReferenceOrBlackCutInPlaceMatchTheDefinitions) {
    QRandomGenerator random(12);
    const int w = 2013, h = 1500; // rows that end inside a word
    const QImage reference = randomPicture(random, w, h);
    // As after earlier steps: blocks of black, and black pixels here and there.
    QImage start = reference.copy();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 97 + y / 61) % 3 == 0 || random.bounded(7) == 0) start.setPixel(x, y, qRgb(0, 0, 0));
    const auto check = [&](const QImage& expected, int stopAfter, const auto& cut) {
        CutoutPictures pictures;
        pictures.reference = reference;
        pictures.working = start.copy();
        pictures.fromReference = true;
        CutoutShape shape;
        shape.reshape(pictures.working);
        std::atomic<bool> cancel{false};
        std::atomic<int> calls{0}; // told from the band threads at once
        CutoutLevel level;
        const bool done =
            cut(pictures.working, CutoutRun{&cancel, {}, &shape},
                [&](const RowSpan* spans, const quint64* bits, int rowWords, int count) {
                    level.keepRowBits(pictures, CutoutPictures::Working, spans, bits, rowWords, count);
                    if (++calls == stopAfter) cancel = true;
                });
        if (stopAfter) {
            EXPECT_FALSE(done);
            EXPECT_NE(pictures.working, start);
        } else {
            ASSERT_TRUE(done);
            ASSERT_EQ(pictures.working, expected);
            CutoutShape fresh;
            fresh.reshape(expected);
            const int words = (w + 63) / 64;
            for (int y = 0; y < h; ++y)
                ASSERT_TRUE(std::equal(shape.rowWords(y), shape.rowWords(y) + words, fresh.rowWords(y))) << y;
        }
        level.undo(pictures);
        ASSERT_EQ(pictures.working, start);
    };
    for (int round = 0; round < 2; ++round) {
        const QPolygon polygon = randomPolygon(random, w, h, 30);
        SCOPED_TRACE(round);
        for (const int stopAfter : {0, 3})
            check(referencePolygonCutout(reference, polygon), stopAfter,
                  [&](QImage& p, auto run, const auto& kept) {
                      return PolygonCutoutMarked(p, reference, polygon, run, kept);
                  });
    }
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        const QRgb colour = qRgb(205, 6, 4);
        const QImage expected = referenceColourCutout(start, colour, 8, keep);
        for (const int stopAfter : {0, 3})
            check(expected, stopAfter, [&](QImage& p, auto run, const auto& kept) {
                return ColourCutoutMarked(p, colour, 8, keep, run, kept);
            });
    }
}

// The transparency preview against its definition: the checkerboard's pixel
// (squares of eight, white first) where the shape is black, the picture's
// elsewhere, and nothing outside the area asked for. On a picture large
// enough to be composed in bands, with whole words of black and of colour,
// areas whose sides fall inside words, and a shape of another size (the
// picture's own black then).
TEST(CutoutReference, TransparencyPreviewMatchesTheDefinition) {
    QRandomGenerator random(5);
    const int w = 2013, h = 1100; // rows that end inside a word
    QImage picture = randomPicture(random, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x >= 128 && x < 192) || (x % 5 == 0 && y % 3 == 0))
                picture.setPixel(x, y, qRgb(0, 0, 0));
            else if (x >= 256 && x < 320)
                picture.setPixel(x, y, qRgb(10, 20, 30));
    CutoutShape shape, otherSize;
    shape.reshape(picture);
    otherSize.reshape(picture.copy(0, 0, 10, 10));
    const QRgb untouched = qRgb(1, 2, 3);
    const auto expectComposed = [&](const QImage& out, const CutoutShape& s, QRect area) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool black =
                    s.size() == picture.size() ? s.black(x, y) : IsBlackPixel(picture.pixel(x, y));
                const QRgb checker = (x / 8 + y / 8) % 2 ? qRgb(204, 204, 204) : qRgb(255, 255, 255);
                const QRgb expected = !area.contains(x, y) ? untouched
                                      : black              ? checker
                                                           : picture.pixel(x, y);
                ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
            }
    };
    for (const CutoutShape* s : {&shape, &otherSize}) {
        SCOPED_TRACE(s == &shape ? "own shape" : "shape of another size");
        QImage out;
        ComposeTransparencyPreview(picture, *s, out);
        expectComposed(out, *s, picture.rect());
        for (const QRect area :
             {QRect(70, 5, 1, 1), QRect(63, 10, 260, 40), QRect(1950, 1000, 100, 200), QRect(0, 0, w, 3)}) {
            SCOPED_TRACE(area.x());
            out.fill(untouched);
            ComposeTransparencyPreview(picture, *s, out, area);
            expectComposed(out, *s, area & picture.rect());
        }
    }
}
