// The canvas drawing with its outline cache and its culling to the repainted
// area, against plain drawings: each outline segment drawn on its own over
// the whole picture, on random outlines.

#include "presentation/editor/canvasdrawing.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/presentationcanvas.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vellumo::presentation;

namespace {

QImage photoLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return image;
}

// A closed outline text of random vertices, some out of the picture, some
// with decimals, now and then an item that is not a number.
QString randomOutline(QRandomGenerator& random, QSize size) {
    QStringList items;
    const int n = 1 + int(random.bounded(150));
    const QPoint centre(int(random.bounded(size.width())), int(random.bounded(size.height())));
    for (int i = 0; i < n; ++i) {
        const double x = centre.x() + int(random.bounded(121)) - 60 + (random.bounded(5) == 0 ? 0.5 : 0.0);
        const double y = centre.y() + int(random.bounded(121)) - 60;
        items << QString::number(x) << (random.bounded(60) == 0 ? QStringLiteral("x") : QString::number(y));
    }
    items << items[0] << items[1];
    return items.join(u',');
}

void fillRandom(PresentationProject& p, QRandomGenerator& random, QSize size) {
    p.PtNormalColor = "FF0000";
    p.PtHighlightColor = "00FF00";
    p.ZLNormalColor = "0000FF";
    p.ZLHighlightColor = "FFFF00";
    for (int z = 0; z < 20; ++z)
        p.Zones.append({QStringLiteral("Z%1").arg(z), randomOutline(random, size), {}, {}, {}});
    for (int i = 0; i < 30; ++i)
        p.Points.append({QStringLiteral("P%1").arg(i),
                         QString::number(random.bounded(size.width())),
                         QString::number(random.bounded(size.height())),
                         {}});
}

// A random project over a picture of 300x200.
struct Scene {
    QRandomGenerator random;
    const QSize size{300, 200};
    const QImage picture = photoLike(size);
    PresentationProject project;
    explicit Scene(quint32 seed) : random(seed) { fillRandom(project, random, size); }
};

QRect randomArea(QRandomGenerator& random, QSize size) {
    const int x = int(random.bounded(size.width())), y = int(random.bounded(size.height()));
    return QRect(x, y, 1 + int(random.bounded(size.width() - x)), 1 + int(random.bounded(size.height() - y)));
}

} // namespace

// The outlines drawn piece by piece are the outlines drawn segment by
// segment.
TEST(CanvasDrawing, OutlinesAreTheirSegmentsDrawnOneByOne) {
    Scene scene(17);
    const QImage& picture = scene.picture;
    PresentationProject& p = scene.project;
    p.Points.clear();
    QImage expected = picture.copy();
    {
        QPainter painter(&expected);
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        for (const PresentationZone& zone : p.Zones)
            for (const QLineF& segment : OutlineSegments(zone.Outline))
                painter.drawLine(segment);
    }
    EXPECT_EQ(RenderCanvas(picture, p), expected);
}

// Repainting parts of the canvas with the cache gives, in each part, what a
// whole drawing from scratch gives; a zone's new outline is drawn at once.
TEST(CanvasDrawing, RepaintedAreasMatchAWholeDrawingAndFollowZoneChanges) {
    Scene scene(23);
    QRandomGenerator& random = scene.random;
    const QSize size = scene.size;
    const QImage& picture = scene.picture;
    PresentationProject& p = scene.project;
    OutlineCache cache;
    QImage canvas = picture.copy();
    const auto repaint = [&](const QRect& area, const CanvasHighlight& highlight) {
        QPainter painter(&canvas);
        painter.drawImage(area, picture, area);
        painter.setClipRect(area);
        PaintProjectDrawings(painter, p, highlight, &cache, area);
    };
    repaint(QRect(QPoint(0, 0), size), {});
    EXPECT_EQ(canvas, RenderCanvas(picture, p));
    EXPECT_EQ(cache.parses(), 20);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const CanvasHighlight highlight{int(random.bounded(25)) - 3, int(random.bounded(35)) - 3,
                                        random.bounded(2) == 0};
        const int parses = cache.parses();
        const int changed = int(random.bounded(p.Zones.size()));
        const bool change = random.bounded(3) == 0;
        if (change) p.Zones[changed].Outline = randomOutline(random, size);
        const QRect area = randomArea(random, size);
        repaint(area, highlight);
        const QImage whole = RenderCanvas(picture, p, highlight);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ASSERT_EQ(canvas.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        EXPECT_EQ(cache.parses(), parses + (change ? 1 : 0)); // only the changed outline is parsed again
        // Before the next round the whole canvas is brought up to date.
        repaint(QRect(QPoint(0, 0), size), highlight);
    }
    // Deleted zones are no longer drawn.
    p.Zones.removeAt(p.Zones.size() - 1);
    repaint(QRect(QPoint(0, 0), size), {});
    EXPECT_EQ(canvas, RenderCanvas(picture, p));
}

// The window's canvas paints the same as a whole drawing, through its own
// paint event.
TEST(CanvasDrawing, CanvasWidgetPaintsWhatTheModelHolds) {
    Scene scene(29);
    QRandomGenerator& random = scene.random;
    const QSize size = scene.size;
    PresentationEditor editor(scene.project);
    editor.setWorkImage(scene.picture);
    PresentationCanvas canvas(editor);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round % 2) {
            editor.project().Zones[round].Outline = randomOutline(random, size);
            editor.updateCanvas();
        }
        const QRect area = round == 0 ? QRect(QPoint(0, 0), size) : randomArea(random, size);
        QImage target(area.size(), QImage::Format_RGB32);
        canvas.render(&target, QPoint(), QRegion(area));
        // What the whole drawing gives on a picture of the area's size:
        // lines that leave the picture are cut at its edge, which moves some
        // of their pixels, and the canvas's render has the area's size too.
        QImage want(area.size(), QImage::Format_RGB32);
        {
            QPainter painter(&want);
            painter.translate(-area.topLeft());
            painter.drawImage(0, 0, editor.workImage());
            PaintProjectDrawings(painter, editor.project(), editor.highlight());
        }
        EXPECT_EQ(target, want);
    }
}
