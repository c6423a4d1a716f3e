#pragma once
// What the exercise project operations need from outside the core: the file
// dialogs, the clock, the program folder and the working-tree steps of
// opening. The window layer installs the real ones; tests install their own.

#include "shell/filedialogs.h"
#include "shell/heldfolder.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vellumo::exercise {

class ExerciseProject;

struct ExerciseServices {
    shell::OpenDialogFunction openDialog;
    shell::SaveDialogFunction saveDialog;
    std::function<QDateTime()> clock;
    // The folder the program runs from ("" asks Qt).
    QString programFolder;
    // Makes the working folder's sub-folders before files are copied into it.
    std::function<void(ExerciseProject&)> createProjectFolders;
    // Checks the working folder after an opening; ends the start-up loading.
    std::function<void(ExerciseProject&)> verifyProjectFiles;
    // Whether reading a project makes its working-folder copies again (tools
    // that only look into a file turn it off).
    bool restoreWorkCopies = true;
};

// The services in use. Until something is installed: dialogs that cancel,
// the system clock, and the working-tree steps of exercisetree.h.
ExerciseServices& exerciseServices();
// Puts the defaults back.
void ResetExerciseServices();

// Installs services for the lifetime of this object (tests, drivers).
class ScopedExerciseServices {
public:
    explicit ScopedExerciseServices(ExerciseServices services) { exerciseServices() = std::move(services); }
    ~ScopedExerciseServices() { ResetExerciseServices(); }
    ScopedExerciseServices(const ScopedExerciseServices&) = delete;
    ScopedExerciseServices& operator=(const ScopedExerciseServices&) = delete;
};

// Default steps, usable by installed services too.
void MakeProjectSubfolders(const ExerciseProject& project);
QString ProgramFolder();

// The folder name ("img", "media") of the project's working folder as its
// gate holds it, made first (MakeProjectSubfolders) when missing: every
// copy, write and delete there acts in it. Invalid when it cannot be held
// (a link or a file there, a working folder that could not be made, or one
// that is not the project's own); *refusal then says why, for the author.
shell::HeldFolder HeldWorkSubfolder(const ExerciseProject& project, const QString& name,
                                    QString* refusal = nullptr);

} // namespace vellumo::exercise
