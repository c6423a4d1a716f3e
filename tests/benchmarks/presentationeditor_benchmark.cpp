// Canvas repaint after a point move (4000x3000 picture, 51 zones, 101
// points; goal: under 16 ms), canvas frames over 51 traced outlines of 4,000
// vertices (goal: under 16 ms a frame) and work image preparation of a
// 4000x3000 PNG in turns with its floor, one read plus one BMP write (goal:
// at most twice the floor).

#include "pagebenchmark.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/presentationcanvas.h"
#include "presentation/project/workimage.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

QImage bigPicture(bool transparent) {
    QImage picture(4000, 3000, QImage::Format_ARGB32);
    picture.fill(transparent ? Qt::transparent : QColor(220, 210, 190));
    QPainter painter(&picture);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(i * 100, (i * 73) % 2800, 90, 200, QColor(20 * (i % 12), 90, 160));
    return picture;
}

// 51 rings of the given number of vertices. Wavy ones are as the traced
// outlines of figures on a photo are: segments of a few pixels along a
// border that turns all the time.
void addZones(PresentationProject& p, int vertices, bool wavy) {
    p.PtNormalColor = "FF0000";
    p.PtHighlightColor = "00FF00";
    p.ZLNormalColor = "000000";
    p.ZLHighlightColor = "00FF00";
    for (int z = 0; z < kMaxZones; ++z) {
        QStringList outline;
        const int cx = 230 + (z % 9) * 440, cy = 260 + (z / 9) * 500;
        for (int k = 0; k < vertices; ++k) {
            const double t = k * 2 * M_PI / vertices, r = wavy ? 170 + 45 * std::sin(t * 40 + z) : 170;
            outline << QString::number(int(cx + r * std::cos(t)))
                    << QString::number(int(cy + r * std::sin(t)));
        }
        outline << outline[0] << outline[1];
        p.Zones.append({QStringLiteral("Zone %1").arg(z), outline.join(u','), {}, {}, {}});
    }
}

void fill(PresentationProject& p) {
    addZones(p, 40, false);
    for (int i = 0; i < kMaxPoints; ++i)
        p.Points.append({QStringLiteral("P%1").arg(i),
                         QString::number(30 + (i * 37) % 3900),
                         QString::number(30 + (i * 53) % 2900),
                         {}});
}

void BM_CanvasRepaintAfterPointMove(benchmark::State& state) {
    PresentationProject project;
    fill(project);
    PresentationEditor editor(project);
    editor.setWorkImage(bigPicture(false).convertToFormat(QImage::Format_RGB32));
    PresentationCanvas canvas(editor);
    editor.selectPoint(50);
    editor.keyPressed(Qt::Key_Control, Qt::ControlModifier);
    // What a large screen shows of the canvas at once.
    const QRect viewport(1000, 800, 1920, 1080);
    QImage target(viewport.size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        editor.keyPressed((++step % 2) ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        canvas.render(&target, QPoint(), QRegion(viewport));
        benchmark::DoNotOptimize(target.constBits());
    }
    testing::SetGoal(state, "time_ms", testing::Relation::Under, 16);
}
BENCHMARK(BM_CanvasRepaintAfterPointMove)->Unit(benchmark::kMillisecond);

// One frame of the canvas: the part a large screen shows (1920x1080) or all
// of the picture, while the author hovers, with one zone highlighted.
void BM_CanvasFrame_TracedZones(benchmark::State& state) {
    PresentationProject project;
    addZones(project, 4000, true);
    PresentationEditor editor(project);
    editor.setWorkImage(bigPicture(false).convertToFormat(QImage::Format_RGB32));
    PresentationCanvas canvas(editor);
    editor.showZoneHighlight(20);
    const QRect area = state.range(0) ? QRect(1000, 800, 1920, 1080) : QRect(0, 0, 4000, 3000);
    QImage target(area.size(), QImage::Format_RGB32);
    canvas.render(&target, QPoint(), QRegion(area)); // the first frame parses the outlines
    for (auto _ : state) {
        canvas.render(&target, QPoint(), QRegion(area));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["vertices"] = 51 * 4000;
    // The whole picture is what a screen as large as it would show: the
    // frame's goal holds there too.
    state.SetLabel(state.range(0) ? "a large screen's share" : "whole picture at once");
    testing::SetGoal(state, "time_ms", testing::Relation::Under, 16);
}
BENCHMARK(BM_CanvasFrame_TracedZones)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A frame after a zone changed: that outline is parsed again.
void BM_CanvasFrame_AfterZoneChange(benchmark::State& state) {
    PresentationProject project;
    addZones(project, 4000, true);
    PresentationEditor editor(project);
    editor.setWorkImage(bigPicture(false).convertToFormat(QImage::Format_RGB32));
    PresentationCanvas canvas(editor);
    const QRect area(1000, 800, 1920, 1080);
    QImage target(area.size(), QImage::Format_RGB32);
    canvas.render(&target, QPoint(), QRegion(area));
    const QString a = editor.project().Zones[20].Outline, b = editor.project().Zones[21].Outline;
    int step = 0;
    for (auto _ : state) {
        editor.project().Zones[20].Outline = (++step % 2) ? b : a;
        canvas.render(&target, QPoint(), QRegion(area));
        benchmark::DoNotOptimize(target.constBits());
    }
    testing::SetGoal(state, "time_ms", testing::Relation::Under, 16);
}
BENCHMARK(BM_CanvasFrame_AfterZoneChange)->Unit(benchmark::kMillisecond);

struct Files {
    QTemporaryDir dir;
    QString png = dir.filePath("big.png");
    Files() { bigPicture(true).save(png); }
};

Files& files() {
    static Files f;
    return f;
}

// The preparation in turns with its floor, one read of the PNG and one BMP
// write of it.
void BM_WorkImagePreparationAgainstFloor(benchmark::State& state) {
    const QString bmp = files().dir.filePath("work.bmp"), floorBmp = files().dir.filePath("floor.bmp");
    testing::FloorPairs pairs;
    for (auto _ : state)
        pairs.take(
            [&] {
                QFile opened(files().png);
                const WorkImageResult made = opened.open(QIODevice::ReadOnly)
                                                 ? MakeWorkImage(opened, files().png, bmp)
                                                 : WorkImageResult{};
                if (!made.ok) state.SkipWithError("not written");
            },
            [&] { shell::SavePicture(QImageReader(files().png).read(), floorBmp); });
    pairs.publish(state, 2);
}
BENCHMARK(BM_WorkImagePreparationAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    const vellumo::testing::PrivateFolders folders;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every program save goes through the encoder library once it is there.
    shell::InitializeEncoderLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    return vellumo::testing::RunBenchmarks(argc, argv);
}
