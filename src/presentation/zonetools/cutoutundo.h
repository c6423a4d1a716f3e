#pragma once
// The cut-out editor's undo levels: the last eleven states of the working
// picture, newest first. The newest level holds its picture as it was
// pushed (shared, not copied). When a newer one arrives, a pool thread packs
// the level down to what the step between them changed: the rectangle where
// the two pictures differ, and in it, for each pixel, whether it is the
// newer level's, black, the base picture's (the zone's reference picture) or
// a colour of its own, as runs of one kind compressed with zlib. An eraser
// stroke thus keeps its stroke's rectangle, and a cut-out, whose pixels are
// black or the reference's, keeps little more than its shape. Undo gives
// back the newest level and rebuilds the next one from it bit for bit when
// that one is taken in turn, or when a different picture is pushed over it;
// a level taken while it is still being packed stops its packing and is
// given back as it is, but for the rows it had already given back to the
// system, which are rebuilt. The newest level may also be packed ahead,
// against the picture expected next. A step that changes a picture in place
// (a fill) leaves in its level only the old pixels it overwrote.

#include "presentation/zonetools/cutouttools.h"

#include <QByteArray>
#include <QImage>

#include <deque>
#include <memory>
#include <vector>

namespace vellumo::presentation::zonetools {

class CutoutUndoStack {
public:
    static constexpr int kMaxLevels = 11;

    CutoutUndoStack() = default;
    ~CutoutUndoStack();
    CutoutUndoStack(const CutoutUndoStack&) = delete;
    CutoutUndoStack& operator=(const CutoutUndoStack&) = delete;

    // The picture most levels are made of; levels pushed from now on refer
    // to it where they equal it.
    void setBase(const QImage& base);
    // Stores the picture as the newest level, with what else it takes to
    // give back what the author saw (the packed keep mask of keep-mode
    // fills, which the stack only holds); with eleven stored the oldest is
    // dropped.
    void push(const QImage& picture, const QByteArray& keepMask = {});
    // The newest level's keep mask, once the step it was pushed for knows it.
    void setNewestKeepMask(const QByteArray& keepMask);
    QByteArray newestKeepMask() const;
    // Packs the newest level now, in the background, against the picture
    // most likely pushed next: the working picture a tool has just made. The
    // newest level's own picture then goes while the author looks, not while
    // the next tool makes yet another one; pushing that same picture costs
    // nothing more, pushing another one packs the level again.
    void packAgainst(const QImage& next);
    // Takes the newest level off the stack; a null picture when none. Its
    // keep mask goes to keepMask when asked for.
    QImage pop(QByteArray* keepMask = nullptr);
    int levels() const { return int(m_levels.size()); }
    void clear() {
        m_levels.clear();
        m_undone = QImage();
        m_frontPacked = false;
        dropCopy();
    }

    // A picture equal to the given one, bit for bit, that nobody else holds,
    // when one is ready now; else a null picture. Packing a level against
    // the picture that follows it turns the level's own memory into such a
    // copy by writing only the rectangle where the two differ, and
    // prepareCopyOf makes one in the background: the next step then changes
    // only the pixels it changes, in memory already touched, instead of
    // making a whole picture anew; an undo rebuilds its level in the copy of
    // the picture it starts from, writing only the level's rectangle.
    QImage takeCopyOf(const QImage& picture);
    // The copy ready now, or a new copy when none is: the one on its way is
    // then no longer wanted (dropCopy), so that a level whose packing was to
    // make it gives its memory back while the new one is written.
    QImage takeOrMakeCopy(const QImage& picture);
    // memory, when given: a picture of the same size nobody else holds (the
    // one an undo replaced), which becomes the copy, written only where it
    // differs; else the copy takes new memory.
    void prepareCopyOf(const QImage& picture, QImage memory = {});
    // The next step makes a whole picture of its own: the copy's memory goes
    // to it, and a level whose packing was to make the copy gives its rows
    // back instead, as they are packed.
    void dropCopy();
    // Instead of a copy, a blank made ready in the background: a black
    // picture of the size and a cleared keep mask of as many pixels, which
    // the first region a keep fill keeps is written in; and taking it, when
    // it is ready now (false, and nothing taken, when not).
    void prepareBlank(QSize size);
    bool takeBlank(QSize size, QImage& picture, QByteArray& mask);

    // The caller is about to change picture in place, right after pushing
    // it or a picture it goes on from: copies being made of it stop, packing
    // that reads it is waited for, and when the newest level is that very
    // picture, the level lets go of it and waits for finishChange to give
    // it the old pixels the change overwrites. True when the caller then
    // holds the picture alone; else the stack holds it as before.
    bool releaseForChange(QImage& picture);
    // The change made in place after releaseForChange, and the picture it
    // made: the newest level, when it let go of its picture, keeps the
    // patch instead (an empty one when the change was undone), or, when
    // given, the whole picture from before the change, which is then packed
    // like any other level's (a patch that would have cost more).
    void finishChange(CutoutPatch patch, const QImage& changed, QImage before = {});
    // After releaseForChange: the newest level let go of its picture and
    // waits for the patch (else it holds a picture of its own, and the
    // change needs no record).
    bool awaitsChange() const;
    // Memory for the patches of changes in place to pictures of this size,
    // made ready and touched in the background (the first one of a run
    // would otherwise take it from the system page by page while the author
    // waits), and taking it: an empty patch when it is not ready.
    void preparePatchMemory(QSize size);
    CutoutPatch takePatchMemory();
    // Memory taken and not kept (a keep fill's runs, once its level is
    // made) goes back for the next change, when none is ready.
    void givePatchMemory(CutoutPatch memory);

    // Waits until every level is packed and the memory made ready is
    // (tests, measurements).
    void waitPacked() const;
    // Bytes held by the levels now.
    qint64 memoryBytes() const;
    // Bytes held by the newest level alone: its picture when nobody else
    // holds it, packed changes, patch and keep mask.
    qint64 newestLevelBytes() const;

    struct Level;
    struct Copy;

private:
    // Packs the newest level against newer in the background.
    void packFront(const QImage& newer);
    void forgetFinishedCopies();
    void reclaimUsedPatch(Level& level);
    void unpackFront();
    // takeCopyOf, waiting for a copy on its way when asked to.
    QImage takeCopy(const QImage& picture, bool wait);

    QImage m_base;
    std::deque<std::shared_ptr<Level>> m_levels;
    // After an undo, the newest level is still packed against the picture
    // that undo gave back; after packAgainst, against the picture expected
    // next. The stack holds that picture in m_undone.
    bool m_frontPacked = false;
    QImage m_undone;
    // The copy on its way or ready (takeCopyOf).
    std::shared_ptr<Copy> m_copy;
    struct PatchMemory;
    std::shared_ptr<PatchMemory> m_patchMemory;
    PatchMemory& patchMemory();
    // Copies whose task may still read their picture, dropped or not.
    std::vector<std::shared_ptr<Copy>> m_copying;
};

} // namespace vellumo::presentation::zonetools
