// Makes the page of a full exercise: a 2000x1500 reference picture with the
// places drawn on it, 24 movable objects with places (pictures, text objects
// and sounds) and 24 fixed objects. The floor is what no page generation can
// avoid: encoding the picture as PNG and copying the same files; each page
// is made in turn with its floor, and the ratio printed beside the goal of
// 1.3. Then the object list of 400 text objects, whose floor is naming
// their frame files once.

#include "exercise/pagegen/createexercisepage.h"
#include "exercise/pagegen/exercisepage.h"
#include "exercise/project/dd_declarations.h"

#include "shell/messages.h"

#include "pagebenchmark.h"

#include <QDir>
#include <QTemporaryDir>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

const QString kElements = QStringLiteral(VELLUMO_BIN_DIR "/elements");
const QSize kSize(2000, 1500);
constexpr int kObjects = 24;

struct Exercise {
    QTemporaryDir dir;
    QString work = dir.path() + QStringLiteral("/Travail");
    QImage picture = testing::GrainyPicture(kSize, 11);
    ExerciseProject project;
    QStringList copies; // source and target of every copy, in pairs

    Exercise() {
        QDir().mkpath(work + "/img");
        QDir().mkpath(work + "/media");
        DD_Declarations::ResetProject(project);
        project.strFolderName = work;
        // A BMP reference is always encoded, and the places are drawn on it.
        project.OrigImageFile = work + "/img/Paysage.bmp";
        project.ImageFile = "Paysage.bmp";
        picture.save(project.OrigImageFile);
        project.PageWeb = work + "/Paysage.htm";
        project.strTitre = project.strAffiche = "Paysage";
        project.strConsigne = "Place les objets.\r\nBon travail !";
        project.ValLargeur = "1000";
        project.ValHauteur = "750";
        project.PageWidth = 1000;
        project.Verif = "Vrai";
        project.Placement = "Vrai";
        project.Langue = "Français";
        project.ImgAlt = "vrai";
        QStringList xs, ys;
        for (int i = 0; i < kObjects; ++i) {
            QString file;
            if (i % 8 == 3) {
                file = QStringLiteral("Texte %1$$FFFFCC$$800000.htm").arg(i);
                project.MobileObjects.append({file, file, QStringLiteral("Texte %1").arg(i)});
            } else if (i % 8 == 7) {
                file = QStringLiteral("Son %1.mp3").arg(i);
                testing::WriteFillerFile(work + "/media/" + file, 40000);
                project.MobileObjects.append(
                    {work + "/media/" + file, file, QStringLiteral("Son %1").arg(i)});
            } else {
                file = QStringLiteral("Objet %1.png").arg(i);
                picture.copy(40 * i, 30 * i, 160, 120).save(work + "/img/" + file);
                project.MobileObjects.append(
                    {work + "/img/" + file, file, QStringLiteral("Objet %1").arg(i)});
            }
            const int left = 40 * (i % 6) * 4, top = 150 * (i / 6);
            xs << QString::number(left) << QString::number(left + 140);
            ys << QString::number(top) << QString::number(top + 110);
        }
        project.PlacesX = xs.join(u',');
        project.PlacesY = ys.join(u',');
        for (int i = 0; i < kObjects; ++i) {
            if (i % 2 == 0) {
                const QString file = QStringLiteral("Fixe %1.png").arg(i);
                picture.copy(60 * i, 50 * i, 100, 80).save(work + "/img/" + file);
                project.FixedObjects.append(
                    {file, QString::number(30 * i), QString::number(20 * i), QStringLiteral("img")});
            } else {
                project.FixedObjects.append({QStringLiteral("Repère %1\\\\000080\\\\10").arg(i),
                                             QString::number(30 * i), QString::number(25 * i),
                                             QStringLiteral("txt")});
            }
        }
        listCopies();
    }

    // The copies a page generation makes, for the floor.
    void listCopies() {
        const QString html = work + "/html";
        for (const char* name :
             {"ptrouge.gif", "cursor.gif", "schatten.png", "schatten2.png", "controls-wmp-bg.png",
              "background.png", "bigplay.png", "bigplay.svg", "controls.png", "controls.svg",
              "controls-ted.png", "controls-wmp.png", "loading.gif"})
            copies << kElements + "/" + name << html + "/img/" + name;
        for (const char* name : {"jquery_min.js", "wz_tooltip.js", "mediaelement.js", "mediaelement.css",
                                 "player.swf", "mediaelement-fr.js"})
            copies << kElements + "/" + name << html + "/" + name;
        for (const MobileObject& object : project.MobileObjects) {
            const QString folder = object.File.endsWith(".png") ? "/img/" : "/media/";
            if (!object.File.endsWith(".htm"))
                copies << work + folder + object.File << html + folder + shell::MakeSafeFileName(object.File);
        }
        for (const FixedObject& object : project.FixedObjects)
            if (object.Kind == "img")
                copies << work + "/img/" + object.Content
                       << html + "/img/" + shell::MakeSafeFileName(object.Content);
    }
};

Exercise& exercise() {
    static Exercise instance;
    return instance;
}

// Each page in turn with its floor, beside the goal.
void BM_CreateExerciseWebPageAgainstFloor(benchmark::State& state) {
    Exercise& e = exercise();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    ExerciseWebPageOptions options;
    options.elementsFolder = kElements;
    options.openPage = [](const QString&) {};
    const QString instruction = e.project.strConsigne;
    testing::FloorPairs pairs;
    for (auto _ : state) {
        // The run writes the instruction back with "<br>" line breaks.
        e.project.strConsigne = instruction;
        script.answers = {shell::AnswerNo};
        pairs.take(
            [&] {
                const ExerciseWebPageResult result = CreateExerciseWebPage(e.project, options);
                if (result.outcome != ExerciseWebPageResult::Outcome::Written || !result.contoursDrawn)
                    state.SkipWithError("no page written");
            },
            [&] {
                if (!testing::EncodeAndCopyFloor(e.work, e.picture, QStringLiteral("paysage.png"), e.copies))
                    state.SkipWithError("no PNG");
            });
    }
    pairs.publish(state, testing::kGoalTimesFloor);
    state.SetLabel("the page against its floor (the PNG encode and the copies)");
}

// The object list of an exercise of many text objects against its floor:
// working out their frame file names once.
constexpr int kTexts = 400;

struct ManyTexts {
    ExerciseProject project;
    ManyTexts() {
        DD_Declarations::ResetProject(project);
        project.PageWeb = QStringLiteral("/Textes.htm");
        for (int i = 0; i < kTexts; ++i) {
            const QString file = QStringLiteral("Texte %1$$FFFFCC$$800000.htm").arg(i);
            project.MobileObjects.append({file, file, QStringLiteral("Texte %1").arg(i)});
        }
    }
};

const ExerciseProject& manyTexts() {
    static const ManyTexts instance;
    return instance.project;
}

// The list in turn with its floor. Part of the page's making, it has no
// wait of its own; its goal says it names each frame file once: at the
// median at most twice what naming them once takes (a pair lasts a fraction
// of a millisecond: the worst is only shown).
void BM_ObjectListOfManyTextsAgainstFloor(benchmark::State& state) {
    ExercisePageInputs inputs;
    inputs.pageBase = ExercisePageBase(manyTexts());
    testing::FloorPairs pairs;
    for (auto _ : state)
        pairs.take([&] { benchmark::DoNotOptimize(BuildParamObjList(manyTexts(), inputs)); },
                   [&] { benchmark::DoNotOptimize(TextObjectPageNames(manyTexts(), inputs.pageBase)); });
    pairs.publish(state, 2, testing::FloorPairs::Worst::Shown);
    state.SetLabel("400 text objects against naming their frame files once");
}

BENCHMARK(BM_CreateExerciseWebPageAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ObjectListOfManyTextsAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return testing::RunPageBenchmarks(argc, argv, QStringLiteral(VELLUMO_BIN_DIR));
}
