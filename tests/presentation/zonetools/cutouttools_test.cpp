// The cut-out tools on small synthetic pictures: the contiguous fill, the
// colour and polygon cut-outs, the eraser's stamps, undo and interruption,
// and the magnifier's arithmetic.

#include "presentation/zonetools/cutoutloupe.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/cutouttools.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "cutoutstop.h"
#include "threadnice.h"

#include <QLocale>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <thread>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

const QRgb kBlack = qRgb(0, 0, 0);

// Pictures drawn as rows of letters: each letter is a colour.
QRgb colourOf(char c) {
    switch (c) {
    case 'r':
        return qRgb(200, 0, 0);
    case 's':
        return qRgb(210, 10, 10); // near r
    case 'b':
        return qRgb(0, 0, 200);
    case 'g':
        return qRgb(0, 255, 0); // pure green
    case 'w':
        return qRgb(250, 250, 250);
    case 'k':
        return kBlack;
    case 'n':
        return qRgb(3, 3, 3); // near black
    default:
        return qRgb(128, 128, 128);
    }
}

QImage picture(std::initializer_list<const char*> rows) {
    const int w = int(strlen(*rows.begin())), h = int(rows.size());
    QImage image(w, h, QImage::Format_RGB32);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colourOf(row[x]));
        ++y;
    }
    return image;
}

// Which pixels are black, as rows of '#' (black) and '.'.
std::vector<std::string> blackMap(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += (image.pixel(x, y) & 0xffffff) == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A session opened on a picture of one colour, that colour chosen for the
// colour cut-out.
std::unique_ptr<CutoutSession> PlainSession(QSize size, QRgb colour) {
    cutoutShared() = CutoutSharedState();
    CutoutOpening opening;
    opening.reference = QImage(size, QImage::Format_RGB32);
    opening.reference.fill(colour);
    auto s = std::make_unique<CutoutSession>(opening);
    s->colourChosen(colour);
    return s;
}

} // namespace

TEST(CutoutFill, RegionsTable) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        QPoint seed;
        int tolerance;
        bool keep;
        std::vector<std::string> black;
    } cases[] = {
        {"keep stops at another colour",
         {"rrbr", "rsbr", "bbbr"},
         {0, 0},
         30,
         true,
         {"..##", "..##", "####"}},
        {"erase takes the region only",
         {"rrbr", "rsbr", "bbbr"},
         {0, 0},
         30,
         false,
         {"##..", "##..", "...."}},
        {"tolerance 256 takes the connected picture", {"rwb", "gkn"}, {1, 0}, 256, true, {"...", ".#."}},
        {"no diagonal step", {"rb", "br"}, {0, 0}, 10, true, {".#", "##"}},
        {"the seed is always taken", {"bbb", "brb", "bbb"}, {1, 1}, 0, false, {"...", ".#.", "..."}},
        {"erase stops at black", {"rrkrr"}, {0, 0}, 256, false, {"###.."}},
        {"from black, erase takes near-black only", {"knnkr"}, {0, 0}, 10, false, {"####."}},
        {"to the border and no further", {"rrr", "rrr"}, {2, 1}, 0, false, {"###", "###"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage source(int(strlen(c.rows[0])), int(c.rows.size()), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, colourOf(c.rows[y][x]));
        const auto result = ContiguousCutout(source, c.seed, c.tolerance, c.keep, {});
        ASSERT_TRUE(result);
        EXPECT_EQ(blackMap(result->picture), c.black);
        // What is not black keeps its colour.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (c.black[y][x] == '.') {
                    EXPECT_EQ(result->picture.pixel(x, y), source.pixel(x, y));
                }
    }
}

// An erase fill gives the preview the shape of the runs it blackens, runs
// that start and end inside words of 64 pixels and cross whole words.
TEST(CutoutFill, AnEraseFillShapesThePreviewAsItWrites) {
    QImage picture(300, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    picture.setPixel(150, 1, qRgb(0, 0, 0));
    for (int x = 70; x <= 260; ++x)
        picture.setPixel(x, 2, qRgb(20, 40, 220));
    CutoutShape shape;
    shape.reshape(picture);
    CutoutRun run;
    run.shape = &shape;
    ASSERT_TRUE(EraseContiguous(picture, QPoint(3, 0), 30, run));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(shape.black(x, y), IsBlackPixel(picture.pixel(x, y))) << x << "," << y;
    EXPECT_FALSE(IsBlackPixel(picture.pixel(100, 2)));
}

TEST(CutoutFill, TwoKeepClicksKeepBothRegionsAndPureGreenIsAColour) {
    cutoutShared() = CutoutSharedState();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    CutoutOpening opening;
    opening.reference = picture({"rrwbb", "rrwbb", "gwwwg"});
    CutoutSession s(opening);
    // With the preview off, what the first click removed still shows the
    // picture, so the second click lands on it (on the checkerboard a click
    // does nothing).
    s.setTransparencyActive(false);
    for (QPoint at : {QPoint(0, 0), QPoint(4, 0)}) {
        s.press(Qt::LeftButton, at);
        s.release(Qt::LeftButton, at);
        s.waitForTool();
    }
    // Both regions keep their colours; the white and the pure green, which
    // lie outside them, become black.
    EXPECT_EQ(blackMap(s.display()), (std::vector<std::string>{"..#..", "..#..", "#####"}));
    EXPECT_EQ(s.display().pixel(4, 1), colourOf('b'));
    // The working picture still holds the picture the regions came from.
    EXPECT_EQ(s.working(), opening.reference);
    EXPECT_EQ(s.undoLevels(), 2);
    // Each Annuler takes back one click: first the second region, then the
    // first.
    s.undo();
    EXPECT_EQ(blackMap(s.display()), (std::vector<std::string>{"..###", "..###", "#####"}));
    s.undo();
    EXPECT_EQ(s.display(), opening.reference);
}

TEST(CutoutColour, KeepAndEraseTable) {
    const QImage source = picture({"rsbw", "gkng"});
    struct Case {
        QRgb colour;
        int tolerance;
        bool keep;
        std::vector<std::string> black;
    } cases[] = {
        {colourOf('r'), 256, true, {"....", ".#.."}},  // keeps everything (black stays black)
        {colourOf('r'), 256, false, {"####", "####"}}, // erase everything
        {colourOf('r'), 10, true, {"..##", "####"}},   // r and s kept
        {colourOf('r'), 9, true, {".###", "####"}},    // s is 10 away: outside
        {colourOf('r'), 10, false, {"##..", ".#.."}},
        {colourOf('k'), 3, false, {"....", ".##."}}, // black and near black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        QImage out = source.copy();
        ASSERT_TRUE(ColourCutout(out, c.colour, c.tolerance, c.keep));
        EXPECT_EQ(blackMap(out), c.black);
    }
}

TEST(CutoutPolygon, EvenOddInsideMatchesQtPaths) {
    std::vector<QPolygon> polygons = {
        QPolygon({QPoint(2, 2), QPoint(30, 5), QPoint(10, 28)}),                                 // triangle
        QPolygon({QPoint(16, 1), QPoint(25, 30), QPoint(1, 11), QPoint(31, 11), QPoint(7, 30)}), // star
        QPolygon({QPoint(-5, -5), QPoint(40, 3), QPoint(20, 40)}), // past the edges
    };
    QPolygon circle; // more than 500 vertices
    for (int i = 0; i < 1200; ++i)
        circle << QPoint(int(std::lround(16 + 14 * std::cos(i * 2 * M_PI / 1200))),
                         int(std::lround(16 + 14 * std::sin(i * 2 * M_PI / 1200))));
    polygons.push_back(circle);
    QImage source(32, 32, QImage::Format_RGB32);
    source.fill(qRgb(0, 255, 0)); // pure green is an ordinary colour here
    for (const QPolygon& polygon : polygons) {
        SCOPED_TRACE(polygon.size());
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(QPolygonF(polygon));
        path.closeSubpath();
        QImage cut = source.copy();
        ASSERT_TRUE(PolygonCutout(cut, source, polygon));
        const QImage* out = &cut;
        int inside = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool expected = path.contains(QPointF(x + 0.5, y + 0.5));
                inside += expected;
                EXPECT_EQ(out->pixel(x, y), expected ? qRgb(0, 255, 0) : kBlack) << x << "," << y;
            }
        EXPECT_GT(inside, 20);
    }
    // The star's centre is covered twice: outside.
    QImage star = source.copy();
    PolygonCutout(star, source, polygons[1]);
    EXPECT_EQ(star.pixel(16, 15), kBlack);
}

TEST(CutoutEraser, StampShapes) {
    QImage square(15, 15, QImage::Format_RGB32);
    square.fill(qRgb(9, 9, 9));
    StampEraser(square, QPoint(7, 7), 3, EraserSquare);
    int black = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const bool in = x >= 4 && x <= 10 && y >= 4 && y <= 10;
            EXPECT_EQ(square.pixel(x, y) == kBlack, in) << x << "," << y;
            black += square.pixel(x, y) == kBlack;
        }
    EXPECT_EQ(black, 49);

    QImage disc(15, 15, QImage::Format_RGB32);
    disc.fill(qRgb(9, 9, 9));
    StampEraser(disc, QPoint(7, 7), 3, EraserCircle);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const double d = std::hypot(x - 7, y - 7);
            if (disc.pixel(x, y) == kBlack) {
                EXPECT_LE(d, 3.5) << x << "," << y;
            }
            if (d <= 3.0) {
                EXPECT_EQ(disc.pixel(x, y), kBlack) << x << "," << y;
            }
        }
    // A stamp across the picture's edge stays inside it.
    EXPECT_EQ(StampEraser(disc, QPoint(0, 0), 3, EraserSquare), QRect(0, 0, 4, 4));
}

TEST(CutoutEraser, OneUndoLevelPerStrokeAndRightClickCommits) {
    cutoutShared() = CutoutSharedState();
    CutoutOpening opening;
    opening.reference = picture({"rrrrrrrrrr", "rrrrrrrrrr", "rrrrrrrrrr"});
    CutoutSession s(opening);
    s.setEraserMode(true);
    cutoutShared().EraserSize = 1;
    cutoutShared().EraserShape = EraserSquare;
    s.press(Qt::LeftButton, QPointF(1, 1));
    s.move(QPointF(4, 1), Qt::LeftButton);
    s.move(QPointF(7, 1), Qt::LeftButton);
    s.release(Qt::LeftButton, QPointF(7, 1));
    EXPECT_EQ(s.undoLevels(), 1);
    EXPECT_EQ(s.working(), s.display());
    EXPECT_EQ(blackMap(s.display()), (std::vector<std::string>{"#########.", "#########.", "#########."}));
    s.undo();
    EXPECT_EQ(s.display(), opening.reference);
    EXPECT_FALSE(s.commands().undo);

    // A right click outside eraser mode commits without a level and enables undo.
    s.setEraserMode(false);
    s.press(Qt::RightButton, QPointF(2, 2));
    s.release(Qt::RightButton, QPointF(2, 2));
    EXPECT_EQ(s.undoLevels(), 0);
    EXPECT_TRUE(s.commands().undo);
}

TEST(CutoutUndo, StopRestoresThePictureBitExact) {
    cutoutShared() = CutoutSharedState();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    CutoutOpening opening;
    QImage big(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    opening.reference = big;
    CutoutSession s(opening);
    s.colourChosen(qRgb(10, 10, 10));
    s.setContiguous(false);
    script.messages.clear();
    s.go();
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(s.commands().stop);
    // A change of colour or tolerance meanwhile waits for the run's end.
    EXPECT_TRUE(s.commands().colour);
    EXPECT_TRUE(s.commands().tolerance);
    s.waitForTool();
    s.undo();
    script.messages.clear();
    ASSERT_TRUE(vellumo::testing::StopAtOnce(s, [&] { s.go(); }));
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.display(), big);
    EXPECT_EQ(s.working(), big);
    EXPECT_EQ(s.undoLevels(), 0);
    EXPECT_EQ(s.progress(), 0);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].prompt, QStringLiteral("Le processus à été interrompu."));
    // Stop while nothing runs says nothing.
    s.stop();
    EXPECT_EQ(script.messages.size(), 1u);
}

TEST(CutoutLoupe, GeometryTable) {
    struct Case {
        int scroll;
        double d;
        int sw, sh, hw, hh;
    } cases[] = {
        {10, 1.0, 215, 193, 108, 96}, // 107.5 and 96.5: halves to even
        {60, 1.0, 36, 32, 18, 16},    {10, 2.0, 430, 386, 215, 193},
        {30, 2.0, 108, 96, 54, 48}, // 107.5 to 108, 96.5 to 96
        {25, 1.0, 86, 77, 43, 38},  // 38.5 to 38
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        const LoupeGeometry g = ComputeLoupe(c.scroll, c.d, 215, 193);
        EXPECT_DOUBLE_EQ(g.zoom, c.scroll / 10.0);
        EXPECT_EQ(g.sourceWidth, c.sw);
        EXPECT_EQ(g.sourceHeight, c.sh);
        EXPECT_EQ(g.halfWidth, c.hw);
        EXPECT_EQ(g.halfHeight, c.hh);
    }
    const LoupeGeometry g = ComputeLoupe(60, 1.0, 215, 193);
    EXPECT_EQ(LoupeSource(g, 100.0, 50), QRectF(83, 35, 36, 32));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(LoupeZoomText(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(LoupeZoomText(6.0), QStringLiteral("6"));
    QLocale::setDefault(QLocale::c());
}

TEST(CutoutToolDriver, WritesWhatTheToolsMake) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.png")), out = dir.filePath(QStringLiteral("out.png"));
    struct Case {
        QImage source;
        QStringList args;
        std::vector<std::string> black;
    } cases[] = {
        {picture({"rrbr", "rsbr", "bbbr"}), {"fill", "0", "0", "30", "keep"}, {"..##", "..##", "####"}},
        {picture({"rrbr", "rsbr", "bbbr"}), {"fill", "3", "0", "0", "erase"}, {"...#", "...#", "...#"}},
        {picture({"rsbw", "gkng"}), {"colour", "C80000", "10", "erase"}, {"##..", ".#.."}},
        {picture({"gggg", "gggg", "gggg", "gggg"}),
         {"polygon", "0,0,4,0,4,4"},
         {"....", "#...", "##..", "###."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(u' ')));
        ASSERT_TRUE(c.source.save(in));
        QFile::remove(out);
        QProcess tool;
        tool.start(QStringLiteral(VELLUMO_BIN_DIR "/cutout_tool"),
                   QStringList{c.args[0], in, out} + c.args.mid(1));
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        EXPECT_TRUE(tool.readAllStandardOutput().contains(" ms"));
        const QImage result(out);
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(blackMap(result.convertToFormat(QImage::Format_RGB32)), c.black);
    }
    QProcess bad;
    bad.start(QStringLiteral(VELLUMO_BIN_DIR "/cutout_tool"), {QStringLiteral("fill"), in, out});
    ASSERT_TRUE(bad.waitForFinished(30000));
    EXPECT_NE(bad.exitCode(), 0);
}

TEST(CutoutUndo, LeavingDuringARunWaitsForTheToolAndSaysNothingMore) {
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    auto s = PlainSession(QSize(3000, 2000), qRgb(40, 80, 120));
    s->go();
    ASSERT_TRUE(s->running());
    script.answers = {shell::AnswerYes};
    EXPECT_TRUE(s->leave());
    EXPECT_FALSE(s->running());
    ASSERT_EQ(script.messages.size(), 1u); // the leave question only
    EXPECT_TRUE(s->creationCancelled());
    s.reset(); // nothing left running after the window goes
}

// The threads the editor keeps, the band threads a large cut-out hands its
// rows to (one processor has none), stay at the window's priority when
// background work lowers the picture library's pooled threads.
TEST(CutoutThreads, BackgroundWorkLeavesTheKeptThreadsAtTheWindowsPriority) {
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    const auto s = PlainSession(QSize(3000, 1000), qRgb(200, 0, 0));
    s->setContiguous(false);
    s->go();
    s->waitForTool();
    ASSERT_EQ(s->undoLevels(), 1);

    const int window = vellumo::testing::NiceOf(vellumo::testing::ThisThread());
    std::thread([] { shell::LowerThreadPriority(); }).join();
    const QList<int> bands = vellumo::testing::NicesOfThreadsNamed("Cut-out bands");
    // None where the process may run on one processor only (taskset -c 0).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(bands.isEmpty(), CPU_COUNT(&allowed) < 2) << "the band threads under their name";
    for (const int nice : bands)
        EXPECT_EQ(nice, window);
}
