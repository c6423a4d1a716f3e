#pragma once
// The keyboard goes back to the program once one of its dialogs or editors
// closes: the window manager does not always hand it back (some never do),
// and then the shortcuts of the window below would reach nothing until the
// author clicks it, while its menus still answer the mouse.

class QWidget;

namespace vellumo::shell {

// From now on, each time a dialog closes and leaves no window of the
// program active, the modal window still open takes the keyboard back, or
// else window when it is shown and enabled.
void TakeKeyboardBackAfterDialogs(QWidget* window);

} // namespace vellumo::shell
