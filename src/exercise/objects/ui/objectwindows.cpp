#include "exercise/objects/ui/objectwindows.h"

#include "exercise/objects/textobject.h"
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/objects/ui/soundtrackpanel.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/paths.h"
#include "shell/ui/modulewindows.h"

namespace vellumo::exercise {

ObjectDialogs MakeObjectDialogs(ExerciseProject& project, QWidget* window) {
    ObjectDialogs d;
    d.textDialog = [&project, window] {
        CT_ObjText dialog(project, window);
        dialog.exec();
    };
    d.mediaDialog = [&project, window] {
        DD_ObjMedia dialog(project, window);
        dialog.onPreview = [&project, window, &dialog] {
            RunExercisePicker(project, 4, &dialog);
            dialog.reloadName();
            if (!shell::appState().ConversionRequest.isEmpty())
                media::ShowConverterWindow(window, shell::ExerciseModule);
        };
        dialog.exec();
    };
    d.mediaPicker = [&project, window] { RunExercisePicker(project, 3, window); };
    d.formatCheck = [&project, window](const QString& name, const QStringList& copied) {
        media::Pr_MediaInfo info(name, project.strFolderName, copied, window);
        info.exec();
    };
    d.converter = [window] { media::ShowConverterWindow(window, shell::ExerciseModule); };
    return d;
}

void RunExercisePicker(ExerciseProject& project, int mode, QWidget* window) {
    const int row = project.EditedObjectIndex[0];
    const bool edited = mode == 4 && row >= 0 && row < project.MobileObjects.size();
    if ((mode == 4 && !edited) || (mode == 3 && project.MobileObjects.isFull())) return;
    media::AttachRequest target;
    target.mode = mode;
    target.earlier = mode == 2 ? project.AudioFile : edited ? project.MobileObjects[row].File : QString();
    target.workFolder = project.strFolderName;
    for (int i = 0; i < project.MobileObjects.size(); ++i)
        if (i != row || mode != 4) target.stillUsed << project.MobileObjects[i].File;
    media::Pr_MediaFile picker(target, media::MakeQtPlayer(nullptr), window);
    picker.exec();
    const media::AttachResult& result = picker.result();
    if (!result.attached) return;
    const QString chosen = picker.chosenPath();
    const QString shown = result.name.left(result.name.lastIndexOf(u'.'));
    if (mode == 2) {
        project.AudioFileOrig = chosen;
        project.AudioFile = result.name;
        project.ReloadSoundtrack = shell::GetFileExtension(result.name) == u"mp3";
    } else if (mode == 3) {
        project.MobileObjects.append({chosen, result.name, shown});
    } else {
        project.MobileObjects[row] = {chosen, result.name, shown};
    }
    project.MediaPath = shell::GetParentFolder(chosen);
    project.MediaFilter = shell::GetFileExtension(result.name);
    RefreshEditor(project);
}

SoundtrackHooks MakeSoundtrackHooks(ExerciseProject& project, QWidget* window, SoundtrackPanel* panel) {
    SoundtrackHooks h;
    h.closePlayer = [panel] {
        if (panel) panel->closeSound();
    };
    h.stopPlayer = [panel] {
        if (panel) panel->stopSound();
    };
    const ObjectDialogs dialogs = MakeObjectDialogs(project, window);
    h.formatCheck = dialogs.formatCheck;
    h.converter = dialogs.converter;
    h.mediaPicker = [&project, window] { RunExercisePicker(project, 2, window); };
    return h;
}

} // namespace vellumo::exercise
