#pragma once
// Text-level pieces of the RTF converter: trimming, cutting groups out,
// reading the colour and font tables, the "\'" escapes, numbers after control
// words and the escaping of text and colours in the HTML written.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vellumo::presentation::rtftext {

bool isBrace(QChar c);
// The characters that end a token: backslash and braces.
bool isTokenEnd(QChar c);
bool isDigit(QChar c);

// Spaces once from both ends, then CR and LF from both ends until none is
// left there.
QStringView TrimLineBreaks(QStringView text);
QStringView trimSpaces(QStringView text);

// Cuts the group around the control word at pos out of text and returns it;
// wordPos receives the word's position inside the group. The text's last
// character is never taken, and a group opening at the text's first
// character leaves that brace in the text. Each CR LF CR LF left in the text
// becomes one CR LF.
QString ExtractGroup(QString& text, qsizetype pos, qsizetype& wordPos);

// The colour table of a "\colortbl" group: one "RRGGBB" per RTF colour from
// number 1 on (the automatic colour is skipped). Empty without a ";}" end.
QStringList ReadColorTable(QStringView group, qsizetype wordPos);
// The font names of a "\fonttbl" group, numbered from 0 without gaps, ready
// for a face attribute. Empty without a ";}}" end.
QStringList ReadFontTable(QStringView group, qsizetype wordPos);

// The number after a control word's first letters ("\cf" 2), taken to the
// nearest integer (halves to even); nothing when the rest is not a number.
std::optional<qint64> numberAfter(QStringView word, qsizetype letters);

// What a "\'" escape with these two hex digits stands for in the page.
QString escapedCharacter(QStringView key);

// Removes the quotation marks around "#RRGGBB" after "font color=".
QString UnquoteColors(const QString& html);

// Text of the RTF is text to the reader, not markup: its "<", ">" and "&"
// are written as entities.
void appendEscaped(QString& out, QStringView text);
// As appendEscaped, but the picture tags that the text editor types into a
// text stay markup, so the page shows the picture.
void appendTextEscaped(QString& out, QStringView text);
bool needsEscaping(QStringView text);

} // namespace vellumo::presentation::rtftext
