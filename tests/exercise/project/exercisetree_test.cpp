/*
 * Checks how a project and its working folder stay together on disk: folders are made, pictures
 * and media copied, a project verified after opening, and the editor's fields read back. The tests
 * use real files in a temporary folder, while the author's answers come from a script and the save
 * dialog is a lambda. A test fills a project, lays out files, calls the function under test, then
 * compares the files found, the prompts recorded and the project's fields. The application state,
 * the settings file and the exercise services are shared by the whole program, so the fixture sets
 * them up afresh before each test.
 */
#include "damagedpictures.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "exercisesamples.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::exercise;
using namespace vellumo::exercise::samples;
using vellumo::shell::appState;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;

namespace {

// Every file under folder, relative and sorted.
QStringList filesUnder(const QString& folder) {
    // Folders leave no entry here, so tests that expect an empty folder check it with isDir. The
    // iterator promises no order, hence the sort, which puts capitals before small letters.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Makes the parent folders first, since writing a file does not create them. The single default
// byte is enough where only the file's presence counts; it is no readable picture.
bool put(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    return writeBytes(path, bytes);
}

// A small whole picture (PNG data, whatever the name says).
bool putPicture(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    // Naming the format keeps QImage from choosing it by the suffix, so names such as pomme.gif, a
    // format Qt does not write, can be saved too.
    return vellumo::testing::SamplePicture(QSize(4, 3)).save(path, "PNG");
}

// An editor without a window: it records the pictures shown, the texts given instead of a picture
// and the number of refreshes, so that a test can check what the author would have seen.
struct FieldsView : ExerciseEditorView {
    // Stays empty unless a test fills it, in which case it plays the part of the text typed into
    // the controls.
    std::optional<ProjectFieldTexts> fields;
    QStringList shown;
    int refreshes = 0;
    void clearEditorView() override {}
    void setEditorCaption(const QString&) override {}
    void refreshEditor() override { ++refreshes; }
    QRect editorFrame() const override { return {}; }
    void showReferencePicture(const QString& path) override { shown << path; }
    void showReferenceWithheld(const QString& text) override { withheld << text; }
    QStringList withheld;
    std::optional<ProjectFieldTexts> projectFieldTexts() const override { return fields; }
};

class WorkingTree : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom, and makeServices uses
    // dir and hands out a lambda that writes to saveDialogs, so services has to come last.
    QTemporaryDir dir;
    ScriptedMessages messages;
    ScopedMessageService messageService{&messages};
    QStringList saveDialogs;
    ScopedExerciseServices services{makeServices()};

    ExerciseServices makeServices() {
        // Starts from a copy of the current services, so whatever is not replaced below keeps its
        // present behaviour.
        ExerciseServices s = exerciseServices();
        s.programFolder = dir.filePath("program");
        s.saveDialog = [this](const QString&, const QString&, const QString&, const QString&,
                              const QString& fileName, const QString&) {
            // Keeps the proposed file name, so the length of saveDialogs tells how often a save
            // was asked for, and answers at once without opening a dialog.
            saveDialogs << fileName;
            return QStringLiteral("0");
        };
        return s;
    }

    void SetUp() override {
        // State and settings outlive a test; without this a folder or a loading flag left by one
        // test would steer the next.
        appState() = {};
        QFile::remove(vellumo::shell::SettingsFilePath());
        // Each marker picture holds its own name as content, so a test can tell the program's copy
        // from a changed one.
        for (const char* marker : {"ptrouge.gif", "trans.gif", "trans.png"})
            put(dir.filePath(QStringLiteral("program/elements/") + marker), marker);
    }

    QString at(const QString& relative) const { return dir.filePath(relative); }
};

} // namespace

TEST_F(WorkingTree, FoldersAndMarkerPicturesRewrittenEachTime) {
    ExerciseProject p;
    fillSmallExercise(p, at("work"));
    DD_Declarations::CreateProjectFolders(p);
    // The changed bytes tell a rewrite from a copy made only when the file is missing: the latter
    // would leave "changed" in place after the second call.
    ASSERT_TRUE(writeBytes(at("work/img/trans.png"), "changed"));
    DD_Declarations::CreateProjectFolders(p);
    EXPECT_EQ(filesUnder(at("work")), QStringList({"img/ptrouge.gif", "img/trans.gif", "img/trans.png"}));
    EXPECT_EQ(fileBytes(at("work/img/trans.png")), "trans.png");
    for (const char* sub : {"media", "bak"})
        EXPECT_TRUE(QFileInfo(at("work/") + sub).isDir()) << sub;
}

// The working folder renamed and replaced by a link after the opening: the
// folders and the program's pictures are made in the folder opened, and
// nothing reaches the link's target.
TEST_F(WorkingTree, FoldersAreMadeInTheWorkingFolderAsOpened) {
    const QString work = at("work"), moved = at("work-déplacé");
    ExerciseProject made;
    fillSmallExercise(made, work);
    QDir().mkpath(work);
    const QString file = work + "/exercice.vpd";
    ASSERT_TRUE(vellumo::shell::WriteScrambledFile(file, DD_Declarations::ProjectFileText(made)).ok);
    // With both hooks doing nothing, loading makes no folder or picture through them, so what is
    // found later comes from the direct call to CreateProjectFolders.
    exerciseServices().createProjectFolders = [](ExerciseProject&) {};
    exerciseServices().verifyProjectFiles = [](ExerciseProject&) {};
    ExerciseProject p;
    ASSERT_TRUE(DD_Declarations::LoadProject(p, file));
    QTemporaryDir elsewhere;
    // The folder that was opened now lives under moved, while its old path leads to elsewhere.
    // Code that went by the stored path would fill the link's target.
    ASSERT_TRUE(QDir().rename(work, moved));
    ASSERT_TRUE(QFile::link(elsewhere.path(), work));

    DD_Declarations::CreateProjectFolders(p);

    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The project file came along with the rename; the three pictures are the ones the call added.
    EXPECT_EQ(filesUnder(moved),
              QStringList({"exercice.vpd", "img/ptrouge.gif", "img/trans.gif", "img/trans.png"}));
    for (const char* sub : {"media", "bak"})
        EXPECT_TRUE(QFileInfo(moved + "/" + sub).isDir()) << sub;
}

TEST_F(WorkingTree, CopyProjectFilesCarriesEachKindToItsFolder) {
    ExerciseProject p;
    fillSmallExercise(p, at("new"));
    p.AudioFile = "song.mp3";
    // The folders /docs and /src are not made by the test: the files are to be found in the old
    // folder by their bare names, not at the stored sources.
    p.DocumentBouton = "/docs/aide.pdf";
    p.DocumentOrigBouton = "aide.pdf";
    p.strBackgroundImage = "fond.bmp";
    p.MobileObjects.clear();
    p.MobileObjects.append({"/src/clip.mp4", "clip.mp4", "clip"});
    p.MobileObjects.append({"/src/pomme.gif", "pomme.gif", "pomme"});
    p.MobileObjects.append({"Texte$$FFFFFF$$000000.htm", "Texte$$FFFFFF$$000000.htm", "texte"});
    p.FixedObjects.clear();
    p.FixedObjects.append({"logo.png", "1", "2", "img"});
    // The last three entries must stay behind: two files the project does not name, and the text
    // object, which has no file to carry. The project names only clip.mp4 and song.mp3, yet
    // clip.ogv, clip.webm and song.ogg go with them.
    const QStringList old{"aide.pdf",
                          "img/carte.bmp",
                          "img/fond.bmp",
                          "img/logo.png",
                          "img/pomme.gif",
                          "media/clip.mp4",
                          "media/clip.ogv",
                          "media/clip.webm",
                          "media/song.mp3",
                          "media/song.ogg",
                          "img/other.png",
                          "media/other.mp3",
                          "Texte$$FFFFFF$$000000.htm"};
    // Pictures and media that are what their names say; the other files
    // hold their own names.
    for (const QString& file : old) {
        QByteArray bytes = file.toUtf8();
        // Media files get the opening bytes of their format before their name, so clip.ogv holds
        // "OggS media/clip.ogv". That passes for the format and still shows which file was copied.
        if (file.startsWith("media/"))
            bytes = (file.endsWith(".mp3")    ? "ID3 "
                     : file.endsWith(".mp4")  ? "    ftyp "
                     : file.endsWith(".webm") ? "\x1A\x45\xDF\xA3 "
                                              : "OggS ") +
                    bytes;
        if (file.startsWith("img/")) {
            ASSERT_TRUE(putPicture(at("old/") + file));
            continue;
        }
        ASSERT_TRUE(put(at("old/") + file, bytes));
    }
    QDir().mkpath(at("new/img"));
    QDir().mkpath(at("new/media"));

    EXPECT_TRUE(CopyProjectFiles(p, at("old"), at("new")).isEmpty());
    EXPECT_EQ(filesUnder(at("new")), QStringList({"aide.pdf", "img/carte.bmp", "img/fond.bmp", "img/logo.png",
                                                  "img/pomme.gif", "media/clip.mp4", "media/clip.ogv",
                                                  "media/clip.webm", "media/song.mp3", "media/song.ogg"}));
    EXPECT_EQ(fileBytes(at("new/media/clip.ogv")), "OggS media/clip.ogv");
    // The list above is grouped by purpose, whereas filesUnder returns sorted names. Finding the
    // old folder complete shows that files are copied, not moved.
    QStringList sorted = old;
    sorted.sort();
    EXPECT_EQ(filesUnder(at("old")), sorted);
    EXPECT_TRUE(messages.messages.empty());
    // The same folder under another spelling: a copy onto itself changes nothing.
    const QByteArray pomme = fileBytes(at("old/img/pomme.gif"));
    // The two paths differ as text but lead to one folder. A copy that cleared its target first
    // would destroy the source here.
    EXPECT_TRUE(CopyProjectFiles(p, at("old"), at("old/../old")).isEmpty());
    EXPECT_EQ(fileBytes(at("old/img/pomme.gif")), pomme);

    // A copy that fails is told, naming the file.
    QDir(at("new/img")).removeRecursively();
    ASSERT_TRUE(put(at("new/img"), "a file where the folder should be"));
    const QStringList failed = CopyProjectFiles(p, at("old"), at("new"));
    EXPECT_TRUE(failed.contains(at("new/img/pomme.gif")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(at("new/img/pomme.gif")));
}

// The move copies with the same refusals as every copy into a working
// folder: a picture of the old folder that is a link to a file that is no
// picture stays behind, and an img of the new folder that is a link
// elsewhere gets nothing. Both are told.
TEST_F(WorkingTree, CopyProjectFilesRefusesLinkedFoldersAndFilesThatAreNotWhatTheySay) {
    ExerciseProject p;
    fillSmallExercise(p, at("new"));
    p.MobileObjects.clear();
    p.MobileObjects.append({"/src/pomme.gif", "pomme.gif", "pomme"});
    p.FixedObjects.clear();
    // Without the document, the sound and other objects, only the work picture and pomme.gif
    // remain, so the list of failures can be compared exactly.
    p.DocumentBouton.clear();
    p.AudioFile.clear();
    ASSERT_TRUE(putPicture(at("old/img/carte.bmp")));
    ASSERT_TRUE(put(at("secret/notes.txt"), "mot de passe"));
    // The name promises a picture, but following the link leads to text from outside the old
    // folder.
    ASSERT_TRUE(QFile::link(at("secret/notes.txt"), at("old/img/pomme.gif")));

    // Only the folder itself is made, not its img, so the copy has to create that before carte.bmp
    // can arrive.
    QDir().mkpath(at("new"));
    QStringList failed = CopyProjectFiles(p, at("old"), at("new"));
    EXPECT_EQ(failed, QStringList{at("new/img/pomme.gif")});
    EXPECT_FALSE(QFileInfo::exists(at("new/img/pomme.gif")));
    // One refused file does not stop the others: the whole picture still arrives.
    EXPECT_TRUE(QFileInfo::exists(at("new/img/carte.bmp")));
    ASSERT_EQ(messages.messages.size(), 1u);

    QDir().mkpath(at("ailleurs"));
    QDir().mkpath(at("autre"));
    // This time the target is the link: pictures written to autre/img would land in ailleurs,
    // which has to stay empty.
    ASSERT_TRUE(QFile::link(at("ailleurs"), at("autre/img")));
    messages.messages.clear();
    failed = CopyProjectFiles(p, at("old"), at("autre"));
    // Checks with contains and not equality, because pomme.gif is still a link to text and may be
    // listed as well.
    EXPECT_TRUE(failed.contains(at("autre/img/carte.bmp")));
    EXPECT_TRUE(QDir(at("ailleurs")).isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(vellumo::shell::NotARealFolderText(at("autre/img"))));
}

// A project made on another system: its stored working folder and sources
// are paths of that system, the pictures lie beside the project file, one
// of them in another letter case. Without them there, the author is still
// offered the folder of the project file, and "Non" makes nothing anywhere.
TEST_F(WorkingTree, VerificationOffersToMoveTheWorkingFolder) {
    struct Case {
        const char* name;
        bool picturesBesideProject;
        int answer;
        // asked stands for the question about moving the folder in particular. In the last case a
        // question is put too, but a different one, so asked is false there.
        bool asked, moved;
    } cases[] = {
        {"yes", true, vellumo::shell::AnswerYes, true, true},
        {"no", true, vellumo::shell::AnswerNo, true, false},
        {"pictures nowhere", false, vellumo::shell::AnswerNo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString f = folder.path();
        // The cases share the fixture, so state, messages and dialogs are set anew for each; a
        // leftover message would be taken for this case's first prompt.
        appState() = {};
        appState().StartupProjectLoading = 1;
        appState().LastProjectFolder = f;
        messages.messages.clear();
        messages.answers = {c.answer};
        saveDialogs.clear();
        ExerciseProject p;
        FieldsView view;
        p.setEditorView(&view);
        fillSmallExercise(p, QStringLiteral("C:\\Users\\anne\\ex1"));
        p.PageWeb = "C:\\Users\\anne\\ex1\\exercice.htm";
        p.ImageFile = "carte.bmp";
        p.MobileObjects.clear();
        p.MobileObjects.append({"C:\\img\\chat.png", "chat.png", "chat"});
        // A text object has no file on disk, so none is laid out for it and its absence must not
        // count as a missing picture.
        p.MobileObjects.append({"T$$FFFFFF$$000000.htm", "T$$FFFFFF$$000000.htm", "t"});
        if (c.picturesBesideProject) {
            // The project says carte.bmp. After "yes" it has to say CARTE.BMP, or the picture
            // would not be found where letter case counts; after "no" it keeps carte.bmp.
            ASSERT_TRUE(put(f + "/img/CARTE.BMP"));
            ASSERT_TRUE(put(f + "/img/chat.png"));
        }

        // As the opening of a file in f sets it up.
        p.FileGate.begin(p.strFolderName, f + "/ex1.vpd");
        DD_Declarations::VerifyProjectFiles(p);

        EXPECT_EQ(messages.messages.size() >= 1 &&
                      messages.messages[0].prompt == DD_Declarations::MoveWorkFolderQuestion(f),
                  c.asked);
        if (!c.picturesBesideProject) {
            ASSERT_GE(messages.messages.size(), 1u);
            // The last argument is false here, where the folder named by the project is not on
            // this machine, and true in the test where that folder exists.
            EXPECT_EQ(messages.messages[0].prompt,
                      vellumo::shell::ForeignWorkFolderQuestion("C:\\Users\\anne\\ex1", f, false));
        }
        // Moving the folder changes the project, so it leads to one save; a refusal leads to none.
        EXPECT_EQ(saveDialogs.size(), c.moved ? 1 : 0);
        EXPECT_EQ(p.strFolderName, c.moved ? f : QStringLiteral("C:\\Users\\anne\\ex1"));
        // Only the folder part of the page's path is replaced: exercice.htm keeps its name and
        // goes from the old folder to f.
        EXPECT_EQ(p.PageWeb,
                  c.moved ? f + "/exercice.htm" : QStringLiteral("C:\\Users\\anne\\ex1\\exercice.htm"));
        // The stored name follows the file on disk, never the other way round.
        EXPECT_EQ(p.ImageFile, c.moved ? "CARTE.BMP" : "carte.bmp");
        // The setting holds the project's folder after either answer, so after "no" it is the path
        // of the other system.
        EXPECT_EQ(vellumo::shell::ReadIni("Module2", "FolderName"), p.strFolderName);
        EXPECT_EQ(appState().StartupProjectLoading, 0);
        EXPECT_GE(view.refreshes, 1);
        if (c.moved) {
            // value(0) gives an empty string for an empty list, so a picture never shown fails the
            // check instead of stopping the run.
            EXPECT_EQ(view.shown.value(0), f + "/img/CARTE.BMP");
        }
    }
    // Where backslashes do not separate folders, this path is one odd name relative to the current
    // folder; it must not have been created there.
    EXPECT_FALSE(QFileInfo::exists("C:\\Users\\anne\\ex1"));
}

// A copy received beside its pictures that names a folder of the author's
// holding them all: the author is told that folder is not the project's
// own, never that its pictures were not found; after "Non" nothing is
// written there.
TEST_F(WorkingTree, VerificationSaysAnotherExistingFolderIsNotTheProjectsOwn) {
    const QString cours = at("cours"), recu = at("recu");
    appState().StartupProjectLoading = 1;
    appState().LastProjectFolder = recu;
    ExerciseProject p;
    FieldsView view;
    p.setEditorView(&view);
    fillSmallExercise(p, cours);
    // Both folders get the same files, so a missing picture cannot be the reason for the question.
    for (const QString& folder : {cours, recu}) {
        ASSERT_TRUE(put(folder + "/img/" + p.ImageFile));
        for (const auto& object : p.MobileObjects)
            ASSERT_TRUE(put(folder + "/img/" + object.File));
    }
    const QStringList before = filesUnder(cours);
    messages.answers = {vellumo::shell::AnswerNo};

    p.FileGate.begin(p.strFolderName, recu + "/recu.vpd");
    DD_Declarations::VerifyProjectFiles(p);

    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0].prompt, vellumo::shell::ForeignWorkFolderQuestion(cours, recu, true));
    EXPECT_EQ(p.strFolderName, cours);
    // This compares names, not contents: it shows that no file was added to the author's folder or
    // removed from it.
    EXPECT_EQ(filesUnder(cours), before);
    EXPECT_TRUE(saveDialogs.isEmpty());
}

// A received copy whose working folder, a folder of the author's, is left
// for the folder of the project file ("Oui ... sauvegarder"): the project
// file saved, and all the author is told, are the same whether the file the
// project names in her folder is there or not, so an exercise sent back says
// nothing of her files.
TEST_F(WorkingTree, AMovedFolderSavesTheSameFileWhetherHerFileIsThereOrNot) {
    const QString cours = at("cours"), recu = at("recu");
    const QString file = recu + "/recu.vpd", hers = cours + "/carte.png";
    ASSERT_TRUE(put(cours + "/notes.txt"));
    int dialogs = 0;
    exerciseServices().saveDialog = [&](const QString&, const QString&, const QString&, const QString&,
                                        const QString&, const QString&) {
        // The first save goes to the project file itself, so its bytes can be read back; later
        // calls get "0".
        return ++dialogs == 1 ? file : QStringLiteral("0");
    };
    struct Opened {
        QByteArray saved;
        QStringList told;
    };
    const auto openAndMove = [&](bool herFileThere) {
        // Starts both runs from the same point, so that the flag alone decides whether her file
        // exists.
        QFile::remove(hers);
        if (herFileThere) EXPECT_TRUE(putPicture(hers));
        appState() = {};
        appState().StartupProjectLoading = 1;
        appState().LastProjectFolder = recu;
        appState().LastProjectFile = "recu.vpd";
        messages.messages.clear();
        messages.answers = {vellumo::shell::AnswerYes}; // the folder of the project file
        dialogs = 0;
        ExerciseProject p;
        FieldsView view;
        p.setEditorView(&view);
        fillSmallExercise(p, cours);
        // This is the field that ties the project to her file. A result that depended on reading
        // it would differ between the two runs.
        p.OrigImageFile = hers;
        p.OwnFile = file;
        p.ProjectPath = recu;
        p.ProjectName = "recu.vpd";
        EXPECT_TRUE(putPicture(recu + "/img/" + p.ImageFile));
        EXPECT_TRUE(putPicture(recu + "/img/chat.png"));
        // Written before the verification, so the file still names her folder; the save after the
        // move has to replace it.
        EXPECT_TRUE(vellumo::shell::WriteScrambledFile(file, DD_Declarations::ProjectFileText(p)).ok);
        p.FileGate.begin(p.strFolderName, file);
        DD_Declarations::VerifyProjectFiles(p);
        // view is declared after p and so destroyed before it; detaching it first leaves p without
        // a pointer to a dead view.
        p.setEditorView(nullptr);
        EXPECT_EQ(p.strFolderName, recu);
        Opened opened{fileBytes(file), {}};
        for (const auto& message : messages.messages)
            opened.told << message.prompt;
        return opened;
    };
    const Opened without = openAndMove(false), with = openAndMove(true);
    // The counter restarts in each run, so this is the number of dialogs in the second one.
    EXPECT_EQ(dialogs, 1);
    // Two empty files would compare equal too, so the comparison below means something only if
    // something was saved.
    EXPECT_FALSE(with.saved.isEmpty());
    EXPECT_EQ(with.saved, without.saved);
    EXPECT_EQ(with.told, without.told) << with.told.join("\n---\n").toStdString() << "\n=====\n"
                                       << without.told.join("\n---\n").toStdString();
}

TEST_F(WorkingTree, VerificationCopiesMissingFilesAndReportsTheReference) {
    // A whole picture and a damaged one: only the whole one is copied.
    QDir().mkpath(at("src"));
    ASSERT_TRUE(vellumo::testing::WritePicture(at("src/carte.bmp"), vellumo::testing::PictureDamage::None));
    ASSERT_TRUE(
        vellumo::testing::WritePicture(at("src/abimee.bmp"), vellumo::testing::PictureDamage::CutBmp));
    put(at("src/chant.mp3"), "ID3 son");
    put(at("src/aide.pdf"));
    struct Case {
        const char* name;
        const char* width;
        const char* source;
        // "Vrai" has the button's document copied into the folder, "Faux" leaves it out.
        const char* bouton;
        const char* report; // "" when none
    } cases[] = {
        {"sizes known", "640", "src/carte.bmp", "Vrai", ""},
        {"corrupt", "0", "src/abimee.bmp", "Faux", " invalide ou corrompu !"},
        // Missing, in a project made here: the author's own file, told missing.
        {"lost", "0", "src/absent.bmp", "Vrai", " introuvable !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        messages.messages.clear();
        ExerciseProject p;
        fillSmallExercise(p, folder.path());
        // Without movable objects, the reference picture is the one thing left to report, so
        // exactly one message can be expected.
        p.MobileObjects.clear();
        p.ValLargeur = c.width;
        p.OrigImageFile = at(c.source);
        p.Bouton = c.bouton;
        p.DocumentBouton = at("src/aide.pdf");
        p.AudioFileOrig = at("src/chant.mp3");
        appState().StartupProjectLoading = 1;
        DD_Declarations::VerifyProjectFiles(p);

        // False for abimee.bmp as well, although that file exists. The copy would be called
        // carte.bmp after the project's own name for it, so that is the file to look for in all
        // three cases.
        const bool sourceThere = QByteArray(c.source) == "src/carte.bmp";
        EXPECT_EQ(QFile::exists(folder.filePath("img/carte.bmp")), sourceThere);
        // The sound arrives in every case: a damaged or missing picture does not stop the
        // remaining copies.
        EXPECT_TRUE(QFile::exists(folder.filePath("media/chant.mp3")));
        EXPECT_EQ(QFile::exists(folder.filePath("aide.pdf")), QByteArray(c.bouton) == "Vrai");
        EXPECT_EQ(appState().StartupProjectLoading, 0);
        if (!*c.report) {
            EXPECT_TRUE(messages.messages.empty());
            continue;
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.endsWith(QString::fromUtf8(c.report)));
        EXPECT_TRUE(messages.messages[0].prompt.contains(p.OrigImageFile));
        EXPECT_EQ(messages.messages[0].title, "Vellumo [Vérification.]");
    }
}

TEST_F(WorkingTree, ReadProjectFieldsTakesTheControlsAndRemakesTheWorkCopy) {
    QImage source(4, 3, QImage::Format_ARGB32);
    source.fill(qRgba(10, 200, 30, 255));
    QDir().mkpath(at("photos"));
    ASSERT_TRUE(source.save(at("photos/vue.png")));

    ExerciseProject p;
    fillSmallExercise(p, at("old"));
    FieldsView view;
    p.setEditorView(&view);
    ProjectFieldTexts fields;
    // The project was filled with the folder "old"; the control says "work", and the control must
    // win, both for the stored folder and for the place of the copies.
    fields.strFolderName = at("work");
    fields.OrigImageFile = at("photos/vue.png");
    fields.ImageFile = "vue.bmp";
    fields.PageWeb = at("work/page.htm");
    fields.strTitre = "Titre";
    fields.strConsigne = "a\r\nb";
    fields.strAffiche = "Affiche";
    view.fields = fields;

    // The result is the name of the source picture, while ImageFile keeps the name of the work
    // copy, vue.bmp.
    EXPECT_EQ(ReadProjectFields(p), "vue.png");
    EXPECT_EQ(p.strFolderName, at("work"));
    EXPECT_EQ(p.PageWeb, at("work/page.htm"));
    EXPECT_EQ(p.strTitre, "Titre");
    EXPECT_EQ(p.strAffiche, "Affiche");
    // Line breaks typed in the control become the page's own: "a\r\nb" is stored as "a<br>b".
    EXPECT_EQ(p.strConsigne, "a<br>b");
    EXPECT_EQ(p.ImageFile, "vue.bmp");
    EXPECT_EQ(p.ValLargeur, "640"); // measured, not stored
    const QImage copy(at("work/img/vue.bmp"), "BMP");
    EXPECT_EQ(copy.size(), QSize(4, 3));
    // One source gives two files, a BMP work copy and a PNG under the source's name. The test does
    // not make work/img, so the call has to.
    EXPECT_TRUE(QFile::exists(at("work/img/vue.png")));
    EXPECT_EQ(view.refreshes, 1);
}

TEST_F(WorkingTree, AProjectFromAnotherSystemOpensIntoTheFolderOfItsFile) {
    const QString f = at("copied");
    ExerciseProject made;
    fillSmallExercise(made, QStringLiteral("C:\\Users\\anne\\ex1"));
    made.PageWeb = "C:\\Users\\anne\\ex1\\exercice.htm";
    made.MobileObjects.clear();
    made.MobileObjects.append({"C:\\img\\Chat.png", "Chat.png", "chat"});
    ASSERT_TRUE(put(f + "/img/carte.BMP"));
    // Letter case differs the other way round here: the project says Chat.png, the disk chat.png.
    ASSERT_TRUE(put(f + "/img/chat.png"));
    ASSERT_TRUE(
        vellumo::shell::WriteScrambledFile(f + "/lecon.vpd", DD_Declarations::ProjectFileText(made)).ok);

    // The file to open is passed through the application state, as OpenProject receives only the
    // project to fill.
    appState().StartupProjectPath = f + "/lecon.vpd";
    appState().StartupProjectLoading = 1;
    messages.answers = {vellumo::shell::AnswerYes};
    ExerciseProject p;
    EXPECT_TRUE(DD_Declarations::OpenProject(p));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0].prompt, DD_Declarations::MoveWorkFolderQuestion(f));
    EXPECT_EQ(p.strFolderName, f);
    EXPECT_EQ(p.PageWeb, f + "/exercice.htm");
    EXPECT_EQ(p.ImageFile, "carte.BMP");
    EXPECT_EQ(p.MobileObjects[0].File, "chat.png");
    EXPECT_EQ(saveDialogs.size(), 1);
    EXPECT_EQ(appState().StartupProjectLoading, 0);
    // The test did not put this picture there: it shows that the program's own pictures went into
    // the folder chosen.
    EXPECT_TRUE(QFile::exists(f + "/img/trans.png"));
}

// One rule names an object's kind for the loader, the working tree and the
// page: by the extension of its file, in any letter case.
TEST(ObjectKinds, ByTheExtensionOfTheFile) {
    // The two functions must agree: sound and video are separate kinds for the page but share the
    // media folder. A name with no known extension counts as a picture.
    const struct {
        const char* file;
        ObjectKind kind;
        ObjectFileKind where;
    } cases[] = {
        {"Soleil$$FFFFCC$$800000.htm", ObjectKind::Text, ObjectFileKind::Text},
        {"Cloche.MP3", ObjectKind::Audio, ObjectFileKind::Media},
        {"film.mp4", ObjectKind::Video, ObjectFileKind::Media},
        {"vieux.FLV", ObjectKind::Video, ObjectFileKind::Media},
        {"chant.ogg", ObjectKind::Picture, ObjectFileKind::Picture}, // not a movable object's sound
        {"arbre.png", ObjectKind::Picture, ObjectFileKind::Picture},
        {"sans extension", ObjectKind::Picture, ObjectFileKind::Picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(MobileObjectKind(QString::fromUtf8(c.file)), c.kind);
        EXPECT_EQ(KindOfObjectFile(QString::fromUtf8(c.file)), c.where);
    }
}

// The opening shows the work picture of the project's own folder, never one
// that is a link to a file elsewhere.
TEST_F(WorkingTree, TheWorkPictureIsShownOnlyWhenItMayBeRead) {
    // The link's target is a whole picture, so a refusal can only come from its being reached
    // through a link.
    ASSERT_TRUE(putPicture(at("maison/prive.png")));
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "own");
        // Each round has its own folder, so the second can create its link without meeting the
        // file of the first.
        const QString f = at(linked ? "recu-lien" : "recu");
        ASSERT_TRUE(QDir().mkpath(f + "/img"));
        if (linked)
            ASSERT_TRUE(QFile::link(at("maison/prive.png"), f + "/img/carte.bmp"));
        else
            ASSERT_TRUE(putPicture(f + "/img/carte.bmp"));
        ExerciseProject p;
        fillSmallExercise(p, f);
        p.MobileObjects.clear();
        p.OrigImageFile = f + "/img/carte.bmp";
        FieldsView view;
        p.setEditorView(&view);
        messages.messages.clear();
        // Refusing any question keeps the project in folder f, where the picture is looked for.
        messages.answers = {vellumo::shell::AnswerNo, vellumo::shell::AnswerNo};
        p.FileGate.begin(p.strFolderName, f + "/ex1.vpd");
        DD_Declarations::VerifyProjectFiles(p);
        EXPECT_EQ(view.shown.contains(f + "/img/carte.bmp"), !linked) << view.shown.join(';').toStdString();
        // Instead of the picture, the preview tells why none is shown.
        EXPECT_EQ(view.withheld, linked
                                     ? QStringList{DD_Declarations::WithheldReferenceText("carte.bmp", true)}
                                     : QStringList());
    }
}
