#pragma once
// The decisions of the program's start: which module a command line opens,
// whether the debug switch is on, when the splash hands over to the chosen
// window, and whether the splash may close. The windows act on them; the
// decisions themselves are plain functions so they can be tested alone.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vellumo::shell {

struct AppState;

enum StartupModuleValue {
    StartupUndecided = -1,
    StartupLauncher = 0,
    StartupPresentation = 1,
    StartupExercise = 2
};

// The whole text after the program's name: the arguments joined by blanks,
// nothing trimmed.
QString CommandLineText(const QStringList& arguments);

struct StartupRoute {
    int module = StartupLauncher; // 0 launcher, 1 presentation, 2 exercise
    // The command line ("" when it was empty); a relative name is joined to
    // the current folder.
    QString projectPath;
};

// Chooses the module by the command line's extension, compared in lower
// case: presentation projects ("vpb", "vkb") go to the presentation module,
// exercise projects ("vpd", "vkd") to the exercise module, anything else to
// the launcher with the path left pending for the first module window.
StartupRoute RouteCommandLine(const QString& commandLine);

// The value of key "ModeDebug" of section "Debug" turns the debug log on
// only when it reads as the number 1 (" 1" and "1.0" do, "01" too).
bool DebugSwitchOn(const QString& value);

// The splash's hand-over timer, one tick per second. The hand-over comes at
// the fifth tick at the earliest, once the start-up project has finished
// opening and the start-up module is decided.
class HandOver {
public:
    enum Step { Wait, ShowLauncher, ShowPresentation, ShowExercise };

    // Counts one tick. On the hand-over tick, ends the start-up
    // (StartupInProgress off) and says which window to show; later ticks
    // say Wait. elapsedMs is the time since the splash was made: the
    // seconds in which the timer could not tick, while the start-up project
    // held the window's thread, count as ticks too, so that the opening runs
    // within the splash's five seconds instead of after them.
    Step tick(AppState& state, qint64 elapsedMs = 0);
    int ticks() const { return m_ticks; }
    bool done() const { return m_done; }

private:
    int m_ticks = 0;
    bool m_done = false;
};

// The splash refuses to close while the start-up runs or its project opens.
bool SplashMayClose(const AppState& state);

// The critical message shown once when the picture encoder library cannot be
// loaded, with the library's file name.
QString EncoderLibraryFailureText(const QString& libraryFileName);
QString EncoderLibraryFailureTitle();

} // namespace vellumo::shell
