// A new author's journey through the presentation module, through the real
// windows: the launcher, the page parameters, three zones (traced by clicks,
// cut out first and traced automatically, merged into another), a formatted
// text with a picture, an audio file, four points (one moved, one deleted),
// the saves, the reopening from the command line, the restore of the first
// saved version and the page. Every question the author meets is answered
// in order, and any other one fails the test; each stage leaves a screenshot
// in test-output/scenario. The page is left there for the browser test of
// the journey.

#include "modaldriver.h"
#include "scenarioauthor.h"
#include "testutil.h"

#include "exercise/editor/ui/DD_Main.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/ui/mediaplayer.h"
#include "platform/ui/richtextbox.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/editor/ui/presentationcanvas.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/CT_Tracage.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/Pr_Recuperation.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;
using vellumo::testing::ModalDriver;

namespace {

using Author = vellumo::testing::ScenarioAuthor;

// The reference picture: a sky, a sun, a meadow, a house with its roof.
QImage ReferencePicture() {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(130, 190, 240));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.fillRect(0, 230, 480, 90, QColor(70, 160, 70));
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPoint(390, 70), 40, 40);
    p.fillRect(70, 150, 100, 100, QColor(200, 80, 60)); // the house
    p.fillRect(105, 200, 30, 50, QColor(110, 60, 30));  // its door
    p.setBrush(QColor(120, 50, 40));
    p.drawPolygon(QPolygon({QPoint(60, 150), QPoint(120, 100), QPoint(180, 150)}));
    return image;
}

// Typed at the keyboard; accented letters come as the text of their key.
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Shot(QWidget* widget, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(vellumo::testing::outputDir("scenario") + u'/' + name))
        << name.toStdString();
}

class PresentationScenario : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        shell::appState() = shell::AppState{};
        QApplication::setQuitOnLastWindowClosed(false);
        shell::A_Splash::setEncoderLoader([] { return shell::A_Splash::EncoderLoad{true, QString()}; });
        shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new CT_Main(); });
        shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new exercise::DD_Main(); });
        work = vellumo::testing::outputDir("scenario") + QStringLiteral("/travail");
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
    }
    void TearDown() override {
        shell::DestroyModuleWindows();
        shell::A_Splash::setEncoderLoader({});
    }

    // The project dialogs answer from the lists; the clock moves a minute at
    // each reading so that every save has its own dated copy.
    ProjectIoServices services() {
        ProjectIoServices s;
        s.openDialog = [this](const QString&, const QString&, const QString&, const QString&,
                              const QString&) {
            return openAnswers.isEmpty() ? QStringLiteral("0") : openAnswers.takeFirst();
        };
        s.saveDialog = [this](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) {
            return saveAnswers.isEmpty() ? QStringLiteral("0") : saveAnswers.takeFirst();
        };
        s.now = [this] { return clock = clock.addSecs(60); };
        s.programFolder = QStringLiteral(VELLUMO_BIN_DIR);
        return s;
    }
    CT_Main* window() {
        return qobject_cast<CT_Main*>(shell::ExistingModuleWindow(shell::PresentationModule));
    }
    // The canvas shows the picture at its own size: its positions are picture pixels.
    void click(int x, int y) { QTest::mouseClick(window()->canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    void doubleClick(int x, int y) {
        QTest::mouseDClick(window()->canvas(), Qt::LeftButton, {}, QPoint(x, y));
    }
    // Selects a row for modification as the author does: a double click on it.
    void pick(QListWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void trigger(EditorCommand command) {
        QAction* action = window()->action(command);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // Runs a command whose windows the actions drive in turn; every window
    // and question of the stage was expected.
    void runStage(EditorCommand command, std::deque<ModalDriver::Action> actions, const char* stage) {
        ModalDriver dialogs(std::move(actions));
        trigger(command);
        EXPECT_TRUE(dialogs.done()) << stage;
        EXPECT_EQ(dialogs.unexpected, 0) << stage;
        author.checkAllAnswered(stage);
    }
    // The text editor: types the text, does more when asked, and validates from the keyboard.
    static ModalDriver::Action writeText(const QString& text, std::function<void(CT_ImgComment&)> more = {}) {
        return [text, more](QWidget* w) {
            auto* editor = qobject_cast<CT_ImgComment*>(w);
            ASSERT_NE(editor, nullptr) << w->metaObject()->className();
            editor->textBox()->setFocus();
            Type(editor->textBox(), text);
            if (more) more(*editor);
            QTest::keyClick(editor->textBox(), Qt::Key_Return, Qt::ControlModifier);
        };
    }
    // The cut-out editor: cut along the outline and save, then leave.
    ModalDriver::Action cutAlongOutline(const QString& shot) {
        return [this, shot](QWidget* w) {
            auto* editor = qobject_cast<zonetools::CT_Detourage*>(w);
            ASSERT_NE(editor, nullptr) << w->metaObject()->className();
            editor->mnuAuto->trigger();
            editor->session().waitForTool();
            QApplication::processEvents();
            Shot(editor, shot);
            editor->mnuSave->trigger();
        };
    }

    Author author;
    shell::ScopedMessageService scope{&author};
    QString work;
    QStringList openAnswers, saveAnswers;
    QDateTime clock = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0));
    QTemporaryDir sources;
};

} // namespace

TEST_F(PresentationScenario, FromTheLauncherToThePage) {
    // What the author brings: the picture, a photo for a text, a recording.
    const QString picture = sources.filePath("village.png");
    ASSERT_TRUE(ReferencePicture().save(picture));
    QImage photo(120, 80, QImage::Format_RGB32);
    photo.fill(QColor(230, 120, 40));
    const QString photoPath = sources.filePath("Photo Maison.png");
    ASSERT_TRUE(photo.save(photoPath));
    const QString sound = sources.filePath("cloche.mp3");
    ASSERT_EQ(vellumo::testing::MakeTone(sound), QString());
    ASSERT_EQ(vellumo::testing::MakeTone(sources.filePath("cloche.ogg")), QString());
    const QString projectFile = work + QStringLiteral("/village.vpb");

    // ---- The launcher, then "Présentation".
    shell::A_Main launcher;
    shell::appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    launcher.show();
    Shot(&launcher, "01-lanceur.png");
    QTest::mouseClick(launcher.startButton(shell::PresentationModule), Qt::LeftButton);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->isVisible());
    EXPECT_FALSE(launcher.isVisible());
    window()->editor().setProjectIoServices(services());
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    Shot(window(), "02-presentation-vide.png");

    // ---- The page parameters: a new working folder and the picture. The
    // save offered at the end is declined for now.
    {
        openAnswers = {picture};
        runStage(EditorCommand::Parameters, {[&](QWidget* w) {
                     auto* dialog = qobject_cast<CT_Param*>(w);
                     ASSERT_NE(dialog, nullptr);
                     dialog->browseForFolder = [&](const QString&) { return work; };
                     dialog->cmdstrFolderName_Click();
                     dialog->cmdOrigImageFile_Click();
                     Type(dialog->titleBox(), QStringLiteral("Le village"));
                     Shot(dialog, "03-parametres.png");
                     dialog->mnuValider_Click();
                     Shot(dialog, "04-parametres-resume.png");
                     dialog->cmdValidation_Click();
                 }},
                 "parameters");
    }
    PresentationProject& project = window()->editor().project();
    ASSERT_EQ(window()->canvas()->size(), QSize(480, 320));
    EXPECT_EQ(project.strFolderName, work);
    Shot(window(), "05-image-de-reference.png");

    // ---- Zone 1, "Maison", traced by clicks around the house; its text is
    // formatted and holds the photo; its picture is cut along the outline.
    {
        author.questions = {{"Voulez-vous procéder d'abord au détourage ?", shell::AnswerNo}};
        trigger(EditorCommand::CreateZone);
        for (QPoint p : {QPoint(65, 148), QPoint(175, 148), QPoint(175, 252), QPoint(65, 252)})
            click(p.x(), p.y());
        Shot(window(), "06-zone-maison-tracee.png");
        author.questions = {{"Voulez-vous valider la création de cette zone ?", shell::AnswerYes},
                            {"L'image Maison.png", shell::AnswerYes}};
        author.names = {QStringLiteral("Maison")};
        runStage(EditorCommand::CreateZone,
                 {writeText(QStringLiteral("La maison "),
                            [](CT_ImgComment& editor) {
                                editor.BTbold_Click();
                                Type(editor.textBox(), QStringLiteral("rouge"));
                                editor.BTbold_Click();
                                Type(editor.textBox(), QStringLiteral(" du village. "));
                                editor.cmdImgImport_Click();
                                Shot(&editor, "07-texte-maison.png");
                            }),
                  [&](QWidget* w) {
                      auto* files = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(files, nullptr) << w->metaObject()->className();
                      files->selectFile(photoPath);
                      static_cast<QDialog*>(files)->accept(); // as its "Ouvrir" button does
                  },
                  cutAlongOutline("08-detourage-maison.png")},
                 "zone by clicks");
    }
    ASSERT_EQ(project.Zones.size(), 1);
    EXPECT_EQ(project.Zones[0].Title, "Maison");
    EXPECT_EQ(project.Zones[0].Outline, "65,148,175,148,175,252,65,252,65,148");
    EXPECT_EQ(project.Zones[0].Picture, "Maison.png");
    EXPECT_TRUE(project.Zones[0].Text.contains("\\b")) << project.Zones[0].Text.toStdString();
    EXPECT_TRUE(QFile::exists(work + "/img/photo_maison.png"));

    // ---- Zone 2, "Soleil", cut out first with the contiguous tool, then
    // traced automatically from its picture.
    {
        author.questions = {
            {"Voulez-vous procéder d'abord au détourage ?", shell::AnswerYes},
            {"L'image Soleil.png", shell::AnswerYes},
            {"Vous pouvez observer le résultat de l'opération (tracé en rouge)", shell::AnswerYes},
            {"le contour de la zone a été modifié.", shell::AnswerNo}};
        author.names = {QStringLiteral("Soleil")};
        runStage(EditorCommand::CreateZone,
                 {writeText(QStringLiteral("Le soleil se lève à l'est.")),
                  [](QWidget* w) {
                      auto* editor = qobject_cast<zonetools::CT_Detourage*>(w);
                      ASSERT_NE(editor, nullptr) << w->metaObject()->className();
                      zonetools::CutoutSession& s = editor->session();
                      ASSERT_TRUE(s.contiguousMode());
                      ASSERT_TRUE(s.keepMode());
                      s.press(Qt::LeftButton, QPointF(390, 70));
                      s.release(Qt::LeftButton, QPointF(390, 70));
                      ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 20000));
                      Shot(editor, "09-detourage-soleil.png");
                      editor->mnuSave->trigger();
                  },
                  [](QWidget* w) {
                      auto* editor = qobject_cast<zonetools::CT_Tracage*>(w);
                      ASSERT_NE(editor, nullptr) << w->metaObject()->className();
                      QSignalSpy finished(editor, &zonetools::CT_Tracage::traceFinished);
                      editor->startAutoTrace();
                      ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
                      Shot(editor->parentWidget() ? editor->parentWidget() : editor,
                           "10-trace-auto-soleil.png");
                      editor->validate();
                  }},
                 "zone cut out first");
    }
    ASSERT_EQ(project.Zones.size(), 2);
    EXPECT_EQ(project.Zones[1].Picture, "Soleil.png");
    {
        // The traced outline goes round the sun, inside the picture.
        const QStringList v = project.Zones[1].Outline.split(u',');
        ASSERT_GE(v.size(), 8) << project.Zones[1].Outline.toStdString();
        QPolygon outline;
        for (int i = 0; i + 1 < v.size(); i += 2)
            outline << QPoint(v[i].toInt(), v[i + 1].toInt());
        EXPECT_TRUE(outline.containsPoint(QPoint(390, 70), Qt::OddEvenFill));
        EXPECT_TRUE(QRect(340, 20, 101, 101).contains(outline.boundingRect()))
            << project.Zones[1].Outline.toStdString();
    }

    // ---- Zone 3, "Toit", traced by clicks round the roof (merged later).
    {
        author.questions = {{"Voulez-vous procéder d'abord au détourage ?", shell::AnswerNo},
                            {"Voulez-vous valider la création de cette zone ?", shell::AnswerYes},
                            {"L'image Toit.png", shell::AnswerYes}};
        author.names = {QStringLiteral("Toit")};
        trigger(EditorCommand::CreateZone);
        for (QPoint p : {QPoint(58, 150), QPoint(120, 96), QPoint(182, 150)})
            click(p.x(), p.y());
        runStage(EditorCommand::CreateZone,
                 {writeText(QStringLiteral("Un toit de tuiles.")), cutAlongOutline("11-detourage-toit.png")},
                 "third zone");
    }
    ASSERT_EQ(project.Zones.size(), 3);
    Shot(window(), "12-trois-zones.png");

    // ---- "Toit" merged into "Maison" through the merge panel.
    {
        pick(window()->zoneList(), 0);
        trigger(EditorCommand::MergeZones);
        QFrame* panel = window()->mergePanel();
        ASSERT_TRUE(panel->isVisible());
        auto* combo = panel->findChild<QComboBox*>("Combo");
        ASSERT_NE(combo, nullptr);
        const int toit = combo->findText("Toit");
        ASSERT_GE(toit, 0);
        combo->setCurrentIndex(toit);
        Shot(window(), "13-fusion.png");
        QTest::mouseClick(panel->findChild<QToolButton*>("ImgValid"), Qt::LeftButton);
        EXPECT_FALSE(panel->isVisible());
        author.checkAllAnswered("merge");
    }
    ASSERT_EQ(project.Zones.size(), 2);
    EXPECT_EQ(project.Zones[0].Title, "Maison");
    EXPECT_EQ(project.Zones[1].Title, "Soleil");
    EXPECT_EQ(project.Zones[0].Outline,
              "65,148,175,148,175,252,65,252,65,148,58,150,120,96,182,150,58,150,65,148");

    // ---- The recording attached to "Maison" through the media window.
    {
        window()->setMediaPickerSeams([] { return std::make_unique<media::NullMediaPlayer>(); }, {});
        pick(window()->zoneList(), 0);
        ASSERT_TRUE(window()->editor().zoneSelected());
        runStage(EditorCommand::AttachMedia,
                 {[&](QWidget* w) {
                      auto* picker = qobject_cast<media::Pr_MediaFile*>(w);
                      ASSERT_NE(picker, nullptr) << w->metaObject()->className();
                      ASSERT_TRUE(picker->loadFile(sound));
                      Shot(picker, "14-media.png");
                      picker->validate();
                  },
                  [](QWidget* w) {
                      Shot(w, "15-media-formats.png");
                      auto* info = qobject_cast<media::Pr_MediaInfo*>(w);
                      ASSERT_NE(info, nullptr) << w->metaObject()->className();
                      info->accept();
                  }},
                 "media");
    }
    EXPECT_EQ(project.Zones[0].Media, "cloche.mp3");
    EXPECT_TRUE(QFile::exists(work + "/media/cloche.mp3"));
    EXPECT_TRUE(QFile::exists(work + "/media/cloche.ogg"));

    // ---- Four points, each named and given a text with a double click.
    const struct {
        const char* name;
        QPoint at;
        const char* text;
    } points[] = {{"Porte", {120, 225}, "La porte d'entrée."},
                  {"Fenêtre", {90, 175}, "Une fenêtre."},
                  {"Nuage", {250, 50}, "Un nuage passe."},
                  {"Pré", {300, 280}, "Le pré fleuri."}};
    for (const auto& point : points) {
        author.names = {QString::fromUtf8(point.name)};
        ModalDriver dialogs({writeText(QString::fromUtf8(point.text))});
        window()->editor().clearSelection();
        doubleClick(point.at.x(), point.at.y());
        EXPECT_TRUE(dialogs.done()) << point.name;
        author.checkAllAnswered(point.name);
    }
    ASSERT_EQ(project.Points.size(), 4);
    Shot(window(), "16-quatre-points.png");

    // ---- "Fenêtre" moved three pixels right with Ctrl and the arrow keys.
    auto movePoint = [&](int row, int steps) {
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        window()->pointList()->setFocus();
        pick(window()->pointList(), row);
        ASSERT_TRUE(window()->editor().pointSelected());
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control);
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        window()->editor().clearSelection();
    };
    movePoint(1, 3);
    EXPECT_EQ(project.Points[1].X, "93");
    Shot(window(), "17-point-deplace.png");

    // ---- "Nuage" deleted from its list with the Delete key.
    {
        QListWidget* list = window()->pointList();
        list->setFocus();
        list->setCurrentRow(2);
        author.questions = {{"Voulez-vous supprimer le point \"Nuage\" ?", shell::AnswerYes}};
        QTest::keyClick(list, Qt::Key_Delete);
        author.checkAllAnswered("point deleted");
    }
    ASSERT_EQ(project.Points.size(), 3);
    EXPECT_EQ(project.Points[2].Name, "Pré");
    EXPECT_EQ(project.Points[1].Name, "Fenêtre");
    Shot(window(), "18-point-supprime.png");

    // ---- Saved: the save dialog names the project file.
    {
        saveAnswers = {projectFile};
        author.questions = {{"Votre projet va être enregistré.", shell::AnswerYes}};
        trigger(EditorCommand::SaveInPlace);
        author.checkAllAnswered("first save");
    }
    ASSERT_TRUE(QFile::exists(projectFile));
    EXPECT_TRUE(project.Saved);
    Shot(window(), "19-enregistre.png");
    // The full archive asked for with it.
    EXPECT_EQ(QDir(work + "/bak").entryList({"*.vzb"}, QDir::Files).size(), 1);

    // ---- A further change, saved in place: the first save is kept aside.
    movePoint(1, 10);
    EXPECT_EQ(project.Points[1].X, "103");
    author.questions = {{"Votre projet est enregistré.", shell::AnswerNo}};
    trigger(EditorCommand::SaveInPlace);
    author.checkAllAnswered("second save");

    // ---- Closed: the launcher comes back.
    EXPECT_TRUE(window()->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(launcher.isVisible());
    shell::DestroyModuleWindows();

    // ---- Opened again from the command line: the splash, then the window.
    shell::appState() = shell::AppState{};
    shell::A_Main again;
    again.Form_Load(projectFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && window()->isVisible(); }, 20000));
    EXPECT_EQ(window()->editor().project().Points.size(), 3);
    EXPECT_EQ(window()->editor().project().Points[1].X, "103");
    window()->editor().setProjectIoServices(services());
    Shot(window(), "20-rouvert.png");

    // ---- The first saved version restored from the restore window.
    {
        author.questions = {{"Le projet village\r\na été restauré dans sa Version du ", shell::AnswerOk}};
        runStage(EditorCommand::RestoreVersion, {[](QWidget* w) {
                     auto* restore = qobject_cast<shell::Pr_Recuperation*>(w);
                     ASSERT_NE(restore, nullptr) << w->metaObject()->className();
                     auto* list = restore->findChild<QListWidget*>();
                     ASSERT_NE(list, nullptr);
                     // The full archive of the first save, and the project file it replaced at the second.
                     ASSERT_EQ(list->count(), 2);
                     EXPECT_TRUE(list->item(0)->text().endsWith("  complète"))
                         << list->item(0)->text().toStdString();
                     EXPECT_TRUE(list->item(1)->text().endsWith("  paramètres"))
                         << list->item(1)->text().toStdString();
                     list->setCurrentRow(0);
                     Shot(restore, "21-restauration.png");
                     restore->Restore();
                 }},
                 "restore");
    }
    EXPECT_EQ(window()->editor().project().Points[1].X, "93");

    // ---- The page.
    const PresentationProject& done = window()->editor().project();
    {
        author.questions = {{"Souhaitez-vous intégrer les points dans l'image ?", shell::AnswerNo},
                            {"La page Web ", shell::AnswerNo}};
        trigger(EditorCommand::CreatePage);
        author.checkAllAnswered("page");
    }
    QStringList pointRows;
    for (const PresentationPoint& point : done.Points)
        pointRows << QStringLiteral(R"({"name": "%1", "x": %2, "y": %3})").arg(point.Name, point.X, point.Y);
    EXPECT_TRUE(vellumo::testing::writeBytes(vellumo::testing::outputDir("scenario") + "/points.json",
                                             ("[" + pointRows.join(", ") + "]").toUtf8()));
    const QStringList pages = QDir(work + "/html").entryList({"*.htm"}, QDir::Files);
    ASSERT_EQ(pages.size(), 1);
    // Where the browser test of the journey finds the page.
    EXPECT_TRUE(vellumo::testing::writeBytes(vellumo::testing::outputDir("scenario") + "/page.txt",
                                             (work + "/html/" + pages[0]).toUtf8()));
    Shot(window(), "22-page-creee.png");
}
