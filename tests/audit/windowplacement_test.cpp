// Windows that open over another, each the first of its kind after the
// program starts, as the author opens them: on a display with a window
// manager, the program is started afresh ten times for each window, which
// must come above the window it was asked from and lie whole on the screen,
// its frame included. What the X server says is read with its own tools
// (xwininfo, xprop), and the keys are the author's, sent through the server
// (xdotool).
#include "exercisefixture.h"

#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/frenchlanguage.h"
#include "shell/messages.h"
#include "shell/ui/modulewindows.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace vellumo;

namespace {

const char* const kWindowVariable = "VELLUMO_PLACED_WINDOW";
const char* const kRunVariable = "VELLUMO_PLACED_RUN";

QString toolOutput(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(10000)) return {};
    return QString::fromLatin1(process.readAllStandardOutput());
}

int field(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern).match(text).captured(1).toInt();
}

// The window's frame on the screen, border and title included, as the X
// server and the window manager give it; nothing until the window manager
// has framed it.
std::optional<QRect> frameOnServer(WId id) {
    const QString idText = QStringLiteral("0x%1").arg(id, 0, 16);
    const QString extents = toolOutput(QStringLiteral("xprop"),
                                       {QStringLiteral("-id"), idText, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch sides =
        QRegularExpression(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))")).match(extents);
    if (!sides.hasMatch()) return std::nullopt;
    const QString info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), idText});
    if (!info.contains(QLatin1String("IsViewable"))) return std::nullopt;
    const int left = sides.captured(1).toInt(), right = sides.captured(2).toInt(),
              top = sides.captured(3).toInt(), bottom = sides.captured(4).toInt();
    return QRect(field(info, QStringLiteral(R"(Absolute upper-left X:\s+(-?\d+))")) - left,
                 field(info, QStringLiteral(R"(Absolute upper-left Y:\s+(-?\d+))")) - top,
                 field(info, QStringLiteral(R"(Width:\s+(\d+))")) + left + right,
                 field(info, QStringLiteral(R"(Height:\s+(\d+))")) + top + bottom);
}

// The author's keys, through the X server to the window that has the focus.
void pressKeys(const QString& keys) {
    QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

QWidget* topLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

template <class Window> Window* shownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Window*>(w); found && found->isVisible()) return found;
    return nullptr;
}

// Calls then once ready() holds (or after a minute, for then to fail),
// from a timer, so that it runs in whichever event loop turns then: a
// modal window's own once one is open.
void whenReady(std::function<bool()> ready, std::function<void()> then) {
    auto* timer = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, waited, ready = std::move(ready), then = std::move(then)] {
                         if (!ready() && waited->elapsed() < 60000) return;
                         timer->stop();
                         timer->deleteLater();
                         delete waited;
                         then();
                     });
    timer->start();
}

// Where a window stands once the window manager has placed and framed it.
struct Placed {
    QRect frame;
    qsizetype stackIndex = -1;
};

std::optional<Placed> placedOnServer(QWidget* window) {
    if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
        return std::nullopt;
    const std::optional<QRect> frame = frameOnServer(window->winId());
    if (!frame) return std::nullopt;
    const qsizetype index = vellumo::testing::StackingOrder().indexOf(window->winId());
    if (index < 0) return std::nullopt;
    return Placed{*frame, index};
}

// Checks that window came above each of the windows below and lies whole on
// the screen; prints where it stands for the parent test's log.
void expectOnTopAndOnScreen(QWidget* window, const QList<QWidget*>& below, const QString& name) {
    const std::optional<Placed> placed = placedOnServer(window);
    ASSERT_TRUE(placed.has_value()) << qPrintable(name) << " never shown";
    const QList<WId> order = vellumo::testing::StackingOrder();
    for (QWidget* other : below)
        EXPECT_GT(order.indexOf(window->winId()), order.indexOf(other->winId()))
            << qPrintable(name) << " opened behind " << qPrintable(other->windowTitle());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(placed->frame))
        << qPrintable(name) << " framed at " << placed->frame.x() << ',' << placed->frame.y() << ' '
        << placed->frame.width() << 'x' << placed->frame.height() << ", off the screen";
    // The whole screen as the author sees it, for review.
    const QString shot = vellumo::testing::outputDir(QStringLiteral("placement")) +
                         QStringLiteral("/%1-%2.png").arg(name, qEnvironmentVariable(kRunVariable));
    QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
    std::printf("placed %s at %d,%d %dx%d, %d of %d in the stacking\n", qPrintable(name), placed->frame.x(),
                placed->frame.y(), placed->frame.width(), placed->frame.height(),
                int(order.indexOf(window->winId())) + 1, int(order.size()));
}

} // namespace

namespace {

// One start of the program that opens one window and looks at it.
void openAndLook(const QString& which) {
    ASSERT_TRUE(vellumo::testing::OnDisplayServer());
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    shell::appState().StartupInProgress = false;
    shell::InstallFrenchLanguage();
    // The module windows as the program wires and shows them.
    exercise::InstallObjectSeams(exercise::DD_Main::seams());
    exercise::placement::InstallPlacementEditor();
    shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new exercise::DD_Main(); });
    shell::ShowModuleWindow(shell::ExerciseModule);
    auto* window = qobject_cast<exercise::DD_Main*>(shell::ExistingModuleWindow(shell::ExerciseModule));
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    vellumo::testing::FillExercise(window->project(), dir.filePath(QStringLiteral("exercice")));
    window->refreshEditor();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return placedOnServer(window).has_value() && window->isActiveWindow(); }, 60000));

    bool done = false;
    if (which == QLatin1String("player")) {
        // Ctrl+F8: the picker of a movable object's media.
        QPointer<QWidget> player;
        whenReady(
            [&] {
                player = topLevelTitled(QStringLiteral("Vellumo - Player"));
                return placedOnServer(player).has_value();
            },
            [&] {
                ASSERT_TRUE(player);
                expectOnTopAndOnScreen(player, {window}, QStringLiteral("player"));
                static_cast<QDialog*>(player.data())->reject();
                done = true;
            });
        pressKeys(QStringLiteral("ctrl+F8"));
    } else if (which == QLatin1String("picture")) {
        // Ctrl+F7: the open dialog of a movable object's picture, once it
        // lists the picture its folder holds (and has fitted its columns to
        // it).
        QFile gif(window->project().ImgPath + QStringLiteral("objet.gif"));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly) && gif.write("GIF89a") == 6);
        gif.close();
        QPointer<QFileDialog> dialog;
        const auto listed = [&] {
            auto* list = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            return list && list->model()->rowCount(list->rootIndex()) > 0;
        };
        whenReady(
            [&] {
                dialog = shownWindow<QFileDialog>();
                return listed() && placedOnServer(dialog).has_value();
            },
            [&] {
                ASSERT_TRUE(dialog);
                expectOnTopAndOnScreen(dialog, {window}, QStringLiteral("object-picture-dialog"));
                dialog->reject();
                done = true;
            });
        pressKeys(QStringLiteral("ctrl+F7"));
    } else if (which == QLatin1String("mediainfo")) {
        // The placement editor, then Ctrl+F8 in it, then the format check
        // its picker shows once a file is attached.
        QPointer<QWidget> page, picker, info;
        whenReady(
            [&] {
                page = shownWindow<exercise::placement::DD_ConfigPage>();
                return placedOnServer(page).has_value() && page->isActiveWindow();
            },
            [&] {
                ASSERT_TRUE(page);
                whenReady(
                    [&] {
                        picker = shownWindow<media::Pr_MediaFile>();
                        return placedOnServer(picker).has_value();
                    },
                    [&] {
                        ASSERT_TRUE(picker);
                        whenReady(
                            [&] {
                                info = shownWindow<media::Pr_MediaInfo>();
                                return placedOnServer(info).has_value();
                            },
                            [&] {
                                if (info) {
                                    expectOnTopAndOnScreen(info, {window, page, picker},
                                                           QStringLiteral("media-information"));
                                    static_cast<QDialog*>(info.data())->accept();
                                }
                                QTimer::singleShot(0, [&] {
                                    static_cast<QDialog*>(picker.data())->reject();
                                    QTimer::singleShot(0, [&] {
                                        static_cast<QDialog*>(page.data())->reject();
                                        done = true;
                                    });
                                });
                            });
                        static_cast<media::Pr_MediaFile*>(picker.data())
                            ->showFormatCheck(QStringLiteral("chant.mp3"), {QStringLiteral("chant.mp3")});
                    });
                pressKeys(QStringLiteral("ctrl+F8"));
            });
        QTimer::singleShot(0, [&] { exercise::DD_Main::seams().openPlacementEditor(*window); });
    } else {
        FAIL() << "no window " << qPrintable(which);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 180000));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->hide();
    delete window;
}

// What one start printed, and how it ended.
struct StartRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Ten starts of the program, one after the other, each opening one window
// on the display.
std::vector<StartRun> tenStarts(const QString& which, const QProcessEnvironment& display) {
    std::vector<StartRun> runs;
    for (int start = 1; start <= 10; ++start) {
        QProcessEnvironment env = display;
        env.insert(QLatin1String(kWindowVariable), which);
        env.insert(QLatin1String(kRunVariable), QString::number(start));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=PlacedWindows.EachFirstOneOpensOnTopOfItsParentAndOnTheScreen")});
        StartRun result;
        result.finished = run.waitForFinished(180000);
        if (!result.finished) run.kill(), run.waitForFinished(10000);
        result.exitCode = run.exitCode();
        result.output = run.readAll();
        runs.push_back(result);
    }
    return runs;
}

} // namespace

// Each window, ten times, each time from a start of the program; the three
// kinds side by side, each on a display of its own.
TEST(PlacedWindows, EachFirstOneOpensOnTopOfItsParentAndOnTheScreen) {
    // A start that this test made: it opens its one window.
    if (const QString which = qEnvironmentVariable(kWindowVariable); !which.isEmpty()) {
        openAndLook(which);
        return;
    }
    for (const char* tool : {"xdotool", "xwininfo", "xprop"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is missing: run scripts/setup.sh";
    const QStringList kinds{QStringLiteral("player"), QStringLiteral("picture"), QStringLiteral("mediainfo")};
    std::vector<std::unique_ptr<vellumo::testing::VirtualDisplay>> displays;
    std::vector<QProcessEnvironment> environments;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        displays.push_back(std::make_unique<vellumo::testing::VirtualDisplay>());
        QString error;
        ASSERT_TRUE(displays.back()->start(true, &error)) << qPrintable(error);
        environments.push_back(displays.back()->environment());
    }
    std::vector<std::vector<StartRun>> results(static_cast<std::size_t>(kinds.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = tenStarts(kinds[qsizetype(i)], environments[i]); });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        for (std::size_t start = 0; start < results[i].size(); ++start) {
            const StartRun& run = results[i][start];
            SCOPED_TRACE(
                QStringLiteral("%1, start %2").arg(kinds[qsizetype(i)]).arg(start + 1).toStdString());
            ASSERT_TRUE(run.finished) << run.output.constData();
            EXPECT_EQ(run.exitCode, 0) << run.output.constData();
            EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.constData();
            const qsizetype placed = run.output.indexOf("placed ");
            if (placed >= 0)
                std::printf(
                    "%s", run.output.mid(placed, run.output.indexOf('\n', placed) - placed + 1).constData());
        }
}
