#pragma once
// What the page generation benchmarks share: a large photograph-like picture,
// filler files, the floor's copies and the main that starts the offscreen
// application and the encoder library.

#include "privatefolders.h"
#include "shell/encoderlibrary.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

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

// The floor of a page run in the working folder work: what no page
// generation can avoid, encoding the picture as html/img/pngName and making
// the copies (source and target of each, in pairs).
inline void MeasureEncodeAndCopyFloor(benchmark::State& state, const QString& work, const QImage& picture,
                                      const QString& pngName, const QStringList& copies) {
    QDir().mkpath(work + "/html/img");
    QDir().mkpath(work + "/html/media");
    for (auto _ : state) {
        if (!shell::EncodePicture(picture, work + "/html/img/" + pngName)) state.SkipWithError("no PNG");
        for (qsizetype i = 0; i + 1 < copies.size(); i += 2)
            shell::CopyFileOver(copies[i], copies[i + 1]);
    }
}

// The benchmarks' main: settings and caches of their own, the pictures need
// a GUI application, the PNG encode the encoder library of binFolder.
inline int RunPageBenchmarks(int argc, char** argv, const QString& binFolder) {
    const PrivateFolders folders;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    shell::InitializeEncoderLibrary(binFolder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vellumo::testing
