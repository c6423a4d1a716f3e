#pragma once
// The screen over an area once what a window draws there has settled: the
// window is first painted on the screen (a window not painted yet shows
// whatever was behind it, as still as a settled one), then events are
// handled between grabs, and the first grab that agrees with the one before
// it is taken (the last one when the area never settles in ms).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace vellumo::testing {

// Counts the paints of a window and its widgets from its construction on.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_window && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window)
            ++m_paints;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_paints = 0;
};

inline QImage SettledGrab(QWidget* window, const QRect& area, int ms = 10000) {
    QImage last;
    QElapsedTimer waited;
    waited.start();
    // Painted once it is on the screen: a paint asked for before then
    // draws nothing there.
    const PaintWatch watch(window);
    while (waited.elapsed() < ms &&
           !(window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window->update();
    while (waited.elapsed() < ms && watch.paints() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents();
        const QImage now = QGuiApplication::primaryScreen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage();
        if (!last.isNull() && now == last) return now;
        last = now;
        QThread::msleep(20);
    }
    return last;
}

// The window's own frame.
inline QImage SettledGrab(QWidget* window, int ms = 10000) {
    return SettledGrab(window, window->frameGeometry(), ms);
}

} // namespace vellumo::testing
