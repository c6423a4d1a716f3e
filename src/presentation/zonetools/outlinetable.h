#pragma once
// The outline being edited in the outline editor: its vertices in outline
// order, the selected vertex, the copy made at opening that "Annuler" goes
// back to, and every editing operation (moves within the picture's bounds,
// moving or scaling the whole outline, inserting a midpoint, deleting, the
// selection keys). The editor window only turns keys and buttons into these
// calls and draws the result.

#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

namespace vellumo::presentation::zonetools {

enum class OutlineDirection { Up, Down, Left, Right };

// What the arrows do: the key held last decides (Ctrl: the whole outline,
// Shift: the outline's size with Up and Down).
enum class OutlineMoveMode { Point, WholeOutline, Resize };

class OutlineTable {
public:
    OutlineTable() = default;
    // Opens on these vertices with row 0 selected (none when there is no
    // vertex); picture is the size of the reference picture, the bound of
    // the moves and the ratio of the scaling.
    OutlineTable(std::vector<QPoint> vertices, QSize picture);

    const std::vector<QPoint>& vertices() const { return m_vertices; }
    const std::vector<QPoint>& openingVertices() const { return m_opening; }
    int size() const { return static_cast<int>(m_vertices.size()); }
    QSize pictureSize() const { return m_picture; }

    // -1 when no row is selected.
    int selected() const { return m_selected; }
    // Selects a row; out of range is refused (false).
    bool select(int row);
    bool selectPrevious(); // PageUp: nothing on row 0
    bool selectNext();     // PageDown: nothing on the last row
    bool selectFirst();    // Home
    bool selectLast();     // End
    QPoint selectedVertex() const;

    // The coordinate boxes write through into the selected row.
    void setSelectedX(int x);
    void setSelectedY(int y);

    OutlineMoveMode mode() const { return m_mode; }
    void setMode(OutlineMoveMode mode) { m_mode = mode; }

    // An arrow: a point move, a whole-outline move or a scaling by the mode.
    // Left and right never scale. False when nothing changed.
    bool arrow(OutlineDirection direction);
    // One pixel in a direction, unless the coordinate already equals the
    // bound (0, or the picture's width or height): a point can reach the
    // width or height itself, one past the last pixel.
    bool movePoint(OutlineDirection direction);
    // The same for every row; rows on the bound stay.
    bool moveWholeOutline(OutlineDirection direction);
    // Enlarges or shrinks about row 0; nothing without a picture height.
    bool scale(bool enlarge);

    // A new row after the selected one, halfway to the following row (row 0
    // after the last), which becomes the selection. On an empty table the
    // first vertex is (0, 0).
    bool insertAfterSelected();
    // Removes the selected row; the selection stays on the same place, or
    // goes to the new last row when the last one was removed.
    bool deleteSelected();

    // The whole table at once (an accepted automatic trace); row 0 selected.
    void replace(std::vector<QPoint> vertices);
    // Back to the vertices at opening ("Annuler").
    void restoreOpening();

    // True when the vertices differ from the given outline: another count,
    // or any row that differs.
    bool differsFrom(const std::vector<QPoint>& outline) const { return m_vertices != outline; }
    // The stored text of the current vertices.
    QString outlineText() const;

private:
    std::vector<QPoint> m_vertices;
    std::vector<QPoint> m_opening;
    QSize m_picture;
    int m_selected = -1;
    OutlineMoveMode m_mode = OutlineMoveMode::Point;
};

} // namespace vellumo::presentation::zonetools
