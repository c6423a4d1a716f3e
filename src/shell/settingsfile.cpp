/*
 * Works out the path of the shared settings file on each call and reads or updates one key at a
 * time through IniFile, keeping no copy of the contents here between calls.
 */
#include "shell/settingsfile.h"

#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vellumo::shell {

using platform::IniDocument;
using platform::IniFile;

QString SettingsFolder() {
    // The generic location (not the per-application one) so that Vellumo and
    // Mutaflux find the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vellumo");
}

QString SettingsFilePath() {
    return SettingsFolder() + QStringLiteral("/Vellumo.ini");
}

bool SettingsFileExists() {
    return QFileInfo(SettingsFilePath()).isFile();
}

// A missing key becomes an empty string, so a caller cannot tell it from a key stored with an
// empty value.
QString ReadIni(const QString& section, const QString& key) {
    return IniFile(SettingsFilePath()).read().value(section, key).value_or(QString());
}

int WriteIni(const QString& section, const QString& key, const QString& value) {
    // Checked before the update begins, so a refused value leaves the file untouched.
    if (value.contains(u'\r') || value.contains(u'\n')) return 0;
    const bool ok = IniFile(SettingsFilePath()).update([&](IniDocument& doc) {
        if (value == QLatin1String("0&"))
            doc.removeKey(section, key);
        else
            doc.setValue(section, key, value);
    });
    return ok ? 1 : 0;
}

} // namespace vellumo::shell
