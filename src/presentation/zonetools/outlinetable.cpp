/*
 * Keeps the vertices being edited together with one selected row and applies each editing step to
 * them. An arrow moves one point, moves every point or scales, by the current mode; both moves
 * share one coordinate step that stops at the picture's edge, which scaling and typed values
 * ignore. The selection is -1 exactly when the table is empty and a valid row otherwise, so
 * methods test only its sign before indexing; every change to the number of rows must keep this
 * true.
 */
#include "presentation/zonetools/outlinetable.h"

#include "presentation/project/zoneoutline.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vellumo::presentation::zonetools {

namespace {

struct Step {
    bool vertical;
    int delta;
};

// Rows count downwards, so Up is the negative step. Right leaves the switch for the final return,
// which also gives the function a value on every path.
Step stepOf(OutlineDirection direction) {
    switch (direction) {
    case OutlineDirection::Up:
        return {true, -1};
    case OutlineDirection::Down:
        return {true, +1};
    case OutlineDirection::Left:
        return {false, -1};
    case OutlineDirection::Right:
        break;
    }
    return {false, +1};
}

// Moves one coordinate by the step unless it equals the bound of that
// direction. The test is an equality: a typed value beyond the bound still
// moves both ways.
bool stepCoordinate(QPoint& p, Step step, QSize picture) {
    int& c = step.vertical ? p.ry() : p.rx();
    const int bound = step.delta < 0 ? 0 : (step.vertical ? picture.height() : picture.width());
    // In a picture 200 wide, Right takes 199 to 200 and then stops, while a typed 250 goes on to
    // 251.
    if (c == bound) return false;
    // A value beyond the bound never meets the equality above, so the ends of int need their own
    // stop: signed overflow is undefined.
    if (c == (step.delta < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max()))
        return false;
    c += step.delta;
    return true;
}

// The range is tested while the value is still a double, because converting one that does not fit
// an int is undefined.
std::optional<int> scaled(int value, double factor, int anchorShift) {
    const double v = std::floor(value * factor) + anchorShift;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

// Members are initialised in the order the class declares them: m_vertices must copy the argument
// before m_opening moves from it.
OutlineTable::OutlineTable(std::vector<QPoint> vertices, QSize picture)
    : m_vertices(vertices), m_opening(std::move(vertices)), m_picture(picture) {
    m_selected = m_vertices.empty() ? -1 : 0;
}

bool OutlineTable::select(int row) {
    if (row < 0 || row >= size()) return false;
    m_selected = row;
    return true;
}

bool OutlineTable::selectPrevious() {
    return m_selected > 0 && select(m_selected - 1);
}
bool OutlineTable::selectNext() {
    return m_selected >= 0 && select(m_selected + 1);
}
bool OutlineTable::selectFirst() {
    return select(0);
}
// On an empty table this asks for row -1, which select refuses.
bool OutlineTable::selectLast() {
    return select(size() - 1);
}

// Without a selection this gives (0, 0), which a real vertex may also hold; selected() tells them
// apart.
QPoint OutlineTable::selectedVertex() const {
    return m_selected >= 0 ? m_vertices[static_cast<std::size_t>(m_selected)] : QPoint();
}

void OutlineTable::setSelectedX(int x) {
    if (m_selected >= 0) m_vertices[static_cast<std::size_t>(m_selected)].setX(x);
}

void OutlineTable::setSelectedY(int y) {
    if (m_selected >= 0) m_vertices[static_cast<std::size_t>(m_selected)].setY(y);
}

bool OutlineTable::arrow(OutlineDirection direction) {
    const bool vertical = direction == OutlineDirection::Up || direction == OutlineDirection::Down;
    switch (m_mode) {
    case OutlineMoveMode::WholeOutline:
        return moveWholeOutline(direction);
    case OutlineMoveMode::Resize:
        if (vertical) return scale(direction == OutlineDirection::Up);
        // Left and Right reach this in Resize mode and move the selected point.
        break;
    case OutlineMoveMode::Point:
        break;
    }
    return movePoint(direction);
}

bool OutlineTable::movePoint(OutlineDirection direction) {
    if (m_selected < 0) return false;
    return stepCoordinate(m_vertices[static_cast<std::size_t>(m_selected)], stepOf(direction), m_picture);
}

bool OutlineTable::moveWholeOutline(OutlineDirection direction) {
    bool changed = false;
    // Each row stops on its own, so pushing against an edge flattens the outline: with a width of
    // 100, x 98 and 100 are both 100 after two steps right, and moving back does not part them.
    for (QPoint& p : m_vertices)
        changed |= stepCoordinate(p, stepOf(direction), m_picture);
    return changed;
}

bool OutlineTable::scale(bool enlarge) {
    // Without a picture the ratio cannot be formed: the outline stays.
    if (m_vertices.empty() || m_picture.height() == 0) return false;
    // For an 800 by 600 picture the ratio is about 0.0133, so enlarging multiplies by about 1.0233
    // and shrinking by 0.9767. Enlarging with row 0 at x 100 scales it to 102, a shift of -2: it
    // returns to 100, and a row at 200 goes to 204, then 202.
    const double ratio = static_cast<double>(m_picture.width()) / m_picture.height() / 100;
    const double a = enlarge ? 1.01 + ratio : 0.99 - ratio;
    // Row 0 keeps its place: every row is scaled, then shifted back by what
    // the scaling did to row 0.
    const QPoint anchor = m_vertices.front();
    const double dx = std::nearbyint(std::fabs(std::floor(anchor.x() * a) - anchor.x()));
    const double dy = std::nearbyint(std::fabs(std::floor(anchor.y() * a) - anchor.y()));
    if (dx > std::numeric_limits<int>::max() || dy > std::numeric_limits<int>::max()) return false;
    const int shiftX = enlarge ? -static_cast<int>(dx) : static_cast<int>(dx);
    const int shiftY = enlarge ? -static_cast<int>(dy) : static_cast<int>(dy);
    bool changed = false;
    for (QPoint& p : m_vertices) {
        // A row whose result leaves the int range keeps its place.
        const std::optional<int> x = scaled(p.x(), a, shiftX);
        const std::optional<int> y = scaled(p.y(), a, shiftY);
        // Both coordinates must fit, so that a row is never moved along one axis alone.
        if (!x || !y) continue;
        changed |= p != QPoint(*x, *y);
        p = QPoint(*x, *y);
    }
    return changed;
}

bool OutlineTable::insertAfterSelected() {
    if (m_vertices.empty()) {
        m_vertices.emplace_back(0, 0);
        m_selected = 0;
        return true;
    }
    if (m_selected < 0) return false;
    const std::size_t ins = static_cast<std::size_t>(m_selected) + 1;
    const QPoint from = m_vertices[ins - 1];
    const QPoint to = ins == m_vertices.size() ? m_vertices.front() : m_vertices[ins];
    const auto half = [](int a, int b) {
        // Added as doubles, since the sum of two ints may overflow. Floor rounds down on both
        // sides of zero: 3 and 6 give 4, -3 and 0 give -2.
        return static_cast<int>(std::floor((static_cast<double>(a) + b) / 2));
    };
    m_vertices.insert(m_vertices.begin() + static_cast<std::ptrdiff_t>(ins),
                      QPoint(half(from.x(), to.x()), half(from.y(), to.y())));
    m_selected = static_cast<int>(ins);
    return true;
}

bool OutlineTable::deleteSelected() {
    if (m_selected < 0) return false;
    const int k = m_selected;
    m_vertices.erase(m_vertices.begin() + k);
    // size() is already the reduced count. Of three rows, deleting row 1 selects the old row 2,
    // deleting row 2 selects row 1; deleting an only row gives -1.
    m_selected = k < size() ? k : size() - 1;
    return true;
}

void OutlineTable::replace(std::vector<QPoint> vertices) {
    m_vertices = std::move(vertices);
    m_selected = m_vertices.empty() ? -1 : 0;
}

void OutlineTable::restoreOpening() {
    // replace takes its argument by value, so the opening copy survives and can be restored again.
    // The move mode is left as it is.
    replace(m_opening);
}

QString OutlineTable::outlineText() const {
    return EncodeZoneOutline(m_vertices);
}

} // namespace vellumo::presentation::zonetools
