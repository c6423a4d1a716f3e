// The presentation window on a real project: what it shows, its canvas
// painting, its commands, and the screenshot reviewers look at.

#include "closeboxes.h"
#include "editorfixture.h"
#include "menukeys.h"
#include "modaldriver.h"
#include "restorethroughwindow.h"
#include "savedialogsteps.h"
#include "sounds.h"
#include "testutil.h"
#include "toolbarstrip.h"

#include "media/ui/Pr_MediaFile.h"
#include "media/waitlist.h"
#include "presentation/editor/listcommands.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/presentationcanvas.h"
#include "presentation/project/ct_declarations.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filedialogs.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "shell/startup.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

class CT_MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        vellumo::testing::MakeFixtureProject(source, dir.filePath("visite"), 480, 320, 3, 4);
        projectFile = dir.filePath("visite/visite.vpb");
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(source, projectFile).ok);
    }
    static QPoint rowCentre(QListWidget* list, int row) {
        return list->visualItemRect(list->item(row)).center();
    }
    // Chooses the entry named `name` of the pop-up menu as soon as it shows.
    static void chooseInPopup(const QString& name) {
        QTimer::singleShot(50, [name] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->objectName() == name) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
    }
    // A dated copy of the project file in its bak, as yesterday's save left it.
    bool keepYesterdaysVersion() const {
        const QString bak = dir.filePath("visite/bak");
        return QDir().mkpath(bak) &&
               QFile::copy(projectFile,
                           bak + u'/' +
                               shell::BackupVersionName(QStringLiteral("visite.vpb"),
                                                        QDateTime::currentDateTime().addDays(-1)));
    }
    // A project on a picture of the given size in the folder name; its file.
    QString writeProject(const QString& name, QSize picture, int zones, int points) {
        PresentationProject fixture;
        const QString folder = dir.filePath(name);
        vellumo::testing::MakeFixtureProject(fixture, folder, picture.width(), picture.height(), zones,
                                             points);
        const QString file = folder + u'/' + name + QStringLiteral(".vpb");
        EXPECT_TRUE(CT_Declarations::WriteProjectFile(fixture, file).ok);
        return file;
    }
    QImage canvasPicture(CT_Main& window) {
        PresentationCanvas* canvas = window.canvas();
        QImage image(canvas->size(), QImage::Format_RGB32);
        canvas->render(&image);
        return image;
    }

    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    PresentationProject source;
    QString projectFile;
};

} // namespace

TEST_F(CT_MainTest, ShowsTheCommandLineProjectAndPaintsItsCanvas) {
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);

    EXPECT_EQ(shell::appState().StartupProjectLoading, 0);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(window.windowTitle(), "Vellumo 1  - " + projectFile);
    EXPECT_EQ(window.pointList()->count(), 4);
    EXPECT_EQ(window.zoneList()->count(), 3);
    EXPECT_EQ(window.canvas()->size(), QSize(480, 320));
    EXPECT_EQ(window.statusPanel(8)->text(), "Repérage de points");
    EXPECT_TRUE(window.action(EditorCommand::ImportZone)->isEnabled());
    EXPECT_TRUE(window.action(EditorCommand::CreateZone)->isEnabled());
    EXPECT_FALSE(window.action(EditorCommand::CutOut)->isEnabled());

    const QImage plain = canvasPicture(window);
    // The default preference colours: black outlines, red point marks.
    EXPECT_EQ(plain.pixel(40, 20), qRgb(0, 0, 0)); // zone 1's top edge
    EXPECT_EQ(plain.pixel(5, 5), vellumo::testing::FixturePicture(480, 320).pixel(5, 5));
    const QPoint point(30 + 5, 150); // on the first point's ring
    bool ring = false;
    for (int dx = -1; dx <= 1; ++dx)
        ring = ring || plain.pixel(point.x() + dx, point.y()) == qRgb(255, 0, 0);
    EXPECT_TRUE(ring);

    // Selecting the point highlights its mark; ending the selection gives the
    // plain drawing back, picture included.
    window.editor().selectPoint(0);
    EXPECT_NE(canvasPicture(window), plain);
    EXPECT_EQ(window.statusPanel(8)->text(), "Modification du point : Point 1");
    EXPECT_TRUE(window.action(EditorCommand::EditTitle)->isEnabled());
    window.editor().clearSelection();
    EXPECT_EQ(canvasPicture(window), plain);

    // A tool's overlay is painted over the drawings in picture pixels.
    window.editor().setCanvasOverlay([](QPainter& painter) { painter.fillRect(0, 300, 10, 10, Qt::green); });
    EXPECT_EQ(canvasPicture(window).pixel(5, 305), qRgb(0, 255, 0));
    window.editor().setCanvasOverlay({});

    // Shown, the window is fitted to the picture; it never grows beyond the
    // picture and what surrounds it.
    window.show();
    EXPECT_GE(window.canvasArea()->viewport()->width(), 480);
    EXPECT_GE(window.canvasArea()->viewport()->height(), 320);
    window.mnuAdapt_Click();
    const QSize fitted = window.size();
    window.resize(fitted + QSize(300, 300));
    EXPECT_EQ(window.size(), fitted);
    EXPECT_GE(window.canvasArea()->viewport()->width(), 480);

    EXPECT_TRUE(window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_project.png"));
    window.hide();
}

TEST_F(CT_MainTest, ATraceFarDownALargePictureIsBroughtIntoView) {
    // The outline editor locks the window while the author looks at its red
    // trace: the canvas scrolls to it when asked.
    PresentationProject project;
    shell::appState().StartupProjectPath = writeProject(QStringLiteral("grand"), QSize(3000, 2000), 1, 1);
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollArea* area = window.canvasArea();
    const auto shown = [area] {
        return QRect(area->widget()->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    };
    ASSERT_LT(shown().width(), 3000);
    const QRect trace(2450, 1700, 180, 120);
    ASSERT_FALSE(shown().contains(trace));
    window.editor().bringIntoView(trace);
    EXPECT_TRUE(shown().contains(trace)) << shown().x() << "," << shown().y();
    window.hide();
}

TEST_F(CT_MainTest, CtrlAndArrowKeysMoveTheSelectedPoint) {
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.pointList()->setFocus();
    window.pointList()->setCurrentRow(1);
    window.editor().selectPoint(1);
    const QString x = project.Points[1].X;
    QTest::keyClick(window.pointList(), Qt::Key_Right); // without Ctrl: the list's own key
    EXPECT_EQ(project.Points[1].X, x);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control);
    EXPECT_EQ(QApplication::focusWidget(), window.canvas());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(project.Points[1].X.toInt(), x.toInt() + 1);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    EXPECT_FALSE(window.editor().ctrlDown());
    EXPECT_EQ(QApplication::focusWidget(), window.pointList());
    window.hide();
}

TEST_F(CT_MainTest, ClosingWithUnsavedChangesCanBeCancelled) {
    PresentationProject project;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    project.Saved = false;
    messages.answers = {shell::AnswerCancel};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    window.hide();
}

// "Restaurer" in the restore window asks, as loading does, before an
// earlier version replaces unsaved changes; "Annuler" keeps both.
TEST_F(CT_MainTest, RestoringAVersionAsksBeforeDroppingUnsavedChanges) {
    using vellumo::testing::RestoreThroughWindow;
    ASSERT_TRUE(keepYesterdaysVersion());
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    const auto restore = [&] { window.action(EditorCommand::RestoreVersion)->trigger(); };

    project.strTitre = QStringLiteral("Titre modifié");
    project.Saved = false;
    const auto cancelled = RestoreThroughWindow(messages, {shell::AnswerCancel}, true, restore);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_EQ(cancelled[0].buttons, shell::ButtonsYesNoCancel);
    EXPECT_EQ(project.strTitre, "Titre modifié");
    EXPECT_FALSE(project.Saved);

    // "Non": the version replaces the changes. The box that says so comes
    // over the window already showing the version, its title and its points.
    const int points = window.pointList()->count();
    project.Points.removeAt(project.Points.size() - 1);
    window.editor().refreshEditor();
    ASSERT_EQ(window.pointList()->count(), points - 1);
    window.setWindowTitle(QString());
    QString titleAtTheBox;
    int pointsAtTheBox = -1;
    messages.shown = [&](const QString& prompt) {
        if (!prompt.contains("a été restauré")) return;
        titleAtTheBox = window.windowTitle();
        pointsAtTheBox = window.pointList()->count();
    };
    const auto dropped = RestoreThroughWindow(messages, {shell::AnswerNo, shell::AnswerOk}, false, restore);
    messages.shown = nullptr;
    ASSERT_GE(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_TRUE(dropped[1].prompt.contains("a été restauré")) << dropped[1].prompt.toStdString();
    EXPECT_EQ(project.strTitre, "Visite");
    EXPECT_EQ(pointsAtTheBox, points);
    EXPECT_EQ(titleAtTheBox, window.windowTitle());
    EXPECT_FALSE(titleAtTheBox.isEmpty());
    window.hide();
}

// The box that tells of a restore comes over a window already drawn with
// the version: both lists are painted with their rows before the box shows,
// never behind it.
TEST_F(CT_MainTest, RestoredListsAreDrawnBeforeTheBoxShows) {
    ASSERT_TRUE(keepYesterdaysVersion());
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_GT(window.pointList()->count(), 0);
    ASSERT_GT(window.zoneList()->count(), 0);
    shell::InstallMessageBoxes();

    // What happens in order: rows put in a list, a list's rows painted, the box.
    QStringList events;
    class Watch : public QObject {
    public:
        Watch(QStringList& events, QWidget* points, QWidget* zones)
            : m_events(events), m_points(points), m_zones(zones) {
            qApp->installEventFilter(this);
        }
        ~Watch() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched == m_points)
                m_events << QStringLiteral("points painted");
            if (event->type() == QEvent::Paint && watched == m_zones)
                m_events << QStringLiteral("zones painted");
            if (event->type() == QEvent::Show && qobject_cast<shell::Util_MessageBox*>(watched))
                m_events << QStringLiteral("box");
            return false;
        }

    private:
        QStringList& m_events;
        QObject* m_points;
        QObject* m_zones;
    } watch(events, window.pointList()->viewport(), window.zoneList()->viewport());
    QObject::connect(window.pointList()->model(), &QAbstractItemModel::rowsInserted,
                     [&] { events << "points filled"; });
    QObject::connect(window.zoneList()->model(), &QAbstractItemModel::rowsInserted,
                     [&] { events << "zones filled"; });

    QString told;
    vellumo::testing::ModalDriver driver({
        [](QWidget* restore) {
            restore->findChild<QListWidget*>(QStringLiteral("lstFiles"))->setCurrentRow(0);
            restore->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
        },
        [&](QWidget* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                told += label->text();
            box->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        },
    });
    window.action(EditorCommand::RestoreVersion)->trigger();
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(told.contains("a été restauré")) << told.toStdString();
    const qsizetype box = events.indexOf("box");
    ASSERT_GE(box, 0) << events.join(", ").toStdString();
    for (const char* list : {"points", "zones"}) {
        const qsizetype filled = events.lastIndexOf(QString(list) + " filled", box);
        ASSERT_GE(filled, 0) << list;
        EXPECT_GT(events.indexOf(QString(list) + " painted", filled), filled) << list;
        EXPECT_LT(events.indexOf(QString(list) + " painted", filled), box)
            << list << ": " << events.join(", ").toStdString();
    }
    window.hide();
}

// "Oui" to the save question, then the restore: the save keeps the version
// it replaces, the restore the version just saved, both in the same second,
// and neither copy takes the other's place in bak.
TEST_F(CT_MainTest, RestoringAfterSavingKeepsEveryEarlierVersion) {
    using vellumo::testing::RestoreThroughWindow;
    const QString bak = dir.filePath("visite/bak");
    ASSERT_TRUE(QDir().mkpath(bak));
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0));
    ASSERT_TRUE(QFile::copy(
        projectFile, bak + u'/' + shell::BackupVersionName(QStringLiteral("visite.vpb"), now.addDays(-1))));
    const QByteArray opened = vellumo::testing::fileBytes(projectFile);
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ProjectIoServices& io = window.editor().projectIoServices();
    io.now = [now] { return now; };
    io.saveDialog = [this](const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&) { return projectFile; };

    project.strTitre = QStringLiteral("Titre modifié");
    project.Saved = false;
    const auto shown = RestoreThroughWindow(messages, {shell::AnswerYes, shell::AnswerOk}, false,
                                            [&] { window.action(EditorCommand::RestoreVersion)->trigger(); });
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Souhaitez-vous enregistrer le projet ?");
    EXPECT_EQ(project.strTitre, "Visite");
    // The version opened and the version saved are both in bak.
    QList<QByteArray> kept;
    QStringList titles;
    for (const QString& name : QDir(bak).entryList({QStringLiteral("*.vpb")}, QDir::Files)) {
        kept << vellumo::testing::fileBytes(bak + u'/' + name);
        titles << shell::ReadScrambledFile(bak + u'/' + name).value_or(QString());
    }
    EXPECT_EQ(kept.size(), 3);
    // Yesterday's and the one the save replaced, then the one just saved.
    EXPECT_EQ(kept.count(opened), 2) << "the version the save replaced is lost";
    EXPECT_EQ(titles.filter(QStringLiteral("Titre modifié")).size(), 1) << "the version just saved is lost";
    window.hide();
}

TEST_F(CT_MainTest, FromTheLauncherTheProjectIsEmpty) {
    PresentationProject project;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window.windowTitle(), "Vellumo 1 ");
    EXPECT_EQ(window.pointList()->count(), 0);
    EXPECT_TRUE(project.Saved);
    EXPECT_FALSE(window.action(EditorCommand::ImportZone)->isEnabled());
    EXPECT_FALSE(window.action(EditorCommand::ExportZone)->isEnabled());
    EXPECT_EQ(window.action(EditorCommand::ExportZone)->text(), "Exporter une zone");
    EXPECT_EQ(window.action(EditorCommand::SaveInPlace)->shortcut(), QKeySequence("Ctrl+S"));
    // Every command that has a picture anywhere has it everywhere.
    for (EditorCommand command : {EditorCommand::Load, EditorCommand::SaveAs, EditorCommand::CreatePage,
                                  EditorCommand::FitToPicture, EditorCommand::ConvertMedia})
        EXPECT_FALSE(window.action(command)->icon().isNull());
    // The toolbar strip is grey, lighter at its top.
    window.show();
    vellumo::testing::ExpectGreyGradientStrip(window.toolBar());
    EXPECT_TRUE(window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_empty.png"));
    window.hide();
}

// The command reaches the media tools' decision (which has its own tests)
// rather than a refusal of its own.
TEST_F(CT_MainTest, ConvertCommandAsksTheMediaTools) {
    QFile::remove(media::ConversionWaitList().settingsPath());
    media::LoadWaitList();
    PresentationProject project;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    messages.messages.clear();
    window.action(EditorCommand::ConvertMedia)->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Il n'y a pas de fichier en attente de conversion");
}

// The zone media command opens the picker only for a selected zone, and what
// the picker attached becomes the zone's media.
TEST_F(CT_MainTest, ZoneMediaCommandAttachesToTheSelectedZone) {
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const QString sound = dir.filePath("sons/chant.mp3");
    QDir().mkpath(dir.filePath("sons"));
    QFile f(sound);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vellumo::testing::MediaHead(sound, "son"));
    f.close();
    int opened = 0;
    window.setMediaPickerSeams([] { return std::make_unique<media::NullMediaPlayer>(); },
                               [&](media::Pr_MediaFile& picker) {
                                   ++opened;
                                   picker.showFormatCheck = {};
                                   picker.loadFile(sound);
                                   picker.validate();
                               });
    std::vector<PresentationZone> before;
    for (int i = 0; i < project.Zones.size(); ++i)
        before.push_back(project.Zones[i]);
    auto unchanged = [&] {
        bool same = project.Zones.size() == int(before.size());
        for (int i = 0; same && i < project.Zones.size(); ++i)
            same = project.Zones[i] == before[i];
        return same;
    };
    window.editor().setCurrentZoneRow(-1);
    window.editor().run(EditorCommand::AttachMedia);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(unchanged());

    window.editor().setCurrentZoneRow(1);
    window.editor().run(EditorCommand::AttachMedia);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(project.Zones[1].Media, "chant.mp3");
    EXPECT_EQ(project.Zones[0].Media, before[0].Media);
    EXPECT_FALSE(project.Saved);
    QFile copy(project.strFolderName + "/media/chant.mp3");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), vellumo::testing::MediaHead(sound, "son"));
}

// The window as the program builds it: no command falls through to
// nothing, and the menus open from the keyboard.
TEST_F(CT_MainTest, EveryCommandIsWiredAndEveryMenuHasItsAltLetter) {
    PresentationProject project;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int c = int(EditorCommand::Load); c <= int(EditorCommand::DeleteZone); ++c)
        EXPECT_TRUE(window.editor().hasCommandHandler(EditorCommand(c))) << c;
    vellumo::testing::ExpectMenusOpenWithAltLetters(window, {"Fichier", "Projet", "Affichage", "Aide"});
    EXPECT_TRUE(messages.messages.empty());
}

// The lists driven as the author does: mouse, keys, the pop-up menus and
// the merge panel; every command of the window does its work.
TEST_F(CT_MainTest, ListsSelectMergeAndDeleteThroughMouseKeysAndPopups) {
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::vector<EditorCommand> six{EditorCommand::EditTitle,   EditorCommand::EditText,
                                         EditorCommand::CutOut,      EditorCommand::EditOutline,
                                         EditorCommand::AttachMedia, EditorCommand::MergeZones};
    auto enabled = [&] {
        std::vector<bool> states;
        for (EditorCommand command : six)
            states.push_back(window.action(command)->isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));

    // A double click on a zone selects it: vertices, picture, six pairs.
    QListWidget* zones = window.zoneList();
    QTest::mouseClick(zones->viewport(), Qt::LeftButton, {}, rowCentre(zones, 1));
    QTest::mouseDClick(zones->viewport(), Qt::LeftButton, {}, rowCentre(zones, 1));
    const Selection& selection = window.editor().selection();
    EXPECT_TRUE(selection.zoneSelected);
    EXPECT_EQ(selection.pictureFile, "Zone 2.png");
    EXPECT_EQ(project.TraceX, QStringList({"80", "130", "130", "80"}));
    EXPECT_EQ(project.TraceY, QStringList({"20", "20", "90", "90"}));
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
    EXPECT_EQ(window.statusPanel(8)->text(), "Modification de la zone : Zone 2");
    QListWidget* points = window.pointList();
    QTest::mouseDClick(points->viewport(), Qt::LeftButton, {}, rowCentre(points, 2));
    EXPECT_TRUE(
        window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_lists_point_selected.png"));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(window.statusPanel(8)->text(), "Modification du point : Point 3");

    zones->setFocus();
    zones->setCurrentRow(1);
    QTest::keyClick(zones, Qt::Key_Return);
    EXPECT_TRUE(window.editor().zoneSelected());
    EXPECT_TRUE(
        window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_lists_zone_selected.png"));
    // The arrow moves the row: the selection of zone 2 ends there.
    QTest::keyClick(zones, Qt::Key_Down);
    EXPECT_EQ(zones->currentRow(), 2);
    EXPECT_FALSE(window.editor().zoneSelected());
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));

    // The merge panel from the pop-up of zone 3 (it selects the zone first).
    chooseInPopup("Merge");
    QTest::mouseClick(zones->viewport(), Qt::RightButton, {}, rowCentre(zones, 2));
    QFrame* panel = window.mergePanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "FondFusion");
    auto* combo = panel->findChild<QComboBox*>("Combo");
    auto* valid = panel->findChild<QToolButton*>("ImgValid");
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Zone 1");
    // It opens on the first other zone, its title shown, ready to validate.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(valid->isEnabled());
    EXPECT_EQ(panel->findChild<QLabel*>("Label4")->text(), "Zone 3");
    EXPECT_EQ(panel->findChild<QLabel*>("Label9")->text(), "Zone 1");
    EXPECT_TRUE(window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_merge_panel.png"));
    QTest::mouseClick(valid, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(zones->count(), 2);
    EXPECT_EQ(zones->item(0)->text(), "Zone 2");
    EXPECT_EQ(zones->currentRow(), 1); // the kept zone moved up
    EXPECT_EQ(project.Zones[1].Outline,
              "140,20,190,20,190,90,140,90,140,20,20,20,70,20,70,90,20,90,20,20,140,20");

    // Delete from the pop-up, after the question; closing then asks to save.
    zones->setCurrentRow(0);
    messages.answers = {shell::AnswerYes};
    chooseInPopup("Delete");
    QTest::mouseClick(zones->viewport(), Qt::RightButton, {}, rowCentre(zones, 0));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().prompt, "Voulez-vous supprimer la zone \"Zone 2\" ?");
    EXPECT_EQ(zones->count(), 1);
    EXPECT_EQ(zones->currentRow(), -1);
    messages.answers = {shell::AnswerNo};
    EXPECT_TRUE(window.close());
    EXPECT_EQ(messages.messages.back().prompt, "Souhaitez-vous enregistrer le projet ?");
}

TEST_F(CT_MainTest, ANewProjectNeverReplacesTheLastProjectsFileUnasked) {
    using vellumo::testing::ModalDriver;
    using vellumo::testing::SaveDialogStep;
    auto bak = [](const QString& folder) { return QDir(folder + "/bak").entryList(QDir::Files); };
    const QString folderA = dir.filePath("visite");
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();

    // Project A saved over its own file: proposed, replaced without a
    // question, its dated copy in its own bak.
    QString proposed;
    {
        messages.answers = {shell::AnswerNo}; // no full archive
        ModalDriver dialogs({SaveDialogStep(&proposed)});
        window.action(EditorCommand::SaveInPlace)->trigger();
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(proposed, projectFile);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(bak(folderA).size(), 1);
    const QByteArray savedA = [&] {
        QFile f(projectFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // "Réinitialiser", then a new project in a folder of its own.
    messages.answers = {shell::AnswerYes};
    window.action(EditorCommand::Reinitialise)->trigger();
    const QString folderB = dir.filePath("jardin");
    vellumo::testing::MakeFixtureProject(project, folderB, 300, 200, 1, 1);
    project.PageWeb = folderB + "/jardin.htm";
    window.editor().refreshEditor();

    // Its save proposes its own name in its own folder; Enter writes it there.
    messages.messages.clear();
    {
        messages.answers = {shell::AnswerNo};
        ModalDriver dialogs({SaveDialogStep(&proposed)});
        window.action(EditorCommand::SaveInPlace)->trigger();
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(proposed, folderB + "/jardin.vpb");
    EXPECT_TRUE(QFile::exists(folderB + "/jardin.vpb"));
    EXPECT_EQ(messages.messages.size(), 1u);

    // Chosen on purpose, A's file is replaced only after "Oui"; "Non" goes
    // back to the dialog. A's dated copy goes to A's own bak.
    messages.messages.clear();
    {
        messages.answers = {shell::AnswerNo, shell::AnswerNo, shell::AnswerYes};
        ModalDriver dialogs({SaveDialogStep(nullptr, projectFile), SaveDialogStep(nullptr, projectFile)});
        window.action(EditorCommand::SaveAs)->trigger();
        EXPECT_TRUE(dialogs.done());
    }
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[1].prompt, shell::ReplaceFileQuestion(projectFile));
    EXPECT_EQ(messages.messages[2].prompt, shell::ReplaceFileQuestion(projectFile));
    EXPECT_TRUE(bak(folderB).isEmpty());
    bool kept = false;
    for (const QString& name : bak(folderA)) {
        QFile copy(folderA + "/bak/" + name);
        kept = kept || (copy.open(QIODevice::ReadOnly) && copy.readAll() == savedA);
    }
    EXPECT_TRUE(kept) << bak(folderA).join(", ").toStdString();
    window.hide();
}

// A received presentation naming the teacher's photos outside its folders,
// as its reference picture and as a zone's picture: one question lists
// both. "Oui" copies both in, and Ctrl+S writes a project file that names
// the copies, never the folder outside; "Non" tells those two files by name.
TEST_F(CT_MainTest, AReceivedProjectNamesTheCopiesOfItsOutsideFilesOnceSaved) {
    using vellumo::testing::ModalDriver;
    using vellumo::testing::SaveDialogStep;
    for (const int answer : {shell::AnswerYes, shell::AnswerNo}) {
        const bool yes = answer == shell::AnswerYes;
        SCOPED_TRACE(yes ? "Oui" : "Non");
        const QString images = dir.filePath(yes ? "maison-oui/Images" : "maison-non/Images");
        ASSERT_TRUE(QDir().mkpath(images));
        ASSERT_TRUE(vellumo::testing::FixturePicture(64, 48).save(images + "/astronaut.jpg"));
        ASSERT_TRUE(vellumo::testing::FixturePicture(30, 40).save(images + "/rocket.jpg"));
        const QString received = dir.filePath(yes ? "recu-oui" : "recu-non");
        PresentationProject made;
        vellumo::testing::MakeFixtureProject(made, received, 64, 48, 2, 0);
        ASSERT_TRUE(QFile::remove(received + "/img/source.bmp"));
        ASSERT_TRUE(QFile::remove(received + "/img/Zone 1.png"));
        made.OrigImageFile = images + "/astronaut.jpg";
        made.Zones[0].Picture = images + "/rocket.jpg";
        const QString file = received + "/visite.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);

        messages.messages.clear();
        messages.answers = {answer, shell::AnswerOk};
        PresentationProject project;
        shell::appState().StartupProjectPath = file;
        CT_Main window(project);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        ASSERT_GE(messages.messages.size(), yes ? 1u : 2u);
        const QString question = messages.messages[0].prompt;
        for (const QString& name : {images + "/astronaut.jpg", images + "/rocket.jpg"})
            EXPECT_TRUE(question.contains(QDir::toNativeSeparators(name))) << question.toStdString();
        if (!yes) {
            const QString note = messages.messages[1].prompt;
            EXPECT_TRUE(note.contains("astronaut.jpg") && note.contains("rocket.jpg")) << note.toStdString();
            EXPECT_FALSE(note.contains("source.bmp")) << note.toStdString();
            EXPECT_FALSE(QFile::exists(received + "/img/rocket.jpg"));
            window.hide();
            continue;
        }
        EXPECT_EQ(QImage(received + "/img/rocket.jpg").size(), QSize(30, 40));
        EXPECT_EQ(QImage(received + "/img/orig_astronaut.jpg").size(), QSize(64, 48));
        // Not saved yet: closing would ask.
        EXPECT_FALSE(project.Saved);

        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        {
            messages.answers = {shell::AnswerNo}; // no full archive
            ModalDriver dialogs({SaveDialogStep(nullptr)});
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(dialogs.done());
        }
        const QString saved = shell::ReadScrambledFile(file).value_or(QString());
        EXPECT_FALSE(saved.contains(images)) << saved.toStdString();
        const auto lines = shell::ReadEnvelope(file);
        ASSERT_TRUE(lines && lines->size() > 31);
        EXPECT_EQ(lines->value(4).toStdString(), (received + "/img/orig_astronaut.jpg").toStdString());
        EXPECT_TRUE(lines->value(31).contains(CT_Declarations::kFieldSeparator + "rocket.jpg" +
                                              CT_Declarations::kFieldSeparator))
            << lines->value(31).toStdString();
        window.hide();
    }
}

// The author's own presentation opened from the command line in another
// folder than its working folder, with nothing recorded for its file yet:
// after "Oui" to the working-folder question the canvas shows the picture,
// as it does at every later opening; "Rafraîchir l'affichage" shows it too.
TEST_F(CT_MainTest, TheAuthorsProjectShowsItsPictureAfterOuiToItsWorkingFolder) {
    const QString former = QDir::currentPath();
    const auto back = qScopeGuard([&former] { QDir::setCurrent(former); });
    const QString work = dir.filePath("Cours/volcan");
    PresentationProject made;
    vellumo::testing::MakeFixtureProject(made, work, 480, 320, 3, 4);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Documents")));
    const QString file = dir.filePath("Documents/volcan.vpb");
    ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
    const QRgb band = vellumo::testing::FixturePicture(480, 320).pixel(5, 130);
    ASSERT_NE(band, vellumo::testing::FixturePicture(480, 320).pixel(5, 5));

    ASSERT_TRUE(QDir::setCurrent(dir.filePath("Documents")));
    messages.answers = {shell::AnswerYes};
    PresentationProject project;
    shell::appState().StartupProjectPath = shell::RouteCommandLine(QStringLiteral("volcan.vpb")).projectPath;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              shell::UseWorkFolderQuestion(work, QFileInfo(file).canonicalFilePath()));
    EXPECT_EQ(window.zoneList()->count(), 3);
    EXPECT_EQ(window.pointList()->count(), 4);
    EXPECT_EQ(window.canvas()->size(), QSize(480, 320));
    EXPECT_EQ(canvasPicture(window).pixel(5, 130), band);
    window.action(EditorCommand::Refresh)->trigger();
    EXPECT_EQ(canvasPicture(window).pixel(5, 130), band);
    EXPECT_TRUE(window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_after_oui.png"));
    window.hide();
}

// The full-backup question is asked before the save: right after the
// program starts (the parameters not saved yet) Ctrl+S still asks for the
// name, and the question says the project "va être enregistré"; a cancelled
// dialog saves nothing. Once saved, Ctrl+S saves in place and says "est
// enregistré"; "Enregistrer sous" always says "va être".
TEST_F(CT_MainTest, TheFullBackupQuestionSaysSavedOnlyWhenTheSaveAsksNoName) {
    using vellumo::testing::ModalDriver;
    using vellumo::testing::SaveDialogStep;
    const QString tail = QStringLiteral(
        "\r\n\r\nSouhaitez-vous conserver une sauvegarde complète de l'état actuel du projet ?");
    const QString willBe = QStringLiteral("Votre projet va être enregistré.") + tail;
    const QString is = QStringLiteral("Votre projet est enregistré.") + tail;
    const auto bytes = [this] {
        QFile f(projectFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto datedCopies = [this] {
        return QDir(dir.filePath("visite/bak")).entryList(QDir::Files).size();
    };
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QByteArray before = bytes();
    const auto save = [&](ModalDriver::Action dialog) {
        messages.messages.clear();
        messages.answers = {shell::AnswerNo}; // no full archive
        std::deque<ModalDriver::Action> steps;
        if (dialog) steps.push_back(dialog);
        ModalDriver dialogs(steps);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(dialogs.unexpected, 0);
        return messages.messages.empty() ? QString() : messages.messages[0].prompt;
    };

    // The first Ctrl+S: the question, then the dialog, cancelled.
    EXPECT_EQ(save([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }), willBe);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(datedCopies(), 0);
    // Again, the dialog accepted: saved over its file.
    EXPECT_EQ(save(SaveDialogStep(nullptr)), willBe);
    EXPECT_EQ(datedCopies(), 1);
    // Then in place, no dialog.
    project.strAffiche = QStringLiteral("Autre titre");
    EXPECT_EQ(save({}), is);
    const auto lines = shell::ReadEnvelope(projectFile);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->value(10), "Autre titre");
    {
        messages.messages.clear();
        messages.answers = {shell::AnswerNo};
        ModalDriver dialogs({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        window.action(EditorCommand::SaveAs)->trigger();
        EXPECT_TRUE(dialogs.done());
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages[0].prompt, willBe);
    }
    window.hide();
}

// "Enregistrer sous" on a received project, opened from the command line by
// its full name or by a relative one from its folder: the dialog shows the
// project file's folder, never the computer's disks, and Enter saves there.
TEST_F(CT_MainTest, SaveAsOnAReceivedProjectShowsItsFolder) {
    using vellumo::testing::ModalDriver;
    using vellumo::testing::SaveDialogStep;
    const QString former = QDir::currentPath();
    const auto back = qScopeGuard([&former] { QDir::setCurrent(former); });
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative name" : "full name");
        const QString received = dir.filePath(relative ? "recu-relatif/cafe" : "recu/cafe");
        PresentationProject made;
        vellumo::testing::MakeFixtureProject(made, received, 64, 48, 1, 0);
        const QString file = received + "/cafe.vpb";
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(made, file).ok);
        ASSERT_TRUE(QDir::setCurrent(received));
        PresentationProject project;
        shell::appState() = shell::AppState{};
        shell::appState().StartupProjectPath =
            shell::RouteCommandLine(relative ? QStringLiteral("cafe.vpb") : file).projectPath;
        CT_Main window(project);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        ASSERT_EQ(project.strAffiche, "Visite");
        QString proposed, shown;
        {
            messages.answers = {shell::AnswerNo}; // no full archive
            ModalDriver dialogs({SaveDialogStep(&proposed, {}, &shown)});
            window.action(EditorCommand::SaveAs)->trigger();
            EXPECT_TRUE(dialogs.done());
        }
        EXPECT_EQ(shown, received);
        EXPECT_EQ(proposed, file);
        window.hide();
    }
}

// Opened from the command line, the window shows fitted to its picture, as
// "Adapter à l'image" fits it; with a small picture it keeps a usable size:
// both lists, the order buttons and every toolbar command stay on screen.
TEST_F(CT_MainTest, OpensFittedToThePictureAndKeepsAUsableMinimum) {
    for (const QSize picture : {QSize(480, 320), QSize(200, 100)}) {
        SCOPED_TRACE(picture.width());
        PresentationProject project;
        shell::appState().StartupProjectPath =
            writeProject(QStringLiteral("petit%1").arg(picture.width()), picture, 3, 4);
        CT_Main window(project);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QSize opened = window.size();
        EXPECT_GE(window.canvasArea()->viewport()->width(), picture.width());
        EXPECT_GE(window.canvasArea()->viewport()->height(), picture.height());
        window.mnuAdapt_Click();
        EXPECT_EQ(opened, window.size());

        window.resize(50, 50);
        QApplication::processEvents();
        for (QWidget* w : std::initializer_list<QWidget*>{window.pointList(), window.zoneList()}) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_GE(w->height(), 40);
        }
        for (QToolButton* order : window.zoneList()->parentWidget()->findChildren<QToolButton*>()) {
            EXPECT_TRUE(order->isVisible());
            EXPECT_TRUE(QRect(QPoint(0, 0), window.size())
                            .contains(QRect(order->mapTo(&window, QPoint(0, 0)), order->size())));
        }
        for (QAction* action : window.toolBar()->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            QWidget* button = window.toolBar()->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
        }
        EXPECT_TRUE(window.grab().save(vellumo::testing::outputDir("editor") +
                                       QStringLiteral("/ct_main_smallest_%1.png").arg(picture.width())));
        window.hide();
    }
}

// A picture larger than the screen: the fitted window, title bar and borders
// included, lies inside the screen's available area. A maximised window
// stays maximised when a project is opened into it.
TEST_F(CT_MainTest, FittingKeepsTheWholeWindowOnScreenAndAMaximisedWindowMaximised) {
    const QString large = writeProject(QStringLiteral("grand"), QSize(2400, 1800), 1, 1);
    PresentationProject project;
    shell::appState().StartupProjectPath = large;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.mnuAdapt_Click();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    window.hide();

    // Maximised, on the large picture and on a small one.
    for (const QString& file : {large, projectFile}) {
        SCOPED_TRACE(file.toStdString());
        PresentationProject opened;
        shell::appState().StartupProjectPath = file;
        CT_Main maximised(opened);
        maximised.setAttribute(Qt::WA_DeleteOnClose, false);
        maximised.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&maximised));
        ASSERT_TRUE(QTest::qWaitFor([&] { return maximised.isMaximized(); }));
        const QRect before = maximised.geometry();
        maximised.mnuAdapt_Click();
        QApplication::processEvents();
        EXPECT_TRUE(maximised.isMaximized());
        EXPECT_EQ(maximised.geometry(), before);
        EXPECT_GE(maximised.frameGeometry().width(), area.width() - 1);
        maximised.hide();
    }
}

// Each dialog and editor the window opens, closed with its close box: the
// window's shortcuts reach it again at once ("Créer la page Web", Ctrl+F12).
TEST_F(CT_MainTest, ShortcutsReachTheWindowAfterEachDialogClosesWithItsCloseBox) {
    PresentationProject project;
    shell::appState().StartupProjectPath = projectFile;
    CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    int pages = 0;
    window.editor().setCommandHandler(EditorCommand::CreatePage, [&pages] { ++pages; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PresentationEditor& editor = window.editor();
    auto onPoint = [&editor](EditorCommand command) {
        return [&editor, command] {
            editor.selectPoint(0);
            editor.run(command);
        };
    };
    auto onZone = [&editor](EditorCommand command) {
        return [&editor, command] {
            editor.selectZone(0);
            editor.run(command);
        };
    };
    auto run = [&editor](EditorCommand command) { return [&editor, command] { editor.run(command); }; };
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"point text", onPoint(EditorCommand::EditText)},
        {"zone text", onZone(EditorCommand::EditText)},
        {"zone outline", onZone(EditorCommand::EditOutline)},
        {"zone cut-out", onZone(EditorCommand::CutOut)},
        {"parameters", run(EditorCommand::Parameters)},
        {"preferences", run(EditorCommand::Preferences)},
    };
    vellumo::testing::CloseBoxes closeBoxes(&window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "Souhaitez-vous quitter ... ?" on closing: "Oui".
        messages.answers = {shell::AnswerYes};
        vellumo::testing::ExpectShortcutAfterCloseBoxes(closeBoxes, window, c.open,
                                                        [&pages] { return pages; });
        editor.clearSelection();
    }
    window.hide();
}
