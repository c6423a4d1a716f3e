// The converter engine turning a 30 s mp4 into webm and ogv, next to the
// same two ffmpeg commands started by hand in parallel: the engine's own
// work (probe, polling, renames) should cost little beside ffmpeg's.
#include "../media/mediafixtures.h"
#include "media/converterengine.h"
#include "media/waitlist.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo::media;

namespace {

struct Clip {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clip.mp4"));
    Clip() {
        const QString error = vellumo::testing::MakeClip(path, 30, QStringLiteral("320x240"));
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
    }
};

Clip& clip() {
    static Clip c;
    return c;
}

void Engine(benchmark::State& state) {
    for (auto _ : state) {
        ConversionWaitList list(clip().dir.filePath(QStringLiteral("Vellumo.ini")));
        list.add(clip().path + QStringLiteral("|webm,ogv"));
        ConverterEngine engine(list);
        engine.setConversionMode(2);
        QEventLoop loop;
        QObject::connect(&engine, &ConverterEngine::queueFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        engine.NextQueueItem();
        loop.exec();
        if (!engine.log().contains(QStringLiteral("Conversion terminée")))
            state.SkipWithError("conversion failed");
    }
}

void ByHand(benchmark::State& state) {
    const QString ffmpeg = FindMediaTool(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int row : {3, 4}) {
            auto p = std::make_unique<QProcess>();
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
            p->start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-i"), clip().path}
                                 << ConversionTargets()[row].options
                                 << QStringList{clip().dir.filePath(QStringLiteral("hand.") +
                                                                    ConversionTargets()[row].extension),
                                                QStringLiteral("-y")});
            runs.push_back(std::move(p));
        }
        for (auto& p : runs)
            p->waitForFinished(-1);
    }
}

} // namespace

BENCHMARK(Engine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(ByHand)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    clip(); // made before any timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
