// Opening a project of 51 traced zones on a 4000x3000 JPEG photo from the
// command line: the opening alone in the presentation window, and the whole
// start from the launcher's loading to the window shown after the splash.
// Goal: the window shows at most 1 s after the splash's five seconds. And
// the memory the program holds once a project or the cut-out editor closes,
// each in a start of its own: after an 8000x6000 project then the 4000x3000
// one, and after the editor on the latter closes, within 20 MB of a fresh
// start with the 4000x3000 project. Its own main starts the offscreen
// application and keeps the settings in a folder of its own.

#include "largepresentation.h"
#include "privatefolders.h"
#include "verdict.h"

#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "residentmemory.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/plaintext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace vellumo;

namespace {

QString& projectFile() {
    static QString path;
    return path;
}
// The same project on an 8000x6000 photo, written when the memory is measured.
QString& largerProjectFile() {
    static QString path;
    return path;
}
constexpr const char* kMemoryRun = "VELLUMO_MEMORY_RUN";

void freshStart() {
    shell::DestroyModuleWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::appState() = shell::AppState{};
    presentation::CT_Declarations::ResetProject(presentation::currentPresentation());
}

// The presentation window loading the project as at a start from the command
// line, then shown.
void BM_OpenLargeProject_InTheWindow(benchmark::State& state) {
    double slowest = 0;
    for (auto _ : state) {
        freshStart();
        shell::appState().StartupProjectPath = projectFile();
        QElapsedTimer clock;
        clock.start();
        QWidget* window = shell::ModuleWindow(shell::PresentationModule);
        const double opened = clock.elapsed() / 1000.0;
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) state.SkipWithError("the window never showed");
        QApplication::processEvents();
        state.SetIterationTime(clock.elapsed() / 1000.0);
        slowest = std::max(slowest, opened);
    }
    state.counters["zones"] = static_cast<double>(presentation::currentPresentation().Zones.size());
    testing::Judge(state, "slowest_opening_s", slowest, testing::Relation::AtMost, 5.0);
    state.SetLabel("opened within the splash's 5 s");
    freshStart();
}
BENCHMARK(BM_OpenLargeProject_InTheWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From the launcher's loading with the project on the command line to the
// presentation window on screen.
void BM_StartToWindow_LargeProject(benchmark::State& state) {
    for (auto _ : state) {
        freshStart();
        shell::appState().StartupInProgress = true;
        shell::appState().StartupModule = shell::StartupUndecided;
        QElapsedTimer clock;
        clock.start();
        auto* launcher = new shell::A_Main();
        launcher->Form_Load(projectFile());
        QWidget* window = nullptr;
        while (clock.elapsed() < 60000) {
            window = shell::ExistingModuleWindow(shell::PresentationModule);
            if (window && window->isVisible() && window->windowHandle() &&
                window->windowHandle()->isExposed())
                break;
            QTest::qWait(5);
        }
        QApplication::processEvents();
        const double shown = clock.elapsed() / 1000.0;
        state.SetIterationTime(shown);
        state.counters["window_s"] = shown;
        testing::Judge(state, "after_splash_s", shown - 5.0, testing::Relation::AtMost, 1.0);
        shell::appState().StartupInProgress = false;
        delete launcher;
    }
    state.SetLabel("window at most 1 s after the splash's 5 s");
    freshStart();
}
BENCHMARK(BM_StartToWindow_LargeProject)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One start of the program for the memory: the project given opened in the
// presentation window, then what the run names; prints the resident bytes.
int MemoryRun(const QString& run) {
    QWidget* window = nullptr;
    const auto open = [&](const QString& path) {
        shell::appState().StartupProjectPath = path;
        if (!window) {
            window = shell::ModuleWindow(shell::PresentationModule);
            window->show();
            QTest::qWaitForWindowExposed(window);
        } else {
            static_cast<presentation::CT_Main*>(window)->editor().loadProject();
        }
        QTest::qWait(200);
    };
    if (run == QLatin1String("switch")) open(largerProjectFile());
    open(projectFile());
    if (run == QLatin1String("editor")) {
        shell::ScriptedMessages script;
        shell::ScopedMessageService use(&script);
        // The author keeps a region, cuts a colour and along the outline,
        // takes one back and leaves without saving.
        QTimer::singleShot(0, [&] {
            auto* editor =
                qobject_cast<presentation::zonetools::CT_Detourage*>(QApplication::activeModalWidget());
            if (!editor) return;
            auto& s = editor->session();
            s.press(Qt::LeftButton, QPointF(2000, 200));
            s.release(Qt::LeftButton, QPointF(2000, 200));
            s.setContiguous(false);
            s.colourChosen(qRgb(120, 140, 160));
            s.go();
            s.polygonCutout();
            s.undo();
            s.waitForTool();
            script.answers = {shell::AnswerYes};
            editor->close();
        });
        auto* main = static_cast<presentation::CT_Main*>(window);
        presentation::zonetools::EditZonePicture(main->editor().project(), 0, window,
                                                 main->editor().workImage(), false);
        QTest::qWait(200);
    }
    std::printf("resident %lld\n", static_cast<long long>(testing::ResidentBytes("VmRSS:")));
    return 0;
}

double ResidentAfter(const char* run) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kMemoryRun), QLatin1String(run));
    env.insert(QStringLiteral("VELLUMO_PROJECT"), projectFile());
    env.insert(QStringLiteral("VELLUMO_LARGER_PROJECT"), largerProjectFile());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(300000)) return -1;
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.lastIndexOf("resident ");
    return at < 0 ? -1 : out.mid(at + 9).trimmed().toDouble() / (1 << 20);
}

// Each figure in a start of its own, beside a fresh start with the
// 4000x3000 project.
void BM_MemoryOnceClosed(benchmark::State& state) {
    if (largerProjectFile().isEmpty()) {
        state.SkipWithError("the 8000x6000 project could not be written");
        return;
    }
    for (auto _ : state) {
        const double fresh = ResidentAfter("fresh"), larger = ResidentAfter("switch"),
                     editor = ResidentAfter("editor");
        if (fresh < 0 || larger < 0 || editor < 0) state.SkipWithError("a start did not tell its memory");
        state.counters["fresh_MB"] = fresh;
        state.counters["after_8000x6000_MB"] = larger;
        state.counters["after_editor_MB"] = editor;
        testing::Judge(state, "over_fresh_after_8000x6000_MB", larger - fresh, testing::Relation::AtMost, 20);
        testing::Judge(state, "over_fresh_after_editor_MB", editor - fresh, testing::Relation::AtMost, 20);
    }
    state.SetLabel("within 20 MB of a fresh start with the 4000x3000 project");
}
BENCHMARK(BM_MemoryOnceClosed)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const testing::PrivateFolders folders;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallPlainText();
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    shell::InitializeEncoderLibrary(bin);
    shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
    if (const QString run = qEnvironmentVariable(kMemoryRun); !run.isEmpty()) {
        projectFile() = qEnvironmentVariable("VELLUMO_PROJECT");
        largerProjectFile() = qEnvironmentVariable("VELLUMO_LARGER_PROJECT");
        return MemoryRun(run);
    }
    QTemporaryDir work, larger;
    projectFile() = testing::WriteLargePresentation(work.path(), bin);
    largerProjectFile() = testing::WriteLargePresentation(larger.path(), bin, 2);
    if (projectFile().isEmpty()) {
        std::fprintf(stderr, "the large project could not be written in %s\n", qPrintable(work.path()));
        return 1;
    }
    const int result = testing::RunBenchmarks(argc, argv);
    shell::DestroyModuleWindows();
    return result;
}
