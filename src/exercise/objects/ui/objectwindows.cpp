/*
 * Builds the callbacks through which the object and soundtrack commands open their windows over
 * the exercise window, and runs the media picker for them. The callbacks capture the project by
 * reference and the window and panel as bare pointers, so these must outlive the returned structs.
 * Each picker call ends in RunExercisePicker, which stores the choice first and then applies the
 * effects the storing reports.
 */
#include "exercise/objects/ui/objectwindows.h"

#include "exercise/objects/textobject.h"
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/objects/ui/soundtrackpanel.h"
#include "exercise/project/exercisemedia.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/ui/modulewindows.h"

#include <utility>

namespace vellumo::exercise {

ObjectDialogs MakeObjectDialogs(ExerciseProject& project, QWidget* window) {
    ObjectDialogs d;
    d.textDialog = [&project, window] {
        CT_ObjText dialog(project, window);
        dialog.exec();
    };
    d.mediaDialog = [&project, window] {
        DD_ObjMedia dialog(project, window);
        // Called while dialog.exec() below is still running, so the reference to the local dialog
        // holds.
        dialog.onPreview = [&project, window, &dialog] {
            RunExercisePicker(project, kEditedMobileMedia, &dialog);
            dialog.reloadName();
            if (!shell::appState().ConversionRequest.isEmpty())
                media::ShowConverterWindow(window, shell::ExerciseModule);
        };
        dialog.exec();
    };
    d.mediaPicker = [&project, window] { RunExercisePicker(project, kNewMobileMedia, window); };
    // std::exchange empties the list as it hands it over, so the next check starts with none.
    d.formatCheck = [&project, window](const QString& name, const QStringList& copied) {
        // What the media object's "Valider" left out beside its file is told once.
        media::Pr_MediaInfo info(name, project.strFolderName, copied, window,
                                 project.FileGate.heldWorkFolder(project.strFolderName).path(),
                                 std::exchange(LeftOutBeside(), {}), FormatsInMedia(project, name));
        info.exec();
    };
    d.converter = [window] { media::ShowConverterWindow(window, shell::ExerciseModule); };
    return d;
}

void RunExercisePicker(ExerciseProject& project, int mode, QWidget* window, SoundtrackPanel* player) {
    media::Pr_MediaFile picker(ExerciseMediaTarget(project, mode), media::MakeQtPlayer(nullptr), window);
    picker.exec();
    const ExerciseMediaEffect effect =
        StoreExerciseMedia(project, mode, picker.chosenPath(), picker.result());
    // Only the soundtrack hook passes a player; the pickers for movable objects leave it null.
    if (effect.closeSoundPlayer && player) player->closeSound();
    if (effect.refreshEditor) RefreshEditor(project);
}

SoundtrackHooks MakeSoundtrackHooks(ExerciseProject& project, QWidget* window, SoundtrackPanel* panel) {
    SoundtrackHooks h;
    h.closePlayer = [panel] {
        if (panel) panel->closeSound();
    };
    h.stopPlayer = [panel] {
        if (panel) panel->stopSound();
    };
    // The picker is not taken from these dialogs: the soundtrack needs its own mode, and the panel
    // whose sound may have to be closed.
    const ObjectDialogs dialogs = MakeObjectDialogs(project, window);
    h.formatCheck = dialogs.formatCheck;
    h.converter = dialogs.converter;
    h.mediaPicker = [&project, window, panel] {
        RunExercisePicker(project, kSoundtrackMedia, window, panel);
    };
    return h;
}

} // namespace vellumo::exercise
