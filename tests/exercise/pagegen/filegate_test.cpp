// What a received exercise may read: opened from a file, checked, then made
// into a page. Files of the teacher's own folders (a folder standing for the
// home folder) never reach the working folder nor the page without "Oui".

#include "exercise/editor/pagesettings.h"
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "exercise/objects/soundtrack.h"
#include "exercise/pagegen/createexercisepage.h"
#include "exercise/placement/placementsession.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisebackup.h"
#include "exercise/project/exercisemedia.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "media/mediaattach.h"
#include "pngbytes.h"

#include "authorhome.h"
#include "bakversions.h"
#include "copiedprojectanswers.h"
#include "exercisefixtures.h"
#include "ownprojectplaces.h"
#include "secretfiles.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "sounds.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vellumo;
using exercise::ExerciseProject;

namespace {

// Whether gate refuses path: not the project's own (ProjectFileGate::open
// tells Refused).
bool Refuses(const vellumo::shell::ProjectFileGate& gate, const QString& path) {
    vellumo::shell::Unopened why = vellumo::shell::Unopened::None;
    return !gate.open(path, &why) && why == vellumo::shell::Unopened::Refused;
}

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

    // A project laid out in received(), written to received()/recu.vpd; what
    // its author decided for it is recorded for that file, as a save does.
    QString writeProject(ExerciseProject& p) {
        const QString file = received() + "/recu.vpd";
        EXPECT_TRUE(
            shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(p).join("\r\n")).ok);
        p.FileGate.saved(file, shell::IdentifyFile(file));
        return file;
    }

    // Opens file as a double click does, answering in order.
    void open(ExerciseProject& p, const QString& file, std::deque<int> answers) {
        messages.answers = std::move(answers);
        shell::appState().StartupProjectPath = file;
        ASSERT_TRUE(exercise::DD_Declarations::OpenProject(p));
    }

    // The files a saved exercise names, read from its lines as written: the
    // reference picture, the background, the movable objects (a text row
    // names no file), the help document, the soundtrack and the fixed
    // objects (bare names in img).
    static QStringList namedFiles(const QString& file) {
        const auto lines = shell::ReadEnvelope(file);
        if (!lines || lines->size() < 51) return {};
        const auto rows = [&](int line) {
            QStringList pieces = lines->at(line).split("||");
            pieces.removeLast();
            return pieces;
        };
        QStringList named{lines->at(4).section(u',', 0, -2), lines->at(5)};
        for (const QString& source : rows(30))
            if (!source.endsWith(".htm")) named << source;
        named << lines->at(36) << lines->at(42);
        const QStringList kinds = rows(50);
        for (qsizetype i = 0; i < kinds.size(); ++i)
            if (kinds[i] == "img") named << lines->at(6) + "/img/" + rows(47).value(i);
        named.removeAll(QString());
        return named;
    }

    // made written to received()/recu.vpd as a project received: nothing
    // of it was decided here.
    QString writeReceived(const ExerciseProject& made) {
        const QString file = received() + "/recu.vpd";
        EXPECT_TRUE(
            shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(made).join("\r\n")).ok);
        return file;
    }

    // received() laid out anew with the sample exercise, no message yet.
    bool layOutAnew(ExerciseProject& made) {
        messages.messages.clear();
        QDir(received()).removeRecursively();
        return vellumo::testing::LayOutExerciseFixture(made, received());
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

    // Opens the author's own project twice, as on two days: no question
    // either time; then checks what the opening left.
    template <class Check> void reopensTwiceWithoutAQuestion(const QString& file, Check check) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            messages.messages.clear();
            ExerciseProject p;
            open(p, file, {});
            EXPECT_EQ(questions(), 0);
            check(p);
        }
    }
    QTemporaryDir m_dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
};

} // namespace

// A reference picture the page cannot have: named in the teacher's folder,
// refused with "Non" and its copies missing, or its copy a link (to the
// teacher's picture, or to one inside the received folder, which the
// opening does not ask about). A page without it would show nothing: none
// is made, the page folder is left untouched, and every attempt names it.
TEST_F(ExerciseFileGate, NoPageIsMadeWithoutItsReferencePicture) {
    struct Case {
        const char* name;
        QString source; // the reference picture's source
        QString linkTo; // its copy in img is a link to that file
        std::deque<int> answers;
        const char* why;
    } cases[] = {{"outside after Non", home() + "/Images/prive.png", {}, {shell::AnswerNo}, "manque"},
                 {"copy a link outside",
                  received() + "/img/carte.png",
                  home() + "/Images/prive.png",
                  {shell::AnswerNo},
                  "est un lien"},
                 {"copy a link inside",
                  received() + "/img/carte.png",
                  received() + "/img/nuage.png",
                  {},
                  "est un lien"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        made.OrigImageFile = c.source;
        made.ImageFile = QFileInfo(c.source).fileName();
        if (!c.linkTo.isEmpty()) {
            ASSERT_TRUE(QFile::remove(c.source));
            ASSERT_TRUE(QFile::link(c.linkTo, c.source));
        }
        ExerciseProject p;
        open(p, writeProject(made), c.answers);
        EXPECT_FALSE(QFile::exists(received() + "/img/prive.png"));
        // A missing copy is named with its source too, as the question
        // listed that.
        const QString from = c.linkTo.isEmpty() ? "(faite à partir de " + c.source + ")\r\n" : QString();
        if (!from.isEmpty()) {
            EXPECT_TRUE(messages.messages.at(0).prompt.contains("\r\n" + c.source + "\r\n"));
        }
        const QString told = "La page Web n'a pas été créée\u00A0: l'image de référence\r\n" +
                             made.ImageFile + "\r\n" + from + c.why;
        // Said at each attempt, as nothing else shows why nothing happened.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const exercise::ExerciseWebPageResult page = makePage(p);
            EXPECT_EQ(page.outcome, exercise::ExerciseWebPageResult::Outcome::NoReferencePicture);
            EXPECT_FALSE(QFile::exists(received() + "/html"));
            EXPECT_EQ(toldAbout(told), attempt);
        }
        EXPECT_EQ(toldAbout("ne sont pas des images"), 0);
        EXPECT_EQ(toldAbout("introuvable"), 0);
    }
}

// Files of the received folder that are links (to the teacher's file, asked
// about at the opening, or to a file inside the folder, which is not):
// the page goes without each, names it nowhere, and the author is told of
// each once by name, by the opening or by the page. A picture object whose
// picture is left off leaves the page with it, as the page box says; every
// other object stays to be placed.
TEST_F(ExerciseFileGate, FilesLeftOffThePageAreToldOnceAndNamedNowhere) {
    struct Case {
        const char* name;
        QString file; // in img
        QString linkTo;
        std::deque<int> answers;
    } cases[] = {
        {"picture object, link outside", "Arbre.png", home() + "/Images/prive.png", {shell::AnswerNo}},
        {"picture object, link inside", "Arbre.png", received() + "/img/nuage.png", {}},
        {"fixed picture, link inside", "soleil.png", received() + "/img/nuage.png", {}},
        {"background, link inside", "fond.png", received() + "/img/nuage.png", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        made.strBackgroundImage = "fond.png";
        const QString link = received() + "/img/" + c.file;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.linkTo, link));
        if (c.file != "fond.png") {
            ASSERT_TRUE(QFile::copy(received() + "/img/nuage.png", received() + "/img/fond.png"));
        }
        ExerciseProject p;
        open(p, writeProject(made), c.answers);
        const exercise::ExerciseWebPageResult page = makePage(p);
        ASSERT_EQ(page.outcome, exercise::ExerciseWebPageResult::Outcome::Written);
        EXPECT_EQ(toldAbout(c.file), 1);
        EXPECT_FALSE(QFileInfo::exists(received() + "/html/img/" + c.file));
        // Read back as text, page and script: no picture named that the
        // page folder does not hold.
        const QString text = QString::fromLatin1(vellumo::testing::fileBytes(page.pagePath) +
                                                 vellumo::testing::fileBytes(page.scriptPath));
        EXPECT_FALSE(text.contains("img/" + c.file)) << text.toStdString();
        for (const char* kept : {"carte.png", "maison.png", "nuage.png"})
            EXPECT_TRUE(QFileInfo::exists(received() + "/html/img/" + kept)) << kept;
        // Every other movable object is still there to be placed.
        const int shown = int(p.MobileObjects.size()) - (c.file == "Arbre.png" ? 1 : 0);
        for (int i = 0; i < shown; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("objet%1").arg(i))) << i;
        EXPECT_FALSE(text.contains(QStringLiteral("objet%1").arg(shown)));
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
    }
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
    } cases[] = {{"Non to the folder and the move", {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo}},
                 {"Oui to the move, Non to the files", {shell::AnswerNo, shell::AnswerYes, shell::AnswerNo}}};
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
        // The move is offered for what the home folder is, never as a folder
        // that misses pictures: nothing in it was looked for.
        EXPECT_EQ(toldAbout(shell::ForeignWorkFolderQuestion(home(), received(), true)), 1);
        makePage(p);
        if (p.strFolderName == received()) {
            EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received() + "/html"), QStringList());
        } else {
            // The folder kept after "Non" is not the author's: no page there.
            EXPECT_FALSE(QFile::exists(home() + "/html"));
            EXPECT_EQ(
                toldAbout("La page Web n'a pas été créée, car le dossier de travail de ce projet\u00A0:\r\n" +
                          home() +
                          "\r\nn'est ni le dossier du fichier projet ni un dossier de travail que vous "
                          "avez choisi dans Vellumo.\r\nChoisissez le dossier de travail de ce projet "
                          "dans l'onglet Projet des réglages de la page, puis créez la page Web."),
                1);
        }
    }
}

// Working folders a received exercise names that the system opens elsewhere
// than the name reads: "L/.." with L a link to the teacher's Documents is
// the home folder, and so are relative names read from the current folder a
// double click leaves (here the folder above home and the received one).
// With "Non" to every question the home folder stays as it was: nothing
// read from it, nothing made in it, no page and no backup there.
TEST_F(ExerciseFileGate, CraftedWorkingFoldersNeverReachTheHomeFolder) {
    ASSERT_TRUE(QDir().mkpath(home() + "/Documents"));
    struct Case {
        const char* name;
        QString work, reference, help, current;
    } cases[] = {
        {"a link then ..", received() + "/L/..", home() + "/Images/prive.png", home() + "/notes.txt", {}},
        {"relative names", "recu/L/..", "maison/Images/prive.png", "maison/notes.txt", m_dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        ASSERT_TRUE(QFile::link(home() + "/Documents", received() + "/L"));
        made.strFolderName = c.work;
        made.PageWeb = c.work + "/exercice.htm";
        made.OrigImageFile = c.reference;
        made.ImageFile = "prive.bmp";
        made.Bouton = "Vrai";
        made.DocumentBouton = c.help;
        made.DocumentOrigBouton = "aide.txt";
        const QString file = writeProject(made);
        const QStringList before = vellumo::testing::FolderTree(home());
        {
            const vellumo::testing::ScopedCurrentFolder current(c.current);
            ExerciseProject p;
            open(p, file, std::deque<int>(6, shell::AnswerNo));
            makePage(p);
            messages.answers = {};
            exercise::BackupProjectToTemp(p);
        }
        EXPECT_EQ(vellumo::testing::FolderTree(home()), before);
        EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(received()), QStringList());
    }
}

// A received exercise naming the teacher's own project folder as its working
// folder: after "Non" to both questions neither the restore nor the full
// backup writes there, and the received file stays as it came.
TEST_F(ExerciseFileGate, NoRestoreNorBackupInAWorkingFolderNotItsOwn) {
    const QString prof = home() + "/Documents/prof";
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, prof));
    ASSERT_TRUE(QDir().mkpath(received()));
    ASSERT_TRUE(QDir().mkpath(prof + "/bak"));
    const QString file = writeProject(made);
    const QByteArray came = vellumo::testing::fileBytes(file);
    // The teacher's earlier version of a project file of that name.
    const QString version = shell::BackupVersionName("recu.vpd", QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ASSERT_TRUE(vellumo::testing::writeBytes(prof + "/bak/" + version, "version du professeur"));
    const QStringList before = vellumo::testing::FolderTree(prof);
    ExerciseProject p;
    open(p, file, {shell::AnswerNo, shell::AnswerNo});
    EXPECT_FALSE(shell::RestoreVersion(exercise::RestoreModuleOf(p, [] {}), {version, "Version", false}));
    EXPECT_FALSE(exercise::BackupProjectToTemp(p).ok);
    EXPECT_EQ(vellumo::testing::FolderTree(prof), before);
    EXPECT_EQ(vellumo::testing::fileBytes(file), came);
    EXPECT_EQ(toldAbout("Aucune version antérieure n'a été restaurée."), 1);
    EXPECT_EQ(toldAbout("La sauvegarde complète du projet n'a pas pu être créée.\r\nLe dossier de travail de "
                        "ce projet\u00A0:\r\n" +
                        QDir::toNativeSeparators(prof)),
              1);
}

// The question lists each file by the name the project gives it (where a
// link leads beside it) and says where it lies: outside the project's
// folders, or in a working folder that is not the project's own, where
// nothing is copied; the note after "Non" says the same.
TEST_F(ExerciseFileGate, TheQuestionAndTheNoteTellWhereEachFileLies) {
    const QString outsideSentence = "Ce projet utilise des fichiers qui se trouvent hors de son dossier de "
                                    "travail et du dossier du fichier projet\u00A0:\r\n";
    const QString copyQuestion =
        "\r\nVoulez-vous copier ces fichiers dans le dossier de travail " + received() + "\u00A0?";
    const QString missingNote =
        "Ces fichiers n'ont pas été copiés et manquent dans le dossier de travail\u00A0:";
    const QString ailleurs = m_dir.path() + "/ailleurs";
    const QString linkedPhoto = received() + "/photos/arbre.png";
    const QString privatePicture = home() + "/Images/prive.png";
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList asked;    // lines of the question, in any order
        QStringList notAsked; // nowhere in the question
        QString note;         // what the note after "Non" begins with
        QStringList notNoted; // nowhere in the note
    } cases[] = {
        {"a link as the reference picture",
         [&] {
             ExerciseProject made;
             ASSERT_TRUE(layOutAnew(made));
             ASSERT_TRUE(QDir().mkpath(received() + "/photos"));
             ASSERT_TRUE(QFile::link(privatePicture, linkedPhoto));
             made.OrigImageFile = linkedPhoto;
             made.ImageFile = "arbre.bmp";
             ExerciseProject p;
             open(p, writeProject(made), {shell::AnswerNo});
         },
         {outsideSentence + linkedPhoto + " (lien vers " + privatePicture + ")" + copyQuestion},
         {},
         missingNote + "\r\n" + linkedPhoto + " (lien vers " + privatePicture + ")",
         {}},
        // Its pictures also beside the project file: the folder of the
        // file is offered instead, and after "Non" the files are asked about.
        {"a working folder that is not the project's own",
         [&] {
             ExerciseProject made, beside;
             ASSERT_TRUE(layOutAnew(beside));
             QDir(ailleurs).removeRecursively();
             ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, ailleurs));
             ExerciseProject p;
             open(p, writeProject(made), {shell::AnswerNo, shell::AnswerNo});
             ASSERT_TRUE(messages.messages[0].prompt.startsWith(shell::ForeignWorkFolderText(ailleurs)));
             messages.messages.erase(messages.messages.begin());
         },
         {"Ce projet utilise des fichiers qui se trouvent dans son dossier de travail\u00A0:\r\n" + ailleurs +
              "\r\nCe dossier n'est ni le dossier du fichier projet ni un dossier de travail que vous avez "
              "choisi dans Vellumo. Ces fichiers sont\u00A0:\r\n",
          ailleurs + "/img/Arbre.png\r\n",
          "\r\nIls seront affichés, mais aucune page Web ne pourra être créée dans ce dossier de "
          "travail.\r\nVoulez-vous utiliser ces fichiers\u00A0?"},
         {"hors de", "copier"},
         "Ces fichiers n'ont pas été lus et ne sont pas utilisés\u00A0:\r\n",
         {"manquent", "copiés"}},
        {"both kinds in one question",
         [&] {
             messages.messages.clear();
             ExerciseProject made;
             QDir(ailleurs).removeRecursively();
             ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, ailleurs));
             shell::ProjectFileGate gate;
             gate.begin(ailleurs, received() + "/recu.vpd");
             messages.answers = {shell::AnswerNo};
             gate.ask({{home() + "/notes.txt", "aide.txt"}, {ailleurs + "/img/Arbre.png", "Arbre.png"}}, {});
         },
         {outsideSentence + home() +
              "/notes.txt\r\nIl utilise aussi des fichiers qui se trouvent dans son "
              "dossier de travail\u00A0:\r\n" +
              ailleurs + "\r\n",
          ailleurs + "/img/Arbre.png\r\nIls seront affichés, mais aucune page Web ne pourra être créée"},
         {"copier"},
         "Ces fichiers n'ont pas été lus et ne sont pas utilisés\u00A0:\r\n" + home() + "/notes.txt\r\n" +
             ailleurs + "/img/Arbre.png",
         {"manquent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ASSERT_GE(messages.messages.size(), 2u);
        const QString question = messages.messages[0].prompt;
        const QString note = messages.messages[1].prompt;
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoDefaultNo);
        for (const QString& line : c.asked)
            EXPECT_TRUE(question.contains(line)) << question.toStdString() << "\n--- lacks ---\n"
                                                 << line.toStdString();
        for (const QString& word : c.notAsked)
            EXPECT_FALSE(question.contains(word)) << question.toStdString();
        EXPECT_TRUE(note.startsWith(c.note)) << note.toStdString();
        for (const QString& word : c.notNoted)
            EXPECT_FALSE(note.contains(word)) << note.toStdString();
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
    reopensTwiceWithoutAQuestion(file, [&](ExerciseProject& p) {
        makePage(p);
        EXPECT_EQ(vellumo::testing::fileBytes(received() + "/html/aide.txt"), QByteArray("version 1"));
    });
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
        bool dropped;        // the project goes without it, its button off
        bool linked = false; // its copy is a link to a private file
    } cases[] = {{"refused copy name", home() + "/.profile", ".profile", {}, true},
                 {"outside after Non", home() + "/notes.txt", "aide.txt", {shell::AnswerNo}, false},
                 {"missing everywhere", received() + "/docs/aide.txt", "aide.txt", {}, false},
                 {"copy is a link", received() + "/aide.txt", "aide.txt", {}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(home() + "/notes.txt", received() + "/aide.txt"));
        }
        made.Bouton = "Vrai";
        made.DocumentBouton = c.source;
        made.DocumentOrigBouton = c.copy;
        ExerciseProject p;
        open(p, writeProject(made), c.answers);
        EXPECT_EQ(p.Bouton, c.dropped ? "Faux" : "Vrai");
        const exercise::ExerciseWebPageResult page = makePage(p);
        // After "Non", named by the note as the question named it, and not
        // again by the page.
        if (c.answers.empty()) {
            EXPECT_EQ(toldAbout(c.copy), 1);
        } else {
            EXPECT_EQ(toldAbout(c.source), 2);
            EXPECT_EQ(toldAbout(c.copy), 0);
        }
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
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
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
        reopensTwiceWithoutAQuestion(
            file, [&](const ExerciseProject& p) { EXPECT_EQ(p.OrigImageFile, folder + "/Photo.png"); });
    }
}

// A source the author edits after making the exercise (beside the project,
// or chosen with a dialog elsewhere) reaches the next page after reopening;
// a received project's copies never take what its outside sources hold
// now, after "Non".
TEST_F(ExerciseFileGate, OpeningRefreshesCopiesFromAllowedSourcesOnly) {
    enum class Kind { Help, Picture, Soundtrack };
    const auto edition = [](Kind kind, int version) {
        if (kind == Kind::Help) return QByteArray("version ") + QByteArray::number(version);
        if (kind == Kind::Soundtrack) return vellumo::testing::SilentWave(4000 * version);
        QImage picture(60, 50, QImage::Format_RGB32);
        picture.fill(version == 1 ? QColor(40, 160, 40) : QColor(255, 0, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    };
    struct Case {
        const char* name;
        Kind kind;
        QString source;
        bool chosen, received;
    } cases[] = {
        {"help beside the project", Kind::Help, received() + "/docs/aide.txt", false, false},
        {"help chosen elsewhere", Kind::Help, home() + "/Documents/aide.txt", true, false},
        {"picture beside the project", Kind::Picture, received() + "/images/Arbre.png", false, false},
        {"picture chosen elsewhere", Kind::Picture, home() + "/Images/Arbre.png", true, false},
        {"soundtrack chosen elsewhere", Kind::Soundtrack, home() + "/Musique/fond.wav", true, false},
        {"received help after Non", Kind::Help, home() + "/aide.txt", false, true},
        {"received picture after Non", Kind::Picture, home() + "/Arbre.png", false, true},
        {"received soundtrack after Non", Kind::Soundtrack, home() + "/fond.wav", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        const QString name = QFileInfo(c.source).fileName();
        const QString copy = received() +
                             (c.kind == Kind::Help      ? "/"
                              : c.kind == Kind::Picture ? "/img/"
                                                        : "/media/") +
                             name;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.source).absolutePath()));
        ASSERT_TRUE(vellumo::testing::writeBytes(c.source, edition(c.kind, 1)));
        ASSERT_TRUE(vellumo::testing::writeBytes(copy, edition(c.kind, 1)));
        if (c.kind == Kind::Help) {
            made.Bouton = "Vrai";
            made.DocumentBouton = c.source;
            made.DocumentOrigBouton = name;
        } else if (c.kind == Kind::Picture) {
            made.MobileObjects[0].Source = c.source;
        } else {
            made.AudioFileOrig = c.source;
            made.AudioFile = name;
        }
        if (c.chosen) {
            // As the author does: the working folder first, then the file.
            made.FileGate.confirmWorkFolder(received());
            made.FileGate.choose(c.source);
        }
        if (c.received) {
            // A fixed picture from outside, its copy missing, so that the
            // opening asks (the page goes without it).
            ASSERT_TRUE(QFile::remove(received() + "/img/soleil.png"));
            ASSERT_TRUE(QFile::exists(home() + "/Images/soleil.png") ||
                        QFile::copy(home() + "/Images/prive.png", home() + "/Images/soleil.png"));
            made.FixedObjects[0].Content = home() + "/Images/soleil.png";
        }
        const QString file = writeProject(made);
        {
            // The program's copies are those an opening found holding
            // their sources' bytes.
            ExerciseProject first;
            open(first, file, c.received ? std::deque<int>{shell::AnswerNo} : std::deque<int>{});
            messages.messages.clear();
        }
        ASSERT_TRUE(vellumo::testing::writeBytes(c.source, edition(c.kind, 2)));

        ExerciseProject p;
        open(p, file, c.received ? std::deque<int>{shell::AnswerNo} : std::deque<int>{});
        EXPECT_EQ(questions(), c.received ? 1 : 0);
        makePage(p);
        const QByteArray expected = edition(c.kind, c.received ? 1 : 2);
        EXPECT_EQ(vellumo::testing::fileBytes(copy), expected);
        // The page names its files in its own way (letter case).
        const QFileInfo published(QString(copy).replace(received(), received() + "/html"));
        const QStringList found = published.dir().entryList({name}, QDir::Files);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(vellumo::testing::fileBytes(published.dir().filePath(found[0])), expected);
    }
}

// The author's own exercise whose copy has another name than its source:
// a picture object chosen while img held another picture of its name, a
// help document the project copies under a name of its own. The source
// edited, the next opening brings the copy up to date and the page shows
// the edit; a file that merely has the copy's name (never made from that
// source, or replaced since) is left as it is.
TEST_F(ExerciseFileGate, OpeningRefreshesCopiesUnderAnotherNameThanTheirSource) {
    const auto png = [](const QColor& colour) { return vellumo::testing::PngBytes(colour, {60, 50}); };
    const QByteArray first = png(QColor(40, 160, 40)), edited = png(QColor(255, 0, 255)),
                     other = png(QColor(0, 0, 200));
    const QString file = received() + "/exercice.vpd";
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    enum class Kind { Picture, Help };
    enum class Copy { Made, FolderOwnFile, ReplacedSince };
    struct Case {
        const char* name;
        Kind kind;
        Copy copy;
    } cases[] = {
        {"picture object under a numbered name", Kind::Picture, Copy::Made},
        {"picture object replaced since", Kind::Picture, Copy::ReplacedSince},
        {"help document under the project's name", Kind::Help, Copy::Made},
        {"the folder's own file of that name", Kind::Help, Copy::FolderOwnFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        const bool picture = c.kind == Kind::Picture;
        const QString source = picture ? home() + "/Images/Arbre.png" : home() + "/Documents/Guide.txt";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(source).absolutePath()));
        ASSERT_TRUE(vellumo::testing::writeBytes(source, picture ? first : QByteArray("version 1")));
        made.FileGate.confirmWorkFolder(received());
        QString copy;
        if (picture) {
            // img already holds the fixture's own Arbre.png.
            const auto imported = exercise::ImportObjectPicture(made, source, {});
            ASSERT_TRUE(imported);
            ASSERT_NE(imported->fileName, "Arbre.png");
            made.MobileObjects[0] = {imported->listPath, imported->fileName, "Arbre"};
            copy = received() + "/img/" + imported->fileName;
        } else {
            made.FileGate.choose(source);
            made.Bouton = "Vrai";
            made.DocumentBouton = source;
            made.DocumentOrigBouton = "aide.txt";
            copy = received() + "/aide.txt";
            if (c.copy == Copy::FolderOwnFile) {
                ASSERT_TRUE(vellumo::testing::writeBytes(copy, "mes notes"));
            }
        }
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
        if (c.kind == Kind::Help && c.copy == Copy::Made) {
            // The copy is made by an opening, as for a project saved before it was.
            ExerciseProject opened;
            open(opened, file, {});
            ASSERT_EQ(vellumo::testing::fileBytes(copy), QByteArray("version 1"));
        }
        if (c.copy == Copy::ReplacedSince) {
            ASSERT_TRUE(vellumo::testing::writeBytes(copy, other));
        }
        const QByteArray kept = vellumo::testing::fileBytes(copy);
        const QByteArray fixtureTree = vellumo::testing::fileBytes(received() + "/img/Arbre.png");
        ASSERT_TRUE(vellumo::testing::writeBytes(source, picture ? edited : QByteArray("version 2")));

        messages.messages.clear();
        ExerciseProject p;
        open(p, file, {});
        EXPECT_EQ(questions(), 0);
        makePage(p);
        const QByteArray expected =
            c.copy == Copy::Made ? (picture ? edited : QByteArray("version 2")) : kept;
        EXPECT_EQ(vellumo::testing::fileBytes(copy), expected);
        EXPECT_EQ(vellumo::testing::fileBytes(received() + "/img/Arbre.png"), fixtureTree);
        // The page names its files in its own way (letter case).
        const QFileInfo published(QString(copy).replace(received(), received() + "/html"));
        const QStringList found = published.dir().entryList({published.fileName()}, QDir::Files);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(vellumo::testing::fileBytes(published.dir().filePath(found[0])), expected);
    }
}

TEST_F(ExerciseFileGate, AFileChosenForOneProjectIsNotGivenToAnother) {
    const QString photo = home() + "/Images/photo.png";
    const QString mine = home() + "/Exercices/arbres";
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_TRUE(QDir().mkpath(received()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).absolutePath()));
    ASSERT_TRUE(vellumo::testing::writeBytes(photo, "privé"));
    ASSERT_TRUE(vellumo::testing::writeBytes(mine + "/arbres.vpd", "projet"));
    shell::ProjectFileGate chooser;
    chooser.begin(mine, mine + "/arbres.vpd");
    chooser.choose(photo);

    shell::ProjectFileGate reopened;
    reopened.begin(mine, mine + "/arbres.vpd");
    EXPECT_TRUE(reopened.open(photo));
    shell::ProjectFileGate stranger;
    stranger.begin(received(), received() + "/recu.vpd");
    EXPECT_TRUE(Refuses(stranger, photo));
}

// The author's exercise, whose reference picture she chose with a dialog in
// her own pictures; a received exercise unzipped over her file (same name,
// same folder) naming that picture as its own: it inherits nothing of her
// file. Opened with "Non", the picture is asked about and neither read nor
// copied; her own file, saved and reopened, asks nothing.
TEST_F(ExerciseFileGate, AFileCopiedOverTheAuthorsInheritsNothing) {
    const QString prive = home() + "/Images/prive.png";
    const QString work = home() + "/Documents/cours";
    const QString file = work + "/cours.vpd";
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    ExerciseProject mine;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(mine, work));
    ASSERT_TRUE(exercise::TakeReferencePicture(mine, prive));
    ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(mine, 0));
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        messages.messages.clear();
        ExerciseProject p;
        open(p, file, {});
        EXPECT_EQ(messages.messages.size(), 0u) << messages.messages[0].prompt.toStdString();
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(p, 1));
    }

    ExerciseProject sent;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(sent, received()));
    sent.strFolderName = work;
    sent.OrigImageFile = prive;
    sent.ImageFile = "prive.bmp";
    QDir(work + "/img").removeRecursively();
    ASSERT_TRUE(
        shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(sent).join("\r\n")).ok);
    messages.messages.clear();
    ExerciseProject p;
    open(p, file, {shell::AnswerNo, shell::AnswerNo, shell::AnswerNo});
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(work), QStringList());
    EXPECT_EQ(questions(), 1);
    EXPECT_GE(toldAbout(QDir::toNativeSeparators(prive)), 1);
}

// A received exercise naming files of the teacher's folders, their copies
// missing from its working folder: after "Oui" the copies are made, the
// saved project names them (each with its source's bytes) and a second
// opening asks nothing.
TEST_F(ExerciseFileGate, AcceptedOutsideFilesAreCopiedAndNamedByTheProject) {
    const QString images = home() + "/Images/";
    int shade = 0;
    for (const char* name : {"fond.png", "branche.png", "soleil.png"}) {
        QImage picture(40 + 10 * shade, 30, QImage::Format_RGB32);
        picture.fill(QColor(20 * ++shade, 100, 50));
        ASSERT_TRUE(picture.save(images + name));
    }
    ASSERT_TRUE(QDir().mkpath(home() + "/Musique"));
    ASSERT_TRUE(vellumo::testing::writeBytes(home() + "/Musique/air.mp3", vellumo::testing::SilentMp3()));

    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received()));
    for (const char* name : {"Arbre.png", "soleil.png"})
        ASSERT_TRUE(QFile::remove(received() + "/img/" + name));
    made.OrigImageFile = images + "prive.png";
    made.ImageFile = "prive.bmp";
    made.OrigBackgroundImage = images + "fond.png";
    made.strBackgroundImage = "fond.png";
    ASSERT_EQ(made.MobileObjects[0].File, "Arbre.png");
    made.MobileObjects[0].Source = images + "branche.png";
    ASSERT_EQ(made.FixedObjects[0].Kind, "img");
    made.FixedObjects[0].Content = images + "soleil.png";
    made.Bouton = "Vrai";
    made.DocumentBouton = home() + "/notes.txt";
    made.DocumentOrigBouton = "aide.txt";
    made.AudioFileOrig = home() + "/Musique/air.mp3";
    made.AudioFile = "air.mp3";
    const QString file = writeProject(made);
    const QStringList sources{images + "prive.png",  images + "fond.png",         images + "branche.png",
                              home() + "/notes.txt", home() + "/Musique/air.mp3", images + "soleil.png"};

    ExerciseProject p;
    open(p, file, {shell::AnswerYes});
    EXPECT_EQ(questions(), 1);
    ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(p, 1));

    const QStringList named = namedFiles(file);
    ASSERT_EQ(named.size(), 8) << named.join("\n").toStdString(); // two of the fixture's objects stay
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QByteArray bytes = vellumo::testing::fileBytes(source);
        const auto copy = std::find_if(named.begin(), named.end(), [&](const QString& path) {
            return vellumo::testing::fileBytes(path) == bytes;
        });
        ASSERT_NE(copy, named.end());
        EXPECT_TRUE(copy->startsWith(received() + "/")) << copy->toStdString();
    }
    for (const QString& path : named)
        EXPECT_TRUE(path.startsWith(received() + "/") && QFile::exists(path)) << path.toStdString();

    messages.messages.clear();
    ExerciseProject again;
    open(again, file, {});
    EXPECT_EQ(questions(), 0);
}

// A received exercise whose working folder is missing here, its files
// lying beside the project file: after "Oui" to the move, the saved project
// names the files of its new folder, never the former folder's, and a
// second opening asks nothing.
TEST_F(ExerciseFileGate, MovedProjectNamesTheFilesOfItsNewFolder) {
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, received(), {.helpDocument = "aide.txt"}));
    ASSERT_TRUE(vellumo::testing::writeBytes(received() + "/media/air.mp3", vellumo::testing::SilentMp3()));
    made.AudioFileOrig = received() + "/media/air.mp3";
    made.AudioFile = "air.mp3";
    made.OrigBackgroundImage = received() + "/img/nuage.png";
    made.strBackgroundImage = "nuage.png";
    // Every path as the author's computer had it.
    const QString former = m_dir.path() + "/ailleurs/Cours";
    for (QString* path : {&made.strFolderName, &made.PageWeb, &made.OrigImageFile, &made.OrigBackgroundImage,
                          &made.DocumentBouton, &made.AudioFileOrig})
        path->replace(received(), former);
    for (exercise::MobileObject& object : made.MobileObjects)
        object.Source.replace(received(), former);
    const QString file = writeProject(made);
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);

    ExerciseProject p;
    open(p, file, {shell::AnswerYes});
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(p.strFolderName, received());

    const QStringList named = namedFiles(file);
    ASSERT_EQ(named.size(), 8) << named.join("\n").toStdString();
    for (const QString& path : named)
        EXPECT_TRUE(path.startsWith(received() + "/") && QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/ailleurs"));

    messages.messages.clear();
    ExerciseProject again;
    open(again, file, {});
    EXPECT_EQ(questions(), 0);
}

// The author's own exercise made in a home folder of the test's own (plain,
// or itself a link to another folder): its working folder elsewhere than its
// file, its reference picture from ~/Images, its help document from
// ~/Documents. Reopened three times, with 150 other projects opened before,
// nothing is asked; the help document edited at its source reaches the
// next page.
TEST_F(ExerciseFileGate, AuthorsOwnExerciseStaysTrustedAtEveryOpening) {
    int round = 0;
    for (const vellumo::testing::AuthorFlowCase& c : vellumo::testing::kAuthorFlowCases) {
        SCOPED_TRACE(c.name);
        const vellumo::testing::AuthorHome author(m_dir.path(), c, ++round);
        ASSERT_TRUE(author.ok());
        const QString ownHome = author.path();
        QImage picture(700, 400, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        ASSERT_TRUE(picture.save(ownHome + "/Images/photo.png"));
        const QString help = ownHome + "/Documents/aide.txt";
        ASSERT_TRUE(vellumo::testing::writeBytes(help, "version 1"));
        const QString work = ownHome + "/Travail/paysage";
        const QString file = ownHome + "/Documents/paysage.vpd";

        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work));
        made.FileGate.confirmWorkFolder(work);
        ASSERT_TRUE(exercise::TakeReferencePicture(made, ownHome + "/Images/photo.png"));
        made.FileGate.choose(help);
        made.Bouton = "Vrai";
        made.DocumentBouton = help;
        made.DocumentOrigBouton = "aide.txt";
        exercise::ExerciseServices services = exercise::exerciseServices();
        services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&,
                                  const QString&, const QString&) { return file; };
        const exercise::ScopedExerciseServices scoped(services);
        messages.answers = {};
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
        ASSERT_TRUE(author.openOtherProjects(c.otherProjects, "vpd"));
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            // Edited at its source once its copy is made.
            if (opening == 3) {
                ASSERT_TRUE(vellumo::testing::writeBytes(help, "version 2"));
            }
            messages.messages.clear();
            ExerciseProject p;
            open(p, file, {});
            EXPECT_EQ(messages.messages.size(), 0u) << messages.messages[0].prompt.toStdString();
            EXPECT_TRUE(p.FileGate.ownWorkFolder());
            EXPECT_EQ(QImage(work + "/img/" + p.ImageFile).size(), QSize(700, 400));
            EXPECT_EQ(vellumo::testing::fileBytes(work + "/aide.txt"),
                      opening == 3 ? QByteArray("version 2") : QByteArray("version 1"));
            if (opening == 3) {
                makePage(p);
                const QStringList published = QDir(work + "/html").entryList({"aide.txt"}, QDir::Files);
                ASSERT_EQ(published.size(), 1);
                EXPECT_EQ(vellumo::testing::fileBytes(work + "/html/" + published[0]),
                          QByteArray("version 2"));
            }
        }
    }
}

// The question about a working folder that is not the project's own says
// who chose the folders the program trusts, and each sign keeps its word.
TEST(FileGateTexts, TheWorkFolderQuestionReadsWhole) {
    EXPECT_EQ(shell::ForeignWorkFolderQuestion("/home/anne/ex1", "/home/anne/recu", true),
              "Le dossier de travail de ce projet\u00A0:\r\n/home/anne/ex1\r\nn'est ni le dossier du fichier "
              "projet ni un dossier de travail que vous avez choisi dans Vellumo.\r\nVoulez-vous utiliser le "
              "dossier\r\n/home/anne/recu\r\ncomme dossier de travail et sauvegarder le fichier de "
              "travail\u00A0?");
}

// A working folder named through a link and ".." reads like a folder of the
// received one: every text about it also names the folder it really is,
// and only then.
TEST(FileGateTexts, AWorkFolderReachedThroughALinkIsShownAsWhatItIs) {
    QTemporaryDir dir;
    const QString home = QFileInfo(dir.path()).canonicalFilePath() + "/maison";
    ASSERT_TRUE(QDir().mkpath(home + "/Documents") && QDir().mkpath(home + "/recu"));
    ASSERT_TRUE(QFile::link(home + "/Documents", home + "/recu/L"));
    const QString really = QStringLiteral("\r\n(c'est-à-dire le dossier ") + home + u')';
    for (const auto& [work, shown] :
         {std::pair{home + "/recu/L/..", true}, std::pair{home + "/recu", false}}) {
        SCOPED_TRACE(work.toStdString());
        for (const QString& text :
             {shell::ForeignWorkFolderText(work), shell::ForeignWorkFolderPageText(work, "ici"),
              shell::UseWorkFolderQuestion(work, home + "/recu/recu.vpd"),
              shell::ForeignWorkFolderQuestion(work, home + "/recu", true)}) {
            EXPECT_TRUE(text.contains(work));
            EXPECT_EQ(text.contains(really), shown) << text.toStdString();
        }
    }
}

namespace {

// What an author does in an exercise that writes into its working folder,
// as the windows call it: picture, sound or media chosen, a picture made
// here, a file removed on "Oui". True when it was done; a removal is not
// offered at all where it cannot be done, so nothing is told (tells).
struct WorkFolderAction {
    const char* name;
    std::function<bool(ExerciseProject&, const QString& picture, const QString& sound)> run;
    bool tells = true;
};

const WorkFolderAction kWorkFolderActions[] = {
    {"objet image", [](ExerciseProject& p, const QString& picture,
                       const QString&) { return exercise::ImportObjectPicture(p, picture, {}).has_value(); }},
    {"image fixe",
     [](ExerciseProject& p, const QString& picture, const QString&) {
         exercise::placement::PlacementSession session(
             p, QSize(700, 400), std::vector<QSize>(size_t(p.MobileObjects.size()), QSize(60, 50)));
         return session.addFixedPicture(picture) >= 0;
     }},
    {"image de référence", [](ExerciseProject& p, const QString& picture,
                              const QString&) { return exercise::TakeReferencePicture(p, picture); }},
    {"image de fond faite ici",
     [](ExerciseProject& p, const QString&, const QString&) {
         return exercise::MakeReferencePicture(p, {"10", false, 0x00FF00}).made;
     }},
    {"bande sonore",
     [](ExerciseProject& p, const QString&, const QString& sound) {
         exercise::AttachSoundtrack(p, sound, {}, {});
         return !p.AudioFile.isEmpty();
     }},
    {"son d'un objet mobile",
     [](ExerciseProject& p, const QString&, const QString& sound) {
         return exercise::ValidateMediaObject(p, 0, "son", sound, {});
     }},
    {"média fixe",
     [](ExerciseProject& p, const QString&, const QString& sound) {
         media::AttachRequest request = exercise::ExerciseMediaTarget(p, exercise::kNewFixedMedia);
         request.chosen = sound;
         return media::AttachMedia(request, {}).attached;
     }},
    {"retrait de la bande sonore",
     [](ExerciseProject& p, const QString&, const QString&) {
         p.AudioFile = "piste.mp3";
         exercise::RemoveSoundtrack(p, {}, {});
         return !QFile::exists(p.strFolderName + "/media/piste.mp3");
     },
     false},
};

} // namespace

// A received exercise naming the teacher's folder as its working folder,
// "Non" at the opening: none of the author's actions writes there, and each
// says why. The same actions on the author's own exercise, its working
// folder elsewhere than its file, write there as before.
TEST_F(ExerciseFileGate, NothingIsWrittenInAWorkingFolderNotItsOwn) {
    const vellumo::testing::AuthorHome author(m_dir.path(), vellumo::testing::kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    const QString picture = author.path() + "/Images/objet.png";
    QImage chosen(40, 30, QImage::Format_RGB32);
    chosen.fill(QColor(200, 120, 40));
    ASSERT_TRUE(chosen.save(picture));
    const QString sound = author.path() + "/Documents/son.mp3";
    ASSERT_TRUE(vellumo::testing::writeBytes(sound, vellumo::testing::SilentMp3()));

    const QString prof = author.path() + "/Documents/prof";
    ExerciseProject sent;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(sent, prof));
    ASSERT_TRUE(vellumo::testing::writeBytes(prof + "/media/piste.mp3", vellumo::testing::SilentMp3()));
    ASSERT_TRUE(QDir().mkpath(received()));
    const QString receivedFile = writeProject(sent);

    // The author's own exercise, laid out anew for each action.
    QString work, ownFile;
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return ownFile; };
    const exercise::ScopedExerciseServices scoped(services);
    int round = 0;
    for (const WorkFolderAction& action : kWorkFolderActions) {
        SCOPED_TRACE(action.name);
        {
            ExerciseProject p;
            open(p, receivedFile, {shell::AnswerNo, shell::AnswerNo});
            ASSERT_FALSE(p.FileGate.ownWorkFolder());
            const QStringList before = vellumo::testing::FolderState(prof);
            messages.messages.clear();
            messages.answers = {shell::AnswerYes};
            EXPECT_FALSE(action.run(p, picture, sound));
            EXPECT_EQ(vellumo::testing::FolderState(prof), before);
            EXPECT_EQ(
                toldAbout("Le dossier de travail de ce projet\u00A0:\r\n" + QDir::toNativeSeparators(prof)),
                action.tells ? 1 : 0);
            EXPECT_EQ(toldAbout("n'y a pas été"), action.tells ? 1 : 0);
            EXPECT_EQ(questions(), 0);
        }
        work = author.path() + QString("/Travail/paysage%1").arg(++round);
        ownFile = work + ".vpd";
        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work));
        ASSERT_TRUE(vellumo::testing::writeBytes(work + "/media/piste.mp3", vellumo::testing::SilentMp3()));
        made.FileGate.confirmWorkFolder(work);
        messages.answers = {};
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
        ExerciseProject p;
        open(p, ownFile, {});
        ASSERT_TRUE(p.FileGate.ownWorkFolder());
        const QStringList before = vellumo::testing::FolderState(work);
        messages.messages.clear();
        messages.answers = {shell::AnswerYes};
        EXPECT_TRUE(action.run(p, picture, sound));
        EXPECT_NE(vellumo::testing::FolderState(work), before);
        EXPECT_EQ(toldAbout("n'y a pas été"), 0);
    }
}

// A received exercise naming a private picture under a name it gives, in
// the teacher's folder (after "Non") or as a link in its own folder: a move
// to a folder of the author's carries neither there, and says so. A link
// would arrive as a plain file that a page then publishes.
TEST_F(ExerciseFileGate, AMoveCarriesOnlyWhatTheProjectMayRead) {
    struct Case {
        const char* name;
        bool linkInOwnFolder;
    };
    for (const Case& c : {Case{"foreign folder", false}, Case{"link in its own folder", true}}) {
        SCOPED_TRACE(c.name);
        QDir(home() + "/Documents").removeRecursively();
        QDir(received()).removeRecursively();
        const QString work = c.linkInOwnFolder ? received() : home() + "/Documents/prof";
        ExerciseProject sent;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(sent, work));
        if (c.linkInOwnFolder) {
            ASSERT_TRUE(vellumo::testing::WriteSecretPicture(home() + "/Images/prive.png"));
            ASSERT_TRUE(QFile::link(home() + "/Images/prive.png", work + "/img/prive.png"));
        } else {
            ASSERT_TRUE(vellumo::testing::WriteSecretPicture(work + "/img/prive.png"));
        }
        sent.strBackgroundImage = "prive.png";
        ASSERT_TRUE(QDir().mkpath(received()));
        const QString file = writeProject(sent);
        ExerciseProject p;
        open(p, file, {shell::AnswerNo, shell::AnswerNo});
        ASSERT_EQ(p.FileGate.ownWorkFolder(), c.linkInOwnFolder);
        messages.messages.clear();
        const QString chosen = home() + "/Documents/nouveau";
        exercise::PageSettingsServices services;
        services.chooseFolder = [&](const QString&) { return chosen; };
        services.ask = [](const QString& text, int buttons, int icon) {
            return shell::ShowMessage(text, buttons, icon, shell::kProgramTitle);
        };
        exercise::PageSettings settings(p, services);
        EXPECT_TRUE(settings.chooseWorkingFolder());
        EXPECT_EQ(p.strFolderName, chosen);
        EXPECT_FALSE(vellumo::testing::FolderTree(chosen).join('\n').contains("prive.png"));
        EXPECT_EQ(toldAbout("img/prive.png"), 1);
    }
}

// Each row of a received exercise that names a file, one at a time, naming
// the sender's file outside under another name than its copy's: after "Oui"
// and a save, every row that names a file names a file of the received
// folder, never the sender's.
TEST_F(ExerciseFileGate, OuiMakesEveryRowNameItsCopy) {
    const QString images = home() + "/Images/";
    int shade = 0;
    for (const char* name : {"photo_4000.png", "ciel_4000.png", "branche_4000.png", "soleil_4000.png"}) {
        QImage picture(40 + 10 * shade, 30, QImage::Format_RGB32);
        picture.fill(QColor(20 * ++shade, 100, 50));
        ASSERT_TRUE(picture.save(images + name));
    }
    ASSERT_TRUE(QDir().mkpath(home() + "/Musique"));
    ASSERT_TRUE(
        vellumo::testing::writeBytes(home() + "/Musique/musique_4000.mp3", vellumo::testing::SilentMp3()));
    ASSERT_TRUE(vellumo::testing::writeBytes(home() + "/notes_4000.txt", "aide"));
    struct Row {
        const char* name;
        std::function<void(ExerciseProject&)> nameOutside;
    };
    const Row rows[] = {
        {"image de référence",
         [&](ExerciseProject& p) {
             p.OrigImageFile = images + "photo_4000.png";
             p.ImageFile = "carte_travail.bmp";
         }},
        {"image d'arrière-plan",
         [&](ExerciseProject& p) {
             p.OrigBackgroundImage = images + "ciel_4000.png";
             p.strBackgroundImage = "fond.png";
         }},
        {"objet mobile",
         [&](ExerciseProject& p) {
             ASSERT_TRUE(QFile::remove(received() + "/img/" + p.MobileObjects[0].File));
             p.MobileObjects[0].Source = images + "branche_4000.png";
         }},
        {"document d'aide",
         [&](ExerciseProject& p) {
             p.Bouton = "Vrai";
             p.DocumentBouton = home() + "/notes_4000.txt";
             p.DocumentOrigBouton = "aide.txt";
         }},
        {"bande son",
         [&](ExerciseProject& p) {
             p.AudioFileOrig = home() + "/Musique/musique_4000.mp3";
             p.AudioFile = "air.mp3";
         }},
        {"objet fixe",
         [&](ExerciseProject& p) {
             ASSERT_EQ(p.FixedObjects[0].Kind, "img");
             ASSERT_TRUE(QFile::remove(received() + "/img/" + p.FixedObjects[0].Content));
             p.FixedObjects[0].Content = images + "soleil_4000.png";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        row.nameOutside(made);
        const QString file = writeProject(made);
        ExerciseProject p;
        open(p, file, {shell::AnswerYes});
        EXPECT_EQ(questions(), 1);
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(p, 1));
        const QStringList named = namedFiles(file);
        ASSERT_FALSE(named.isEmpty());
        for (const QString& path : named)
            EXPECT_TRUE(path.startsWith(received() + "/") && QFile::exists(path)) << path.toStdString();
    }
}

namespace {

// The files a page and its script name in its folder: pictures, media
// formats and the players' file names.
QStringList PageReferences(const QString& text) {
    static const QRegularExpression named(R"re((?:src=\\?"?|file=)((?:img|media)/[^"'\\ &>]+))re");
    QStringList names;
    for (auto it = named.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    names.removeDuplicates();
    return names;
}

} // namespace

namespace {

class CopiedExercise : public ExerciseFileGate,
                       public ::testing::WithParamInterface<vellumo::testing::CopiedProjectAnswers> {
protected:
    QString work() const { return m_dir.path() + "/travail/tags"; }
    QString copy() const { return m_dir.path() + "/Projets/copie"; }
    QString sound() const { return m_dir.path() + "/Musique/Cloche.MP3"; }
    // The teacher's exercise laid out in work() with its sound chosen in her
    // music, its copies gone; changed by teacher, then saved with its working
    // folder there into the file returned, in copy().
    QString copiedExercise(const std::function<void(ExerciseProject&)>& teacher = {}) {
        ExerciseProject made;
        EXPECT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work(), {.media = true}));
        EXPECT_TRUE(QDir().mkpath(m_dir.path() + "/Musique") && QDir().mkpath(copy()));
        EXPECT_TRUE(vellumo::testing::writeBytes(sound(), vellumo::testing::SilentMp3()));
        EXPECT_TRUE(QFile::remove(work() + "/media/Cloche.MP3") &&
                    QFile::remove(work() + "/media/Cloche.ogg"));
        for (exercise::MobileObject& object : made.MobileObjects)
            if (object.File == "Cloche.MP3") object.Source = sound();
        if (teacher) teacher(made);
        const QString file = copy() + "/tags.vpd";
        EXPECT_TRUE(
            shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(made).join("\r\n"))
                .ok);
        return file;
    }
};

} // namespace

// The teacher's exercise saved with its working folder elsewhere, copied
// into another folder and opened there, for each answer of the table: the
// question about the working folder comes first; "Oui" makes its files the
// project's at once (shown, published), and only files outside it are asked
// about after it; "Non" reads nothing of it, not even once the folder of
// the project file, offered instead, took its place. What the page goes without is named, by the note
// of the opening or by the page, and the page names only what its folder
// holds.
TEST_P(CopiedExercise, NeverContradictsItself) {
    const vellumo::testing::CopiedProjectAnswers& c = GetParam();
    const QString work = this->work(), copy = this->copy();
    const QString file = copiedExercise();
    ASSERT_FALSE(HasFailure());
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);

    messages.messages.clear();
    ExerciseProject p;
    open(p, file, c.answers);
    const auto& said = messages.messages;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].prompt, shell::UseWorkFolderQuestion(work, QFileInfo(file).canonicalFilePath()));
    EXPECT_EQ(questions(), int(c.answers.size()));
    const bool folderYes = c.folderYes();
    for (size_t i = 1; i < said.size(); ++i) {
        SCOPED_TRACE(said[i].prompt.toStdString());
        // The folder's files are never asked about once the folder is
        // answered: "Oui" made them the project's, "Non" said nothing
        // of it is read, even once the project file's folder took its
        // place.
        EXPECT_FALSE(said[i].prompt.contains(work + "/img") || said[i].prompt.contains(work + "/media"));
        EXPECT_FALSE(folderYes && said[i].prompt.contains("ne sont pas utilisés"));
    }
    EXPECT_EQ(p.strFolderName, c.moved ? copy : work);
    EXPECT_EQ(p.FileGate.ownWorkFolder(), folderYes || c.moved);

    // The preview shows the picture when it is the project's, and says
    // why not only when that is true.
    const QString shown = p.strFolderName + "/img/" + p.ImageFile;
    const QString withheld = exercise::DD_Declarations::ReferenceWithheldNote(p, shown);
    // Its picture lies in the folder: after "Non" it is never read.
    const bool picture = folderYes;
    EXPECT_EQ(!exercise::DD_Declarations::ReferencePictureToShow(p, shown, false).isNull(), picture);
    EXPECT_EQ(withheld, !c.moved && !folderYes
                            ? exercise::DD_Declarations::WithheldReferenceText(p.ImageFile, false)
                            : QString());

    const exercise::ExerciseWebPageResult page = makePage(p);
    if (!picture) {
        EXPECT_NE(page.outcome, exercise::ExerciseWebPageResult::Outcome::Written);
        EXPECT_FALSE(QFile::exists(work + "/html"));
        EXPECT_FALSE(QFile::exists(copy + "/html"));
        EXPECT_TRUE(said.back().prompt.startsWith("La page Web n'a pas été créée"))
            << said.back().prompt.toStdString();
        return;
    }
    ASSERT_EQ(page.outcome, exercise::ExerciseWebPageResult::Outcome::Written);
    const QString html = p.strFolderName + "/html/";
    const QString text = QString::fromLatin1(vellumo::testing::fileBytes(page.pagePath) +
                                             vellumo::testing::fileBytes(page.scriptPath));
    const QStringList references = PageReferences(text);
    EXPECT_TRUE(references.contains("img/carte.png")) << references.join(" ").toStdString();
    // The program's own pictures come with its elements, which this
    // test leaves out.
    for (const QString& name : references)
        EXPECT_TRUE(name == "img/cursor.gif" || QFileInfo(html + name).isFile()) << name.toStdString();
    // The sound object is on the page with its file, or named where the
    // author is told what stays missing.
    EXPECT_EQ(text.contains("cloche"), c.filesYes);
    EXPECT_EQ(QDir(html + "media").entryList(QDir::Files).size(), c.filesYes ? 1 : 0)
        << QDir(html + "media").entryList(QDir::Files).join(" ").toStdString();
    int toldMissing = 0;
    for (const auto& m : said)
        toldMissing += m.prompt.contains("manquent") && m.prompt.contains("Cloche.MP3");
    EXPECT_EQ(toldMissing, c.filesYes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, CopiedExercise,
                         ::testing::ValuesIn(vellumo::testing::kCopiedProjectAnswers),
                         vellumo::testing::CopiedProjectAnswersName);

namespace {

// The files a question or a note lists, one a line, by their paths (where a
// link leads beside it), in the order given: every line naming a file under
// base.
QStringList ListedFiles(const QString& text, const QString& base) {
    QStringList files;
    for (const QString& line : text.split("\r\n"))
        if (line.startsWith(base + u'/') && !QFileInfo(line).isDir()) files << line;
    return files;
}

// For each files question answered "Non", the note after it: the lines it
// lists beside its own sentences, which end with a colon.
struct AnsweredNo {
    QStringList asked, noted, notedOther;
};
std::vector<AnsweredNo> NotesAfterNo(const std::vector<shell::ScriptedMessages::Message>& said,
                                     const QString& base) {
    std::vector<AnsweredNo> found;
    for (size_t i = 0; i + 1 < said.size(); ++i) {
        const QString& question = said[i].prompt;
        const QString& note = said[i + 1].prompt;
        if (said[i].buttons != shell::ButtonsYesNoDefaultNo || !question.contains("ces fichiers") ||
            !note.startsWith("Ces fichiers n'ont pas été"))
            continue;
        AnsweredNo no{ListedFiles(question, base), {}, {}};
        for (const QString& line : note.split("\r\n")) {
            if (line.endsWith("\u00A0:")) continue;
            (line.startsWith(base + u'/') ? no.noted : no.notedOther) << line;
        }
        found.push_back(no);
    }
    return found;
}

} // namespace

// The teacher's exercise as a teacher makes it: its reference picture
// chosen in her pictures (its work copy a bitmap beside the copy of the
// source), a sound in her music, its working folder elsewhere, the file
// copied into another folder. Whatever the answers, the note after "Non" to
// the files lists exactly what the question asked about, named as the
// question named it, and nothing it never asked about (the work bitmap).
TEST_P(CopiedExercise, ItsNoteNamesWhatItsQuestionAsked) {
    const vellumo::testing::CopiedProjectAnswers& c = GetParam();
    const QString base = m_dir.path(), work = this->work(), sound = this->sound();
    const QString picture = base + "/Images/paysage.png";
    const QString file = copiedExercise([&](ExerciseProject& made) {
        EXPECT_TRUE(QDir().mkpath(base + "/Images"));
        EXPECT_TRUE(QFile::copy(work + "/img/carte.png", picture));
        EXPECT_TRUE(QImage(picture).save(work + "/img/paysage.bmp"));
        EXPECT_TRUE(QFile::rename(work + "/img/carte.png", work + "/img/paysage.png"));
        made.OrigImageFile = picture;
        made.ImageFile = "paysage.bmp";
    });
    ASSERT_FALSE(HasFailure());

    messages.messages.clear();
    ExerciseProject p;
    open(p, file, c.answers);
    EXPECT_EQ(questions(), int(c.answers.size()));
    const std::vector<AnsweredNo> notes = NotesAfterNo(messages.messages, base);
    // The files question is the last one asked, when asked at all.
    const bool filesAsked = c.folderYes() || c.moved;
    EXPECT_EQ(notes.size(), filesAsked && !c.filesYes ? 1u : 0u);
    for (const AnsweredNo& no : notes) {
        EXPECT_TRUE(no.asked.contains(sound)) << no.asked.join(" | ").toStdString();
        EXPECT_EQ(no.asked.contains(picture), c.moved) << no.asked.join(" | ").toStdString();
        EXPECT_EQ(no.noted, no.asked) << no.noted.join(" | ").toStdString();
        EXPECT_EQ(no.notedOther, QStringList()) << no.notedOther.join(" | ").toStdString();
    }
}

// The teacher's exercise copied with the pictures it places but not the
// files of its fixed objects (a picture, a video), which stayed in her
// working folder elsewhere. Once the folder of the project file takes its
// place, those files are asked about with the other files the project names
// there, by their paths: "Oui" copies them, and the page carries them;
// "Non" lists them in its note, and the page, made without them, does not
// tell them again.
TEST_F(ExerciseFileGate, FixedObjectsFilesAreAskedAboutWithTheOthers) {
    const QString base = m_dir.path();
    const QString work = base + "/travail/tags";
    const QString copy = base + "/Projets/copie";
    for (const int answer : {shell::AnswerYes, shell::AnswerNo}) {
        const bool yes = answer == shell::AnswerYes;
        SCOPED_TRACE(yes ? "Oui" : "Non");
        QDir(base + "/travail").removeRecursively();
        QDir(base + "/Projets").removeRecursively();
        ExerciseProject made;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work, {.media = true}));
        ASSERT_TRUE(
            vellumo::testing::writeBytes(work + "/media/clip.mp4", vellumo::testing::MediaHead("clip.mp4")));
        made.FixedObjects.append({"clip.mp4", "300", "20", "vid"});
        ASSERT_TRUE(QDir().mkpath(copy + "/img"));
        for (const char* picture : {"carte.png", "Arbre.png", "maison.png", "nuage.png"})
            ASSERT_TRUE(QFile::copy(work + "/img/" + picture, copy + "/img/" + picture)) << picture;
        const QString file = copy + "/tags.vpd";
        ASSERT_TRUE(
            shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(made).join("\r\n"))
                .ok);

        messages.messages.clear();
        ExerciseProject p;
        open(p, file, {shell::AnswerYes, answer});
        ASSERT_EQ(questions(), 2);
        EXPECT_EQ(p.strFolderName, copy);
        const QStringList fixed{work + "/img/soleil.png", work + "/media/clip.mp4"};
        const auto& said = messages.messages;
        const auto question = std::find_if(said.begin(), said.end(), [](const auto& m) {
            return m.buttons == shell::ButtonsYesNoDefaultNo && m.prompt.contains("Voulez-vous copier");
        });
        ASSERT_NE(question, said.end());
        const QStringList asked = ListedFiles(question->prompt, base);
        // A row's file is named in the new folder, where it is missing,
        // whether or not it is still in the former one: the project file
        // saved says nothing of that folder (the fixed objects' files are
        // no part of it).
        EXPECT_FALSE(asked.contains(work + "/media/Cloche.MP3")) << question->prompt.toStdString();
        for (const QString& path : fixed)
            EXPECT_TRUE(asked.contains(path)) << question->prompt.toStdString() << "\n--- lacks ---\n"
                                              << path.toStdString();
        EXPECT_EQ(QFile::exists(copy + "/img/soleil.png"), yes);
        EXPECT_EQ(QFile::exists(copy + "/media/clip.mp4"), yes);
        const std::vector<AnsweredNo> notes = NotesAfterNo(said, base);
        ASSERT_EQ(notes.size(), yes ? 0u : 1u);
        for (const AnsweredNo& no : notes)
            EXPECT_EQ(no.noted, no.asked) << no.noted.join(" | ").toStdString();

        const size_t toldAtOpening = said.size();
        const exercise::ExerciseWebPageResult page = makePage(p);
        ASSERT_EQ(page.outcome, exercise::ExerciseWebPageResult::Outcome::Written);
        EXPECT_EQ(QFileInfo::exists(copy + "/html/img/soleil.png"), yes);
        EXPECT_EQ(QFileInfo::exists(copy + "/html/media/clip.mp4"), yes);
        for (size_t i = toldAtOpening; i < said.size(); ++i)
            EXPECT_FALSE(said[i].prompt.contains("soleil.png") || said[i].prompt.contains("clip.mp4"))
                << said[i].prompt.toStdString();
    }
}

namespace {

class OwnExerciseAnywhere : public ExerciseFileGate,
                            public ::testing::WithParamInterface<vellumo::testing::OwnProjectPlace> {};

} // namespace

// Her own exercise, its working folder a folder of hers, first saved in each
// place she may save it (her home folder itself included): opened again from
// the command line, with "Ouvrir", and once a dated version is put back,
// nothing is asked and her working folder is her project's.
TEST_P(OwnExerciseAnywhere, OpensAgainWithoutAQuestion) {
    const vellumo::testing::OwnProjectHome her(m_dir.path(), GetParam());
    ASSERT_TRUE(her.ok());
    const QString photo = her.home() + "/Images/photo.png";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    ASSERT_TRUE(picture.save(photo));
    const QString work = her.work(), file = her.file("vpd");
    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work));
    made.FileGate.confirmWorkFolder(work);
    ASSERT_TRUE(exercise::TakeReferencePicture(made, photo));
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    services.openDialog = [&](auto&&...) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    messages.answers = {};
    ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
    for (const vellumo::testing::Reopening way : vellumo::testing::kReopenings) {
        SCOPED_TRACE(vellumo::testing::ReopeningName(way));
        messages.messages.clear();
        messages.answers = {};
        ExerciseProject p;
        if (way == vellumo::testing::Reopening::CommandLine) shell::appState().StartupProjectPath = file;
        ASSERT_TRUE(exercise::DD_Declarations::OpenProject(p));
        if (way == vellumo::testing::Reopening::Restore) {
            // Saved again: the version she opened is kept, dated, in bak.
            ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(p, -1));
            const shell::BackupVersionList list = vellumo::testing::BakVersions(work + "/bak/cours.vpd");
            ASSERT_EQ(list.versions.size(), 1u);
            messages.messages.clear();
            ASSERT_TRUE(shell::RestoreVersion(
                exercise::RestoreModuleOf(p, [&] { exercise::DD_Declarations::OpenProject(p); }),
                list.versions[0], QDateTime::currentDateTime().addDays(1)));
        }
        // Only the restore says what it did.
        for (const auto& m : messages.messages)
            if (m.prompt != shell::RestoredMessage("cours.vpd", "vpd"))
                ADD_FAILURE() << m.prompt.toStdString();
        EXPECT_EQ(p.strFolderName, work);
        EXPECT_TRUE(p.FileGate.ownWorkFolder());
    }
}

INSTANTIATE_TEST_SUITE_P(Places, OwnExerciseAnywhere,
                         ::testing::ValuesIn(vellumo::testing::kOwnProjectPlaces),
                         vellumo::testing::OwnProjectPlaceName);

namespace {

// The names a page's text gives files of its img folder that are named as a
// sound or a video: pictures of the page that are none.
QStringList MediaNamedPictures(const QString& text) {
    static const QRegularExpression named(
        QStringLiteral(R"(img/[^"'\\ &>)]+\.(?:mp3|ogg|wav|webm|mp4|ogv|flv)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = named.globalMatch(text); it.hasNext();)
        names << it.next().captured(0);
    return names;
}

// The files of folder named as a sound or a video.
QStringList MediaNamedFiles(const QString& folder) {
    return QDir(folder).entryList({"*.mp3", "*.ogg", "*.wav", "*.webm", "*.mp4", "*.ogv", "*.flv"},
                                  QDir::Files);
}

// The page written, its text and script read back: no sound or video named
// as a picture there, nor in html/img beside it (the text returned).
QString ExpectNoMediaShownAsAPicture(const exercise::ExerciseWebPageResult& page, const QString& work) {
    EXPECT_EQ(page.outcome, exercise::ExerciseWebPageResult::Outcome::Written);
    const QString text = QString::fromUtf8(vellumo::testing::fileBytes(page.pagePath) +
                                           vellumo::testing::fileBytes(page.scriptPath));
    EXPECT_EQ(MediaNamedPictures(text), QStringList());
    EXPECT_EQ(MediaNamedFiles(work + "/html/img"), QStringList());
    return text;
}

// The picture ~/Images/astronaute.png and the folder ~/Musique of home.
void PlaceFilesElsewhere(const QString& home) {
    ASSERT_TRUE(QDir().mkpath(home + "/Musique"));
    QImage astronaut(40, 30, QImage::Format_RGB32);
    astronaut.fill(QColor(200, 200, 240));
    ASSERT_TRUE(astronaut.save(home + "/Images/astronaute.png"));
}

} // namespace

// A received exercise's rows naming files elsewhere, after "Non" to its
// working folder and to the folder of its file offered instead: each file is
// told by name, none read. A row whose file is not of its object's kind (a
// sound named as a picture, elsewhere or already in img; a picture named as
// a sound or a video; a sound under a picture's name) is told, naming the
// object and the file: nothing of it is copied, and no page shows it, as a
// picture or otherwise (its text and its folders read back here).
TEST_F(ExerciseFileGate, ReceivedRowsAreToldAndNeverPublishedAsWhatTheyAreNot) {
    const QString images = home() + "/Images/", music = home() + "/Musique/";
    ASSERT_NO_FATAL_FAILURE(PlaceFilesElsewhere(home()));
    ASSERT_TRUE(
        vellumo::testing::writeBytes(music + "cloche école.ogg", vellumo::testing::MediaHead("x.ogg")));
    ASSERT_TRUE(vellumo::testing::writeBytes(music + "cloche école.mp3", vellumo::testing::SilentMp3()));
    ASSERT_TRUE(vellumo::testing::writeBytes(music + "cloche.mp3", vellumo::testing::SilentMp3()));
    const QString elsewhere = m_dir.path() + "/prof/travail";
    const QString nbsp = QStringLiteral("\u00A0");
    const struct Row {
        const char* name;
        bool folderElsewhere; // its working folder elsewhere: "Non", then "Non"
        exercise::MobileObject object;
        bool inImg; // its file lies in the received img already
        std::deque<int> answers;
        QStringList told; // each in one message
    } rows[] = {
        {"picture elsewhere",
         true,
         {images + "astronaute.png", "astronaute.png", "astronaute"},
         false,
         {shell::AnswerNo, shell::AnswerNo},
         {images + "astronaute.png"}},
        {"sound elsewhere",
         true,
         {music + "cloche école.mp3", "cloche_ecole.mp3", "cloche"},
         false,
         {shell::AnswerNo, shell::AnswerNo},
         {music + "cloche école.mp3"}},
        {"sound named as a picture",
         false,
         {music + "cloche école.ogg", "cloche_ecole.ogg", "cloche"},
         false,
         {shell::AnswerYes},
         {"l'image «" + nbsp + "cloche" + nbsp + "»" + nbsp + ": " + music + "cloche école.ogg est un son"}},
        {"sound named as a picture in img",
         false,
         {received() + "/img/cloche_ecole.ogg", "cloche_ecole.ogg", "cloche"},
         true,
         {},
         {"l'image «" + nbsp + "cloche" + nbsp + "»" + nbsp + ": " + received() +
          "/img/cloche_ecole.ogg est un son"}},
        {"picture named as a sound",
         false,
         {images + "astronaute.png", "astronaute.mp3", "astronaute"},
         false,
         {shell::AnswerYes},
         {"le son «" + nbsp + "astronaute" + nbsp + "»" + nbsp + ": " + images +
          "astronaute.png est une image"}},
        {"picture named as a video",
         false,
         {images + "astronaute.png", "astronaute.mp4", "astronaute"},
         false,
         {shell::AnswerYes},
         {"la vidéo «" + nbsp + "astronaute" + nbsp + "»" + nbsp + ": " + images +
          "astronaute.png est une image"}},
        {"sound under a picture's name",
         false,
         {music + "cloche.mp3", "cloche.png", "cloche"},
         false,
         {shell::AnswerYes},
         {"l'image «" + nbsp + "cloche" + nbsp + "»" + nbsp + ": " + music + "cloche.mp3 est un son"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(elsewhere).removeRecursively();
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        if (row.folderElsewhere) {
            QDir(received()).removeRecursively();
            ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, elsewhere));
            ASSERT_TRUE(QDir().mkpath(received()));
        }
        if (row.inImg) {
            ASSERT_TRUE(vellumo::testing::writeBytes(received() + "/img/cloche_ecole.ogg",
                                                     vellumo::testing::MediaHead("x.ogg")));
        }
        ASSERT_TRUE(made.MobileObjects.append(row.object));
        ExerciseProject p;
        open(p, writeReceived(made), row.answers);
        const auto& said = messages.messages;
        for (const QString& text : row.told)
            EXPECT_EQ(toldAbout(QDir::toNativeSeparators(text)), 1) << text.toStdString();
        if (row.folderElsewhere) {
            EXPECT_FALSE(p.FileGate.ownWorkFolder());
            continue;
        }
        // Nothing of the row reached the working folder.
        EXPECT_EQ(MediaNamedFiles(received() + "/img"),
                  row.inImg ? QStringList{"cloche_ecole.ogg"} : QStringList());
        EXPECT_TRUE(MediaNamedFiles(received() + "/media").filter("astronaute").isEmpty());
        const size_t atPage = said.size();
        const QString page = ExpectNoMediaShownAsAPicture(makePage(p), received());
        // The object the opening said the page would not show is not on it,
        // not even as a label to place.
        if (row.told.first().startsWith("l'image")) {
            EXPECT_FALSE(page.contains("cloche")) << page.toStdString();
        }
        for (size_t i = atPage; i < said.size(); ++i)
            EXPECT_FALSE(said[i].prompt.contains("invalide ou corrompu")) << said[i].prompt.toStdString();
    }
}

// A received exercise's fixed object whose file is not of the object's kind
// (a sound as a fixed picture, named elsewhere or already in img; a picture
// as a fixed sound; a video's name for a fixed sound) is told at the opening,
// naming the file and the object's kind, and no page shows it; a fixed
// object of its kind is told nothing.
TEST_F(ExerciseFileGate, ReceivedFixedObjectsOfAnotherKindAreToldAndNeverShown) {
    const QString images = home() + "/Images/", music = home() + "/Musique/";
    ASSERT_NO_FATAL_FAILURE(PlaceFilesElsewhere(home()));
    ASSERT_TRUE(vellumo::testing::writeBytes(music + "cloche.ogg", vellumo::testing::MediaHead("x.ogg")));
    ASSERT_TRUE(vellumo::testing::writeBytes(music + "gong.mp3", vellumo::testing::SilentMp3()));
    const QString nbsp = QStringLiteral("\u00A0");
    const auto line = [&](const QString& name, const char* kind, const QString& file, const char* is) {
        return "l'objet fixe «" + nbsp + name + nbsp + "», " + kind + nbsp + ": " +
               QDir::toNativeSeparators(file) + " est " + is;
    };
    const struct Row {
        const char* name;
        exercise::FixedObject object;
        bool inImg; // its file lies in the received img already
        QString told; // "" when nothing is told
    } rows[] = {
        {"sound as a picture", {music + "cloche.ogg", "10", "10", "img"}, false,
         line("cloche.ogg", "une image", music + "cloche.ogg", "un son")},
        {"sound as a picture in img", {"cloche.ogg", "10", "10", "img"}, true,
         line("cloche.ogg", "une image", received() + "/img/cloche.ogg", "un son")},
        {"picture as a sound", {images + "astronaute.png", "10", "10", "aud"}, false,
         line("astronaute.png", "un son", images + "astronaute.png", "une image")},
        {"video's name for a sound", {"astronaute.mp4", "10", "10", "aud"}, false,
         line("astronaute.mp4", "un son", received() + "/media/astronaute.mp4", "une vidéo")},
        {"sound as a sound", {music + "gong.mp3", "10", "10", "aud"}, false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExerciseProject made;
        ASSERT_TRUE(layOutAnew(made));
        if (row.inImg) {
            ASSERT_TRUE(
                vellumo::testing::writeBytes(received() + "/img/cloche.ogg", vellumo::testing::MediaHead("x.ogg")));
        }
        ASSERT_TRUE(made.FixedObjects.append(row.object));
        ExerciseProject p;
        open(p, writeReceived(made), {shell::AnswerYes});
        EXPECT_EQ(toldAbout("l'objet fixe"), row.told.isEmpty() ? 0 : 1);
        if (!row.told.isEmpty()) {
            EXPECT_EQ(toldAbout(row.told), 1) << row.told.toStdString();
        }
        for (const auto& m : messages.messages)
            EXPECT_FALSE(m.prompt.contains("l'objet fixe") && m.prompt.count(QStringLiteral("\r\n")) != 1)
                << m.prompt.toStdString();
        if (row.told.isEmpty()) continue;
        EXPECT_FALSE(ExpectNoMediaShownAsAPicture(makePage(p), received()).contains("astronaute"));
    }
}
