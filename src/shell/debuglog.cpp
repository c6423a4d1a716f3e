/*
 * Builds a whole entry in memory, converts it to the ANSI encoding and appends it to the log in
 * one write.
 */
#include "shell/debuglog.h"

#include "platform/ansi.h"
#include "shell/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace vellumo::shell {

QString DebugLogPath() {
    return SettingsFolder() + QStringLiteral("/vellumo.log");
}

void AppendDebugLog(const QString& headerSuffix, const std::vector<std::pair<QString, QString>>& lines) {
    // Opening for append creates a missing file but not a missing folder.
    QDir().mkpath(SettingsFolder());
    QFile log(DebugLogPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString stamp = QLocale::system().toString(QDateTime::currentDateTime(),
                                                     QStringLiteral("dddd dd MMMM yyyy, HH:mm:ss"));
    // The file is opened without QIODevice::Text, so line ends are written exactly as given here.
    QString text = stamp + headerSuffix + QStringLiteral("\r\n");
    for (const auto& [label, value] : lines)
        text += label + value + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    log.write(platform::toAnsi(text));
}

} // namespace vellumo::shell
