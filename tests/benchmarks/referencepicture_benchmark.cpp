// Taking a 4000x3000 16-bit PNG as the exercise's reference picture: the
// longest time the window's thread is held in each of several runs, the
// slowest beside the goal (the window answers within 100 ms), the whole
// taking and how soon the progress moved.
// Choosing an 8000x6000 photo as the presentation's reference picture: the
// whole wait (goal: 3 s at rest) and its stages, the longest the panel's
// share stood still, and beside it its floor, decoding the photo and
// writing its pixels, taken right after each run; with the processor time
// and the load.

#include "pagebenchmark.h"
#include "threadtime.h"

#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "exercise/project/dd_declarations.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/projectio.h"
#include "presentation/project/workimage.h"
#include "shell/messages.h"
#include "shell/pictures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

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

// One time the window could not answer: how long, and of it the window
// thread's own processor time, its time ready but waiting for a processor,
// and the rest (blocked, waiting for something): what tells the window's own
// work from a busy machine.
struct Hold {
    qint64 ms = 0;
    double cpuMs = 0, queuedMs = 0;
    void publish(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "slowest_hold_ms"] = double(ms);
        state.counters[prefix + "slowest_hold_cpu_ms"] = cpuMs;
        state.counters[prefix + "slowest_hold_queued_ms"] = queuedMs;
        state.counters[prefix + "slowest_hold_blocked_ms"] = std::max(0.0, double(ms) - cpuMs - queuedMs);
    }
};

// Each turn of the window's event loop while it is watched: the longest gap
// between two turns is the longest hold.
class HoldWatch {
public:
    HoldWatch() {
        m_turn.setInterval(5);
        QObject::connect(&m_turn, &QTimer::timeout, [this] { turned(); });
    }
    void start() {
        longest = Hold();
        m_since.start();
        m_atCpu = testing::ThreadSeconds();
        m_atQueue = testing::ThreadRunQueueSeconds();
        m_turn.start();
    }
    void stop() {
        turned();
        m_turn.stop();
    }
    Hold longest;
    // The most processor time the window's thread spent in any one hold.
    double busiestCpuMs = 0;

private:
    void turned() {
        const double cpu = testing::ThreadSeconds(), queue = testing::ThreadRunQueueSeconds();
        const qint64 gap = m_since.restart();
        const double cpuMs = (cpu - m_atCpu) * 1000;
        if (gap > longest.ms) longest = {gap, cpuMs, (queue - m_atQueue) * 1000};
        busiestCpuMs = std::max(busiestCpuMs, cpuMs);
        m_atCpu = cpu;
        m_atQueue = queue;
    }
    QTimer m_turn;
    QElapsedTimer m_since;
    double m_atCpu = 0, m_atQueue = 0;
};

void BM_TakeLargePngAsReference(benchmark::State& state) {
    QTemporaryDir dir;
    const QString png = widePng(dir.path());
    if (png.isEmpty()) state.SkipWithError("the 16-bit PNG could not be written");
    shell::ScriptedMessages messages; // "trop grande": Ok
    shell::ScopedMessageService scope(&messages);
    // The picture readers load once in a program, which has read pictures
    // (the splash, the launcher) before any is chosen.
    QImageReader(png).size();
    std::vector<qint64> holds;
    HoldWatch watch;
    Hold slowest;
    // How long the progress bar stays at 0 % after the panel shows: what a
    // bar that does not move looks like.
    QElapsedTimer sinceStart;
    qint64 atZero = -1, whole = 0;
    exercise::PictureProgress() = [&](int percent) {
        if (percent > 0 && atZero < 0) atZero = sinceStart.elapsed();
    };
    int run = 0;
    for (auto _ : state) {
        // Each run in a folder of its own, as an author's new exercise: the
        // settings then change too.
        exercise::ExerciseProject project;
        exercise::DD_Declarations::ResetProject(project);
        project.strFolderName = dir.filePath(QStringLiteral("travail%1").arg(++run));
        QDir().mkpath(project.strFolderName + QStringLiteral("/img"));
        atZero = -1;
        sinceStart.start();
        watch.start();
        const bool taken = exercise::TakeReferencePicture(project, png);
        watch.stop();
        whole = std::max(whole, sinceStart.elapsed());
        if (!taken) state.SkipWithError("the picture was refused");
        holds.push_back(watch.longest.ms);
        if (watch.longest.ms >= slowest.ms) slowest = watch.longest;
    }
    exercise::PictureProgress() = nullptr;
    std::sort(holds.begin(), holds.end());
    slowest.publish(state, "");
    state.counters["busiest_hold_cpu_ms"] = watch.busiestCpuMs;
    state.counters["median_hold_ms"] = double(holds[holds.size() / 2]);
    testing::SetGoal(state, "slowest_hold_ms", testing::Relation::AtMost, 100);
    state.counters["runs_over_goal"] =
        double(std::count_if(holds.begin(), holds.end(), [](qint64 hold) { return hold > 100; }));
    state.counters["bar_at_0%_ms"] = double(atZero < 0 ? sinceStart.elapsed() : atZero);
    state.counters["slowest_whole_ms"] = double(whole);
    state.SetLabel("the window answers within 100 ms, in every run");
}
BENCHMARK(BM_TakeLargePngAsReference)->Unit(benchmark::kMillisecond)->Iterations(8);

// An 8000x6000 photo, as a phone takes it, written once, under two names:
// choosing one after the other deletes the former one's work bitmap.
const QStringList& PhonePhotos() {
    static QTemporaryDir dir;
    static const QStringList paths = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        const QString other = dir.filePath(QStringLiteral("autre.jpg"));
        testing::GrainyPicture(QSize(8000, 6000), 11).save(file, "JPEG", 90);
        QFile::copy(file, other);
        return QStringList{file, other};
    }();
    return paths;
}

// The view the editor is: it takes the work image as it is handed over and
// makes the canvas's display copy of it, then paints a window's share of it,
// as the window's thread does once the picture is chosen.
struct TakingView : presentation::PresentationEditorView {
    QImage shown;
    QPixmap displayed;
    void clearEditorView() override {}
    void refreshEditor() override {}
    QRect editorFrame() const override { return {}; }
    void workImageMade(const QImage& image) override {
        shown = image;
        displayed = QPixmap::fromImage(image);
        QImage window(1280, 900, QImage::Format_RGB32);
        QPainter painter(&window);
        painter.drawPixmap(window.rect(), displayed, window.rect());
    }
};

// The floor: decoding the photo straight into the rows of its picture and
// writing those 192 MB as one plain file, what no taking of it can avoid.
// Seconds on the clock; nothing when it failed.
std::optional<double> FloorSeconds(const QString& photo, const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    const std::optional<QImage> picture = shell::LoadImageGdiPlus(photo, false);
    QFile file(folder + QStringLiteral("/photo.raw"));
    if (!picture || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(picture->constBits()), picture->sizeInBytes()) !=
            picture->sizeInBytes())
        return std::nullopt;
    file.close();
    return clock.elapsed() / 1000.0;
}

void BM_ChoosePhonePhotoAsPresentationReference(benchmark::State& state) {
    const QStringList photos = PhonePhotos();
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope(&messages);
    presentation::ProjectIoServices services;
    services.programFolder = dir.filePath(QStringLiteral("programme"));
    // When each stage of the last run ended (the shares reached: decoded,
    // keyed, written, then measured and shown), and the longest time the
    // panel's share stood still: a panel that tells the truth moves all along.
    QElapsedTimer clock, sinceMove;
    qint64 decoded = 0, keyed = 0, written = 0, still = 0;
    int lastPercent = -1;
    presentation::WaitDisplay wait;
    wait.progress = [&](int percent) {
        if (percent != lastPercent) still = std::max(still, sinceMove.restart());
        if (percent >= presentation::kWorkImageReadShare && !decoded) decoded = clock.elapsed();
        if (percent >= presentation::kWorkImageKeyedShare && !keyed) keyed = clock.elapsed();
        if (percent >= 99 && !written) written = clock.elapsed();
        lastPercent = percent;
    };
    double seconds = 0, processor = 0, slowest = 0, after = 0, floor = 0;
    // The window's thread, as in the exercise's benchmark; its processor
    // time over the whole choice, display copy and former picture's release
    // included, tells its own work from waits.
    double windowWork = 0;
    HoldWatch watch;
    Hold slowestHold;
    // One project, as an author changing their mind: from the second run on,
    // the former photo's 192 MB work bitmap is deleted.
    presentation::PresentationProject project;
    presentation::CT_Declarations::ResetProject(project);
    project.strFolderName = dir.filePath(QStringLiteral("travail"));
    QDir().mkpath(project.strFolderName);
    int run = 0;
    for (auto _ : state) {
        TakingView view;
        project.setEditorView(&view);
        const QString photo = photos[run++ % 2];
        decoded = keyed = written = still = 0;
        lastPercent = -1;
        const double startProcessor = testing::ProcessSeconds();
        const double startWindow = testing::ThreadSeconds();
        clock.start();
        sinceMove.start();
        watch.start();
        if (!presentation::ChooseReferencePicture(project, photo, services, wait) ||
            view.shown.size() != QSize(8000, 6000))
            state.SkipWithError("the photo was refused");
        project.setEditorView(nullptr);
        watch.stop();
        if (watch.longest.ms >= slowestHold.ms) slowestHold = watch.longest;
        windowWork = std::max(windowWork, testing::ThreadSeconds() - startWindow);
        still = std::max(still, sinceMove.elapsed());
        const double whole = clock.elapsed() / 1000.0;
        after = whole - written / 1000.0;
        seconds += whole;
        slowest = std::max(slowest, whole);
        processor += testing::ProcessSeconds() - startProcessor;
        // The floor right after, under the same load.
        const std::optional<double> floorRun = FloorSeconds(photo, dir.path());
        if (!floorRun) state.SkipWithError("the photo could not be decoded and written");
        floor += floorRun.value_or(0);
    }
    const double runs = double(state.iterations());
    testing::Judge(state, "whole_s", seconds / runs, testing::Relation::AtMost, 3);
    state.counters["floor_s"] = floor / runs;
    state.counters["slowest_s"] = slowest;
    state.counters["processor_s"] = processor / runs;
    state.counters["decode_s"] = decoded / 1000.0;
    state.counters["key_s"] = (keyed - decoded) / 1000.0;
    state.counters["write_s"] = (written - keyed) / 1000.0;
    state.counters["then_s"] = after;
    state.counters["longest_still_ms"] = double(still);
    state.counters["last_percent"] = lastPercent;
    state.counters["window_cpu_ms"] = windowWork * 1000;
    state.counters["window_busiest_hold_cpu_ms"] = watch.busiestCpuMs;
    slowestHold.publish(state, "window_");
    testing::SetGoal(state, "window_slowest_hold_ms", testing::Relation::AtMost, 100);
    state.SetLabel("the work image within 3 s at rest; the window answers within 100 ms");
}
BENCHMARK(BM_ChoosePhonePhotoAsPresentationReference)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return testing::RunPageBenchmarks(argc, argv, QStringLiteral(VELLUMO_BIN_DIR));
}
