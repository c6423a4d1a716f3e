#pragma once
// The point and zone lists of the presentation window: plain list boxes
// that hand their mouse, key and focus events to the editor's list
// handling once the list has done its own part (keys before it, so that a
// key acts on the row it was pressed on).

#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <functional>

namespace vellumo::presentation {

class ObjectListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

    std::function<void(Qt::MouseButton, QPoint globalPosition)> pressed;
    std::function<void(Qt::MouseButton)> released;
    std::function<void()> doubleClicked;
    std::function<void(int key)> keyPressed;
    std::function<void()> focused;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A right click leaves the current row as it is: the pop-up acts on it.
        if (event->button() != Qt::RightButton) QListWidget::mousePressEvent(event);
        if (pressed) pressed(event->button(), event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::RightButton) QListWidget::mouseReleaseEvent(event);
        if (released) released(event->button());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton && doubleClicked) doubleClicked();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (keyPressed) keyPressed(event->key());
        QListWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        // Coming back from a menu or another window is not a new use.
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
            focused)
            focused();
    }
};

} // namespace vellumo::presentation
