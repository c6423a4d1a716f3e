#pragma once
// What the object dialogs share of their look: sizes given in twips, the
// blue frame titles, and the placement centred on the exercise window.

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace vellumo::exercise {

inline constexpr int kTwipsPerPixel = 15;

inline QLabel* BlueTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(p);
    return label;
}

// Centres dialog on frame (nothing for an empty frame).
inline void CentreOn(QWidget* dialog, const QRect& frame) {
    if (frame.isEmpty()) return;
    dialog->move(frame.left() + (frame.width() - dialog->width()) / 2,
                 frame.top() + (frame.height() - dialog->height()) / 2);
}

} // namespace vellumo::exercise
