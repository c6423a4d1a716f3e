#include "shell/ui/keyboardreturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace vellumo::shell {

namespace {

class KeyboardReturn : public QObject {
public:
    explicit KeyboardReturn(QWidget* window) : QObject(window), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once the dialog has gone, or the window it kept disabled is enabled
        // again, when the window system has had its say.
        const bool dialogGone = event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched);
        const bool windowBack = watched == m_window && event->type() == QEvent::EnabledChange;
        if (dialogGone || windowBack) QTimer::singleShot(0, this, [this] { takeBack(); });
        return false;
    }

private:
    void takeBack() {
        if (QApplication::activeWindow() || QApplication::activePopupWidget()) return;
        QWidget* target = QApplication::activeModalWidget();
        if (!target) target = m_window;
        if (target->isVisible() && target->isEnabled()) target->activateWindow();
    }

    QWidget* m_window;
};

} // namespace

void TakeKeyboardBackAfterDialogs(QWidget* window) {
    new KeyboardReturn(window);
}

} // namespace vellumo::shell
