// The tracer's outlines on pictures of many figures and of random shapes,
// against the outlines traced before the erase step, the search and the work
// mask were made faster: the outline text is stored in zone files, so the
// points, their order and the returns to the first point between figures
// must stay the same to the last one. Each reference is the number of points
// and the SHA-1 of their text. The tests run once more with the processor's
// wider reads left aside (tests/presentation/zonetools/CMakeLists.txt), so
// that the reading every processor has gives the same outlines.

#include "presentation/zonetools/tracer.h"
#include "tracepictures.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vellumo::presentation::zonetools;
using namespace vellumo::testing;

namespace {

// Discs of one radius on a grid, in rows and columns.
QImage discGrid(int w, int h, int radius, int spacing) {
    QImage picture = blackZonePicture(w, h);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 90, 30));
    for (int y = spacing / 2; y < h; y += spacing)
        for (int x = spacing / 2; x < w; x += spacing)
            painter.drawEllipse(QPoint(x, y), radius, radius);
    return picture;
}

// Blobs of many sizes packed close together, a few pixels apart, so that the
// way from the first figure to each new one passes right beside figures not
// traced yet.
QImage crowdedBlobs(int w, int h, quint32 seed, int cell) {
    QImage picture = blackZonePicture(w, h);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    QRandomGenerator random(seed);
    for (int y = cell / 2; y < h - cell / 2; y += cell)
        for (int x = cell / 2; x < w - cell / 2; x += cell) {
            painter.setBrush(QColor(40 + int(random.bounded(200)), 60, 90));
            const int rx = 2 + int(random.bounded(cell / 2 - 3)), ry = 2 + int(random.bounded(cell / 2 - 3));
            const QPoint jitter(int(random.bounded(5)) - 2, int(random.bounded(5)) - 2);
            painter.drawEllipse(QPoint(x, y) + jitter, rx, ry);
        }
    return picture;
}

// Small squares and bars in a regular pattern, with a few missing.
QImage pattern(int w, int h) {
    QImage picture = blackZonePicture(w, h);
    QPainter painter(&picture);
    for (int y = 4, row = 0; y < h - 10; y += 12, ++row)
        for (int x = 3 + (row % 3) * 2, i = 0; x < w - 10; x += 11, ++i)
            if ((i * 7 + row * 3) % 11 != 0)
                painter.fillRect(QRect(x, y, 4 + i % 3, 4 + row % 4), QColor(220, 200, 170));
    return picture;
}

// Random figures on a transparent picture: ellipses, rectangles and
// polygons of random colours, a few partly transparent, some crossing the
// picture's sides.
QImage randomShapes(int w, int h, quint32 seed, int count) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        const int alpha = random.bounded(5) == 0 ? 60 + int(random.bounded(190)) : 255;
        painter.setBrush(
            QColor(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)), alpha));
        const QRect box(int(random.bounded(w + 20)) - 10, int(random.bounded(h + 20)) - 10,
                        2 + int(random.bounded(w / 4)), 2 + int(random.bounded(h / 4)));
        switch (random.bounded(3)) {
        case 0:
            painter.drawEllipse(box);
            break;
        case 1:
            painter.drawRect(box);
            break;
        default: {
            QPolygon polygon;
            for (int k = 0; k < 5; ++k)
                polygon << QPoint(box.left() + int(random.bounded(box.width())),
                                  box.top() + int(random.bounded(box.height())));
            painter.drawPolygon(polygon);
        }
        }
    }
    return picture;
}

QByteArray outlineDigest(const std::vector<QPoint>& points) {
    QByteArray text;
    for (const QPoint& p : points)
        text += QByteArray::number(p.x()) + ',' + QByteArray::number(p.y()) + ',';
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

TraceResult traced(const QImage& picture, int r) {
    TraceControl control;
    return traceContour(picture, r, control);
}

} // namespace

TEST(TracerReference, ManyFiguresGiveTheOutlinesTracedBefore) {
    struct Case {
        const char* name;
        QImage picture;
        int r;
        TraceEnd end;
        std::size_t points;
        const char* sha1;
    };
    const QImage photo = photoLikePicture(320, 240, 7);
    const QImage discs = discGrid(600, 450, 6, 20);
    const QImage blobs = crowdedBlobs(500, 400, 5, 16);
    const QImage blobsSparse = crowdedBlobs(700, 500, 9, 24);
    const QImage squares = pattern(400, 300);
    const QImage keepA = colourCutoutOf(photo, photo.pixel(160, 120), 30);
    const QImage keepC = colourCutoutOf(photo, photo.pixel(300, 20), 45);
    // Some crowded pictures hold a figure the search cannot go round: the
    // trace ends there, after the figures before it.
    const QList<Case> table{
        {"discs", discs, 4, TraceEnd::Traced, 8551, "9d4b56b7f4ccb1b11ead89aced9a58214a603f41"},
        {"discs", discs, 6, TraceEnd::Traced, 5911, "b9a73c574f7d6e4e2fc3814f8391bf4200436236"},
        {"discs", discs, 8, TraceEnd::Traced, 2036, "cdb7c77d193b95c3690ca7957a1e3d6c64ebf1ea"},
        {"blobs", blobs, 4, TraceEnd::TooLong, 1158, "2d01c4c928606de7eaf11b104b906b0faab0f9bb"},
        {"blobs", blobs, 6, TraceEnd::TooLong, 1289, "5071a024bae0779167836788236c0061d6f611b1"},
        {"blobs", blobs, 8, TraceEnd::TooLong, 659, "df07202e0aefd2a35c3ac7c127f8db3226351029"},
        // A margin narrower than the pen: the boxes of the figures along
        // the sides are cut by the work picture's.
        {"blobs", blobs, 2, TraceEnd::Traced, 7504, "a9b66921d9031cde8cb4b12e652dbc54e9088ed8"},
        {"blobs-sparse", blobsSparse, 6, TraceEnd::Traced, 264, "5af8fb8cb3998fca0d953a43e672136fa8820a70"},
        {"pattern", squares, 4, TraceEnd::Traced, 5739, "3402c9ebf37a050cd5eb32df49ac3d6e3beed8ca"},
        {"pattern", squares, 6, TraceEnd::TooLong, 527, "dc739953bbdafe7c7e63dd29694fb00f5918c1d5"},
        {"pattern", squares, 8, TraceEnd::Traced, 267, "9a3545227f59c60e78630fa2267f933922ed4c13"},
        {"photo-keep-a", keepA, 4, TraceEnd::Traced, 148, "27e8752c654f3416ce7560bdb17fd5acbf6639a7"},
        {"photo-keep-a", keepA, 8, TraceEnd::Traced, 64, "e2930768a5e9b83dfe144e9899d521991f0e778b"},
        {"photo-keep-c", keepC, 6, TraceEnd::Traced, 153, "b76bab91a22062603267222e0bc4e2c40e198383"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.name) + " at r = " + std::to_string(c.r));
        const TraceResult result = traced(c.picture, c.r);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.points.size(), c.points);
        EXPECT_EQ(outlineDigest(result.points), QByteArray(c.sha1));
    }
}

TEST(TracerReference, RandomShapesGiveTheOutlinesTracedBefore) {
    // Every radius the search can be given, small and large, pictures whose
    // width is no multiple of 64, the formats taken as they are and one
    // converted first.
    struct Case {
        int w, h;
        quint32 seed;
        int count;
        QImage::Format format;
        int r;
        TraceEnd end;
        std::size_t points;
        const char* sha1;
    };
    const QList<Case> table{
        {333, 251, 1, 25, QImage::Format_ARGB32, 1, TraceEnd::Traced, 3166,
         "93ab08abb6964b8df50247e6ad92c89bd9e92c51"},
        {333, 251, 2, 25, QImage::Format_ARGB32, 1, TraceEnd::Traced, 3524,
         "4208ad8639be63a47ab17fbd83c1c78093ec36bb"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 1, TraceEnd::Traced, 3070,
         "c430bf4101f90d1b90ca54dfe8fb883251d8899f"},
        {333, 251, 1, 25, QImage::Format_ARGB32, 4, TraceEnd::Traced, 266,
         "59c79d9894f475beff43be92846c3618acbff884"},
        {333, 251, 2, 25, QImage::Format_ARGB32, 4, TraceEnd::Traced, 234,
         "f4ec4bb02e9d5e58a80614da8aeae956c4e62ec1"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 4, TraceEnd::Traced, 123,
         "c08068aee925c06c1e8e4b40a4de1d6ecae6d6d6"},
        {333, 251, 1, 25, QImage::Format_ARGB32, 6, TraceEnd::Traced, 231,
         "caefa7d9d1e5712c20b1b84d0caccf665761da9a"},
        {333, 251, 2, 25, QImage::Format_ARGB32, 6, TraceEnd::Traced, 237,
         "41ec8a757a94b65093070732294c291df5f9e05b"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 6, TraceEnd::TooLong, 115,
         "84ff52f21b69f563f2fce9402c4e179b97106883"},
        {333, 251, 1, 25, QImage::Format_ARGB32_Premultiplied, 6, TraceEnd::Traced, 231,
         "caefa7d9d1e5712c20b1b84d0caccf665761da9a"},
        {333, 251, 1, 25, QImage::Format_ARGB32, 8, TraceEnd::Traced, 188,
         "b13b0e5f20846f3dc114bb07d90642a90747227f"},
        {333, 251, 2, 25, QImage::Format_ARGB32, 8, TraceEnd::TooLong, 190,
         "d383f3375b9e58f25a684ab2419fc594bd984f71"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 8, TraceEnd::Traced, 91,
         "7e5b875a24320cbb1b36a5669b104cb12f96953d"},
        {333, 251, 2, 25, QImage::Format_RGB888, 8, TraceEnd::TooLong, 190,
         "d383f3375b9e58f25a684ab2419fc594bd984f71"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 31, TraceEnd::Traced, 41,
         "52fe9be39d7f3d82bbeed92f092590f07e27f038"},
        {333, 251, 1, 25, QImage::Format_ARGB32, 40, TraceEnd::TooLong, 42,
         "eec373346b4472d00ee8261a195fd8e95daa371f"},
        {333, 251, 2, 25, QImage::Format_ARGB32, 40, TraceEnd::TooLong, 40,
         "ae84347610a6cbe03ce975ff8ab17cac70ba4983"},
        {333, 251, 3, 25, QImage::Format_ARGB32, 40, TraceEnd::TooLong, 31,
         "2fb2e5afffa8276457bb200c47a689ef592f3039"},
        {64, 64, 9, 8, QImage::Format_ARGB32, 6, TraceEnd::Traced, 27,
         "6a317a5b8fb00d7fec2ecd067494777d8404ac80"},
        {700, 130, 11, 60, QImage::Format_ARGB32, 4, TraceEnd::Traced, 264,
         "0eaa46cbc8d095bcb2d01da7b8455fa0ab1cb0f2"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + ", seed " + std::to_string(c.seed) +
                     ", format " + std::to_string(int(c.format)) + ", r = " + std::to_string(c.r));
        QImage picture = randomShapes(c.w, c.h, c.seed, c.count);
        if (c.format != picture.format()) picture = picture.convertToFormat(c.format);
        const TraceResult result = traced(picture, c.r);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.points.size(), c.points);
        EXPECT_EQ(outlineDigest(result.points), QByteArray(c.sha1));
    }
}
