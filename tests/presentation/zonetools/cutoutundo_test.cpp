// The memory an undo of the cut-out editor takes on a 4000x3000 picture:
// rebuilding a level must not copy the pictures it reads, and the picture an
// undo gives back is shared with the stack, not copied. Packing a level gives
// its picture's memory back as it goes, only when the stack holds it alone.

#include "noisepicture.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"
#include "residentmemory.h"
#include "shell/pictures.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace vellumo::presentation::zonetools;

namespace {

QImage pattern(QSize size, int seed) {
    QImage picture = NewPicture(size);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = Line(picture, y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y + seed) & 255, (y * 5 + x / 3) & 255, (x ^ y ^ seed) & 255);
    }
    return picture;
}

// Holds every thread of the pool until opened: a task started meanwhile
// waits for its turn.
class PoolHold {
public:
    PoolHold() : m_state(std::make_shared<State>()) {
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            QThreadPool::globalInstance()->start([state = m_state] {
                std::unique_lock lock(state->mutex);
                state->opened.wait(lock, [&] { return state->open; });
            });
    }
    ~PoolHold() { open(); }
    void open() {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

TEST(CutoutUndoMemory, RowsAreGivenBackOnlyFromAPictureHeldAlone) {
    const QSize size(2000, 1500); // 12 MB
    QImage alone = pattern(size, 1);
    const QImage shared = pattern(size, 2);
    const QImage sharedCopy = shared.copy();
    QImage holder = shared;
    const qint64 before = vellumo::testing::ResidentBytes("RssAnon:");
    vellumo::shell::ReleasePictureRows(holder, 0, size.height());
    EXPECT_EQ(holder, sharedCopy); // a picture someone else holds is left whole
    vellumo::shell::ReleasePictureRows(alone, 0, size.height() / 2);
    vellumo::shell::ReleasePictureRows(alone, size.height() / 2, size.height());
    const qint64 given = before - vellumo::testing::ResidentBytes("RssAnon:");
    EXPECT_GT(given, qint64(size.width()) * size.height() * 4 * 3 / 4) << given / 1024 << " KB";
}

// Levels whose pictures the stack holds alone are packed while their memory
// goes back; undo still gives them back bit for bit, and a picture the
// caller kept is never touched.
TEST(CutoutUndoMemory, LevelsPackedWhileTheirMemoryGoesBackComeBackWhole) {
    const QSize size(2000, 1500);
    const QImage base = pattern(size, 0);
    std::vector<QImage> expected;
    CutoutUndoStack stack;
    stack.setBase(base);
    QImage kept = pattern(size, 9);
    const QImage keptCopy = kept.copy();
    stack.push(kept);
    expected.push_back(keptCopy);
    for (int i = 0; i < 4; ++i) {
        QImage next =
            i % 2 ? pattern(size, 10 + i) : *PolygonCutout(base, QPolygon(QRect(100 * i, 200, 1500, 900)));
        next.setPixel(i, 1000, qRgb(1, 2, 3)); // a colour of its own
        expected.push_back(next.copy());
        stack.push(next); // the stack alone holds it once next is gone
        stack.waitPacked();
    }
    EXPECT_EQ(kept, keptCopy);
    for (auto level = expected.rbegin(); level != expected.rend(); ++level)
        EXPECT_EQ(stack.pop(), *level) << expected.rend() - level;
}

// The picture a step makes gets its copy, for the next step to work in, in
// the memory of the level before it, written only where the two differ; an
// undo rebuilds its level in that copy.
TEST(CutoutUndoMemory, CopiesAndUndosWorkInTheMemoryOfTheLevels) {
    const QSize size(2000, 1500);
    CutoutUndoStack stack;
    QImage before = pattern(size, 1);
    const QImage beforeCopy = before.copy();
    const uchar* beforeMemory = before.constBits();
    stack.push(before);
    before = QImage(); // the stack holds it alone
    QImage after = beforeCopy.copy();
    StampEraser(after, QPoint(500, 600), 40, EraserCircle);
    stack.packAgainst(after);
    stack.waitPacked();
    QImage copy = stack.takeCopyOf(after);
    EXPECT_EQ(copy.constBits(), beforeMemory);
    EXPECT_EQ(copy, after);
    EXPECT_TRUE(stack.takeCopyOf(after).isNull()); // taken once
    // The next step works in the copy; the stack then makes the copy of its
    // result in the memory of the picture before it, and the undo rebuilds
    // that picture there, leaving the step's picture as it is.
    StampEraser(copy, QPoint(900, 900), 40, EraserSquare);
    const QImage stepped = copy.copy();
    const QImage expectedAfter = after.copy();
    const uchar* afterMemory = after.constBits();
    stack.push(after);
    after = QImage();
    stack.packAgainst(copy);
    stack.waitPacked();
    const QImage undone = stack.pop();
    EXPECT_EQ(undone.constBits(), afterMemory);
    EXPECT_EQ(undone, expectedAfter);
    EXPECT_EQ(copy, stepped);
    // The picture undone becomes the copy of the one given back, and the
    // next undo rebuilds its level there.
    const uchar* copyMemory = copy.constBits();
    stack.prepareCopyOf(undone, std::move(copy));
    stack.waitPacked();
    const QImage first = stack.pop();
    EXPECT_EQ(first.constBits(), copyMemory);
    EXPECT_EQ(first, beforeCopy);
}

// Two steps, then two undos straight away, as the author presses Ctrl+Z at
// once: the picture each undo replaces is held by nobody but the editor as
// soon as the stack gives back the level before it (neither the packing nor
// the copying task may still hold it), so its memory becomes the next copy.
// Repeated, since a task that let go of it only after saying it was done
// would be caught only now and then.
TEST(CutoutUndoMemory, AnUndoStraightAfterAStepReusesTheStepsMemory) {
    const QSize size(320, 240);
    CutoutUndoStack stack;
    QImage working = pattern(size, 1);
    int notReused = 0;
    for (int i = 0; i < 1000; ++i) {
        const QImage start = working.copy();
        for (int step = 0; step < 2; ++step) {
            stack.push(working);
            QImage next = stack.takeOrMakeCopy(working);
            StampEraser(next, QPoint((i * 7 + step * 50) % size.width(), (i * 3) % size.height()), 6,
                        EraserSquare);
            stack.packAgainst(next);
            working = std::move(next);
        }
        for (int undo = 0; undo < 2; ++undo) {
            QImage replaced = std::move(working);
            working = stack.pop();
            notReused += !replaced.isDetached();
            stack.prepareCopyOf(working, std::move(replaced));
        }
        ASSERT_EQ(working, start) << i;
    }
    EXPECT_EQ(notReused, 0);
}

// Ctrl+Z pressed at once after a step, while the level before it is still
// being packed: the packing stops, and the undo gives back the picture
// before the step bit for bit, whatever row the packing had reached; the
// next undo too, against levels packed whole or stopped. On a photograph's
// look (long runs broken by grain) for each kind of step.
TEST(CutoutUndoMemory, AnUndoAtOnceAfterAStepGivesBackThePictureBeforeIt) {
    const QSize size(400, 300);
    const QImage photo = vellumo::testing::photoLikePicture(size, 3);
    QPolygon outline;
    for (int k = 0; k < 90; ++k) {
        const double a = k * 2 * M_PI / 90;
        outline << QPoint(int(200 + 150 * std::cos(a)), int(150 + 110 * std::sin(a)));
    }
    enum Step { Colour, Polygon, Stroke };
    for (const Step kind : {Colour, Polygon, Stroke}) {
        CutoutUndoStack stack;
        stack.setBase(photo);
        QImage working = photo;
        for (int i = 0; i < 60; ++i) {
            std::vector<QImage> before;
            for (int step = 0; step < 2; ++step) {
                before.push_back(working.copy());
                stack.push(working);
                QImage next;
                if (kind == Stroke) {
                    next = stack.takeOrMakeCopy(working); // as the eraser does
                    StampEraser(next, QPoint((i * 37 + step * 90) % size.width(), (i * 23) % size.height()),
                                25, EraserCircle);
                } else {
                    stack.dropCopy();
                    next = kind == Colour ? *ColourCutout(working, photo.pixel(i * 6, 250 - i), 10 + i % 30,
                                                          (i + step) % 2 == 0)
                                          : *PolygonCutout(photo, outline.translated(i - 30, step * 9 - 4));
                }
                stack.packAgainst(next);
                working = std::move(next);
            }
            for (int undo = 1; undo >= 0; --undo) {
                QImage replaced = std::move(working);
                working = stack.pop();
                ASSERT_EQ(working, before[size_t(undo)]) << kind << " " << i << " " << undo;
                stack.prepareCopyOf(working, std::move(replaced));
            }
            // Then a step kept, for the next ones to undo back to.
            stack.push(working);
            stack.dropCopy();
            working = *PolygonCutout(photo, outline.translated(i % 7, 0));
            stack.packAgainst(working);
        }
    }
}

// A step that starts before the last one's level is packed makes a picture
// of its own: the level's rows then go back to the system as they are
// packed, even while the editor keeps picture memory for reuse (three whole
// pictures would be held at once otherwise). An undo that takes the level
// meanwhile stops its packing; taken after, the level is rebuilt whole.
TEST(CutoutUndoMemory, ALevelPackedWhileTheNextStepMakesItsOwnPictureGoesBack) {
    vellumo::shell::KeptPictureMemory kept;
    const QSize size(4000, 3000);
    const QImage photo = vellumo::testing::photoLikePicture(size, 5);
    constexpr qint64 kMB = 1 << 20;
    for (const bool wholly : {false, true}) {
        SCOPED_TRACE(wholly ? "taken once packed" : "taken while packed");
        CutoutUndoStack stack;
        stack.setBase(photo);
        QImage level = *PolygonCutout(photo, QPolygon(QRect(300, 200, 3400, 2600)));
        const QImage expected = level.copy();
        const QImage next = *PolygonCutout(photo, QPolygon(QRect(500, 400, 3000, 2200)));
        stack.push(level);
        level = QImage(); // the stack holds it alone
        const qint64 held = vellumo::testing::ResidentBytes("RssAnon:");
        {
            // The copy is dropped before the packing has begun: a busy
            // machine could otherwise let it finish first.
            PoolHold hold;
            stack.packAgainst(next);
            stack.dropCopy(); // as the editor does before a step that makes a picture of its own
        }
        if (wholly) {
            stack.waitPacked();
            EXPECT_LT(vellumo::testing::ResidentBytes("RssAnon:"), held - 40 * kMB);
        } else {
            QDeadlineTimer deadline(60000);
            while (vellumo::testing::ResidentBytes("RssAnon:") > held - 8 * kMB && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            EXPECT_LE(vellumo::testing::ResidentBytes("RssAnon:"), held - 8 * kMB);
        }
        EXPECT_TRUE(stack.pop() == expected);
    }
}

TEST(CutoutUndoMemory, TenUndosTakeLessThanOneAndAHalfPicturesMore) {
    const QSize size(4000, 3000);
    const qint64 picture = qint64(size.width()) * size.height() * 4;
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 5 + x / 3) & 255, (x ^ y) & 255);
    }
    CutoutUndoStack stack;
    stack.setBase(photo);
    QImage working = photo;
    for (int i = 0; i < 10; ++i) {
        stack.push(working);
        QPolygon outline;
        for (int k = 0; k < 400; ++k) {
            const double a = k * 2 * M_PI / 400;
            outline << QPoint(int(2000 + (900 + 40 * i) * std::cos(a)), int(1500 + 700 * std::sin(a)));
        }
        working = *PolygonCutout(photo, outline);
        stack.waitPacked();
    }
    ASSERT_TRUE(vellumo::testing::RestartResidentPeak());
    const qint64 before = vellumo::testing::ResidentBytes("VmRSS:");
    for (int i = 0; i < 10; ++i) {
        working = stack.pop();
        ASSERT_FALSE(working.isNull());
    }
    const qint64 growth = vellumo::testing::ResidentBytes("VmHWM:") - before;
    EXPECT_LT(growth, picture * 3 / 2) << growth / (1024 * 1024) << " MB";
}
