#pragma once
// The settings file "Vellumo.ini" that both programs share, in the per-user
// configuration folder. Every other part of the program goes through these
// two calls and never opens the file itself.

#include <QString>

namespace vellumo::shell {

// Folder holding the settings file and the debug log ($XDG_CONFIG_HOME/Vellumo).
QString SettingsFolder();
QString SettingsFilePath();
bool SettingsFileExists();

// The key's value, or "" when the file, section or key is missing.
QString ReadIni(const QString& section, const QString& key);
// The value "0&" deletes the key. A value holding CR or LF is refused (it
// would split into two lines of the file). Returns non-zero on success.
int WriteIni(const QString& section, const QString& key, const QString& value);

} // namespace vellumo::shell
