#pragma once
// The project commands of the exercise window (load, reset, save, save as,
// restore) as short sequences of project operations. Each step is a
// replaceable function so the order can be checked without a window.

#include "exercise/project/exerciseproject.h"

#include <functional>

namespace vellumo::exercise {

struct ProjectCommandSteps {
    // INT_TestConditions of the window: reports the first missing setting.
    std::function<bool()> testConditions;
    // Asks a question with the buttons of shell/messages.h; returns the answer.
    std::function<int(const QString& question, int buttons)> ask;
    std::function<bool()> projectUnchanged;
    std::function<bool()> openProject;
    std::function<void()> readFields;
    // INT_SaveProject: -1 writes again to the project's own file, 0 asks.
    std::function<bool(int mode)> saveProject;
    // The full backup archive of the project as it now is on disk.
    std::function<void()> makeArchive;
    std::function<void()> resetProject;
    std::function<void()> refresh;
    // Shows the restore window; keepChanges is to be asked before a
    // version replaces the open project.
    std::function<void(std::function<bool()> keepChanges)> openRestoreWindow;

    // The real operations on project (the window supplies testConditions
    // and openRestoreWindow).
    static ProjectCommandSteps Defaults(ExerciseProject& project);
};

// The full-backup question of every save, asked before the save: the
// project "va être enregistré" while the save still has to ask for a name,
// and "est enregistré" only when it goes ahead without a dialog.
QString FullBackupQuestion(bool asksForName);

class ExerciseProjectCommands {
public:
    ExerciseProjectCommands(ExerciseProject& project, ProjectCommandSteps steps);

    // Offers to save unsaved changes before they would be dropped: true to
    // go on ("Non", or "Oui" and the save succeeded).
    bool askToSaveChanges();
    // Opens a project file, then checks the required settings and reads the
    // fields back.
    void load();
    // A new project in its default values.
    void reset();
    // Checks, asks about the full backup, reads the fields back and saves;
    // the archive is made after the file was written, so it holds it.
    bool save() { return saveWithMode(-1); }
    bool saveAs() { return saveWithMode(0); }
    // The restore window, only for a project with a working folder and a
    // file name; restoring a version first offers to save unsaved changes.
    void restore();

private:
    bool saveWithMode(int mode);

    ExerciseProject& m_project;
    ProjectCommandSteps m_steps;
};

} // namespace vellumo::exercise
