#pragma once
// The debug log "vellumo.log" beside the settings file. Entries are only
// written while the debug switch is on; callers check appState().DebugMode.

#include <QString>

#include <utility>
#include <vector>

namespace vellumo::shell {

QString DebugLogPath();

// Appends one dated entry: a line with the date and time (followed by
// headerSuffix), one line per label and value, and an empty line. A log that
// cannot be written is skipped silently.
void AppendDebugLog(const QString& headerSuffix, const std::vector<std::pair<QString, QString>>& lines);

} // namespace vellumo::shell
