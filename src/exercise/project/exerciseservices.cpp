/*
 * Holds the replaceable services of the exercise operations and the folder helpers built on them.
 * One shared ExerciseServices starts with defaults that need no window, and callers reach it
 * through exerciseServices(). The folder helpers go through the project's gate, which decides
 * whether a working folder may be used.
 */
#include "exercise/project/exerciseservices.h"

#include "exercise/project/exerciseproject.h"
#include "exercise/project/exercisetree.h"
#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace vellumo::exercise {

namespace {

ExerciseServices defaults() {
    ExerciseServices s;
    // "0" is the answer that stands for a cancelled dialog, so nothing is opened or saved until
    // real dialogs are installed.
    s.openDialog = [](const QString&, const QString&, const QString&, const QString&, const QString&) {
        return QStringLiteral("0");
    };
    s.saveDialog = [](const QString&, const QString&, const QString&, const QString&, const QString&,
                      const QString&) { return QStringLiteral("0"); };
    s.clock = [] { return QDateTime::currentDateTime(); };
    s.createProjectFolders = [](ExerciseProject& project) { DD_Declarations::CreateProjectFolders(project); };
    s.verifyProjectFiles = [](ExerciseProject& project) { DD_Declarations::VerifyProjectFiles(project); };
    return s;
}

} // namespace

ExerciseServices& exerciseServices() {
    static ExerciseServices services = defaults();
    return services;
}

void ResetExerciseServices() {
    // Assigned in place, so references obtained earlier from exerciseServices() stay valid and see
    // the defaults.
    exerciseServices() = defaults();
}

void MakeProjectSubfolders(const ExerciseProject& project) {
    // Without a working folder the sub-folders would land at the root; none
    // is made in a working folder that is not the project's own.
    shell::MakeProjectFolders(project.FileGate, project.strFolderName);
}

shell::HeldFolder HeldWorkSubfolder(const ExerciseProject& project, const QString& name, QString* refusal) {
    const shell::ProjectFileGate& gate = project.FileGate;
    QString why;
    shell::HeldFolder held = gate.heldWorkSubfolder(project.strFolderName, name, false, &why);
    // An empty reason means the folder was not refused, merely not held, so it is made and tried
    // once more; a refusal is final and nothing is created.
    if (!held.valid() && why.isEmpty()) {
        MakeProjectSubfolders(project);
        held = gate.heldWorkSubfolder(project.strFolderName, name, true, &why);
    }
    // The gate gave no reason even after the second try, so the text is built from the error of
    // the held folder.
    if (!held.valid() && why.isEmpty())
        why = QStringLiteral("Le dossier %1 n'a pu être ni créé ni ouvert\u00A0: %2. Rien n'y a été écrit.")
                  .arg(QDir::toNativeSeparators(shell::JoinPath(project.strFolderName, name)),
                       shell::UnopenedFolderReason(held.error()));
    // Written on success as well, which clears any text the caller's string held before.
    if (refusal) *refusal = why;
    return held;
}

QString ProgramFolder() {
    const QString& folder = exerciseServices().programFolder;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

} // namespace vellumo::exercise
