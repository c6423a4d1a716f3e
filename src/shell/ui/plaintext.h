#pragma once
// Every text the program shows is plain text unless the program marks the
// widget as showing formatted text it wrote itself. A label guesses rich
// text from its string, and the rich-text reader loads every picture an
// <img> of it names: a zone title, a file name or a folder name of a
// received project could otherwise draw any picture of this computer. One
// rule over the whole program decides it, so a new window, a tooltip or a
// box is plain without anyone thinking of it. No text document loads a
// resource its text names (a picture, a style sheet), whatever widget shows
// it.

class QWidget;

namespace vellumo::shell {

// Installs the rule on the application: from then on every label (message
// boxes, tooltips and Qt's own dialogs included) shows its text as plain
// text, and every text box takes what is typed, pasted or dropped as plain
// text, unless marked below. Each program calls it once at start, after
// creating its QApplication; a second call does nothing.
void InstallPlainText();

// Marks a widget as showing formatted text the program wrote itself (the
// introduction, the rich-text editor's box): the rule leaves it as it is,
// and a label so marked reads its text as rich text. Never for a widget
// that shows a text of a project or a name it gives.
void MarkOwnFormattedText(QWidget* widget);
bool IsOwnFormattedText(const QWidget* widget);

} // namespace vellumo::shell
