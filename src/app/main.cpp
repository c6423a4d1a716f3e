// Vellumo: authoring tool that turns pictures into interactive web pages.
#include "modulewiring.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"

#include <QApplication>

using namespace vellumo;

int main(int argc, char** argv) {
    // A second start ends here, silently, before any window exists.
    shell::SingleInstance instance;
    if (!instance.acquire()) return 0;

    QApplication app(argc, argv);
    SetUpProgram();

    shell::A_Main launcher;
    launcher.Form_Load(shell::CommandLineText(QCoreApplication::arguments()));
    return app.exec();
}
