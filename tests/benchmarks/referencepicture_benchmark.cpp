// Taking a 4000x3000 16-bit PNG as the exercise's reference picture: the
// longest time the window's thread is held meanwhile (goal: the window
// answers within 100 ms) and the whole taking.

#include "pagebenchmark.h"

#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "shell/messages.h"

#include <QElapsedTimer>
#include <QImage>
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
    qint64 longest = 0;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(5);
    QObject::connect(&turn, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    for (auto _ : state) {
        exercise::ExerciseProject project;
        project.strFolderName = dir.filePath(QStringLiteral("travail"));
        QDir().mkpath(project.strFolderName + QStringLiteral("/img"));
        longest = 0;
        sinceTurn.start();
        turn.start();
        const bool taken = exercise::TakeReferencePicture(project, png);
        longest = std::max(longest, sinceTurn.elapsed());
        turn.stop();
        if (!taken) state.SkipWithError("the picture was refused");
        state.counters["longest_hold_ms"] = static_cast<double>(longest);
        state.counters["goal_hold_ms"] = 100;
    }
    state.SetLabel("goal: the window answers within 100 ms");
}
BENCHMARK(BM_TakeLargePngAsReference)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return testing::RunPageBenchmarks(argc, argv, QStringLiteral(VELLUMO_BIN_DIR));
}
