// Opening an exercise project: choosing the file, the reader, and what a
// successful opening records.

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"

#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/settingsfile.h"

namespace vellumo::exercise::DD_Declarations {

bool OpenProject(ExerciseProject& p) {
    shell::AppState& state = shell::appState();
    const ExerciseServices& services = exerciseServices();

    QString path;
    bool fromStartup = false;
    if (!state.RestoreChoice.isEmpty()) {
        path = p.ProjectPath + u'/' + p.ProjectName;
    } else if (!state.StartupProjectPath.isEmpty()) {
        path = state.StartupProjectPath;
        fromStartup = true;
        state.LastProjectFile = shell::GetFileName(path);
        state.LastProjectFolder = shell::GetParentFolder(path);
        state.StartupProjectPath.clear();
    } else {
        QString fileName;
        if (!state.LastProjectFolder.isEmpty() && state.LastProjectFile.endsWith(QLatin1String("vpd"))) {
            state.DialogStartFolder = state.LastProjectFolder;
            fileName = state.LastProjectFile;
        } else {
            state.DialogStartFolder = !p.ProjectPath.isEmpty()     ? p.ProjectPath
                                      : !p.strFolderName.isEmpty() ? p.strFolderName
                                                                   : shell::DocumentsFolder();
        }
        path = services.openDialog(state.DialogStartFolder, kExerciseExtension, ProjectFileFilter(),
                                   ProjectDialogTitle(), fileName);
        if (path == QLatin1String("0")) path.clear();
    }

    // Read once, from the file the gate judges: the reader is chosen from
    // the bytes it then reads.
    if (path.isEmpty()) {
        state.ProjectLoaded = false;
    } else if (const shell::JudgedProjectFile judged = shell::ReadJudgedProjectFile(path);
               ChooseProjectReader(path, judged) == ProjectReader::Current) {
        LoadProject(p, path, judged);
    } else {
        LoadLegacyProject(p, path, judged);
    }

    if (state.ProjectLoaded && !path.isEmpty()) {
        p.ReloadSoundtrack = true;
        if (p.ImgPath.isEmpty()) p.ImgPath = shell::GetParentFolder(p.OrigImageFile);
        // The name the restore message gives, before the project's own
        // file is recorded in its place.
        const QString restoredName = state.LastProjectFile;
        RecordProjectFile(p, path);
        const QString module = QStringLiteral("Module2");
        shell::WriteIni(module, QStringLiteral("ImgPath"), p.ImgPath);
        shell::WriteIni(module, QStringLiteral("ImgFilter"), p.ImgFilter);
        ExerciseEditorView* view = p.editorView();
        if (view) view->refreshEditor();
        // The box that says the project was restored comes over a window
        // that already shows it.
        if (!state.RestoreChoice.isEmpty()) {
            if (view) view->setEditorCaption(shell::TitleWithMajor() + QStringLiteral("  - ") + path);
            shell::ShowMessage(shell::RestoredMessage(restoredName, kExerciseExtension), shell::ButtonsOk,
                               shell::IconInformation, shell::kProgramTitle);
        }
        // Only the author's changes are offered for saving: the snapshot is
        // the project as it was read and shown, not the file, which the
        // window may show otherwise (an older layout, a value it alone
        // sets).
        SnapshotShownProject(p, shell::GetFileName(path) + u'~');
        services.verifyProjectFiles(p);
        if (view) view->setEditorCaption(shell::TitleWithMajor() + QStringLiteral("  - ") + path);
    } else {
        state.ProjectLoaded = false;
        if (fromStartup) state.StartupProjectLoading = 0;
    }
    state.RestoreChoice.clear();
    return state.ProjectLoaded;
}

} // namespace vellumo::exercise::DD_Declarations
