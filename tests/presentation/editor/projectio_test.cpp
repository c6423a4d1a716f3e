// Opening, saving and verifying a presentation project through the editor's
// controller, with scripted dialogs, answers and clock.

#include "authorhome.h"
#include "bakversions.h"
#include "copiedprojectanswers.h"
#include "editorfixture.h"
#include "fulldisk.h"
#include "ownprojectplaces.h"
#include "secretfiles.h"
#include "sounds.h"
#include "storefolder.h"
#include "testutil.h"

#include "media/mediaattach.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/projectbackup.h"
#include "presentation/project/projectio.h"
#include "presentation/project/workimage.h"
#include "presentation/texteditor/textfiles.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filedialogs.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vellumo;
using namespace vellumo::presentation;
using vellumo::testing::MakeFixtureProject;
using vellumo::testing::ScriptedIo;

namespace {

class ProjectIoTest : public ::testing::Test {
protected:
    void SetUp() override { shell::appState() = shell::AppState{}; }
    QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList bakFiles(const QString& work) {
        return QDir(work + "/bak").entryList(QDir::Files, QDir::Name);
    }
    // The title line as the project file holds it, read back independently.
    QString savedTitle(const QString& path) {
        const auto lines = shell::ReadEnvelope(path);
        return lines ? lines->value(10) : QString();
    }

    // The fixture project made with its working folder in made, its file
    // and a copy of its pictures in copied: returns that file.
    QString copiedProject(const QString& made, const QString& copied) {
        PresentationProject project;
        MakeFixtureProject(project, made);
        project.PageWeb = made + "/visite.htm";
        QDir().mkpath(copied + "/img");
        for (const QString& name : QDir(made + "/img").entryList(QDir::Files))
            QFile::copy(made + "/img/" + name, copied + "/img/" + name);
        const QString file = copied + "/visite.vpb";
        EXPECT_TRUE(CT_Declarations::WriteProjectFile(project, file).ok);
        return file;
    }

    // Opens file with "Ouvrir" in a window just opened (an empty, saved
    // project), as the author does.
    // The picture the window then shows goes to shown.
    bool openInANewWindow(PresentationProject& p, const QString& file, QImage* shown = nullptr) {
        io.openAnswers = {file};
        PresentationEditor editor(p);
        editor.setProjectIoServices(io.services());
        editor.openWindow();
        const bool loaded = editor.loadProject();
        if (shown) *shown = editor.workImage();
        p.setEditorView(nullptr);
        return loaded;
    }
    // "Créer la page Web" with the picture shown, answering Non to each
    // question.
    WebPageResult makePage(PresentationProject& p, const QImage& shown) {
        shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
        messages.answers = {shell::AnswerNo, shell::AnswerNo};
        WebPageOptions options;
        options.elementsFolder = vellumo::testing::binPath(QStringLiteral("elements"));
        options.openPage = [](const QString&) {};
        return CreateWebPage(p, shown, options);
    }
    // The author's presentation with its working folder work elsewhere than
    // its file, its reference picture photo chosen with a dialog, saved as
    // file; true when saved.
    bool saveAuthorsProject(PresentationProject& p, const QString& work, const QString& photo,
                            const QString& file) {
        MakeFixtureProject(p, work);
        p.FileGate.confirmWorkFolder(work);
        if (!ChooseReferencePicture(p, photo, io.services())) return false;
        io.saveAnswers = {file};
        messages.answers = {shell::AnswerNo};
        return SaveProject(p, 0, io.services()).outcome == SaveOutcome::Saved;
    }
    // How many messages so far name text.
    int toldAbout(const QString& text) const {
        int told = 0;
        for (const auto& m : messages.messages)
            told += m.prompt.contains(text);
        return told;
    }

    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    ScriptedIo io;
};

} // namespace

TEST_F(ProjectIoTest, TwoSavesASecondApartKeepTwoDatedCopies) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    PresentationEditor editor(p);
    editor.setProjectIoServices(io.services());
    const QString target = work + "/cours.vpb";

    // The first save asks for the name (the parameters were never saved).
    io.saveAnswers = {target};
    ASSERT_EQ(SaveProject(p, -1, editor.projectIoServices()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(io.saveProposals, QStringList{work + "/visite.vpb"});
    EXPECT_TRUE(bakFiles(work).isEmpty());
    EXPECT_TRUE(shell::appState().ParametersSaved);

    p.strAffiche = "Deuxième";
    ASSERT_EQ(SaveProject(p, -1, editor.projectIoServices()).outcome, SaveOutcome::Saved);
    p.strAffiche = "Troisième";
    io.now = io.now.addSecs(1);
    ASSERT_EQ(SaveProject(p, -1, editor.projectIoServices()).outcome, SaveOutcome::Saved);

    EXPECT_EQ(io.saveProposals.size(), 1); // in place from then on
    EXPECT_EQ(bakFiles(work), (QStringList{"cours_26_12_13_14_05_09.vpb", "cours_26_12_13_14_05_10.vpb"}));
    EXPECT_EQ(savedTitle(work + "/bak/cours_26_12_13_14_05_09.vpb"), "Visite");
    EXPECT_EQ(savedTitle(work + "/bak/cours_26_12_13_14_05_10.vpb"), "Deuxième");
    EXPECT_EQ(savedTitle(target), "Troisième");
    EXPECT_TRUE(p.Saved);
    EXPECT_EQ(p.ProjectName, "cours.vpb");
    EXPECT_EQ(shell::ReadIni("Module1", "ProjectName"), "cours.vpb");
}

// A project made here, saved once, whose folder then becomes a link to
// another folder of the author's (a synced folder changed while the
// program runs): the next Ctrl+S keeps its dated copy and writes the file in
// the folder it was saved in, and the other folder stays as it was.
TEST_F(ProjectIoTest, CtrlSWritesInTheFolderOfTheFirstSaveWhateverItsNameLeadsToNow) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    p.FileGate.confirmWorkFolder(work);
    const QString target = work + "/cours.vpb";
    io.saveAnswers = {target};
    ASSERT_EQ(SaveProject(p, -1, io.services()).outcome, SaveOutcome::Saved);
    const QByteArray first = read(target);

    const QString saved = dir.filePath("enregistre"), other = dir.filePath("autre");
    ASSERT_TRUE(QDir().rename(work, saved));
    ASSERT_TRUE(QDir().mkpath(other + "/bak"));
    ASSERT_TRUE(vellumo::testing::writeBytes(other + "/cours.vpb", "le sien"));
    ASSERT_TRUE(QFile::link(other, work));

    p.strAffiche = "Deuxième";
    ASSERT_EQ(SaveProject(p, -1, io.services()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(savedTitle(saved + "/cours.vpb"), "Deuxième");
    EXPECT_EQ(read(saved + "/bak/cours_26_12_13_14_05_09.vpb"), first);
    EXPECT_EQ(read(other + "/cours.vpb"), "le sien");
    EXPECT_TRUE(QDir(other + "/bak").isEmpty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectIoTest, SaveNeedsItsDialogUntilParametersAreSavedAndCancelWritesNothing) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    p.ProjectPath = work;
    p.ProjectName = "cours.vpb";
    p.Saved = false;
    shell::appState().LastProjectFolder = work;
    shell::appState().LastProjectFile = "cours.vpb";
    PresentationEditor editor(p);
    editor.setProjectIoServices(io.services());
    messages.answers = {shell::AnswerNo}; // no full archive
    EXPECT_FALSE(editor.saveProject(-1));
    EXPECT_EQ(io.saveProposals, QStringList{work + "/cours.vpb"});
    EXPECT_FALSE(QFile::exists(work + "/cours.vpb"));
    EXPECT_FALSE(p.Saved);
}

TEST_F(ProjectIoTest, FailedSavesAreReportedAndKeepTheOldFile) {
    struct Case {
        const char* name;
        void (*spoil)(const QString& work, const QString& target);
    };
    const Case cases[] = {
        {"no bak folder can be made",
         [](const QString& work, const QString&) {
             QDir(work + "/bak").removeRecursively();
             QFile bak(work + "/bak");
             bak.open(QIODevice::WriteOnly); // a file where the folder should be
         }},
        {"target cannot be written",
         [](const QString&, const QString& target) {
             // A folder in its place: nothing can be written there, whoever runs.
             QFile::remove(target);
             QDir().mkpath(target + "/keep");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here;
        PresentationProject p;
        const QString work = here.filePath("cours");
        MakeFixtureProject(p, work);
        const QString target = work + "/cours.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(p, target).ok);
        c.spoil(work, target);
        const QByteArray before = read(target);
        const bool wasFolder = QFileInfo(target).isDir();
        p.strAffiche = "Changé";
        p.Saved = false;
        io.saveAnswers = {target};
        messages.messages.clear();
        // Not yet the project's own file: replacing it is agreed first.
        messages.answers = {shell::AnswerYes};
        const SaveResult result = SaveProject(p, 0, io.services());
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        ASSERT_EQ(messages.messages.size(), 2u);
        EXPECT_EQ(messages.messages[0].prompt, shell::ReplaceFileQuestion(target));
        EXPECT_EQ(messages.messages[1].icon, shell::IconCritical);
        EXPECT_EQ(read(target), before);
        EXPECT_EQ(QFileInfo(target).isDir(), wasFolder);
        EXPECT_FALSE(p.Saved);
    }
}

TEST_F(ProjectIoTest, MovedProjectIsOfferedItsNewFolder) {
    // The project was made in "old" and moved, pictures and all, to "moved".
    const QString old = dir.filePath("old"), moved = dir.filePath("moved");
    const QString file = copiedProject(old, moved);
    QDir(old).removeRecursively();

    PresentationProject p;
    PresentationEditor editor(p);
    io.openAnswers = {file};
    io.saveAnswers = {file};
    editor.setProjectIoServices(io.services());
    editor.openWindow(); // the window's own opening: an empty, saved project
    messages.answers = {shell::AnswerYes};
    ASSERT_TRUE(editor.loadProject());

    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Certaines images n'ont pas été trouvées"));
    EXPECT_TRUE(messages.messages[0].prompt.contains(moved));
    EXPECT_EQ(p.strFolderName, moved);
    EXPECT_EQ(p.PageWeb, moved + "/visite.htm");
    for (const char* sub : {"img", "media", "bak"})
        EXPECT_TRUE(QDir(moved + "/" + sub).exists()) << sub;
    EXPECT_EQ(io.saveProposals.size(), 1);
    // Saved there with the new folder, read back independently.
    const auto lines = shell::ReadEnvelope(file);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->value(6), moved);
    EXPECT_EQ(editor.workImage().size(), QSize(320, 240));
    EXPECT_TRUE(p.Saved);
}

// A copy received beside its pictures that names a folder of the author's
// holding them all: the author is told that folder is not the project's
// own, never that its pictures were not found; after "Non" nothing is
// written there.
TEST_F(ProjectIoTest, ACopyNamingAnotherExistingFolderIsToldItIsNotItsOwn) {
    const QString cours = dir.filePath("cours"), recu = dir.filePath("recu");
    const QString file = copiedProject(cours, recu);
    const QStringList before = QDir(cours).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    PresentationProject p;
    PresentationEditor editor(p);
    io.openAnswers = {file};
    editor.setProjectIoServices(io.services());
    editor.openWindow();
    messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo, shell::AnswerNo};
    editor.loadProject();

    QStringList prompts;
    for (const auto& message : messages.messages)
        prompts << message.prompt;
    EXPECT_TRUE(prompts.contains(shell::ForeignWorkFolderQuestion(cours, recu, true)))
        << prompts.join("\n---\n").toStdString();
    for (const QString& prompt : std::as_const(prompts))
        EXPECT_FALSE(prompt.startsWith("Certaines images n'ont pas été trouvées")) << prompt.toStdString();
    EXPECT_EQ(p.strFolderName, cours);
    EXPECT_EQ(QDir(cours).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// A received copy whose working folder is a folder of the author's, left
// for the folder of the project file ("Oui ... sauvegarder"): the project
// file saved, and all the author is told, are the same whether the file the
// project names in her folder is there or not, so a project sent back says
// nothing of her files.
TEST_F(ProjectIoTest, AMovedFolderSavesTheSameFileWhetherHerFileIsThereOrNot) {
    const QString cours = dir.filePath("cours"), recu = dir.filePath("recu");
    const QString file = copiedProject(cours, recu);
    const QByteArray received = read(file);
    const QString hers = cours + "/source.png";
    const QByteArray herBytes = read(hers);
    ASSERT_FALSE(herBytes.isEmpty());
    struct Opened {
        QByteArray saved;
        QStringList told;
    };
    const auto openAndMove = [&](bool herFileThere) {
        shell::appState() = shell::AppState{};
        QFile::remove(hers);
        if (herFileThere) {
            QFile out(hers);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(herBytes) == herBytes.size());
        }
        QFile project(file);
        EXPECT_TRUE(project.open(QIODevice::WriteOnly) && project.write(received) == received.size());
        project.close();
        messages.messages.clear();
        // "Oui" to the folder of the project file, then the defaults.
        messages.answers = {shell::AnswerYes};
        PresentationProject p;
        PresentationEditor editor(p);
        io.openAnswers = {file};
        io.saveAnswers = {file};
        editor.setProjectIoServices(io.services());
        editor.openWindow();
        editor.loadProject();
        p.setEditorView(nullptr);
        Opened opened{read(file), {}};
        for (const auto& message : messages.messages)
            opened.told << message.prompt;
        return opened;
    };
    const Opened without = openAndMove(false), with = openAndMove(true);
    // The move was made and saved.
    const auto lines = shell::ReadEnvelope(file);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->value(6), recu) << with.told.join("\n---\n").toStdString();
    EXPECT_NE(with.saved, received);
    EXPECT_EQ(with.saved, without.saved);
    EXPECT_EQ(with.told, without.told) << with.told.join("\n---\n").toStdString() << "\n=====\n"
                                       << without.told.join("\n---\n").toStdString();
}

TEST_F(ProjectIoTest, CommandLineFileThatIsNotAPresentation) {
    const QString file = dir.filePath("notes.vpb");
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Liste de courses\r\n");
    text.close();
    PresentationProject p;
    PresentationEditor editor(p);
    editor.setProjectIoServices(io.services());
    shell::appState().StartupProjectPath = file;
    editor.openWindow();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, CT_Declarations::NotAProjectMessage());
    EXPECT_TRUE(p.Zones.isEmpty());
    EXPECT_TRUE(p.strFolderName.isEmpty());
    EXPECT_EQ(shell::appState().StartupProjectLoading, 0);
    EXPECT_EQ(io.openCalls, 0);
}

TEST_F(ProjectIoTest, SaveFlowAsksAfterTheCheckAndArchivesOnlyWhatIsSaved) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    PresentationEditor editor(p);
    editor.setProjectIoServices(io.services());
    int archives = 0;
    editor.setArchiveMaker([&] { return ++archives, true; });

    // A missing setting: its message only, no question, no archive.
    p.strAffiche.clear();
    EXPECT_FALSE(editor.saveProject(-1));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, shell::IconCritical);
    p.strAffiche = "Visite";

    // "Oui" to the archive, then the dialog is cancelled: no archive. A
    // project never saved is asked its name by either command, and the
    // question says so.
    for (const auto& [command, first] :
         {std::pair{EditorCommand::SaveInPlace, "Votre projet va être enregistré."},
          std::pair{EditorCommand::SaveAs, "Votre projet va être enregistré."}}) {
        messages.messages.clear();
        messages.answers = {shell::AnswerYes};
        editor.run(command);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(
            messages.messages[0].prompt,
            QString::fromUtf8(first) +
                "\r\n\r\nSouhaitez-vous conserver une sauvegarde complète de l'état actuel du projet ?");
        EXPECT_EQ(archives, 0);
    }

    messages.answers = {shell::AnswerYes};
    io.saveAnswers = {work + "/cours.vpb"};
    EXPECT_TRUE(editor.saveProject(0));
    EXPECT_EQ(archives, 1);
    EXPECT_TRUE(QFile::exists(work + "/cours.vpb"));

    // A copy elsewhere naming that folder, not its own: no full backup can
    // be made there, and none is offered.
    const QString recu = dir.filePath("recu");
    ASSERT_TRUE(QDir().mkpath(recu));
    p.FileGate.begin(work, recu + "/cours.vpb");
    ASSERT_FALSE(p.FileGate.ownWorkFolder());
    messages.messages.clear();
    messages.answers = {shell::AnswerYes, shell::AnswerYes};
    io.saveAnswers = {recu + "/cours.vpb"};
    editor.saveProject(0);
    for (const auto& message : messages.messages)
        EXPECT_FALSE(message.prompt.contains("sauvegarde complète")) << message.prompt.toStdString();
    EXPECT_EQ(archives, 1);
}

TEST_F(ProjectIoTest, LoadingOverUnsavedChangesAsksFirst) {
    PresentationProject p;
    MakeFixtureProject(p, dir.filePath("cours"));
    p.Saved = false;
    PresentationEditor editor(p);
    editor.setProjectIoServices(io.services());
    messages.answers = {shell::AnswerCancel};
    EXPECT_FALSE(editor.loadProject());
    EXPECT_EQ(io.openCalls, 0);
    EXPECT_EQ(p.Zones.size(), 2);
    messages.answers = {shell::AnswerNo};
    EXPECT_FALSE(editor.loadProject()); // the open dialog is cancelled
    EXPECT_EQ(io.openCalls, 1);
    EXPECT_EQ(p.Zones.size(), 2);
}

TEST_F(ProjectIoTest, ZoneExportThenImportGivesASecondZone) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    PresentationEditor editor(p);
    io.saveAnswers = {work + "/Zone 1.vpz"};
    io.openAnswers = {work + "/Zone 1.vpz"};
    editor.setProjectIoServices(io.services());
    editor.run(EditorCommand::ExportZone); // no current zone: nothing asked
    EXPECT_TRUE(io.saveProposals.isEmpty());
    editor.setCurrentZoneRow(0);
    editor.run(EditorCommand::ExportZone);
    EXPECT_EQ(io.saveProposals, QStringList{"Zone 1"});
    p.Saved = true;
    editor.run(EditorCommand::ImportZone);
    ASSERT_EQ(p.Zones.size(), 3);
    EXPECT_EQ(p.Zones[2], p.Zones[0]);
    EXPECT_FALSE(p.Saved);
}

// With no folder used before, the open and zone dialogs start in the user's
// documents folder, never in the program's own folder.
TEST_F(ProjectIoTest, DialogsStartInTheDocumentsFolderAtFirst) {
    PresentationProject p;
    PresentationEditor editor(p);
    ProjectIoServices services = io.services();
    ASSERT_FALSE(services.programFolder.isEmpty());
    editor.setProjectIoServices(services);
    p.Saved = true;
    EXPECT_FALSE(editor.loadProject());
    EXPECT_EQ(shell::appState().DialogStartFolder, shell::DocumentsFolder());
    EXPECT_NE(shell::DocumentsFolder(), services.programFolder);
    EXPECT_TRUE(QFileInfo(shell::DocumentsFolder()).isDir());
    shell::appState().DialogStartFolder.clear();
    editor.run(EditorCommand::ImportZone);
    EXPECT_EQ(shell::appState().DialogStartFolder, shell::DocumentsFolder());
}

TEST_F(ProjectIoTest, BackgroundThatFailsItsCheckIsToldOnceAndGoodOneIsCopied) {
    // A text file named like a picture, and a real picture, as the page background.
    const QString bad = dir.filePath("faux.jpg");
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("pas une image\r\n");
    text.close();
    const QString good = dir.filePath("vrai.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(good, "JPG"));

    struct Case {
        QString source;
        bool told;
    };
    for (const Case& c : {Case{bad, true}, Case{good, false}}) {
        SCOPED_TRACE(c.source.toStdString());
        messages.messages.clear();
        PresentationProject p;
        const QString work = dir.filePath(QFileInfo(c.source).baseName());
        MakeFixtureProject(p, work);
        p.OrigBackgroundImage = c.source;
        p.strBackgroundImage = QStringLiteral("fond.jpg");
        // The project file lies beside the sources.
        shell::appState().LastProjectFolder = dir.path();
        shell::appState().LastProjectFile = "cours.vpb";
        VerifyProjectFiles(p, io.services());

        const bool copied = QImage(work + "/img/fond.jpg").width() == 40;
        EXPECT_EQ(copied, !c.told);
        if (c.told) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].prompt, shell::PictureProblemText(p.FileGate, bad));
            EXPECT_EQ(messages.messages[0].icon, shell::IconCritical);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
    }
}

// A received presentation names a reference picture and a background in the
// teacher's own folders (outside its working folder and the folder of its
// file): opening asks once, "Non" by default, and on "Non" makes neither the
// work image nor the background copy, saying which stay missing.
TEST_F(ProjectIoTest, ReceivedProjectAsksBeforeTakingPicturesFromOutside) {
    QTemporaryDir home;
    const QString photo = home.filePath("photo.png"), fond = home.filePath("fond.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo, "PNG"));
    ASSERT_TRUE(picture.save(fond, "JPG"));
    struct Case {
        const char* name;
        int answer;
        bool copied;
    } cases[] = {{"Non", shell::AnswerNo, false}, {"Oui", shell::AnswerYes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here;
        const QString work = here.filePath("cours");
        PresentationProject made;
        MakeFixtureProject(made, work);
        made.OrigImageFile = photo;
        made.OrigBackgroundImage = fond;
        made.strBackgroundImage = "fond.jpg";
        QFile::remove(work + "/img/source.bmp");
        const QString file = work + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);

        messages.messages.clear();
        messages.answers = {c.answer};
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        EXPECT_EQ(QFile::exists(work + "/img/source.bmp"), c.copied);
        EXPECT_EQ(QFile::exists(work + "/img/fond.jpg"), c.copied);
        ASSERT_GE(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
        EXPECT_TRUE(messages.messages[0].prompt.contains(photo));
        EXPECT_TRUE(messages.messages[0].prompt.contains(fond));
        if (!c.copied) {
            ASSERT_GE(messages.messages.size(), 2u);
            // The files asked about, as the question named them, not the
            // work bitmap made from one.
            EXPECT_EQ(messages.messages[1].prompt, shell::OutsideSourcesRefusedText({photo, fond}));
        }
    }
}

// The author's own project, its pictures beside its file: nothing is asked.
TEST_F(ProjectIoTest, OwnProjectWithItsPicturesBesideItIsNotAsked) {
    PresentationProject made;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(made, work);
    QFile::remove(work + "/img/source.bmp");
    const QString file = work + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    PresentationProject p;
    ASSERT_TRUE(openInANewWindow(p, file));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(QImage(work + "/img/source.bmp").size(), QSize(320, 240));
}

// Opening never writes through an img folder that is a link: not the marker
// pictures, the work image nor the background; the author is told why.
TEST_F(ProjectIoTest, OpeningNeverWritesThroughALinkedImgFolder) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    const QString elsewhere = dir.filePath("ailleurs");
    ASSERT_TRUE(QDir().rename(work + "/img", elsewhere));
    QFile::remove(elsewhere + "/source.bmp");
    ASSERT_TRUE(QFile::link(elsewhere, work + "/img"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(work + "/fond.jpg", "JPG"));
    p.OrigBackgroundImage = work + "/fond.jpg";
    p.strBackgroundImage = "fond.jpg";
    const QStringList before = QDir(elsewhere).entryList(QDir::Files, QDir::Name);
    shell::appState().LastProjectFolder = work;
    shell::appState().LastProjectFile = "cours.vpb";

    VerifyProjectFiles(p, io.services());

    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files, QDir::Name), before);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, shell::LinkedFolderProblem(work, {"img"}));
}

// The working folder renamed and replaced by a link after the opening (a
// synced folder that changes): img, media, bak, the program's pictures and
// the page's script are made in the folder opened, and nothing reaches the
// link's target.
TEST_F(ProjectIoTest, ProjectFoldersAreMadeInTheWorkingFolderAsOpened) {
    PresentationProject made;
    const QString work = dir.filePath("cours"), moved = dir.filePath("cours-déplacé");
    MakeFixtureProject(made, work);
    const QString file = work + "/cours.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    PresentationProject p;
    ASSERT_TRUE(CT_Declarations::LoadProjectFile(p, file));
    ProjectIoServices services = io.services();
    services.programFolder = dir.filePath("programme");
    QDir().mkpath(services.programFolder);
    for (const char* name : {"wz_tooltip.js", "ptrouge.gif", "trans.gif", "trans.png"})
        ASSERT_TRUE(vellumo::testing::writeBytes(services.programFolder + "/" + name, name));
    for (const char* sub : {"img", "media", "bak"})
        QDir(work + "/" + sub).removeRecursively();
    QFile::remove(work + "/wz_tooltip.js");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().rename(work, moved));
    ASSERT_TRUE(QFile::link(elsewhere.path(), work));

    CreateProjectFolders(p, services);

    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(read(moved + "/wz_tooltip.js"), "wz_tooltip.js");
    EXPECT_EQ(read(moved + "/img/trans.png"), "trans.png");
    for (const char* sub : {"media", "bak"})
        EXPECT_TRUE(QFileInfo(moved + "/" + sub).isDir()) << sub;
}

// The dated copy before a save never goes through a bak folder that is a
// link: the save stops, says why, and the project file stays as it was.
TEST_F(ProjectIoTest, DatedCopyNeverGoesThroughALinkedBakFolder) {
    PresentationProject p;
    const QString work = dir.filePath("cours");
    MakeFixtureProject(p, work);
    const QString target = work + "/cours.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(p, target).ok);
    const QString elsewhere = dir.filePath("ailleurs");
    QDir().mkpath(elsewhere);
    QDir(work + "/bak").removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, work + "/bak"));
    const QByteArray before = read(target);
    p.OwnFile = target;
    p.ProjectName = "cours.vpb";
    p.ProjectPath = work;
    shell::appState().ParametersSaved = true;
    p.strAffiche = "Changé";

    const SaveResult result = SaveProject(p, -1, io.services());

    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_EQ(read(target), before);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(shell::LinkedFolderProblem(work, {"bak"})));
}

namespace {

// Counts the reads of the work image file that the opening asks of the
// window.
class WorkImageReads : public PresentationEditorView {
public:
    explicit WorkImageReads(PresentationProject& p) : m_project(p) { p.setEditorView(this); }
    ~WorkImageReads() override { m_project.setEditorView(nullptr); }
    void clearEditorView() override {}
    void refreshEditor() override {}
    QRect editorFrame() const override { return {}; }
    void workImageChanged() override {
        if (QFileInfo::exists(WorkImagePath(m_project))) ++reads;
    }
    int reads = 0;

private:
    PresentationProject& m_project;
};

} // namespace

TEST_F(ProjectIoTest, OpeningReadsTheWorkImageOnce) {
    struct Case {
        const char* name;
        bool workImageMissing; // made again from the reference picture by the opening
    };
    for (const Case& c : {Case{"complete", false}, Case{"work image made again", true}}) {
        SCOPED_TRACE(c.name);
        PresentationProject made;
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        MakeFixtureProject(made, folder);
        const QString file = folder + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        if (c.workImageMissing) {
            ASSERT_TRUE(QFile::remove(WorkImagePath(made)));
        }

        PresentationProject p;
        WorkImageReads view(p);
        shell::appState().StartupProjectPath = file;
        ASSERT_TRUE(OpenProject(p, io.services()));
        EXPECT_EQ(view.reads, 1);
        EXPECT_EQ(QImage(WorkImagePath(p)).size(), QSize(320, 240));
    }
}

// A received presentation naming a working folder that is not its own (the
// home folder, or a folder missing here): nothing is made nor copied there;
// the author is asked whether to work in the folder of the project file.
TEST_F(ProjectIoTest, WorkingFolderNotItsOwnGetsNothingMadeOrCopied) {
    const QString home = dir.filePath("maison");
    ASSERT_TRUE(QDir().mkpath(home + "/Images"));
    ASSERT_TRUE(vellumo::testing::FixturePicture(40, 30).save(home + "/Images/prive.png"));
    struct Case {
        const char* name;
        QString work;
    } cases[] = {{"home", home}, {"missing", dir.filePath("nulle-part/Cours")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString received = dir.filePath(QStringLiteral("recu-") + c.name);
        PresentationProject made;
        MakeFixtureProject(made, received);
        made.strFolderName = c.work;
        made.OrigImageFile = home + "/Images/prive.png";
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        QDir(received + "/img").removeRecursively();
        messages.messages.clear();
        messages.answers = {shell::AnswerNo, shell::AnswerNo};
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        EXPECT_FALSE(QFile::exists(c.work + "/img")) << "made where the project points";
        EXPECT_FALSE(QFile::exists(dir.filePath("nulle-part")));
        ASSERT_GE(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(c.work)))
            << messages.messages[0].prompt.toStdString();
        // Nor is a page made in the folder kept after "Non".
        EXPECT_EQ(makePage(p, QImage()).outcome, WebPageResult::Outcome::MissingSetting);
        EXPECT_FALSE(QFile::exists(c.work + "/html"));
        EXPECT_EQ(
            toldAbout("Choisissez le dossier de travail de ce projet dans les Paramètres (onglet Projet), "
                      "puis créez la page Web."),
            1);
    }
}

// Working folders a received presentation names that the system opens
// elsewhere than the name reads: "L/.." with L a link to the teacher's
// Documents is the home folder, and so are relative names read from the
// current folder a double click leaves. With "Non" to every question the
// home folder stays as it was: none of its pictures shown, nothing made in
// it, no page and no backup there.
TEST_F(ProjectIoTest, CraftedWorkingFoldersNeverReachTheHomeFolder) {
    const QString home = dir.filePath("maison");
    const QString received = dir.filePath("recu");
    ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
    ASSERT_TRUE(QDir().mkpath(home + "/Images"));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(home + "/Images/prive.png"));
    struct Case {
        const char* name;
        QString work, source, current;
    } cases[] = {
        {"a link then ..", received + "/L/..", home + "/Images/prive.png", {}},
        {"relative names", "recu/L/..", "maison/Images/prive.png", dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(received).removeRecursively();
        PresentationProject made;
        MakeFixtureProject(made, received);
        ASSERT_TRUE(QFile::link(home + "/Documents", received + "/L"));
        made.strFolderName = c.work;
        made.OrigImageFile = c.source;
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        const QStringList before = vellumo::testing::FolderTree(home);
        QImage shown;
        {
            const vellumo::testing::ScopedCurrentFolder current(c.current);
            messages.answers = std::deque<int>(6, shell::AnswerNo);
            PresentationProject p;
            ASSERT_TRUE(openInANewWindow(p, file, &shown));
            makePage(p, shown);
            messages.answers = {};
            BackupProjectToTemp(p);
        }
        EXPECT_FALSE(shown.valid(5, 5) && shown.pixelColor(5, 5) == vellumo::testing::kSecretColour);
        EXPECT_EQ(vellumo::testing::FolderTree(home), before);
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received), QStringList());
    }
}

// "Oui" to the question copies the listed source into the working folder and
// the project names the copy from then on.
TEST_F(ProjectIoTest, AcceptedSourceIsCopiedAndNamed) {
    QTemporaryDir home;
    const QString photo = home.filePath("photo.png");
    ASSERT_TRUE(vellumo::testing::FixturePicture(40, 30).save(photo));
    const QString work = dir.filePath("cours");
    PresentationProject made;
    MakeFixtureProject(made, work);
    made.OrigImageFile = photo;
    QFile::remove(work + "/img/source.bmp");
    const QString file = work + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    messages.answers = {shell::AnswerYes};
    PresentationProject p;
    ASSERT_TRUE(openInANewWindow(p, file));
    EXPECT_EQ(QFileInfo(p.OrigImageFile).absolutePath(), QFileInfo(work + "/img").absoluteFilePath());
    EXPECT_EQ(QImage(p.OrigImageFile).size(), QSize(40, 30));
    EXPECT_FALSE(p.Saved);
}

// The author's own presentation whose working folder lies elsewhere than its
// project file (a folder chosen in this program before the project had a
// file): reopened three times, nothing is asked.
TEST_F(ProjectIoTest, OwnProjectWithItsWorkingFolderElsewhereIsNotAsked) {
    const QString work = dir.filePath("travail");
    PresentationProject made;
    MakeFixtureProject(made, work);
    made.FileGate.confirmWorkFolder(work);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("projets")));
    const QString file = dir.filePath("projets/visite.vpb");
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    made.FileGate.saved(file, shell::IdentifyFile(file));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        messages.messages.clear();
        QFile::remove(work + "/img/source.bmp");
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
        EXPECT_EQ(p.strFolderName, work);
        EXPECT_EQ(QImage(work + "/img/source.bmp").size(), QSize(320, 240));
    }
}

// A received presentation whose working folder is missing here, its
// pictures lying beside the project file: after "Oui" to the move the saved
// project names the reference picture and the background of its new
// folder, never the former folder's, and a second opening asks nothing.
TEST_F(ProjectIoTest, MovedProjectNamesThePicturesOfItsNewFolder) {
    const QString received = dir.filePath("recu");
    const QString former = dir.filePath("ailleurs/Cours");
    PresentationProject made;
    MakeFixtureProject(made, received);
    ASSERT_TRUE(QFile::rename(made.OrigImageFile, received + "/img/orig_source.png"));
    ASSERT_TRUE(vellumo::testing::FixturePicture(30, 20).save(received + "/img/fond.png"));
    made.strFolderName = former;
    made.PageWeb = former + "/visite.htm";
    made.OrigImageFile = former + "/img/orig_source.png";
    made.OrigBackgroundImage = former + "/img/fond.png";
    made.strBackgroundImage = "fond.png";
    const QString file = received + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);

    messages.answers = {shell::AnswerYes};
    io.saveAnswers = {file};
    PresentationProject p;
    ASSERT_TRUE(openInANewWindow(p, file));
    ASSERT_EQ(p.strFolderName, received);
    const auto lines = shell::ReadEnvelope(file);
    ASSERT_TRUE(lines && lines->size() > 6);
    EXPECT_EQ(lines->value(4).toStdString(), (received + "/img/orig_source.png").toStdString());
    EXPECT_EQ(lines->value(5).toStdString(), (received + "/img/fond.png").toStdString());
    EXPECT_FALSE(QFile::exists(dir.filePath("ailleurs")));

    messages.messages.clear();
    PresentationProject again;
    ASSERT_TRUE(openInANewWindow(again, file));
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
}

// Pictures of a received folder that are links to the teacher's private
// picture: listed in the question at the opening; after "Non" they are told
// by name, never shown nor published; after "Oui" a copy takes the link's
// place and the page has it.
TEST_F(ProjectIoTest, LinkedPicturesInTheReceivedFolderAreAskedAbout) {
    const QString secret = dir.filePath("maison/Images/prive.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(secret).absolutePath()));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(secret));
    struct Case {
        const char* name;
        QString linked;
        int answer;
    } cases[] = {{"work image, Non", "source.bmp", shell::AnswerNo},
                 {"zone picture, Non", "Zone 1.png", shell::AnswerNo},
                 {"zone picture, Oui", "Zone 1.png", shell::AnswerYes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString received = dir.filePath(QStringLiteral("recu-") + QString::number(&c - cases));
        PresentationProject made;
        MakeFixtureProject(made, received, 320, 240, 2, 0);
        const QString link = received + "/img/" + c.linked;
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(secret, link));
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        messages.messages.clear();
        messages.answers = {c.answer};
        PresentationProject p;
        QImage shown;
        ASSERT_TRUE(openInANewWindow(p, file, &shown));
        ASSERT_GE(messages.messages.size(), 1u);
        // The question names the link as the project names it, and where it leads.
        EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(link) + " (lien vers " +
                                                         QDir::toNativeSeparators(secret) + ")"))
            << messages.messages[0].prompt.toStdString();
        const bool yes = c.answer == shell::AnswerYes;
        // Named by the question, then told once more after "Non".
        EXPECT_EQ(toldAbout(c.linked), yes ? 1 : 2);
        EXPECT_EQ(QFileInfo(link).isSymLink(), !yes);
        EXPECT_FALSE(!shown.isNull() && shown.pixelColor(5, 5) == vellumo::testing::kSecretColour);
        const WebPageResult page = makePage(p, shown);
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received + "/html").size(), yes ? 1 : 0);
        if (c.linked == QLatin1String("source.bmp")) {
            // No page without its picture, and the author is told why.
            EXPECT_EQ(page.outcome, WebPageResult::Outcome::NoReferencePicture);
            EXPECT_FALSE(QFile::exists(received + "/html"));
            EXPECT_EQ(toldAbout("La page Web n'a pas été créée\u00A0: l'image de référence\r\nsource.bmp"),
                      1);
            continue;
        }
        EXPECT_EQ(toldAbout(c.linked), yes ? 1 : 2) << "told again by the page";
        // No broken zone picture: the page names only what it holds.
        const QString text = QString::fromLatin1(vellumo::testing::fileBytes(page.pagePath));
        static const QRegularExpression pictureName(R"re(src="?img/([^"' ]+))re");
        for (auto it = pictureName.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(received + "/html/img/" + name)) << name.toStdString();
        }
    }
}

// A work image the page cannot have: its source outside, refused with "Non"
// and its copy missing, or its copy a link inside the received folder. A
// page without it would show nothing: none is made, the page folder is left
// untouched, and every attempt names it, a missing one with the source the
// question named.
TEST_F(ProjectIoTest, NoPageIsMadeWithoutItsWorkImage) {
    const QString photo = dir.filePath("maison/photo.png");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("maison")));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(photo));
    struct Case {
        const char* name;
        bool outside; // else a link inside
        const char* why;
    } cases[] = {{"outside after Non", true, "manque dans le dossier de travail"},
                 {"link inside", false, "est un lien"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString received = dir.filePath(QStringLiteral("recu-") + QString::number(&c - cases));
        PresentationProject made;
        MakeFixtureProject(made, received, 320, 240, 2, 0);
        ASSERT_TRUE(QFile::remove(received + "/img/source.bmp"));
        if (c.outside)
            made.OrigImageFile = photo;
        else
            ASSERT_TRUE(QFile::link(received + "/img/Zone 1.png", received + "/img/source.bmp"));
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        messages.messages.clear();
        messages.answers = {shell::AnswerNo};
        PresentationProject p;
        QImage shown;
        ASSERT_TRUE(openInANewWindow(p, file, &shown));
        ASSERT_EQ(QFileInfo(received + "/img/source.bmp").isSymLink(), !c.outside);
        // The work image is named with the source it is made from, as the
        // question listed that source.
        const QString from =
            c.outside ? "(faite à partir de " + QDir::toNativeSeparators(photo) + ")\r\n" : QString();
        if (c.outside) {
            EXPECT_TRUE(messages.messages.at(0).prompt.contains(QDir::toNativeSeparators(photo) + "\r\n"));
        }
        const QString told =
            QStringLiteral("La page Web n'a pas été créée\u00A0: l'image de référence\r\nsource.bmp\r\n") +
            from + c.why;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const WebPageResult page = makePage(p, shown);
            EXPECT_EQ(page.outcome, WebPageResult::Outcome::NoReferencePicture);
            EXPECT_FALSE(QFile::exists(received + "/html"));
            EXPECT_EQ(toldAbout(told), attempt);
        }
        EXPECT_EQ(toldAbout("introuvable"), 0);
    }
}

// Pictures of the received folder that are links to another file of it
// (which the opening does not ask about): a zone's, the background, a
// text's. The page goes without each, names it nowhere, and says so once,
// by name.
TEST_F(ProjectIoTest, PicturesLeftOffThePageAreToldOnceAndNamedNowhere) {
    const QStringList links{"Zone 1.png", "fond.png", "photo.png"};
    for (const QString& linked : links) {
        SCOPED_TRACE(linked.toStdString());
        const QString received = dir.filePath(QStringLiteral("recu-%1").arg(links.indexOf(linked)));
        PresentationProject made;
        MakeFixtureProject(made, received, 320, 240, 2, 0);
        made.strBackgroundImage = "fond.png";
        made.Zones[1].Text = R"({\rtf1\ansi Vue <img border=0 src=img/photo.png width=12 />\par})";
        made.ListImg << "photo.png";
        for (const QString picture : {"fond.png", "photo.png"})
            ASSERT_TRUE(vellumo::testing::FixturePicture(20, 10).save(received + "/img/" + picture));
        ASSERT_TRUE(QFile::remove(received + "/img/" + linked));
        ASSERT_TRUE(QFile::link(received + "/img/Zone 2.png", received + "/img/" + linked));
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        messages.messages.clear();
        PresentationProject p;
        QImage shown;
        ASSERT_TRUE(openInANewWindow(p, file, &shown));
        const WebPageResult page = makePage(p, shown);
        ASSERT_EQ(page.outcome, WebPageResult::Outcome::Written);
        EXPECT_EQ(toldAbout(linked), 1);
        EXPECT_FALSE(QFileInfo::exists(received + "/html/img/" + linked));
        const QString text = QString::fromLatin1(vellumo::testing::fileBytes(page.pagePath));
        EXPECT_FALSE(text.contains("img/" + linked)) << text.toStdString();
        // Every picture the page names is in its folder.
        static const QRegularExpression pictureName(R"re(img/([^"' )]+))re");
        for (auto it = pictureName.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(received + "/html/img/" + name)) << name.toStdString();
        }
    }
}

// A received presentation naming a former project folder of the teacher as
// its working folder: after "Non" its work image is neither shown nor
// published.
TEST_F(ProjectIoTest, WorkImageOfAWorkingFolderNotItsOwnIsNotShown) {
    const QString former = dir.filePath("maison/Cours");
    ASSERT_TRUE(QDir().mkpath(former + "/img"));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(former + "/img/source.bmp"));
    const QString received = dir.filePath("recu");
    PresentationProject made;
    MakeFixtureProject(made, received, 320, 240, 2, 0);
    made.strFolderName = former;
    ASSERT_TRUE(QFile::remove(received + "/img/source.bmp"));
    const QString file = received + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    messages.answers = {shell::AnswerNo, shell::AnswerNo};
    PresentationProject p;
    QImage shown;
    ASSERT_TRUE(openInANewWindow(p, file, &shown));
    ASSERT_EQ(p.strFolderName, former);
    EXPECT_TRUE(shown.isNull());
}

// "Paramètres" then "OK" on a received presentation whose folder ships its
// own background while the project names the teacher's picture as its
// source: the shipped file stays, nothing is read from outside.
TEST_F(ProjectIoTest, ParametersOkCopiesNoBackgroundFromOutside) {
    const QString secret = dir.filePath("maison/Images/prive.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(secret).absolutePath()));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(secret));
    const QString received = dir.filePath("recu");
    PresentationProject made;
    MakeFixtureProject(made, received, 320, 240, 2, 0);
    ASSERT_TRUE(vellumo::testing::FixturePicture(30, 20).save(received + "/img/fond.png"));
    made.OrigBackgroundImage = secret;
    made.strBackgroundImage = "fond.png";
    const QString file = received + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    PresentationProject p;
    ASSERT_TRUE(openInANewWindow(p, file));
    const QByteArray shipped = read(received + "/img/fond.png");

    messages.answers = {shell::AnswerNo};
    ASSERT_TRUE(ApplyParameters(p, SnapshotParameters(p), p.LargeurBulle, p.ZoneTexte, io.services()));
    for (const auto& m : messages.messages)
        EXPECT_NE(m.buttons, shell::ButtonsYesNoDefaultNo) << m.prompt.toStdString();
    EXPECT_EQ(read(received + "/img/fond.png"), shipped);
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received), QStringList());
}

// The author's own presentation: the working folder chosen in "Paramètres",
// the reference picture taken from the pictures folder, the project file
// saved in another folder. Reopened twice, nothing is asked and the picture
// is shown.
TEST_F(ProjectIoTest, OwnPresentationWithPicturesFromElsewhereReopensWithoutAQuestion) {
    const QString photo = dir.filePath("maison/Images/Photo.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).absolutePath()));
    ASSERT_TRUE(vellumo::testing::FixturePicture(90, 60).save(photo));
    const QString work = dir.filePath("maison/Cours");
    const QString file = dir.filePath("maison/Projets/visite.vpb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        PresentationProject p;
        PresentationEditor editor(p);
        editor.setProjectIoServices(io.services());
        editor.openWindow();
        ASSERT_TRUE(ChooseWorkFolder(p, work, io.services()));
        ASSERT_TRUE(ChooseReferencePicture(p, photo, io.services()));
        p.PageWeb = work + "/visite.htm";
        p.strAffiche = p.strTitre = "Visite";
        io.saveAnswers = {file};
        ASSERT_EQ(SaveProject(p, 0, io.services()).outcome, SaveOutcome::Saved);
        p.setEditorView(nullptr);
    }
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.messages.clear();
        PresentationProject p;
        QImage shown;
        ASSERT_TRUE(openInANewWindow(p, file, &shown));
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
        EXPECT_EQ(p.strFolderName, work);
        EXPECT_EQ(shown.size(), QSize(90, 60));
    }
}

// The author's own presentation made in a home folder of the test's own
// (plain, or itself a link to another folder): its working folder elsewhere
// than its file, its reference picture from ~/Images. Reopened three times,
// with 150 other projects opened before, nothing is asked and the picture
// is shown.
TEST_F(ProjectIoTest, AuthorsOwnProjectStaysTrustedAtEveryOpening) {
    int round = 0;
    for (const vellumo::testing::AuthorFlowCase& c : vellumo::testing::kAuthorFlowCases) {
        SCOPED_TRACE(c.name);
        const vellumo::testing::AuthorHome author(dir.path(), c, ++round);
        ASSERT_TRUE(author.ok());
        const QString home = author.path();
        const QString photo = home + "/Images/photo.png";
        ASSERT_TRUE(vellumo::testing::FixturePicture(64, 48).save(photo));
        const QString work = home + "/Travail/visite";
        const QString file = home + "/Documents/visite.vpb";

        PresentationProject made;
        ASSERT_TRUE(saveAuthorsProject(made, work, photo, file));
        ASSERT_TRUE(author.openOtherProjects(c.otherProjects, "vpb"));
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            messages.messages.clear();
            PresentationProject p;
            QImage shown;
            ASSERT_TRUE(openInANewWindow(p, file, &shown));
            EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
            EXPECT_EQ(p.strFolderName, work);
            EXPECT_TRUE(p.FileGate.ownWorkFolder());
            EXPECT_EQ(shown.size(), QSize(64, 48));
        }
    }
}

// The author's presentation whose working folder lies elsewhere, with no
// record for its file (saved by a version that kept none): the first
// opening asks once whether that folder is the project's own; "Oui" is
// recorded for the file, and the next openings ask nothing.
TEST_F(ProjectIoTest, WorkingFolderElsewhereIsAskedOnceThenRecorded) {
    const QString work = dir.filePath("travail");
    PresentationProject made;
    MakeFixtureProject(made, work);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("projets")));
    const QString file = dir.filePath("projets/ancien.vpb");
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        messages.messages.clear();
        messages.answers = {shell::AnswerYes};
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        if (opening == 1) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].prompt,
                      shell::UseWorkFolderQuestion(work, QFileInfo(file).canonicalFilePath()));
            EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
        } else {
            EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
        }
        EXPECT_EQ(p.strFolderName, work);
        EXPECT_TRUE(p.FileGate.ownWorkFolder());
    }
}

// The author's presentation, whose reference picture she chose with a
// dialog in her own pictures; a received presentation unzipped over her file
// (same name, same folder) naming that picture as its own: it inherits
// nothing of her file. Opened with "Non", the picture is asked about and
// neither read nor copied; her own file, saved and reopened, asks nothing.
TEST_F(ProjectIoTest, AFileCopiedOverTheAuthorsInheritsNothing) {
    const QString home = dir.filePath("maison");
    const QString prive = home + "/Images/prive.png";
    ASSERT_TRUE(QDir().mkpath(home + "/Images"));
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(prive));
    const QString work = home + "/Documents/cours";
    const QString file = work + "/cours.vpb";
    PresentationProject mine;
    MakeFixtureProject(mine, work);
    ASSERT_TRUE(ChooseReferencePicture(mine, prive, io.services()));
    io.saveAnswers = {file};
    messages.answers = {shell::AnswerNo};
    ASSERT_EQ(SaveProject(mine, 0, io.services()).outcome, SaveOutcome::Saved);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        messages.messages.clear();
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
        io.saveAnswers = {file};
        messages.answers = {shell::AnswerNo};
        ASSERT_EQ(SaveProject(p, 1, io.services()).outcome, SaveOutcome::Saved);
    }

    PresentationProject sent;
    MakeFixtureProject(sent, dir.filePath("envoi"));
    sent.strFolderName = work;
    sent.OrigImageFile = prive;
    QDir(work + "/img").removeRecursively();
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(sent, file).ok);
    messages.messages.clear();
    messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo};
    PresentationProject p;
    ASSERT_TRUE(openInANewWindow(p, file));
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(work), QStringList());
    ASSERT_GE(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
    EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(prive)))
        << messages.messages[0].prompt.toStdString();
}

// A save on a full disk, the record store on that disk too: the author
// learns of the full disk once, from the save, and no box of the store
// follows it.
TEST_F(ProjectIoTest, ASaveOnAFullDiskIsToldOnce) {
    vellumo::testing::FullDisk disk;
    if (!disk.mounted()) {
        std::printf("no small file system here, not tried\n");
        return;
    }
    const vellumo::testing::StoreFolder own(disk.path() + "/donnees");
    const QString photo = dir.filePath("Images/photo.png");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Images")));
    ASSERT_TRUE(vellumo::testing::FixturePicture(64, 48).save(photo));
    const QString work = dir.filePath("Travail/visite");
    const QString file = disk.path() + "/Documents/visite.vpb";
    ASSERT_TRUE(QDir().mkpath(disk.path() + "/Documents"));
    PresentationProject p;
    ASSERT_TRUE(saveAuthorsProject(p, work, photo, file));

    disk.fill(0);
    messages.messages.clear();
    io.saveAnswers = {disk.path() + "/Documents/visite2.vpb"};
    messages.answers = {shell::AnswerNo};
    EXPECT_EQ(SaveProject(p, 0, io.services()).outcome, SaveOutcome::Failed);
    QStringList boxes;
    for (const auto& m : messages.messages)
        if (m.buttons == shell::ButtonsOk) boxes << m.prompt;
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n----\n").toStdString();
    EXPECT_TRUE(boxes[0].contains("Le disque est plein")) << boxes[0].toStdString();
}

namespace {

// What an author does in a presentation that writes into its working
// folder, as the windows call it. True when it was done.
struct WorkFolderAction {
    const char* name;
    std::function<bool(PresentationProject&, const QString& picture, const QString& sound, ScriptedIo&)> run;
};

const WorkFolderAction kWorkFolderActions[] = {
    {"image de référence", [](PresentationProject& p, const QString& picture, const QString&,
                              ScriptedIo& io) { return ChooseReferencePicture(p, picture, io.services()); }},
    {"image d'arrière-plan", [](PresentationProject& p, const QString& picture, const QString&,
                                ScriptedIo&) { return ChooseBackgroundPicture(p, picture); }},
    {"image dans un texte", [](PresentationProject& p, const QString& picture, const QString&,
                               ScriptedIo&) { return InsertTextPicture(p, picture).inserted; }},
    {"média d'une zone",
     [](PresentationProject& p, const QString&, const QString& sound, ScriptedIo&) {
         media::AttachRequest request;
         request.mode = 1;
         request.chosen = sound;
         request.workFolder = p.strFolderName;
         request.gate = &p.FileGate;
         return media::AttachMedia(request, {}).attached;
     }},
};

} // namespace

// A received presentation naming the teacher's folder as its working folder,
// "Non" at the opening: none of the author's actions writes there, and each
// says why. The same actions on the author's own presentation, its working
// folder elsewhere than its file, write there as before.
TEST_F(ProjectIoTest, NothingIsWrittenInAWorkingFolderNotItsOwn) {
    const vellumo::testing::AuthorHome author(dir.path(), vellumo::testing::kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    const QString home = author.path();
    const QString picture = home + "/Images/objet.png";
    ASSERT_TRUE(vellumo::testing::FixturePicture(40, 30).save(picture));
    const QString sound = home + "/Documents/son.mp3";
    ASSERT_TRUE(vellumo::testing::writeBytes(sound, vellumo::testing::SilentMp3()));

    const QString prof = home + "/Documents/prof";
    PresentationProject sent;
    MakeFixtureProject(sent, prof);
    ASSERT_TRUE(QDir().mkpath(home + "/Telechargements/recu"));
    const QString receivedFile = home + "/Telechargements/recu/recu.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(sent, receivedFile).ok);

    int round = 0;
    for (const WorkFolderAction& action : kWorkFolderActions) {
        SCOPED_TRACE(action.name);
        {
            PresentationProject p;
            messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo};
            ASSERT_TRUE(openInANewWindow(p, receivedFile));
            ASSERT_FALSE(p.FileGate.ownWorkFolder());
            const QStringList before = vellumo::testing::FolderState(prof);
            messages.messages.clear();
            EXPECT_FALSE(action.run(p, picture, sound, io));
            EXPECT_EQ(vellumo::testing::FolderState(prof), before);
            EXPECT_EQ(
                toldAbout("Le dossier de travail de ce projet\u00A0:\r\n" + QDir::toNativeSeparators(prof)),
                1);
            EXPECT_EQ(toldAbout("n'y a pas été"), 1);
        }
        // The author's own presentation, made anew for each action.
        const QString work = home + QString("/Travail/visite%1").arg(++round);
        const QString ownFile = work + ".vpb";
        PresentationProject made;
        MakeFixtureProject(made, work);
        made.FileGate.confirmWorkFolder(work);
        io.saveAnswers = {ownFile};
        messages.answers = {shell::AnswerNo};
        ASSERT_EQ(SaveProject(made, 0, io.services()).outcome, SaveOutcome::Saved);
        PresentationProject p;
        messages.answers = {};
        ASSERT_TRUE(openInANewWindow(p, ownFile));
        ASSERT_TRUE(p.FileGate.ownWorkFolder());
        const QStringList before = vellumo::testing::FolderState(work);
        messages.messages.clear();
        EXPECT_TRUE(action.run(p, picture, sound, io));
        EXPECT_NE(vellumo::testing::FolderState(work), before);
        EXPECT_EQ(toldAbout("n'y a pas été"), 0);
    }
}

// A received presentation naming the teacher's folder, which holds a private
// picture under a name the presentation gives: after "Non", a move to a
// folder of the author's carries nothing of the teacher's there, and says so.
TEST_F(ProjectIoTest, AMoveCarriesNothingOutOfAWorkingFolderNotItsOwn) {
    const QString prof = dir.filePath("maison/Documents/prof");
    PresentationProject sent;
    MakeFixtureProject(sent, prof);
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(prof + "/img/prive.png"));
    sent.strBackgroundImage = "prive.png";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("recu")));
    const QString file = dir.filePath("recu/recu.vpb");
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(sent, file).ok);
    PresentationProject p;
    messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo};
    ASSERT_TRUE(openInANewWindow(p, file));
    ASSERT_FALSE(p.FileGate.ownWorkFolder());
    messages.messages.clear();
    const QString chosen = dir.filePath("maison/Documents/nouveau");
    EXPECT_TRUE(ChooseWorkFolder(p, chosen, io.services()));
    EXPECT_EQ(p.strFolderName, chosen);
    EXPECT_FALSE(vellumo::testing::FolderTree(chosen).join('\n').contains("prive.png"));
    EXPECT_EQ(toldAbout("img/prive.png"), 1);
}

// A received presentation, its working folder a folder inside the received
// one, each row that names a file naming the sender's file outside under
// another name than its copy's: after "Oui" and a save, every row that
// names a file names its copy in the working folder (a path there, or the
// bare name of a file of img or media), never the sender's file, and a
// second opening asks nothing.
TEST_F(ProjectIoTest, OuiMakesEveryRowNameItsCopy) {
    const QString home = dir.filePath("maison");
    const QString images = home + "/Images/";
    ASSERT_TRUE(QDir().mkpath(images));
    int shade = 0;
    const auto photo = [&](const QString& name, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(30 * ++shade, 90, 140));
        return picture.save(images + name);
    };
    ASSERT_TRUE(photo("astronaute_4000.jpg", {64, 48}));
    ASSERT_TRUE(photo("ciel_4000.jpg", {30, 20}));
    ASSERT_TRUE(photo("fusee_4000.png", {20, 30}));
    ASSERT_TRUE(photo("legende_4000.png", {16, 16}));
    ASSERT_TRUE(vellumo::testing::writeBytes(home + "/son_4000.mp3", vellumo::testing::SilentMp3()));

    struct Row {
        const char* name;
        std::function<void(PresentationProject&, const QString& work)> name_outside;
    };
    const Row rows[] = {
        {"image de référence, sa copie et l'image de travail absentes",
         [&](PresentationProject& p, const QString& work) {
             p.OrigImageFile = images + "astronaute_4000.jpg";
             QFile::remove(work + "/img/source.bmp");
         }},
        {"image de référence, l'image de travail là",
         [&](PresentationProject& p, const QString&) { p.OrigImageFile = images + "astronaute_4000.jpg"; }},
        {"image de référence, sa copie là, l'image de travail absente",
         [&](PresentationProject& p, const QString& work) {
             p.OrigImageFile = images + "astronaute_4000.jpg";
             QFile::remove(work + "/img/source.bmp");
             QFile::copy(images + "astronaute_4000.jpg", work + "/img/orig_astronaute_4000.jpg");
         }},
        {"image d'arrière-plan",
         [&](PresentationProject& p, const QString&) {
             p.OrigBackgroundImage = images + "ciel_4000.jpg";
             p.strBackgroundImage = "fond.jpg";
         }},
        {"image d'une zone",
         [&](PresentationProject& p, const QString& work) {
             QFile::remove(work + "/img/" + p.Zones[0].Picture);
             p.Zones[0].Picture = images + "fusee_4000.png";
         }},
        {"média d'une zone",
         [&](PresentationProject& p, const QString&) { p.Zones[1].Media = home + "/son_4000.mp3"; }},
        {"image d'un texte",
         [&](PresentationProject& p, const QString&) { p.ListImg = {images + "legende_4000.png"}; }},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString received = dir.filePath(QStringLiteral("recu%1").arg(++round));
        const QString work = received + "/volcan";
        PresentationProject made;
        MakeFixtureProject(made, work, 64, 48, 2, 0);
        row.name_outside(made, work);
        const QString file = received + "/volcan.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);

        messages.messages.clear();
        messages.answers = {shell::AnswerYes};
        PresentationProject p;
        ASSERT_TRUE(openInANewWindow(p, file));
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(home)))
            << messages.messages[0].prompt.toStdString();
        io.saveAnswers = {file};
        messages.answers = {};
        ASSERT_EQ(SaveProject(p, 0, io.services()).outcome, SaveOutcome::Saved);

        // Every row that names a file, as the file holds it.
        const auto lines = shell::ReadEnvelope(file);
        ASSERT_TRUE(lines && lines->size() > 33);
        QStringList named{lines->at(4), lines->at(5)};
        for (const QString& record : lines->at(31).split(CT_Declarations::kRecordSeparator)) {
            const QStringList fields = record.split(CT_Declarations::kFieldSeparator);
            named << fields.value(2) << fields.value(4);
        }
        named << lines->at(33).split(CT_Declarations::kItemSeparator);
        named.removeAll(QString());
        ASSERT_FALSE(named.isEmpty());
        for (const QString& name : named) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(name.contains(home));
            const QString path = QFileInfo(name).isAbsolute()
                                     ? name
                                     : (QFile::exists(work + "/img/" + name) ? work + "/img/" + name
                                                                             : work + "/media/" + name);
            EXPECT_TRUE(path.startsWith(work + "/")) << path.toStdString();
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        }

        messages.messages.clear();
        PresentationProject again;
        ASSERT_TRUE(openInANewWindow(again, file));
        EXPECT_EQ(toldAbout(QDir::toNativeSeparators(home)), 0);
    }
}

// A background chosen in the parameters under the name of a zone's picture
// never replaces that picture: no question, the background takes a free
// name of its own and the author is told which.
TEST_F(ProjectIoTest, ABackgroundNeverReplacesAZonesPicture) {
    const QString work = dir.filePath("cours");
    PresentationProject p;
    MakeFixtureProject(p, work);
    ASSERT_EQ(p.Zones[0].Picture, "Zone 1.png");
    const QByteArray zone = read(work + "/img/Zone 1.png");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Autres")));
    const QString chosen = dir.filePath("Autres/Zone 1.png");
    ASSERT_TRUE(vellumo::testing::FixturePicture(90, 70).save(chosen));
    ASSERT_NE(read(chosen), zone);
    ASSERT_TRUE(ChooseBackgroundPicture(p, chosen));
    EXPECT_EQ(read(work + "/img/Zone 1.png"), zone);
    EXPECT_EQ(p.Zones[0].Picture, "Zone 1.png");
    EXPECT_EQ(p.strBackgroundImage, "Zone 1_2.png");
    EXPECT_EQ(QImage(work + "/img/Zone 1_2.png").size(), QSize(90, 70));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              shell::InUseCopyNameText("Le dossier img", "Zone 1.png", "Zone 1_2.png"));
}

namespace {

class CopiedPresentation : public ProjectIoTest,
                           public ::testing::WithParamInterface<vellumo::testing::CopiedProjectAnswers> {};

} // namespace

// The teacher's presentation saved with its working folder elsewhere,
// copied into another folder and opened there, for each answer of the
// table the exercise goes through: the question about the working folder
// comes first; "Oui" makes its files the project's at once (shown,
// published), and only files outside it are asked about after it; "Non"
// reads nothing of it, and the folder of the project file is offered
// instead. What the page goes without is named, and the page names only
// what its folder holds.
TEST_P(CopiedPresentation, NeverContradictsItself) {
    const vellumo::testing::CopiedProjectAnswers& c = GetParam();
    static const QRegularExpression named(R"re((?:src|href|data)="((?:img|media)/[^"]+))re");
    const QString base = dir.path();
    const QString work = base + "/travail/visite";
    const QString copy = base + "/Projets/copie";
    const QString photo = base + "/Images/coccinelle.png";
    PresentationProject made;
    MakeFixtureProject(made, work, 320, 240, 2, 0);
    ASSERT_TRUE(QDir().mkpath(base + "/Images") && QDir().mkpath(copy));
    ASSERT_TRUE(QFile::rename(made.OrigImageFile, photo));
    made.OrigImageFile = photo;
    const QString file = copy + "/visite.vpb";
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);

    messages.messages.clear();
    messages.answers = c.answers;
    io.saveAnswers = {file};
    PresentationProject p;
    QImage shown;
    ASSERT_TRUE(openInANewWindow(p, file, &shown));
    const auto& said = messages.messages;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].prompt, shell::UseWorkFolderQuestion(work, QFileInfo(file).canonicalFilePath()));
    int questions = 0;
    for (const auto& m : said)
        questions += m.buttons == shell::ButtonsYesNoDefaultNo || m.buttons == shell::ButtonsYesNo;
    EXPECT_EQ(questions, int(c.answers.size()));
    const bool folderYes = c.folderYes();
    for (size_t i = 1; i < said.size(); ++i) {
        SCOPED_TRACE(said[i].prompt.toStdString());
        // The folder's files are never asked about once the folder is
        // answered; the question after it names the file outside.
        EXPECT_FALSE(said[i].prompt.contains(work + "/img"));
        EXPECT_FALSE(folderYes && said[i].prompt.contains("ne sont pas utilisés"));
    }
    // Asked about by its name, and named so again by the note after "Non".
    const bool filesAsked = folderYes || c.moved;
    EXPECT_EQ(toldAbout(QDir::toNativeSeparators(photo)), filesAsked ? (c.filesYes ? 1 : 2) : 0);
    EXPECT_EQ(p.strFolderName, c.moved ? copy : work);
    EXPECT_EQ(p.FileGate.ownWorkFolder(), folderYes || c.moved);
    const bool picture = folderYes || (c.moved && c.filesYes);
    EXPECT_EQ(!shown.isNull(), picture);

    const WebPageResult page = makePage(p, shown);
    if (!picture) {
        EXPECT_NE(page.outcome, WebPageResult::Outcome::Written);
        EXPECT_FALSE(QFile::exists(work + "/html"));
        EXPECT_FALSE(QFile::exists(copy + "/html"));
        // Named as the question named it, when it asked.
        EXPECT_TRUE(said.back().prompt.startsWith("La page Web n'a pas été créée"));
        EXPECT_EQ(said.back().prompt.contains("(faite à partir de " + QDir::toNativeSeparators(photo) + ")"),
                  c.moved);
        return;
    }
    ASSERT_EQ(page.outcome, WebPageResult::Outcome::Written);
    const QString text = QString::fromLatin1(vellumo::testing::fileBytes(page.pagePath));
    const QString html = p.strFolderName + "/html/";
    QStringList references;
    for (auto it = named.globalMatch(text); it.hasNext();)
        references << it.next().captured(1);
    EXPECT_FALSE(references.isEmpty());
    for (const QString& name : references)
        EXPECT_TRUE(QFileInfo(html + name).isFile()) << name.toStdString();
    // The zones' pictures stayed in the former folder after the move:
    // the page goes without them and says so by name.
    for (const char* zone : {"Zone 1.png", "Zone 2.png"}) {
        int told = 0;
        for (const auto& m : said)
            told += m.prompt.contains("manquent") && m.prompt.contains(zone);
        EXPECT_EQ(told, c.moved ? 1 : 0) << zone;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CopiedPresentation,
                         ::testing::ValuesIn(vellumo::testing::kCopiedProjectAnswers),
                         vellumo::testing::CopiedProjectAnswersName);

namespace {

class OwnPresentationAnywhere : public ProjectIoTest,
                                public ::testing::WithParamInterface<vellumo::testing::OwnProjectPlace> {};

} // namespace

// Her own presentation, its working folder a folder of hers, first saved in
// each place she may save it (her home folder itself included): opened again
// from the command line, with "Ouvrir", and once a dated version is put
// back, nothing is asked and her working folder is her project's.
TEST_P(OwnPresentationAnywhere, OpensAgainWithoutAQuestion) {
    const vellumo::testing::OwnProjectHome her(dir.path(), GetParam());
    ASSERT_TRUE(her.ok());
    const QString photo = her.home() + "/Images/photo.png";
    ASSERT_TRUE(vellumo::testing::FixturePicture(64, 48).save(photo));
    const QString work = her.work(), file = her.file("vpb");
    PresentationProject made;
    ASSERT_TRUE(saveAuthorsProject(made, work, photo, file));
    for (const vellumo::testing::Reopening way : vellumo::testing::kReopenings) {
        SCOPED_TRACE(vellumo::testing::ReopeningName(way));
        messages.messages.clear();
        messages.answers = {};
        PresentationProject p;
        if (way == vellumo::testing::Reopening::CommandLine) {
            shell::appState().StartupProjectPath = file;
            PresentationEditor editor(p);
            editor.setProjectIoServices(io.services());
            editor.openWindow();
            p.setEditorView(nullptr);
        } else {
            ASSERT_TRUE(openInANewWindow(p, file));
        }
        if (way == vellumo::testing::Reopening::Restore) {
            // Saved again: the version she opened is kept, dated, in bak.
            ASSERT_EQ(SaveProject(p, -1, io.services()).outcome, SaveOutcome::Saved);
            const shell::BackupVersionList list = vellumo::testing::BakVersions(work + "/bak/cours.vpb");
            ASSERT_EQ(list.versions.size(), 1u);
            messages.messages.clear();
            ASSERT_TRUE(shell::RestoreVersion(RestoreModuleOf(p, [&] { OpenProject(p, io.services()); }),
                                              list.versions[0], QDateTime::currentDateTime().addDays(1)));
        }
        // Only the restore says what it did.
        for (const auto& m : messages.messages)
            if (m.prompt != shell::RestoredMessage("cours.vpb", "vpb"))
                ADD_FAILURE() << m.prompt.toStdString();
        EXPECT_EQ(p.strFolderName, work);
        EXPECT_TRUE(p.FileGate.ownWorkFolder());
    }
}

INSTANTIATE_TEST_SUITE_P(Places, OwnPresentationAnywhere,
                         ::testing::ValuesIn(vellumo::testing::kOwnProjectPlaces),
                         vellumo::testing::OwnProjectPlaceName);
