#pragma once
// Stand-in module windows for the start-up window tests, and a fixture that
// gives each test a fresh program state.

#include "shell/appstate.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/modulewindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Loads like a module window: takes the start-up project, and shows the
// launcher again when it closes.
class FakeModuleWindow : public QWidget {
public:
    explicit FakeModuleWindow(int module) : module(module) {
        shell::AppState& state = shell::appState();
        state.ActiveModule = module;
        if (!state.StartupProjectPath.isEmpty()) {
            state.StartupProjectLoading = 1;
            openedProject = state.StartupProjectPath;
            state.StartupProjectPath.clear();
            state.StartupProjectLoading = 0;
        }
    }
    int module;
    QString openedProject;
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeEvents;
        event->accept();
        shell::ShowLauncher();
    }
};

class StartupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        shell::A_Splash::setEncoderLoader([] { return shell::A_Splash::EncoderLoad{true, QString()}; });
        for (int module : {1, 2})
            shell::SetModuleWindowFactory(module, [module] { return new FakeModuleWindow(module); });
    }
    void TearDown() override {
        // Splashes and boxes left open by a test end with it.
        shell::appState().StartupInProgress = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->testAttribute(Qt::WA_DeleteOnClose)) window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::DestroyModuleWindows();
        shell::A_Splash::setEncoderLoader({});
    }
    static FakeModuleWindow* fake(int module) {
        return static_cast<FakeModuleWindow*>(shell::ExistingModuleWindow(module));
    }
};

} // namespace vellumo::testing
