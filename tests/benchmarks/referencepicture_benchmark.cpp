// Taking a 4000x3000 16-bit PNG as the exercise's reference picture: the
// longest time the window's thread is held meanwhile (goal: the window
// answers within 100 ms), the whole taking and how far the progress went.
// Choosing an 8000x6000 photo as the presentation's reference picture: the
// whole wait (goal: 3 s), next to its floor, decoding the photo and writing
// its work bitmap.

#include "pagebenchmark.h"

#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/projectio.h"
#include "shell/messages.h"
#include "shell/pictures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace vellumo;

namespace {

QString widePng(const QString& folder) {
    QImage picture(4000, 3000, QImage::Format_RGBA64);
    picture.fill(QColor(200, 190, 170));
    QPainter painter(&picture);
    for (int i = 0; i < 60; ++i)
        painter.fillRect(QRect((i * 613) % 3800, (i * 419) % 2800, 300, 200),
                         QColor::fromHsv((i * 37) % 360, 140, 200, 120 + i));
    painter.end();
    const QString path = folder + QStringLiteral("/grande.png");
    return picture.save(path, "PNG") ? path : QString();
}

void BM_TakeLargePngAsReference(benchmark::State& state) {
    QTemporaryDir dir;
    const QString png = widePng(dir.path());
    if (png.isEmpty()) state.SkipWithError("the 16-bit PNG could not be written");
    shell::ScriptedMessages messages; // "trop grande": Ok
    shell::ScopedMessageService scope(&messages);
    // Each turn of the window's event loop: the longest gap between two is
    // how long the window could not answer.
    qint64 longest = 0, worst = 0;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(5);
    QObject::connect(&turn, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    // How long the progress bar stays at 0 % after the panel shows: what a
    // bar that does not move looks like.
    QElapsedTimer sinceStart;
    qint64 atZero = -1;
    exercise::PictureProgress() = [&](int percent) {
        if (percent > 0 && atZero < 0) atZero = sinceStart.elapsed();
    };
    for (auto _ : state) {
        exercise::ExerciseProject project;
        project.strFolderName = dir.filePath(QStringLiteral("travail"));
        QDir().mkpath(project.strFolderName + QStringLiteral("/img"));
        longest = 0;
        atZero = -1;
        sinceStart.start();
        sinceTurn.start();
        turn.start();
        const bool taken = exercise::TakeReferencePicture(project, png);
        longest = std::max(longest, sinceTurn.elapsed());
        turn.stop();
        if (!taken) state.SkipWithError("the picture was refused");
        worst = std::max(worst, longest);
        state.counters["longest_hold_ms"] = static_cast<double>(worst);
        state.counters["goal_hold_ms"] = 100;
        state.counters["bar_at_0%_ms"] = static_cast<double>(atZero < 0 ? sinceStart.elapsed() : atZero);
        state.counters["whole_ms"] = static_cast<double>(sinceStart.elapsed());
    }
    exercise::PictureProgress() = nullptr;
    state.SetLabel("goal: the window answers within 100 ms");
}
BENCHMARK(BM_TakeLargePngAsReference)->Unit(benchmark::kMillisecond)->Iterations(3);

// An 8000x6000 photo, as a phone takes it, written once per run.
const QString& PhonePhoto() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        testing::GrainyPicture(QSize(8000, 6000), 11).save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void BM_ChoosePhonePhotoAsPresentationReference(benchmark::State& state) {
    const QString photo = PhonePhoto();
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope(&messages);
    presentation::ProjectIoServices services;
    services.programFolder = dir.filePath(QStringLiteral("programme"));
    int lastPercent = -1;
    presentation::WaitDisplay wait;
    wait.progress = [&](int percent) { lastPercent = percent; };
    for (auto _ : state) {
        presentation::PresentationProject project;
        project.strFolderName = dir.filePath(QStringLiteral("travail"));
        QDir().mkpath(project.strFolderName);
        if (!presentation::ChooseReferencePicture(project, photo, services, wait))
            state.SkipWithError("the photo was refused");
    }
    state.counters["goal_s"] = 3;
    state.counters["last_percent"] = lastPercent;
    state.SetLabel("goal: the work image within 3 s at rest");
}
BENCHMARK(BM_ChoosePhonePhotoAsPresentationReference)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The floor: decoding the photo and writing the bitmap of its pixels.
void BM_ChoosePhonePhotoFloor(benchmark::State& state) {
    const QString photo = PhonePhoto();
    QTemporaryDir dir;
    for (auto _ : state) {
        QImageReader reader(photo);
        const QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (!shell::SavePicture(picture, dir.filePath(QStringLiteral("photo.bmp"))))
            state.SkipWithError("the bitmap could not be written");
    }
    state.SetLabel("floor: decode the photo, write its bitmap");
}
BENCHMARK(BM_ChoosePhonePhotoFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return testing::RunPageBenchmarks(argc, argv, QStringLiteral(VELLUMO_BIN_DIR));
}
