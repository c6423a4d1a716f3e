#pragma once
// Where the message box and the input box put their window and buttons: the
// window is laid out around its prompt label, given minimum sizes, and
// centred on the rectangle of the window that asks. The arithmetic is done in
// twips like the boxes' design, and taken in and given back in pixels.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vellumo::shell {

struct BoxGeometry {
    QRect frame;                // the window's outer rectangle on the screen
    QSize client;               // the window's inside
    QPoint label;               // the prompt label, client coordinates
    std::vector<QRect> buttons; // client coordinates, left to right
    QRect input;                // the input box's text field
};

// label: the size the prompt text needs. frameHeight: the height the title
// bar and frame add to a window (0 when unknown). owner: the asking window's
// frame, screen pixels. buttons: the button set 1, 2 or 3; any other value
// places no button.
BoxGeometry LayoutMessageBox(QSize label, int frameHeight, int buttons, const QRect& owner);
BoxGeometry LayoutPromptBox(QSize label, int frameHeight, const QRect& owner);

// A window's outer rectangle moved, and cut to the area's size when larger,
// so it lies wholly inside area (a screen's available part); unchanged when
// it already does or when area is empty.
QRect KeptInside(const QRect& frame, const QRect& area);

} // namespace vellumo::shell
