// The converter engine next to the same ffmpeg commands started by hand in
// parallel, on a 30 s mp4 into webm and ogv and on a 2-minute wav into mp3
// and ogg: the engine's own work (probe, polling, checks of the outputs,
// renames) should cost little beside ffmpeg's.
#include "../media/mediafixtures.h"
#include "media/converterengine.h"
#include "media/waitlist.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo::media;

namespace {

struct Source {
    QTemporaryDir dir;
    QString path;
    QStringList formats;
};

Source& clip() {
    static Source s = [] {
        Source c;
        c.path = c.dir.filePath(QStringLiteral("clip.mp4"));
        c.formats = {QStringLiteral("webm"), QStringLiteral("ogv")};
        const QString error = vellumo::testing::MakeClip(c.path, 30, QStringLiteral("320x240"));
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
        return c;
    }();
    return s;
}

Source& wave() {
    static Source s = [] {
        Source w;
        w.path = w.dir.filePath(QStringLiteral("chant.wav"));
        w.formats = {QStringLiteral("mp3"), QStringLiteral("ogg")};
        const QString error = vellumo::testing::MakeTone(w.path, 120);
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
        return w;
    }();
    return s;
}

void Engine(benchmark::State& state, Source& (*source)()) {
    for (auto _ : state) {
        ConversionWaitList list(source().dir.filePath(QStringLiteral("Vellumo.ini")));
        list.add(source().path + u'|' + source().formats.join(u','));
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

void ByHand(benchmark::State& state, Source& (*source)()) {
    const QString ffmpeg = FindMediaTool(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const QString& format : source().formats) {
            const int row = TargetRow(format);
            auto p = std::make_unique<QProcess>();
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
            p->start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-i"), source().path}
                                 << ConversionTargets()[row].options
                                 << QStringList{source().dir.filePath(QStringLiteral("hand.") + format),
                                                QStringLiteral("-y")});
            runs.push_back(std::move(p));
        }
        for (auto& p : runs)
            p->waitForFinished(-1);
    }
}

} // namespace

BENCHMARK_CAPTURE(Engine, mp4_to_webm_ogv, &clip)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(ByHand, mp4_to_webm_ogv, &clip)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(Engine, wav_to_mp3_ogg, &wave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(ByHand, wav_to_mp3_ogg, &wave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    clip(); // made before any timing starts
    wave();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
