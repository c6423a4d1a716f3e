/*
 * Shows the editor's work image pixel for pixel and passes pointer and key input on to the editor,
 * which holds all the state that input changes. The editor's canvasChanged signal leads to
 * pictureChanged, which refreshes the cached pixmap if the image is a new one and schedules a
 * repaint. Painting then goes from the bottom up: pixmap, project drawings, tool overlays.
 */
#include "presentation/editor/ui/presentationcanvas.h"

#include "presentation/editor/presentationeditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vellumo::presentation {

PresentationCanvas::PresentationCanvas(PresentationEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to erase the background first, so paintEvent must cover the whole requested
    // area itself, with or without a picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&editor, &PresentationEditor::canvasChanged, this, &PresentationCanvas::pictureChanged);
    // Picks up an image the editor may already hold, for which no signal will come.
    pictureChanged();
}

QSize PresentationCanvas::sizeHint() const {
    return m_editor.pictureSize();
}

void PresentationCanvas::pictureChanged() {
    const QImage& image = m_editor.workImage();
    // Only a new work image is converted again; drawings repaint from the model.
    if (image.cacheKey() != m_pictureKey || (image.isNull() != m_picture.isNull())) {
        m_pictureKey = image.cacheKey();
        m_picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
        const QSize size = image.isNull() ? QSize(0, 0) : image.size();
        // One widget pixel per picture pixel: this is what lets the mouse handlers pass event
        // positions on unconverted.
        if (this->size() != size) setFixedSize(size);
    }
    update();
}

void PresentationCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_picture.isNull())
        painter.fillRect(area, palette().window());
    else
        painter.drawPixmap(area, m_picture, area);
    painter.setClipRect(area);
    PaintProjectDrawings(painter, m_editor.project(), m_editor.highlight(), &m_outlines, area);
    m_editor.paintOverlays(painter);
}

void PresentationCanvas::mousePressEvent(QMouseEvent* event) {
    m_editor.canvasMousePress(event->position(), event->button(), event->modifiers());
}

void PresentationCanvas::mouseMoveEvent(QMouseEvent* event) {
    m_editor.canvasMouseMove(event->position(), event->buttons(), event->modifiers());
}

void PresentationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_editor.canvasMouseRelease(event->position(), event->button(), event->modifiers());
}

void PresentationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    m_editor.canvasDoubleClick(event->position(), event->button(), event->modifiers());
}

void PresentationCanvas::keyPressEvent(QKeyEvent* event) {
    // Keys the editor doesn't take go to the base class, which lets them travel on to the parent
    // widget.
    if (!m_editor.canvasKeyPress(event->key(), event->text(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void PresentationCanvas::leaveEvent(QEvent* event) {
    emit pointerLeft();
    QWidget::leaveEvent(event);
}

} // namespace vellumo::presentation
