#include "shell/startup.h"

#include "shell/appstate.h"
#include "shell/paths.h"

#include <QDir>

#include <algorithm>

namespace vellumo::shell {

QString CommandLineText(const QStringList& arguments) {
    return arguments.mid(1).join(u' ');
}

StartupRoute RouteCommandLine(const QString& commandLine) {
    StartupRoute route;
    if (commandLine.isEmpty()) return route;
    // Made whole here, against the folder the program was started in: every
    // later use of the project's path (its save, its backups, a restore, its
    // page, a move) needs the file's own folder, which a bare name does not
    // give. Joined, never cleaned: the name is opened where the system
    // would open it.
    route.projectPath =
        QDir::isRelativePath(commandLine) ? QDir::currentPath() + u'/' + commandLine : commandLine;
    const QString ext = GetFileExtension(commandLine);
    if (ext == QLatin1String("vpb") || ext == QLatin1String("vkb"))
        route.module = StartupPresentation;
    else if (ext == QLatin1String("vpd") || ext == QLatin1String("vkd"))
        route.module = StartupExercise;
    return route;
}

bool DebugSwitchOn(const QString& value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok && number == 1.0;
}

HandOver::Step HandOver::tick(AppState& state, qint64 elapsedMs) {
    m_ticks = std::max(m_ticks + 1, static_cast<int>(elapsedMs / 1000));
    if (m_done || m_ticks < 5 || state.StartupProjectLoading != 0 || state.StartupModule == StartupUndecided)
        return Wait;
    m_done = true;
    state.StartupInProgress = false;
    switch (state.StartupModule) {
    case StartupPresentation:
        return ShowPresentation;
    case StartupExercise:
        return ShowExercise;
    default:
        return ShowLauncher;
    }
}

bool SplashMayClose(const AppState& state) {
    return state.StartupProjectLoading == 0 && !state.StartupInProgress;
}

QString EncoderLibraryFailureText(const QString& libraryFileName) {
    return QStringLiteral(
               "La bibiliothèque %1\r\nne peut pas être chargée.\r\n\r\nL'enregistrement des images\r\n"
               "au format .png est impossible.")
        .arg(libraryFileName);
}

QString EncoderLibraryFailureTitle() {
    return kProgramTitle + QStringLiteral(" - Erreur");
}

} // namespace vellumo::shell
