#include "shell/ui/toolbargradient.h"

#include <QColor>
#include <QToolBar>

namespace vellumo::shell {

namespace {

const QColor kTop(250, 250, 250);
const QColor kBottom(180, 180, 180);

} // namespace

QLinearGradient ToolbarGradient(qreal height) {
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, kTop);
    gradient.setColorAt(1, kBottom);
    return gradient;
}

void PaintToolbarGradient(QToolBar* toolBar) {
    // A style sheet, since the desktop style draws a toolbar's own panel over
    // its palette.
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; background: qlineargradient(x1:0, y1:0, "
                                          "x2:0, y2:1, stop:0 %1, stop:1 %2); }")
                               .arg(kTop.name(), kBottom.name()));
}

} // namespace vellumo::shell
