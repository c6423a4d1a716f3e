// What a received exercise may read: opened from a file, checked, then made
// into a page. Files of the teacher's own folders (a folder standing for the
// home folder) never reach the working folder nor the page without "Oui".

#include "exercise/objects/referencepicture.h"
#include "exercise/pagegen/createexercisepage.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"

#include "exercisefixtures.h"
#include "secretfiles.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellumo;
using exercise::ExerciseProject;

namespace {

class ExerciseFileGate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(home() + "/Images"));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(home() + "/Images/prive.png"));
        ASSERT_TRUE(vellumo::testing::writeBytes(home() + "/notes.txt", vellumo::testing::kSecretText));
        ASSERT_TRUE(QDir().mkpath(elements()));
    }
    QString home() const { return m_dir.path() + "/maison"; }
    QString received() const { return m_dir.path() + "/recu"; }
    QString elements() const { return m_dir.path() + "/elements"; }

    // A project laid out in received(), written to received()/recu.vpd.
    QString writeProject(ExerciseProject& p) {
        const QString file = received() + "/recu.vpd";
        EXPECT_TRUE(
            shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(p).join("\r\n")).ok);
        return file;
    }

    // Opens file as a double click does, answering in order.
    void open(ExerciseProject& p, const QString& file, std::deque<int> answers) {
        messages.answers = std::move(answers);
        shell::appState().LastProjectFolder = QFileInfo(file).absolutePath();
        shell::appState().LastProjectFile = QFileInfo(file).fileName();
        ASSERT_TRUE(exercise::DD_Declarations::LoadProject(p, file));
        exercise::DD_Declarations::VerifyProjectFiles(p);
    }

    exercise::ExerciseWebPageResult makePage(ExerciseProject& p) {
        messages.answers = {shell::AnswerNo};
        exercise::ExerciseWebPageOptions options;
        options.elementsFolder = elements();
        options.openPage = [](const QString&) {};
        return exercise::CreateExerciseWebPage(p, options);
    }

    // How many messages so far name text.
    int toldAbout(const QString& text) const {
        int told = 0;
        for (const auto& m : messages.messages)
            told += m.prompt.contains(text);
        return told;
    }

    int questions() const {
        int asked = 0;
        for (const auto& m : messages.messages)
            asked += m.buttons == shell::ButtonsYesNoDefaultNo || m.buttons == shell::ButtonsYesNo;
        return asked;
    }

    QTemporaryDir m_dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
};

} // namespace

// A reference picture named in the teacher's folder, its copies missing:
// after "Non" the page is made without it.
TEST_F(ExerciseFileGate, OutsideReferencePictureAfterNonNeverReachesThePage) {
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
    made.OrigImageFile = home() + "/Images/prive.png";
    made.ImageFile = "prive.bmp";
    ExerciseProject p;
    open(p, writeProject(made), {shell::AnswerNo});
    EXPECT_FALSE(QFile::exists(received() + "/img/prive.png"));
    makePage(p);
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
    // Told once, at the opening, as missing: never as a picture that is not one.
    EXPECT_EQ(toldAbout("prive.bmp"), 1);
    EXPECT_EQ(toldAbout("ne sont pas des images"), 0);
}

// A received project naming the home folder as its working folder: nothing
// is made there, nothing of it is copied, and on "Oui" to the move the
// teacher's files still wait for their own answer.
TEST_F(ExerciseFileGate, HomeAsWorkingFolderGetsNothingOfIt) {
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
    made.strFolderName = home();
    made.PageWeb = home() + "/exercice.htm";
    made.OrigImageFile = home() + "/Images/prive.png";
    made.ImageFile = "prive.bmp";
    made.Bouton = "Vrai";
    made.DocumentBouton = home() + "/notes.txt";
    made.DocumentOrigBouton = "aide.txt";
    const QString file = writeProject(made);
    struct Case {
        const char* name;
        std::deque<int> answers;
    } cases[] = {{"Non to the move", {shell::AnswerNo, shell::AnswerNo}},
                 {"Oui to the move, Non to the files", {shell::AnswerYes, shell::AnswerNo}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        ExerciseProject p;
        open(p, file, c.answers);
        EXPECT_FALSE(QFile::exists(home() + "/aide.txt"));
        EXPECT_FALSE(QFile::exists(home() + "/img"));
        EXPECT_FALSE(QFile::exists(received() + "/aide.txt"));
        EXPECT_FALSE(QFile::exists(received() + "/img/prive.png"));
        ASSERT_GE(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(home())));
        if (p.strFolderName == received()) {
            makePage(p);
            EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
        }
    }
}

// Links inside the received folder to the teacher's files: the help document
// and a picture object never reach the page.
TEST_F(ExerciseFileGate, LinksInsideTheReceivedFolderNeverReachThePage) {
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
    ASSERT_TRUE(QFile::remove(received() + "/img/Arbre.png"));
    ASSERT_TRUE(QFile::link(home() + "/Images/prive.png", received() + "/img/Arbre.png"));
    ASSERT_TRUE(QFile::link(home() + "/notes.txt", received() + "/aide.txt"));
    made.Bouton = "Vrai";
    made.DocumentBouton = received() + "/aide.txt";
    made.DocumentOrigBouton = "aide.txt";
    ExerciseProject p;
    open(p, writeProject(made), {shell::AnswerNo});
    makePage(p);
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
}

// The help document is published only when it is a document of its kind.
TEST_F(ExerciseFileGate, HelpDocumentGetsAContentCheck) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool matches;
    } cases[] = {{"aide.txt", "Lisez bien.", true},
                 {"aide.txt",
                  QByteArray("\x7f"
                             "ELF\0\0\1",
                             7),
                  false},
                 {"aide.pdf", "%PDF-1.4 ...", true},
                 {"aide.pdf", "<html>", false},
                 {"aide.exe", "MZ", false},
                 // Any kind may be chosen: text is published, a picture is
                 // held to its kind.
                 {"aide.js", "alert('aide');", true},
                 {"aide.png", "<html>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = received() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(received()));
        ASSERT_TRUE(vellumo::testing::writeBytes(file, c.bytes));
        EXPECT_EQ(shell::DocumentContentMatches(file, QFileInfo(file).suffix()), c.matches);
    }
}

// The author's own exercise, its help document beside the project file:
// reopened twice, the opening asks nothing and the page has the document.
TEST_F(ExerciseFileGate, OwnProjectReopensWithoutAQuestion) {
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
    ASSERT_TRUE(QDir().mkpath(received() + "/docs"));
    ASSERT_TRUE(vellumo::testing::writeBytes(received() + "/docs/aide.txt", "version 1"));
    made.Bouton = "Vrai";
    made.DocumentBouton = received() + "/docs/aide.txt";
    made.DocumentOrigBouton = "aide.txt";
    const QString file = writeProject(made);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.messages.clear();
        ExerciseProject p;
        open(p, file, {});
        EXPECT_EQ(questions(), 0);
        makePage(p);
        EXPECT_EQ(vellumo::testing::fileBytes(received() + "/html/aide.txt"), QByteArray("version 1"));
    }
}

// A help document that stays missing or whose copy name is refused: told
// once by name (at the opening or by the page), and the page has no help
// button that leads nowhere.
TEST_F(ExerciseFileGate, HelpDocumentLeftOutIsToldOnceAndThePageHasNoHelpButton) {
    ASSERT_TRUE(vellumo::testing::writeBytes(home() + "/.profile", vellumo::testing::kSecretText));
    struct Case {
        const char* name;
        QString source, copy;
        std::deque<int> answers;
        bool dropped; // the project goes without it, its button off
    } cases[] = {{"refused copy name", home() + "/.profile", ".profile", {}, true},
                 {"outside after Non", home() + "/notes.txt", "aide.txt", {shell::AnswerNo}, false},
                 {"missing everywhere", received() + "/docs/aide.txt", "aide.txt", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        QDir(received()).removeRecursively();
        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
        made.Bouton = "Vrai";
        made.DocumentBouton = c.source;
        made.DocumentOrigBouton = c.copy;
        ExerciseProject p;
        open(p, writeProject(made), c.answers);
        EXPECT_EQ(p.Bouton, c.dropped ? "Faux" : "Vrai");
        const exercise::ExerciseWebPageResult page = makePage(p);
        EXPECT_EQ(toldAbout(c.copy), 1);
        EXPECT_FALSE(vellumo::testing::fileBytes(page.pagePath).contains("Affich("));
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
    }
}

// A fixed picture the project names outside its folders is asked about with
// the other files; after "Non" it is never read and the page goes without
// it, with no broken picture and no second word about it.
TEST_F(ExerciseFileGate, FixedPictureNamedOutsideIsAskedAtTheOpening) {
    ASSERT_TRUE(QFile::copy(home() + "/Images/prive.png", home() + "/Images/soleil.png"));
    const QString source = home() + "/Images/soleil.png";
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{"Non", shell::AnswerNo}, {"Oui", shell::AnswerYes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        QDir(received()).removeRecursively();
        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
        ASSERT_TRUE(QFile::remove(received() + "/img/soleil.png"));
        ASSERT_EQ(made.FixedObjects[0].Kind, "img");
        made.FixedObjects[0].Content = source;
        ExerciseProject p;
        open(p, writeProject(made), {c.answer});
        ASSERT_GE(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QDir::toNativeSeparators(source)));
        EXPECT_EQ(p.FixedObjects[0].Content, "soleil.png");
        const bool yes = c.answer == shell::AnswerYes;
        EXPECT_EQ(QFile::exists(received() + "/img/soleil.png"), yes);
        const int told = toldAbout("soleil.png");
        const exercise::ExerciseWebPageResult page = makePage(p);
        EXPECT_EQ(toldAbout("soleil.png"), told);
        EXPECT_EQ(toldAbout("introuvable"), 0);
        EXPECT_EQ(vellumo::testing::fileBytes(page.pagePath).contains("img/soleil.png"), yes);
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html").size(), yes ? 1 : 0);
    }
}

// The author's own exercise: the reference picture chosen with the module's
// own code in a folder beside the project, or in one standing for the
// pictures folder, then saved: reopened twice, the opening asks nothing.
TEST_F(ExerciseFileGate, OwnReferencePictureFromAnotherFolderOpensWithoutAQuestion) {
    const QString file = received() + "/exercice.vpd";
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    const QString folders[] = {m_dir.path() + "/images", home() + "/Images"};
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        QDir(received()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage photo(90, 60, QImage::Format_RGB32);
        photo.fill(QColor(20, 90, 200));
        ASSERT_TRUE(photo.save(folder + "/Photo.png"));
        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
        ASSERT_TRUE(exercise::TakeReferencePicture(made, folder + "/Photo.png"));
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            messages.messages.clear();
            ExerciseProject p;
            open(p, file, {});
            EXPECT_EQ(questions(), 0);
            EXPECT_EQ(p.OrigImageFile, folder + "/Photo.png");
        }
    }
}
