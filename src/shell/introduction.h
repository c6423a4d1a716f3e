#pragma once
// What the introduction box of a module shows: its description, the credit
// and link of the script its pages use, its footer, and the introduction
// text file with the checksum that lets the box show only the text we ship.

#include <QByteArray>
#include <QString>

namespace vellumo::shell {

// The checksum of a text as a decimal number (its characters taken as their
// Windows-1252 codes). "1" followed by the scale's zeros for an empty text.
QString TextChecksum(const QString& text);
// True when the text's checksum is the expected decimal text.
bool CheckString(const QString& text, const QString& expected);

// "readme1.rtf" or "readme2.rtf", read from the program's folder.
QString IntroductionFileName(int module);
// The checksum of the introduction file we ship for the module.
QString ExpectedIntroductionChecksum(int module);
// The folder the introduction files are read from: the program's own folder
// unless set otherwise (tests).
QString IntroductionFolder();
void SetIntroductionFolder(const QString& folder);
// The module's introduction file, read whole, when it exists and its
// checksum is the one we ship; empty otherwise.
QByteArray ReadIntroduction(int module);

// The three lines of the module's description, joined by a carriage return;
// the exercise module quotes its page width.
QString ModuleDescription(int module, int exercisePageWidth);
// Web address of the published script the module's pages use; "" when the
// pages use only scripts of our own.
QString ModuleScriptLink(int module);

// The two-line footer note inviting suggestions by e-mail.
QString FooterNoteFirstLine();
QString FooterNoteSecondLine();

} // namespace vellumo::shell
