// Makes the page of a full presentation: a 2000x1500 work picture, 51 zones
// with pictures, texts and sounds, 101 points with texts drawn into the
// picture. The floor is what no page generation can avoid: encoding the
// picture as PNG and copying the same files; each page is made in turn with
// its floor, and the ratio printed beside the goal of 1.3.

#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"

#include "shell/messages.h"

#include "pagebenchmark.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

const QString kElements = QStringLiteral(VELLUMO_BIN_DIR "/elements");
const QSize kSize(2000, 1500);

// The members initialise in the order declared: work is built from dir, and the constructor then
// uses both with picture. The temporary folder lasts as long as this object.
struct Presentation {
    QTemporaryDir dir;
    QString work = dir.path() + QStringLiteral("/Travail");
    PresentationProject project;
    QImage picture = testing::GrainyPicture(kSize, 7, 20); // a black margin
    QStringList copies;                                    // source and target of every copy, in pairs

    Presentation() {
        QDir().mkpath(work + "/img");
        QDir().mkpath(work + "/media");
        // The reset comes before the fields below are filled, so it cannot undo them.
        CT_Declarations::ResetProject(project);
        project.strFolderName = work;
        project.OrigImageFile = dir.path() + "/Plan.png";
        project.PageWeb = work + "/Plan.htm";
        project.strTitre = project.strContent = project.strAffiche = "Plan";
        project.ImageFile = "Plan.png";
        picture.save(work + "/img/Plan.png");
        // One RTF text shared by each zone and point: a bold run, the escape \'e2 for the â of
        // "château", and a switch to colour 1 of the table, red, and back.
        const QString text = QStringLiteral(R"({\rtf1\ansi\deff0{\colortbl ;\red255\green0\blue0;})"
                                            R"(\pard Le {\b ch\'e2teau} et \cf1 sa tour\cf0 .\par })");
        for (int i = 0; i < kMaxZones; ++i) {
            // This name hides the member picture inside the loop, hence this->picture when
            // drawing.
            const QString picture = QStringLiteral("Zone %1.png").arg(i);
            QImage zone(kSize, QImage::Format_RGB32);
            zone.fill(Qt::black);
            // Zone 0 starts at x 20, just right of the black columns 0 to 19. QRect's right and
            // bottom are inclusive, so it ends at 139 and 99.
            const QRect area(30 * i + 20, 20 * i + 10, 120, 90);
            // The zone picture has the size of the whole picture, black but for its area, copied
            // at the same place. The unnamed painter is gone at the end of this statement, so
            // painting has ended before the save.
            QPainter(&zone).drawImage(area, this->picture, area);
            zone.save(work + "/img/" + picture);
            // Zones 0, 3, 6 and so on get a sound; the others keep an empty name, which listCopies
            // tests.
            const QString media = i % 3 == 0 ? QStringLiteral("Son %1.mp3").arg(i) : QString();
            if (!media.isEmpty()) testing::WriteFillerFile(work + "/media/" + media, 40000);
            // The corners clockwise from the top left, with the first repeated to close the
            // outline: zone 0 gives 20,10,139,10,139,99,20,99,20,10.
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
        // Comes last because it reads the zones appended above.
        listCopies();
    }

    // The copies a page generation makes, for the floor.
    void listCopies() {
        const QString html = work + "/html";
        for (const char* name : {"ptrouge.gif", "trans.gif", "trans.png", "controls-wmp-bg.png",
                                 "background.png", "bigplay.png", "bigplay.svg", "controls.png",
                                 "controls.svg", "controls-ted.png", "controls-wmp.png", "loading.gif"})
            copies << kElements + "/" + name << html + "/img/" + name;
        for (const char* name :
             {"jquery_min.js", "wz_tooltip.js", "mediaelement.js", "mediaelement.css", "mediaelement-fr.js"})
            copies << kElements + "/" + name << html + "/" + name;
        for (const PresentationZone& zone : project.Zones) {
            // Sources keep their names, while targets take the safe form of them.
            copies << work + "/img/" + zone.Picture << html + "/img/" + shell::MakeSafeFileName(zone.Picture);
            // Without this test, a zone with no sound would add the media folder itself as a pair.
            if (!zone.Media.isEmpty())
                copies << work + "/media/" + zone.Media
                       << html + "/media/" + shell::MakeSafeFileName(zone.Media);
        }
    }
};

Presentation& presentation() {
    // Built on the first call and reused after, so the pictures are drawn and saved once.
    static Presentation instance;
    return instance;
}

// Each page in turn with its floor, beside the goal.
void BM_CreateWebPageAgainstFloor(benchmark::State& state) {
    // Fetched before the loop, which keeps building the presentation out of the measured pairs.
    Presentation& p = presentation();
    // Declared before the service that points to it, so it is destroyed after it.
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    WebPageOptions options;
    options.elementsFolder = kElements;
    testing::FloorPairs pairs;
    for (auto _ : state) {
        // Set anew before each run, so that each starts with the same two answers whatever the
        // last one used.
        script.answers = {shell::AnswerYes, shell::AnswerNo};
        pairs.take(
            [&] {
                const WebPageResult result = CreateWebPage(p.project, p.picture, options);
                // The error does not leave take: the floor still runs and the pair is recorded
                // before the loop stops.
                if (result.outcome != WebPageResult::Outcome::Written) state.SkipWithError("no page written");
            },
            [&] {
                if (!testing::EncodeAndCopyFloor(p.work, p.picture, QStringLiteral("plan.png"), p.copies))
                    state.SkipWithError("no PNG");
            });
    }
    // With five pairs the median is the third ratio in order. The worst is judged against the same
    // goal, so a single slow pair can miss it.
    pairs.publish(state, testing::kGoalTimesFloor);
    state.SetLabel("the page against its floor (the PNG encode and the copies)");
}

// No manual time is set, so the time shown for an iteration covers the run and its floor together;
// the counters tell them apart.
BENCHMARK(BM_CreateWebPageAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The presentation is built inside the benchmark, hence after this call has set up the GUI
    // application and the encoder library.
    return testing::RunPageBenchmarks(argc, argv, QStringLiteral(VELLUMO_BIN_DIR));
}
