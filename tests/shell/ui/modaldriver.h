#pragma once
// Acts on the modal windows a call opens, in the order they are shown: each
// time a modal window is shown (also the same window shown again), the next
// action runs on it from the window's own event loop. A modal window shown
// when no action is left is closed and counted, so a test never hangs.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace vellumo::testing {

class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(std::deque<Action> actions) : m_actions(std::move(actions)) {
        qApp->installEventFilter(this);
    }
    ~ModalDriver() override { qApp->removeEventFilter(this); }

    int unexpected = 0;
    bool done() const { return m_actions.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowModality() == Qt::NonModal) return false;
        QPointer<QWidget> target(widget);
        QTimer::singleShot(0, this, [this, target] {
            if (!target || !target->isVisible()) return;
            if (m_actions.empty()) {
                ++unexpected;
                target->close();
                return;
            }
            Action action = std::move(m_actions.front());
            m_actions.pop_front();
            action(target);
        });
        return false;
    }

private:
    std::deque<Action> m_actions;
};

} // namespace vellumo::testing
