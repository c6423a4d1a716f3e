// Pictures of the start-up windows as the user sees them, for review; they
// land in the test output folder "startup". The shaped windows must be
// grabbed from a real display server: run without one (the offscreen
// platform of every test run), the test starts a virtual display (Xvfb) and
// runs itself again on it.
#include "settledgrab.h"
#include "startup_fixture.h"

#include "shell/introduction.h"
#include "shell/messages.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/startupwidgets.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace vellumo::shell;

namespace {

using vellumo::testing::StackingOrder;

bool onDisplayServer() {
    return vellumo::testing::OnDisplayServer();
}

void RunOnVirtualDisplay(const QString& filter, bool windowManager = false) {
    vellumo::testing::RunOnVirtualDisplay(filter, QStringLiteral("startup"), windowManager);
}

class Screenshots : public vellumo::testing::StartupWindows {
protected:
    void SetUp() override {
        if (!onDisplayServer()) return;
        StartupWindows::SetUp();
        SetIntroductionFolder(vellumo::testing::binPath(QString()));
    }
    void TearDown() override {
        if (!onDisplayServer()) return;
        SetIntroductionFolder(QString());
        StartupWindows::TearDown();
    }

    // Grabs the screen around the window, so a shaped window shows its
    // outline on the dark screen behind it.
    static void save(QWidget* window, const QString& name, int margin) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QImage shot = vellumo::testing::SettledGrab(
            window, window->frameGeometry().adjusted(-margin, -margin, margin, margin));
        const QString path = vellumo::testing::outputDir(QStringLiteral("startup")) + u'/' + name;
        ASSERT_TRUE(shot.save(path)) << qPrintable(path);
    }
};

TEST_F(Screenshots, SplashLauncherAndIntroductions) {
    if (!onDisplayServer()) {
        const QString folder = vellumo::testing::outputDir(QStringLiteral("startup"));
        for (const char* name : {"splash.png", "launcher.png", "launcher_hover.png", "infos_module1.png"})
            QFile::remove(folder + u'/' + QLatin1String(name));
        RunOnVirtualDisplay(QStringLiteral("Screenshots.SplashLauncherAndIntroductions"));
        for (const char* name : {"splash.png", "launcher.png", "launcher_hover.png", "infos_module1.png"})
            EXPECT_FALSE(QImage(folder + u'/' + QLatin1String(name)).isNull()) << name;
        return;
    }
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
    // The hover as the mouse makes it.
    QTest::mouseMove(&launcher, launcher.startButton(1)->geometry().center());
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

// A project opened from the command line that asks a question while it
// loads: the question comes above the splash, which the window manager keeps
// under it while the splash's timers run, and the start goes on once it is
// answered.
TEST_F(Screenshots, QuestionWhileTheProjectOpensComesAboveTheSplash) {
    const QString shot =
        vellumo::testing::outputDir(QStringLiteral("startup")) + QStringLiteral("/question_over_splash.png");
    if (!onDisplayServer()) {
        QFile::remove(shot);
        RunOnVirtualDisplay(QStringLiteral("Screenshots.QuestionWhileTheProjectOpensComesAboveTheSplash"),
                            true);
        EXPECT_FALSE(QImage(shot).isNull());
        return;
    }
    InstallMessageBoxes();
    int answer = 0;
    SetModuleWindowFactory(PresentationModule, [&answer] {
        // The opening of the project asks as the move question does.
        appState().StartupProjectPath.clear();
        answer =
            ShowMessage(QStringLiteral("Certaines images n'ont pas été trouvées dans le dossier de travail."),
                        ButtonsYesNo, IconExclamation, kProgramTitle);
        appState().StartupProjectLoading = 0;
        return new QWidget;
    });

    // Looks at the screen once the question has stood a second in front of
    // the splash (ten of its keep-in-front ticks), then answers it.
    QList<WId> order;
    WId boxId = 0, splashId = 0;
    QTimer look;
    look.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<Util_MessageBox*>(QApplication::activeModalWidget());
        A_Splash* splash = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<A_Splash*>(w)) splash = s;
        const bool ready = box && splash && box->windowHandle()->isExposed() && splash->HandOverTicks() >= 1;
        if (!ready && waited.elapsed() < 20000) return;
        look.stop();
        if (!box || !splash) return;
        boxId = box->winId();
        splashId = splash->winId();
        order = StackingOrder();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, screen.width(), screen.height()).save(shot);
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text().remove(u'&') == QStringLiteral("Oui")) button->click();
    });
    look.start();

    A_Main launcher;
    launcher.Form_Load(QStringLiteral("/home/prof/cours.vpb"));
    EXPECT_EQ(answer, AnswerYes);
    ASSERT_TRUE(order.contains(boxId)) << "the question was never on screen";
    ASSERT_TRUE(order.contains(splashId));
    EXPECT_GT(order.indexOf(boxId), order.indexOf(splashId)) << "the question is under the splash";
    // The start goes on to the module window.
    QWidget* module = ExistingModuleWindow(PresentationModule);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([module] { return module->isVisible(); }, 10000));
}

} // namespace
