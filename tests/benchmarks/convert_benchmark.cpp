// The converter next to the same ffmpeg commands started by hand in
// parallel: the engine on a 30 s mp4 into webm and ogv, and the whole
// `convert_queue run` on a 2-minute wav into mp3 and ogg and on a 20 s mp4
// into webm and ogv, each against the commands by hand taken in turns so
// that a machine getting busier weighs on both alike: the ratio is the
// median of each converter run over the run by hand beside it. Its own work
// (start, polling, checks of the outputs, renames) should cost little
// beside ffmpeg's: the ratio goal is at most 1.1 for each, at rest and
// under load (stress --cpu 6 beside it).
#include "../media/mediafixtures.h"
#include "media/converterengine.h"
#include "media/waitlist.h"
#include "privatefolders.h"
#include "verdict.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace vellumo::media;

namespace {

struct Source {
    QTemporaryDir dir;
    QString path;
    QStringList formats;
};

// made: writes the source at the path given, "" or why it failed.
Source& MakeSource(Source& s, const char* name, QStringList formats, QString (*made)(const QString&)) {
    s.path = s.dir.filePath(QString::fromUtf8(name));
    s.formats = std::move(formats);
    const QString error = made(s.path);
    if (!error.isEmpty()) qFatal("%s", qPrintable(error));
    return s;
}

// A clip of the given seconds at 320x240, into webm and ogv.
template <int Seconds> Source& clip() {
    static Source s;
    static Source& made =
        MakeSource(s, "clip.mp4", {QStringLiteral("webm"), QStringLiteral("ogv")}, [](const QString& path) {
            return vellumo::testing::MakeClip(path, Seconds, QStringLiteral("320x240"));
        });
    return made;
}

Source& wave() {
    static Source s;
    static Source& made =
        MakeSource(s, "chant.wav", {QStringLiteral("mp3"), QStringLiteral("ogg")},
                   [](const QString& path) { return vellumo::testing::MakeTone(path, 120); });
    return made;
}

// The converter engine in this process on the formats of source, as the
// window runs it; false when it did not end well.
bool RunEngine(Source& source) {
    ConversionWaitList list(source.dir.filePath(QStringLiteral("Vellumo.ini")));
    list.add(source.path + u'|' + source.formats.join(u','));
    ConverterEngine engine(list);
    engine.setConversionMode(2);
    QEventLoop loop;
    QObject::connect(&engine, &ConverterEngine::queueFinished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    engine.NextQueueItem();
    loop.exec();
    return engine.log().contains(QStringLiteral("Conversion terminée"));
}

// The formats of source, by hand: one ffmpeg each, in parallel, as the
// converter starts them.
void RunByHand(Source& source) {
    const QString ffmpeg = FindMediaTool(QStringLiteral("ffmpeg"));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& format : source.formats) {
        const int row = TargetRow(format);
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-i"), source.path}
                             << ConversionTargets()[row].options
                             << QStringList{source.dir.filePath(QStringLiteral("hand.") + format),
                                            QStringLiteral("-y")});
        runs.push_back(std::move(p));
    }
    for (auto& p : runs)
        p->waitForFinished(-1);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// run (prepared by prepare, off the clock) against the ffmpeg commands by
// hand, in turns, which goes first alternating: the time shown is run's,
// and the counters give both medians and the median of each run over the
// run by hand beside it, against the goal. prepare and run say whether they
// went well.
template <typename Prepare, typename Run>
void AgainstByHand(benchmark::State& state, Source& source, Prepare prepare, Run run) {
    std::vector<double> ours, byHand, ratios;
    bool handFirst = false;
    for (auto _ : state) {
        if (!prepare()) {
            state.SkipWithError("the run could not be prepared");
            break;
        }
        QElapsedTimer clock;
        for (int turn = 0; turn < 2; ++turn) {
            clock.start();
            if ((turn == 0) == handFirst) {
                RunByHand(source);
                byHand.push_back(clock.nsecsElapsed() / 1e9);
            } else {
                const bool ran = run();
                ours.push_back(clock.nsecsElapsed() / 1e9);
                if (!ran) state.SkipWithError("the conversion failed");
            }
        }
        state.SetIterationTime(ours.back());
        ratios.push_back(ours.back() / byHand.back());
        handFirst = !handFirst;
        // The converter's outputs lie beside the source, under its name.
        const QFileInfo made(source.path);
        for (const QString& format : source.formats)
            QFile::remove(made.dir().filePath(made.completeBaseName() + u'.' + format));
    }
    if (ours.empty() || byHand.empty()) return;
    state.counters["converter_s"] = median(ours);
    state.counters["hand_s"] = median(byHand);
    vellumo::testing::Judge(state, "ratio", median(ratios), vellumo::testing::Relation::AtMost, 1.1);
}

void EngineAgainstByHand(benchmark::State& state, Source& (*source)()) {
    AgainstByHand(
        state, source(), [] { return true; }, [&] { return RunEngine(source()); });
}

// convert_queue run, a process as a user starts it, against the ffmpeg
// commands by hand.
void QueueAgainstByHand(benchmark::State& state, Source& (*source)()) {
    const QString driver = QStringLiteral(VELLUMO_BIN_DIR "/convert_queue");
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const auto queue = [&](const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(driver, arguments);
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    AgainstByHand(
        state, source(),
        [&] {
            return queue({QStringLiteral("add"), source().path, source().formats.join(u',')});
        },
        [&] { return queue({QStringLiteral("run")}); });
}

} // namespace

BENCHMARK_CAPTURE(EngineAgainstByHand, mp4_to_webm_ogv, &clip<30>)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(QueueAgainstByHand, wav_to_mp3_ogg, &wave)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);
BENCHMARK_CAPTURE(QueueAgainstByHand, mp4_to_webm_ogv_20s, &clip<20>)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

int main(int argc, char** argv) {
    const vellumo::testing::PrivateFolders folders;
    QCoreApplication app(argc, argv);
    clip<30>(); // made before any timing starts
    clip<20>();
    wave();
    return vellumo::testing::RunBenchmarks(argc, argv);
}
