/*
 * Builds display text from the version constants.
 */
#include "shell/programinfo.h"

#include "shell/appstate.h"

namespace vellumo::shell {

QString VersionLine() {
    // Field widths are minimums, so a minor of 123 would print all three digits.
    return QStringLiteral("Version %1.%2.%3")
        .arg(kVersionMajor)
        .arg(kVersionMinor, 2, 10, QLatin1Char('0'))
        .arg(kVersionRevision, 4, 10, QLatin1Char('0'));
}

QString TitleWithMajor() {
    return kProgramTitle + u' ' + QString::number(kVersionMajor);
}

} // namespace vellumo::shell
