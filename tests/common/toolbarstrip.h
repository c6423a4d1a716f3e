#pragma once
// The colours of a window's toolbar strip where no button covers it: its
// first and last rows, right of its last button, as the toolbar draws them.

#include <QColor>
#include <QImage>
#include <QToolBar>
#include <QWidget>

#include <utility>

#include <gtest/gtest.h>

namespace vellumo::testing {

// {top, bottom}; invalid colours when the buttons leave no free column.
inline std::pair<QColor, QColor> ToolbarStripColours(QToolBar* toolBar) {
    int right = 0;
    for (const QWidget* child : toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) right = std::max(right, child->geometry().right());
    const QImage strip = toolBar->grab().toImage();
    const int x = (right + strip.width()) / 2;
    if (x <= right + 1 || x >= strip.width()) return {};
    return {strip.pixelColor(x, 1), strip.pixelColor(x, strip.height() - 2)};
}

// Light grey at the top to darker grey at the bottom.
inline void ExpectGreyGradientStrip(QToolBar* toolBar) {
    const auto [top, bottom] = ToolbarStripColours(toolBar);
    ASSERT_TRUE(top.isValid() && bottom.isValid()) << "no free column on the toolbar";
    EXPECT_NEAR(top.red(), 250, 6);
    EXPECT_NEAR(bottom.red(), 180, 8);
    for (const QColor& c : {top, bottom}) {
        EXPECT_EQ(c.red(), c.green());
        EXPECT_EQ(c.green(), c.blue());
    }
}

} // namespace vellumo::testing
