/*
 * Geometry helpers for scrolling to an area and measuring command bars.
 */
#include "shell/ui/editorlayout.h"

#include <QRect>
#include <QScrollArea>

#include <algorithm>

namespace vellumo::shell {

void ScrollIntoView(QScrollArea* scroll, const QRect& area) {
    // The margins count from the area's centre: one 100 wide asks for 50 + 20 = 70 pixels on
    // either side.
    const int margin = 20;
    scroll->ensureVisible(area.center().x(), area.center().y(), area.width() / 2 + margin,
                          area.height() / 2 + margin);
}

int CommandsWidth(const QWidget* toolBar, const QWidget* menuBar) {
    const int tools = toolBar ? toolBar->sizeHint().width() : 0;
    const int menus = menuBar ? menuBar->sizeHint().width() : 0;
    return std::max(tools, menus);
}

} // namespace vellumo::shell
