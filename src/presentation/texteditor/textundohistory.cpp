/*
 * Keeps the shown text apart from the earlier ones: recording pushes the old text in front,
 * undoing takes it back, and the undone text is dropped.
 */
#include "presentation/texteditor/textundohistory.h"

namespace vellumo::presentation {

void TextUndoHistory::reset(const QString& current) {
    m_entries.clear();
    m_current = current;
}

void TextUndoHistory::record(const QString& text) {
    if (text == m_current) return;
    m_entries.push_front(m_current);
    // One push per call, so one drop restores the limit.
    if (size() > kDepth) m_entries.pop_back();
    m_current = text;
}

std::optional<QString> TextUndoHistory::undo() {
    if (m_entries.empty()) return std::nullopt;
    m_current = m_entries.front();
    m_entries.pop_front();
    return m_current;
}

} // namespace vellumo::presentation
