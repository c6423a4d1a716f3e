#pragma once
// A left-button drag on a widget as the mouse makes it: press, one move with
// the button held, release.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace vellumo::testing {

inline void DragWithLeftButton(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace vellumo::testing
