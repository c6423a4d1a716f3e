#pragma once
// Layout helpers shared by the picture editor windows.

class QRect;
class QScrollArea;
class QWidget;

namespace vellumo::shell {

// The least scrolling that shows the area with a margin, or as much of it
// as the view holds.
void ScrollIntoView(QScrollArea* scroll, const QRect& area);

// The width every menu and toolbar command needs: the wider of the two
// bars' own widths (either may be missing).
int CommandsWidth(const QWidget* toolBar, const QWidget* menuBar);

} // namespace vellumo::shell
