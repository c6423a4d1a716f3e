#pragma once
// The text editor's own undo: up to 21 whole-text snapshots (RTF), newest
// first. Each recorded change keeps the text as it stood before it, so the
// first undo after a change brings that text back.

#include <QString>

#include <deque>
#include <optional>

namespace vellumo::presentation {

class TextUndoHistory {
public:
    static constexpr int kDepth = 21;

    // Empties the history; current is the text the box now shows.
    void reset(const QString& current);
    // The box reports a change and now shows text. A report that leaves the
    // text as it was (a format applied to nothing) records nothing.
    void record(const QString& text);
    // The text to put back into the box, or nothing when the history is
    // empty. The text put back is not recorded as a change.
    std::optional<QString> undo();

    int size() const { return static_cast<int>(m_entries.size()); }
    const QString& current() const { return m_current; }

private:
    std::deque<QString> m_entries; // front: newest
    QString m_current;
};

} // namespace vellumo::presentation
