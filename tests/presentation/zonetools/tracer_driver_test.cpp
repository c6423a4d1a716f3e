// The trace_contour driver on picture files: every picture of a table of
// troublesome ones must end, each run under a time bound so that a trace
// that never ends fails instead of holding up the test run.

#include "presentation/project/zoneoutline.h"
#include "testutil.h"
#include "tracepictures.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vellumo::presentation;
using namespace vellumo::testing;

namespace {

struct DriverRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Each of these traces takes milliseconds; the bound leaves a busy machine
// plenty of room.
DriverRun runDriver(const QStringList& arguments, int boundMs = 20000) {
    QProcess driver;
    driver.start(binPath("trace_contour"), arguments);
    DriverRun run;
    run.finished = driver.waitForFinished(boundMs);
    if (!run.finished) {
        driver.kill();
        driver.waitForFinished();
        return run;
    }
    run.exitCode = driver.exitCode();
    run.out = QString::fromUtf8(driver.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(driver.readAllStandardError());
    return run;
}

} // namespace

TEST(TraceContourDriver, PrintsTheOutlineOfAZonePicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zone.png");
    QImage picture(140, 110, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QRect rect(30, 25, 80, 60);
    QPainter(&picture).fillRect(rect, QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(path));

    DriverRun run = runDriver({path, "4"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto vertices = DecodeZoneOutline(run.out);
    ASSERT_TRUE(vertices) << run.out.toStdString();
    ASSERT_GE(vertices->size(), 4u);
    // Each vertex once: the text closes on the first vertex a single time.
    EXPECT_NE(vertices->front(), vertices->back()) << run.out.toStdString();
    for (const QPoint& v : *vertices)
        EXPECT_TRUE(rect.adjusted(-5, -5, 5, 5).contains(v)) << v.x() << "," << v.y();
    EXPECT_TRUE(run.err.contains(" ms"));

    // A picture without a figure prints no outline.
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(path));
    run = runDriver({path, "6"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("Image vide"));
}

TEST(TraceContourDriver, RefusesRadiiTheEditorCannotGive) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zone.png");
    ASSERT_TRUE(speckPicture(60, 60, QRect(10, 10, 30, 30)).save(path));
    for (const char* r : {"1", "3", "5", "100", "x"}) {
        const DriverRun run = runDriver({path, r});
        ASSERT_TRUE(run.finished) << r;
        EXPECT_EQ(run.exitCode, 2) << r;
        EXPECT_TRUE(run.out.isEmpty()) << r;
        EXPECT_TRUE(run.err.contains("4, 6 or 8")) << run.err.toStdString();
    }
}

TEST(TraceContourDriver, EndsOnEveryPictureOfTheTable) {
    // Every picture is traced at each radius the editor gives.
    struct Case {
        QString name;
        QImage picture;
        QString outline; // when the outline is known exactly
        std::function<void(const std::vector<QPoint>&)> check = {};
    };
    // Past the speck, the disc below it is traced all round.
    const auto aroundDisc = [](const std::vector<QPoint>& vertices) {
        QRect box;
        for (QPoint v : vertices)
            box |= QRect(v, QSize(1, 1));
        EXPECT_TRUE(box.contains(QRect(32, 47, 56, 56)))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    };
    const QImage photo = photoLikePicture(320, 240, 7);
    const QList<Case> table{
        // A lone pixel gives its two-point outline: the pixel, one further
        // in like every point, stored once.
        {"pixel.png", speckPicture(30, 30, QRect(10, 10, 1, 1)), "11,11,11,11"},
        {"block2.png", speckPicture(30, 30, QRect(10, 10, 2, 2)), "11,11,11,11"},
        {"block3.png", speckPicture(30, 30, QRect(10, 10, 3, 3)), {}},
        {"line1x4.png", speckPicture(30, 30, QRect(10, 10, 4, 1)), {}},
        {"line4x1.png", speckPicture(30, 30, QRect(10, 10, 1, 4)), {}},
        {"speck-disc.png", speckAboveDiscPicture(), {}, aroundDisc},
        {"comb.png", combPicture(12, 3, 9, 60), {}},
        {"comb-thin.png", combPicture(30, 1, 3, 50), {}},
        // The fuzzed pictures came as a GIF and a BMP.
        {"fuzzed.png", fuzzedPicture(32, 24, 1, 9), {}},
        {"fuzzed.bmp", fuzzedPicture(20, 20, 2, 6), {}},
        {"fuzzed-many.png", fuzzedPicture(32, 24, 3, 60), {}},
        // Colour cut-outs of a photograph: specks and torn patches.
        {"photo-keep-a.png", colourCutoutOf(photo, photo.pixel(160, 120), 30), {}},
        {"photo-keep-b.png", colourCutoutOf(photo, photo.pixel(40, 200), 20), {}},
        {"photo-keep-c.png", colourCutoutOf(photo, photo.pixel(300, 20), 45), {}},
    };
    QTemporaryDir dir;
    for (const Case& c : table) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(c.picture.save(path)) << c.name.toStdString();
        for (int r : {4, 6, 8}) {
            SCOPED_TRACE(c.name.toStdString() + " at r = " + std::to_string(r));
            const DriverRun run = runDriver({path, QString::number(r)});
            ASSERT_TRUE(run.finished) << "the trace did not end";
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const auto vertices = DecodeZoneOutline(run.out);
            ASSERT_TRUE(vertices) << run.out.toStdString();
            EXPECT_FALSE(vertices->empty());
            if (!c.outline.isEmpty()) {
                EXPECT_EQ(run.out, c.outline);
            }
            if (c.check) c.check(*vertices);
        }
    }
}
