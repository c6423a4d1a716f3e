// Opening a project of 51 traced zones on a 4000x3000 JPEG photo from the
// command line: the opening alone in the presentation window, and the whole
// start from the launcher's loading to the window shown after the splash.
// Goal: the window shows at most 1 s after the splash's five seconds. Its own
// main starts the offscreen application and keeps the settings in a folder
// of its own.

#include "largepresentation.h"
#include "privatefolders.h"

#include "presentation/editor/ui/CT_Main.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/freedmemory.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/plaintext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

QString& projectFile() {
    static QString path;
    return path;
}

void freshStart() {
    shell::DestroyModuleWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::appState() = shell::AppState{};
    presentation::CT_Declarations::ResetProject(presentation::currentPresentation());
}

// The presentation window loading the project as at a start from the command
// line, then shown.
void BM_OpenLargeProject_InTheWindow(benchmark::State& state) {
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
        state.counters["opening_s"] = opened;
    }
    state.counters["zones"] = static_cast<double>(presentation::currentPresentation().Zones.size());
    state.SetLabel("runs within the splash's 5 s");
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
        state.counters["after_splash_s"] = shown - 5.0;
        state.counters["goal_after_splash_s"] = 1.0;
        shell::appState().StartupInProgress = false;
        delete launcher;
    }
    state.SetLabel("goal: window at most 1 s after the splash's 5 s");
    freshStart();
}
BENCHMARK(BM_StartToWindow_LargeProject)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    shell::ReuseFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const testing::PrivateFolders folders;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallPlainText();
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    shell::InitializeEncoderLibrary(bin);
    shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
    QTemporaryDir work;
    projectFile() = testing::WriteLargePresentation(work.path(), bin);
    if (projectFile().isEmpty()) {
        std::fprintf(stderr, "the large project could not be written in %s\n", qPrintable(work.path()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shell::DestroyModuleWindows();
    return 0;
}
