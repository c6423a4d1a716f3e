/*
 * Checks tooltip balloons in two layers. Marker parsing, placement and sizing are tried as plain
 * functions on fixed inputs, while the last test installs the hook on a real window and sends help
 * and leave events to a label in it. The program has one hook installation at a time, so that test
 * expects none at its start and none at its end, and a following test can install its own.
 */
#include "shell/ui/balloontips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>

#include <climits>

#include <gtest/gtest.h>

using namespace vellumo::shell;

TEST(BalloonTips, MarkersInAnyCase) {
    const struct {
        const char* tip;
        const char* text;
        Qt::Alignment alignment;
    } cases[] = {
        {"<c>Modifier les paramètres", "Modifier les paramètres", Qt::AlignHCenter},
        {"<C>Modifier", "Modifier", Qt::AlignHCenter},
        {"<r>Droite", "Droite", Qt::AlignRight},
        {"<R>Droite", "Droite", Qt::AlignRight},
        {"<x>y", "<x>y", Qt::AlignLeft},
        {" <c>y", " <c>y", Qt::AlignLeft},
        {"<c", "<c", Qt::AlignLeft},
        {"", "", Qt::AlignLeft},
        {"<c>Ligne 1\r\nLigne 2", "Ligne 1\nLigne 2", Qt::AlignHCenter},
    };
    // A marker counts only when it is whole and at the very start: " <c>y" and "<c" come back
    // unchanged and left-aligned. The CRLF in the last case becomes a single LF.
    for (const auto& c : cases) {
        const BalloonText parsed = ParseBalloonMarker(QString::fromUtf8(c.tip));
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text)) << c.tip;
        EXPECT_EQ(parsed.alignment, c.alignment) << c.tip;
    }
}

TEST(BalloonTips, PlacedCentredUnderTheCursorAndKeptOnTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(200, 40);
    const struct {
        QPoint cursor;
        QPoint topLeft;
    } cases[] = {
        {{640, 300}, {540, 316}},   // middle: centred
        {{30, 300}, {0, 316}},      // near the left edge: starts at 0
        {{1270, 300}, {1080, 316}}, // near the right edge: ends at the edge
        {{640, 1010}, {540, 962}},  // no room below: above the cursor
    };
    // Centring gives x = 640 - 200/2 = 540, and y lies 16 below the cursor. At x 1270 the left
    // edge would be 1170 and the right one 1370, so the balloon moves back to 1280 - 200 = 1080.
    // At y 1010 the bottom would reach 1066, past 1024, so it goes 8 above the cursor: 1010 - 40 -
    // 8 = 962.
    for (const auto& c : cases)
        EXPECT_EQ(PlaceBalloon(c.cursor, size, screen), c.topLeft) << c.cursor.x();
    // A second screen to the right has its own edges.
    EXPECT_EQ(PlaceBalloon({1290, 300}, size, QRect(1280, 0, 1024, 768)).x(), 1280);
}

TEST(BalloonTips, TextsWrapAtTheMaximumWidthAndKeepTheirLines) {
    const QFontMetrics metrics(QApplication::font("QStatusBar"));
    const BalloonText twoLines = ParseBalloonMarker("Première ligne\r\nSeconde ligne");
    // INT_MAX means no limit, so only the CRLF breaks the text here.
    const QSize unwrapped = BalloonSize(metrics, twoLines, INT_MAX);
    EXPECT_GE(unwrapped.height(), 2 * metrics.height() + 4 - 2);
    EXPECT_LT(unwrapped.height(), 3 * metrics.height() + 4);
    EXPECT_NEAR(unwrapped.width(), metrics.horizontalAdvance(QStringLiteral("Première ligne")) + 4, 1);

    const BalloonText longLine = ParseBalloonMarker(QString("mot ").repeated(80).trimmed());
    EXPECT_GT(BalloonSize(metrics, longLine, INT_MAX).width(), 500);
    const QSize wrapped = BalloonSize(metrics, longLine, 500);
    // The limit holds for the text alone; the 4 extra pixels come on top, hence 504.
    EXPECT_LE(wrapped.width(), 504);
    EXPECT_GT(wrapped.height(), 3 * metrics.lineSpacing());
}

TEST(BalloonTips, InstallOnceRemoveAlwaysAndShowOurBalloon) {
    RemoveBubbleHook(nullptr); // harmless without installation
    EXPECT_FALSE(BubbleHookInstalled());

    QWidget window;
    auto* label = new QLabel("Zone", &window);
    label->setToolTip("<c>Modifier les paramètres\r\nde la page");
    window.show();

    ASSERT_TRUE(InstallBubbleHook(&window));
    EXPECT_EQ(BubbleMaxWidth(), INT_MAX);
    SetBubbleMaxWidth(500);
    EXPECT_FALSE(InstallBubbleHook(&window)); // keeps the first installation
    // Still 500 and not INT_MAX: the refused call does not reset the width.
    EXPECT_EQ(BubbleMaxWidth(), 500);

    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), QPoint(400, 300));
    QApplication::sendEvent(label, &help);
    QWidget* balloon = CurrentBalloon();
    ASSERT_NE(balloon, nullptr);
    // Placement follows the event's global point (400, 300), not the local (5, 5).
    EXPECT_EQ(balloon->x(), 400 - balloon->width() / 2);
    EXPECT_GE(balloon->y(), 300);

    // Leaving the control takes the balloon away; a control without a text
    // shows none.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(CurrentBalloon(), nullptr);
    label->setToolTip(QString());
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(CurrentBalloon(), nullptr);

    RemoveBubbleHook(&window);
    EXPECT_FALSE(BubbleHookInstalled());
    // With a text set again, a missing balloon can only come from the removed hook.
    label->setToolTip("x");
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(CurrentBalloon(), nullptr);

    // An installation goes with its window; an older window's end leaves a
    // newer installation alone.
    auto* other = new QWidget;
    EXPECT_TRUE(InstallBubbleHook(other));
    RemoveBubbleHook(other);
    EXPECT_TRUE(InstallBubbleHook(&window));
    delete other;
    EXPECT_TRUE(BubbleHookInstalled());
    RemoveBubbleHook();
    auto* owner = new QWidget;
    EXPECT_TRUE(InstallBubbleHook(owner));
    delete owner;
    EXPECT_FALSE(BubbleHookInstalled());
}
