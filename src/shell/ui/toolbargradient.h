#pragma once
// The grey strip behind the toolbars of the program's editor windows: light
// grey at the top to darker grey at the bottom, whatever the desktop style.

#include <QLinearGradient>

class QToolBar;

namespace vellumo::shell {

// The gradient over a strip of this height, from its top to its bottom.
QLinearGradient ToolbarGradient(qreal height);

// Gives a window's toolbar the gradient, across its whole width.
void PaintToolbarGradient(QToolBar* toolBar);

} // namespace vellumo::shell
