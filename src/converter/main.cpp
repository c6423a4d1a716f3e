// Mutaflux: works off the media conversion wait list of Vellumo.
#include "media/ui/frmConvert.h"
#include "platform/filewrite.h"
#include "shell/frenchlanguage.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/plaintext.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mutaflux"));
    QApplication::setWindowIcon(vellumo::shell::ProgramIcon());
    vellumo::shell::InstallFrenchLanguage();
    vellumo::shell::InstallMessageBoxes();
    vellumo::shell::InstallPlainText();
    // What a converter killed earlier left (its private folder, its partial
    // outputs beside the files it converted), as it recorded them: removed
    // on a thread of its own, the window never waiting for it.
    const vellumo::platform::TemporariesCleanup cleanup;
    vellumo::media::frmConvert window;
    if (!window.Start()) return 0;
    return app.exec();
}
