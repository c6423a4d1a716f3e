/*
 * Fills the dialog slots of the shared service record; AddPictureObject and ChooseObjectFile call
 * the open one.
 */
#include "exercise/editor/ui/projectdialogs.h"

#include "exercise/project/exerciseservices.h"
#include "shell/ui/dialogs.h"

namespace vellumo::exercise {

void InstallProjectDialogs() {
    ExerciseServices& services = exerciseServices();
    services.openDialog = &shell::ShowOpenDialog;
    services.saveDialog = &shell::ShowSaveDialog;
}

} // namespace vellumo::exercise
