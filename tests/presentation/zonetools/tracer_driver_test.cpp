// The trace_contour driver on a picture file.

#include "presentation/project/zoneoutline.h"
#include "testutil.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::presentation;

TEST(TraceContourDriver, PrintsTheOutlineOfAZonePicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zone.png");
    QImage picture(140, 110, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QRect rect(30, 25, 80, 60);
    QPainter(&picture).fillRect(rect, QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(path));

    QProcess driver;
    driver.start(vellumo::testing::binPath("trace_contour"), {path, "4"});
    ASSERT_TRUE(driver.waitForFinished(30000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(driver.readAllStandardOutput()).trimmed();
    const auto vertices = DecodeZoneOutline(out);
    ASSERT_TRUE(vertices) << out.toStdString();
    ASSERT_GE(vertices->size(), 4u);
    EXPECT_EQ(vertices->front(), vertices->back());
    for (const QPoint& v : *vertices)
        EXPECT_TRUE(rect.adjusted(-5, -5, 5, 5).contains(v)) << v.x() << "," << v.y();
    EXPECT_TRUE(driver.readAllStandardError().contains(" ms"));

    // A picture without a figure prints no outline.
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(path));
    driver.start(vellumo::testing::binPath("trace_contour"), {path, "6"});
    ASSERT_TRUE(driver.waitForFinished(30000));
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_TRUE(driver.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(driver.readAllStandardError().contains("Image vide"));
}
