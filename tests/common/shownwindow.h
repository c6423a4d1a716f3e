#pragma once
// What the walks of the real program look at when a window shows.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace vellumo::testing {

// The window of its own (no popup, no tip) that event, seen by an event
// filter on watched, shows; null for any other event.
inline QWidget* WindowShown(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return nullptr;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return nullptr;
    return window;
}

// Whether window is the splash, the launcher or a module's main window,
// which a walk never answers.
inline bool IsMainWindow(const QWidget* window) {
    const QByteArray name = window->metaObject()->className();
    return name.endsWith("A_Splash") || name.endsWith("A_Main") || name.endsWith("CT_Main") ||
           name.endsWith("DD_Main");
}

} // namespace vellumo::testing
