/*
 * Tests how an exercise project is reset, written to its 51-line scrambled file, read back,
 * opened, restored and checked, and how the command-line driver does the same. Most cases take a
 * sample project or its list of lines, change a few entries by index, pass them through the save
 * or load functions and compare fields, files on disk and the messages shown. The fixture replaces
 * the dialogs, the clock and the message boxes, so no case waits for a user and dated names are
 * known beforehand. Application state and the settings file are shared by the whole process and
 * are therefore cleared before each test. Line indexes count from 0 throughout.
 */
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "bakversions.h"
#include "exercisesamples.h"

#include "platform/ansi.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"
#include "testutil.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "damagedpictures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vellumo::exercise;
using namespace vellumo::exercise::DD_Declarations;
using namespace vellumo::exercise::samples;
using vellumo::shell::appState;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;

namespace {

// Lines of a project file are joined with this pair, and the last line has none after it.
const QString kCrLf = QStringLiteral("\r\n");

// The stored form read back without the program's reader: each byte moved
// up by its position's shift (3, then 2, 5, 1, 4, 3 over and over).
QString unscrambleBytes(const QByteArray& bytes) {
    // Position 0 is handled apart with 3; position 1 takes the first entry, 2, position 5 the
    // last, 3, and position 6 starts again with 2. Keeping these numbers here lets the test notice
    // a change made to the program's writer and reader alike.
    static const int cycle[] = {2, 5, 1, 4, 3};
    QByteArray plain(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        plain[i] =
            static_cast<char>(static_cast<unsigned char>(bytes[i]) + (i == 0 ? 3 : cycle[(i - 1) % 5]));
    // The bytes are in the ANSI code page, not UTF-8, so accented letters must be decoded after
    // the shift has been undone.
    return vellumo::platform::fromAnsi(plain);
}

// Stands in for the editor window and keeps what the project code tells it: every caption in
// order, the number of clears and refreshes, and the last preview. A test attaches it with
// setEditorView when it needs these.
struct RecordingView : ExerciseEditorView {
    QStringList captions;
    int clears = 0, refreshes = 0;
    QString preview, button;
    void clearEditorView() override { ++clears; }
    void setEditorCaption(const QString& c) override { captions << c; }
    void refreshEditor() override { ++refreshes; }
    QRect editorFrame() const override { return {}; }
    void showCheckPreview(const QString& r, const QString& b) override { preview = r, button = b; }
};

// Shared setting of the tests below. The recorded dialog calls and the scripted answer are
// declared before the services, whose functions use them through this object, so they are
// destroyed after the services.
class ExerciseFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedMessages messages;
    ScopedMessageService service{&messages};
    QStringList dialogCalls; // the proposed file name of every dialog shown
    // "0" is what a cancelled dialog returns, so a test that sets no answer behaves as if the user
    // had closed the dialog.
    QString dialogAnswer = QStringLiteral("0");
    ScopedExerciseServices services{makeServices()};

    ExerciseServices makeServices() {
        // Starts from the services already in place and replaces just the ones that need a user,
        // the time or an installed program.
        ExerciseServices s = exerciseServices();
        s.saveDialog = [this](const QString&, const QString&, const QString&, const QString&,
                              const QString& fileName, const QString&) {
            dialogCalls << fileName;
            return dialogAnswer;
        };
        s.openDialog = [this](const QString&, const QString&, const QString&, const QString&,
                              const QString& fileName) {
            dialogCalls << fileName;
            return dialogAnswer;
        };
        // A fixed time makes dated names predictable: the stamp is 24_03_05_14_07_59. It also lets
        // two saves fall within the same second.
        s.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59)); };
        s.programFolder = QStringLiteral("/opt/vellumo");
        return s;
    }

    void SetUp() override {
        // The state and the settings file outlive a test, so a remembered project or folder from
        // an earlier one would change dialogs and defaults here.
        appState() = {};
        QFile::remove(vellumo::shell::SettingsFilePath());
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The folder is only named here, not created; a test that needs it beforehand makes it itself.
    QString work() const { return dir.filePath(QStringLiteral("work")); }

    // Writes the lines in the scrambled form the program reads and returns the full path. A
    // failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QString envelopeFile(const QString& name, const QStringList& lines) const {
        const QString p = path(name);
        EXPECT_TRUE(vellumo::shell::WriteScrambledFile(p, lines.join(kCrLf)).ok);
        return p;
    }
};

// A project as received: one picture object, the help document "aide.txt"
// copied from helpSource, no soundtrack.
QStringList receivedLines(const QString& work, const QString& objectSource, const QString& objectFile,
                          const QString& helpSource) {
    QStringList lines = smallExerciseLines(work);
    // In the list lines each value is closed by "||", the last one too, so this is a list of
    // exactly one object.
    lines[30] = objectSource + "||";
    lines[31] = objectFile + "||";
    // An empty name line makes the loader name the objects after their files.
    lines[34] = "";
    lines[35] = "Vrai";
    lines[36] = helpSource;
    lines[37] = "aide.txt";
    // No source for the soundtrack, so a question about files from elsewhere can concern just the
    // picture and the help document.
    lines[42] = "";
    return lines;
}

} // namespace

// A reset returns the exercise to its defaults but spares what belongs to the user's way of
// working: page width, language, check texts and, under a condition, the remembered folders. Each
// spared field is set to something other than its default first.
TEST_F(ExerciseFile, ResetGivesTheDefaultsAndKeepsWidthLanguageAndMessages) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p);
    RecordingView view;
    p.setEditorView(&view);
    p.ProjectPath = "x";
    p.ProjectName = "x.vpd";
    p.Langue = "Allemand";
    p.Messages.ButtonCaption = "Prüfen";
    p.PageWidth = 900;
    p.ImgPath = "/kept";
    ResetProject(p); // no settings file: the remembered folders stay

    // Pairs a pointer to the field with its expected text, so the loop reads the values after the
    // reset. The last two rows are the spared ones.
    const std::pair<const QString*, const char*> table[] = {{&p.PictureFond, "FFE2B2"},
                                                            {&p.TextColor, "800000"},
                                                            {&p.FonTexte, "D9EBD1"},
                                                            {&p.TitelColor, "008000"},
                                                            {&p.PictureTable, "FFFFD2"},
                                                            {&p.TextSize, "14"},
                                                            {&p.TitelSize, "22"},
                                                            {&p.TexteBouton, "Aide"},
                                                            {&p.Transparence, "Faux"},
                                                            {&p.ImgAlt, "Faux"},
                                                            {&p.ImgTransparent, "Faux"},
                                                            {&p.Bouton, "Faux"},
                                                            {&p.Verif, "Faux"},
                                                            {&p.Placement, "Faux"},
                                                            {&p.ScriptPlacement, "centré"},
                                                            {&p.strFolderName, ""},
                                                            {&p.PlacesX, ""},
                                                            {&p.AudioFile, ""},
                                                            {&p.ProjectPath, ""},
                                                            {&p.ProjectName, ""},
                                                            {&p.ImgPath, "/kept"},
                                                            {&p.Langue, "Allemand"}};
    for (const auto& [field, expected] : table)
        EXPECT_EQ(*field, QString::fromUtf8(expected));
    EXPECT_TRUE(p.MobileObjects.isEmpty());
    EXPECT_TRUE(p.FixedObjects.isEmpty());
    EXPECT_EQ(p.FixedWidth, 0);
    EXPECT_EQ(p.PageWidth, 900);
    EXPECT_EQ(p.Messages.ButtonCaption, "Prüfen");
    // Without a project name the caption is the bare program title, including its closing space.
    EXPECT_EQ(view.captions.last(), "Vellumo 1 ");
    EXPECT_EQ(view.clears, 1);

    // A settings file without the keys empties the remembered folders.
    vellumo::shell::WriteIni("Module2", "FolderName", "/w");
    // The settings file now exists but lacks the picture folder, and the missing key is read as
    // empty. Compare the first reset above, where no file at all left "/kept" in place.
    ResetProject(p);
    EXPECT_EQ(p.ImgPath, "");
}

// Appending 30 rows keeps 24 and drops the rest without an error. Taking one out leaves 23, so one
// insert fits and the next is refused.
TEST_F(ExerciseFile, TablesKeepTheirColumnsAndStopAt24Rows) {
    MobileObjectTable table;
    for (int i = 0; i < 30; ++i)
        table.append({QString::number(i), QString::number(i), QString::number(i)});
    EXPECT_EQ(table.size(), 24);
    table.removeAt(0);
    EXPECT_TRUE(table.insert(0, {"s", "f", "n"}));
    EXPECT_FALSE(table.insert(0, {"s", "f", "n"}));
    // The refused insert must not have pushed the first row along or written over it.
    EXPECT_EQ(table[0], (MobileObject{"s", "f", "n"}));
}

// Compares a saved file with the sample line by line. It is decoded by unscrambleBytes and not by
// the program's own reader, so a matching mistake in writer and reader would still show.
TEST_F(ExerciseFile, WritesTheGoldenLayoutInTheEnvelope) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, work());
    QDir().mkpath(work() + "/bak");
    dialogAnswer = path("exercice.vpd");
    ASSERT_TRUE(INT_SaveProject(p, 0));

    const QString text = unscrambleBytes(fileBytes(path("exercice.vpd")));
    // A closing line break would appear as a 52nd, empty line when the text is split.
    EXPECT_FALSE(text.endsWith(kCrLf));
    const QStringList lines = text.split(kCrLf);
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines, smallExerciseLines(work()));
    // The instruction keeps "<br>" after a save.
    EXPECT_EQ(p.strConsigne, "Place les noms.<br>Bon travail !");

    // No objects: the list lines are empty and the file still has 51 lines.
    ExerciseProject empty;
    empty.FileGate.beginNew(); // a project made here
    ResetProject(empty);
    const QStringList emptyLines = ProjectFileLines(empty);
    ASSERT_EQ(emptyLines.size(), 51);
    // 30, 31 and 34 hold the movable objects' sources, files and names; 47 to 50 hold the fixed
    // objects' files, X, Y and kinds. With no rows they are empty but still present, since a
    // reader finds fields by position.
    for (int line : {30, 31, 34, 47, 48, 49, 50})
        EXPECT_EQ(emptyLines[line], "") << line;
    // The line holds the reference picture, a comma and the page width: no picture leaves just the
    // comma and the default 700.
    EXPECT_EQ(emptyLines[4], ",700");
    EXPECT_EQ(emptyLines[41], "Faux,Français");
}

// A value is changed on writing when it could be taken for the structure of the file: a line break
// would shift all later lines, and "||" would split one row into two.
TEST_F(ExerciseFile, FieldBreaksNeverSplitALineAndNumbersAreWrittenPlain) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p);
    p.strTitre = "deux\r\nlignes";
    p.MobileObjects[0].Name = "nom\ncoupé";
    // In a name every bar is replaced, even a single one, so "a||b|" becomes "a¦¦b¦" and then gets
    // its own closing "||".
    p.MobileObjects[1].Name = "a||b|";
    // A single bar in a source path stays, because the path must still lead to the file and one
    // bar does not end a value.
    p.MobileObjects[0].Source = "C:\\a|b.png";
    // Coordinates are written as plain numbers: surrounding blanks and closing zeros go, giving
    // 12.5, and text that is no number, such as "abc", is written as 0.
    p.FixedObjects[0].X = " 12.50";
    p.FixedObjects[1].Y = "abc";
    const QStringList lines = ProjectFileLines(p);
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[8], "deux lignes");
    EXPECT_EQ(lines[34], "nom coupé||a¦¦b¦||");
    EXPECT_TRUE(lines[30].startsWith("C:\\a|b.png||"));
    EXPECT_EQ(lines[48], "12.5||200||");
    EXPECT_EQ(lines[49], "30||0||");
}

TEST_F(ExerciseFile, DatedCopiesAreListedForTheRestore) {
    // Whatever the project file's extension, the copy kept in bak carries the
    // stamp before it, and the restore window lists it.
    const std::pair<const char*, const char*> table[] = {{"exercice.vpd", "exercice_24_03_05_14_07_59.vpd"},
                                                         {"exercice.vkd", "exercice_24_03_05_14_07_59.vkd"},
                                                         {"exercice.VPD", "exercice_24_03_05_14_07_59.VPD"}};
    for (const auto& [name, dated] : table) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        fillSmallExercise(p, folder.path());
        QDir().mkpath(folder.filePath("bak"));
        p.ProjectPath = folder.path();
        p.ProjectName = name;
        // Mode -1 saves without a dialog just when the project has a file of its own, so the file
        // is recorded here as if it had been opened before.
        p.OwnFile = folder.filePath(name);
        ASSERT_TRUE(writeBytes(folder.filePath(name), "old"));
        ASSERT_TRUE(INT_SaveProject(p, -1));
        EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("bak/") + dated)), "old");
        // The restore list is asked for under the plain name, as the restore window does it, and
        // must find the dated copy whatever the case or kind of extension.
        const auto list = vellumo::testing::BakVersions(folder.filePath(QStringLiteral("bak/") + name));
        ASSERT_EQ(list.versions.size(), 1u);
        EXPECT_EQ(list.versions[0].fileName, dated);
    }
}

// The dated copy before a save never goes through a bak folder that is a
// link elsewhere: the save stops and says why; the file stays as it was.
TEST_F(ExerciseFile, DatedCopyNeverGoesThroughALinkedBakFolder) {
    QTemporaryDir folder, elsewhere;
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, folder.path());
    // The link leads to a second temporary folder, so a copy that followed it would land where the
    // next check can see it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath("bak")));
    p.ProjectPath = folder.path();
    p.ProjectName = "exercice.vpd";
    p.OwnFile = folder.filePath("exercice.vpd");
    ASSERT_TRUE(writeBytes(p.OwnFile, "old"));
    EXPECT_FALSE(INT_SaveProject(p, -1));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The order matters: the dated copy comes first, and when it fails the project file must not
    // have been written yet.
    EXPECT_EQ(fileBytes(p.OwnFile), "old");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(
        vellumo::shell::LinkedFolderProblem(folder.path(), {QStringLiteral("bak")})));
}

// A dated copy that cannot be made where the project file itself still can
// (here the file system takes no file past 4 kB, the older version being
// larger) stops the save, says why, and leaves the file as it was.
TEST_F(ExerciseFile, SaveStopsWhenTheDatedCopyCannotBeMade) {
    QTemporaryDir folder;
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, folder.path());
    ASSERT_TRUE(QDir().mkpath(folder.filePath("bak")));
    p.ProjectPath = folder.path();
    p.ProjectName = "exercice.vpd";
    p.OwnFile = folder.filePath("exercice.vpd");
    // 8192 bytes is twice the limit set below, so copying this version fails part of the way
    // through.
    const QByteArray older(8192, 'o');
    ASSERT_TRUE(writeBytes(p.OwnFile, older));
    // The new text has to stay far below 4096 bytes; otherwise the save itself would fail and the
    // test would prove nothing about the copy.
    ASSERT_LT(ProjectFileText(p).toUtf8().size(), 2048);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers just the soft limit; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 4096;
    // By default the signal sent for passing the limit ends the process. Ignored, it lets the
    // write fail with an error the program can report. Limit and handler are put back right after
    // the save, before a check can write anything.
    const auto handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = INT_SaveProject(p, -1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(p.OwnFile), older);
    // The part of the copy that was written before the limit must have been removed, or the
    // restore could list a cut version.
    EXPECT_EQ(QDir(folder.filePath("bak")).entryList(QDir::Files), QStringList());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              "La copie de sauvegarde du projet n'a pas pu être faite dans\u00A0:\r\n" +
                  folder.filePath("bak") + "\r\nLe projet n'a pas été enregistré.");
    EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconCritical);
}

// Shows when a save asks for a file name and what it records afterwards. Mode 0 asks in every
// case; mode -1 asks unless the project has its own project file.
TEST_F(ExerciseFile, SaveFlow) {
    struct Case {
        const char* name;
        int mode;
        const char* projectName; // the project's own file, "" for a new project
        const char* answer;      // what the dialog returns
        // Whether the dialog is expected; together with written it separates a cancelled save from
        // one that needed no dialog.
        bool dialog;
        bool written;
    } cases[] = {
        {"mode -1 with its own file", -1, "mine.vpd", "", false, true},
        {"mode 0 asks", 0, "mine.vpd", "other.vpd", true, true},
        {"new project asks", -1, "", "new.vpd", true, true},
        {"own file not a project file asks", -1, "work", "mine.vpd", true, true},
        {"cancelled", 0, "", "0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        fillSmallExercise(p, folder.path());
        // A project without a name gets no folder either, which is the state of a new project.
        p.ProjectPath = *c.projectName ? folder.path() : QString();
        p.ProjectName = QString::fromUtf8(c.projectName);
        // A project file opened or saved before is the project's own.
        if (p.ProjectName.endsWith(".vpd")) p.OwnFile = folder.filePath(c.projectName);
        dialogCalls.clear();
        // "0" must reach the code unchanged to count as cancelled; any other answer is made a full
        // path in this case's folder.
        dialogAnswer =
            *c.answer && QByteArray(c.answer) != "0" ? folder.filePath(c.answer) : QString(c.answer);
        EXPECT_EQ(INT_SaveProject(p, c.mode), c.written);
        EXPECT_EQ(dialogCalls.size(), c.dialog ? 1 : 0);
        // In the cancelled case this is the text "0", for which no file may have been created.
        const QString target = c.dialog ? dialogAnswer : folder.filePath(c.projectName);
        EXPECT_EQ(QFile::exists(target), c.written);
        if (c.written) {
            // After a save the project takes the name of the file really written, the snapshot has
            // that name with "~" added, and the settings remember it. For the answer "other.vpd"
            // this replaces "mine.vpd".
            EXPECT_EQ(p.ProjectName, vellumo::shell::GetFileName(target));
            EXPECT_EQ(appState().ProjectSnapshotName, p.ProjectName + "~");
            EXPECT_EQ(vellumo::shell::ReadIni("Module2", "ProjectName"), p.ProjectName);
        }
    }

    // A new project proposes its page name, in the working folder.
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, work());
    dialogCalls.clear();
    dialogAnswer = "0";
    // Forgets the last project saved by the loop above, so the proposal can come just from the
    // page name.
    appState() = {};
    INT_SaveProject(p, 0);
    EXPECT_EQ(dialogCalls.value(0), work() + "/exercice.vpd");
    // The last exercise file of either module is never proposed for it.
    appState().LastProjectFolder = "/last";
    appState().LastProjectFile = "autre.vpd";
    dialogCalls.clear();
    INT_SaveProject(p, 0);
    EXPECT_EQ(dialogCalls.value(0), work() + "/exercice.vpd");

    // No page name: told, nothing written, no dialog.
    p.PageWeb = "/x/.htm";
    dialogCalls.clear();
    // The page "/x/.htm" has nothing before its extension, so there is no name to propose and the
    // save ends before the dialog.
    EXPECT_FALSE(INT_SaveProject(p, 0));
    EXPECT_TRUE(dialogCalls.isEmpty());
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().prompt, "Aucun projet en cours !");
}

TEST_F(ExerciseFile, SavingOverAFileKeepsTheVersionItReplacesDated) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, work());
    QDir().mkpath(work() + "/bak");
    p.ProjectPath = work();
    p.ProjectName = "ex.vpd";
    p.OwnFile = work() + "/ex.vpd";
    ASSERT_TRUE(writeBytes(work() + "/ex.vpd", "old"));
    // The first save moves "old" into the dated copy and writes the project's text in its place.
    ASSERT_TRUE(INT_SaveProject(p, -1));
    const QString dated = work() + "/bak/ex_24_03_05_14_07_59.vpd";
    EXPECT_EQ(fileBytes(dated), "old");
    // A second save in the same second replaces that dated copy with the
    // version it replaces.
    const QByteArray first = fileBytes(work() + "/ex.vpd");
    // The fixed clock gives the second save the same dated name. The older copy must be replaced,
    // not kept with the new version lost.
    ASSERT_TRUE(INT_SaveProject(p, -1));
    EXPECT_EQ(fileBytes(dated), first);
    // The snapshot equals the new content.
    EXPECT_EQ(fileBytes(vellumo::shell::GetTempFolder() + "/ex.vpd~"), fileBytes(work() + "/ex.vpd"));
}

// All records of a save, such as name, folder, snapshot, last file, caption and settings, may
// change just after the file has been written. A value set early would make the program believe in
// a file that is not there.
TEST_F(ExerciseFile, AFailedWriteIsToldAndChangesNothing) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    RecordingView view;
    p.setEditorView(&view);
    fillSmallExercise(p, work());
    // A recognisable earlier snapshot name, so the test can see that it was kept and not merely
    // left empty.
    appState().ProjectSnapshotName = "before.vpd~";
    // The folders in this path do not exist, so the file cannot be opened for writing.
    dialogAnswer = path("missing/folder/ex.vpd");
    EXPECT_FALSE(INT_SaveProject(p, 0));
    EXPECT_EQ(p.ProjectName, "");
    EXPECT_EQ(p.ProjectPath, "");
    EXPECT_EQ(appState().ProjectSnapshotName, "before.vpd~");
    EXPECT_EQ(appState().LastProjectFile, "");
    EXPECT_TRUE(view.captions.filter("ex.vpd").isEmpty());
    EXPECT_EQ(vellumo::shell::ReadIni("Module2", "ProjectName"), "");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconCritical);
}

// Two lines hold two values with a comma between them, yet the rules differ: for the picture line
// the width follows the last comma, as folder names may contain commas, while the language is just
// the second value and anything behind it is dropped.
TEST_F(ExerciseFile, LoadsTheTwoValueLines) {
    struct Case {
        const char* line4;
        const char* line41;
        const char* image;
        int width;
        const char* verif;
        const char* language;
    } cases[] = {
        {"C:\\img\\ref.png,900", "Vrai,Anglais", "C:\\img\\ref.png", 900, "Vrai", "Anglais"},
        {"C:\\img\\ref.png", "Vrai", "C:\\img\\ref.png", 700, "Vrai", "Français"},
        {"C:\\a,b\\ref.png,800", "Faux,Allemand,x", "C:\\a,b\\ref.png", 800, "Faux", "Allemand"},
        // A relative name is read against the folder of the project file.
        {"ref.png,99999", "Vrai,", "%1/ref.png", 640, "Vrai", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line4);
        QStringList lines = smallExerciseLines();
        lines[4] = QString::fromUtf8(c.line4);
        lines[41] = QString::fromUtf8(c.line41);
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        // Neither the default 700 nor a value in the table's files. It shows that a line without a
        // width gives 700, while an impossible width such as 99999 keeps the 640 already in the
        // project.
        p.PageWidth = 640;
        const QString file = envelopeFile("lines.vpd", lines);
        ASSERT_TRUE(LoadProject(p, file));
        // "%1" in the table stands for the folder of the project file, known once the file has
        // been written.
        EXPECT_EQ(p.OrigImageFile, QString::fromUtf8(c.image).replace("%1", QFileInfo(file).absolutePath()));
        EXPECT_EQ(p.PageWidth, c.width);
        EXPECT_EQ(p.Verif, QString::fromUtf8(c.verif));
        EXPECT_EQ(p.Langue, QString::fromUtf8(c.language));
    }
}

TEST_F(ExerciseFile, ATruncatedFileKeepsTheResetValuesOfTheMissingLines) {
    const QStringList lines = smallExerciseLines().mid(0, 39);
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(p, envelopeFile("short.vpd", lines)));
    EXPECT_EQ(p.strTitre, "Les régions");
    EXPECT_EQ(p.strConsigne, "Place les noms.\r\nBon travail !");
    // The movable objects are read from lines before the cut, so a short file loses no rows it
    // really has.
    EXPECT_EQ(p.MobileObjects.size(), 2);
    EXPECT_EQ(p.TexteBouton, "Aide");
    EXPECT_EQ(p.PlacesX, "");
    EXPECT_EQ(p.PlacesY, "");
    EXPECT_EQ(p.AudioFile, "");
    EXPECT_EQ(p.Verif, "Faux");
    EXPECT_EQ(p.Langue, "Français");
    EXPECT_TRUE(p.FixedObjects.isEmpty());
    EXPECT_EQ(p.FixedWidth, 0);
    EXPECT_EQ(p.FixedHeight, 0);
}

// The first line tells the kind of file and the second the module. Both are judged before any
// field is set, so a refused file leaves the current project complete.
TEST_F(ExerciseFile, WrongHeadersAreRefusedAndChangeNothing) {
    QStringList other = smallExerciseLines();
    other[1] = "<Module Interact>";
    QStringList foreign = smallExerciseLines();
    foreign[0] = "<Généré par Autre>";
    struct Case {
        const char* name;
        QString file;
        QString message;
    } cases[] = {
        {"other module", envelopeFile("other.vpd", other), OtherModuleMessage()},
        {"another kind of file", envelopeFile("foreign.vpd", foreign),
         "Ce fichier ne semble pas être un document Vellumo 1"},
        {"one line", envelopeFile("one.vpd", {"<Généré par OskeltTool>"}), OtherModuleMessage()},
        {"empty", path("empty.vpd"), OtherModuleMessage()},
    };
    writeBytes(path("empty.vpd"), {});
    EXPECT_EQ(OtherModuleMessage(),
              "Ce fichier ne semble pas avoir été enregistré\rpar Le module que vous avez lancé.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        fillSmallExercise(p);
        // A marker that a load would replace with its own snapshot; it must survive the refusal.
        appState().ProjectSnapshotName = "keep.vpd~";
        EXPECT_FALSE(LoadProject(p, c.file));
        EXPECT_FALSE(appState().ProjectLoaded);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, c.message);
        EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconCritical);
        // Writing the project out again compares every stored field at once with the sample it was
        // filled from.
        EXPECT_EQ(ProjectFileLines(p), smallExerciseLines());
        EXPECT_EQ(appState().ProjectSnapshotName, "keep.vpd~");
    }
}

// A project counts as unchanged when its text equals the snapshot kept at the last save or load.
// The test follows one project through saving, loading and several small edits.
TEST_F(ExerciseFile, SaveLoadAndTheUnchangedTest) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSmallExercise(p, work());
    // With no snapshot name recorded there is nothing to compare with, and the project counts as
    // unchanged. This differs from the last check, where a recorded snapshot has vanished from
    // disk.
    EXPECT_TRUE(IsProjectUnchanged(p)); // no snapshot yet
    dialogAnswer = path("ex.vpd");
    ASSERT_TRUE(INT_SaveProject(p, 0));
    EXPECT_TRUE(IsProjectUnchanged(p));

    ExerciseProject back;

    back.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(back, path("ex.vpd")));
    EXPECT_EQ(back.strConsigne, "Place les noms.\r\nBon travail !"); // CR LF again in memory
    // A load records a snapshot too, so an opened project does not ask to be saved before it is
    // edited.
    EXPECT_TRUE(IsProjectUnchanged(back));
    EXPECT_EQ(back.MobileObjects.rows(), p.MobileObjects.rows());
    EXPECT_EQ(back.FixedObjects.rows(), p.FixedObjects.rows());
    back.ProjectName = p.ProjectName;
    back.ProjectPath = p.ProjectPath;
    EXPECT_EQ(ProjectFileText(back), ProjectFileText(p));

    back.TitelColor = "000000";
    EXPECT_FALSE(IsProjectUnchanged(back));
    // Goes back to the saved colour so that the next check sees just the moved letter.
    back.TitelColor = p.TitelColor;
    // Text moved from the end of one field to the start of the next is a change.
    back.strTitre = "Les région";
    // The final "s" of the title now begins the instruction. Joined without a separator the two
    // fields would read the same as before, so the comparison has to respect where each field
    // ends.
    back.strConsigne = "sPlace les noms.\r\nBon travail !";
    EXPECT_FALSE(IsProjectUnchanged(back));

    QFile::remove(vellumo::shell::GetTempFolder() + "/ex.vpd~");
    // The name of a snapshot is still recorded but its file is gone. The project then counts as
    // changed, which is the choice that loses no work.
    EXPECT_FALSE(IsProjectUnchanged(p));
}

TEST_F(ExerciseFile, NamesFromAFileAreBareAndSurplusRowsAreToldOnce) {
    QStringList lines = smallExerciseLines(work());
    lines[11] = "../../evil.bmp";
    lines[37] = "C:\\docs\\..\\aide.pdf";
    lines[43] = "/etc/chant.mp3";
    QString sources, files, names;
    // Six rows more than a table holds, in all three columns, so the columns stay in step while
    // being cut.
    for (int i = 0; i < 30; ++i) {
        sources += QStringLiteral("/src/o%1.png||").arg(i);
        files += QStringLiteral("../o%1.png||").arg(i);
        names += QStringLiteral("o%1||").arg(i);
    }
    lines[30] = sources;
    lines[31] = files;
    lines[34] = names;
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(p, envelopeFile("hostile.vpd", lines)));
    EXPECT_EQ(p.ImageFile, "evil.bmp");
    EXPECT_EQ(p.DocumentOrigBouton, "aide.pdf");
    EXPECT_EQ(p.AudioFile, "chant.mp3");
    EXPECT_EQ(p.MobileObjects.size(), 24);
    EXPECT_EQ(p.MobileObjects[3].File, "o3.png");
    EXPECT_EQ(p.MobileObjects[1].File, "o1.png");
    // Three lists are too long, but the user is told once, not per list or per row.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, SurplusRowsMessage());
}

// Loading brings the pictures and the soundtrack from their sources into the working folder again,
// which does not exist yet when the load begins.
TEST_F(ExerciseFile, LoadingMakesTheWorkCopiesAgain) {
    QDir().mkpath(dir.filePath("src"));
    // An uncommon size, 4 by 3, so the converted copy can be recognised by it.
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("src/carte.png")));
    ASSERT_TRUE(picture.save(dir.filePath("src/chat.png")));
    const QByteArray chat = fileBytes(dir.filePath("src/chat.png"));
    ASSERT_TRUE(writeBytes(dir.filePath("src/chant.mp3"), "ID3 son"));
    QStringList lines = smallExerciseLines(work());
    lines[4] = dir.filePath("src/carte.png") + ",700";
    // An outdated name: the copy is named after the reference picture, and ImageFile must become
    // carte.bmp.
    lines[11] = "ancien.bmp";
    // The second object is a text object, whose name carries its text and colours. It has no
    // picture to copy.
    lines[30] = dir.filePath("src/chat.png") + "||Bonjour$$FFFFFF$$000000.htm||";
    lines[34] = "";
    lines[42] = dir.filePath("src/chant.mp3");
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(p, envelopeFile("copies.vpd", lines)));
    EXPECT_EQ(p.ImageFile, "carte.bmp");
    EXPECT_EQ(QImage(work() + "/img/carte.bmp").size(), QSize(4, 3));
    EXPECT_TRUE(QFile::exists(work() + "/img/carte.png"));
    // An object's picture is copied byte for byte, unlike the reference picture, which is also
    // converted to BMP.
    EXPECT_EQ(fileBytes(work() + "/img/chat.png"), chat);
    EXPECT_EQ(fileBytes(work() + "/media/chant.mp3"), "ID3 son");
    // Names after the files when the name line is empty.
    EXPECT_EQ(p.MobileObjects[0].Name, "chat");
    EXPECT_EQ(p.MobileObjects[1].Name, "Bonjour$$FFFFFF$$000000");
    // The three files are carte.bmp, carte.png and chat.png; a file made for the text object would
    // be a fourth.
    EXPECT_EQ(QDir(work() + "/img").entryList(QDir::Files).size(), 3);
}

// A project received from someone else names files of this computer: only
// pictures and media of the kind their row says are copied into the working
// folder, so none of them can reach a page.
TEST_F(ExerciseFile, ReceivedProjectCopiesOnlyPicturesAndMediaOfTheirKind) {
    // This folder lies below that of the project file, so what is refused here is refused for its
    // content or kind and not for its place; the good picture beside it is copied.
    const QString outside = dir.filePath("ailleurs");
    QDir().mkpath(outside);
    ASSERT_TRUE(writeBytes(outside + "/notes.txt", "mot de passe"));
    // A PNG cut off before its end: the name and the beginning are right, so just a look at the
    // whole picture can tell that it is damaged.
    ASSERT_TRUE(vellumo::testing::WritePicture(outside + "/coupee.png",
                                               vellumo::testing::PictureDamage::PngWithoutEnd));
    ASSERT_TRUE(
        vellumo::testing::WritePicture(outside + "/bonne.png", vellumo::testing::PictureDamage::None));
    QStringList lines = smallExerciseLines(work());
    // Four rows: a text under its own name, a damaged picture, the same text under an mp3 name and
    // one good picture. A check of names alone would let the second and third through.
    lines[30] = outside + "/notes.txt||" + outside + "/coupee.png||" + outside + "/notes.txt||" + outside +
                "/bonne.png||";
    lines[31] = "notes.txt||coupee.png||clip.mp3||bonne.png||";
    lines[34] = "";
    lines[42] = outside + "/notes.txt"; // the soundtrack
    lines[43] = "chant.mp3";
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(p, envelopeFile("recu.vpd", lines)));
    // All four rows stay in the project; what is refused is the copy, not the object.
    ASSERT_EQ(p.MobileObjects.size(), 4);
    for (const char* name : {"img/notes.txt", "img/coupee.png", "media/chant.mp3"})
        EXPECT_FALSE(QFile::exists(work() + "/" + name)) << name;
    EXPECT_TRUE(QFile::exists(work() + "/img/bonne.png"));
    // The check after opening re-copies nothing of them either.
    VerifyProjectFiles(p);
    for (const char* name :
         {"img/notes.txt", "img/coupee.png", "media/clip.mp3", "img/clip.mp3", "media/chant.mp3"})
        EXPECT_FALSE(QFile::exists(work() + "/" + name)) << name;
}

// The check after opening copies a missing picture back, but never through
// an img folder that is a link to somewhere else.
TEST_F(ExerciseFile, CheckAfterOpeningNeverCopiesThroughALinkedFolder) {
    const QString outside = dir.filePath("ailleurs");
    QDir().mkpath(outside);
    ASSERT_TRUE(
        vellumo::testing::WritePicture(outside + "/bonne.png", vellumo::testing::PictureDamage::None));
    QStringList lines = smallExerciseLines(work());
    lines[30] = outside + "/bonne.png||";
    lines[31] = "bonne.png||";
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(LoadProject(p, envelopeFile("lien.vpd", lines)));
    // Proves that this source is one the program does copy. Without it the empty folder at the end
    // could have another cause.
    ASSERT_TRUE(QFile::exists(work() + "/img/bonne.png"));
    const QString linked = dir.filePath("lie");
    QDir().mkpath(linked);
    // The real folder must be gone before a link can take its name. The picture is now missing
    // from the project's point of view, which is what makes the check try a copy.
    ASSERT_TRUE(QDir(work() + "/img").removeRecursively());
    ASSERT_TRUE(QFile::link(linked, work() + "/img"));
    VerifyProjectFiles(p);
    EXPECT_EQ(QDir(linked).entryList(QDir::Files), QStringList());
}

// A received exercise names files of the teacher's own folders (here a
// folder standing for the home folder, outside the project's folders): the
// opening asks once, "Non" by default, copies none of them on "Non" and says
// which stay missing; on "Oui" they are copied.
TEST_F(ExerciseFile, FilesFromOutsideTheProjectFoldersWaitForTheAuthorsAnswer) {
    // A temporary folder of its own, beside the project's and not below it, so its files count as
    // coming from outside.
    QTemporaryDir home;
    ASSERT_TRUE(writeBytes(home.filePath("notes.txt"), "mot de passe"));
    ASSERT_TRUE(
        vellumo::testing::WritePicture(home.filePath("photo.png"), vellumo::testing::PictureDamage::None));
    const QStringList lines =
        receivedLines(work(), home.filePath("photo.png"), "photo.png", home.filePath("notes.txt"));
    struct Case {
        const char* name;
        // -1 queues no answer at all. That must have the same effect as "Non".
        int answer;
        bool copied;
    } cases[] = {{"Non", vellumo::shell::AnswerNo, false},
                 {"no answer", -1, false},
                 {"Oui", vellumo::shell::AnswerYes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copies of the case before, which would otherwise be found again and taken
        // for new ones.
        QDir(work()).removeRecursively();
        messages.messages.clear();
        messages.answers.clear();
        if (c.answer >= 0) messages.answers = {c.answer};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        ASSERT_TRUE(LoadProject(p, envelopeFile("recu.vpd", lines)));
        // Loading and checking are run one after the other because both can copy files. The answer
        // given to the first has to hold for the second.
        VerifyProjectFiles(p);
        EXPECT_EQ(QFile::exists(work() + "/aide.txt"), c.copied);
        EXPECT_EQ(QFile::exists(work() + "/img/photo.png"), c.copied);
        ASSERT_GE(messages.messages.size(), 1u);
        const auto& question = messages.messages[0];
        EXPECT_EQ(question.buttons, vellumo::shell::ButtonsYesNoDefaultNo);
        EXPECT_TRUE(question.prompt.contains(home.filePath("notes.txt"))) << question.prompt.toStdString();
        EXPECT_TRUE(question.prompt.contains(home.filePath("photo.png")));
        EXPECT_FALSE(question.prompt.contains("C:\\docs")); // files not on this computer are not listed
        if (!c.copied) {
            // The refusal is followed by a note naming the files left out, in the order picture,
            // then help document.
            ASSERT_GE(messages.messages.size(), 2u);
            EXPECT_EQ(messages.messages[1].prompt,
                      vellumo::shell::OutsideSourcesRefusedText(
                          {home.filePath("photo.png"), home.filePath("notes.txt")}));
        }
        // Asked once for the whole opening.
        int asked = 0;
        for (const auto& m : messages.messages)
            asked += m.buttons == vellumo::shell::ButtonsYesNoDefaultNo;
        EXPECT_EQ(asked, 1);
    }
}

// The help document's copy never replaces a file of the working folder that
// is not the project's: a hidden file of a home folder, the project file, the
// page.
TEST_F(ExerciseFile, HelpDocumentCopyNeverReplacesAnotherFile) {
    ASSERT_TRUE(writeBytes(path("autre.txt"), "autre fichier"));
    // Without an existing content the file is the project file itself, which has been written just
    // before under that name.
    struct Case {
        const char* copyName;
        const char* existing; // the file already there, by the same name
    } cases[] = {{".profile", "export PATH=/usr/bin"},
                 {"recu.vpd", nullptr},
                 {"exercice.htm", "<html>page</html>"},
                 {"aide.txt", "ma propre aide"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyName);
        // The working folder is the folder of the project file, here the
        // author's home folder.
        QStringList lines = smallExerciseLines(dir.path());
        // Names the page of the project, so that "exercice.htm" in the table is the page and not
        // some unrelated file.
        lines[7] = dir.path() + "/exercice.htm";
        lines[35] = "Vrai";
        lines[36] = path("autre.txt");
        lines[37] = c.copyName;
        const QString file = envelopeFile("recu.vpd", lines);
        const QString target = path(c.copyName);
        if (c.existing) {
            ASSERT_TRUE(writeBytes(target, c.existing));
        }
        // Read after both the project file and the table's file are in place, so it holds the
        // bytes that must still be there after loading and checking.
        const QByteArray before = fileBytes(target);
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        ASSERT_TRUE(LoadProject(p, file));
        VerifyProjectFiles(p);
        EXPECT_EQ(fileBytes(target), before);
        // Clears the name for the next case, which writes recu.vpd again.
        QFile::remove(target);
    }
}

// A project whose working folder does not exist here is offered the folder
// of its file; "Oui" to that never brings in a file of this computer that
// the project names.
TEST_F(ExerciseFile, MovingToTheProjectsFolderBringsNothingFromOutside) {
    QTemporaryDir home;
    ASSERT_TRUE(writeBytes(home.filePath("hostname"), "machine-du-professeur"));
    QDir().mkpath(path("img"));
    // The pictures already lie beside the project file, as when a whole folder was received, so
    // after the move the project has them without going outside.
    ASSERT_TRUE(vellumo::testing::WritePicture(path("img/carte.bmp"), vellumo::testing::PictureDamage::None));
    ASSERT_TRUE(vellumo::testing::WritePicture(path("img/chat.png"), vellumo::testing::PictureDamage::None));
    // A Windows folder that cannot exist here, which is what triggers the offer to move the
    // project.
    const QStringList lines = receivedLines(QStringLiteral("C:\\Users\\paul\\ex1"), "C:\\img\\chat.png",
                                            "chat.png", home.filePath("hostname"));
    const QString file = envelopeFile("recu.vpd", lines);
    dialogAnswer = file;
    // Yes to the move, then no to the files from outside (and its note).
    messages.answers = {vellumo::shell::AnswerYes, vellumo::shell::AnswerNo, vellumo::shell::AnswerOk};
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(OpenProject(p));
    // The move itself must have happened; otherwise the missing help document would prove nothing
    // about the second answer.
    EXPECT_EQ(p.strFolderName, dir.path());
    EXPECT_FALSE(QFile::exists(path("aide.txt")));
}

// A .vpd or .vkd file, in any case, goes to the current reader. For other extensions the content
// decides: y.txt is scrambled and read as current, x.txt is plain and read as legacy, and ".vpd2"
// is not taken for ".vpd".
TEST_F(ExerciseFile, ReaderChoice) {
    ExerciseProject saved;
    saved.FileGate.beginNew(); // a project made here
    fillSmallExercise(saved);
    const QString scrambled = ProjectFileText(saved);
    // Plain ANSI text with a header of the older kind, not scrambled.
    const QByteArray legacy =
        vellumo::platform::toAnsi("<Généré par Ancien 2>\r\n<Module Drag&Drop>\r\n\r\n\r\nC:\\ref.png\r\n");
    struct Case {
        const char* name;
        bool scrambledContent;
        ProjectReader reader;
    } cases[] = {{"x.vpd", true, ProjectReader::Current},
                 {"x.VKD", true, ProjectReader::Current},
                 {"x.txt", false, ProjectReader::Legacy},
                 {"y.txt", true, ProjectReader::Current},
                 {"x.vpd2", false, ProjectReader::Legacy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        if (c.scrambledContent)
            ASSERT_TRUE(vellumo::shell::WriteScrambledFile(file, scrambled).ok);
        else
            ASSERT_TRUE(writeBytes(file, legacy));
        EXPECT_EQ(ChooseProjectReader(file, vellumo::shell::ReadJudgedProjectFile(file)), c.reader);
    }
}

// The older layout is unscrambled text with comma-separated lists, no width behind the picture, no
// name line and nothing after the button text that is used.
TEST_F(ExerciseFile, ReadsTheOlderLayout) {
    QStringList lines = {"<Généré par Ancien outil 3>", "<Module Drag&Drop>", "x", "y", "C:\\img\\carte.png"};
    for (int i = 5; i <= 29; ++i)
        lines << smallExerciseLines()[i];
    lines << "C:\\img\\chat.png,C:\\img\\chien.gif,"
          << "chat.png,chien.gif,"
          << "vrai"
          << "faux"
          << ""
          << "Vrai"
          << "C:\\aide.pdf"
          << "aide.pdf"
          << "Aidez-moi"
          << "ignored";
    const QString file = path("ancien.txt");
    ASSERT_TRUE(writeBytes(file, vellumo::platform::toAnsi(lines.join(kCrLf))));

    ExerciseProject p;

    p.FileGate.beginNew(); // a project made here
    // The older file has neither width nor language, so these two must keep what the project had,
    // not fall back to 700 and French.
    p.PageWidth = 1000;
    p.Langue = "Allemand";
    dialogAnswer = file;
    ASSERT_TRUE(OpenProject(p));
    EXPECT_EQ(p.OrigImageFile, "C:\\img\\carte.png");
    EXPECT_EQ(p.PageWidth, 1000);
    EXPECT_EQ(p.Langue, "Allemand");
    EXPECT_EQ(p.strConsigne, "Place les noms.\r\nBon travail !");
    ASSERT_EQ(p.MobileObjects.size(), 2);
    // The object's name is made from its file name without the extension, since the older layout
    // stores none.
    EXPECT_EQ(p.MobileObjects[1], (MobileObject{"C:\\img\\chien.gif", "chien.gif", "chien"}));
    // The value stays as the file spells it, in small letters; it is not rewritten as "Faux".
    EXPECT_EQ(p.ImgTransparent, "faux");
    EXPECT_EQ(p.TexteBouton, "Aidez-moi");
    EXPECT_EQ(p.PlacesX, "");
    EXPECT_EQ(p.Verif, "Faux");
    EXPECT_TRUE(p.FixedObjects.isEmpty());
    EXPECT_EQ(p.ProjectName, "ancien.txt");
    EXPECT_TRUE(p.ReloadSoundtrack);

    // Its second line decides the module; the message has the exclamation icon.
    messages.messages.clear(); // the opening offered the folder of the file
    // A file of the other module in the older form. The reader is called directly, so just its own
    // message is recorded.
    lines[1] = "<Module Interact>";
    ASSERT_TRUE(writeBytes(file, vellumo::platform::toAnsi(lines.join(kCrLf))));
    ExerciseProject q;
    q.FileGate.beginNew(); // a project made here
    EXPECT_FALSE(LoadLegacyProject(q, file));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, OtherModuleMessage());
    EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation);
}

TEST_F(ExerciseFile, OpeningRecordsTheFileOrLeavesEverythingAsItWas) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    RecordingView view;
    p.setEditorView(&view);
    fillSmallExercise(p, work());
    p.ImgPath.clear();
    // The file is written directly and not through a save, so the project has no name, snapshot or
    // remembered file before the first opening.
    ASSERT_TRUE(vellumo::shell::WriteScrambledFile(path("ex.vpd"), ProjectFileText(p)).ok);

    // A rejected start-up file lowers the start-up flag and clears the restore choice.
    ASSERT_TRUE(writeBytes(path("bad.vpd"), "nope"));
    appState().StartupProjectPath = path("bad.vpd");
    // The raised flag makes the opening take the start-up path and show no dialog. It must be
    // lowered even when the file is refused, or the next opening would try the same file again.
    appState().StartupProjectLoading = 1;
    EXPECT_FALSE(OpenProject(p));
    EXPECT_EQ(appState().StartupProjectLoading, 0);
    EXPECT_EQ(p.ProjectName, "");

    // A restore reads the project's own file and says so.
    p.ProjectPath = dir.path();
    p.ProjectName = "ex.vpd";
    appState().LastProjectFile = "ex.vpd";
    // A restore choice makes the opening read the project's own file. The dialog's answer is still
    // "0" here, so a success shows that no dialog was needed.
    appState().RestoreChoice = "ex_24_03_05_14_07_59.vpd";
    appState().RestoreVersionText = "Version du 05/03/2024 14:07:59  paramètres";
    messages.messages.clear();
    ASSERT_TRUE(OpenProject(p));
    // The choice serves for one opening; if it stayed, a later one would again read the project's
    // file instead of asking.
    EXPECT_TRUE(appState().RestoreChoice.isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              "Le projet ex\r\na été restauré dans sa Version du 05/03/2024 14:07:59  paramètres");
    EXPECT_EQ(p.ProjectPath, dir.path());
    // The folder's name contains a comma itself, so this also shows that the picture path was
    // split at the right one.
    EXPECT_EQ(p.ImgPath, "C:\\img,2"); // the reference picture's folder
    EXPECT_EQ(vellumo::shell::ReadIni("Module2", "ImgPath"), "C:\\img,2");
    EXPECT_EQ(view.captions.last(), "Vellumo 1  - " + path("ex.vpd"));
    EXPECT_GE(view.refreshes, 1);

    // A cancelled dialog changes nothing.
    dialogAnswer = "0";
    EXPECT_FALSE(OpenProject(p));
    EXPECT_EQ(p.ProjectName, "ex.vpd");
}

// Choosing a language fills all check texts and shows the preview in the editor. The texts are
// compared as a whole, including the double space in the French sentence.
TEST_F(ExerciseFile, CheckMessagesInThreeLanguages) {
    struct Case {
        const char* language;
        CheckMessages texts;
    } cases[] = {
        {"Français",
         {"Vérifier", "Parfait : tous les  objets sont correctement placés.",
          "Un objet n\\'est pas correctement placé.", "objets ne sont pas correctement placés.", "Résultat",
          "Nombre d\\'essais"}},
        {"Anglais",
         {"Check", "Perfect: All items are correctly placed.", "An object is not correctly placed.",
          "objects are not placed correctly", "Result", "Number of attempts"}},
        {"Allemand",
         {"Prüfen", "Einwandfrei : Alle Dokumente liegen an der richtigen Stelle.",
          "Ein Dokument liegt noch nicht an der richtigen Stelle.",
          "Dokumente liegen nicht an der richtigen Stelle.", "Ergebnis", "Zahl der Versuche"}},
    };
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    RecordingView view;
    p.setEditorView(&view);
    for (const Case& c : cases) {
        p.Langue = QString::fromUtf8(c.language);
        SetCheckLanguage(p);
        EXPECT_EQ(p.Messages, c.texts) << c.language;
        EXPECT_EQ(view.button, c.texts.ButtonCaption);
    }
    p.Langue = "Français";
    SetCheckLanguage(p);
    EXPECT_EQ(
        view.preview,
        "Résultat : 100%     Nombre d'essais : 1\r\nParfait : tous les  objets sont correctement placés.");
    // Names must match exactly. A small first letter, a language that is not offered and an empty
    // name all give the French texts.
    for (const char* unknown : {"français", "Espagnol", ""}) {
        p.Langue = QString::fromUtf8(unknown);
        SetCheckLanguage(p);
        EXPECT_EQ(p.Messages.ButtonCaption, "Vérifier") << unknown;
    }
}

// Runs the real program in a process of its own, so the fixture's replaced services have no effect
// on it.
TEST_F(ExerciseFile, DriverRoundTripsAndRefuses) {
    // The driver's own pack gives a file its roundtrip reproduces byte for byte.
    const QString plain = path("plain.txt");
    ASSERT_TRUE(writeBytes(plain, smallExerciseLines().join(kCrLf).toUtf8()));
    const QString tool = vellumo::testing::binPath("vellumo_exercise");
    // Builds the input with the tool from plain UTF-8 text; the roundtrip then loads and saves it,
    // and equal bytes show that nothing is lost or rearranged on the way.
    ASSERT_EQ(QProcess::execute(tool, {"pack", plain, path("in.vpd")}), 0);
    ASSERT_EQ(QProcess::execute(tool, {"roundtrip", path("in.vpd"), path("out.vpd")}), 0);
    EXPECT_EQ(fileBytes(path("out.vpd")), fileBytes(path("in.vpd")));
    QProcess dump;
    dump.start(tool, {"dump", path("out.vpd")});
    ASSERT_TRUE(dump.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(dump.readAllStandardOutput()), smallExerciseLines().join(kCrLf));

    QStringList other = smallExerciseLines();
    other[1] = "<Module Interact>";
    QProcess refused;
    refused.start(tool, {"roundtrip", envelopeFile("other.vpd", other), path("never.vpd")});
    ASSERT_TRUE(refused.waitForFinished());
    // A refusal is given through the exit code and the error output, and no output file may be
    // left, so a script cannot mistake it for a result.
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(refused.readAllStandardError()).contains("par Le module que vous avez lancé."));
    EXPECT_FALSE(QFile::exists(path("never.vpd")));
}

TEST_F(ExerciseFile, DriverKeepsTheFirstRowsOfEachTableApart) {
    // A table past its limit is cut alone: the other keeps every row it has.
    auto rows = [](int count, const char* pattern) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString::fromLatin1(pattern).arg(i) + QStringLiteral("||");
        return text;
    };
    // Each table past the limit alone, both past it, and both exactly at 24, where nothing may be
    // cut or reported.
    const struct { int movable, fixed; } cases[] = {{30, 3}, {3, 30}, {30, 30}, {24, 24}};
    const QString tool = vellumo::testing::binPath("vellumo_exercise");
    for (const auto& c : cases) {
        // Added to the checks below so a failure names its pair, such as "30/3".
        const std::string label = std::to_string(c.movable) + "/" + std::to_string(c.fixed);
        QStringList lines = smallExerciseLines();
        lines[30] = rows(c.movable, "/src/o%1.png");
        lines[31] = rows(c.movable, "o%1.png");
        lines[34] = rows(c.movable, "o%1");
        lines[47] = rows(c.fixed, "f%1.png");
        lines[48] = rows(c.fixed, "%1");
        lines[49] = rows(c.fixed, "%1");
        lines[50] = rows(c.fixed, "img");
        const QString in = envelopeFile("tables.vpd", lines);
        // Takes away the output of the case before, which would otherwise be read as this one's if
        // the tool wrote nothing.
        QFile::remove(path("out.vpd"));
        QProcess roundtrip;
        roundtrip.start(tool, {"roundtrip", in, path("out.vpd")});
        ASSERT_TRUE(roundtrip.waitForFinished()) << label;
        EXPECT_EQ(roundtrip.exitCode(), 0) << label;
        const bool cut = c.movable > 24 || c.fixed > 24;
        // One notice covers both tables, so it appears once even for 30 and 30.
        EXPECT_EQ(QString::fromUtf8(roundtrip.readAllStandardError()).count("objets fixes"), cut ? 1 : 0)
            << label;
        const auto out = vellumo::shell::ReadEnvelope(path("out.vpd"));
        ASSERT_TRUE(out) << label;
        for (int line : {30, 31, 34})
            EXPECT_EQ(out->value(line), rows(std::min(c.movable, 24), line == 30   ? "/src/o%1.png"
                                                                      : line == 31 ? "o%1.png"
                                                                                   : "o%1"))
                << label << " line " << line;
        EXPECT_EQ(out->value(47), rows(std::min(c.fixed, 24), "f%1.png")) << label;
        EXPECT_EQ(out->value(48), rows(std::min(c.fixed, 24), "%1")) << label;
        EXPECT_EQ(out->value(50), rows(std::min(c.fixed, 24), "img")) << label;
    }
}
