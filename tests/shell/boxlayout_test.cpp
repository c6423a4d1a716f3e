/*
 * Checks the geometry of message and prompt boxes as plain arithmetic, with no window opened: a
 * label size, a frame height and an owner rectangle go in, and rectangles in pixels come out.
 * Sizes designed in twips are divided by 15 and rounded, so 3200 becomes 213. KeptInside is
 * checked apart, on frames already computed.
 */
#include "shell/boxlayout.h"

#include <gtest/gtest.h>

using namespace vellumo::shell;

// Twips: 3200 x 2115 is the smallest message box, 213 x 141 pixels.
TEST(BoxLayout, ShortMessageTakesTheMinimumSizeCentredOnTheOwner) {
    const QRect owner(100, 50, 800, 600);
    for (int frame : {0, 30}) {
        const BoxGeometry g = LayoutMessageBox(QSize(120, 15), frame, 1, owner);
        EXPECT_EQ(g.frame.size(), QSize(213, 141));
        // The frame height is taken from the client area, not added to the box: 141 - 30 leaves
        // 111, and the button moves up from 92 to 62.
        EXPECT_EQ(g.client, QSize(213, 141 - frame));
        EXPECT_EQ(g.frame.center(), owner.center()) << frame;
        EXPECT_EQ(g.label, QPoint(64, 20));
        ASSERT_EQ(g.buttons.size(), 1u);
        EXPECT_EQ(g.buttons[0], QRect(70, 141 - frame - 25 - 24, 73, 25));
    }
}

TEST(BoxLayout, LongMessagesGrowAndKeepTheButtonsAboveTheLowerEdge) {
    const BoxGeometry g = LayoutMessageBox(QSize(400, 150), 0, 3, QRect(0, 0, 1000, 1000));
    // The 73 pixels under the label are a gap of 24, a button of 25 and a margin of 24.
    EXPECT_EQ(g.client, QSize(400 + 87, 20 + 150 + 73));
    ASSERT_EQ(g.buttons.size(), 2u);
    EXPECT_EQ(g.client.height() - g.buttons[0].bottom() - 1, 24);
    EXPECT_EQ(g.buttons[0].top(), g.buttons[1].top());
    // The pair is centred, 200 twips apart.
    EXPECT_EQ(g.buttons[1].left() - g.buttons[0].right() - 1, 13);
    EXPECT_NEAR(g.buttons[0].left(), g.client.width() - g.buttons[1].right() - 1, 1);

    // The third argument is a kind, not a count: 2 and 3 both give two buttons, and 7 gives none.
    EXPECT_EQ(LayoutMessageBox(QSize(10, 10), 0, 2, QRect()).buttons.size(), 2u);
    EXPECT_TRUE(LayoutMessageBox(QSize(10, 10), 0, 7, QRect()).buttons.empty());
}

TEST(BoxLayout, PromptBoxKeepsItsDesignedHeightForOneLine) {
    const BoxGeometry one = LayoutPromptBox(QSize(150, 15), 0, QRect(0, 0, 1000, 800));
    EXPECT_EQ(one.client, QSize(307, 126)); // 4600 x 1890 twips
    EXPECT_EQ(one.input, QRect(16, 56, 273, 19));
    EXPECT_EQ(one.buttons[0].top(), 88); // label height + 1100 twips
    EXPECT_LE((one.frame.center() - QRect(0, 0, 1000, 800).center()).manhattanLength(), 1);

    // Several lines push the field and buttons down and grow the box.
    const BoxGeometry many = LayoutPromptBox(QSize(500, 75), 0, QRect(0, 0, 1000, 800));
    EXPECT_EQ(many.client.width(), 587);
    EXPECT_GE(many.input.top(), 24 + 75);
    EXPECT_GT(many.buttons[0].top(), many.input.bottom());
    EXPECT_GT(many.client.height(), many.buttons[0].bottom());
}

TEST(BoxLayout, WindowsAreKeptInsideTheScreenArea) {
    const QRect area(0, 0, 1024, 738);
    struct Case {
        QRect frame, kept;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}}, // already inside
        {{900, 600, 400, 300}, {624, 438, 400, 300}}, // past the right and lower edges
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},     // before the left and upper edges
        {{200, 100, 1200, 900}, {0, 0, 1024, 738}},   // larger than the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptInside(c.frame, area), c.kept) << c.frame.x() << "," << c.frame.y();
    // An empty area sets no limit, so the frame comes back unchanged.
    EXPECT_EQ(KeptInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}
