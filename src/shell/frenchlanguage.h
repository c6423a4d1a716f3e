#pragma once
// The program speaks French whatever the machine's language: numbers, sizes,
// dates and type names in French, and Qt's own windows (file and colour
// dialogs) in French.

namespace vellumo::shell {

// Makes French the locale of every QLocale the program makes from now on and
// installs Qt's French texts, with the few that Qt's French file lacks.
// Each program calls it once at start, after creating its QApplication; a
// second call does nothing.
void InstallFrenchLanguage();

} // namespace vellumo::shell
