// Pictures of the start-up windows as the user sees them, for review: run
// under a display server (ctest runs them under Xvfb), they land in the test
// output folder "startup".
#include "startup_fixture.h"

#include "shell/introduction.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/startupwidgets.h"
#include "testutil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace vellumo::shell;

namespace {

class Screenshots : public vellumo::testing::StartupWindows {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server (run under xvfb-run)";
        StartupWindows::SetUp();
        SetIntroductionFolder(vellumo::testing::binPath(QString()));
    }
    void TearDown() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        SetIntroductionFolder(QString());
        StartupWindows::TearDown();
    }

    // Grabs the screen around the window, so a shaped window shows its
    // outline on the dark screen behind it.
    static void save(QWidget* window, const QString& name, int margin) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(200);
        const QRect area = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString path = vellumo::testing::outputDir(QStringLiteral("startup")) + u'/' + name;
        ASSERT_TRUE(shot.save(path)) << qPrintable(path);
    }
};

TEST_F(Screenshots, SplashLauncherAndIntroductions) {
    auto* splash = new A_Splash();
    splash->show();
    save(splash, QStringLiteral("splash.png"), 12);
    appState().StartupInProgress = false;
    splash->close();

    A_Main launcher;
    appState().StartupInProgress = false; // no second splash
    launcher.Form_Load(QString());
    launcher.show();
    save(&launcher, QStringLiteral("launcher.png"), 12);
    launcher.startButton(1)->setHovered(true);
    save(&launcher, QStringLiteral("launcher_hover.png"), 12);
    launcher.hide();

    for (int module : {1, 2}) {
        appState().ActiveModule = module;
        appState().InfosFromLauncher = -1;
        A_Infos* box = ShowIntroductionBox(QGuiApplication::primaryScreen()->geometry());
        save(box, QStringLiteral("infos_module%1.png").arg(module), 0);
        box->close();
    }
}

} // namespace
