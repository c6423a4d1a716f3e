#pragma once
// Texts of a project are never rich text. A label guesses rich text from
// its string, and its rich-text reader loads every picture an <img> of it
// names: a title of a received project could show any picture of this
// computer. The windows that show texts of a project make their labels plain.

class QWidget;

namespace vellumo::shell {

// Every label in root (root included) that was not made rich text on
// purpose shows its text as plain text, now and after any later setText.
void MakeLabelsPlainText(QWidget* root);

} // namespace vellumo::shell
