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
    // The picture as painted, brought up to date within area first (all of
    // it when empty), for the magnifier and screenshots.
    const QImage& composed(const QRect& area = QRect());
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
    // Composes again what changed within area (while no tool holds the
    // pictures) and asks for its paint when repaint is true.
    void bringUpToDate(const QRegion& area, bool repaint);
    // The rest of what changed, once the events waiting are seen to.
    void bringUpToDateSoon();
    QRect eraserOutline() const;

    QPointer<CutoutSession> m_session;
    QImage m_composed;
    // What changed since it was composed: only what the author sees is
    // composed at once, the rest after the paint.
    QRegion m_stale;
    bool m_restDue = false;
    QRect m_lastOutline;
    QPoint m_lastCursor;
    bool m_pointerInside = false;
    bool m_keyboardPointer = false;
};

} // namespace vellumo::presentation::zonetools
