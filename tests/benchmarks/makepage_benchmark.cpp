// Makes the page of a full presentation: a 2000x1500 work picture, 51 zones
// with pictures, texts and sounds, 101 points with texts drawn into the
// picture. The floor is what no page generation can avoid: encoding the
// picture as PNG and copying the same files.

#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"

#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

const QString kElements = QStringLiteral(VELLUMO_BIN_DIR "/elements");
const QSize kSize(2000, 1500);

// A photograph-like picture: smooth colours with grain, a black margin.
QImage workPicture() {
    QImage image(kSize, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < kSize.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize.width(); ++x) {
            const int grain = int(random.bounded(16));
            line[x] =
                x < 20 ? qRgb(0, 0, 0) : qRgb((x / 8 + grain) & 255, (y / 6 + grain) & 255, 120 + grain);
        }
    }
    return image;
}

struct Presentation {
    QTemporaryDir dir;
    QString work = dir.path() + QStringLiteral("/Travail");
    PresentationProject project;
    QImage picture = workPicture();
    QStringList copies; // source and target of every copy, in pairs

    Presentation() {
        QDir().mkpath(work + "/img");
        QDir().mkpath(work + "/media");
        CT_Declarations::ResetProject(project);
        project.strFolderName = work;
        project.OrigImageFile = dir.path() + "/Plan.png";
        project.PageWeb = work + "/Plan.htm";
        project.strTitre = project.strContent = project.strAffiche = "Plan";
        project.ImageFile = "Plan.png";
        picture.save(work + "/img/Plan.png");
        const QString text = QStringLiteral(R"({\rtf1\ansi\deff0{\colortbl ;\red255\green0\blue0;})"
                                            R"(\pard Le {\b ch\'e2teau} et \cf1 sa tour\cf0 .\par })");
        for (int i = 0; i < kMaxZones; ++i) {
            const QString picture = QStringLiteral("Zone %1.png").arg(i);
            QImage zone(kSize, QImage::Format_RGB32);
            zone.fill(Qt::black);
            const QRect area(30 * i + 20, 20 * i + 10, 120, 90);
            QPainter(&zone).drawImage(area, this->picture, area);
            zone.save(work + "/img/" + picture);
            const QString media = i % 3 == 0 ? QStringLiteral("Son %1.mp3").arg(i) : QString();
            if (!media.isEmpty()) writeFile(work + "/media/" + media, 40000);
            const QString outline = QStringLiteral("%1,%2,%3,%2,%3,%4,%1,%4,%1,%2")
                                        .arg(area.left())
                                        .arg(area.top())
                                        .arg(area.right())
                                        .arg(area.bottom());
            project.Zones.append({QStringLiteral("Zone %1").arg(i), outline, picture, text, media});
        }
        for (int i = 0; i < kMaxPoints; ++i)
            project.Points.append({QStringLiteral("Point %1").arg(i), QString::number(20 + 19 * i),
                                   QString::number(15 + 14 * i), text});
        listCopies();
    }

    static void writeFile(const QString& path, int size) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'm'));
    }

    // The copies a page generation makes, for the floor.
    void listCopies() {
        const QString html = work + "/html";
        for (const char* name : {"ptrouge.gif", "trans.gif", "trans.png", "controls-wmp-bg.png",
                                 "background.png", "bigplay.png", "bigplay.svg", "controls.png",
                                 "controls.svg", "controls-ted.png", "controls-wmp.png", "loading.gif"})
            copies << kElements + "/" + name << html + "/img/" + name;
        for (const char* name : {"jquery_min.js", "wz_tooltip.js", "mediaelement.js", "mediaelement.css"})
            copies << kElements + "/" + name << html + "/" + name;
        for (const PresentationZone& zone : project.Zones) {
            copies << work + "/img/" + zone.Picture << html + "/img/" + shell::MakeSafeFileName(zone.Picture);
            if (!zone.Media.isEmpty())
                copies << work + "/media/" + zone.Media
                       << html + "/media/" + shell::MakeSafeFileName(zone.Media);
        }
    }
};

Presentation& presentation() {
    static Presentation instance;
    return instance;
}

void BM_CreateWebPage(benchmark::State& state) {
    Presentation& p = presentation();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    WebPageOptions options;
    options.elementsFolder = kElements;
    for (auto _ : state) {
        script.answers = {shell::AnswerYes, shell::AnswerNo};
        const WebPageResult result = CreateWebPage(p.project, p.picture, options);
        if (result.outcome != WebPageResult::Outcome::Written) state.SkipWithError("no page written");
    }
}

void BM_EncodeAndCopyFloor(benchmark::State& state) {
    Presentation& p = presentation();
    QDir().mkpath(p.work + "/html/img");
    QDir().mkpath(p.work + "/html/media");
    for (auto _ : state) {
        if (!shell::EncodePicture(p.picture, p.work + "/html/img/plan.png")) state.SkipWithError("no PNG");
        for (qsizetype i = 0; i + 1 < p.copies.size(); i += 2)
            shell::CopyFileOver(p.copies[i], p.copies[i + 1]);
    }
}

BENCHMARK(BM_CreateWebPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeAndCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
