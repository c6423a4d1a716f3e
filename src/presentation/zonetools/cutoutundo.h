#pragma once
// The cut-out editor's undo levels: the last eleven states of the working
// picture, newest first. A push is immediate (the picture is shared, not
// copied); each level is then packed with zlib on a pool thread, so eleven
// levels of a large picture stay small. Restoring gives the picture back
// bit for bit.

#include <QImage>

#include <deque>
#include <memory>

namespace vellumo::presentation::zonetools {

class CutoutUndoStack {
public:
    static constexpr int kMaxLevels = 11;

    CutoutUndoStack() = default;
    ~CutoutUndoStack();
    CutoutUndoStack(const CutoutUndoStack&) = delete;
    CutoutUndoStack& operator=(const CutoutUndoStack&) = delete;

    // Stores the picture as the newest level; with eleven stored the oldest
    // is dropped.
    void push(const QImage& picture);
    // Takes the newest level off the stack; a null picture when none.
    QImage pop();
    int levels() const { return int(m_levels.size()); }
    void clear() { m_levels.clear(); }

    // Waits until every level is packed (tests, measurements).
    void waitPacked() const;
    // Bytes held by the levels now.
    qint64 memoryBytes() const;

    struct Level;

private:
    std::deque<std::shared_ptr<Level>> m_levels;
};

} // namespace vellumo::presentation::zonetools
