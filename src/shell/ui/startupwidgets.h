#pragma once
// Small pieces the start-up windows are made of: their pictures (SVG drawn
// for the program, rendered at the size asked), the picture shaped for a
// borderless window, a label that reacts to clicks and hovering, and the
// picture buttons of the launcher.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace vellumo::shell {

// "startup/logo.svg", "stock/zone-create.svg", ... rendered with smooth
// edges on a transparent picture; a null picture when the name is unknown.
QImage RenderPicture(const QString& name, const QSize& size);
QIcon PictureIcon(const QString& name);
// The program's icon (the logo), for every window.
QIcon ProgramIcon();

// The picture of a shaped window: the background picture with the logo drawn
// into the rectangle of its seal, on a key colour outside the shape. Edges are
// made hard so the window's region follows the drawing without a halo.
QImage ShapedWindowPicture(const QString& background, const QSize& size, const QRect& logoRect);

// The window's place when centred on the primary screen.
QPoint CentredOnScreen(const QSize& size);

// The available area of the screen that holds most of rect (the primary
// screen's when none does); empty without a screen.
QRect AvailableScreenArea(const QRect& rect);
// The window's frame margins as the platform gives them, or, before a
// window manager has framed it, the title bar and a thin border.
QMargins FrameMarginsOf(QWidget* window);
// The window's frame on the screen, with the margins the platform reads now
// (the window manager's, once it has framed the window). QWidget's own
// frameGeometry keeps the margins it last took until the window next moves
// or is resized, which never happens when the manager frames a window where
// it stands.
QRect FrameOnScreen(const QWidget* window);
// The width a framed window needs for its whole title in a window manager's
// title bar: the title in bold type beside the window's icon and buttons.
int TitleBarWidth(const QWidget* window);
// Widens a window narrower than TitleBarWidth to it; a window of fixed size
// keeps a fixed width.
void FitWidthToTitle(QWidget* window);
// Where a window whose frame would start at topLeft goes so that the frame
// lies inside the screen's available area; the window is neither created
// nor moved.
QPoint InsideScreen(QWidget* window, const QPoint& topLeft);
// Moves a top-level window so that its frame, placed at topLeft, lies inside
// the available area of the screen it is on (the primary screen when none);
// a window larger than that area is made smaller when it may be resized.
void PlaceInsideScreen(QWidget* window, const QPoint& topLeft);
// The same with the frame centred on a rectangle (an owner window).
void CentreInsideScreen(QWidget* window, const QRect& owner);
// Centres window's frame on owner's frame as window is shown, before the
// window manager frames it: the manager keeps the window's inside where it
// is placed, and the frame comes around it as owner's did.
void CentreOnOwnerAsShown(QWidget* window, const QWidget* owner);

// Gives a text label its font and colour, places it and sizes it to its
// text; returns it.
template <typename Label>
Label* PlaceLabel(Label* label, const QPoint& at, const QFont& font, const QColor& colour) {
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    return label;
}

// The fonts of the start-up windows, in the families the designs name.
QFont TitleFont(double pointSize);
QFont SmallFont(bool bold = false, bool underline = false);

// A text label that reports clicks and the mouse moving over it.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();
    void hovered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A launcher button: a stretched picture with a single border and its
// caption centred over it; the hovered picture while the mouse is over it.
class PictureButton : public QWidget {
    Q_OBJECT
public:
    PictureButton(const QString& caption, QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Reached with Tab, pressed with Space or Enter, as any button.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_caption;
    bool m_hovered = false;
};

} // namespace vellumo::shell
