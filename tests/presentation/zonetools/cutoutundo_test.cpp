// The cut-out editor's undo: levels that keep the old bytes of what their
// step wrote, and the pictures it replaced, give back every state bit for
// bit and cost what their steps changed; the session's steps change the
// working picture in place.

#include "noisepicture.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"
#include "shell/messages.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

QImage noise(QRandomGenerator& random, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// A state as a test keeps it: deep copies.
struct State {
    QImage working, display;
    QByteArray mask;
    bool fromReference;
    explicit State(const CutoutPictures& p)
        : working(p.working.copy()), display(p.display.copy()),
          mask(p.keepMask.constData(), p.keepMask.size()), fromReference(p.fromReference) {}
    bool operator==(const CutoutPictures& p) const {
        return working == p.working && display == p.display && mask == p.keepMask &&
               fromReference == p.fromReference;
    }
};

// One random step, written in place as the tools write and kept in level:
// while every pixel is the reference's or black, the step writes only
// those; else any colour.
void RandomStep(QRandomGenerator& random, CutoutPictures& p, CutoutLevel& level) {
    const int w = p.working.width(), h = p.working.height();
    const auto colour = [&](int x, int y) {
        if (!p.fromReference) return QRgb(random.generate() | 0xff000000u);
        return random.bounded(2) ? p.reference.pixel(x, y) : qRgb(0, 0, 0);
    };
    const auto row = [&](int& y, int& x1, int& x2) {
        y = int(random.bounded(h));
        x1 = int(random.bounded(w));
        x2 = std::min(w - 1, x1 + int(random.bounded(12)));
    };
    for (int k = 0, n = 1 + int(random.bounded(6)); k < n; ++k) {
        switch (random.bounded(7)) {
        case 0: // runs of the working picture, some close enough to be joined
        case 1: {
            int y, x1, x2;
            row(y, x1, x2);
            for (int r = 0; r < 3 && x2 < w; ++r, x1 = x2 + 2, x2 = std::min(w - 1, x1 + 3)) {
                level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
                for (int x = x1; x <= x2; ++x)
                    p.working.setPixel(x, y, colour(x, y));
            }
            break;
        }
        case 2: { // a run of the display and the mask, as a keep fill writes them
            if (p.display.isNull()) {
                QImage black(p.working.size(), QImage::Format_RGB32);
                black.fill(qRgb(0, 0, 0));
                level.replace(p, CutoutPictures::Display, black);
                level.replaceMask(p, QByteArray(qsizetype(w) * h, '\0'));
            }
            int y, x1, x2;
            row(y, x1, x2);
            level.keepPixels(p, CutoutPictures::Display, y, x1, x2);
            level.keepMask(p, y, x1, x2);
            for (int x = x1; x <= x2; ++x) {
                p.display.setPixel(x, y, p.working.pixel(x, y));
                p.keepMask[qsizetype(y) * w + x] = 1;
            }
            break;
        }
        case 3: // the kept regions become the working picture
            if (!p.display.isNull()) {
                level.swapWorkingAndDisplay(p);
                level.replace(p, CutoutPictures::Display, QImage());
                level.replaceMask(p, QByteArray());
            }
            break;
        case 4: // a picture loaded
            level.replace(p, CutoutPictures::Working, noise(random, p.working.size()));
            level.setFromReference(p, false);
            break;
        case 5: // the reference comes back, row by row, the kept regions gone
            if (!p.display.isNull()) {
                level.replace(p, CutoutPictures::Display, QImage());
                level.replaceMask(p, QByteArray());
            }
            for (int y = 0; y < h; ++y) {
                level.keepPixels(p, CutoutPictures::Working, y, 0, w - 1);
                std::copy_n(Line(p.reference, y), w, Line(p.working, y));
            }
            level.setFromReference(p, true);
            break;
        default: // nothing written
            break;
        }
    }
}

} // namespace

// Steps, some stopped half-way, and Annulers in any order: each gives back
// the state before its step bit for bit, whether its level kept bytes or
// bits; eleven levels at most, the oldest dropped first.
TEST(CutoutUndo, LevelsGiveBackEveryStateBitForBit) {
    QRandomGenerator random(17);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        CutoutPictures p;
        // Some rounds open on the reference, where the levels keep bits.
        p.reference = noise(random, QSize(40, 12));
        p.fromReference = round % 2 == 0;
        p.working = p.fromReference ? p.reference.copy() : noise(random, QSize(40, 12));
        CutoutUndoStack stack;
        std::vector<State> expected; // newest last
        for (int step = 0; step < 60; ++step) {
            if (random.bounded(3) == 0) {
                CutoutLevel level = stack.pop();
                level.undo(p);
                if (!expected.empty()) {
                    ASSERT_TRUE(expected.back() == p) << "step " << step;
                    expected.pop_back();
                }
            } else {
                const State before(p);
                CutoutLevel level;
                RandomStep(random, p, level);
                if (random.bounded(5) == 0) { // stopped: taken back at once
                    level.undo(p);
                    ASSERT_TRUE(before == p) << "step " << step;
                    continue;
                }
                stack.push(std::move(level));
                expected.push_back(before);
                if (expected.size() > size_t(CutoutUndoStack::kMaxLevels)) expected.erase(expected.begin());
            }
            ASSERT_EQ(stack.levels(), int(expected.size()));
        }
    }
}

// A level holds the old pixels of what its step wrote and where they go: an
// eraser stroke's pixels, a fill's runs (rows of short runs kept whole
// rather than one entry a run), nothing for a step that changed nothing.
TEST(CutoutUndo, ALevelCostsWhatItsStepChanged) {
    const QSize size(400, 300);
    const qint64 picture = qint64(size.width()) * size.height() * 4;
    CutoutPictures p;
    p.working = QImage(size, QImage::Format_RGB32);
    p.working.fill(qRgb(90, 140, 200));
    int runs = 0;
    const auto keepWorking = [&](CutoutLevel& level) {
        return [&](int y, int x1, int x2) {
            ++runs;
            level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
        };
    };

    CutoutLevel stroke;
    qint64 changed = 0;
    for (int x = 20; x < 380; x += 4) {
        const QImage before = p.working.copy();
        StampEraser(p.working, QPoint(x, 150), 10, EraserCircle, keepWorking(stroke));
        for (int y = 0; y < size.height(); ++y)
            for (int i = 0; i < size.width(); ++i)
                changed += before.pixel(i, y) != p.working.pixel(i, y);
    }
    // The old pixels and a few bytes a row kept that tell where they go.
    EXPECT_GT(changed, 0);
    EXPECT_LE(stroke.bytes(), changed * 4 + runs * 32);
    EXPECT_EQ(stroke.area(), QRect(10, 140, 377, 21));

    CutoutLevel none;
    StampEraser(p.working, QPoint(100, 150), 5, EraserSquare, keepWorking(none)); // all black already
    EXPECT_EQ(none.bytes(), 0);

    // A comb: teeth a pixel wide, a pixel apart, hanging from the top row.
    for (int y = 1; y < size.height(); ++y)
        for (int x = 1; x < size.width(); x += 2)
            p.working.setPixel(x, y, qRgb(240, 240, 230));
    const QImage combed = p.working.copy();
    CutoutLevel comb;
    ASSERT_TRUE(EraseContiguous(p.working, QPoint(0, 0), 10, {}, keepWorking(comb)));
    EXPECT_LE(comb.bytes(), picture * 11 / 10);
    comb.undo(p);
    EXPECT_EQ(p.working, combed);
}

// Every step of the session and every Annuler writes in the working picture
// itself: its memory never changes, and eleven levels of fills, cut-outs
// and strokes hold what their steps changed.
TEST(CutoutUndo, EveryStepWritesInPlaceAndItsLevelHoldsWhatItChanged) {
    cutoutShared() = CutoutSharedState();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    CutoutOpening opening;
    opening.reference = vellumo::testing::photoLikePicture(QSize(800, 600), 3);
    opening.outline = QPolygon({QPoint(10, 10), QPoint(790, 40), QPoint(400, 590)});
    CutoutSession s(opening);
    cutoutShared().CutOutTolerance = 20;
    const uchar* memory = s.working().constBits();
    std::vector<QImage> steps; // the picture shown before each
    const auto step = [&](auto act) {
        steps.push_back(s.display().copy());
        act();
        s.waitForTool();
        EXPECT_EQ(s.working().constBits(), memory) << steps.size();
    };
    if (s.keepMode()) s.switchKeepErase();
    for (const QPoint seed : {QPoint(20, 20), QPoint(420, 320), QPoint(700, 500), QPoint(100, 500)})
        step([&] {
            s.press(Qt::LeftButton, seed);
            s.release(Qt::LeftButton, seed);
        });
    s.setContiguous(false);
    s.colourChosen(opening.reference.pixel(300, 200));
    step([&] { s.go(); });
    step([&] { s.polygonCutout(); });
    s.setEraserMode(true);
    for (int k = 0; k < 5; ++k)
        step([&] {
            s.press(Qt::LeftButton, QPointF(50 + k * 100, 100));
            for (int x = 0; x < 200; x += 5)
                s.move(QPointF(50 + k * 100 + x, 100 + x), Qt::LeftButton);
            s.release(Qt::LeftButton, QPointF(250 + k * 100, 300));
        });
    EXPECT_EQ(s.undoLevels(), 11);
    // What the steps changed, each row from its first changed pixel to its
    // last.
    qint64 spanned = 0, rows = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const QImage& before = steps[i];
        const QImage& after = i + 1 < steps.size() ? steps[i + 1] : s.display();
        for (int y = 0; y < before.height(); ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
            if (first >= 0) {
                spanned += last - first + 1;
                ++rows;
            }
        }
    }
    // Opened on its reference, whose pixels or black the tools leave, the
    // levels keep a bit a pixel and where the spans go, a few a row.
    EXPECT_LE(s.undoStack().bytes(), spanned / 8 + rows * 64 + 4096);
    while (!steps.empty()) {
        s.undo();
        EXPECT_TRUE(s.display() == steps.back()) << steps.size();
        EXPECT_EQ(s.working().constBits(), memory) << steps.size();
        steps.pop_back();
    }
    EXPECT_EQ(s.undoLevels(), 0);
    EXPECT_TRUE(s.display() == opening.reference);
}

// Ctrl+Z pressed at once after a click, while the fill still runs, takes
// that fill back: nothing is lost, nothing is said. And
// whatever else comes while a step runs (clicks, modes, commands) is
// honoured in order when it ends: the same input given step by step, each
// once the last has ended, leaves the same pictures and levels.
TEST(CutoutUndo, InputThatComesWhileAToolRunsIsHonouredInOrderWhenItEnds) {
    cutoutShared() = CutoutSharedState();
    shell::ScriptedMessages script;
    shell::ScopedMessageService use(&script);
    CutoutOpening opening;
    opening.reference = vellumo::testing::photoLikePicture(QSize(400, 300), 3);
    opening.outline = QPolygon({QPoint(30, 20), QPoint(380, 40), QPoint(200, 280)});
    const auto click = [](CutoutSession& s, QPointF at) {
        s.press(Qt::LeftButton, at);
        s.release(Qt::LeftButton, at);
    };
    using Input = std::function<void(CutoutSession&)>;
    const std::vector<std::pair<const char*, std::vector<Input>>> cases = {
        {"erase fill, Annuler",
         {[](CutoutSession& s) { s.switchKeepErase(); },
          [&](CutoutSession& s) {
              click(s, {20, 20});
          },
          [](CutoutSession& s) { s.undo(); }}},
        {"keep fill, Annuler, another keep fill",
         {[&](CutoutSession& s) {
              click(s, {20, 20});
          },
          [](CutoutSession& s) { s.undo(); },
          [&](CutoutSession& s) {
              click(s, {300, 200});
          }}},
        {"outline, erase mode, fill, Annuler twice",
         {[](CutoutSession& s) { s.polygonCutout(); }, [](CutoutSession& s) { s.switchKeepErase(); },
          [&](CutoutSession& s) {
              click(s, {200, 150});
          },
          [](CutoutSession& s) { s.undo(); }, [](CutoutSession& s) { s.undo(); }}},
        {"colour cut-out, tolerance, Annuler, fill",
         {[](CutoutSession& s) { s.setContiguous(false); },
          [](CutoutSession& s) { s.colourChosen(s.working().pixel(100, 100)); },
          [](CutoutSession& s) { s.go(); }, [](CutoutSession& s) { s.setSliderPercent(40); },
          [](CutoutSession& s) { s.undo(); }, [](CutoutSession& s) { s.setContiguous(true); },
          [&](CutoutSession& s) {
              click(s, {100, 100});
          }}},
    };
    for (const auto& [name, inputs] : cases) {
        SCOPED_TRACE(name);
        cutoutShared() = CutoutSharedState();
        CutoutSession stepByStep(opening);
        for (const Input& input : inputs) {
            input(stepByStep);
            stepByStep.waitForTool();
        }
        cutoutShared() = CutoutSharedState();
        CutoutSession atOnce(opening);
        bool ranMeanwhile = false;
        for (const Input& input : inputs) {
            ranMeanwhile |= atOnce.running();
            input(atOnce);
        }
        EXPECT_TRUE(ranMeanwhile) << "every input came before the first step ended";
        atOnce.waitForTool();
        EXPECT_TRUE(atOnce.display() == stepByStep.display());
        EXPECT_TRUE(atOnce.working() == stepByStep.working());
        EXPECT_EQ(atOnce.undoLevels(), stepByStep.undoLevels());
        EXPECT_EQ(atOnce.keepMode(), stepByStep.keepMode());
        EXPECT_EQ(atOnce.tolerance(), stepByStep.tolerance());
        EXPECT_TRUE(script.messages.empty());
    }
}

// On a grainy picture a fill changes pixels here and there in a row: it
// tells its level each row in one piece, from its first changed pixel to
// its last, so that keeping and giving back cost one copy a row, not one a
// run.
TEST(CutoutUndo, EachToolKeepsARowInOnePiece) {
    const QImage grainy = vellumo::testing::photoLikePicture(QSize(400, 300), 5);
    using Tool = std::function<bool(CutoutPictures&, const BeforeWrite&)>;
    const std::vector<std::pair<const char*, Tool>> tools = {
        {"erase fill",
         [](CutoutPictures& p, const BeforeWrite& before) {
             return EraseContiguous(p.working, QPoint(200, 150), 60, {}, before).value_or(0) > 1000;
         }},
        {"keep fill",
         [](CutoutPictures& p, const BeforeWrite& before) {
             return KeepContiguous(p.working, QPoint(200, 150), 60, p.keepMask, p.display, {}, before)
                        .value_or(0) > 1000;
         }},
    };
    for (const auto& [name, tool] : tools) {
        CutoutPictures p;
        p.working = grainy.copy();
        p.display = QImage(grainy.size(), QImage::Format_RGB32);
        p.display.fill(qRgb(0, 0, 0));
        p.keepMask = QByteArray(qsizetype(grainy.width()) * grainy.height(), '\0');
        const State start(p);
        CutoutLevel level;
        std::vector<std::vector<std::pair<int, int>>> spans(size_t(grainy.height()));
        const bool keepsDisplay = std::string(name) == "keep fill";
        ASSERT_TRUE(tool(p, [&](int y, int x1, int x2) {
            spans[size_t(y)].emplace_back(x1, x2);
            if (keepsDisplay) {
                level.keepPixels(p, CutoutPictures::Display, y, x1, x2);
                level.keepMask(p, y, x1, x2);
            } else {
                level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
            }
        })) << name;
        int rows = 0;
        for (std::vector<std::pair<int, int>>& row : spans) {
            rows += !row.empty();
            std::sort(row.begin(), row.end());
            for (size_t i = 1; i < row.size(); ++i)
                EXPECT_GT(row[i].first - row[i - 1].second, 64) << name;
        }
        EXPECT_GT(rows, 10) << name;
        level.undo(p);
        EXPECT_TRUE(start == p) << name;
    }
}

// A level over a picture large enough to be written back in bands: rows kept
// twice, as bytes and as bits, in pieces that overlap, come back with their
// oldest value, and each span given back is told once with its row's pixels
// already back.
TEST(CutoutUndo, ALargeLevelGivesBackInBandsWithEachRowsOldestValue) {
    QRandomGenerator random(5);
    const QSize size(2048, 1536);
    for (const bool fromReference : {true, false}) {
        SCOPED_TRACE(fromReference);
        CutoutPictures p;
        p.reference = vellumo::testing::noisePicture(size, 3);
        p.working = p.reference.copy();
        p.fromReference = fromReference;
        const State before(p);
        CutoutLevel level;
        const auto write = [&](int y, int x1, int x2) {
            level.keepPixels(p, CutoutPictures::Working, y, x1, x2);
            QRgb* line = Line(p.working, y);
            for (int x = x1; x <= x2; ++x)
                line[x] = fromReference ? (line[x] == qRgb(0, 0, 0) ? p.reference.pixel(x, y) : qRgb(0, 0, 0))
                                        : QRgb(random.generate() | 0xff000000u);
        };
        for (int y = 0; y < size.height(); ++y)
            write(y, 0, size.width() - 1);
        for (int y = size.height() - 1; y >= 0; --y) { // again, in pieces
            const int x = int(random.bounded(size.width() - 1));
            write(y, 0, x);
            write(y, x / 2, size.width() - 1);
        }
        std::vector<int> told(size_t(size.height()), 0);
        bool backWhenTold = true;
        level.undo(p, [&](CutoutPictures::Part part, int y, int x1, int x2, const uchar*) {
            if (part != CutoutPictures::Working) return;
            ++told[size_t(y)];
            // This row's older spans come after: only the oldest is sure to be back.
            if (x1 == 0 && x2 == size.width() - 1 && told[size_t(y)] == 3)
                backWhenTold &= std::equal(Line(p.working, y), Line(p.working, y) + size.width(),
                                           Line(before.working, y));
        });
        EXPECT_TRUE(before == p);
        EXPECT_TRUE(backWhenTold);
        EXPECT_TRUE(std::all_of(told.begin(), told.end(), [](int n) { return n == 3; }));
    }
}
