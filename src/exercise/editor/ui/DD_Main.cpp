#include "exercise/editor/ui/DD_Main.h"

#include "shell/appstate.h"

namespace vellumo::exercise {

DD_Main::DD_Main() : ModuleWindowPlaceholder(2, QStringLiteral("Exercice")) {
    shell::appState().ExercisePageWidth = 700;
    loadStartupProject();
}

} // namespace vellumo::exercise
