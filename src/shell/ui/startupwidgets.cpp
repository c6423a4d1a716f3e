/*
 * Renders the start-up pictures, sizes and places windows on the screen, and draws the labels and
 * buttons those windows carry. Pictures come from resources that resourcePath registers on first
 * use, before it hands out a path. Placement grows a window's inside size by its frame margins,
 * fits that outer rectangle into the screen's available area and moves the window to its corner.
 * CentreOnOwnerAsShown takes the margins from the owner's frame instead. A button keeps a hover
 * flag and repaints from it.
 */
#include "shell/ui/startupwidgets.h"

#include "shell/boxlayout.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QWindow>

#include <algorithm>

// Resources of a static library are registered by name from outside any
// namespace.
static void registerStartupPictures() {
    Q_INIT_RESOURCE(startup);
}

namespace vellumo::shell {

namespace {

// Outside the shape of a window picture; no drawing of ours uses it.
const QColor kKeyColour(255, 0, 255);
// The outline colour of the pictures; edge pixels are laid on it.
const QColor kOutlineColour(125, 95, 49);

QString resourcePath(const QString& name) {
    // The static's initialiser runs once, on the first call; the comma expression is there to give
    // the void call a value to store.
    static const bool registered = (registerStartupPictures(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/vellumo/") + name;
}

} // namespace

QImage RenderPicture(const QString& name, const QSize& size) {
    QSvgRenderer renderer(resourcePath(name));
    // The null image also tells ShapedWindowPicture that there is no background to shape.
    if (!renderer.isValid() || size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QIcon PictureIcon(const QString& name) {
    const QString path = resourcePath(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon ProgramIcon() {
    return PictureIcon(QStringLiteral("startup/logo.svg"));
}

QImage ShapedWindowPicture(const QString& background, const QSize& size, const QRect& logoRect) {
    QImage picture = RenderPicture(background, size);
    if (picture.isNull()) return {};
    {
        // The block ends the painter before the pixels are read and converted below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(logoRect.topLeft(),
                          RenderPicture(QStringLiteral("startup/logo.svg"), logoRect.size()));
    }
    QImage shaped(size, QImage::Format_RGB32);
    const QRgb key = kKeyColour.rgb();
    const int outR = kOutlineColour.red(), outG = kOutlineColour.green(), outB = kOutlineColour.blue();
    // The blend weights each colour by its alpha itself; premultiplied pixels would be weighted
    // twice and come out dark.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(shaped.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = qAlpha(in[x]);
            // The cut is at half cover: alpha 127 becomes the key colour, 128 is drawn opaque.
            if (a < 128) {
                out[x] = key;
                continue;
            }
            // Unpremultiplied colour laid on the outline colour.
            const auto blend = [a](int c, int under) { return (c * a + under * (255 - a)) / 255; };
            // White at alpha 128 has its red laid on 125: (255 * 128 + 125 * 127) / 255 gives 190.
            out[x] = qRgb(blend(qRed(in[x]), outR), blend(qGreen(in[x]), outG), blend(qBlue(in[x]), outB));
        }
    }
    return shaped;
}

QPoint CentredOnScreen(const QSize& size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The whole screen counts here, panels included: a 640x400 window on a 1920x1080 screen at the
    // origin goes to 640, 340.
    const QRect area = screen ? screen->geometry() : QRect();
    return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}

QRect AvailableScreenArea(const QRect& rect) {
    // The centre point of rect picks the screen; a centre lying on none falls back to the primary
    // one.
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins FrameMarginsOf(QWidget* window) {
    // The platform knows the frame once the window exists; a window manager
    // that has not framed it yet gives nothing.
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // All four margins at zero mean "not known yet", except for a frameless window, where zero is
    // the true answer and is kept.
    if (frame.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Window managers draw borders of a few pixels.
        const int border =
            std::max(4, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window));
        frame = QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                         border, border);
    }
    return frame;
}

QRect FrameOnScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    // Without a platform window there are no margins to ask for, so Qt's own frame is the best
    // answer.
    if (!handle || !handle->handle()) return window->frameGeometry();
    const QMargins frame = handle->frameMargins();
    // Guessed from a window tree the manager is still building, the margins
    // may come out negative: the window is not framed yet.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return window->geometry();
    return window->geometry().marginsAdded(frame);
}

int TitleBarWidth(const QWidget* window) {
    QFont font = window->font();
    font.setBold(true);
    // The icon and three buttons, and the bar's margins.
    constexpr int kIconAndButtons = 4 * 24, kMargins = 16;
    // A title 200 pixels wide in bold needs 200 + 96 + 16 = 312.
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + kIconAndButtons + kMargins;
}

void FitWidthToTitle(QWidget* window) {
    const int need = TitleBarWidth(window);
    if (window->width() >= need) return;
    // Equal limits mark a fixed width. A plain resize would be held to them, so both limits are
    // moved together.
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(need);
    else
        window->resize(need, window->height());
}

QPoint InsideScreen(QWidget* window, const QPoint& topLeft) {
    // The outer size is the inside plus the margins. Nothing here creates the window, so before it
    // exists the margins are the estimated ones.
    const QRect outer(topLeft, window->size().grownBy(FrameMarginsOf(window)));
    return KeptInside(outer, AvailableScreenArea(outer)).topLeft();
}

void PlaceInsideScreen(QWidget* window, const QPoint& topLeft) {
    // Created now, so that the platform's frame margins are known.
    if (!window->windowHandle()) window->winId();
    const QMargins frame = FrameMarginsOf(window);
    const QRect outer(topLeft, window->size().grownBy(frame));
    const QRect kept = KeptInside(outer, AvailableScreenArea(outer));
    if (kept.size() != outer.size()) {
        // The frame is taken off again, since resize sets the inside: a kept width of 800 with
        // borders of 4 leaves 792. The minimum is applied first and the maximum last, so the
        // result may still be larger than the area when the window's minimum is.
        const QSize inside = kept.size().shrunkBy(frame).expandedTo(window->minimumSize());
        window->resize(inside.boundedTo(window->maximumSize()));
    }
    // For a top-level window move takes the frame's corner, which is what kept holds.
    window->move(kept.topLeft());
}

void CentreInsideScreen(QWidget* window, const QRect& owner) {
    PlaceInsideScreen(window, owner.center() - QPoint(window->width() / 2, window->height() / 2));
}

void CentreOnOwnerAsShown(QWidget* window, const QWidget* owner) {
    const QRect ownerFrame = FrameOnScreen(owner);
    const QRect ownerInside = owner->geometry();
    // Each margin is the distance from the owner's frame to its inside: a frame starting at 100
    // around an inside starting at 104 gives a left margin of 4.
    const QMargins frame(ownerInside.left() - ownerFrame.left(), ownerInside.top() - ownerFrame.top(),
                         ownerFrame.right() - ownerInside.right(),
                         ownerFrame.bottom() - ownerInside.bottom());
    QRect framed(QPoint(), window->size().grownBy(frame));
    framed.moveCenter(ownerFrame.center());
    // QWidget::move places what Qt takes for the frame, whose margins may be
    // left from an earlier showing or guessed: the inside is placed instead.
    const QPoint inside = framed.topLeft() + QPoint(frame.left(), frame.top());
    // The difference between pos and geometry is the frame offset Qt believes in, right or wrong,
    // and adding it cancels that offset. With pos at 96, geometry at 100 and the inside wanted at
    // 300, the move goes to 296 and the inside lands on 300.
    window->move(window->pos() + inside - window->geometry().topLeft());
}

QFont TitleFont(double pointSize) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

QFont SmallFont(bool bold, bool underline) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Without tracking, moves arrive only while a button is held, and hovered would not be sent
    // for a mouse merely passing over.
    setMouseTracking(true);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // The click is reported on the press, not the release, and before QLabel handles the event.
    if (event->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseMoveEvent(QMouseEvent* event) {
    emit hovered();
    QLabel::mouseMoveEvent(event);
}

PictureButton::PictureButton(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {
    // Tracking lets mouseMoveEvent switch the hover on with no button held. The caption is painted
    // by hand, so assistive tools are given it as the accessible name.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFont(SmallFont());
    setAccessibleName(caption);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setHovered(bool hovered) {
    // Every move over the button calls this; only a real change is worth a repaint.
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    const QString name =
        m_hovered ? QStringLiteral("startup/button_hover.svg") : QStringLiteral("startup/button.svg");
    // The SVG is rendered anew at the button's present size, so it stays sharp after a resize.
    painter.drawImage(frame, RenderPicture(name, frame.size()));
    painter.setPen(QColor(125, 95, 49));
    // A one-pixel outline reaches one pixel past the rectangle's width and height. Shrunk by one,
    // it stays visible: on a 100-pixel button it covers columns 0 to 99.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(frame, Qt::AlignCenter, m_caption);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DotLine));
        // The same extra pixel explains 3 against 4: the dotted line runs from column 3 to 96 of
        // 100, three pixels in on both sides.
        painter.drawRect(frame.adjusted(3, 3, -4, -4));
    }
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
    setHovered(true);
    // Taken here: passed on, the move would reach the launcher, which turns
    // the hover off again for moves over its frames.
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the button cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The picture goes back to normal before the action, which may hide the
    // window.
    setHovered(false);
    emit clicked();
}

void PictureButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        // QWidget leaves other keys unaccepted, so they can reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

void PictureButton::focusInEvent(QFocusEvent* event) {
    // paintEvent draws the dotted frame from hasFocus, so gaining and losing focus both need a
    // repaint.
    update();
    QWidget::focusInEvent(event);
}

void PictureButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace vellumo::shell
