// The start-up windows with stand-in module windows: the splash's library
// message, its refused closes and hand-over, the launcher's buttons and its
// end, the introduction box and the shared pictures.
#include "startup_fixture.h"

#include "platform/filewrite.h"
#include "shell/introduction.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"
#include "testutil.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellumo::shell;
using vellumo::shell::testing::SetStepHook;
using vellumo::testing::FakeModuleWindow;
using vellumo::testing::StartupWindows;

TEST_F(StartupWindows, OneCriticalMessageWhenTheEncoderLibraryCannotLoad) {
    ScriptedMessages script;
    ScopedMessageService use(&script);
    int loads = 0;
    A_Splash::setEncoderLoader([&] {
        ++loads;
        return A_Splash::EncoderLoad{false, QStringLiteral("libpixquill.so")};
    });
    auto* splash = new A_Splash();
    splash->show();
    QTest::qWait(1);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(script.messages[0].icon, IconCritical);
    EXPECT_EQ(script.messages[0].buttons, ButtonsOk);
    EXPECT_EQ(script.messages[0].title, QStringLiteral("Vellumo - Erreur"));
    EXPECT_EQ(script.messages[0].prompt, EncoderLibraryFailureText("libpixquill.so"));
    EXPECT_TRUE(splash->isVisible()); // the start goes on

    A_Splash::setEncoderLoader([] { return A_Splash::EncoderLoad{true, QString()}; });
    auto* second = new A_Splash();
    EXPECT_EQ(script.messages.size(), 1u);
    appState().StartupInProgress = false;
    splash->close();
    second->close();
}

// The splash waits to be drawn on the event loop instead of spinning: a
// splash kept off the screen is never drawn, so it waits its whole second,
// in which the loop wakes only for the events that come (its own timers).
TEST_F(StartupWindows, SplashWaitsToBeDrawnWithoutSpinning) {
    auto* splash = new A_Splash();
    splash->setAttribute(Qt::WA_DontShowOnScreen);
    int wakes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakes] { ++wakes; });
    QElapsedTimer waited;
    waited.start();
    splash->showDrawn();
    const qint64 elapsed = waited.elapsed();
    QObject::disconnect(counting);
    EXPECT_TRUE(splash->isVisible());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_FALSE(splash->windowHandle()->isExposed());
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(wakes, 100);
    appState().StartupInProgress = false;
    splash->close();
}

TEST_F(StartupWindows, SplashRefusesToCloseDuringTheStartAndLoadsBothModules) {
    A_Main launcher;
    launcher.Form_Load(QStringLiteral("/home/prof/notes.txt"));
    auto splashes = QApplication::topLevelWidgets();
    A_Splash* splash = nullptr;
    for (QWidget* w : splashes)
        if (auto* s = qobject_cast<A_Splash*>(w)) splash = s;
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(appState().StartupModule, StartupLauncher);
    EXPECT_EQ(appState().StartupProjectPath, QStringLiteral("/home/prof/notes.txt"));
    EXPECT_EQ(ExistingModuleWindow(1), nullptr);

    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_TRUE(splash->isVisible());
    // The refused close still loaded both module windows, hidden; the
    // presentation window, loaded first, took the pending path.
    ASSERT_NE(ExistingModuleWindow(1), nullptr);
    ASSERT_NE(ExistingModuleWindow(2), nullptr);
    EXPECT_FALSE(ExistingModuleWindow(1)->isVisible());
    EXPECT_EQ(fake(1)->openedProject, QStringLiteral("/home/prof/notes.txt"));
    EXPECT_TRUE(appState().StartupProjectPath.isEmpty());

    for (int tick = 1; tick < 5; ++tick)
        splash->handOverTick();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(launcher.isVisible());
    QPointer<A_Splash> alive(splash);
    splash->handOverTick();
    EXPECT_TRUE(launcher.isVisible());
    QTest::qWait(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(appState().StartupInProgress);
}

TEST_F(StartupWindows, ProjectOnTheCommandLineOpensHiddenBehindTheSplash) {
    A_Main launcher;
    launcher.Form_Load(QStringLiteral("/home/prof/repérage.VKD"));
    EXPECT_EQ(appState().StartupModule, StartupExercise);
    ASSERT_NE(ExistingModuleWindow(2), nullptr);
    EXPECT_EQ(ExistingModuleWindow(1), nullptr);
    EXPECT_EQ(fake(2)->openedProject, QStringLiteral("/home/prof/repérage.VKD"));
    EXPECT_FALSE(ExistingModuleWindow(2)->isVisible());
    EXPECT_EQ(appState().StartupProjectLoading, 0);
}

TEST_F(StartupWindows, LauncherButtonsShowTheModuleAndHideTheLauncher) {
    for (int module : {1, 2}) {
        A_Main launcher;
        appState().StartupInProgress = false;
        launcher.Form_Load(QString());
        launcher.show();
        QTest::mouseClick(launcher.startButton(module), Qt::LeftButton);
        const int other = module == 1 ? 2 : 1;
        ASSERT_NE(ExistingModuleWindow(module), nullptr);
        ASSERT_NE(ExistingModuleWindow(other), nullptr) << "starting one module loads the other, hidden";
        EXPECT_TRUE(ExistingModuleWindow(module)->isVisible());
        EXPECT_FALSE(ExistingModuleWindow(other)->isVisible());
        EXPECT_FALSE(launcher.isVisible());
        EXPECT_FALSE(launcher.startButton(module)->hovered());

        // Closing the module window brings the launcher back.
        ExistingModuleWindow(module)->close();
        EXPECT_TRUE(launcher.isVisible());
        DestroyModuleWindows();
    }
}

// Without a mouse: Tab goes through the four buttons in reading order, and
// Enter or Space presses the one that has the focus.
TEST_F(StartupWindows, LauncherWorksFromTheKeyboard) {
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        A_Main launcher;
        appState().StartupInProgress = false;
        launcher.Form_Load(QString());
        launcher.show();
        launcher.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher));
        const QWidget* order[] = {launcher.startButton(1), launcher.introductionButton(1),
                                  launcher.startButton(2), launcher.introductionButton(2),
                                  launcher.startButton(1)};
        EXPECT_EQ(QApplication::focusWidget(), order[0]);
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        ASSERT_NE(ExistingModuleWindow(1), nullptr);
        EXPECT_TRUE(ExistingModuleWindow(1)->isVisible());
        EXPECT_FALSE(launcher.isVisible());
        DestroyModuleWindows();
    }
}

TEST_F(StartupWindows, LauncherButtonsFollowTheMouse) {
    A_Main launcher;
    appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    // Moves through the window, as the mouse makes them: over a button, over
    // its frame beside it, over the other button.
    for (int module : {1, 2}) {
        PictureButton* start = launcher.startButton(module);
        PictureButton* introduction = launcher.introductionButton(module);
        const QPoint overStart = start->geometry().center();
        const QPoint besideStart(start->geometry().right() + 20, start->geometry().center().y());
        QTest::mouseMove(&launcher, overStart);
        EXPECT_TRUE(start->hovered()) << module;
        QTest::mouseMove(&launcher, besideStart);
        EXPECT_FALSE(start->hovered()) << module;
        QTest::mouseMove(&launcher, introduction->geometry().center());
        EXPECT_TRUE(introduction->hovered()) << module;
        EXPECT_FALSE(start->hovered()) << module;
        QTest::mouseMove(&launcher, overStart + QPoint(3, 1));
        EXPECT_TRUE(start->hovered()) << module;
        EXPECT_FALSE(introduction->hovered()) << module;
    }
}

TEST_F(StartupWindows, WindowsOpenInsideTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A module window whose place or size would reach below the screen.
    for (const QRect& wanted : {QRect(area.right() - 100, area.bottom() - 50, 500, 400),
                                QRect(area.left(), area.top(), area.width() + 300, area.height() + 200)}) {
        SetModuleWindowFactory(1, [wanted] {
            auto* window = new FakeModuleWindow(1);
            window->setGeometry(wanted);
            return window;
        });
        ShowModuleWindow(1);
        EXPECT_TRUE(area.contains(ExistingModuleWindow(1)->frameGeometry())) << wanted.x();
        DestroyModuleWindows();
    }
    // Boxes centred on a window near the screen's corner.
    const QRect owner(area.right() - 150, area.bottom() - 100, 300, 200);
    appState().ActiveModule = 1;
    A_Infos* box = ShowIntroductionBox(owner);
    EXPECT_TRUE(area.contains(box->frameGeometry()));
    EXPECT_TRUE(box->windowTitle().endsWith(" - Générateur de page Web interactive - Présentation"))
        << box->windowTitle().toStdString();
    box->close();
    Util_MessageBox message(QStringLiteral("Un message"), ButtonsOk, IconInformation,
                            QStringLiteral("Vellumo"), owner);
    message.show();
    EXPECT_TRUE(area.contains(message.frameGeometry()));
}

TEST_F(StartupWindows, IntroductionFromTheLauncherReturnsToIt) {
    QTemporaryDir folder;
    QFile::copy(vellumo::testing::binPath("readme2.rtf"), folder.filePath("readme2.rtf"));
    SetIntroductionFolder(folder.path());
    appState().ExercisePageWidth = 850;
    A_Main launcher;
    appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    launcher.show();
    QTest::mouseClick(launcher.introductionButton(2), Qt::LeftButton);
    EXPECT_FALSE(launcher.isVisible());
    A_Infos* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<A_Infos*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->module(), 2);
    EXPECT_TRUE(box->windowTitle().endsWith(" - Générateur de page Web interactive - Exercice"))
        << box->windowTitle().toStdString();
    EXPECT_TRUE(box->showsIntroduction());
    EXPECT_TRUE(box->description()->text().contains(QStringLiteral("largeur 850.")));
    EXPECT_EQ(box->link()->text(), QStringLiteral("http://pep.briangonzalez.org"));
    const int fullHeight = box->height();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(launcher.isVisible());

    // A changed introduction file: the box keeps only its header and footer.
    QFile file(folder.filePath("readme2.rtf"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(" ");
    file.close();
    appState().InfosFromLauncher = 0;
    ModuleWindow(2)->setEnabled(false);
    auto* shortBox = ShowIntroductionBox(QRect(0, 0, 800, 600));
    EXPECT_FALSE(shortBox->showsIntroduction());
    EXPECT_LT(shortBox->height(), fullHeight - 300);
    // Opened from a module window, closing it enables that window again,
    // even when another window changed the active module meanwhile.
    appState().ActiveModule = 1;
    shortBox->close();
    EXPECT_TRUE(ExistingModuleWindow(2)->isEnabled());
    SetIntroductionFolder(QString());
}

TEST_F(StartupWindows, ClosePictureEndsTheProgramAtOnce) {
    A_Main launcher;
    appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    launcher.show();
    ModuleWindow(1);
    ModuleWindow(2);
    const QString leftover = GetTempFolder() + QStringLiteral("/~convert.tmp");
    QFile(leftover).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::exists(leftover));
    appState().SkipParametersCancelQuestion = false;

    QTimer::singleShot(0, &launcher, [&] { QTest::mouseClick(launcher.closePicture(), Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(appState().SkipParametersCancelQuestion);
    EXPECT_EQ(fake(1)->closeEvents, 0);
    EXPECT_EQ(fake(2)->closeEvents, 0);
}

TEST(UtilStock, EveryPictureExistsAndCaptionsFindTheirs) {
    Util_Stock& stock = Util_Stock::instance();
    for (int index = 0; index < Util_Stock::kPicMenuCount; ++index)
        EXPECT_FALSE(stock.PicMenu(index).pixmap(16, 16).isNull()) << "PicMenu " << index;
    EXPECT_TRUE(stock.PicMenu(47).isNull());
    for (int index : {0, 1}) {
        EXPECT_FALSE(stock.ImgSound(index).pixmap(16, 16).isNull());
        EXPECT_FALSE(stock.ImgVolOnOff(index).pixmap(16, 16).isNull());
    }

    const std::pair<const char*, int> captions[] = {
        {"Sauvegarder le projet sous...", 17},
        {"&Sauvegarder le projet\tCtrl+S", 1},
        {"Sauvegarder un projet sous...", 17},
        {"Exporter les textes en RTF", 21},
        {"Exporter le texte", 30},
        {"Fusionner cette zone avec ...", 13},
        {"Quitter", -1},
        {"", -1},
    };
    for (const auto& [caption, index] : captions)
        EXPECT_EQ(MenuPictureIndex(caption), index) << caption;

    QMenu* zones = stock.mnuList6();
    ASSERT_NE(Util_Stock::menuEntry(zones, "Delete"), nullptr);
    EXPECT_EQ(Util_Stock::menuEntry(zones, "Delete")->text(), QStringLiteral("Supprimer cette zone"));
    EXPECT_FALSE(Util_Stock::menuEntry(zones, "Delete")->icon().isNull());
    EXPECT_EQ(Util_Stock::menuEntry(stock.mnuTextImg(), "Undo")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Z));
}

// A start after kills: the temporaries the killed processes recorded go on
// a thread of their own, once the splash shows, and the start goes on
// without them: however many the journals hold, the window never waits.
TEST_F(StartupWindows, LeftoverTemporariesGoAsideWhileTheSplashShows) {
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("cours.vpb.partiel"));
    const pid_t killed = ::fork();
    if (killed == 0) {
        // Left as a kill leaves it: recorded, made, never renamed.
        const int held = ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const quint64 record = vellumo::platform::RecordTemporary(held, QStringLiteral("cours.vpb.partiel"));
        const int fd = ::openat(held, "cours.vpb.partiel", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        vellumo::platform::TemporaryMade(record, fd);
        ::_exit(record != 0 && fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(left));
    // The clean-up, off the window's thread, holds until the start is seen
    // to go on.
    QSemaphore reached, go;
    std::atomic<bool> aside{false};
    vellumo::platform::testing::SetCleanupHook([&] {
        aside = QThread::currentThread() != QCoreApplication::instance()->thread();
        reached.release();
        if (aside) go.acquire();
    });
    const auto release = qScopeGuard([&] {
        go.release();
        vellumo::platform::testing::SetCleanupHook({});
    });

    A_Main launcher;
    launcher.Form_Load(QString());
    A_Splash* splash = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<A_Splash*>(w)) splash = s;
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // The start goes on to its window while the clean-up holds.
    for (int tick = 1; tick <= 5; ++tick)
        splash->handOverTick();
    EXPECT_TRUE(launcher.isVisible());
    ASSERT_TRUE(reached.tryAcquire(1, 60000)) << "the clean-up never began";
    EXPECT_TRUE(aside);
    EXPECT_TRUE(QFileInfo::exists(left));

    go.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(left); }, 60000));
}

// The start reads what stopped runs left (their journals, a restore's
// mark) on a thread of its own, the splash drawn meanwhile: whatever a name
// there leads to, the window's thread never waits on it.
TEST_F(StartupWindows, TheStartReadsWhatKilledRunsLeftOffTheWindowsThread) {
    std::atomic<int> read{0}, onWindowThread{0};
    SetStepHook([&](const QString& step) {
        if (step != QLatin1String("leftovers-read")) return;
        ++read;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onWindowThread;
    });
    const auto unhook = qScopeGuard([] { SetStepHook({}); });
    A_Main launcher;
    launcher.Form_Load(QString());
    EXPECT_EQ(read, 1);
    EXPECT_EQ(onWindowThread, 0);
}

// A restore killed before it copied anything, then the next start: the
// splash shows before the author is told that the restore was not made,
// and the box comes in front of it.
TEST_F(StartupWindows, AStoppedRestoreIsToldOnceTheSplashShows) {
    const pid_t killed = ::fork();
    if (killed == 0) {
        // Its private folder, recorded and made, with its mark: copying.
        const QString name = QStringLiteral("restore-%1-abcdef").arg(::getpid());
        const int temp = ::open(QFile::encodeName(GetTempFolder()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const quint64 record = vellumo::platform::RecordTemporaryFolder(temp, name);
        if (record == 0 || ::mkdirat(temp, QFile::encodeName(name).constData(), 0700) != 0) ::_exit(1);
        const int made = ::openat(temp, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        vellumo::platform::TemporaryMade(record, made);
        QFile mark(GetTempFolder() + u'/' + name + QStringLiteral("/restauration-en-cours.txt"));
        const bool marked = mark.open(QIODevice::WriteOnly) &&
                            mark.write("cours-1.zip\n/home/prof/cours\n/home/prof/cours/bak/.restore\ncopying\n") > 0 &&
                            mark.flush();
        ::_exit(made >= 0 && marked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ScriptedMessages script;
    ScopedMessageService use(&script);
    bool splashShown = false;
    script.shown = [&](const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<A_Splash*>(w)) splashShown = w->isVisible();
    };
    A_Main launcher;
    launcher.Form_Load(QString());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.contains(QStringLiteral("cours-1.zip")) &&
                script.messages[0].prompt.contains(QStringLiteral("n'a pas été faite")))
        << qPrintable(script.messages[0].prompt);
    EXPECT_TRUE(splashShown);
}
