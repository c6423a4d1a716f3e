/*
 * Checks the commands behind the page settings: check boxes, fixed size, page name, and the
 * choices of working folder, background, colours and help document. The free functions run on a
 * bare ExerciseProject, while PageSettings runs through a fixture that answers its dialogs from
 * member variables and records what was asked. The steps of a long test share one project and one
 * folder tree, so each starts from what the previous step left and their order matters. Files are
 * really written below a temporary folder, and the tests compare contents on disk as well as
 * project fields, above all to show that a refused or cancelled choice changes neither.
 */
#include "damagedpictures.h"
#include "exercise/editor/pagesettings.h"

#include "exercise/editor/exerciseview.h"
#include "exercise/project/dd_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

// Makes the parent folders first, so a test can name a nested path directly. A failed write ends
// only this helper, not the test that called it, because ASSERT merely returns from the current
// function.
void Touch(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(vellumo::testing::writeBytes(path, bytes));
}

QByteArray Read(const QString& path) {
    return vellumo::testing::fileBytes(path);
}

} // namespace

TEST(PageSettings, EachBoxStoresItsWord) {
    using P = ExerciseProject;
    struct Row {
        PageFlag flag;
        // A pointer to member lets one loop set and read a different project string for each box.
        QString P::*field;
        QString on, off;
        bool refresh;
    };
    // The words differ in case and form, and computeView compares them exactly, so they cannot be
    // unified: three boxes store "Vrai", two store "vrai", the text styles store whole style
    // declarations and the title styles bare words. Only CheckButton reports that no refresh is
    // needed.
    const Row rows[] = {
        {PageFlag::HelpButton, &P::Bouton, "Vrai", "Faux", true},
        {PageFlag::TransparentFrame, &P::Transparence, "Vrai", "Faux", true},
        {PageFlag::CheckButton, &P::Verif, "Vrai", "Faux", false},
        {PageFlag::Tooltips, &P::ImgAlt, "vrai", "faux", true},
        {PageFlag::TransparentMoving, &P::ImgTransparent, "vrai", "faux", true},
        {PageFlag::TextBold, &P::TextBold, "font-weight:bold;", "", true},
        {PageFlag::TextItalic, &P::TextItalic, "font-style:italic;", "", true},
        {PageFlag::TextUnderlined, &P::TextUnderlined, "text-decoration:underline;", "", true},
        {PageFlag::TitleBold, &P::TitelBold, "bold", "", true},
        {PageFlag::TitleItalic, &P::TitelItalic, "italic", "", true},
        {PageFlag::TitleUnderline, &P::TitelUnderline, "underlined", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.on.toStdString());
        P project;
        // A value that neither state stores, so a box that left its field alone would fail the
        // check.
        project.*row.field = QStringLiteral("before");
        EXPECT_EQ(SetPageFlag(project, row.flag, true), row.refresh);
        EXPECT_EQ(project.*row.field, row.on);
        SetPageFlag(project, row.flag, false);
        EXPECT_EQ(project.*row.field, row.off);
        // The window reads back exactly what the box stored.
        SetPageFlag(project, row.flag, true);
        const ExerciseView view = computeView(project);
        // Indexed by the numeric value of the flag, so the entries must follow the order of the
        // PageFlag enumeration; a flag inserted there shifts them. The constant true stands at the
        // place of TransparentFrame, for which no view value is compared.
        const bool shown[] = {view.helpButton,     true,
                              view.verify,         view.imgAlt,
                              view.imgTransparent, view.textBold,
                              view.textItalic,     view.textUnderlined,
                              view.titleBold,      view.titleItalic,
                              view.titleUnderline};
        EXPECT_TRUE(shown[static_cast<int>(row.flag)]);
    }
}

// The steps build on one another in a single project. Ticking starts with a width of 120, choosing
// a height of 80 sets the width back to 0, choosing a width of 60 does the same to the height, and
// unticking clears both. At no step are both sizes non-zero.
TEST(PageSettings, FixedSizeKeepsOneOfWidthAndHeight) {
    ExerciseProject project;
    project.FileGate.beginNew(); // a project made here
    struct Step {
        const char* action;
        int value;
        int width, height;
        FixedSizeShown shown;
    };
    const Step steps[] = {
        {"tick", 0, 120, 0, {true, "120", "-"}},
        {"height", 80, 0, 80, {true, "-", "80"}},
        {"width", 60, 60, 0, {true, "60", "-"}},
        {"untick", 0, 0, 0, {false, "-", "-"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        const QString action = QString::fromLatin1(s.action);
        // The step's value is used only by the two choices; ticking and unticking ignore it.
        const FixedSizeShown shown = action == "tick"     ? TickFixedSize(project, true)
                                     : action == "untick" ? TickFixedSize(project, false)
                                     : action == "width"  ? ChooseFixedWidth(project, s.value)
                                                          : ChooseFixedHeight(project, s.value);
        EXPECT_EQ(project.FixedWidth, s.width);
        EXPECT_EQ(project.FixedHeight, s.height);
        // The returned texts are what the window shows, so they have to agree with the two numbers
        // just stored in the project.
        EXPECT_EQ(shown, s.shown);
    }
}

// The name is built by dropping any folders, with either separator, cutting at the first dot and
// adding ".htm": "ex.1.htm" becomes "ex.htm". The folders must go before the cut, since
// "../../ailleurs/page.htm" begins with a dot and would otherwise leave nothing.
TEST(PageSettings, PageNameGivesAnHtmPageInTheWorkingFolder) {
    struct Row {
        QString folder, typed, before, after;
    };
    // The page path takes this platform's separator; a path stored on the
    // other platform is left as it is while there is no working folder.
    const Row rows[] = {
        {"/home/anne/ex", "exercice.html", "old.htm", "/home/anne/ex/exercice.htm"},
        {"/home/anne/ex", "ex.1.htm", "old.htm", "/home/anne/ex/ex.htm"},
        {"/home/anne/ex", "mon.exercice.html", "C:\\avant\\old.htm", "/home/anne/ex/mon.htm"},
        {"/home/anne/ex", "sans", "old.htm", "/home/anne/ex/sans.htm"},
        {"/home/anne/ex", ".htm", "old.htm", "/home/anne/ex/.htm"},
        {"/home/anne/ex", "", "old.htm", "/home/anne/ex/.htm"},
        {"/home/anne/ex", "..\\..\\ailleurs\\page.htm", "old.htm", "/home/anne/ex/page.htm"},
        {"/home/anne/ex", "../../ailleurs/page.htm", "old.htm", "/home/anne/ex/page.htm"},
        {"", "mon.exercice.html", "C:\\avant\\old.htm", "C:\\avant\\old.htm"},
        // A name the project file cannot hold is refused: the page stays.
        {"/home/anne/ex", "Łódź.htm", "old.htm", "old.htm"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        ExerciseProject project;
        project.strFolderName = row.folder;
        project.PageWeb = row.before;
        const QString error = SetExercisePageName(project, row.typed);
        EXPECT_EQ(project.PageWeb, row.after);
        // An error text comes back just when a name was refused. With no working folder the page
        // also stays as it was, but silently. For the refused name the page is unchanged and a
        // folder is set, so the right side is false and the error must not be empty.
        EXPECT_EQ(error.isEmpty(), project.PageWeb != row.before || row.folder.isEmpty());
    }
    // An empty name is what the required-settings check reports.
    ExerciseProject project;
    DD_Declarations::ResetProject(project);
    // Folder and picture are filled in because FirstMissingSetting reports those first and would
    // hide the missing page name.
    project.strFolderName = "/home/anne/ex";
    project.OrigImageFile = "/home/anne/p/ref.png";
    SetExercisePageName(project, ".htm");
    const auto missing = FirstMissingSetting(project);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message, "Vous n'avez pas précisé le nom du fichier de votre page Web !");
    EXPECT_EQ(missing->tab, 1);
}

// Gives PageSettings one project and scripted dialogs. The callbacks read the answer members at
// the moment they are called, so a test changes folderAnswer, fileAnswer, colourAnswer or answer
// between two commands without building the object again. Folder prompts, file dialog titles and
// questions go into the same list, so prompts.last() is the latest of these three kinds.
class PageSettingsFiles : public ::testing::Test {
protected:
    PageSettingsFiles() { project.FileGate.beginNew(); } // a project made here
    // The callbacks capture this fixture by pointer, so a PageSettings built from them must not
    // outlive it.
    PageSettingsServices services() {
        PageSettingsServices s;
        s.chooseFolder = [this](const QString& prompt) {
            prompts << prompt;
            return folderAnswer;
        };
        s.openFile = [this](const QString& start, const QString& ext, const QString&, const QString& title) {
            prompts << title;
            // Checked inside the callback, so each file dialog a test opens has to start from the
            // folder given in startFolder.
            EXPECT_EQ(start, "/program");
            lastExtension = ext;
            return fileAnswer;
        };
        s.pickColour = [this](const QString& colour) -> std::optional<QString> {
            // Keeps the colour the dialog was opened with, so a test can see that the current one
            // is offered.
            colourAsked = colour;
            return colourAnswer;
        };
        s.ask = [this](const QString& question, int, int) {
            prompts << question;
            return answer;
        };
        s.startFolder = "/program";
        return s;
    }
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }

    QTemporaryDir dir;
    ExerciseProject project;
    QStringList prompts;
    // The file dialog reports a cancelled choice as "0", the folder dialog as an empty text. Both
    // members start out as cancelled.
    QString folderAnswer, fileAnswer = "0", lastExtension, colourAsked;
    // No value means that the colour dialog was cancelled.
    std::optional<QString> colourAnswer;
    // Starts as No, so a test has to agree explicitly before a file is replaced or a picture is
    // dropped.
    int answer = shell::AnswerNo;
};

TEST_F(PageSettingsFiles, WorkingFolderChoice) {
    PageSettings settings(project, services());
    // The first folder names the project and gets its sub-folders.
    folderAnswer = path("premier");
    QDir().mkpath(folderAnswer);
    EXPECT_TRUE(settings.chooseWorkingFolder());
    EXPECT_EQ(prompts.last(), "Dans quel dossier voulez-vous créer votre page Web?");
    EXPECT_EQ(project.strFolderName, path("premier"));
    EXPECT_EQ(project.ProjectPath, path("premier"));
    // The project takes its name from the last part of the first folder chosen.
    EXPECT_EQ(project.ProjectName, "premier");
    for (const char* sub : {"img", "media", "bak"})
        EXPECT_TRUE(QDir(path("premier/") + sub).exists()) << sub;

    // A cancelled choice keeps the folder.
    folderAnswer.clear();
    EXPECT_FALSE(settings.chooseWorkingFolder());
    EXPECT_EQ(project.strFolderName, path("premier"));

    // A second folder takes the project's files along; the first keeps them.
    project.ImageFile = "carte.bmp";
    ASSERT_TRUE(
        vellumo::testing::WritePicture(path("premier/img/carte.bmp"), vellumo::testing::PictureDamage::None));
    const QByteArray carte = Read(path("premier/img/carte.bmp"));
    folderAnswer = path("second");
    QDir().mkpath(folderAnswer);
    EXPECT_TRUE(settings.chooseWorkingFolder());
    EXPECT_EQ(project.ProjectPath, path("second"));
    // Only the path follows the move. The name given by the first folder stays, although the new
    // folder is called "second".
    EXPECT_EQ(project.ProjectName, "premier");
    // The application's record of the last project has to follow too, or it would still point at
    // the old folder.
    EXPECT_EQ(shell::appState().LastProjectFolder, path("second"));
    EXPECT_EQ(shell::appState().LastProjectFile, "premier");
    EXPECT_EQ(Read(path("second/img/carte.bmp")), carte);
    EXPECT_EQ(Read(path("premier/img/carte.bmp")), carte);

    // A folder the project file cannot store is refused when chosen.
    folderAnswer = path("Łódź");
    // The folder is created first, so the refusal cannot be put down to a missing folder; what is
    // left is the name, which the project file cannot hold.
    QDir().mkpath(folderAnswer);
    EXPECT_FALSE(settings.chooseWorkingFolder());
    EXPECT_TRUE(prompts.last().startsWith("Le dossier de travail :\r\n" + path("Łódź") +
                                          "\r\nne peut pas être enregistré"))
        << qPrintable(prompts.last());
    EXPECT_EQ(project.strFolderName, path("second"));

    // A folder whose img is a link elsewhere: nothing is written there, the
    // author is told, and the project keeps the folder it had.
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    folderAnswer = path("troisieme");
    QDir().mkpath(folderAnswer);
    QDir().mkpath(path("ailleurs"));
    ASSERT_TRUE(QFile::link(path("ailleurs"), path("troisieme/img")));
    settings.chooseWorkingFolder();
    EXPECT_EQ(project.strFolderName, path("second"));
    EXPECT_EQ(project.ProjectPath, path("second"));
    EXPECT_TRUE(QDir(path("ailleurs")).isEmpty());
    // Stops the test here if no message came, since the next line reads the first one.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(shell::NotARealFolderText(path("troisieme/img"))));
}

// A move that cannot carry the project's files over is told, changes
// nothing the window would show, and takes back from the new folder only the
// empty sub-folders it made there itself.
TEST_F(PageSettingsFiles, AFailedMoveKeepsTheFolderAndTakesBackItsEmptySubfolders) {
    // Sets by hand what an earlier folder choice would have left, so the choice made below counts
    // as a move with files to carry over.
    project.strFolderName = path("premier");
    project.ProjectPath = path("premier");
    project.ProjectName = "premier";
    project.ImageFile = "carte.bmp";
    ASSERT_TRUE(QDir().mkpath(path("premier/img")));
    ASSERT_TRUE(
        vellumo::testing::WritePicture(path("premier/img/carte.bmp"), vellumo::testing::PictureDamage::None));
    struct Case {
        const char* folder;
        const char* blocker; // made in the new folder before the move
        bool linked;         // a link to another folder, else a folder
    };
    // Two ways to stop the copy of carte.bmp: img itself is a link to another folder, or a folder
    // already has the name the copy needs.
    const Case cases[] = {
        {"lie", "img", true},               // img leads elsewhere
        {"bloque", "img/carte.bmp", false}, // a folder where the copy goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = path(c.folder);
        const QString blocker = folder + u'/' + c.blocker;
        QDir().mkpath(folder);
        if (c.linked) {
            QDir().mkpath(path("ailleurs"));
            ASSERT_TRUE(QFile::link(path("ailleurs"), blocker));
        } else {
            QDir().mkpath(blocker);
        }
        // New for each case, so the count of one below covers this move alone.
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        folderAnswer = folder;
        PageSettings settings(project, services());
        EXPECT_FALSE(settings.chooseWorkingFolder());
        EXPECT_EQ(project.strFolderName, path("premier"));
        EXPECT_EQ(project.ProjectPath, path("premier"));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.startsWith(
            "Ces fichiers n'ont pas pu être copiés dans le dossier de travail"));
        // Only the beginning and the end are compared, because the middle of the message depends
        // on the case.
        EXPECT_TRUE(messages.messages[0].prompt.endsWith("Le dossier de travail n'a pas été changé."));
        // What was there before stays; media and bak, made by the move, go.
        EXPECT_TRUE(QFileInfo(blocker).isDir());
        // In both cases img was there before the move, as a link or as a folder holding the
        // blocker, so it must be the one entry left.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"img"});
    }
    // Looks at the target of the link, to show that neither the copy nor a sub-folder went through
    // it.
    EXPECT_TRUE(QDir(path("ailleurs")).isEmpty());
}

// A chosen help document or background whose copy name another file of the
// working folder has: it is replaced only after "Oui", never through a link,
// and nothing is copied into a working folder that is not the project's own.
TEST_F(PageSettingsFiles, ChosenCopiesReplaceNoFileUnasked) {
    project.strFolderName = path("ex");
    QDir().mkpath(path("ex/img"));
    QDir().mkpath(path("src"));
    Touch(path("src/aide.htm"), "aide choisie");
    Touch(path("ex/aide.htm"), "aide de l'auteur");
    Touch(path("secret.txt"), "mot de passe");
    ASSERT_TRUE(vellumo::testing::WritePicture(path("src/fond.jpg"), vellumo::testing::PictureDamage::None));
    // Takes the very name the background copy would get. Writing through it would overwrite
    // secret.txt, so that file's content is what the test compares later.
    ASSERT_TRUE(QFile::link(path("secret.txt"), path("ex/img/fond.jpg")));
    PageSettings settings(project, services());

    fileAnswer = path("src/aide.htm");
    answer = shell::AnswerNo;
    // After No the command reports no change, and both the author's file and the project field
    // stay as they were.
    EXPECT_FALSE(settings.chooseHelpDocument());
    EXPECT_TRUE(prompts.last().contains("aide.htm\r\nSouhaitez-vous le remplacer\u00A0?"))
        << qPrintable(prompts.last());
    EXPECT_EQ(Read(path("ex/aide.htm")), "aide de l'auteur");
    EXPECT_TRUE(project.DocumentBouton.isEmpty());
    answer = shell::AnswerYes;
    EXPECT_TRUE(settings.chooseHelpDocument());
    EXPECT_EQ(Read(path("ex/aide.htm")), "aide choisie");

    // The answer is still Yes from the step before, so this refusal comes from the link and not
    // from the author's reply.
    fileAnswer = path("src/fond.jpg");
    EXPECT_FALSE(settings.chooseBackgroundPicture());
    EXPECT_TRUE(prompts.last().contains("est un lien")) << qPrintable(prompts.last());
    EXPECT_EQ(Read(path("secret.txt")), "mot de passe");
    EXPECT_TRUE(project.strBackgroundImage.isEmpty());

    // A working folder elsewhere than the project file, never chosen here.
    QDir().mkpath(path("recu"));
    // Starts the gate again as for a project file in recu whose working folder is ex. That folder
    // then no longer counts as the project's own, which the next line confirms before the result
    // is relied on.
    project.FileGate.begin(project.strFolderName, path("recu/recu.vpd"));
    ASSERT_FALSE(project.FileGate.ownWorkFolder());
    // With the old copy gone there is nothing to replace, so no replace question can be the reason
    // for the refusal, and a wrongly made copy would show up as a file.
    ASSERT_TRUE(QFile::remove(path("ex/aide.htm")));
    fileAnswer = path("src/aide.htm");
    EXPECT_FALSE(settings.chooseHelpDocument());
    EXPECT_FALSE(QFile::exists(path("ex/aide.htm")));
    EXPECT_TRUE(prompts.last().contains("n'est ni le dossier du fichier projet"))
        << qPrintable(prompts.last());
}

TEST_F(PageSettingsFiles, BackgroundPictureColourAndHelpDocument) {
    project.strFolderName = path("ex");
    QDir().mkpath(path("ex/img"));
    QDir().mkpath(path("src"));
    ASSERT_TRUE(vellumo::testing::WritePicture(path("src/fond.jpg"), vellumo::testing::PictureDamage::None));
    Touch(path("src/aide.htm"), "aide");
    PageSettings settings(project, services());

    EXPECT_FALSE(settings.chooseBackgroundPicture()); // cancelled
    EXPECT_TRUE(project.strBackgroundImage.isEmpty());
    fileAnswer = path("src/fond.jpg");
    EXPECT_TRUE(settings.chooseBackgroundPicture());
    EXPECT_EQ(lastExtension, "jpg");
    // The Orig field keeps the full path of the chosen picture, while strBackgroundImage holds
    // only the name of the copy in img.
    EXPECT_EQ(project.OrigBackgroundImage, path("src/fond.jpg"));
    EXPECT_EQ(project.strBackgroundImage, "fond.jpg");
    EXPECT_EQ(Read(path("ex/img/fond.jpg")), Read(path("src/fond.jpg")));

    // "Non" keeps the picture; "Oui" drops it from the project, not the copy.
    settings.removeBackgroundPicture();
    EXPECT_EQ(prompts.last(), "Souhaitez-vous supprimer l'image d'arrière-plan ?");
    EXPECT_EQ(project.strBackgroundImage, "fond.jpg");
    // Stays Yes for the rest of the test, so a question about the copy still lying in img would
    // not stop the later choices.
    answer = shell::AnswerYes;
    settings.removeBackgroundPicture();
    EXPECT_TRUE(project.strBackgroundImage.isEmpty());
    EXPECT_TRUE(project.OrigBackgroundImage.isEmpty());
    EXPECT_TRUE(QFile::exists(path("ex/img/fond.jpg")));

    // A cancelled colour keeps the picture; a chosen one replaces it.
    settings.chooseBackgroundPicture();
    project.PictureFond = "FFE2B2";
    // colourAnswer is still without a value, so this is the cancelled case: nothing changes,
    // though the dialog was offered the current colour.
    EXPECT_FALSE(settings.chooseBackgroundColour());
    EXPECT_EQ(colourAsked, "FFE2B2");
    EXPECT_EQ(project.strBackgroundImage, "fond.jpg");
    colourAnswer = "102030";
    EXPECT_TRUE(settings.chooseBackgroundColour());
    EXPECT_EQ(project.PictureFond, "102030");
    // A background is either a colour or a picture, so storing the colour clears both picture
    // fields.
    EXPECT_TRUE(project.strBackgroundImage.isEmpty());
    EXPECT_TRUE(project.OrigBackgroundImage.isEmpty());
    project.TitelColor = "000000";
    colourAnswer = "FF0000";
    EXPECT_TRUE(settings.chooseColour(PageColour::Title));
    EXPECT_EQ(project.TitelColor, "FF0000");

    // The help document goes to the top of the working folder.
    fileAnswer = path("src/aide.htm");
    EXPECT_TRUE(settings.chooseHelpDocument());
    EXPECT_EQ(lastExtension, "htm");
    EXPECT_EQ(prompts.last(), "Sélectionnez un fichier d'aide ou un document de référence...");
    // The roles are the reverse of the background pair: DocumentBouton holds the full path of the
    // chosen file, and DocumentOrigBouton the name of its copy.
    EXPECT_EQ(project.DocumentBouton, path("src/aide.htm"));
    EXPECT_EQ(project.DocumentOrigBouton, "aide.htm");
    EXPECT_EQ(Read(path("ex/aide.htm")), "aide");

    // An img that links elsewhere is refused, and nothing is written there.
    QDir().mkpath(path("ailleurs"));
    // The real img has to go first, copies included, so that a link can take its name.
    ASSERT_TRUE(QDir(path("ex/img")).removeRecursively());
    ASSERT_TRUE(QFile::link(path("ailleurs"), path("ex/img")));
    fileAnswer = path("src/fond.jpg");
    EXPECT_FALSE(settings.chooseBackgroundPicture());
    EXPECT_TRUE(prompts.last().contains("n'est pas un vrai sous-dossier")) << qPrintable(prompts.last());
    // Already empty since the colour was chosen, so the refused picture must not have filled it
    // in.
    EXPECT_TRUE(project.strBackgroundImage.isEmpty());
    EXPECT_EQ(QDir(path("ailleurs")).entryList(QDir::Files), QStringList());

    // Without a working folder nothing is copied anywhere.
    project.strFolderName.clear();
    fileAnswer = path("src/fond.jpg");
    // The choice still succeeds without a working folder; only the copy is left out.
    EXPECT_TRUE(settings.chooseBackgroundPicture());
    // An empty folder name in front of img/fond.jpg could lead to a path below the current
    // directory, so that is where a stray copy is looked for.
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/img/fond.jpg"));
}
