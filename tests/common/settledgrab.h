#pragma once
// The screen over an area once what is drawn there has settled: events are
// handled between grabs, and the first grab that agrees with the one
// before it is taken (the last one when the area never settles in ms).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>

namespace vellumo::testing {

inline QImage SettledGrab(const QRect& area, int ms = 10000) {
    QImage last;
    QElapsedTimer waited;
    waited.start();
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

} // namespace vellumo::testing
