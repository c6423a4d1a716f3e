// Pictures of the start-up windows as the user sees them, for review; they
// land in the test output folder "startup". The shaped windows must be
// grabbed from a real display server: run without one (the offscreen
// platform of every test run), the test starts a virtual display (Xvfb) and
// runs itself again on it.
#include "startup_fixture.h"

#include "shell/introduction.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/startupwidgets.h"
#include "testutil.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace vellumo::shell;

namespace {

bool onDisplayServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs this test program's tests matching filter on a virtual display of
// its own, started here and stopped when they end; fails when it cannot.
void RunOnVirtualDisplay(const QString& filter) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing: run scripts/setup.sh";
    QProcess server;
    // -displayfd: the server picks a free display and writes its number
    // once it accepts clients, so parallel runs never collide.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-dpi"),
                        QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(10000)) << qPrintable(server.errorString());
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.trimmed().size() > 0)
        << "Xvfb gave no display: " << server.readAllStandardError().constData();

    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VELLUMO_TEST_OUTPUT"),
               QFileInfo(vellumo::testing::outputDir(QStringLiteral("startup"))).path());
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = test.waitForFinished(120000);
    const QByteArray output = test.readAll();
    server.terminate();
    if (!server.waitForFinished(5000)) server.kill();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(test.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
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
        QTest::qWait(200);
        const QRect area = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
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

} // namespace
