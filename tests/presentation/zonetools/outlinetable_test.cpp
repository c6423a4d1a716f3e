// Editing operations of the outline table.

#include "presentation/zonetools/outlinetable.h"

#include <gtest/gtest.h>

using namespace vellumo::presentation::zonetools;
using Points = std::vector<QPoint>;

// An outline counts as changed by its coordinates alone: one move right and one move left leave
// the same points, so differsFrom answers false again although edits took place.
TEST(OutlineTable, ChangeTestAndCancelComeBackToTheOpeningOutline) {
    const Points opening{{10, 20}, {30, 20}, {30, 40}};
    OutlineTable table(opening, QSize(800, 600));
    ASSERT_EQ(table.selected(), 0);

    table.select(1);
    table.movePoint(OutlineDirection::Right);
    EXPECT_TRUE(table.differsFrom(opening));
    table.movePoint(OutlineDirection::Left);
    EXPECT_FALSE(table.differsFrom(opening));

    // Edits, then a whole new table as the tracer gives it, then "Annuler".
    table.setSelectedX(120);
    table.deleteSelected();
    EXPECT_TRUE(table.differsFrom(opening));
    table.replace({{1, 1}, {5, 1}, {5, 5}, {1, 1}});
    EXPECT_EQ(table.selected(), 0);
    table.restoreOpening();
    EXPECT_EQ(table.vertices(), opening);
    // The text repeats the first vertex to close the outline, so three vertices give four pairs
    // while the table itself still holds three.
    EXPECT_EQ(table.outlineText(), "10,20,30,20,30,40,10,20");
}

// The bounds are 0 and the picture's full width or height: in a picture 800 wide, 799 still steps
// to 800, one past the last pixel column.
TEST(OutlineTable, MovesStopOnlyWhenTheCoordinateEqualsItsBound) {
    struct Case {
        QPoint start;
        OutlineDirection direction;
        QPoint end;
    };
    const QSize picture(800, 600);
    const Case cases[] = {
        {{50, 600}, OutlineDirection::Down, {50, 600}},  {{50, 599}, OutlineDirection::Down, {50, 600}},
        {{50, 0}, OutlineDirection::Up, {50, 0}},        {{0, 50}, OutlineDirection::Left, {0, 50}},
        {{800, 50}, OutlineDirection::Right, {800, 50}}, {{799, 50}, OutlineDirection::Right, {800, 50}},
        {{850, 50}, OutlineDirection::Right, {851, 50}}, // typed beyond the bound: still moves
    };
    for (const Case& c : cases) {
        OutlineTable table({c.start}, picture);
        table.arrow(c.direction);
        EXPECT_EQ(table.vertices().front(), c.end) << c.start.x() << "," << c.start.y();
    }
}

TEST(OutlineTable, ModesMoveTheWholeOutlineOrScaleIt) {
    const Points outline{{100, 100}, {200, 100}, {200, 200}};
    OutlineTable table({{799, 10}, {800, 20}, {5, 30}}, QSize(800, 600));
    table.setMode(OutlineMoveMode::WholeOutline);
    table.arrow(OutlineDirection::Right);
    // Each vertex meets the bound on its own: 799 and 5 step right while 800 stays, so the outline
    // can change shape at an edge.
    EXPECT_EQ(table.vertices(), (Points{{800, 10}, {800, 20}, {6, 30}}));

    // Shift with left or right moves the selected point only.
    table.setMode(OutlineMoveMode::Resize);
    table.arrow(OutlineDirection::Left);
    EXPECT_EQ(table.vertices(), (Points{{799, 10}, {800, 20}, {6, 30}}));

    OutlineTable enlarge(outline, QSize(800, 600));
    enlarge.setMode(OutlineMoveMode::Resize);
    enlarge.arrow(OutlineDirection::Up);
    // The sides of 100 grow to 102 and (100, 100) stays put. That point is the first vertex, the
    // selected one and the top left corner at once, so this case does not tell which of them
    // anchors the scaling.
    EXPECT_EQ(enlarge.vertices(), (Points{{100, 100}, {202, 100}, {202, 202}}));

    OutlineTable shrink(outline, QSize(800, 600));
    shrink.setMode(OutlineMoveMode::Resize);
    shrink.arrow(OutlineDirection::Down);
    EXPECT_EQ(shrink.vertices(), (Points{{100, 100}, {198, 100}, {198, 198}}));

    OutlineTable noPicture(outline, QSize(0, 0));
    // With an empty picture size, scaling reports false and must leave the vertices as they were.
    EXPECT_FALSE(noPicture.scale(true));
    EXPECT_EQ(noPicture.vertices(), outline);
}

TEST(OutlineTable, InsertAndDeleteChooseTheSelection) {
    OutlineTable table({{10, 10}, {15, 21}, {40, 40}}, QSize(100, 100));
    table.insertAfterSelected();
    // Halfway between (10, 10) and (15, 21) is (12.5, 15.5); the halves are dropped.
    EXPECT_EQ(table.vertices()[1], QPoint(12, 15));
    EXPECT_EQ(table.selected(), 1);

    // After the last row the new point halves the closing edge.
    table.selectLast();
    table.insertAfterSelected();
    EXPECT_EQ(table.vertices(), (Points{{10, 10}, {12, 15}, {15, 21}, {40, 40}, {25, 25}}));
    EXPECT_EQ(table.selected(), 4);

    table.select(2);
    // The selection keeps its row number, so row 2 now holds (40, 40), which moved up.
    table.deleteSelected();
    EXPECT_EQ(table.vertices(), (Points{{10, 10}, {12, 15}, {40, 40}, {25, 25}}));
    EXPECT_EQ(table.selected(), 2);
    table.selectLast();
    // Row 3 was the last and no longer exists, so the selection falls back to row 2.
    table.deleteSelected();
    EXPECT_EQ(table.selected(), 2);

    OutlineTable single({{3, 4}}, QSize(100, 100));
    single.deleteSelected();
    EXPECT_EQ(single.size(), 0);
    // An empty table has no selected row, shown as -1, and a further delete is refused.
    EXPECT_EQ(single.selected(), -1);
    EXPECT_FALSE(single.deleteSelected());
}

// The selection does not wrap round: a key returns true when the selection moves and false when it
// is already at that end.
TEST(OutlineTable, SelectionKeysStayInsideTheTable) {
    OutlineTable table({{1, 1}, {2, 2}, {3, 3}}, QSize(10, 10));
    EXPECT_FALSE(table.selectPrevious());
    EXPECT_EQ(table.selected(), 0);
    EXPECT_TRUE(table.selectLast());
    EXPECT_FALSE(table.selectNext());
    EXPECT_EQ(table.selected(), 2);
    EXPECT_TRUE(table.selectPrevious());
    EXPECT_EQ(table.selected(), 1);
    EXPECT_TRUE(table.selectFirst());
    EXPECT_EQ(table.selected(), 0);
}
