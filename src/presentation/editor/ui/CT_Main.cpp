#include "presentation/editor/ui/CT_Main.h"

#include "shell/appstate.h"
#include "shell/ui/Util_Stock.h"

#include <QLabel>
#include <QStatusBar>

namespace vellumo::presentation {

CT_Main::CT_Main() : ModuleWindowPlaceholder(1, QStringLiteral("Présentation")) {
    loadStartupProject();
    // The two status-bar panels that carry pictures.
    for (int index : {10, 37}) {
        auto* panel = new QLabel(this);
        panel->setPixmap(shell::Util_Stock::instance().PicMenu(index).pixmap(16, 16));
        statusBar()->addPermanentWidget(panel);
    }
    shell::appState().SkipParametersCancelQuestion = true;
}

} // namespace vellumo::presentation
