// Vellumo: authoring tool that turns pictures into interactive web pages.
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/editor/ui/projectdialogs.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "presentation/editor/ui/CT_Main.h"
#include "shell/appstate.h"
#include "shell/frenchlanguage.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>

using namespace vellumo;

int main(int argc, char** argv) {
    // A second start ends here, silently, before any window exists.
    shell::SingleInstance instance;
    if (!instance.acquire()) return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(shell::kProgramTitle);
    QApplication::setWindowIcon(shell::ProgramIcon());
    shell::InstallFrenchLanguage();
    shell::InstallMessageBoxes();
    // Only the launcher ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
    exercise::InstallProjectDialogs();
    exercise::InstallObjectSeams(exercise::DD_Main::seams());
    shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new exercise::DD_Main(); });
    exercise::placement::InstallPlacementEditor();

    shell::A_Main launcher;
    launcher.Form_Load(shell::CommandLineText(QCoreApplication::arguments()));
    return app.exec();
}
