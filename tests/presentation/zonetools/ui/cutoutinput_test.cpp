// The cut-out editor window on a display of its own with a window manager,
// driven through the X server as an author drives it (xdotool): each step on
// a 4000x3000 photograph followed at once by Ctrl+Z, which must take it
// back, the picture coming back bit for bit, however soon the key comes;
// then, for each step that runs on a worker, Ctrl+Z given while the step is
// known to run, which must take it back too; then each step alone, shown,
// and taken back by Ctrl+Z. It prints how
// long the window took from the input to the picture shown, steps and
// undos, beside the goal. VELLUMO_CUTOUT_TRIES sets how many times each
// step is tried (3 here; 50 for a run by hand beside a loaded machine).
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
#include <string_view>
#include <vector>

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

// What the window heard of the author, for telling where input went, and
// when: the last Z with Ctrl, the last mouse button let go, the session's
// last change of the picture and the surface's first paint after it, and
// when an Annuler had been acted on.
class HeardInput : public QObject {
public:
    QStringList heard;
    QElapsedTimer clock;
    qint64 undoKeyNs = -1, releaseNs = -1, changedNs = -1, shownNs = -1, undoneNs = -1;
    bool paintDue = false;
    std::function<bool()> stepRuns;
    bool keyWhileStepRan = false;

    void changed() {
        changedNs = clock.nsecsElapsed();
        paintDue = true;
    }
    void forget() { undoKeyNs = releaseNs = undoneNs = -1; }
    // The picture the session holds is on the screen, as of `since`.
    bool shown(qint64 since) const { return changedNs < since || (!paintDue && shownNs > changedNs); }
    // From the input at `since` to the picture it made shown; when the
    // picture needed no change (a step taken back before it showed), to
    // the input acted on (`acted`).
    double msToShown(qint64 since, qint64 acted = -1) const {
        return double((changedNs > since ? shownNs : acted) - since) / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (event->spontaneous() && watched->isWidgetType() &&
            (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
             t == QEvent::MouseButtonRelease || t == QEvent::KeyPress || t == QEvent::KeyRelease ||
             t == QEvent::ShortcutOverride))
            heard << QStringLiteral("%1 %2 %3")
                         .arg(int(t))
                         .arg(t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
                                      t == QEvent::MouseButtonRelease
                                  ? 0
                                  : static_cast<QKeyEvent*>(event)->key())
                         .arg(watched->objectName());
        if (event->spontaneous() && t == QEvent::MouseButtonRelease && releaseNs < 0)
            releaseNs = clock.nsecsElapsed();
        // Every key is offered as a shortcut first, Ctrl+Z included.
        if (t == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Z &&
            undoKeyNs < 0) {
            undoKeyNs = clock.nsecsElapsed();
            keyWhileStepRan = stepRuns && stepRuns();
        }
        if (t == QEvent::Paint && watched->objectName() == QLatin1String("Picture5") && paintDue) {
            shownNs = clock.nsecsElapsed();
            paintDue = false;
        }
        return false;
    }
};

// Keeps the session from hearing that its step has ended (it hears it from
// the event loop, through a queued call) while `holding`: a step that has
// started then runs, as the window sees it, until it is let go, however
// fast the machine. What was kept back is not needed: letting go asks the
// session to wait for its step.
class StepHold : public QObject {
public:
    bool holding = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return holding && event->type() == QEvent::MetaCall;
    }
};

struct Figures {
    std::vector<double> ms;
    double at(int percent) const {
        if (ms.empty()) return -1;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * size_t(percent) / 100)];
    }
    // Told, not tested: the figures a run by hand compares with their goal.
    void print(const char* what) const {
        std::printf("%s, %zu times: median %.1f ms, 95th percentile %.1f ms (goal 50 ms), slowest %.1f ms\n",
                    what, ms.size(), at(50), at(95), at(100));
        std::fflush(stdout); // a long run by hand shows its figures as it goes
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
    Figures atOnce, stepFigures, undos;
    QApplication::instance()->installEventFilter(&input);
    int undoCount = 0;
    // After the session's own answer to the action.
    QObject::connect(editor.mnuCancel, &QAction::triggered, [&] {
        ++undoCount;
        if (input.undoneNs < 0) input.undoneNs = input.clock.nsecsElapsed();
    });
    QObject::connect(&s, &CutoutSession::displayChanged, [&] { input.changed(); });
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
    const QString release = QString::number(int(QEvent::MouseButtonRelease)) + u' ';
    StepHold hold;
    s.installEventFilter(&hold);
    for (const Step& step : steps) {
        step.ready();
        // Ctrl+Z given once the step is known to run and while it still
        // does: the window must hear it then, and take the step back.
        if (std::string_view(step.name) != "eraser stroke") {
            const QImage before = s.display().copy();
            const int levels = s.undoLevels();
            const int undosBefore = undoCount;
            input.forget();
            input.keyWhileStepRan = false;
            hold.holding = true;
            ASSERT_TRUE(Xdotool(step.input())) << step.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return s.running(); }, 60000)) << step.name << " never started";
            ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")})) << step.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount > undosBefore; }, 60000))
                << step.name << ": Ctrl+Z while it ran never reached the window";
            EXPECT_TRUE(input.keyWhileStepRan) << step.name;
            EXPECT_TRUE(s.running()) << step.name;
            hold.holding = false;
            s.waitForTool();
            ASSERT_TRUE(QTest::qWaitFor([&] { return input.shown(input.undoKeyNs); }, 60000)) << step.name;
            EXPECT_TRUE(s.display() == before && s.undoLevels() == levels)
                << step.name << ": Ctrl+Z while it ran did not take it back";
            std::printf("%s, Ctrl+Z given while it was known to run: %s\n", step.name,
                        s.display() == before && input.keyWhileStepRan ? "taken back" : "NOT taken back");
            std::fflush(stdout);
            input.keyWhileStepRan = false;
        }
        int lost = 0, whileRunning = 0, overtaken = 0;
        Figures mine;
        for (int t = 0; t < tries; ++t) {
            const QImage before = s.display().copy();
            const int levels = s.undoLevels();
            const int undosBefore = undoCount;
            input.heard.clear();
            input.forget();
            ASSERT_TRUE(Xdotool(step.input() << QStringLiteral("key") << QStringLiteral("ctrl+z")))
                << step.name;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return input.undoKeyNs >= 0 && !input.heard.filter(release).isEmpty() && !s.running() &&
                           input.shown(input.undoKeyNs);
                },
                60000))
                << step.name << ", try " << t + 1 << "; heard: " << qPrintable(input.heard.join(u','));
            // The window manager holds a click on a window until it has
            // seen it; on a loaded machine the keys sent after the click
            // were seen to reach the window before it. The window honours
            // them in the order it hears them: the Ctrl+Z finds nothing to
            // take back and the step stays; that try is taken back here and
            // told apart.
            // A click at the place of the try before, soon after it, comes
            // as a double click.
            const auto starts = [&](const QStringList& prefixes) {
                return std::find_if(input.heard.begin(), input.heard.end(), [&](const QString& e) {
                    return std::any_of(prefixes.begin(), prefixes.end(),
                                       [&](const QString& prefix) { return e.startsWith(prefix); });
                });
            };
            if (starts({QStringLiteral("%1 %2 ").arg(int(QEvent::ShortcutOverride)).arg(int(Qt::Key_Z))}) <
                starts({QString::number(int(QEvent::MouseButtonPress)) + u' ',
                        QString::number(int(QEvent::MouseButtonDblClick)) + u' '})) {
                ++overtaken;
                s.undo();
                s.waitForTool();
            } else {
                ASSERT_GT(undoCount, undosBefore) << step.name << ", try " << t + 1;
                mine.ms.push_back(input.msToShown(input.undoKeyNs, input.undoneNs));
            }
            whileRunning += input.keyWhileStepRan;
            input.keyWhileStepRan = false;
            const bool back = s.display() == before && s.undoLevels() == levels;
            lost += !back;
            EXPECT_TRUE(back) << step.name << ", try " << t + 1;
        }
        atOnce.ms.insert(atOnce.ms.end(), mine.ms.begin(), mine.ms.end());
        std::printf("%s, then Ctrl+Z at once: %d of %d came back bit for bit (%d keys came while the step "
                    "ran, %d reached it before the click)\n",
                    step.name, tries - lost, tries, whileRunning, overtaken);
        std::fflush(stdout);
        mine.print("  Ctrl+Z to the picture shown");

        // The step alone, shown, then Ctrl+Z once it is.
        Figures stepMs, undoMs;
        for (int t = 0; t < tries; ++t) {
            const QImage before = s.display().copy();
            const int levels = s.undoLevels();
            input.heard.clear();
            input.forget();
            ASSERT_TRUE(Xdotool(step.input())) << step.name;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return input.releaseNs >= 0 && !s.running() && s.undoLevels() > levels &&
                           input.changedNs > input.releaseNs && input.shown(input.releaseNs);
                },
                60000))
                << step.name << ", step alone, try " << t + 1;
            stepMs.ms.push_back(input.msToShown(input.releaseNs));
            EXPECT_FALSE(s.display() == before) << step.name << ", step alone, try " << t + 1;
            input.forget();
            ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")})) << step.name;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return input.undoneNs >= 0 && !s.running() && input.shown(input.undoKeyNs); }, 60000))
                << step.name << ", Ctrl+Z alone, try " << t + 1;
            undoMs.ms.push_back(input.msToShown(input.undoKeyNs, input.undoneNs));
            EXPECT_TRUE(s.display() == before && s.undoLevels() == levels)
                << step.name << ", Ctrl+Z alone, try " << t + 1;
        }
        stepMs.print("  alone: input to the picture shown");
        undoMs.print("  then Ctrl+Z to the picture shown");
        stepFigures.ms.insert(stepFigures.ms.end(), stepMs.ms.begin(), stepMs.ms.end());
        undos.ms.insert(undos.ms.end(), undoMs.ms.begin(), undoMs.ms.end());
    }
    undos.ms.insert(undos.ms.end(), atOnce.ms.begin(), atOnce.ms.end());
    atOnce.print("Ctrl+Z at once after a step, to the picture shown");
    stepFigures.print("Steps, from input to the picture shown");
    undos.print("Undos (at once and once shown), from Ctrl+Z to the picture shown");
    EXPECT_TRUE(script.messages.empty());
    script.answers = {shell::AnswerYes};
    editor.close();
}
