// Input that comes while a step of the cut-out editor runs, against the same
// input given one at a time: random sequences of clicks, moves, eraser
// strokes, mode switches, commands, Ctrl+Z and Stop, from fixed seeds. The
// session hears of a step's end only from the event loop, which nothing
// here turns: whatever comes after a step starts waits for it until the
// sequence says the step ends, so each sequence gives the same input while
// a step runs on every machine.

#include "noisepicture.h"
#include "presentation/zonetools/cutoutsession.h"
#include "shell/messages.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

constexpr QSize kSize(48, 36);

struct Input {
    enum Kind {
        Press,
        Release,
        Move,
        SwitchKeepErase,
        Contiguous,
        Eraser,
        Colour,
        Slider,
        Go,
        Outline,
        Restore,
        VirtualMove,
        F6,
        Transparency,
        Undo,
        Stop,
        StepEnds, // not input: the session takes the running step's end in
    } kind;
    QPoint at;
    int value = 0; // a button, the buttons held, a switch, a percent or a move
};

std::string Describe(const std::vector<Input>& inputs) {
    static const char* const names[] = {"press",  "release", "move", "keep/erase", "contiguous", "eraser",
                                        "colour", "slider",  "go",   "outline",    "restore",    "arrow",
                                        "F6",     "preview", "undo", "stop",       "step ends"};
    std::string text;
    for (const Input& i : inputs) {
        text += names[i.kind];
        if (i.kind <= Input::Move)
            text += "(" + std::to_string(i.at.x()) + "," + std::to_string(i.at.y()) + " " +
                    std::to_string(i.value) + ")";
        else if (i.kind == Input::Contiguous || i.kind == Input::Eraser || i.kind == Input::Slider ||
                 i.kind == Input::VirtualMove || i.kind == Input::Transparency)
            text += "(" + std::to_string(i.value) + ")";
        text += ", ";
    }
    return text;
}

// A sequence weighted towards what starts steps and what takes them back.
std::vector<Input> RandomInputs(QRandomGenerator& random, int count) {
    std::vector<Input> inputs;
    // Now and then the undo levels full first: the oldest goes at every step.
    if (random.bounded(5) == 0)
        for (int k = 8 + random.bounded(5); k > 0; --k)
            inputs.insert(inputs.end(), {{Input::Outline, {}}, {Input::StepEnds, {}}});
    count += int(inputs.size());
    const auto point = [&] { return QPoint(random.bounded(kSize.width()), random.bounded(kSize.height())); };
    while (int(inputs.size()) < count) {
        const int pick = random.bounded(100);
        const QPoint at = point();
        if (pick < 22) { // a click, now and then with the right button or cut in two
            const int button = random.bounded(6) == 0 ? int(Qt::RightButton) : int(Qt::LeftButton);
            inputs.push_back({Input::Press, at, button});
            if (random.bounded(4) == 0) inputs.push_back({Input::Move, point(), button});
            inputs.push_back({Input::Release, at, button});
        } else if (pick < 32) {
            inputs.push_back({Input::Move, at, random.bounded(5) == 0 ? int(Qt::LeftButton) : 0});
        } else if (pick < 36) {
            inputs.push_back({Input::SwitchKeepErase, {}});
        } else if (pick < 40) {
            inputs.push_back({Input::Contiguous, {}, random.bounded(2)});
        } else if (pick < 44) {
            inputs.push_back({Input::Eraser, {}, random.bounded(2)});
        } else if (pick < 48) {
            inputs.push_back({Input::Colour, at});
        } else if (pick < 50) {
            inputs.push_back({Input::Slider, {}, int(random.bounded(40))});
        } else if (pick < 56) {
            inputs.push_back({Input::Go, {}});
        } else if (pick < 61) {
            inputs.push_back({Input::Outline, {}});
        } else if (pick < 62) {
            inputs.push_back({Input::Restore, {}});
        } else if (pick < 64) {
            inputs.push_back({Input::VirtualMove, {}, int(random.bounded(4))});
        } else if (pick < 66) {
            inputs.push_back({Input::F6, {}});
        } else if (pick < 67) {
            inputs.push_back({Input::Transparency, {}, random.bounded(2)});
        } else if (pick < 82) {
            inputs.push_back({Input::Undo, {}});
        } else if (pick < 90) {
            inputs.push_back({Input::Stop, {}});
        } else {
            inputs.push_back({Input::StepEnds, {}});
        }
    }
    return inputs;
}

void Give(CutoutSession& s, const Input& i, const QImage& reference) {
    switch (i.kind) {
    case Input::Press:
        s.press(Qt::MouseButton(i.value), i.at);
        break;
    case Input::Release:
        s.release(Qt::MouseButton(i.value), i.at);
        break;
    case Input::Move:
        s.move(i.at, Qt::MouseButtons(i.value));
        break;
    case Input::SwitchKeepErase:
        s.switchKeepErase();
        break;
    case Input::Contiguous:
        s.setContiguous(i.value != 0);
        break;
    case Input::Eraser:
        s.setEraserMode(i.value != 0);
        break;
    case Input::Colour: // the colour dialog, with a colour of the picture
        s.colourChosen(reference.pixel(i.at));
        break;
    case Input::Slider:
        s.setSliderPercent(i.value);
        break;
    case Input::Go:
        s.go();
        break;
    case Input::Outline:
        s.polygonCutout();
        break;
    case Input::Restore:
        s.reinitialise();
        break;
    case Input::VirtualMove: {
        static const QPoint steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        s.moveVirtualCursor(steps[i.value].x(), steps[i.value].y());
        break;
    }
    case Input::F6:
        s.clickAtVirtualCursor();
        break;
    case Input::Transparency:
        s.setTransparencyActive(i.value != 0);
        break;
    case Input::Undo:
        s.undo();
        break;
    case Input::Stop:
        s.stop();
        break;
    case Input::StepEnds:
        s.waitForTool();
        break;
    }
}

// Everything a session shows or holds that input may change, and every
// picture its levels give back, newest first.
struct Outcome {
    QImage display, working;
    QByteArray keepMask;
    int levels = 0, progress = 0, pickState = 0, tolerance = 0;
    QRgb colour = 0;
    bool keep = false, contiguous = false, eraser = false, undoEnabled = false;
    QStringList messages;
    std::vector<QImage> givenBack;

    bool operator==(const Outcome&) const = default;
};

std::string Differences(const Outcome& a, const Outcome& b) {
    std::string text;
    const auto differs = [&](bool same, const char* what) {
        if (!same) text += std::string(what) + " ";
    };
    differs(a.display == b.display, "display");
    differs(a.working == b.working, "working");
    differs(a.keepMask == b.keepMask, "keep mask");
    differs(a.levels == b.levels,
            ("levels " + std::to_string(a.levels) + "/" + std::to_string(b.levels)).c_str());
    differs(a.progress == b.progress, "progress");
    differs(a.pickState == b.pickState && a.colour == b.colour, "colour");
    differs(a.tolerance == b.tolerance, "tolerance");
    differs(a.keep == b.keep && a.contiguous == b.contiguous && a.eraser == b.eraser, "modes");
    differs(a.undoEnabled == b.undoEnabled, "Annuler enabled");
    differs(a.messages == b.messages, ("messages [" + a.messages.join(u'|').toStdString() + "] / [" +
                                       b.messages.join(u'|').toStdString() + "]")
                                          .c_str());
    differs(a.givenBack == b.givenBack, "pictures given back");
    return text;
}

// The input one at a time: each given once the step before has ended,
// except a Stop glued to the input before it (value 1), given at once.
void GiveOneAtATime(CutoutSession& s, const std::vector<Input>& order, const QImage& reference) {
    for (size_t k = 0; k < order.size(); ++k) {
        Give(s, order[k], reference);
        const bool glued =
            k + 1 < order.size() && order[k + 1].kind == Input::Stop && order[k + 1].value == 1;
        if (!glued) s.waitForTool();
    }
}

class CutoutWaitingInput : public ::testing::Test {
protected:
    CutoutWaitingInput() {
        opening.reference = vellumo::testing::photoLikePicture(kSize, 5);
        opening.outline = QPolygon({QPoint(3, 2), QPoint(44, 5), QPoint(30, 33), QPoint(6, 26)});
    }

    // The session given the input: as it comes (what comes while a step
    // runs waits for it) or one at a time.
    Outcome run(const std::vector<Input>& inputs, bool asItComes) {
        shell::ScriptedMessages script;
        shell::ScopedMessageService use(&script);
        cutoutShared() = CutoutSharedState();
        CutoutSession s(opening);
        if (asItComes) {
            for (const Input& i : inputs) {
                whileRunning += s.running();
                Give(s, i, opening.reference);
                fullLevels += s.undoLevels() == CutoutUndoStack::kMaxLevels;
            }
        } else {
            GiveOneAtATime(s, inputs, opening.reference);
        }
        s.waitForTool();
        Outcome o;
        o.display = s.display().copy();
        o.working = s.working().copy();
        o.keepMask = s.keepMask();
        o.levels = s.undoLevels();
        o.progress = s.progress();
        o.pickState = s.colourPickState();
        o.colour = s.chosenColour();
        o.tolerance = s.tolerance();
        o.keep = s.keepMode();
        o.contiguous = s.contiguousMode();
        o.eraser = s.eraserMode();
        o.undoEnabled = s.commands().undo;
        for (const auto& m : script.messages)
            o.messages << m.prompt;
        while (s.undoLevels() > 0) {
            s.undo();
            o.givenBack.push_back(s.display().copy());
        }
        return o;
    }

    // The same input in the order it takes one at a time. A step started
    // while nothing ran keeps running, as the session sees it, until the
    // sequence says it ends; Stop given meanwhile may act on that step at
    // once, when no Ctrl+Z nor Stop came since it started (a Ctrl+Z may be
    // meant for the step): then it is as if the Stop had come right after
    // the step's own input. Worked out on a session given the input one at
    // a time, started again from the beginning whenever a Stop moves.
    std::vector<Input> oneAtATime(const std::vector<Input>& inputs) {
        shell::ScriptedMessages script;
        shell::ScopedMessageService use(&script);
        std::vector<Input> order;
        std::unique_ptr<CutoutSession> s;
        const auto replay = [&] {
            s.reset();
            cutoutShared() = CutoutSharedState();
            s = std::make_unique<CutoutSession>(opening);
            GiveOneAtATime(*s, order, opening.reference);
        };
        replay();
        int stepInput = -1;         // where in order the step that runs is
        bool annulerOrStop = false; // since it started
        for (const Input& i : inputs) {
            if (i.kind == Input::StepEnds) {
                stepInput = -1;
                continue;
            }
            if (stepInput >= 0 && (i.kind == Input::Undo || i.kind == Input::Stop)) {
                if (i.kind == Input::Stop && !annulerOrStop) {
                    order.insert(order.begin() + stepInput + 1, Input{Input::Stop, {}, 1});
                    annulerOrStop = true;
                    replay();
                    continue;
                }
                annulerOrStop = true;
            }
            Give(*s, i, opening.reference);
            if (stepInput < 0 && s->running()) {
                stepInput = int(order.size());
                annulerOrStop = false;
            }
            order.push_back(i);
            s->waitForTool();
        }
        s.reset();
        return order;
    }

    CutoutOpening opening;
    int whileRunning = 0; // inputs that came while a step ran
    int fullLevels = 0;   // inputs after which every undo level was taken
};

} // namespace

TEST_F(CutoutWaitingInput, EndsAsTheSameInputGivenOneAtATime) {
    // VELLUMO_CUTOUT_SEQUENCES and VELLUMO_CUTOUT_SEED, for a longer run by hand.
    const int sequences = qEnvironmentVariableIsSet("VELLUMO_CUTOUT_SEQUENCES")
                              ? qEnvironmentVariableIntValue("VELLUMO_CUTOUT_SEQUENCES")
                              : 5000;
    QRandomGenerator random(qEnvironmentVariableIsSet("VELLUMO_CUTOUT_SEED")
                                ? quint32(qEnvironmentVariableIntValue("VELLUMO_CUTOUT_SEED"))
                                : 20261217u);
    int failures = 0, stopsAtOnce = 0;
    for (int n = 0; n < sequences && failures < 5; ++n) {
        const std::vector<Input> inputs = RandomInputs(random, 6 + random.bounded(30));
        const std::vector<Input> order = oneAtATime(inputs);
        stopsAtOnce += int(std::count_if(order.begin(), order.end(), [](const Input& i) {
            return i.kind == Input::Stop && i.value == 1;
        }));
        const Outcome got = run(inputs, true);
        const Outcome expected = run(order, false);
        if (!(got == expected)) {
            ++failures;
            ADD_FAILURE() << "sequence " << n << ": " << Describe(inputs)
                          << "\n  one at a time: " << Describe(order)
                          << "\n  differ: " << Differences(got, expected);
        }
    }
    // The sequences give much while steps run, Stop among it.
    EXPECT_GT(whileRunning, 5 * sequences);
    EXPECT_GT(stopsAtOnce, sequences / 10);
    EXPECT_GT(fullLevels, sequences / 4);
}

// Moves that come while a step runs do not pile up: of moves in a row that
// cannot draw only the newest waits, and it is all the window hears of them.
TEST_F(CutoutWaitingInput, MovesWhileAStepRunsWaitAsTheNewestOnly) {
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    cutoutShared() = CutoutSharedState();
    CutoutSession s(opening);
    int moved = 0;
    QObject::connect(&s, &CutoutSession::pointerMoved, [&] { ++moved; });
    s.polygonCutout();
    ASSERT_TRUE(s.running());
    for (int k = 0; k < 100000; ++k)
        s.move(QPointF(k % kSize.width(), k % kSize.height()), k % 3 == 0 ? Qt::LeftButton : Qt::NoButton);
    s.waitForTool();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(s.virtualCursor(), QPoint(99999 % kSize.width(), 99999 % kSize.height()));
}
