// Vellumo: authoring tool that turns pictures into interactive web pages.
#include "modulewiring.h"
#include "shell/appstate.h"
#include "shell/frenchlanguage.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/plaintext.h"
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
    shell::InstallPlainText();
    // Only the launcher ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    WireModuleWindows();

    shell::A_Main launcher;
    launcher.Form_Load(shell::CommandLineText(QCoreApplication::arguments()));
    return app.exec();
}
