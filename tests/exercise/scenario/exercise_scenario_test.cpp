// A new author's journey through the exercise module, through the real
// windows: the launcher, the working folder, a gradient reference picture,
// two picture objects, a text object and an audio object, three places drawn
// in the placement window with a fixed picture and a fixed text, the check in
// English, the save, the reopening from the command line and the page. Every
// question the author meets is answered in order and any other one fails the
// test; the file dialogs are the program's own, filled in as the author
// would. Each stage leaves a screenshot in test-output/scenario; the page and
// its places are left there for the browser test of the journey.

#include "modaldriver.h"
#include "scenarioauthor.h"
#include "testutil.h"

#include "exercise/editor/ui/DD_Main.h"
#include "exercise/editor/ui/projectdialogs.h"
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/objects/ui/referencepanel.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/placement/ui/DD_ObjFixeText.h"
#include "exercise/placement/ui/placementcanvas.h"
#include "exercise/project/exerciseservices.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "presentation/editor/ui/CT_Main.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vellumo;
using namespace vellumo::exercise;
using vellumo::testing::ModalDriver;

namespace {

using Author = vellumo::testing::ScenarioAuthor;

QString Shots() {
    return vellumo::testing::outputDir("scenario");
}

void Shot(QWidget* widget, const QString& stage) {
    QApplication::processEvents();
    const QString path = Shots() + QStringLiteral("/exercise_") + stage + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// The program's file dialog, filled in as the author does: the path typed,
// then "Ouvrir" / "Enregistrer" / "Choisir".
ModalDriver::Action Choose(const QString& path) {
    return [path](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(files, nullptr) << w->metaObject()->className();
        if (files->fileMode() == QFileDialog::Directory) files->setDirectory(QFileInfo(path).path());
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
}

// Typed into a box key by key, as a keyboard gives each letter, whatever
// its code page; a line break is the Enter key.
void Type(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(box, Qt::Key_Return);
            continue;
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &key);
        }
    }
}

// A picture of one colour with a darker frame, as a clip-art would be.
QString Picture(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour.darker(160));
    QPainter(&image).fillRect(QRect(QPoint(3, 3), size - QSize(6, 6)), colour);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

template <typename T> T* Named(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

template <typename T> T* Captioned(QWidget* parent, const QString& caption) {
    for (T* widget : parent->findChildren<T*>())
        if (widget->text() == caption) return widget;
    ADD_FAILURE() << "no " << caption.toStdString();
    return nullptr;
}

// The places drawn, in page pixels: left, top, right, bottom.
struct Place {
    int object;
    QRect box;
};
const Place kPlaces[] = {
    {0, QRect(QPoint(40, 60), QPoint(160, 170))},
    {1, QRect(QPoint(260, 200), QPoint(380, 300))},
    {2, QRect(QPoint(470, 50), QPoint(640, 150))},
};

// Draws each place with the mouse in the placement window, its object first
// selected in the list.
template <typename Places> void DrawPlaces(placement::DD_ConfigPage* page, const Places& places) {
    for (const Place& place : places) {
        QListWidget* list = page->objectList();
        const QPoint row = list->visualItemRect(list->item(place.object)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        ASSERT_EQ(page->session().selectedObject(), place.object);
        QTest::mousePress(page->canvas(), Qt::LeftButton, {}, place.box.topLeft());
        QMouseEvent move(QEvent::MouseMove, QPointF(place.box.bottomRight()),
                         page->canvas()->mapToGlobal(QPointF(place.box.bottomRight())), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(page->canvas(), &move);
        QTest::mouseRelease(page->canvas(), Qt::LeftButton, {}, place.box.bottomRight());
    }
}

// Where the browser test of a journey finds the page and its places.
template <typename Places>
void HandOff(const QString& page, const Places& places, const QString& file, const QString& extra = {}) {
    QStringList boxes;
    for (const Place& place : places)
        boxes << QStringLiteral("[%1, %2, %3, %4]")
                     .arg(place.box.left())
                     .arg(place.box.right())
                     .arg(place.box.top())
                     .arg(place.box.bottom());
    const QByteArray handoff =
        QStringLiteral(R"({"page": "%1", "places": [%2]%3})").arg(page, boxes.join(", "), extra).toUtf8();
    EXPECT_TRUE(vellumo::testing::writeBytes(Shots() + u'/' + file, handoff));
}

class ExerciseScenario : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        shell::appState() = shell::AppState{};
        QApplication::setQuitOnLastWindowClosed(false);
        shell::A_Splash::setEncoderLoader([] { return shell::A_Splash::EncoderLoad{true, QString()}; });
        saved = DD_Main::seams();
        // The module as the program sets it up.
        shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
        InstallObjectSeams(DD_Main::seams());
        InstallProjectDialogs();
        shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new DD_Main(); });
        placement::InstallPlacementEditor();
    }
    void TearDown() override {
        relaunched.reset();
        shell::DestroyModuleWindows();
        shell::A_Splash::setEncoderLoader({});
        DD_Main::seams() = saved;
        ResetExerciseServices();
    }

    // The window closed, with nothing left to save.
    void closeWindow() {
        EXPECT_TRUE(window()->close());
        author.checkAllAnswered("close");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The project file opened from the command line in a program started
    // afresh: the splash, then the window.
    void reopen(const QString& projectFile) {
        shell::DestroyModuleWindows();
        shell::appState() = shell::AppState{};
        relaunched = std::make_unique<shell::A_Main>();
        relaunched->Form_Load(projectFile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window() && window()->isVisible(); }, 20000));
    }
    // A fresh working folder in test-output/scenario: each journey has its
    // own, which its browser test opens afterwards.
    void freshWorkFolder(const QString& name) {
        work = Shots() + u'/' + name;
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
    }
    DD_Main* window() { return qobject_cast<DD_Main*>(shell::ExistingModuleWindow(shell::ExerciseModule)); }
    void trigger(ExerciseCommand command) {
        QAction* action = window()->action(command);
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    // Runs what opens modal windows with the actions for them, in order.
    void withDialogs(std::deque<ModalDriver::Action> actions, const std::function<void()>& run,
                     const char* stage) {
        ModalDriver dialogs(std::move(actions));
        run();
        EXPECT_TRUE(dialogs.done()) << stage;
        EXPECT_EQ(dialogs.unexpected, 0) << stage;
        author.checkAllAnswered(stage);
    }
    // The reference picture made in the window: 400 pixels high, from light
    // blue at the top to green at the bottom.
    void makeGradientReference() {
        auto* maker = window()->findChild<ReferencePanel*>();
        ASSERT_NE(maker, nullptr);
        const int colours[] = {0xF0C080, 0x308030}; // colour values: blue in the high byte
        int next = 0;
        maker->chooseColour = [&](std::optional<int>) -> std::optional<int> { return colours[next++]; };
        QTest::keyClicks(maker->heightBox(), QStringLiteral("400"));
        Captioned<QRadioButton>(maker, QStringLiteral("Dégradé"))->click();
        maker->pickGradientColour(0);
        maker->pickGradientColour(1);
        withDialogs(
            {}, [&] { Captioned<QPushButton>(maker, QStringLiteral("Créer une image"))->click(); },
            "reference picture");
    }
    // The launcher, "Exercice", the working folder through its dialog and a
    // gradient reference picture.
    void startExercise(shell::A_Main& launcher) {
        shell::appState().StartupInProgress = false;
        launcher.Form_Load(QString());
        QTest::mouseClick(launcher.startButton(shell::ExerciseModule), Qt::LeftButton);
        ASSERT_NE(window(), nullptr);
        withDialogs(
            {Choose(work)}, [&] { Named<QPushButton>(window(), "INT_cmdstrFolderName")->click(); },
            "working folder");
        makeGradientReference();
    }
    // A text object named name that shows text, through the text dialog.
    void addText(const QString& name, const QString& text, const char* shot = nullptr) {
        withDialogs(
            {[&](QWidget* w) {
                auto* dialog = qobject_cast<CT_ObjText*>(w);
                ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                Type(dialog->nameBox(), name);
                Type(dialog->textBox(), text);
                if (shot) Shot(dialog, shot);
                dialog->validate();
            }},
            [&] { trigger(ExerciseCommand::AddText); }, "text object");
    }
    // A sound object, through the media picker and its format window.
    void addMedia(const QString& sound, const char* shot) {
        withDialogs(
            {[&](QWidget* w) {
                 auto* picker = qobject_cast<media::Pr_MediaFile*>(w);
                 ASSERT_NE(picker, nullptr) << w->metaObject()->className();
                 ASSERT_TRUE(picker->loadFile(sound));
                 Shot(picker, shot);
                 picker->validate();
             },
             [](QWidget* w) {
                 auto* info = qobject_cast<media::Pr_MediaInfo*>(w);
                 ASSERT_NE(info, nullptr) << w->metaObject()->className();
                 info->accept();
             }},
            [&] { trigger(ExerciseCommand::AddMedia); }, "audio object");
    }
    void showTab(const QString& caption) {
        QTabWidget* tabs = window()->settingsTabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption) tabs->setCurrentIndex(i);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
    }

    Author author;
    shell::ScopedMessageService scope{&author};
    ExerciseWindowSeams saved;
    QString work;
    QTemporaryDir sources;
    std::unique_ptr<shell::A_Main> relaunched;
};

} // namespace

TEST_F(ExerciseScenario, FromTheLauncherToThePage) {
    freshWorkFolder(QStringLiteral("exercice"));
    // What the author brings: two pictures, a recording, a logo.
    const QString apple = Picture(sources.filePath("pomme.png"), {90, 80}, QColor(200, 40, 40));
    const QString pear = Picture(sources.filePath("poire.png"), {70, 90}, QColor(210, 200, 50));
    const QString logo = Picture(sources.filePath("logo.png"), {100, 60}, QColor(60, 60, 200));
    const QString sound = sources.filePath("cloche.mp3");
    ASSERT_EQ(vellumo::testing::MakeTone(sound), QString());
    ASSERT_EQ(vellumo::testing::MakeTone(sources.filePath("cloche.ogg")), QString());
    const QString projectFile = work + QStringLiteral("/fruits.vpd");

    // ---- The launcher, then "Exercice".
    shell::A_Main launcher;
    shell::appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    launcher.show();
    Shot(&launcher, "01-lanceur");
    QTest::mouseClick(launcher.startButton(shell::ExerciseModule), Qt::LeftButton);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->isVisible());
    EXPECT_FALSE(launcher.isVisible());
    Shot(window(), "02-exercice-vide");

    // ---- The working folder, through the folder dialog.
    withDialogs(
        {Choose(work)}, [&] { Named<QPushButton>(window(), "INT_cmdstrFolderName")->click(); },
        "working folder");
    ExerciseProject& project = window()->project();
    EXPECT_EQ(project.strFolderName, work);
    EXPECT_EQ(Named<QLineEdit>(window(), "INT_txtstrFolderName")->text(), work);

    // ---- A gradient reference picture, 400 pixels high, from light blue
    // at the top to green at the bottom.
    makeGradientReference();
    const QImage reference = QImageReader(work + QStringLiteral("/img/imgref.bmp")).read();
    ASSERT_FALSE(reference.isNull());
    const int pageWidth = project.PageWidth;
    EXPECT_EQ(reference.size(), QSize(pageWidth, 400));
    EXPECT_EQ(QColor(reference.pixel(5, 0)), QColor(0x80, 0xC0, 0xF0));
    EXPECT_EQ(QColor(reference.pixel(5, 399)).green() > QColor(reference.pixel(5, 399)).blue(), true);
    Shot(window(), "03-image-de-reference");

    // ---- The objects: two pictures, a text and a recording.
    withDialogs(
        {Choose(apple)}, [&] { trigger(ExerciseCommand::AddPicture); }, "first picture");
    withDialogs(
        {Choose(pear)}, [&] { trigger(ExerciseCommand::AddPicture); }, "second picture");
    addText(QStringLiteral("le raisin"), QStringLiteral("Raisin"), "04-objet-texte");
    addMedia(sound, "05-objet-audio");
    ASSERT_EQ(project.MobileObjects.size(), 4);
    EXPECT_EQ(project.MobileObjects[0].File, "pomme.png");
    EXPECT_EQ(project.MobileObjects[1].File, "poire.png");
    EXPECT_EQ(project.MobileObjects[2].Name, "le raisin");
    EXPECT_EQ(project.MobileObjects[3].File, "cloche.mp3");
    for (const char* copied : {"img/pomme.png", "img/poire.png", "media/cloche.mp3", "media/cloche.ogg"})
        EXPECT_TRUE(QFile::exists(work + u'/' + QLatin1String(copied))) << copied;
    Shot(window(), "06-quatre-objets");

    // ---- The placement window: a place for the two pictures and the text,
    // none for the recording; a fixed picture and a fixed text.
    withDialogs(
        {[&](QWidget* w) {
             auto* page = qobject_cast<placement::DD_ConfigPage*>(w);
             ASSERT_NE(page, nullptr) << w->metaObject()->className();
             ASSERT_EQ(page->objectList()->count(), 4);
             DrawPlaces(page, kPlaces);
             // Each fixed object, selected once added, goes where the canvas is clicked.
             page->action(QStringLiteral("mnuImage"))->trigger();
             ASSERT_EQ(page->session().selectedFixed(), 0);
             QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, QPoint(580, 320));
             page->action(QStringLiteral("mnuTexte"))->trigger();
             ASSERT_EQ(page->session().selectedFixed(), 1);
             QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, QPoint(20, 360));
             Shot(page, "07-emplacements");
             page->action(QStringLiteral("mnuValider"))->trigger();
         },
         Choose(logo),
         [](QWidget* w) {
             auto* dialog = qobject_cast<placement::DD_ObjFixeText*>(w);
             ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
             QTest::keyClicks(dialog->textBox(), QStringLiteral("Range les fruits"));
             dialog->validate();
         }},
        [&] { trigger(ExerciseCommand::Placement); }, "placement");
    QStringList left, top;
    for (const Place& place : kPlaces) {
        left << QString::number(place.box.left()) << QString::number(place.box.right());
        top << QString::number(place.box.top()) << QString::number(place.box.bottom());
    }
    EXPECT_EQ(project.PlacesX, left.join(u',') + QStringLiteral(",-1,-1"));
    EXPECT_EQ(project.PlacesY, top.join(u',') + QStringLiteral(",-1,-1"));
    ASSERT_EQ(project.FixedObjects.size(), 2);
    EXPECT_EQ(project.FixedObjects[0], (FixedObject{"logo.png", "580", "320", "img"}));
    EXPECT_EQ(project.FixedObjects[1].Kind, "txt");
    EXPECT_TRUE(project.FixedObjects[1].Content.startsWith("Range les fruits"));
    EXPECT_EQ(project.FixedObjects[1].X, "20");
    EXPECT_EQ(project.FixedObjects[1].Y, "360");
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/img/logo.png")));
    Shot(window(), "08-objets-fixes");

    // ---- The page's name and title, then the check in English.
    showTab(QStringLiteral("Page Web"));
    // The page's name and title proposed are typed over.
    auto* pageName = Named<QLineEdit>(window(), "INT_txtPageWeb");
    QTest::keyClick(pageName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pageName, QStringLiteral("fruits"));
    showTab(QStringLiteral("Titre"));
    auto* shownTitle = Named<QLineEdit>(window(), "INT_txtstrAffiche");
    QTest::keyClick(shownTitle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(shownTitle, QStringLiteral("Les fruits"));
    showTab(QStringLiteral("Options"));
    auto* verify = Named<QCheckBox>(window(), "CheckVerif");
    if (!verify->isChecked()) verify->click();
    auto* language = Named<QComboBox>(window(), "cmbLangue");
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down); // "Français" to "Anglais"
    EXPECT_EQ(language->currentText(), "Anglais");
    EXPECT_EQ(project.Langue, "Anglais");
    EXPECT_EQ(project.Verif, "Vrai");
    Shot(window(), "09-verification-anglais");

    // ---- Saved through the save dialog, without a full backup.
    author.questions = {{"Votre projet va être enregistré.", shell::AnswerNo}};
    withDialogs(
        {Choose(projectFile)}, [&] { trigger(ExerciseCommand::Save); }, "save");
    ASSERT_TRUE(QFile::exists(projectFile));
    // The page path is stored as this platform writes paths.
    const auto saved = shell::ReadScrambledFile(projectFile);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->split(QStringLiteral("\r\n")).value(7), work + QStringLiteral("/fruits.htm"));
    Shot(window(), "10-enregistre");

    // ---- Closed: nothing left to save, the launcher comes back.
    closeWindow();
    EXPECT_TRUE(launcher.isVisible());

    // ---- Opened again from the command line: the splash, then the window.
    reopen(projectFile);
    ExerciseProject& reopened = window()->project();
    ASSERT_EQ(reopened.MobileObjects.size(), 4);
    EXPECT_EQ(reopened.MobileObjects[2].Name, "le raisin");
    EXPECT_EQ(reopened.PlacesX, project.PlacesX);
    EXPECT_EQ(reopened.Langue, "Anglais");
    EXPECT_EQ(reopened.FixedObjects.size(), 2);
    author.checkAllAnswered("reopen");
    Shot(window(), "11-rouvert");

    // ---- The page; the browser is not opened.
    author.questions = {{"La page Web " + work + "/html/fruits.htm a été créée.", shell::AnswerNo}};
    trigger(ExerciseCommand::CreatePage);
    author.checkAllAnswered("page");
    // The page, and the text object's own page shown in it.
    const QString page = work + QStringLiteral("/html/fruits.htm");
    ASSERT_TRUE(QFile::exists(page));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/html/le_raisin.htm")));
    Shot(window(), "12-page-creee");

    HandOff(page, kPlaces, QStringLiteral("exercise_page.json"));
}

// The places of the second journey: the picture and the three texts.
const Place kNamePlaces[] = {
    {0, QRect(QPoint(40, 60), QPoint(160, 170))},
    {1, QRect(QPoint(260, 200), QPoint(380, 300))},
    {2, QRect(QPoint(470, 50), QPoint(640, 150))},
    {3, QRect(QPoint(60, 250), QPoint(200, 350))},
};

// A picture and a recording named outside what the project file holds, and
// three text objects whose titles would give the page's own file and one
// file for two: made, saved, reopened and made into a page that names and
// shows each of them. The browser test of this journey solves the page.
TEST_F(ExerciseScenario, NamesTheProjectFileCannotHoldAndTextsOfOneTitle) {
    freshWorkFolder(QStringLiteral("exercice-noms"));
    const QString city = Picture(sources.filePath(QStringLiteral("Łódź.jpg")), {90, 80}, QColor(200, 40, 40));
    const QString sound = sources.filePath(QStringLiteral("Dvořák.mp3"));
    ASSERT_EQ(vellumo::testing::MakeTone(sound), QString());
    ASSERT_EQ(vellumo::testing::MakeTone(sources.filePath(QStringLiteral("Dvořák.ogg"))), QString());
    const QString projectFile = work + QStringLiteral("/noms.vpd");

    shell::A_Main launcher;
    ASSERT_NO_FATAL_FAILURE(startExercise(launcher));

    // Each renamed file is told once.
    const QString told = QStringLiteral("Le nom du fichier\r\n");
    author.questions = {{told + QStringLiteral("Łódź.jpg\r\n"), shell::AnswerOk}};
    withDialogs(
        {Choose(city)}, [&] { trigger(ExerciseCommand::AddPicture); }, "picture named outside the code page");
    addText(QStringLiteral("exercice"), QStringLiteral("Tout un exercice"));
    addText(QStringLiteral("Soleil"), QStringLiteral("Le soleil"));
    addText(QStringLiteral("soleil"), QStringLiteral("La lune"));
    author.questions = {{told + QStringLiteral("Dvořák.mp3\r\n"), shell::AnswerOk}};
    addMedia(sound, "noms-01-son");
    ExerciseProject& project = window()->project();
    ASSERT_EQ(project.MobileObjects.size(), 5);
    EXPECT_EQ(project.MobileObjects[0].File, "Lodz.jpg");
    EXPECT_EQ(project.MobileObjects[4].File, "Dvorak.mp3");
    for (const char* copied : {"img/Lodz.jpg", "media/Dvorak.mp3", "media/Dvorak.ogg"})
        EXPECT_TRUE(QFile::exists(work + u'/' + QLatin1String(copied))) << copied;

    withDialogs(
        {[&](QWidget* w) {
            auto* page = qobject_cast<placement::DD_ConfigPage*>(w);
            ASSERT_NE(page, nullptr) << w->metaObject()->className();
            ASSERT_EQ(page->objectList()->count(), 5);
            DrawPlaces(page, kNamePlaces);
            page->action(QStringLiteral("mnuValider"))->trigger();
        }},
        [&] { trigger(ExerciseCommand::Placement); }, "placement");

    // A page name the project file cannot hold is refused as it is typed;
    // the page keeps its name.
    showTab(QStringLiteral("Page Web"));
    auto* pageName = Named<QLineEdit>(window(), "INT_txtPageWeb");
    EXPECT_EQ(pageName->text(), "exercice.htm");
    author.questions = {
        {QStringLiteral("Le nom de la page Web :\r\nŁ\r\nne peut pas être enregistré"), shell::AnswerOk}};
    QTest::keyClick(pageName, Qt::Key_A, Qt::ControlModifier);
    // Typed as a keyboard gives a letter it has no key code for.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ł"));
    QApplication::sendEvent(pageName, &letter);
    author.checkAllAnswered("page name");
    EXPECT_EQ(pageName->text(), "exercice.htm");
    EXPECT_EQ(project.PageWeb, work + QStringLiteral("/exercice.htm"));
    showTab(QStringLiteral("Options"));
    auto* verify = Named<QCheckBox>(window(), "CheckVerif");
    if (!verify->isChecked()) verify->click();
    Shot(window(), "noms-02-objets");

    author.questions = {{"Votre projet va être enregistré.", shell::AnswerNo}};
    withDialogs(
        {Choose(projectFile)}, [&] { trigger(ExerciseCommand::Save); }, "save");
    // No letter of a file name was lost on the way into the file.
    const auto saved = shell::ReadScrambledFile(projectFile);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->contains(u'?')) << saved->toStdString();
    EXPECT_TRUE(saved->contains("Lodz.jpg") && saved->contains("Dvorak.mp3"));
    closeWindow();

    // Opened again from the command line: every file is found, nothing said.
    reopen(projectFile);
    ExerciseProject& reopened = window()->project();
    ASSERT_EQ(reopened.MobileObjects.size(), 5);
    EXPECT_EQ(reopened.MobileObjects[0].File, "Lodz.jpg");
    EXPECT_EQ(reopened.MobileObjects[4].File, "Dvorak.mp3");
    author.checkAllAnswered("reopen");
    Shot(window(), "noms-03-rouvert");

    author.questions = {{"La page Web " + work + "/html/exercice.htm a été créée.", shell::AnswerNo}};
    trigger(ExerciseCommand::CreatePage);
    author.checkAllAnswered("page");
    const QString html = work + QStringLiteral("/html/");
    // Each text its own frame file, none of them the page.
    const std::pair<const char*, const char*> frames[] = {
        {"exercice_2.htm", "Tout un exercice"}, {"soleil.htm", "Le soleil"}, {"soleil_2.htm", "La lune"}};
    for (const auto& [file, text] : frames)
        EXPECT_TRUE(vellumo::testing::fileBytes(html + file).contains(QByteArray("<p>") + text + "</p>"))
            << file;
    for (const char* published : {"img/lodz.jpg", "media/dvorak.mp3", "media/dvorak.ogg"})
        EXPECT_TRUE(QFile::exists(html + published)) << published;
    HandOff(html + QStringLiteral("exercice.htm"), kNamePlaces, QStringLiteral("exercise_names_page.json"));

    // "Réinitialiser" gives a new project: "Charger un projet" then offers
    // nothing to save and opens the project chosen.
    trigger(ExerciseCommand::Reinitialise);
    author.checkAllAnswered("reset");
    EXPECT_EQ(window()->project().MobileObjects.size(), 0);
    withDialogs(
        {Choose(projectFile)}, [&] { trigger(ExerciseCommand::Load); }, "load after reset");
    EXPECT_EQ(window()->project().MobileObjects.size(), 5);
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/exercice.vpd")));
}

namespace {

// A text object as the author types it and as its frame shows it.
struct TextObject {
    QString name;  // typed
    QString saved; // as the reopened project names it
    QString text;  // typed
    QString shown; // the frame's text
};

// As many text objects as an exercise holds, named to meet every way two
// frames could come to one file, or a frame lose its object: letter case,
// accents, trailing dots, one long beginning, characters a file name cannot
// keep, the page's own name and its folders, hidden and empty-looking
// names, markup, quotes, and bars, which the page's script cuts its objects
// at.
std::vector<TextObject> ManyTextObjects() {
    const QString long64 =
        QStringLiteral("Une consigne tres longue qui depasse la longueur d'un nom de fichier");
    std::vector<TextObject> objects = {
        {"Vrai | Faux", {}, "oui | non", {}},
        {"Soleil", {}, {}, {}},
        {"soleil", {}, {}, {}},
        {"SOLEIL.", {}, {}, {}},
        {"été", {}, {}, {}},
        {"ete", {}, "Ligne un\nLigne deux", "Ligne un\nLigne deux"},
        {long64 + " A", {}, {}, {}},
        {long64 + " B", {}, {}, {}},
        {"a?b", {}, {}, {}},
        {"a*b", {}, {}, {}},
        {"a b", {}, "<b>gras</b> & maigre", "gras & maigre"},
        {"exercice", {}, {}, {}},
        {"img", {}, {}, {}},
        {"jquery_min.js", {}, "fichier.htm", {}},
        {" ", {}, {}, {}},
        {".cache", {}, {}, {}},
        {"l'oiseau", {}, {}, {}},
        {"<i>penché</i>", {}, {}, {}},
        {"Tip('x'); alert(1)", {}, {}, {}},
        {"fin|", "fin\u00A6", {}, {}},
        {"\u0152uvre \u00AB1\u00BB", {}, {}, {}},
        {"texte", {}, {}, {}},
        {"!!!", {}, {}, {}},
        {"|début", {}, {}, {}},
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        TextObject& object = objects[i];
        if (object.saved.isEmpty()) object.saved = object.name;
        const QString number = QStringLiteral("Texte %1").arg(i + 1);
        object.text = object.text.isEmpty() ? number : number + u' ' + object.text;
        object.shown = object.shown.isEmpty() ? object.text : number + u' ' + object.shown;
    }
    return objects;
}

} // namespace

// Twenty-four text objects of names made to collide or to break the page,
// made through the text dialog, saved, reopened and made into a page: each
// object has its own frame file, which shows its text. The browser test of
// this journey checks that every object holds its own frame on the page.
TEST_F(ExerciseScenario, EveryTextObjectKeepsItsFrame) {
    freshWorkFolder(QStringLiteral("exercice-textes"));
    const QString projectFile = work + QStringLiteral("/textes.vpd");
    shell::A_Main launcher;
    ASSERT_NO_FATAL_FAILURE(startExercise(launcher));
    // The names show as tooltips: they are in the page's markup.
    auto* tooltips = Named<QCheckBox>(window(), "CheckImgAlt");
    if (!tooltips->isChecked()) tooltips->click();

    const std::vector<TextObject> objects = ManyTextObjects();
    ASSERT_EQ(objects.size(), std::size_t(kMaxObjects));
    for (const TextObject& object : objects)
        addText(object.name, object.text);
    ExerciseProject& project = window()->project();
    ASSERT_EQ(project.MobileObjects.size(), kMaxObjects);
    EXPECT_EQ(project.ImgAlt, "vrai");
    // A full exercise takes no more objects.
    EXPECT_FALSE(window()->action(ExerciseCommand::AddText)->isEnabled());
    Shot(window(), "textes-01-objets");

    author.questions = {{"Votre projet va être enregistré.", shell::AnswerNo}};
    withDialogs(
        {Choose(projectFile)}, [&] { trigger(ExerciseCommand::Save); }, "save");
    closeWindow();

    reopen(projectFile);
    ExerciseProject& reopened = window()->project();
    ASSERT_EQ(reopened.MobileObjects.size(), kMaxObjects);
    for (int i = 0; i < kMaxObjects; ++i)
        EXPECT_EQ(reopened.MobileObjects[i].Name, objects[std::size_t(i)].saved) << i;
    author.checkAllAnswered("reopen");

    author.questions = {{"La page Web " + work + "/html/exercice.htm a été créée.", shell::AnswerNo}};
    trigger(ExerciseCommand::CreatePage);
    author.checkAllAnswered("page");
    // Beside the page, one frame file per object, each with its own text.
    const QString html = work + QStringLiteral("/html/");
    QStringList frames = QDir(html).entryList({QStringLiteral("*.htm")}, QDir::Files | QDir::Hidden);
    frames.removeAll(QStringLiteral("exercice.htm"));
    EXPECT_EQ(frames.size(), kMaxObjects) << frames.join(u' ').toStdString();
    QJsonArray shown;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const QByteArray mark = QStringLiteral("<p>Texte %1 ").arg(i + 1).toLatin1();
        const QByteArray alone = QStringLiteral("<p>Texte %1</p>").arg(i + 1).toLatin1();
        const auto holds = [&](const QString& frame) {
            const QByteArray bytes = vellumo::testing::fileBytes(html + frame);
            return bytes.contains(mark) || bytes.contains(alone);
        };
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(), holds), 1) << objects[i].name.toStdString();
        shown.append(objects[i].shown);
    }
    const QJsonObject handoff{{"page", html + QStringLiteral("exercice.htm")}, {"texts", shown}};
    EXPECT_TRUE(vellumo::testing::writeBytes(Shots() + QStringLiteral("/exercise_texts_page.json"),
                                             QJsonDocument(handoff).toJson()));
}
