#pragma once
// What the page generation benchmarks share: a large photograph-like picture,
// filler files, the floor, the pairing of a run with its floor and the main
// that starts the offscreen application and the encoder library.

#include "privatefolders.h"
#include "shell/encoderlibrary.h"
#include "shell/paths.h"
#include "verdict.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vellumo::testing {

// Smooth colours with grain, which PNG compresses as poorly as a photograph;
// the first blackColumns columns are black.
inline QImage GrainyPicture(QSize size, quint32 seed, int blackColumns = 0) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(16));
            line[x] = x < blackColumns ? qRgb(0, 0, 0)
                                       : qRgb((x / 8 + grain) & 255, (y / 6 + grain) & 255, 120 + grain);
        }
    }
    return image;
}

// A file of size bytes standing for a media file.
inline void WriteFillerFile(const QString& path, int size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'm'));
}

// A page generation's goal: at most this many times its floor.
inline constexpr double kGoalTimesFloor = 1.3;

// The floor of a page run in the working folder work: what no page
// generation can avoid, encoding the picture as html/img/pngName and making
// the copies (source and target of each, in pairs). False when the PNG
// could not be written.
inline bool EncodeAndCopyFloor(const QString& work, const QImage& picture, const QString& pngName,
                               const QStringList& copies) {
    QDir().mkpath(work + "/html/img");
    QDir().mkpath(work + "/html/media");
    if (!shell::EncodePicture(picture, work + "/html/img/" + pngName)) return false;
    for (qsizetype i = 0; i + 1 < copies.size(); i += 2)
        shell::CopyFileOver(copies[i], copies[i + 1]);
    return true;
}

// A run and its floor taken one after the other, on the clock, so that both
// see the same load: what each took, and the ratio of each pair.
class FloorPairs {
public:
    template <typename Run, typename Floor> void take(Run run, Floor floor) {
        QElapsedTimer clock;
        clock.start();
        run();
        const double runMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        floor();
        const double floorMs = clock.nsecsElapsed() / 1e6;
        m_run.push_back(runMs);
        m_floor.push_back(floorMs);
        m_ratios.push_back(runMs / floorMs);
    }

    // The medians, and the median and worst ratio, each at most goal; the
    // worst only shown where a pair lasts so little that one wait for a
    // processor on a busy machine decides it.
    enum class Worst { Judged, Shown };
    void publish(benchmark::State& state, double goal, Worst worst = Worst::Judged) const {
        state.counters["run_ms"] = median(m_run);
        state.counters["floor_ms"] = median(m_floor);
        Judge(state, "median_vs_floor", median(m_ratios), Relation::AtMost, goal);
        const double worstRatio = m_ratios.empty() ? 0 : *std::max_element(m_ratios.begin(), m_ratios.end());
        if (worst == Worst::Judged)
            Judge(state, "worst_vs_floor", worstRatio, Relation::AtMost, goal);
        else
            state.counters["worst_vs_floor"] = worstRatio;
    }

private:
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }
    std::vector<double> m_run, m_floor, m_ratios;
};

// The benchmarks' main: settings and caches of their own, the pictures need
// a GUI application, the PNG encode the encoder library of binFolder.
inline int RunPageBenchmarks(int argc, char** argv, const QString& binFolder) {
    const PrivateFolders folders;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    shell::InitializeEncoderLibrary(binFolder);
    return RunBenchmarks(argc, argv);
}

} // namespace vellumo::testing
