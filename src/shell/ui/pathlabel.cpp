/*
 * Draws a path cut to the label's width at each paint, while text() and the tooltip keep the whole
 * string, so widening the window brings the folders back without a new setPath.
 */
#include "shell/ui/pathlabel.h"

#include <QPainter>

namespace vellumo::shell {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(120);
}

void PathLabel::setPath(const QString& text) {
    setText(text);
    setToolTip(text);
}

QSize PathLabel::sizeHint() const {
    return {240, QLabel::sizeHint().height()};
}

QString PathLabel::shown(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    // The folders give way first: the file's name is what the author looks
    // for.
    const qsizetype slash = text.lastIndexOf(u'/');
    // A slash at 0 leaves no folders to shorten. The name keeps its slash: with 100 pixels of room
    // and 70 for the name, the folders get 30; with none left, the whole text is elided instead.
    if (slash > 0) {
        const QString name = text.mid(slash);
        const int left = room - metrics.horizontalAdvance(name);
        const QString folders = metrics.elidedText(text.left(slash), Qt::ElideMiddle, left);
        if (left > 0 && !folders.isEmpty()) return folders + name;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, room);
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect r = contentsRect();
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown(text(), fontMetrics(), r.width()));
}

} // namespace vellumo::shell
