// The record store of the author's decisions, keyed on project files: an
// exercise opening (its working folder elsewhere than its file, pictures and
// a help document chosen in the author's own folders, their copies
// recorded) with no other record and with 100,000 records of other
// projects. Goals: the opening costs at most 50 ms more with the 100,000
// records; one choice is recorded in under 20 ms.

#include "privatefolders.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/trustrecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

constexpr int kRecords = 100000;
constexpr int kObjects = 8;

// The author's exercise: working folder in Travail, file in Documents, the
// reference picture and eight object pictures chosen in Images.
struct AuthorsExercise {
    QTemporaryDir dir;
    QString work = dir.path() + QStringLiteral("/Travail/paysage");
    QString file = dir.path() + QStringLiteral("/Documents/paysage.vpd");

    AuthorsExercise() {
        const QString images = dir.path() + QStringLiteral("/Images/");
        QDir().mkpath(work + QStringLiteral("/img"));
        QDir().mkpath(images);
        QDir().mkpath(dir.path() + QStringLiteral("/Documents"));
        exercise::ExerciseProject p;
        exercise::DD_Declarations::ResetProject(p);
        p.FileGate.confirmWorkFolder(work);
        p.strFolderName = work;
        p.PageWeb = work + QStringLiteral("/paysage.htm");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        picture.save(images + QStringLiteral("carte.png"));
        picture.save(work + QStringLiteral("/img/carte.png"));
        picture.save(work + QStringLiteral("/img/carte.bmp"));
        p.FileGate.choose(images + QStringLiteral("carte.png"));
        p.OrigImageFile = images + QStringLiteral("carte.png");
        p.ImageFile = QStringLiteral("carte.bmp");
        p.ValLargeur = QStringLiteral("400");
        p.ValHauteur = QStringLiteral("300");
        for (int i = 0; i < kObjects; ++i) {
            QImage object(40, 30, QImage::Format_RGB32);
            object.fill(QColor(20 * i, 100, 50));
            const QString name = QStringLiteral("objet%1.png").arg(i);
            object.save(images + name);
            QFile::copy(images + name, work + QStringLiteral("/img/") + name);
            p.FileGate.choose(images + name);
            p.MobileObjects.append({images + name, name, name});
        }
        exercise::ExerciseServices services = exercise::exerciseServices();
        services.saveDialog = [this](const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&) { return file; };
        const exercise::ScopedExerciseServices scoped(services);
        exercise::DD_Declarations::INT_SaveProject(p, 0);
    }

    // Opens the file as a double click does; false when anything was asked.
    bool open() const {
        shell::ScriptedMessages messages;
        const shell::ScopedMessageService service(&messages);
        exercise::ExerciseProject p;
        shell::appState().StartupProjectPath = file;
        return exercise::DD_Declarations::OpenProject(p) && messages.messages.empty() &&
               p.FileGate.ownWorkFolder();
    }
};

AuthorsExercise& exerciseOfTheAuthor() {
    static AuthorsExercise made;
    return made;
}

// kRecords records of other project files, ten each: a working folder,
// chosen files and copies, as years of use leave them.
void fillStore() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    for (int project = 0; project < kRecords / 10; ++project) {
        const QString key = QStringLiteral("/home/prof/Exercices/projet%1/projet.vpd").arg(project);
        const QString folder = QStringLiteral("/home/prof/Exercices/projet%1").arg(project);
        shell::TrustRecords::addWorkFolder(key, folder + QStringLiteral("/travail"));
        QStringList chosen;
        for (int i = 0; i < 4; ++i)
            chosen << QStringLiteral("/home/prof/Images/photo%1_%2.png").arg(project).arg(i);
        shell::TrustRecords::addChosenFiles(key, chosen);
        for (int i = 0; i < 5; ++i)
            shell::TrustRecords::addCopy(key, folder + QStringLiteral("/travail/img/photo%1.png").arg(i),
                                         {chosen.value(i % 4), 1000, 1000, "00"});
    }
}

// Whether the last project of fillStore has its records.
bool storeFilled() {
    const QString last = QStringLiteral("/home/prof/Exercices/projet%1/projet.vpd").arg(kRecords / 10 - 1);
    return shell::TrustRecords::chosenFiles(last).size() == 4 &&
           shell::TrustRecords::copy(
               last,
               QStringLiteral("/home/prof/Exercices/projet%1/travail/img/photo4.png").arg(kRecords / 10 - 1));
}

void openings(benchmark::State& state) {
    const AuthorsExercise& made = exerciseOfTheAuthor();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!made.open()) state.SkipWithError("the author's exercise was asked about or not opened");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}

void BM_OpenExercise_NoOtherRecords(benchmark::State& state) {
    openings(state);
    state.SetLabel("reference for the next line");
}
BENCHMARK(BM_OpenExercise_NoOtherRecords)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_OpenExercise_100000Records(benchmark::State& state) {
    fillStore();
    if (!storeFilled()) state.SkipWithError("the store was not filled");
    openings(state);
    state.SetLabel("goal: at most 50 ms more than with no other records");
}
BENCHMARK(BM_OpenExercise_100000Records)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// One file chosen with a dialog, among the 100,000 records.
void BM_RecordOneChoice_100000Records(benchmark::State& state) {
    fillStore();
    const AuthorsExercise& made = exerciseOfTheAuthor();
    shell::ProjectFileGate gate;
    gate.begin(made.work, made.file);
    const QString chosen = made.dir.path() + QStringLiteral("/Images/objet0.png");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        gate.choose(chosen);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.SetLabel("goal: under 20 ms");
}
BENCHMARK(BM_RecordOneChoice_100000Records)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const testing::PrivateFolders folders;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
