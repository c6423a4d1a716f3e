/*
 * Checks in what order the project commands take their steps, and which answers or failures cut
 * them short. A Recorder supplies the steps as lambdas that log their names (the unchanged check
 * excepted) and return what the case has set, so no window opens and no file is written. The table
 * tests build a fresh project and Recorder per case, run one command and compare the whole log, so
 * a missing, extra or misplaced step fails. The last test instead starts from the default steps
 * and uses a real snapshot file.
 */
#include "exercise/editor/projectcommands.h"

#include "exercise/project/dd_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

// Every step records its name; the answers and outcomes are set per case.
struct Recorder {
    // Steps in the order they ran, questions included. Tests compare this whole list, so the
    // strings logged in steps() and those in the case tables must change together.
    QStringList calls;
    bool conditions = true;
    bool unchanged = true;
    int saveAnswer = shell::AnswerNo;   // the "enregistrer" question
    int backupAnswer = shell::AnswerNo; // the full-backup question
    bool saveSucceeds = true;
    bool restoreChosen = false; // "Restaurer" pressed in the restore window

    // The lambdas hold this, so the Recorder must stay in place and outlive the commands object;
    // the tests declare it first, which makes it the last of the two to be destroyed.
    ProjectCommandSteps steps() {
        ProjectCommandSteps s;
        s.testConditions = [this] {
            calls << "test";
            return conditions;
        };
        s.ask = [this](const QString& question, int buttons) {
            // Both questions arrive through the same step, so the text tells them apart. The
            // backup question has two wordings, and whatever matches neither is taken for the save
            // question.
            const bool backup = question == FullBackupQuestion(true) || question == FullBackupQuestion(false);
            calls << (backup ? "ask backup" : "ask save");
            // Only the save question may offer Annuler, since cancelling has to stop the load,
            // reset or restore that asked it.
            EXPECT_EQ(buttons, backup ? shell::ButtonsYesNo : shell::ButtonsYesNoCancel);
            return backup ? backupAnswer : saveAnswer;
        };
        s.projectUnchanged = [this] { return unchanged; };
        s.openProject = [this] {
            calls << "open";
            return true;
        };
        s.readFields = [this] { calls << "read"; };
        s.saveProject = [this](int mode) {
            // The mode is part of the logged name, which lets the tables tell a plain save (-1)
            // from a save as (0).
            calls << QStringLiteral("save %1").arg(mode);
            return saveSucceeds;
        };
        s.makeArchive = [this] { calls << "archive"; };
        s.resetProject = [this] { calls << "reset"; };
        s.refresh = [this] { calls << "refresh"; };
        s.openRestoreWindow = [this](std::function<bool()> keepChanges) {
            calls << "restore window";
            // Plays the press on the button: keepChanges asks about unsaved work, and its result
            // decides whether the version may replace the project. False gives "kept".
            if (restoreChosen) calls << (keepChanges() ? "restored" : "kept");
        };
        return s;
    }
};

} // namespace

// The settings test comes first and ends the command when it fails. The backup question is put
// before anything is written, but its answer is used only after a successful save: in the last
// case Yes is given, the save returns false, and the list stops at "save 0" without "archive".
TEST(ExerciseProjectCommands, SaveOrder) {
    struct Case {
        const char* name;
        bool saveAs;
        bool conditions;
        int backupAnswer;
        bool saveSucceeds;
        QStringList calls;
    };
    const Case cases[] = {
        // The archive is made from the file just written, so it holds it.
        {"save, backup",
         false,
         true,
         shell::AnswerYes,
         true,
         {"test", "ask backup", "read", "save -1", "archive"}},
        {"save, no backup", false, true, shell::AnswerNo, true, {"test", "ask backup", "read", "save -1"}},
        {"save as asks first", true, true, shell::AnswerNo, true, {"test", "ask backup", "read", "save 0"}},
        {"missing setting", false, false, shell::AnswerYes, true, {"test"}},
        {"failed save, no archive",
         true,
         true,
         shell::AnswerYes,
         false,
         {"test", "ask backup", "read", "save 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject project;
        project.FileGate.beginNew(); // a project made here
        Recorder r;
        r.conditions = c.conditions;
        r.backupAnswer = c.backupAnswer;
        r.saveSucceeds = c.saveSucceeds;
        ExerciseProjectCommands commands(project, r.steps());
        const bool saved = c.saveAs ? commands.saveAs() : commands.save();
        EXPECT_EQ(r.calls, c.calls);
        // True needs both the settings test and the save to succeed; the backup answer has no part
        // in it.
        EXPECT_EQ(saved, c.conditions && c.saveSucceeds);
    }
}

// A working folder that is not the project's own gets no full backup, so
// none is offered: "Oui" would only meet a refusal.
TEST(ExerciseProjectCommands, NoBackupIsOfferedInAWorkingFolderNotTheProjectsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cours")) && QDir().mkpath(dir.filePath("recu")));
    ExerciseProject project;
    project.FileGate.beginNew(); // a project made here
    project.FileGate.begin(dir.filePath("cours"), dir.filePath("recu/recu.vpd"));
    ASSERT_FALSE(project.FileGate.ownWorkFolder());
    Recorder r;
    // Yes, so that a question put by mistake would also show up as an archive.
    r.backupAnswer = shell::AnswerYes;
    ExerciseProjectCommands commands(project, r.steps());
    EXPECT_TRUE(commands.save());
    EXPECT_EQ(r.calls, (QStringList{"test", "read", "save -1"}));
}

// On Oui the save runs only "read" and "save -1", without a settings test or backup question, and
// must succeed before "open" runs. The settings test of a load comes after opening and decides
// whether the fields are read. The answer 0 in the unchanged cases is never used, because no
// question is put.
TEST(ExerciseProjectCommands, LoadAndResetOfferToSaveChangesFirst) {
    struct Case {
        const char* name;
        bool reset;
        bool unchanged;
        int answer;
        bool conditions;
        bool saveSucceeds;
        QStringList calls;
    };
    const Case cases[] = {
        {"load unchanged", false, true, 0, true, true, {"open", "test", "read"}},
        {"load, setting missing", false, true, 0, false, true, {"open", "test"}},
        {"load changed, Non",
         false,
         false,
         shell::AnswerNo,
         true,
         true,
         {"ask save", "open", "test", "read"}},
        {"load changed, Oui",
         false,
         false,
         shell::AnswerYes,
         true,
         true,
         {"ask save", "read", "save -1", "open", "test", "read"}},
        {"load changed, Annuler", false, false, shell::AnswerCancel, true, true, {"ask save"}},
        {"load changed, save fails",
         false,
         false,
         shell::AnswerYes,
         true,
         false,
         {"ask save", "read", "save -1"}},
        {"reset unchanged", true, true, 0, true, true, {"reset", "refresh"}},
        {"reset changed, Non", true, false, shell::AnswerNo, true, true, {"ask save", "reset", "refresh"}},
        {"reset changed, Annuler", true, false, shell::AnswerCancel, true, true, {"ask save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject project;
        project.FileGate.beginNew(); // a project made here
        Recorder r;
        r.unchanged = c.unchanged;
        r.saveAnswer = c.answer;
        r.conditions = c.conditions;
        r.saveSucceeds = c.saveSucceeds;
        ExerciseProjectCommands commands(project, r.steps());
        if (c.reset)
            commands.reset();
        else
            commands.load();
        EXPECT_EQ(r.calls, c.calls);
    }
}

TEST(ExerciseProjectCommands, RestoreNeedsAFolderAndAFileName) {
    struct Case {
        QString folder, name;
        bool opens;
    };
    const Case cases[] = {
        {"", "", false}, {"/w/ex", "", false}, {"", "lecon.vpd", false}, {"/w/ex", "lecon.vpd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.folder + '|' + c.name).toStdString());
        // Shared application state, set again for each case: 1 must survive a refused restore, and
        // 2 marks an opened one.
        shell::appState().ActiveModule = 1;
        ExerciseProject project;
        project.FileGate.beginNew(); // a project made here
        project.strFolderName = c.folder;
        project.ProjectName = c.name;
        Recorder r;
        ExerciseProjectCommands(project, r.steps()).restore();
        EXPECT_EQ(r.calls, c.opens ? QStringList{"restore window"} : QStringList{});
        EXPECT_EQ(shell::appState().ActiveModule, c.opens ? 2 : 1);
    }
}

// The restore window's "Restaurer" asks the load's question first; only a
// "Non", or a "Oui" whose save succeeded, lets the version replace the project.
TEST(ExerciseProjectCommands, RestoringAVersionOffersToSaveFirst) {
    struct Case {
        bool unchanged;
        int answer;
        bool saveSucceeds;
        QStringList calls;
    };
    // The first case answers Annuler yet is restored, which shows that an unchanged project is not
    // asked about: had the question been put, the list would hold "ask save" and end with "kept".
    const Case cases[] = {
        {true, shell::AnswerCancel, true, {"restore window", "restored"}},
        {false, shell::AnswerCancel, true, {"restore window", "ask save", "kept"}},
        {false, shell::AnswerNo, true, {"restore window", "ask save", "restored"}},
        {false, shell::AnswerYes, true, {"restore window", "ask save", "read", "save -1", "restored"}},
        {false, shell::AnswerYes, false, {"restore window", "ask save", "read", "save -1", "kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.join(u',').toStdString());
        ExerciseProject project;
        project.FileGate.beginNew(); // a project made here
        project.strFolderName = QStringLiteral("/w/ex");
        project.ProjectName = QStringLiteral("lecon.vpd");
        Recorder r;
        r.restoreChosen = true;
        r.unchanged = c.unchanged;
        r.saveAnswer = c.answer;
        r.saveSucceeds = c.saveSucceeds;
        ExerciseProjectCommands(project, r.steps()).restore();
        EXPECT_EQ(r.calls, c.calls);
    }
}

// After "Réinitialiser" the empty project is a new one: loading another
// does not offer to save it, and its snapshot of the former project is gone.
TEST(ExerciseProjectCommands, AResetProjectIsNotOfferedForSaving) {
    // The state is global to the process and other tests change it, so this one starts from a
    // fresh one.
    shell::appState() = shell::AppState{};
    ExerciseProject project;
    project.FileGate.beginNew(); // a project made here
    DD_Declarations::ResetProject(project);
    project.strTitre = QStringLiteral("Les fruits");
    // As read from its file: the snapshot holds the project's lines.
    shell::appState().ProjectSnapshotName = QStringLiteral("fruits.vpd~");
    const QString snapshot = shell::GetTempFolder() + QStringLiteral("/fruits.vpd~");
    ASSERT_TRUE(
        shell::WriteScrambledFile(snapshot, DD_Declarations::ProjectFileLines(project).join("\r\n")).ok);
    ASSERT_TRUE(DD_Declarations::IsProjectUnchanged(project));

    // Keeps the default unchanged check and reset, which are what is under test, and replaces only
    // the steps for asking, opening and testing the settings.
    ProjectCommandSteps steps = ProjectCommandSteps::Defaults(project);
    QStringList asked;
    steps.ask = [&](const QString& question, int) {
        asked << question;
        return shell::AnswerYes;
    };
    steps.openProject = [] { return false; };
    steps.testConditions = [] { return false; };
    ExerciseProjectCommands commands(project, steps);
    commands.reset();
    EXPECT_TRUE(project.strTitre.isEmpty());
    commands.load();
    EXPECT_EQ(asked, QStringList());
    EXPECT_FALSE(QFile::exists(snapshot));
    // Once the author changes the new project, it is offered for saving.
    project.strTitre = QStringLiteral("Les saisons");
    EXPECT_FALSE(DD_Declarations::IsProjectUnchanged(project));
    commands.load();
    // One entry in all: the reset and the first load added none.
    EXPECT_EQ(asked.size(), 1);
}
