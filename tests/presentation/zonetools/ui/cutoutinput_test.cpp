// The cut-out editor window on a display of its own with a window manager,
// driven through the X server as an author drives it (xdotool): each step on
// a 4000x3000 photograph followed at once by Ctrl+Z, which must take it
// back, the picture coming back bit for bit, however soon the key comes.
// VELLUMO_CUTOUT_TRIES sets how many times each step is tried (3 here; 50
// for a run by hand beside a loaded machine).
#include "noisepicture.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/cutoutsurface.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

// Sends the author's input through the X server and waits until xdotool
// has given it all.
bool Xdotool(const QStringList& arguments) {
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    return run.waitForFinished(30000) && run.exitCode() == 0;
}

QStringList At(QWidget* widget, QPoint local) {
    const QPoint p = widget->mapToGlobal(local);
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

QToolButton* ButtonOf(CT_Detourage& editor, QAction* action) {
    for (QToolButton* b : editor.findChildren<QToolButton*>())
        if (b->defaultAction() == action) return b;
    return nullptr;
}

// What the window heard of the author, for telling where input went.
// Also when the last Z with Ctrl came, and when the surface was last
// painted, for the figures of a run by hand: from Ctrl+Z to the picture
// shown.
class HeardInput : public QObject {
public:
    QStringList heard;
    QElapsedTimer clock;
    qint64 undoKeyNs = -1, paintedNs = -1;
    std::function<bool()> stepRuns;
    bool keyWhileStepRan = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (event->spontaneous() && watched->isWidgetType() &&
            (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::KeyPress ||
             t == QEvent::KeyRelease || t == QEvent::ShortcutOverride))
            heard << QStringLiteral("%1 %2 %3")
                         .arg(int(t))
                         .arg(t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease
                                  ? 0
                                  : static_cast<QKeyEvent*>(event)->key())
                         .arg(watched->objectName());
        // Every key is offered as a shortcut first, Ctrl+Z included.
        if (t == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Z &&
            undoKeyNs < 0) {
            undoKeyNs = clock.nsecsElapsed();
            keyWhileStepRan = stepRuns && stepRuns();
        }
        if (t == QEvent::Paint && watched->objectName() == QLatin1String("Picture5"))
            paintedNs = clock.nsecsElapsed();
        return false;
    }
};

} // namespace

TEST(CutoutInput, EachStepFollowedAtOnceByCtrlZComesBackBitForBit) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: run scripts/setup.sh";
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    cutoutShared() = CutoutSharedState();
    const int tries = qEnvironmentVariableIsSet("VELLUMO_CUTOUT_TRIES")
                          ? std::max(1, qEnvironmentVariableIntValue("VELLUMO_CUTOUT_TRIES"))
                          : 3;
    QTemporaryDir dir;
    CutoutOpening opening;
    opening.workFolder = dir.path();
    opening.title = QStringLiteral("Paysage");
    opening.reference = vellumo::testing::photoLikePicture(QSize(4000, 3000), 7);
    opening.outline = QPolygon({QPoint(100, 100), QPoint(1500, 150), QPoint(1200, 900), QPoint(200, 800)});
    CT_Detourage editor(opening);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    CutoutSession& s = editor.session();
    CutoutSurface* surface = editor.surface();
    HeardInput input;
    input.clock.start();
    input.stepRuns = [&] { return editor.session().running(); };
    std::vector<double> undoMs;
    QApplication::instance()->installEventFilter(&input);
    int undos = 0;
    QObject::connect(editor.mnuCancel, &QAction::triggered, [&] { ++undos; });
    // A point of the sky, and one of the ground, both in sight.
    const QRect seen = surface->visibleRegion().boundingRect();
    ASSERT_GT(seen.width(), 200);
    ASSERT_GT(seen.height(), 200);
    const QPoint sky = seen.topLeft() + QPoint(seen.width() / 2, 60);
    QToolButton* go = ButtonOf(editor, editor.mnuGo);
    QToolButton* outline = ButtonOf(editor, editor.mnuAuto);
    ASSERT_TRUE(go && outline);

    struct Step {
        const char* name;
        std::function<void()> ready; // the modes the step needs
        std::function<QStringList()> input;
    };
    const auto click = [&](QWidget* w, QPoint p) {
        return At(w, p) << QStringLiteral("click") << QStringLiteral("1");
    };
    const std::vector<Step> steps = {
        {"keep fill",
         [&] {
             if (!s.keepMode()) s.switchKeepErase();
         },
         [&] { return click(surface, sky); }},
        {"erase fill",
         [&] {
             if (s.keepMode()) s.switchKeepErase();
         },
         [&] { return click(surface, sky); }},
        {"colour cut-out",
         [&] {
             s.setContiguous(false);
             s.colourChosen(s.working().pixel(sky));
         },
         [&] { return click(go, go->rect().center()); }},
        {"cut along the outline", [&] { s.setContiguous(true); },
         [&] { return click(outline, outline->rect().center()); }},
        {"eraser stroke",
         [&] {
             s.setEraserMode(true);
             cutoutShared().EraserSize = 30;
         },
         [&] {
             return At(surface, sky) << QStringLiteral("mousedown") << QStringLiteral("1")
                                     << At(surface, sky + QPoint(120, 40))
                                     << At(surface, sky + QPoint(240, 10)) << QStringLiteral("mouseup")
                                     << QStringLiteral("1");
         }},
    };
    for (const Step& step : steps) {
        step.ready();
        int lost = 0, whileRunning = 0, overtaken = 0;
        const size_t firstUndo = undoMs.size();
        for (int t = 0; t < tries; ++t) {
            const QImage before = s.display().copy();
            const int levels = s.undoLevels();
            const int undosBefore = undos;
            input.heard.clear();
            ASSERT_TRUE(Xdotool(step.input() << QStringLiteral("key") << QStringLiteral("ctrl+z")))
                << step.name;
            const QString release = QString::number(int(QEvent::MouseButtonRelease)) + u' ';
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return input.undoKeyNs >= 0 && !input.heard.filter(release).isEmpty() && !s.running();
                },
                60000))
                << step.name << ", try " << t + 1 << "; heard: " << qPrintable(input.heard.join(u','));
            // The window manager holds a click on a window until it has
            // seen it; on a loaded machine the keys sent after the click
            // were seen to reach the window before it. The window honours
            // them in the order it hears them: the Ctrl+Z finds nothing to
            // take back and the step stays; that try is taken back here and
            // told apart.
            const auto starts = [&](const QString& prefix) {
                return std::find_if(input.heard.begin(), input.heard.end(),
                                    [&](const QString& e) { return e.startsWith(prefix); });
            };
            if (starts(QStringLiteral("%1 %2 ").arg(int(QEvent::ShortcutOverride)).arg(int(Qt::Key_Z))) <
                starts(QString::number(int(QEvent::MouseButtonPress)) + u' ')) {
                ++overtaken;
                QTest::qWait(20);
                s.undo();
                s.waitForTool();
            } else {
                ASSERT_GT(undos, undosBefore) << step.name << ", try " << t + 1;
            }
            QTest::qWait(20); // the paint the undo asked for
            if (input.undoKeyNs >= 0 && input.paintedNs > input.undoKeyNs)
                undoMs.push_back(double(input.paintedNs - input.undoKeyNs) / 1e6);
            input.undoKeyNs = input.paintedNs = -1;
            whileRunning += input.keyWhileStepRan;
            input.keyWhileStepRan = false;
            const bool back = s.display() == before && s.undoLevels() == levels;
            lost += !back;
            EXPECT_TRUE(back) << step.name << ", try " << t + 1;
        }
        std::vector<double> mine(undoMs.begin() + qsizetype(firstUndo), undoMs.end());
        std::sort(mine.begin(), mine.end());
        std::printf("%s, then Ctrl+Z at once: %d of %d came back bit for bit (%d keys came while the step "
                    "ran, %d reached it before the click); Ctrl+Z to the picture shown: median %.1f ms, "
                    "slowest %.1f ms\n",
                    step.name, tries - lost, tries, whileRunning, overtaken,
                    mine.empty() ? -1.0 : mine[mine.size() / 2], mine.empty() ? -1.0 : mine.back());
    }
    // Told, not tested: the figure a run by hand compares with its goal.
    if (!undoMs.empty()) {
        std::sort(undoMs.begin(), undoMs.end());
        std::printf("Ctrl+Z to the picture shown, %zu undos: median %.1f ms, 95th percentile %.1f ms "
                    "(goal 50 ms), slowest %.1f ms\n",
                    undoMs.size(), undoMs[undoMs.size() / 2], undoMs[undoMs.size() * 95 / 100],
                    undoMs.back());
    }
    EXPECT_TRUE(script.messages.empty());
    script.answers = {shell::AnswerYes};
    editor.close();
}
