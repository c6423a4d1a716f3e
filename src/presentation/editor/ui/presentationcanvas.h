#pragma once
// The presentation canvas: the work image shown 1:1 from a cached pixmap,
// with the project's drawings and the tools' overlays painted over it in
// paintEvent, only where the paint event asks, from outlines parsed once per
// change. A change is an update(), never a redraw loop. Pointer and key
// events go to the editor controller in picture pixels.

#include "presentation/editor/canvasdrawing.h"

#include <QPixmap>
#include <QWidget>

namespace vellumo::presentation {

class PresentationEditor;

class PresentationCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PresentationCanvas(PresentationEditor& editor, QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pictureChanged();

    PresentationEditor& m_editor;
    QPixmap m_picture;
    qint64 m_pictureKey = 0;
    OutlineCache m_outlines; // the zones' outlines, parsed once per change
};

} // namespace vellumo::presentation
