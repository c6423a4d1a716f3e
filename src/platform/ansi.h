#pragma once
// The one place where text crosses between Qt strings and the one-byte
// Windows-1252 ("ANSI") text that project files, zone files, the settings
// file and generated pages are stored in.

#include <QByteArray>
#include <QString>

namespace vellumo::platform {

// A character the code page cannot hold becomes '?'. The five byte values
// that Windows-1252 leaves undefined map to the C1 controls of the same
// number, so any byte sequence survives fromAnsi followed by toAnsi.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// Code of one character in the code page, or -1 when it has none.
int ansiCode(QChar c);
QChar ansiChar(unsigned char code);

// True when the code page holds every character of text: it comes back
// whole from toAnsi followed by fromAnsi.
bool isAnsiText(const QString& text);
// text in plain ASCII letters: a letter loses its marks ("ř" gives "r"), the
// letters that have no plain form of their own take their usual spelling
// ("Ł" gives "L", "ß" gives "ss", "œ" gives "oe"), and anything else outside
// ASCII becomes '_'.
QString asciiTransliterated(const QString& text);

} // namespace vellumo::platform
