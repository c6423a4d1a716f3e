#pragma once
// Opening, saving and verifying a presentation project: the orchestration
// between the project, its file, the settings file and the working folder.
// The file dialogs, the clock and the program folder come in through
// ProjectIoServices so that tests script them; questions and reports go
// through the message seam; the window follows through the project's
// PresentationEditorView.

#include "presentation/project/presentationproject.h"
#include "shell/filedialogs.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vellumo::presentation {

struct ProjectIoServices {
    shell::OpenDialogFunction openDialog;
    shell::SaveDialogFunction saveDialog;
    std::function<QDateTime()> now;
    // Folder of the fixed files copied into a working folder; "" = the
    // program's folder (then its "elements" folder for what is not there).
    QString programFolder;
};

// The filter and title of the project open and save dialogs.
QString ProjectDialogFilter();
QString ProjectDialogTitle();

// The caption of the window showing a project saved or opened at path.
QString ProjectCaption(const QString& path);

// Opens a project: the restored version, the start-up project or the open
// dialog's choice. Returns whether a project was read.
bool OpenProject(PresentationProject& project, const ProjectIoServices& services);

enum class SaveOutcome { Saved, Refused, Cancelled, Failed };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    QString path;    // the file written (or that could not be)
    QString message; // what the author was told of a failure
};
// Saves the project; mode -1 in place when it can, 0 always asks the name.
// A missing page setting refuses (its message shown), a cancelled dialog
// cancels; a failed copy or write is reported and leaves the old file as it
// was.
SaveResult SaveProject(PresentationProject& project, int mode, const ProjectIoServices& services);
// Whether SaveProject in that mode shows the save dialog before anything is
// written (a project without its own file, mode 0, or parameters not saved
// yet): what the save commands may say before it runs.
bool SaveAsksForName(const PresentationProject& project, int mode);

// Checks, after an opening, that the project's pictures are in its working
// folder, offers the project file's folder when they are all there instead,
// makes the folder tree and rebuilds what it can.
void VerifyProjectFiles(PresentationProject& project, const ProjectIoServices& services);

// The working folder's img, media and bak folders and the fixed files.
void CreateProjectFolders(const PresentationProject& project, const ProjectIoServices& services);

} // namespace vellumo::presentation
