#pragma once
// The cut-out editor's one editing surface: paints the picture with the
// checkerboard where the transparency preview cut it away, the eraser's
// outline and the keyboard's virtual pointer, and hands every pointer event
// to the session in picture pixels.

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace vellumo::presentation::zonetools {

class CutoutSession;

class CutoutSurface : public QWidget {
    Q_OBJECT
public:
    CutoutSurface(CutoutSession* session, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The picture as painted (for the magnifier and screenshots).
    const QImage& composed() const { return m_composed; }
    void refreshCursor();
    // The keys moved the virtual pointer or clicked there: its cross shows
    // where they left it, while the mouse is away, until the mouse leads
    // again.
    void showKeyboardPointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void displayChanged(const QRect& dirty);
    QRect eraserOutline() const;

    QPointer<CutoutSession> m_session;
    QImage m_composed;
    QRect m_lastOutline;
    QPoint m_lastCursor;
    bool m_pointerInside = false;
    bool m_keyboardPointer = false;
};

} // namespace vellumo::presentation::zonetools
