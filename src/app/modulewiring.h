#pragma once
// The module windows and the work their windows leave to other parts of the
// program, wired once for the program and for the drivers that run its
// windows as it does.

#include "exercise/editor/ui/DD_Main.h"
#include "exercise/editor/ui/projectdialogs.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "presentation/editor/ui/CT_Main.h"
#include "shell/appstate.h"
#include "shell/frenchlanguage.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/plaintext.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>

namespace vellumo {

inline void WireModuleWindows() {
    shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
    exercise::InstallProjectDialogs();
    exercise::InstallObjectSeams(exercise::DD_Main::seams());
    shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new exercise::DD_Main(); });
    exercise::placement::InstallPlacementEditor();
}

// Everything the program sets up between its application object and its
// launcher; the drivers that start as the program does call it too.
inline void SetUpProgram() {
    QApplication::setApplicationName(shell::kProgramTitle);
    QApplication::setWindowIcon(shell::ProgramIcon());
    shell::InstallFrenchLanguage();
    shell::InstallMessageBoxes();
    shell::InstallPlainText();
    // Only the launcher ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    WireModuleWindows();
}

} // namespace vellumo
