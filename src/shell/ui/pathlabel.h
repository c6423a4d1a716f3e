#pragma once
// A path or title shown read-only: too long for its place, it is shortened
// (the full text in its tooltip) instead of widening the window; a path's
// folders are shortened first, so the file's name stays whole while it fits.

#include <QFontMetrics>
#include <QLabel>

namespace vellumo::shell {

class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent = nullptr);
    void setPath(const QString& text);
    QSize sizeHint() const override;
    // What the label shows of text in room pixels.
    static QString shown(const QString& text, const QFontMetrics& metrics, int room);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vellumo::shell
