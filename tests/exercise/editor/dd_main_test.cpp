#include "exercise/editor/ui/DD_Main.h"

#include "exercise/editor/ui/projectdialogs.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercisefixtures.h"
#include "fakerunner.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/waitlist.h"
#include "modaldriver.h"
#include "restorethroughwindow.h"
#include "savedialogsteps.h"
#include "secretfiles.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/filedialogs.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/scrambler.h"
#include "shell/startup.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/modulewindows.h"
#include "testutil.h"
#include "toolbarstrip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <zip.h>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList Numbers(int from, int to, int step) {
    QStringList numbers;
    for (int n = from; n <= to; n += step)
        numbers << QString::number(n);
    return numbers;
}

template <typename T> T* Child(const QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

struct SeamsGuard {
    ExerciseWindowSeams saved = DD_Main::seams();
    ~SeamsGuard() { DD_Main::seams() = saved; }
};

class DD_MainWindow : public ::testing::Test {
protected:
    void SetUp() override { shell::appState().StartupProjectPath.clear(); }
    void TearDown() override {
        delete window;
        shell::appState().StartupProjectPath.clear();
    }
    // The fixture exercise laid out in dir and written as exercice.vpd: its
    // path, empty when it could not be written.
    static QString writeFixtureExercise(const QTemporaryDir& dir, ExerciseProject& fixture) {
        if (!vellumo::testing::LayOutExerciseFixture(fixture, dir.path())) return {};
        const QString file = dir.path() + QStringLiteral("/exercice.vpd");
        return shell::WriteScrambledFile(file, DD_Declarations::ProjectFileText(fixture)).ok ? file
                                                                                             : QString();
    }
    // The fixture exercise with one earlier version of it in bak, dated the
    // day before; its project file's path, or empty when it cannot be made.
    static QString writeFixtureExerciseWithEarlierVersion(const QTemporaryDir& dir,
                                                          ExerciseProject& fixture) {
        const QString file = writeFixtureExercise(dir, fixture);
        if (file.isEmpty() || !QDir().mkpath(dir.path() + QStringLiteral("/bak"))) return {};
        const QString version = dir.path() + QStringLiteral("/bak/") +
                                shell::BackupVersionName(QStringLiteral("exercice.vpd"),
                                                         QDateTime::currentDateTime().addDays(-1));
        return QFile::copy(file, version) ? file : QString();
    }
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    DD_Main* window = nullptr;
};

} // namespace

TEST_F(DD_MainWindow, OpensWithItsListsOnAResetProject) {
    currentExercise().strFolderName = QStringLiteral("left over");
    window = new DD_Main();
    ExerciseProject& p = window->project();
    EXPECT_EQ(shell::appState().ActiveModule, 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(p.editorView(), window);
    EXPECT_EQ(window->settingsTabs()->currentIndex(), 0);

    EXPECT_EQ(Items(Child<QComboBox>(window, "INT_cmbTextSize")), Numbers(10, 30, 2));
    EXPECT_EQ(Items(Child<QComboBox>(window, "CmbTitelSize")), Numbers(10, 30, 2));
    EXPECT_EQ(Items(Child<QComboBox>(window, "cmbPageWidth")), Numbers(600, 1400, 50));
    EXPECT_EQ(Child<QComboBox>(window, "cmbPageWidth")->currentText(), "700");
    for (const char* name : {"CmbLargeurFixe0", "CmbLargeurFixe1"}) {
        auto* box = Child<QComboBox>(window, name);
        EXPECT_EQ(Items(box), Numbers(50, 150, 10));
        EXPECT_EQ(box->itemText(7), "120");
        EXPECT_EQ(box->currentText(), "-");
        EXPECT_FALSE(box->isEnabled());
    }
    auto* language = Child<QComboBox>(window, "cmbLangue");
    EXPECT_EQ(Items(language), (QStringList{"Français", "Anglais", "Allemand"}));
    EXPECT_EQ(language->currentText(), "Français");
    // The notes of the red marks, on the tabs of the required settings.
    const struct {
        const char* note;
        int tab;
        const char* text;
    } notes[] = {{"lblchp1", 0, "Champs obligatoires"}, {"lblchp2", 1, "Champ obligatoire"}};
    for (const auto& n : notes) {
        auto* note = Child<QLabel>(window, n.note);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QString::fromUtf8(n.text));
        EXPECT_TRUE(window->settingsTabs()->widget(n.tab)->isAncestorOf(note)) << n.note;
    }

    // The reset's defaults are written back and shown.
    EXPECT_TRUE(p.strFolderName.isEmpty());
    const std::pair<const char*, QString> shown[] = {{"INT_txtPageWeb", "exercice.htm"},
                                                     {"INT_txtstrTitre", "exercice"},
                                                     {"INT_txtstrAffiche", "Exercice"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(Child<QLineEdit>(window, name)->text(), text) << name;
    EXPECT_EQ(p.PageWeb, "exercice.htm");
    EXPECT_EQ(p.strTitre, "exercice");
    EXPECT_EQ(p.strAffiche, "Exercice");

    // Without a folder or a picture the editing controls and the commands
    // that need them are disabled; a folder enables them.
    const char* editing[] = {"INT_txtPageWeb",
                             "INT_txtstrTitre",
                             "INT_txtstrConsigne",
                             "INT_txtstrAffiche",
                             "INT_cmdOrigImageFile",
                             "INT_cmdOrigBackgroundImage",
                             "INT_PictureFond",
                             "INT_CheckTextBold",
                             "CheckTitelBold",
                             "CheckTransparence",
                             "Frame2",
                             "Frame3"};
    const ExerciseCommand commands[] = {ExerciseCommand::AddPicture, ExerciseCommand::AddMedia,
                                        ExerciseCommand::AddText, ExerciseCommand::RestoreVersion,
                                        ExerciseCommand::Placement};
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder);
        p.strFolderName = withFolder ? QStringLiteral("/w/ex") : QString();
        window->refreshEditor();
        for (const char* name : editing)
            EXPECT_EQ(Child<QWidget>(window, name)->isEnabled(), withFolder) << name;
        for (ExerciseCommand c : commands)
            EXPECT_EQ(window->action(c)->isEnabled(), withFolder) << window->action(c)->text().toStdString();
    }

    // Shown: the toolbar strip is grey, lighter at its top; the first two
    // tabs with their notes, for review.
    window->show();
    vellumo::testing::ExpectGreyGradientStrip(Child<QToolBar>(window, "Toolbar"));
    for (int tab : {0, 1}) {
        window->settingsTabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(vellumo::testing::outputDir(QStringLiteral("exercise")) +
                                        QStringLiteral("/dd_main_new_tab_%1.png").arg(tab)));
    }
}

// Texts of a received exercise that read as markup (the titles, the
// reference picture's path): every tab of the window shows them as written,
// and none draws the picture they name.
TEST_F(DD_MainWindow, ProjectTextsAreShownAsWrittenNeverAsMarkup) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("prive.png");
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(secret));
    const QString markup = "<img src=\"" + secret + "\">";
    window = new DD_Main();
    ExerciseProject& p = window->project();
    p.strTitre = markup;
    p.strAffiche = markup;
    p.OrigImageFile = markup;
    window->refreshEditor();
    QTabWidget* tabs = window->settingsTabs();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        EXPECT_FALSE(vellumo::testing::ShowsSecretColour(window->grab().toImage())) << tab;
    }
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->text().contains("<img")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
}

TEST_F(DD_MainWindow, TestConditionsReportsTheFirstMissingSettingAndBlinksItsFrame) {
    window = new DD_Main();
    window->settingsTabs()->setCurrentIndex(3);
    EXPECT_FALSE(window->INT_TestConditions());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Vous n'avez pas précisé de dossier de travail !");
    EXPECT_EQ(messages.messages[0].icon, shell::IconCritical);
    EXPECT_EQ(window->settingsTabs()->currentIndex(), 0);
    // Three flashes of half a second, then dark; the call did not wait.
    QFrame* signal = window->signalFrame(0);
    int changes = 0;
    bool lit = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (signal->property("lit").toBool() != lit) {
                lit = !lit;
                ++changes;
            }
            return changes == 6;
        },
        5000));
    EXPECT_FALSE(signal->property("lit").toBool());
    EXPECT_FALSE(window->signalFrame(1)->property("lit").toBool());
}

TEST_F(DD_MainWindow, RefreshShowsTheStoredFixedSizeWithoutRunningTheTickHandler) {
    window = new DD_Main();
    ExerciseProject& p = window->project();
    p.strFolderName = QStringLiteral("/w/ex");
    auto* tick = Child<QCheckBox>(window, "CheckLargeurFixe");
    auto* width = Child<QComboBox>(window, "CmbLargeurFixe0");
    auto* height = Child<QComboBox>(window, "CmbLargeurFixe1");
    struct Row {
        int width, height;
        QString widthText, heightText;
    };
    for (const Row& r : {Row{80, 0, "80", "-"}, Row{0, 80, "-", "80"}}) {
        p.FixedWidth = r.width;
        p.FixedHeight = r.height;
        window->refreshEditor();
        EXPECT_TRUE(tick->isChecked());
        EXPECT_EQ(width->currentText(), r.widthText);
        EXPECT_EQ(height->currentText(), r.heightText);
        EXPECT_TRUE(width->isEnabled());
        // Not the 120 of the author's own tick.
        EXPECT_EQ(p.FixedWidth, r.width);
        EXPECT_EQ(p.FixedHeight, r.height);
    }
    // The author's clicks do run it.
    tick->click();
    EXPECT_EQ(p.FixedWidth, 0);
    EXPECT_EQ(width->currentText(), "-");
    tick->click();
    EXPECT_EQ(p.FixedWidth, 120);
    EXPECT_EQ(width->currentText(), "120");
    height->textActivated(QStringLiteral("90"));
    EXPECT_EQ(p.FixedWidth, 0);
    EXPECT_EQ(p.FixedHeight, 90);
    EXPECT_EQ(width->currentText(), "-");
}

TEST_F(DD_MainWindow, TheSoundtrackIsLoadedOncePerReloadRequest) {
    SeamsGuard guard;
    QStringList player;
    // The player gets the file the gate opened: told here by where it is.
    DD_Main::seams().loadSoundtrack = [&](DD_Main&, shell::OpenedFile sound) {
        player << "load " + QFile::symLinkTarget(shell::OpenedFileName(*sound));
    };
    DD_Main::seams().closeSoundtrack = [&](DD_Main&) { player << "close"; };
    window = new DD_Main();
    player.clear();
    QTemporaryDir dir;
    const QString work = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/ex");
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/media")));
    ASSERT_TRUE(vellumo::testing::writeBytes(work + QStringLiteral("/media/chant.mp3"), "ID3 chant"));
    ExerciseProject& p = window->project();
    p.strFolderName = work;
    p.AudioFile = QStringLiteral("chant.mp3");
    p.ReloadSoundtrack = true;
    window->refreshEditor();
    window->refreshEditor();
    EXPECT_EQ(player, QStringList{"load " + work + "/media/chant.mp3"});
    EXPECT_TRUE(Child<QWidget>(window, "cmdSupprAudio")->isEnabled());
    p.ReloadSoundtrack = true;
    window->refreshEditor();
    EXPECT_EQ(player.size(), 2);
    // A video soundtrack closes the player.
    p.AudioFile = QStringLiteral("clip.mp4");
    p.ReloadSoundtrack = true;
    player.clear();
    window->refreshEditor();
    EXPECT_EQ(player, QStringList{"close"});
}

// The soundtrack a project names is played only when its gate lets it be
// read: never through a link, never from a working folder that is not the
// project's own, never before the gate knows whose project it is.
TEST_F(DD_MainWindow, TheSoundtrackPlayerGetsOnlyWhatTheGateOpens) {
    SeamsGuard guard;
    QStringList loaded;
    DD_Main::seams().loadSoundtrack = [&](DD_Main&, shell::OpenedFile sound) {
        loaded << QFile::symLinkTarget(shell::OpenedFileName(*sound));
    };
    window = new DD_Main();
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString privateSound = root + QStringLiteral("/prive/secret.mp3");
    const QString work = root + QStringLiteral("/recu");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/prive")));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/media")));
    ASSERT_TRUE(vellumo::testing::writeBytes(privateSound, "ID3 secret"));
    ASSERT_TRUE(vellumo::testing::writeBytes(work + QStringLiteral("/media/chant.mp3"), "ID3 chant"));
    ASSERT_TRUE(QFile::link(privateSound, work + QStringLiteral("/media/lien.mp3")));
    const struct Case {
        const char* name;
        const char* sound;
        QString projectFile; // "" : the gate is never begun
        bool played;
    } cases[] = {
        {"the received project's own soundtrack", "chant.mp3", work + "/recu.vpd", true},
        {"a link to a private file", "lien.mp3", work + "/recu.vpd", false},
        {"a working folder that is not the project's", "chant.mp3", root + "/autre/recu.vpd", false},
        {"a gate never begun", "chant.mp3", {}, false},
    };
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/autre")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseProject& p = window->project();
        p.strFolderName = work;
        p.AudioFile = QString::fromUtf8(c.sound);
        p.FileGate = shell::ProjectFileGate();
        if (!c.projectFile.isEmpty()) p.FileGate.begin(work, c.projectFile);
        p.ReloadSoundtrack = true;
        loaded.clear();
        window->refreshEditor();
        EXPECT_EQ(loaded, c.played ? QStringList{work + "/media/" + c.sound} : QStringList{});
    }
}

TEST_F(DD_MainWindow, SettingsFollowTheAuthorOnly) {
    window = new DD_Main();
    ExerciseProject& p = window->project();
    p.strFolderName = QStringLiteral("/w/ex");
    window->refreshEditor();
    auto* page = Child<QLineEdit>(window, "INT_txtPageWeb");
    QTest::keyClicks(page, ".html");
    EXPECT_EQ(p.PageWeb, "/w/ex/exercice.htm");
    page->clear();
    QTest::keyClicks(page, "mon.exercice.html");
    EXPECT_EQ(p.PageWeb, "/w/ex/mon.htm");
    Child<QCheckBox>(window, "CheckVerif")->click();
    EXPECT_EQ(p.Verif, "Vrai");
    Child<QCheckBox>(window, "CheckImgAlt")->click();
    EXPECT_EQ(p.ImgAlt, "vrai");
    EXPECT_TRUE(Child<QListWidget>(window, "ListInfoBulles")->isEnabled());
    Child<QCheckBox>(window, "INT_CheckTextUnderlined")->click();
    EXPECT_EQ(p.TextUnderlined, "text-decoration:underline;");
    Child<QComboBox>(window, "cmbLangue")->textActivated(QStringLiteral("Allemand"));
    EXPECT_EQ(p.Langue, "Allemand");
    EXPECT_EQ(p.Messages.ButtonCaption, DD_Declarations::CheckMessagesFor("Allemand")->ButtonCaption);
    // A refresh rewrites every control without changing a field.
    const QString before = DD_Declarations::ProjectFileText(p);
    window->refreshEditor();
    EXPECT_EQ(DD_Declarations::ProjectFileText(p), before);
}

TEST_F(DD_MainWindow, EveryOpeningChecksInFrench) {
    window = new DD_Main();
    auto* language = Child<QComboBox>(window, "cmbLangue");
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    ASSERT_EQ(window->project().Langue, "Anglais");
    // Closed and opened again: the next new exercise is checked in French.
    delete window;
    window = new DD_Main();
    const ExerciseProject& p = window->project();
    EXPECT_EQ(p.Langue, "Français");
    EXPECT_EQ(Child<QComboBox>(window, "cmbLangue")->currentText(), "Français");
    EXPECT_EQ(p.Messages.ButtonCaption, DD_Declarations::CheckMessagesFor("Français")->ButtonCaption);
    EXPECT_TRUE(DD_Declarations::ProjectFileText(p).contains(QStringLiteral(",Français\r\n")));
}

TEST_F(DD_MainWindow, ShowsAnExerciseWithItsThumbnailsAndFixedObjects) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExercise(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    ExerciseProject& p = window->project();
    ASSERT_EQ(p.MobileObjects.size(), 4);
    EXPECT_EQ(shell::appState().StartupProjectLoading, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const char* names[] = {"l'arbre", "maison", "Soleil", "nuage", ""};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* thumb = Child<QLabel>(window, QStringLiteral("Image2_%1").arg(i).toLatin1().constData());
        EXPECT_EQ(thumb->pixmap().isNull(), i == 4);
        EXPECT_EQ(
            Child<QLabel>(window, QStringLiteral("lblImgFileName%1").arg(i).toLatin1().constData())->text(),
            names[i]);
    }
    EXPECT_TRUE(Child<QLabel>(window, "Image1")->isVisible());
    int fixedShown = 0;
    for (int i = 0; i < kMaxObjects; ++i)
        fixedShown +=
            Child<QLabel>(window, QStringLiteral("cadreObjet%1").arg(i).toLatin1().constData())->isVisible();
    EXPECT_EQ(fixedShown, p.FixedObjects.size());
    EXPECT_GT(fixedShown, 0);
    EXPECT_EQ(window->size(), QSize(910, 663));

    // Double clicks: a thumbnail edits its object, the preview and any fixed
    // object on it open the placement editor.
    {
        SeamsGuard guard;
        QStringList routed;
        DD_Main::seams().editMobileObject = [&](DD_Main&, int row) { routed << QString::number(row); };
        DD_Main::seams().openPlacementEditor = [&](DD_Main&) { routed << "placement"; };
        QTest::mouseDClick(Child<QLabel>(window, "Image2_2"), Qt::LeftButton);
        QTest::mouseDClick(Child<QLabel>(window, "Image1"), Qt::LeftButton);
        for (int i = 0; i < kMaxObjects; ++i)
            if (auto* fixed =
                    Child<QLabel>(window, QStringLiteral("cadreObjet%1").arg(i).toLatin1().constData());
                fixed->isVisible())
                QTest::mouseDClick(fixed, Qt::LeftButton);
        QStringList expected{"2", "placement"};
        for (int i = 0; i < fixedShown; ++i)
            expected << "placement";
        EXPECT_EQ(routed, expected);
    }

    // One picture per tab, read back by Qt's own reader.
    const QString out = vellumo::testing::outputDir(QStringLiteral("exercise"));
    for (int tab = 0; tab < window->settingsTabs()->count(); ++tab) {
        window->settingsTabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString path = out + QStringLiteral("/dd_main_tab%1.png").arg(tab);
        ASSERT_TRUE(window->grab().save(path));
        QImageReader reader(path);
        EXPECT_EQ(reader.size(), window->size() * window->devicePixelRatio()) << path.toStdString();
    }

    // The panel shown while a picture is processed.
    window->showProgress(true, 40);
    auto* panel = Child<QWidget>(window, "PicPatientez");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Child<QLabel>(window, "lblPourcent")->text(), "40%");
    ASSERT_TRUE(window->grab().save(out + QStringLiteral("/dd_main_progress.png")));
    window->showProgress(false);
    EXPECT_FALSE(panel->isVisible());

    // Closing a changed exercise asks; "Annuler" keeps the window open.
    Child<QCheckBox>(window, "CheckVerif")->click();
    messages.answers = {shell::AnswerCancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(messages.messages.back().prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_TRUE(window->isVisible());
    messages.answers = {shell::AnswerNo};
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
}

// An exercise opened from the command line (and again after a restore) and
// closed without an edit closes without the save question: what the window
// shows is compared with what was read.
// A background chosen under the name of a movable object's picture never
// replaces that picture: no question, the object keeps its picture, the
// background takes a free name of its own and the author is told which.
// A file of that name no part of the project uses is replaced after "Oui"
// as before.
TEST_F(DD_MainWindow, ABackgroundNeverReplacesAnotherObjectsPicture) {
    QTemporaryDir dir;
    ExerciseProject fixture;
    const QString file = writeFixtureExercise(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    const QString other = dir.path() + "/Autres";
    ASSERT_TRUE(QDir().mkpath(other));
    QImage photo(90, 70, QImage::Format_RGB32);
    photo.fill(QColor(10, 20, 200));
    ASSERT_TRUE(photo.save(other + "/maison.png"));
    ASSERT_TRUE(photo.save(other + "/divers.png"));
    const QByteArray object = vellumo::testing::fileBytes(dir.path() + "/img/maison.png");
    ASSERT_FALSE(object.isEmpty());
    ASSERT_TRUE(vellumo::testing::writeBytes(dir.path() + "/img/divers.png", object));

    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    ExerciseProject& p = window->project();
    ASSERT_EQ(p.MobileObjects[1].File, "maison.png");
    auto choose = [&](const QString& chosen) {
        messages.messages.clear();
        vellumo::testing::ModalDriver dialogs({vellumo::testing::SaveDialogStep(nullptr, chosen)});
        Child<QPushButton>(window, "INT_cmdOrigBackgroundImage")->click();
        EXPECT_TRUE(dialogs.done());
    };

    choose(other + "/maison.png");
    EXPECT_EQ(vellumo::testing::fileBytes(dir.path() + "/img/maison.png"), object);
    EXPECT_EQ(p.MobileObjects[1].File, "maison.png");
    EXPECT_EQ(p.strBackgroundImage, "maison_2.png");
    EXPECT_EQ(QImage(dir.path() + "/img/maison_2.png").size(), QSize(90, 70));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsOk);
    EXPECT_EQ(messages.messages[0].prompt,
              shell::InUseCopyNameText("Le dossier de travail", "maison.png", "maison_2.png"));

    // A file no part of the project uses: the question, "Oui" replaces it.
    messages.answers = {shell::AnswerYes};
    choose(other + "/divers.png");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              shell::ReplaceInFolderQuestion("Le dossier de travail", "divers.png"));
    EXPECT_EQ(p.strBackgroundImage, "divers.png");
    EXPECT_EQ(QImage(dir.path() + "/img/divers.png").size(), QSize(90, 70));
    EXPECT_TRUE(
        window->grab().save(vellumo::testing::outputDir("exercise") + "/dd_main_background_in_use.png"));
    window->hide();
}

TEST_F(DD_MainWindow, AnExerciseOpenedAndClosedUnchangedIsNotOfferedForSaving) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExerciseWithEarlierVersion(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "after a restore" : "opened");
        delete window;
        shell::appState().StartupProjectPath = file;
        window = new DD_Main();
        shell::appState().StartupProjectPath.clear();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        if (restored)
            vellumo::testing::RestoreThroughWindow(messages, {shell::AnswerOk}, false, [&] {
                window->runCommand(ExerciseCommand::RestoreVersion);
            });
        messages.messages.clear();
        messages.answers = {shell::AnswerNo};
        EXPECT_TRUE(window->close());
        for (const auto& message : messages.messages)
            EXPECT_NE(message.prompt, "Souhaitez-vous enregistrer le projet ?");
    }
}

// Closing an exercise that has its file, after a change: "Oui" to the save
// question saves it over its file as the save command does, without asking
// its name again.
TEST_F(DD_MainWindow, ClosingAChangedExerciseSavesItUnderItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExercise(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    int dialogs = 0;
    ExerciseServices counted = exerciseServices();
    counted.saveDialog = [&dialogs](auto&&...) {
        ++dialogs;
        return QStringLiteral("0");
    };
    ScopedExerciseServices services(counted);
    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    shell::appState().StartupProjectPath.clear();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
    shown->selectAll();
    QTest::keyClicks(shown, "Le nouveau titre");

    messages.messages.clear();
    messages.answers = {shell::AnswerYes};
    EXPECT_TRUE(window->close());
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(shell::ReadScrambledFile(file).value_or(QString()).contains("Le nouveau titre"));
}

// An exercise opened from the command line by a relative name, its folder
// being the current folder: the restore through the window puts the earlier
// version back, with or without unsaved changes.
TEST_F(DD_MainWindow, AnExerciseOpenedByARelativeNameIsRestored) {
    using vellumo::testing::RestoreThroughWindow;
    const QString former = QDir::currentPath();
    const auto back = qScopeGuard([&former] { QDir::setCurrent(former); });
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "with unsaved changes" : "unchanged");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ExerciseProject fixture;
        const QString file = writeFixtureExerciseWithEarlierVersion(dir, fixture);
        ASSERT_FALSE(file.isEmpty());
        const QByteArray earlier = vellumo::testing::fileBytes(file);
        // Saved since the version in bak was kept.
        fixture.strAffiche = QStringLiteral("Enregistré depuis");
        ASSERT_TRUE(shell::WriteScrambledFile(file, DD_Declarations::ProjectFileText(fixture)).ok);
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        delete window;
        // As the program takes its command line.
        shell::appState().StartupProjectPath =
            shell::RouteCommandLine(QStringLiteral("exercice.vpd")).projectPath;
        window = new DD_Main();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
        ASSERT_EQ(shown->text(), "Enregistré depuis");
        if (changed) {
            shown->selectAll();
            QTest::keyClicks(shown, "Le nouveau titre");
        }
        // The box that says so comes over the window already showing the
        // version, its title and its fields.
        window->setWindowTitle(QString());
        QString titleAtTheBox, fieldAtTheBox;
        messages.shown = [&](const QString& prompt) {
            if (!prompt.contains("a été restauré")) return;
            titleAtTheBox = window->windowTitle();
            fieldAtTheBox = shown->text();
        };
        const auto told = RestoreThroughWindow(
            messages,
            changed ? std::deque<int>{shell::AnswerNo, shell::AnswerOk} : std::deque<int>{shell::AnswerOk},
            false, [&] { window->runCommand(ExerciseCommand::RestoreVersion); });
        messages.shown = nullptr;
        bool restored = false;
        for (const auto& message : told)
            restored = restored || message.prompt.contains("a été restauré");
        EXPECT_TRUE(restored);
        EXPECT_NE(shown->text(), "Enregistré depuis");
        EXPECT_EQ(fieldAtTheBox, shown->text());
        EXPECT_EQ(titleAtTheBox, window->windowTitle());
        EXPECT_FALSE(titleAtTheBox.isEmpty());
        EXPECT_EQ(vellumo::testing::fileBytes(file), earlier);
        if (changed) {
            // "Sauvegarder un projet sous..." shows the project file's
            // folder, never the computer's disks.
            QString shownFolder;
            messages.answers = {shell::AnswerNo}; // no full archive
            ExerciseServices dialog = exerciseServices();
            dialog.saveDialog = &shell::ShowSaveDialog;
            ScopedExerciseServices services(dialog);
            vellumo::testing::ModalDriver dialogs(
                {vellumo::testing::SaveDialogStep(nullptr, {}, &shownFolder)});
            window->runCommand(ExerciseCommand::SaveAs);
            EXPECT_TRUE(dialogs.done());
            EXPECT_EQ(shownFolder, dir.path());
        }
        window->hide();
    }
}

// A new exercise, as the launcher starts it, is offered for saving on every
// way out once the author has changed it, and is not asked about before.
TEST_F(DD_MainWindow, ANewExerciseIsOfferedForSavingOnceChanged) {
    // An open dialog, should one come, is cancelled.
    ExerciseServices cancelled = exerciseServices();
    cancelled.openDialog = [](auto&&...) { return QString(); };
    ScopedExerciseServices services(cancelled);
    auto open = [this] {
        delete window;
        window = new DD_Main();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        messages.messages.clear();
    };
    open();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(messages.messages.empty());

    // The author's first steps: a working folder, then the title.
    open();
    QTemporaryDir dir;
    window->project().strFolderName = dir.path();
    window->refreshEditor();
    auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
    shown->selectAll();
    QTest::keyClicks(shown, "Les saisons");
    ASSERT_EQ(window->project().strAffiche, "Les saisons");
    for (const ExerciseCommand command : {ExerciseCommand::Reinitialise, ExerciseCommand::Load}) {
        messages.answers = {shell::AnswerCancel};
        window->runCommand(command);
    }
    messages.answers = {shell::AnswerCancel};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messages.messages.size(), 3u);
    for (const auto& message : messages.messages) {
        EXPECT_EQ(message.prompt, "Souhaitez-vous enregistrer le projet ?");
        EXPECT_EQ(message.buttons, shell::ButtonsYesNoCancel);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown->text(), "Les saisons");
    messages.answers = {shell::AnswerNo};
    EXPECT_TRUE(window->close());

    // Without a snapshot of the new project, the author is asked even before
    // changing it rather than left without a question.
    const QString blocked = shell::GetTempFolder() + QStringLiteral("/nouveau.vpd~");
    ASSERT_TRUE(QDir().mkpath(blocked));
    open();
    messages.answers = {shell::AnswerNo};
    EXPECT_TRUE(window->close());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_TRUE(QDir().rmdir(blocked));
}

// A project of the older layout is no snapshot of itself: the project as it
// was read is, so its changes are offered for saving like any other's.
TEST_F(DD_MainWindow, ChangesToAProjectOfTheOlderLayoutAreOfferedForSaving) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines = {"<Généré par Ancien outil 3>", "<Module Drag&Drop>", "x", "y", ""};
    for (int i = 5; i <= 29; ++i)
        lines << (i == 6 ? dir.path() : i == 7 ? dir.path() + "/ancien.htm" : QString());
    lines << ""
          << ""
          << "vrai"
          << "faux"
          << ""
          << "Faux"
          << ""
          << ""
          << "Aide"
          << "";
    const QString file = dir.filePath("ancien.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join("\r\n").toLatin1());
    out.close();
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "untouched");
        delete window;
        shell::appState().StartupProjectPath = file;
        window = new DD_Main();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_EQ(window->project().ProjectName, "ancien.txt");
        window->show();
        if (changed) QTest::keyClicks(Child<QLineEdit>(window, "INT_txtstrAffiche"), "Les saisons");
        const size_t before = messages.messages.size();
        messages.answers = {shell::AnswerNo};
        EXPECT_TRUE(window->close());
        ASSERT_EQ(messages.messages.size(), before + (changed ? 1 : 0));
        if (changed) {
            EXPECT_EQ(messages.messages.back().prompt, "Souhaitez-vous enregistrer le projet ?");
        }
    }
}

TEST_F(DD_MainWindow, HelpWithoutAHelpFileOpensTheIntroductionAndConvertReportsAnEmptyList) {
    window = new DD_Main();
    shell::SetModuleWindowFactory(shell::ExerciseModule, [this] { return window; });
    // No help file is shipped beside the program: F1 and the toolbar button
    // open the introduction box, which keeps the window disabled until it
    // closes.
    for (const char* via : {"menu", "toolbar"}) {
        SCOPED_TRACE(via);
        if (QByteArray(via) == "menu")
            window->action(ExerciseCommand::Documentation)->trigger();
        else
            Child<QToolButton>(window, "barAide")->click();
        EXPECT_FALSE(window->isEnabled());
        EXPECT_EQ(shell::appState().ActiveModule, 2);
        shell::A_Infos* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* infos = qobject_cast<shell::A_Infos*>(top); infos && infos->isVisible()) box = infos;
        ASSERT_NE(box, nullptr);
        box->accept();
        EXPECT_TRUE(window->isEnabled());
    }
    shell::SetModuleWindowFactory(shell::ExerciseModule, {});

    // The convert command goes through the media tools' own decision.
    QFile::remove(media::ConversionWaitList().settingsPath());
    media::LoadWaitList();
    shell::appState().ConverterBusy = false;
    window->action(ExerciseCommand::ConvertMedia)->trigger();
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().prompt, "Il n'y a pas de fichier en attente de conversion");
    shell::appState().ConverterBusy = true;
    window->action(ExerciseCommand::ConvertMedia)->trigger();
    EXPECT_EQ(messages.messages.back().prompt,
              "Opération impossible !\r\n\r\nUn fichier est en cours de conversion.");
    shell::appState().ConverterBusy = false;
}

TEST_F(DD_MainWindow, SaveWritesTheProjectFileAndThenTheFullArchiveOfIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExercise(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    shell::appState().StartupProjectPath.clear();
    auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
    shown->selectAll();
    QTest::keyClicks(shown, "Le nouveau titre");

    messages.answers = {shell::AnswerYes}; // keep a full backup
    const size_t before = messages.messages.size();
    window->runCommand(ExerciseCommand::Save);
    ASSERT_EQ(messages.messages.size(), before + 1);
    // Saved in place over its own file, with no dialog: the question may
    // say it is saved.
    EXPECT_EQ(messages.messages.back().prompt,
              "Votre projet est enregistré.\r\n\r\nSouhaitez-vous conserver une sauvegarde complète de "
              "l'état actuel du projet ?");

    // The file written holds the typed title, and nothing is left to save.
    const auto written = shell::ReadScrambledFile(file);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->contains("Le nouveau titre"));
    EXPECT_TRUE(DD_Declarations::IsProjectUnchanged(window->project()));

    // The archive, read with libzip, holds that very file.
    const QStringList archives = QDir(dir.path() + "/bak").entryList({"*.vzd"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    int error = 0;
    zip_t* zip =
        zip_open(QFile::encodeName(dir.path() + "/bak/" + archives[0]).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    QStringList names;
    QByteArray archivedProject;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
        names << name;
        if (name.endsWith("exercice.vpd")) {
            zip_stat_t stat;
            zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
            archivedProject.resize(static_cast<qsizetype>(stat.size));
            zip_file_t* member = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
            ASSERT_NE(member, nullptr);
            zip_fread(member, archivedProject.data(), stat.size);
            zip_fclose(member);
        }
    }
    zip_close(zip);
    EXPECT_TRUE(names.contains("~Vellumo_tmp/img/carte.png")) << names.join(' ').toStdString();
    EXPECT_EQ(archivedProject, vellumo::testing::fileBytes(file));
}

// "Restaurer" in the restore window asks, as loading does, before an
// earlier version replaces unsaved changes; "Annuler" keeps both.
TEST_F(DD_MainWindow, RestoringAVersionAsksBeforeDroppingUnsavedChanges) {
    using vellumo::testing::RestoreThroughWindow;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExerciseWithEarlierVersion(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    shell::appState().StartupProjectPath.clear();
    window->show();
    auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
    const QString title = shown->text();
    shown->selectAll();
    QTest::keyClicks(shown, "Le nouveau titre");
    const auto restore = [&] { window->runCommand(ExerciseCommand::RestoreVersion); };

    const auto cancelled = RestoreThroughWindow(messages, {shell::AnswerCancel}, true, restore);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_EQ(cancelled[0].buttons, shell::ButtonsYesNoCancel);
    EXPECT_EQ(shown->text(), "Le nouveau titre");

    // "Non": the version replaces the changes.
    const auto dropped = RestoreThroughWindow(messages, {shell::AnswerNo, shell::AnswerOk}, false, restore);
    ASSERT_GE(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_EQ(shown->text(), title);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->hide();
}

// "Oui" to the save question, then the restore, both in the same second:
// the save keeps the version it replaces, the restore the version just
// saved, and neither copy takes the other's place in bak.
TEST_F(DD_MainWindow, RestoringAfterSavingKeepsEveryEarlierVersion) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExerciseProject fixture;
    const QString file = writeFixtureExercise(dir, fixture);
    ASSERT_FALSE(file.isEmpty());
    const QString bak = dir.path() + QStringLiteral("/bak");
    ASSERT_TRUE(QDir().mkpath(bak));
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 0));
    ASSERT_TRUE(QFile::copy(
        file, bak + u'/' + shell::BackupVersionName(QStringLiteral("exercice.vpd"), now.addDays(-1))));
    const QByteArray opened = vellumo::testing::fileBytes(file);
    ExerciseServices timed = exerciseServices();
    timed.clock = [now] { return now; };
    ScopedExerciseServices services(timed);
    shell::appState().StartupProjectPath = file;
    window = new DD_Main();
    shell::appState().StartupProjectPath.clear();
    window->show();
    auto* shown = Child<QLineEdit>(window, "INT_txtstrAffiche");
    shown->selectAll();
    QTest::keyClicks(shown, "Le nouveau titre");

    const auto asked =
        vellumo::testing::RestoreThroughWindow(messages, {shell::AnswerYes, shell::AnswerOk}, false,
                                               [&] { window->runCommand(ExerciseCommand::RestoreVersion); });
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    QList<QByteArray> kept;
    QStringList shownTitles;
    for (const QString& name : QDir(bak).entryList({QStringLiteral("*.vpd")}, QDir::Files)) {
        kept << vellumo::testing::fileBytes(bak + u'/' + name);
        shownTitles << shell::ReadScrambledFile(bak + u'/' + name).value_or(QString());
    }
    EXPECT_EQ(kept.size(), 3);
    // Yesterday's and the one the save replaced, then the one just saved.
    EXPECT_EQ(kept.count(opened), 2) << "the version the save replaced is lost";
    EXPECT_EQ(shownTitles.filter(QStringLiteral("Le nouveau titre")).size(), 1)
        << "the version just saved is lost";
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->hide();
}

TEST_F(DD_MainWindow, NumberBoxesStoreOnlyAnItemOfTheirList) {
    window = new DD_Main();
    window->show();
    QApplication::setActiveWindow(window);
    ExerciseProject& p = window->project();
    p.strFolderName = QStringLiteral("/w/ex");
    window->refreshEditor();
    auto* pageWidth = Child<QComboBox>(window, "cmbPageWidth");
    auto* tick = Child<QCheckBox>(window, "CheckLargeurFixe");
    const std::array fixed{Child<QComboBox>(window, "CmbLargeurFixe0"),
                           Child<QComboBox>(window, "CmbLargeurFixe1")};
    const QStringList widthItems = Items(pageWidth);
    const QStringList fixedItems = Items(fixed[0]);

    // Typed text, then Enter (or the box left): an item's own text chooses
    // it, anything else is refused and the stored value comes back.
    auto type = [](QComboBox* box, const QString& text, bool enter = true) {
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(box->lineEdit(), text);
        if (enter)
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        else { // the box left for another control
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box->lineEdit(), &out);
        }
    };
    struct Case {
        const char* typed;
        bool enter;
        int stored;
        bool told;
    };
    const int start = p.PageWidth;
    for (const Case& c :
         {Case{"abc", true, start, true}, Case{"0", true, start, true}, Case{"725", true, start, true},
          Case{"99999", false, start, true}, Case{"850", true, 850, false}, Case{"", false, 850, true}}) {
        SCOPED_TRACE(c.typed);
        messages.messages.clear();
        pageWidth->setFocus();
        type(pageWidth, QString::fromLatin1(c.typed), c.enter);
        EXPECT_EQ(p.PageWidth, c.stored);
        EXPECT_EQ(pageWidth->currentText(), QString::number(c.stored));
        ASSERT_EQ(messages.messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(messages.messages[0].prompt.contains("de 600 à 1400 pixels"));
        }
    }
    // A list item chosen with the keyboard is stored as it always was.
    messages.messages.clear();
    QTest::keyClick(pageWidth, Qt::Key_Down);
    EXPECT_EQ(p.PageWidth, 900);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Items(pageWidth), widthItems); // typed texts never became items

    tick->click();
    ASSERT_EQ(p.FixedWidth, 120);
    for (const char* typed : {"abc", "0", "-5", "155"}) {
        SCOPED_TRACE(typed);
        messages.messages.clear();
        fixed[1]->setFocus();
        type(fixed[1], QString::fromLatin1(typed));
        EXPECT_EQ(p.FixedWidth, 120);
        EXPECT_EQ(p.FixedHeight, 0);
        EXPECT_EQ(fixed[0]->currentText(), "120");
        EXPECT_EQ(fixed[1]->currentText(), "-");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains("de 50 à 150 pixels"));
    }
    messages.messages.clear();
    type(fixed[1], "80");
    EXPECT_EQ(p.FixedWidth, 0);
    EXPECT_EQ(p.FixedHeight, 80);
    EXPECT_EQ(fixed[0]->currentText(), "-");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Items(fixed[1]), fixedItems);
    EXPECT_TRUE(tick->isChecked());
}

TEST_F(DD_MainWindow, ANewExerciseNeverReplacesTheLastExercisesFileUnasked) {
    using vellumo::testing::ModalDriver;
    using vellumo::testing::SaveDialogStep;
    QTemporaryDir dir;
    auto bak = [](const QString& folder) { return QDir(folder + "/bak").entryList(QDir::Files); };
    using vellumo::testing::fileBytes;
    const QString folderA = dir.filePath("a");
    ExerciseProject fixture;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(fixture, folderA));
    const QString fileA = folderA + "/exercice.vpd";
    ASSERT_TRUE(shell::WriteScrambledFile(fileA, DD_Declarations::ProjectFileText(fixture)).ok);
    // Each dated copy a second after the one before.
    ExerciseServices timed = exerciseServices();
    auto tick = std::make_shared<int>(0);
    timed.clock = [tick] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)).addSecs((*tick)++); };
    ScopedExerciseServices services(timed);
    InstallProjectDialogs();
    shell::appState().StartupProjectPath = fileA;
    window = new DD_Main();
    shell::appState().StartupProjectPath.clear();

    // Exercise A saved in place: its dated copy in its own bak.
    messages.answers = {shell::AnswerNo}; // no full archive
    {
        ModalDriver dialogs({});
        window->runCommand(ExerciseCommand::Save);
        EXPECT_EQ(dialogs.unexpected, 0);
    }
    EXPECT_EQ(bak(folderA).size(), 1);
    const QByteArray savedA = fileBytes(fileA);

    // "Réinitialiser", then a new exercise in a folder of its own.
    window->runCommand(ExerciseCommand::Reinitialise);
    const QString folderB = dir.filePath("b");
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(window->project(), folderB));
    window->refreshEditor();

    // Its save proposes its own name in its own folder.
    QString proposed;
    messages.messages.clear();
    messages.answers = {shell::AnswerNo};
    {
        ModalDriver dialogs({SaveDialogStep(&proposed)});
        window->runCommand(ExerciseCommand::Save);
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(proposed, folderB + "/Mon Exercice.vpd");
    EXPECT_TRUE(QFile::exists(folderB + "/Mon Exercice.vpd"));
    EXPECT_EQ(fileBytes(fileA), savedA);
    EXPECT_EQ(messages.messages.size(), 1u);

    // A's file chosen on purpose: replaced only after "Oui", "Non" going back
    // to the dialog; A's dated copy goes to A's own bak.
    messages.messages.clear();
    messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerYes};
    {
        ModalDriver dialogs({SaveDialogStep(nullptr, fileA), SaveDialogStep(nullptr, fileA)});
        window->runCommand(ExerciseCommand::SaveAs);
        EXPECT_TRUE(dialogs.done());
    }
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[1].prompt, shell::ReplaceFileQuestion(fileA));
    EXPECT_TRUE(bak(folderB).isEmpty());
    bool kept = false;
    for (const QString& name : bak(folderA))
        kept = kept || fileBytes(folderA + "/bak/" + name) == savedA;
    EXPECT_TRUE(kept) << bak(folderA).join(", ").toStdString();
}

// The "Projet" tab shows the project's picture with its size once there is
// one, and no empty box with captions lacking their values before.
TEST_F(DD_MainWindow, ProjectTabShowsThePictureRowOnlyWithAPicture) {
    window = new DD_Main();
    window->show();
    ExerciseProject& p = window->project();
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture);
        p.ImageFile = picture ? QStringLiteral("carte.png") : QString();
        p.ValLargeur = picture ? QStringLiteral("800") : QString();
        p.ValHauteur = picture ? QStringLiteral("600") : QString();
        window->refreshEditor();
        for (const char* name : {"INT_lbltxtImageFile", "INT_lblValLargeur", "INT_lblValHauteur"})
            EXPECT_EQ(Child<QLabel>(window, name)->isVisible(), picture) << name;
        if (picture) {
            EXPECT_FALSE(Child<QLabel>(window, "INT_lblValLargeur")->text().isEmpty());
        }
    }
}

// "Quitter" while the converter window converts: every question comes first,
// and the conversion stops only once the program really ends. "Annuler" to
// the project's question leaves the window open and the conversion running.
TEST_F(DD_MainWindow, QuittingStopsAConversionOnlyOnceEveryQuestionLetsTheProgramEnd) {
    const struct {
        const char* name;
        std::vector<int> answers;
        bool ends;
    } cases[] = {
        {"Non to the conversion", {shell::AnswerNo}, false},
        {"Oui, then Annuler to the project", {shell::AnswerYes, shell::AnswerCancel}, false},
        {"Oui, then Non to the project", {shell::AnswerYes, shell::AnswerNo}, true},
    };
    const QString converting =
        QStringLiteral("Un fichier est en cours de conversion.\r\n\r\nSi vous quittez maintenant, la "
                       "conversion est interrompue et le fichier reste dans la file d'attente.\r\n\r\n"
                       "Souhaitez-vous quitter quand même\u00A0?");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(vellumo::testing::writeBytes(source, "source"));
    const QString request = source + QStringLiteral("|webm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(media::ConversionWaitList().settingsPath());
        media::LoadWaitList();
        // A project read from its file, then changed: closing asks to save it.
        ExerciseProject fixture;
        shell::appState().StartupProjectPath = writeFixtureExercise(dir, fixture);
        ASSERT_FALSE(shell::appState().StartupProjectPath.isEmpty());
        window = new DD_Main();
        shell::appState().StartupProjectPath.clear();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QTest::keyClicks(Child<QLineEdit>(window, "INT_txtstrAffiche"), c.name); // a change to save

        auto runner = std::make_shared<vellumo::testing::FakeRunner>();
        QPointer<media::Pr_MediaConvert> converter = new media::Pr_MediaConvert(runner);
        converter->Form_Load(request, QRect());
        converter->show();
        converter->startButton()->click();
        ASSERT_TRUE(runner->waitRunning(1));
        const QString partial = runner->running()[0]->outputArg();
        ASSERT_TRUE(vellumo::testing::writeBytes(partial, "half"));

        messages.messages.clear();
        messages.answers.assign(c.answers.begin(), c.answers.end());
        window->runCommand(ExerciseCommand::Quit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(messages.messages.size(), c.answers.size());
        EXPECT_EQ(messages.messages[0].prompt, converting);
        if (c.answers.size() > 1) {
            EXPECT_EQ(messages.messages[1].prompt, QStringLiteral("Souhaitez-vous enregistrer le projet ?"));
        }
        media::LoadWaitList();
        EXPECT_EQ(window->isVisible(), !c.ends);
        EXPECT_EQ(*runner->ffmpegKills, c.ends ? 1 : 0);
        EXPECT_EQ(QFile::exists(partial), !c.ends);
        EXPECT_EQ(converter.isNull(), c.ends);
        if (converter) {
            EXPECT_TRUE(converter->engine().isConverting());
        }
        // On the wait list while it converts, and left there when the program ends.
        EXPECT_EQ(media::MainWaitList().rows(), QStringList{request});
        delete converter.data();
        delete window;
        window = nullptr;
    }
    QFile::remove(media::ConversionWaitList().settingsPath());
}
