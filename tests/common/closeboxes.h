#pragma once
// Closes with a close event, as its close box does, every window that shows
// while it lives, for tests of what follows such a close.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vellumo::testing {

// Every window but main, named in order; a close that is refused is asked
// again.
class CloseBoxes : public QObject {
public:
    explicit CloseBoxes(QWidget* main) : m_main(main) { qApp->installEventFilter(this); }
    ~CloseBoxes() override { qApp->removeEventFilter(this); }
    QStringList closed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == m_main || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            return false;
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] { closeOnce(target, true); });
        return false;
    }

private:
    // A close that is refused (a question answered "Annuler") is asked again.
    void closeOnce(const QPointer<QWidget>& target, bool first) {
        if (!target || !target->isVisible()) return;
        if (first) closed << QString::fromLatin1(target->metaObject()->className());
        target->close();
        QTimer::singleShot(50, this, [this, target] { closeOnce(target, false); });
    }

    QWidget* m_main;
};

// Opens what open opens, each window closed with its close box, waits until
// main has the keyboard again and presses Ctrl+F12 there: count() must have
// grown by one.
inline void ExpectShortcutAfterCloseBoxes(CloseBoxes& boxes, QWidget& main, const std::function<void()>& open,
                                          const std::function<int()>& count) {
    const qsizetype opened = boxes.closed.size();
    open();
    EXPECT_TRUE(
        QTest::qWaitFor([&main] { return main.isEnabled() && QApplication::activeWindow() == &main; }, 5000));
    EXPECT_GT(boxes.closed.size(), opened) << "no window opened";
    const int before = count();
    QTest::keyClick(&main, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(count(), before + 1);
}

} // namespace vellumo::testing
