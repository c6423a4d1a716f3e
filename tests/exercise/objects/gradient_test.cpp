#include "exercise/objects/gradient.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

using namespace vellumo::exercise;

namespace {

constexpr int kWhite = 0xFFFFFF;

std::vector<int> Reds(const std::vector<GradientLine>& lines) {
    std::vector<int> reds;
    for (const GradientLine& l : lines)
        reds.push_back(qRed(l.color));
    return reds;
}

} // namespace

TEST(Gradient, RampsRoundHalfToEvenOverASinglePrecisionStep) {
    struct Case {
        int style, from, to;
        QSizeF extent;
        std::vector<int> reds;
    } cases[] = {
        // White to black over 10: 229.5, 178.5, 127.5, 76.5 and 25.5 go to the even neighbour.
        {GradientHorizontal, kWhite, 0, {10, 4}, {255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0}},
        {GradientVertical, 200, 100, {5, 3}, {200, 167, 133, 100}},
        {GradientVertical, 100, 200, {5, 3}, {100, 133, 167, 200}},
        // Mirrored: the middle line twice in colour 2, back to colour 1.
        {GradientMirroredHorizontal, 0, 40, {4, 2}, {0, 20, 40, 40, 20, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reds(GradientLines(c.extent, c.from, c.to, c.style)), c.reds) << c.style;
}

TEST(Gradient, PassesCoverTheirRows) {
    // Height 7: half of it is 3.5, which rounds to 4.
    const std::vector<GradientLine> lines = GradientLines({20, 7}, kWhite, 0, GradientMirroredVertical);
    ASSERT_EQ(lines.size(), 10u);
    std::vector<double> rows;
    for (const GradientLine& l : lines) {
        EXPECT_EQ(l.line.y1(), l.line.y2());
        EXPECT_EQ(l.line.x1(), 0);
        EXPECT_EQ(l.line.x2(), 20);
        rows.push_back(l.line.y1());
    }
    EXPECT_EQ(rows, (std::vector<double>{0, 1, 2, 3, 4, 4, 5, 6, 7, 8}));
    EXPECT_EQ(lines[4].color, lines[5].color);
    EXPECT_EQ(qRed(lines[4].color), 0);
}

TEST(Gradient, PaintedPicturesAsReadBack) {
    // Style 0 on a 10-pixel picture: column x has the grey of line x (line 10
    // lies outside).
    QImage picture(10, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    DrawGradient(picture, kWhite, 0, GradientHorizontal);
    const int greys[] = {255, 230, 204, 178, 153, 128, 102, 76, 51, 26};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, qRgb(greys[x], greys[x], greys[x]) & 0xFFFFFF) << x;

    // Equal colours: one flat colour over every pixel, whatever the style.
    for (int style = 0; style <= 4; ++style) {
        QImage flat(41, 29, QImage::Format_RGB32);
        flat.fill(Qt::blue);
        DrawGradient(flat, 0x336699, 0x336699, style);
        int other = 0;
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x)
                other += (flat.pixel(x, y) & 0xFFFFFF) != qRgb(0x99, 0x66, 0x33) - 0xFF000000u;
        EXPECT_EQ(other, 0) << style;
    }

    // Centred: colour 1 along the top and left edges, colour 2 at the
    // centre; the last line of the bottom pass (colour 1) lies below the
    // picture, so the bottom row has the step before it: 255 - 14 x 17.
    QImage centred(40, 30, QImage::Format_RGB32);
    DrawGradient(centred, 0, kWhite, GradientCentred);
    EXPECT_EQ(qRed(centred.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(centred.pixel(0, 15)), 0);
    EXPECT_EQ(qRed(centred.pixel(39, 29)), 17);
    EXPECT_EQ(qRed(centred.pixel(20, 0)), 0);
    EXPECT_GT(qRed(centred.pixel(20, 15)), 240);
}

TEST(Gradient, UnknownStyleLeavesTheTarget) {
    for (int style : {-1, 5}) {
        EXPECT_TRUE(GradientLines({10, 10}, 0, kWhite, style).empty());
        QImage picture(6, 6, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QImage before = picture;
        DrawGradient(picture, 0, kWhite, style);
        EXPECT_EQ(picture, before);
    }
}
