// Every window and dialog of both modules and of both programs, opened in
// its main states and looked at as the author sees it: texts that fit by the
// widget's font metrics, siblings that do not overlap, children inside their
// parents, at the window's first size and at its minimum size. Pictures of
// each land in build/test-output/audit.
#include "windowaudit.h"

#include "exercisefixture.h"

#include "../presentation/editor/editorfixture.h"
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/placement/ui/DD_ObjFixeText.h"
#include "exercise/project/exerciseproject.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/ui/frmConvert.h"
#include "media/ui/mediaplayer.h"
#include "presentation/editor/listcommands.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/CT_Tracage.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/CT_Preferences.h"
#include "shell/ui/Pr_Recuperation.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_PromptBox.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/messageboxes.h"

#include "../shell/ui/modaldriver.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellumo;
using vellumo::testing::AuditWindow;
using vellumo::testing::FillExercise;

namespace {

// Checks the window and prints each fault on its own line.
void expectNoFaults(QWidget* window, const QString& name) {
    const QStringList faults = AuditWindow(window, name);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(name) << ":\n  "
                                  << qPrintable(faults.join(QStringLiteral("\n  ")));
}

// Each tab of the window's tab widget in turn.
void expectNoFaultsOnEachTab(QWidget* window, QTabWidget* tabs, const QString& name) {
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        expectNoFaults(window, name + QStringLiteral("-tab%1").arg(i + 1));
    }
}

class FixedCanvas : public presentation::zonetools::OutlineCanvas {
public:
    void setOutlineOverlay(Overlay) override {}
    QSize outlinePictureSize() const override { return {480, 320}; }
    void bringIntoView(const QRect&) override {}
};

class WindowAudit : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        shell::appState().StartupInProgress = false;
    }
    void TearDown() override { shell::appState() = shell::AppState{}; }

    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    QTemporaryDir dir;
};

} // namespace

// ---- Presentation module

TEST_F(WindowAudit, OutlineEditor) {
    presentation::PresentationProject project;
    project.strFolderName = dir.path();
    project.Zones.append({QStringLiteral("Le grand escalier"), QStringLiteral("10,20,130,20,130,100,10,20"),
                          QString(), QString(), QString()});
    presentation::zonetools::LoadOutlineIntoTrace(project, 0);
    FixedCanvas canvas;
    presentation::zonetools::CT_Tracage editor(project, 0, &canvas);
    expectNoFaults(&editor, QStringLiteral("outline-editor"));
}

TEST_F(WindowAudit, PresentationWindow) {
    {
        presentation::PresentationProject empty;
        presentation::CT_Main window(empty);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        expectNoFaults(&window, QStringLiteral("presentation-empty"));
    }
    for (const QSize picture : {QSize(480, 320), QSize(200, 100)}) {
        presentation::PresentationProject source;
        const QString folder = dir.filePath(QStringLiteral("visite%1").arg(picture.width()));
        vellumo::testing::MakeFixtureProject(source, folder, picture.width(), picture.height(), 3, 4);
        const QString file = folder + QStringLiteral("/visite.vpb");
        ASSERT_TRUE(presentation::CT_Declarations::WriteProjectFile(source, file).ok);
        shell::appState().StartupProjectPath = file;
        presentation::PresentationProject project;
        presentation::CT_Main window(project);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const QString name = QStringLiteral("presentation-%1x%2").arg(picture.width()).arg(picture.height());
        expectNoFaults(&window, name);
        // The merge panel, open on a zone.
        window.editor().setCurrentZoneRow(0);
        window.listCommands().openMerge();
        ASSERT_TRUE(window.mergePanel()->isVisible());
        expectNoFaults(&window, name + QStringLiteral("-merge"));
        window.listCommands().cancelMerge();
    }
}

TEST_F(WindowAudit, ParametersDialog) {
    presentation::PresentationProject project;
    vellumo::testing::MakeFixtureProject(project, dir.filePath(QStringLiteral("visite")), 480, 320, 1, 1);
    presentation::CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    presentation::CT_Param dialog(window);
    expectNoFaultsOnEachTab(&dialog, dialog.tabs(), QStringLiteral("parameters"));
}

namespace {

// The window's frame once the window manager has placed and framed it and it
// stays put, as the server tells it (Qt's own idea of the frame may lag
// behind the manager's); empty when it never settles.
QRect settledFrame(const QWidget* window) {
    QRect last, now;
    const bool settled = QTest::qWaitFor(
        [&] {
            now =
                window && window->isVisible() ? vellumo::testing::audit::managerFrame(window).frame : QRect();
            const bool settled = !now.isEmpty() && now == last;
            last = now;
            return settled;
        },
        30000);
    return settled ? now : QRect();
}

// How far a frame lies from being centred on its parent's frame, in pixels
// along both axes.
int offCentre(const QRect& frame, const QRect& parent) {
    return frame.isEmpty() || parent.isEmpty() ? -1 : (frame.center() - parent.center()).manhattanLength();
}

} // namespace

// "Paramètres", the question asked on closing it with changes, and the
// outline editor, each open centred on the window it is asked from, as the
// window manager frames them: never over a corner of it or its title-bar
// buttons.
TEST_F(WindowAudit, QuestionsAndEditorsOpenCentredOnTheirParent) {
    presentation::PresentationProject project;
    vellumo::testing::MakeFixtureProject(project, dir.filePath(QStringLiteral("visite")), 480, 320, 1, 1);
    presentation::CT_Main window(project);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setGeometry(160, 120, 900, 640);
    window.show();
    const QRect windowFrame = settledFrame(&window);
    ASSERT_FALSE(windowFrame.isEmpty());
    const QString shots = vellumo::testing::outputDir(QStringLiteral("placement"));

    {
        // Opened as its command opens it, then closed by its title bar's
        // close button with a change made.
        shell::InstallMessageBoxes();
        shell::appState().SkipParametersCancelQuestion = false;
        QRect parametersFrame;
        int off = -1;
        vellumo::testing::ModalDriver driver({
            [&](QWidget* dialog) {
                // Never left open, whatever fails: the command waits on it.
                parametersFrame = settledFrame(dialog);
                EXPECT_FALSE(parametersFrame.isEmpty());
                project.strTitre += QStringLiteral(" (modifié)");
                dialog->close();
            },
            [&](QWidget* box) {
                auto* question = qobject_cast<shell::Util_MessageBox*>(box);
                if (!question) {
                    ADD_FAILURE() << "no question";
                    box->close();
                    return;
                }
                off = offCentre(settledFrame(question), parametersFrame);
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    shots + QStringLiteral("/parameters-question.png"));
                question->findChild<QPushButton*>(QStringLiteral("cmdNo"))->click();
            },
        });
        window.action(presentation::EditorCommand::Parameters)->trigger();
        EXPECT_TRUE(driver.done());
        const int parametersOff = offCentre(parametersFrame, windowFrame);
        EXPECT_GE(parametersOff, 0);
        EXPECT_LE(parametersOff, 4) << "Paramètres is " << parametersOff
                                    << " pixels off the centre of its window";
        EXPECT_GE(off, 0);
        EXPECT_LE(off, 4) << "the question is " << off << " pixels off the centre of Paramètres";
    }

    presentation::zonetools::LoadOutlineIntoTrace(project, 0);
    FixedCanvas canvas;
    presentation::zonetools::CT_Tracage editor(project, 0, &canvas, &window);
    // Opened, and opened again once closed, when Qt holds the frame it had.
    for (const char* opening : {"first", "again"}) {
        editor.show();
        const int off = offCentre(settledFrame(&editor), windowFrame);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            shots + QStringLiteral("/outline-editor-%1.png").arg(QLatin1String(opening)));
        EXPECT_GE(off, 0) << opening;
        EXPECT_LE(off, 4) << "the outline editor, opened " << opening << ", is " << off
                          << " pixels off the centre of its window";
        editor.hide();
    }
    window.hide();
}

TEST_F(WindowAudit, TextEditor) {
    presentation::PresentationProject project;
    project.strFolderName = dir.path();
    presentation::CT_ImgComment editor(project, QStringLiteral("Le grand escalier"), QString());
    expectNoFaults(&editor, QStringLiteral("text-editor"));
}

TEST_F(WindowAudit, CutoutEditor) {
    QDir(dir.path()).mkpath(QStringLiteral("img"));
    presentation::zonetools::CutoutOpening opening;
    opening.workFolder = dir.path();
    opening.title = QStringLiteral("Soleil");
    opening.reference = vellumo::testing::FixturePicture(480, 320);
    opening.outline = QPolygon({QPoint(270, 20), QPoint(370, 20), QPoint(370, 120), QPoint(270, 120)});
    {
        presentation::zonetools::CT_Detourage editor(opening);
        expectNoFaults(&editor, QStringLiteral("cutout-editor"));
        // The eraser options panel, open over the picture.
        QAction* options = editor.findChild<QAction*>(QStringLiteral("mnuOptGomme"));
        ASSERT_NE(options, nullptr);
        options->trigger();
        expectNoFaults(&editor, QStringLiteral("cutout-editor-eraser-options"));
    }
    {
        // The magnifier, open beside the picture, and the tolerance panel.
        presentation::zonetools::CT_Detourage editor(opening);
        editor.cmdLoupe->trigger();
        expectNoFaults(&editor, QStringLiteral("cutout-editor-magnifier"));
        editor.cmdLoupe->trigger();
        editor.mnuTolerance->trigger();
        expectNoFaults(&editor, QStringLiteral("cutout-editor-tolerance"));
    }
    // A photo larger than the screen: the window, frame included, stays on
    // the screen and scrolls the picture.
    opening.title = QStringLiteral("Photo");
    opening.reference = vellumo::testing::FixturePicture(4000, 3000);
    presentation::zonetools::CT_Detourage editor(opening);
    expectNoFaults(&editor, QStringLiteral("cutout-editor-photo"));
}

// ---- Exercise module

TEST_F(WindowAudit, ExerciseWindow) {
    // The program's own panels, as Vellumo's start installs them.
    const exercise::ExerciseWindowSeams saved = exercise::DD_Main::seams();
    exercise::InstallObjectSeams(exercise::DD_Main::seams());
    auto* window = new exercise::DD_Main();
    QPointer<QWidget> guard(window);
    expectNoFaultsOnEachTab(window, window->settingsTabs(), QStringLiteral("exercise-empty"));
    // The made picture's height box holds five digits, not the tab's width.
    window->settingsTabs()->setCurrentIndex(0);
    for (QLineEdit* box : window->findChild<QWidget*>(QStringLiteral("Picture1"))->findChildren<QLineEdit*>())
        EXPECT_LT(box->width(), window->settingsTabs()->width() / 4);
    // The strip of movable objects with a caption under each thumbnail: a
    // picture, a sound, a text.
    FillExercise(window->project(), dir.filePath(QStringLiteral("objets")));
    window->project().MobileObjects.append({QStringLiteral("chant_cover.mp3"),
                                            QStringLiteral("chant_cover.mp3"),
                                            QStringLiteral("chant_cover")});
    const QString text = QStringLiteral("Bonjour$$FFEEBB$$800000.htm");
    window->project().MobileObjects.append({text, text, QStringLiteral("Texte de bienvenue")});
    window->refreshEditor();
    // Beside the soundtrack's tab, whose icon tells a sound from a video.
    QTabWidget* tabs = window->settingsTabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Audio-Vidéo")) tabs->setCurrentIndex(i);
    expectNoFaults(window, QStringLiteral("exercise-objects"));
    delete guard;
    exercise::DD_Main::seams() = saved;
}

TEST_F(WindowAudit, PlacementEditorAndFixedText) {
    exercise::ExerciseProject p;
    FillExercise(p, dir.filePath(QStringLiteral("exercice")));
    exercise::placement::DD_ConfigPage page(p);
    expectNoFaults(&page, QStringLiteral("placement-editor"));
    // A fixed object selected: the label band names it.
    auto* fixedList = page.findChild<QListWidget*>(QStringLiteral("ListObjetsFixes"));
    ASSERT_NE(fixedList, nullptr);
    emit fixedList->itemPressed(fixedList->item(0));
    expectNoFaults(&page, QStringLiteral("placement-editor-fixed"));
    // Added, then edited.
    for (const int row : {-1, 0}) {
        exercise::placement::DD_ObjFixeText text(page.session(), row, page.frameGeometry(), &page);
        expectNoFaults(&text, row < 0 ? QStringLiteral("fixed-text-new") : QStringLiteral("fixed-text"));
    }
}

TEST_F(WindowAudit, ObjectDialogs) {
    exercise::ExerciseProject p;
    FillExercise(p, dir.filePath(QStringLiteral("exercice")));
    exercise::CT_ObjText text(p);
    expectNoFaults(&text, QStringLiteral("object-text"));
    exercise::DD_ObjMedia media(p);
    expectNoFaults(&media, QStringLiteral("object-media"));
}

// ---- Media windows and the converter program

TEST_F(WindowAudit, MediaWindows) {
    media::Pr_MediaFile picker(media::AttachRequest{3, {}, {}, dir.filePath(QStringLiteral("cours")), {}, {}},
                               std::make_unique<media::NullMediaPlayer>());
    expectNoFaults(&picker, QStringLiteral("media-picker"));
    // The about panel, a moment over the player as the picker opened.
    picker.showAbout();
    const QStringList about = vellumo::testing::WindowFaults(&picker);
    EXPECT_TRUE(about.isEmpty()) << qPrintable(about.join(u'\n'));
    picker.grab().save(vellumo::testing::outputDir(QStringLiteral("audit")) +
                       QStringLiteral("/media-picker-about.png"));
    // The file menu panel, as "Fichier" opens it: every entry shows its caption whole.
    picker.showFileMenu();
    const QStringList menu = vellumo::testing::WindowFaults(&picker);
    EXPECT_TRUE(menu.isEmpty()) << qPrintable(menu.join(u'\n'));
    picker.grab().save(vellumo::testing::outputDir(QStringLiteral("audit")) +
                       QStringLiteral("/media-picker-menu.png"));
    media::Pr_MediaInfo check(QStringLiteral("chant.mp3"), dir.filePath(QStringLiteral("cours")),
                              {QStringLiteral("mp3")});
    expectNoFaults(&check, QStringLiteral("format-check"));
    {
        auto* converter = new media::Pr_MediaConvert();
        QPointer<QWidget> guard(converter);
        expectNoFaults(converter, QStringLiteral("converter-window"));
        delete guard;
    }
    media::frmConvert mutaflux({}, dir.filePath(QStringLiteral("Vellumo.ini")));
    expectNoFaults(&mutaflux, QStringLiteral("mutaflux"));
}

// ---- Shared windows

// The program's file, folder and colour dialogs, each under the longest
// title the program gives it, and the restore window.
TEST_F(WindowAudit, FileFolderColourDialogsAndRestore) {
    QDir(dir.path()).mkpath(QStringLiteral("photos"));
    const auto audited = [](const QString& name) {
        return [name](QWidget* w) {
            expectNoFaults(w, name);
            static_cast<QDialog*>(w)->reject();
        };
    };
    vellumo::testing::ModalDriver driver(
        {audited(QStringLiteral("open-dialog")), audited(QStringLiteral("save-dialog")),
         audited(QStringLiteral("folder-dialog")), audited(QStringLiteral("colour-dialog"))});
    shell::ShowOpenDialog(
        dir.path(), QStringLiteral("jpg"),
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez une image pour l'arrière-plan de votre page Web (facultatif)"),
        QString());
    shell::ShowSaveDialog(
        dir.path(), QStringLiteral("rtf"),
        QStringLiteral("Fichiers RTF (*.rtf)|*.rtf|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*"),
        shell::TitleWithMajor() + QStringLiteral(" - Enregistrement des textes"),
        QStringLiteral("textes.rtf"), QStringLiteral(" [CT_Main_mnuExport_Click]"));
    shell::BrowseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
    shell::ChooseColor(0x00C0FF);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.unexpected, 0);

    shell::BackupVersionList versions;
    versions.caption = QStringLiteral("Projet : visite guidée du château");
    versions.folder = dir.path() + QStringLiteral("/bak/");
    versions.versions = {{QStringLiteral("visite_26_12_13_14_05_09.vpb"),
                          QStringLiteral("Version du 13/12/26 14:05:09  paramètres"), false},
                         {QStringLiteral("visite_26_12_14_09_30_00.vzb"),
                          QStringLiteral("Version du 14/12/26 09:30:00  complète"), true}};
    shell::Pr_Recuperation restore(shell::RestoreModule{}, versions);
    expectNoFaults(&restore, QStringLiteral("restore"));
}

TEST_F(WindowAudit, LauncherIntroductionAndPreferences) {
    shell::A_Main launcher;
    // No splash: it would stand in front of the windows below.
    shell::appState().StartupInProgress = false;
    launcher.Form_Load(QString());
    expectNoFaults(&launcher, QStringLiteral("launcher"));
    launcher.hide();
    for (int module : {1, 2}) {
        shell::appState().ActiveModule = module;
        shell::appState().InfosFromLauncher = -1;
        QPointer<shell::A_Infos> box = new shell::A_Infos(QRect(0, 0, 800, 600));
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        expectNoFaults(box, QStringLiteral("introduction%1").arg(module));
        delete box;
    }
    QString colours[4] = {QStringLiteral("FF0000"), QStringLiteral("00FF00"), QStringLiteral("000000"),
                          QStringLiteral("00FF00")};
    shell::CT_Preferences preferences({&colours[0], &colours[1], &colours[2], &colours[3]});
    expectNoFaults(&preferences, QStringLiteral("preferences"));
}

TEST_F(WindowAudit, MessageAndPromptBoxes) {
    shell::Util_MessageBox box(
        QStringLiteral("Votre projet va être enregistré.\r\n\r\nSouhaitez-vous conserver "
                       "une sauvegarde complète de l'état actuel du projet ?"),
        shell::ButtonsYesNoCancel, shell::IconQuestion, QStringLiteral("Vellumo"), QRect(0, 0, 800, 600));
    expectNoFaults(&box, QStringLiteral("message-box"));
    shell::Util_PromptBox prompt(QStringLiteral("Nom de l'objet :"), QStringLiteral("Vellumo - Objet"),
                                 QStringLiteral("Zone 1"), QRect(0, 0, 800, 600), false);
    expectNoFaults(&prompt, QStringLiteral("prompt-box"));
}
