#pragma once
// The real message and input boxes behind ShowMessage and ShowPrompt, and
// the few things the windows need to call them.

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace vellumo::shell {

// Makes ShowMessage and ShowPrompt open Util_MessageBox and Util_PromptBox.
// Each program calls it once at start, after creating its QApplication.
void InstallMessageBoxes();

// The rectangle a box centres itself on: the frame of the widget's window in
// screen pixels, or the empty rectangle (centre on the screen) for nullptr.
QRect CallerRect(const QWidget* widget);

// The picture of message icon 1 (information), 2 (question), 3 (exclamation)
// or 4 (critical) at the given size; a null picture for any other number.
QPixmap BoxIcon(int icon, QSize size);

// The window a box opened now should stay above: the open modal window, else
// the active window; nullptr when the program has none or when that window
// is the splash, which never owns a box.
QWidget* BoxParent();

// How much taller than its inside a decorated window is, read from a shown
// window; 0 when it cannot be read.
int WindowFrameHeight(const QWidget* window);

// The rectangle to centre on: the caller's, or the screen's when it is empty.
QRect OwnerRect(const QRect& caller);

// Parts the boxes share. A fixed dialog window with a close box and no
// minimise or maximise box.
Qt::WindowFlags BoxWindowFlags();
// The prompt label "lblPrompt", sized to its text; CR LF breaks lines and
// markup is shown as typed.
QLabel* AddPromptLabel(QWidget* box, const QString& prompt);
// The icon picture at its designed place (240, 240 twips).
QLabel* AddIconLabel(QWidget* box, int icon, QSize size, const QString& name);

} // namespace vellumo::shell
