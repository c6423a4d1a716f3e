#include "exercise/editor/projectcommands.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisebackup.h"
#include "exercise/project/exercisetree.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/programinfo.h"

namespace vellumo::exercise {

ProjectCommandSteps ProjectCommandSteps::Defaults(ExerciseProject& project) {
    ProjectCommandSteps s;
    ExerciseProject* p = &project;
    s.testConditions = [] { return true; };
    s.ask = [p](const QString& question, int buttons) {
        const QRect frame = p->editorView() ? p->editorView()->editorFrame() : QRect();
        return shell::ShowMessage(question, buttons, shell::IconQuestion, shell::kProgramTitle, frame);
    };
    s.projectUnchanged = [p] { return DD_Declarations::IsProjectUnchanged(*p); };
    s.openProject = [p] { return DD_Declarations::OpenProject(*p); };
    s.readFields = [p] { ReadProjectFields(*p); };
    s.saveProject = [p](int mode) { return DD_Declarations::INT_SaveProject(*p, mode); };
    s.makeArchive = [p] { BackupProjectToTemp(*p); };
    s.resetProject = [p] { DD_Declarations::ResetProject(*p); };
    s.refresh = [p] {
        if (p->editorView()) p->editorView()->refreshEditor();
    };
    s.openRestoreWindow = [](std::function<bool()>) {};
    return s;
}

QString FullBackupQuestion(bool asksForName) {
    return (asksForName ? QStringLiteral("Votre projet va être enregistré.")
                        : QStringLiteral("Votre projet est enregistré.")) +
           QStringLiteral("\r\n\r\n"
                          "Souhaitez-vous conserver une sauvegarde complète de l'état actuel du projet ?");
}

ExerciseProjectCommands::ExerciseProjectCommands(ExerciseProject& project, ProjectCommandSteps steps)
    : m_project(project), m_steps(std::move(steps)) {}

bool ExerciseProjectCommands::askToSaveChanges() {
    if (m_steps.projectUnchanged()) return true;
    const int answer =
        m_steps.ask(QStringLiteral("Souhaitez-vous enregistrer le projet ?"), shell::ButtonsYesNoCancel);
    if (answer == shell::AnswerNo) return true;
    if (answer != shell::AnswerYes) return false;
    m_steps.readFields();
    return m_steps.saveProject(-1);
}

void ExerciseProjectCommands::load() {
    if (!askToSaveChanges()) return;
    m_steps.openProject();
    // Also after a cancelled dialog: the project shown is checked either way.
    if (!m_steps.testConditions()) return;
    m_steps.readFields();
}

void ExerciseProjectCommands::reset() {
    if (!askToSaveChanges()) return;
    m_steps.resetProject();
    m_steps.refresh();
    // The empty project, as the window shows it, is a new one: it is offered
    // for saving once the author changes it, and not before. Without a
    // snapshot every later change would count as none.
    DD_Declarations::SnapshotNewProject(m_project);
}

bool ExerciseProjectCommands::saveWithMode(int mode) {
    if (!m_steps.testConditions()) return false;
    // No full backup is made in a working folder that is not the project's
    // own: none is offered, so that "Oui" never meets a refusal.
    const bool archive = m_project.FileGate.ownWorkFolder() &&
                         m_steps.ask(FullBackupQuestion(DD_Declarations::SaveAsksForName(m_project, mode)),
                                     shell::ButtonsYesNo) == shell::AnswerYes;
    m_steps.readFields();
    if (!m_steps.saveProject(mode)) return false;
    if (archive) m_steps.makeArchive();
    return true;
}

void ExerciseProjectCommands::restore() {
    if (m_project.strFolderName.isEmpty() || m_project.ProjectName.isEmpty()) return;
    shell::appState().ActiveModule = 2;
    m_steps.openRestoreWindow([this] { return askToSaveChanges(); });
}

} // namespace vellumo::exercise
