/*
 * Shows the session's picture with its transparency preview and passes mouse input to the session.
 * Input goes to press, move and release; the session answers with displayChanged and stateChanged,
 * which mark areas for recomposing or repainting. m_composed caches the composed picture and
 * m_stale records which parts of it are outdated. Visible parts are recomposed first and the rest
 * later, and while the session is running outdated parts wait until it ends.
 */
#include "presentation/zonetools/ui/cutoutsurface.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutoutsession.h"
#include "shell/ui/Util_Stock.h"

#include <QMouseEvent>
#include <QPainter>

namespace vellumo::presentation::zonetools {

CutoutSurface::CutoutSurface(CutoutSession* session, QWidget* parent) : QWidget(parent), m_session(session) {
    // Moves must arrive without a pressed button too, so that the session can follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(session->pictureSize());
    connect(session, &CutoutSession::displayChanged, this, &CutoutSurface::displayChanged);
    connect(session, &CutoutSession::stateChanged, this, [this] {
        // A tool that held the pictures while something changed in sight has ended.
        if (!m_stale.isEmpty() && !m_session->running()) {
            bringUpToDate(visibleRegion(), true);
            bringUpToDateSoon();
        }
        refreshCursor();
        const QRect outline = eraserOutline();
        // The old outline and cross are repainted as well as the new ones, or they would stay on
        // screen. The 13 by 13 square leaves one spare pixel around the cross's 5-pixel arms.
        update(m_lastOutline | outline | QRect(m_lastCursor - QPoint(6, 6), QSize(13, 13)));
        m_lastOutline = outline;
        m_lastCursor = m_session->virtualCursor();
        update(QRect(m_lastCursor - QPoint(6, 6), QSize(13, 13)));
    });
    // m_composed is still empty here, so a display that exists is composed in full.
    displayChanged(QRect());
    refreshCursor();
}

QSize CutoutSurface::sizeHint() const {
    return m_session ? m_session->pictureSize() : QSize();
}

void CutoutSurface::displayChanged(const QRect& dirty) {
    if (!m_session) return;
    const QImage& display = m_session->display();
    if (!display.isNull() && display.size() != size()) setFixedSize(display.size());
    // A cache of another size cannot be patched, so it is rebuilt whole, even while a tool is
    // running, and nothing is left stale.
    if (!display.isNull() && m_composed.size() != display.size()) {
        ComposeTransparencyPreview(display, m_session->previewShape(), m_composed, QRect());
        m_stale = QRegion();
        update();
        return;
    }
    // An empty rectangle means that everything changed.
    const QRect changed = dirty.isEmpty() ? rect() : dirty & rect();
    m_stale += changed;
    update(changed);
    // What the author sees is composed now; the rest after it is shown.
    bringUpToDate(visibleRegion(), true);
    bringUpToDateSoon();
}

// Recomposes the part of area that is stale and takes it off m_stale. While the session is running
// it returns early and the record is kept for the stateChanged handler.
void CutoutSurface::bringUpToDate(const QRegion& area, bool repaint) {
    if (!m_session || m_session->running() || m_session->display().isNull()) return;
    const QRegion due = m_stale & area;
    if (due.isEmpty()) return;
    for (const QRect& part : due)
        ComposeTransparencyPreview(m_session->display(), m_session->previewShape(), m_composed, part);
    m_stale -= due;
    // paintEvent passes false: it is already drawing this area, and an update would only ask for
    // another paint.
    if (repaint) update(due);
}

void CutoutSurface::bringUpToDateSoon() {
    // One pending call is enough, since it reads m_stale when it runs and so includes changes made
    // meanwhile.
    if (m_restDue || m_stale.isEmpty()) return;
    m_restDue = true;
    RunAfterPaints(this, [this] {
        m_restDue = false;
        bringUpToDate(rect(), true);
    });
}

// The reference is to the cache itself, which later changes overwrite. An empty area asks for the
// whole picture.
const QImage& CutoutSurface::composed(const QRect& area) {
    bringUpToDate(area.isEmpty() ? rect() : area, true);
    return m_composed;
}

QRect CutoutSurface::eraserOutline() const {
    if (!m_session || !m_session->eraserMode() || !m_session->eraserCursorVisible()) return {};
    const int s = cutoutShared().EraserSize;
    const QPoint c = m_session->virtualCursor();
    // The pointer's pixel is the centre: size 5 at x 20 covers 15 to 25, 11 pixels.
    return QRect(c.x() - s, c.y() - s, 2 * s + 1, 2 * s + 1);
}

void CutoutSurface::refreshCursor() {
    if (!m_session) return;
    switch (m_session->cursor()) {
    case CutoutCursor::Cross:
        setCursor(Qt::CrossCursor);
        break;
    case CutoutCursor::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case CutoutCursor::Pipette:
        // The last two numbers are the hot spot: near the lower left corner here, the centre of
        // the 24 by 24 icon for the eraser.
        setCursor(QCursor(shell::Util_Stock::instance().PicMenu(38).pixmap(24, 24), 2, 21));
        break;
    case CutoutCursor::Eraser:
        setCursor(QCursor(shell::Util_Stock::instance().PicMenu(19).pixmap(24, 24), 12, 12));
        break;
    }
}

void CutoutSurface::paintEvent(QPaintEvent* event) {
    // Must come before drawing, so that an area just scrolled into view is current.
    bringUpToDate(event->region(), false);
    QPainter p(this);
    p.fillRect(event->rect(), palette().window());
    if (!m_composed.isNull()) p.drawImage(event->rect().topLeft(), m_composed, event->rect());
    if (const QRect outline = eraserOutline(); !outline.isEmpty()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The pen adds a pixel at the right and bottom, so the rectangle is reduced by one to stay
        // inside the area that gets repainted.
        if (cutoutShared().EraserShape == 1)
            p.drawRect(outline.adjusted(0, 0, -1, -1));
        else
            p.drawEllipse(outline.adjusted(0, 0, -1, -1));
    }
    // The keyboard's pointer: a small red cross on the pixel it stands on,
    // never where the mouse last clicked.
    if (m_keyboardPointer && hasFocus() && !m_pointerInside) {
        const QPoint c = m_session->virtualCursor();
        p.setPen(Qt::red);
        p.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
        p.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    }
}

void CutoutSurface::showKeyboardPointer() {
    m_keyboardPointer = true;
    // Clears the cross at its old place before m_lastCursor moves on; the second update draws it
    // at the new one.
    update(QRect(m_lastCursor - QPoint(6, 6), QSize(13, 13)));
    if (m_session) m_lastCursor = m_session->virtualCursor();
    update(QRect(m_lastCursor - QPoint(6, 6), QSize(13, 13)));
}

void CutoutSurface::mousePressEvent(QMouseEvent* event) {
    m_pointerInside = true;
    // Using the mouse ends the keyboard's cross until showKeyboardPointer is called again.
    m_keyboardPointer = false;
    if (m_session) m_session->press(event->button(), event->position());
}

void CutoutSurface::mouseMoveEvent(QMouseEvent* event) {
    m_pointerInside = true;
    m_keyboardPointer = false;
    if (m_session) m_session->move(event->position(), event->buttons());
}

void CutoutSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (m_session) m_session->release(event->button(), event->position());
}

void CutoutSurface::leaveEvent(QEvent*) {
    m_pointerInside = false;
    // The keyboard's cross is held back while the pointer is inside, so leaving may bring it into
    // view.
    update();
}

} // namespace vellumo::presentation::zonetools
