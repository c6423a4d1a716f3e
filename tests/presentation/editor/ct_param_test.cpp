// The page parameters dialog over the presentation window: the cancel
// question, the summary, the confirmation and its save, and the screenshots
// of its tabs.

#include "editorfixture.h"
#include "secretfiles.h"
#include "testutil.h"

#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/project/ct_declarations.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

// Gives each test its own window over an empty project, with scripted answers in place of message
// boxes and file dialogs. A test that needs a usable project calls fill() before it builds its
// CT_Param, then drives the dialog by its slots or by key and mouse events, and checks the
// project, the settings file and the messages collected.
class CT_ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application state is global, so a flag such as SkipParametersCancelQuestion would
        // carry over from an earlier test.
        shell::appState() = shell::AppState{};
        // Choosing a folder in the dialog writes FolderName to this file. It is removed before and
        // after each test so that no folder leaks from one to the next.
        QFile::remove(shell::SettingsFilePath());
        window = std::make_unique<CT_Main>(project);
        // The unique_ptr owns the window; deletion on close would free it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->editor().setProjectIoServices(io.services());
    }
    void TearDown() override { QFile::remove(shell::SettingsFilePath()); }
    // Turns the empty project into a small saved-style one with the title "Visite" and a working
    // folder "visite" under dir, and leaves it without a background picture. The window already
    // refers to the same project object.
    void fill() {
        vellumo::testing::MakeFixtureProject(project, dir.filePath("visite"), 320, 240, 1, 1);
        project.OrigBackgroundImage.clear();
        project.strBackgroundImage.clear();
    }

    // Members are destroyed in reverse order, so the window goes first, while the project it
    // refers to and the message service are still there. Keep window last and messages before
    // scope.
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    vellumo::testing::ScriptedIo io;
    PresentationProject project;
    std::unique_ptr<CT_Main> window;
};

} // namespace

// Yes puts back both the project's fields and the folder key in the settings file; No keeps the
// edits. In both cases the dialog has already written the edits through, which is why cancelling
// has something to undo.
TEST_F(CT_ParamTest, CancelQuestionRestoresTheFieldsAndTheFolderKey) {
    fill();
    const QString folder = project.strFolderName, title = project.strTitre;
    struct Case {
        int answer;
        bool restored;
    } const cases[] = {{shell::AnswerYes, true}, {shell::AnswerNo, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts from the original values, set before the dialog is built, so neither
        // depends on what the other left.
        project.strFolderName = folder;
        project.strTitre = title;
        messages.messages.clear();
        CT_Param dialog(*window);
        // Stands in for the folder picker, which would block the test.
        dialog.browseForFolder = [&](const QString&) { return dir.filePath("autre"); };
        dialog.show();
        dialog.cmdstrFolderName_Click();
        QTest::keyClicks(dialog.titleBox(), " bis");
        // The project follows each key typed, without waiting for a validation: "Visite" is
        // already "Visite bis" here.
        EXPECT_EQ(project.strTitre, title + " bis");
        // The settings key is written as soon as the folder is chosen too.
        EXPECT_EQ(shell::ReadIni("Module1", "FolderName"), dir.filePath("autre"));

        messages.answers = {c.answer};
        dialog.mnuQuit_Click();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous annuler les modifications ?");
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNo);
        EXPECT_EQ(project.strTitre, c.restored ? title : title + " bis");
        EXPECT_EQ(project.strFolderName, c.restored ? folder : dir.filePath("autre"));
        // The key must agree with the project after either answer: the first folder after Yes,
        // "autre" after No.
        EXPECT_EQ(shell::ReadIni("Module1", "FolderName"), project.strFolderName);
        EXPECT_TRUE(shell::appState().SkipParametersCancelQuestion);
    }
}

// The first block uses the empty project, where a missing working folder stops the validation; the
// second uses a filled one, which reaches the summary.
TEST_F(CT_ParamTest, ValiderShowsTheMissingSettingOrTheSummary) {
    {
        CT_Param dialog(*window);
        // The spy has to exist before the click, or a marker shown at once would be missed.
        QSignalSpy markers(&window->conditionBlinker(), &ConditionBlinker::markerVisible);
        dialog.show();
        // Starts away from the first tab, so that index 0 below proves the dialog moved to the tab
        // of the missing setting.
        dialog.tabs()->setCurrentIndex(3);
        dialog.mnuValider_Click();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, "Le dossier de travail n'est pas défini.");
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        // wait() sees only signals emitted after it starts, so one that has already arrived is
        // counted first. The 30 seconds are an upper limit, not a delay.
        EXPECT_TRUE(markers.count() > 0 || markers.wait(30000));
        EXPECT_EQ(markers.first().at(0).toInt(), 0);
        EXPECT_FALSE(dialog.summary()->isVisible());
        dialog.hide();
    }
    fill();
    // Drops the message of the first block; the check below expects none from this dialog.
    messages.messages.clear();
    CT_Param dialog(*window);
    dialog.show();
    const QString out = vellumo::testing::outputDir("editor");
    const char* names[] = {"projet", "pageweb", "titre", "infobulles", "textes"};
    // The names follow the order of the tabs, so a tab added or moved needs the same change in the
    // list.
    for (int tab = 0; tab < 5; ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        EXPECT_TRUE(dialog.grab().save(out + "/ct_param_" + names[tab] + ".png"));
    }
    dialog.mnuValider_Click();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(dialog.summary()->isVisible());
    EXPECT_EQ(dialog.summaryValue(0)->text(), project.strFolderName);
    EXPECT_EQ(dialog.summaryValue(3)->text(), "Aucune");
    EXPECT_EQ(dialog.summaryValue(4)->text(), "Aucune");
    EXPECT_TRUE(dialog.grab().save(out + "/ct_param_summary.png"));
    // Cancelling here closes the summary and goes back to the parameters; it does not ask the
    // cancel question.
    dialog.cmdCancel_Click();
    EXPECT_FALSE(dialog.summary()->isVisible());
}

// The dialog closes whether or not the save goes through; only Saved tells the two apart.
TEST_F(CT_ParamTest, OkAfterAChangeOffersTheSaveAndClearsSaved) {
    struct Case {
        const char* answer; // "" cancels the save dialog
        bool saved;
    } const cases[] = {{"visite.vpb", true}, {"", false}};
    fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString target = dir.filePath(QStringLiteral("visite/") + c.answer);
        // An empty list leaves the save dialog without a file, as if it had been cancelled. The
        // target computed for that case is then not used.
        io.saveAnswers = QString(c.answer).isEmpty() ? QStringList() : QStringList{target};
        window->editor().setProjectIoServices(io.services());
        // Starts from true, so that false after the cancelled save can only come from this
        // dialog's change.
        project.Saved = true;
        CT_Param dialog(*window);
        dialog.show();
        // The second case types over the result of the first: "Visite!" becomes "Visite!!". The
        // expected title is therefore read from the project and not written out.
        QTest::keyClicks(dialog.titleBox(), "!");
        const QString title = project.strTitre;
        dialog.mnuValider_Click();
        dialog.cmdValidation_Click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(project.Saved, c.saved);
        if (!c.saved) continue;
        // Read into a separate project, so the title is proved to be in the file and not just in
        // memory.
        PresentationProject reread;
        ASSERT_TRUE(CT_Declarations::LoadProject(reread, target));
        EXPECT_EQ(reread.strTitre, title);
    }
}

TEST_F(CT_ParamTest, LoadingAProjectFromTheDialogShowsItAndKeepsTheDialogOpen) {
    fill();
    project.strTitre = "Visite du port";
    const QString file = dir.filePath("visite/port.vpb");
    io.saveAnswers = {file};
    window->editor().setProjectIoServices(io.services());
    // Writes the file that the dialog will load, then empties the project. What appears later can
    // then only come from the file.
    ASSERT_EQ(SaveProject(project, 0, window->editor().projectIoServices()).outcome, SaveOutcome::Saved);
    CT_Declarations::ResetProject(project);
    ASSERT_TRUE(project.strFolderName.isEmpty());

    io.openAnswers = {file};
    window->editor().setProjectIoServices(io.services());
    CT_Param dialog(*window);
    dialog.show();
    EXPECT_FALSE(dialog.titleBox()->isEnabled()); // nothing to edit without a working folder
    auto* load = dialog.menu()->findChild<QAction*>("mnuLoad");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->shortcut(), QKeySequence("Ctrl+L"));
    // Triggering the action takes the same route as the menu entry or its shortcut.
    load->trigger();
    EXPECT_EQ(io.openCalls, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(project.strTitre, "Visite du port");
    // The open dialog refreshes its own fields from the loaded project, and the title can be
    // edited again now that there is a working folder.
    EXPECT_EQ(dialog.titleBox()->text(), "Visite du port");
    EXPECT_TRUE(dialog.titleBox()->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtstrFolderName")->text(), dir.filePath("visite"));
    dialog.hide();
}

// Two long tasks are watched through the progress bar's signal: importing a picture, then "Ok"
// with its save. Panel and tab states are recorded at the moment of each step, since they are back
// to normal when the calls return.
TEST_F(CT_ParamTest, WaitPanelFollowsTheWorkAndIsGoneBeforeAnyQuestion) {
    fill();
    const QString source = dir.filePath("Photo.PNG");
    ASSERT_TRUE(vellumo::testing::FixturePicture(400, 300).save(source, "PNG"));
    io.openAnswers = {source};
    io.saveAnswers = {dir.filePath("visite/visite.vpb")};
    ProjectIoServices services = io.services();
    CT_Param dialog(*window);
    // Starts true, so the final false proves both that the save dialog was reached and that the
    // panel was hidden by then.
    bool panelAtSave = true;
    // A copy of the scripted answer, taken before the member is replaced; calling
    // services.saveDialog from inside the new function would call itself.
    const auto ask = services.saveDialog;
    services.saveDialog = [&](const QString& a, const QString& b, const QString& c, const QString& d,
                              const QString& e, const QString& f) {
        panelAtSave = dialog.waitPanel()->isVisible();
        return ask(a, b, c, d, e, f);
    };
    window->editor().setProjectIoServices(services);
    // A child counts as visible only when its parents are shown, so the window has to be up before
    // its panel can be checked.
    window->show();
    dialog.show();
    auto* windowPanel = window->findChild<QFrame*>("PicPatientez");
    ASSERT_NE(windowPanel, nullptr);

    // Each step seen: the share shown, whether the panels were up and the tabs locked.
    struct Seen {
        int percent;
        bool panel, windowPanel, tabsEnabled;
    };
    std::vector<Seen> seen;
    // valueChanged is emitted only when the value differs, so repeated steps with the same share
    // are not recorded. The panels must be up and the tabs locked before the bar first moves.
    QObject::connect(dialog.waitBar(), &QProgressBar::valueChanged, [&](int percent) {
        seen.push_back(
            {percent, dialog.waitPanel()->isVisible(), windowPanel->isVisible(), dialog.tabs()->isEnabled()});
        // Taken only if the bar stops at exactly 50; the picture is for looking at and is not
        // checked.
        if (percent == 50) dialog.grab().save(vellumo::testing::outputDir("editor") + "/ct_param_wait.png");
    });
    dialog.cmdOrigImageFile_Click();
    // At least ten steps, so the bar is known to follow the work instead of jumping to the end.
    ASSERT_GE(seen.size(), 10u);
    EXPECT_GE(seen.back().percent, 99);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.panel && s.windowPanel && !s.tabsEnabled) << s.percent;
    }
    // The share shown must not go backwards during one task.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(),
                               [](const Seen& a, const Seen& b) { return a.percent < b.percent; }));
    EXPECT_FALSE(dialog.waitPanel()->isVisible());
    EXPECT_FALSE(windowPanel->isVisible());
    EXPECT_TRUE(dialog.tabs()->isEnabled());
    // The picture is taken into the project as a bitmap under its base name: "Photo.PNG" gives
    // "Photo.bmp", at the full 400 by 300.
    EXPECT_EQ(project.ImageFile, "Photo.bmp");
    EXPECT_EQ(window->editor().workImage().size(), QSize(400, 300));

    // "Ok": the panel runs over the folders and copies and is gone when the save asks.
    seen.clear();
    dialog.mnuValider_Click();
    dialog.cmdValidation_Click();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().panel && !seen.front().tabsEnabled);
    EXPECT_EQ(seen.back().percent, 100);
    EXPECT_FALSE(panelAtSave);
    EXPECT_TRUE(QFile::exists(dir.filePath("visite/visite.vpb")));
    EXPECT_FALSE(window->findChild<QLabel*>("Label2")->isVisible());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CT_ParamTest, KeyboardMenuPicturesAndPlacement) {
    fill();
    // A known place away from the screen's corner, so that centring on the window can be measured.
    window->setGeometry(100, 80, 1000, 700);
    window->show();
    CT_Param dialog(*window);
    int folderAsked = 0;
    // Counts the requests and returns an empty folder, which is a cancelled choice.
    dialog.browseForFolder = [&](const QString&) {
        ++folderAsked;
        return QString();
    };
    dialog.show();
    // Halving odd sizes rounds each centre to a whole pixel, hence the tolerance of 2 in all.
    EXPECT_LE((dialog.frameGeometry().center() - window->frameGeometry().center()).manhattanLength(), 2);

    // Enter in a text box presses no "Parcourir"; Escape asks the cancel question.
    dialog.tabs()->setCurrentIndex(1);
    dialog.titleBox()->setFocus();
    // Gives Escape something to cancel; the question below depends on a change.
    QTest::keyClicks(dialog.titleBox(), "!");
    QTest::keyClick(dialog.titleBox(), Qt::Key_Return);
    // In a QDialog, Enter can press an auto-default button even when the focus is in a text box;
    // this count shows that it does not here.
    EXPECT_EQ(folderAsked, 0);
    EXPECT_TRUE(dialog.isVisible());
    messages.answers = {shell::AnswerYes};
    QTest::keyClick(dialog.titleBox(), Qt::Key_Escape);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous annuler les modifications ?");
    // Yes to the question undoes the "!" typed above.
    EXPECT_EQ(project.strTitre, "Visite");
    EXPECT_FALSE(dialog.isVisible());

    // The file menu's pictures, matched on the captions' beginnings.
    const struct {
        const char* action;
        int picture; // -1: none
    } pictures[] = {{"mnuLoad", 0}, {"mnuSaveAuto", 1}, {"mnuSave", 17}, {"mnuReinit", 4}, {"mnuQuit", -1}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.action);
        const QIcon icon = dialog.menu()->findChild<QAction*>(p.action)->icon();
        // The -1 must be tested first, as it is not a picture index. For the others, equal cache
        // keys mean the action carries the stock's own icon and not merely a similar one.
        if (p.picture < 0)
            EXPECT_TRUE(icon.isNull());
        else
            EXPECT_EQ(icon.cacheKey(), shell::Util_Stock::instance().PicMenu(p.picture).cacheKey());
    }
}

// Works on the empty project without fill(), since the defaults themselves are what is checked.
TEST_F(CT_ParamTest, ShowsThePageFileOneTitleAndCentredTooltips) {
    CT_Param dialog(*window);
    // A new project: the page file with its extension, and the description of
    // the page is the title shown on it.
    EXPECT_EQ(dialog.pageNameBox()->text(), "page.htm");
    EXPECT_EQ(dialog.displayedTitleBox()->text(), "Page Web interactive");
    EXPECT_EQ(project.strAffiche, "Page Web interactive");
    EXPECT_EQ(project.strContent, project.strAffiche);

    // A placement the list does not know shows no choice.
    auto* placement = dialog.findChild<QComboBox*>("cmbTitelPlacement");
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->currentText(), "centré");
    // Changed behind the dialog's back; refreshEditor() is what brings the open dialog up to date.
    project.TitelPlacement = "milieu";
    window->editor().refreshEditor();
    EXPECT_EQ(placement->currentIndex(), -1);
    EXPECT_EQ(placement->currentText(), "");
    // Showing no choice must not write an empty placement back: the unknown value stays in the
    // project.
    EXPECT_EQ(project.TitelPlacement, "milieu");

    // The labels' and buttons' balloons keep their centring marker.
    for (const QString& name : ParameterTooltipControls()) {
        // Every name in the list has to exist as a widget in the dialog, so renaming a control
        // means changing the list too.
        auto* control = dialog.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->toolTip(), ParameterTooltip(name));
        // Parsed from the tooltip as set on the control, so the marker must still be in the text
        // and not be stripped when it is assigned.
        EXPECT_EQ(shell::ParseBalloonMarker(control->toolTip()).alignment, Qt::AlignHCenter);
    }
}

// Texts of a received project that read as markup (the titles, the
// reference picture's path): every tab of the dialog shows them as written,
// and none draws the picture they name.
TEST_F(CT_ParamTest, ProjectTextsAreShownAsWrittenNeverAsMarkup) {
    // The picture has a colour the helper can recognise in a screenshot, so drawing it anywhere in
    // the dialog gives it away.
    const QString secret = dir.filePath("prive.png");
    ASSERT_TRUE(vellumo::testing::WriteSecretPicture(secret));
    // A QLabel left on automatic format would take this for rich text and load the file.
    const QString markup = "<img src=\"" + secret + "\">";
    fill();
    project.strTitre = markup;
    project.strAffiche = markup;
    project.OrigImageFile = markup;
    CT_Param dialog(*window);
    // grab() draws the dialog without showing it, but only the current tab appears, so each one is
    // selected in turn.
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        EXPECT_FALSE(vellumo::testing::ShowsSecretColour(dialog.grab().toImage())) << tab;
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().contains("<img")) {
            // Checks the cause as well as the picture: a label holding the tag must be set to
            // plain text, even where the image would not have been visible.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
}

TEST_F(CT_ParamTest, ZoneTextPreviewFollowsTheMode) {
    fill();
    // Six hex digits in red, green, blue order: "00C0FF" is the colour 0x00, 0xC0, 0xFF counted in
    // the drawn sample below.
    project.FonBulle = "00C0FF";
    project.BaloonTextColor = "000080";
    CT_Param dialog(*window);
    dialog.show();
    dialog.tabs()->setCurrentIndex(4);
    const char* names[] = {"bulle", "gauche", "droite"};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // findChildren returns the buttons in child order, so the index is the mode only while
        // they are created as tooltip, left, right and are the dialog's only radio buttons.
        dialog.findChildren<QRadioButton*>()[mode]->click();
        // geometry() is in the parent's coordinates; the comparisons below hold as long as frame,
        // picture and text share one parent.
        const QRect frame = dialog.previewFrame()->geometry();
        const QRect picture = dialog.previewPicture()->geometry();
        const QRect text = dialog.previewText()->geometry();
        EXPECT_TRUE(frame.contains(picture) && frame.contains(text));
        if (mode == 0) {
            EXPECT_TRUE(text.intersects(picture)); // a tooltip over the picture
        } else if (mode == 1) {
            // Strictly left: the last column of the text lies before the first of the picture, so
            // the two do not overlap. The right-hand mode mirrors this.
            EXPECT_LT(text.right(), picture.left());
        } else {
            EXPECT_GT(text.left(), picture.right());
        }
        // The sample text wears the tooltip colours, as drawn.
        const QImage drawn = dialog.previewText()->grab().toImage();
        int background = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                background += drawn.pixelColor(x, y) == QColor(0x00, 0xC0, 0xFF);
        // The letters and their smoothed edges cover part of the background, so a third of the
        // area in the exact colour is enough.
        EXPECT_GT(background, drawn.width() * drawn.height() / 3);
        dialog.grab().save(vellumo::testing::outputDir("editor") + "/ct_param_textes_" + names[mode] +
                           ".png");
    }
    EXPECT_TRUE(dialog.findChildren<QRadioButton*>()[2]->isChecked());
}

// From an empty project: the parameters command, a working folder and a
// reference picture chosen, the titles typed, "Valider" and "Ok" pressed, then
// the page made from the window.
TEST_F(CT_ParamTest, NewProjectFromNothingToThePage) {
    ASSERT_TRUE(shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)).loaded); // the page's PNG
    window->show();
    // Not created here, and with a space in its name; the files read at the end show that the run
    // made it.
    const QString folder = dir.filePath("Mon port");
    const QString source = dir.filePath("Port.jpg");
    ASSERT_TRUE(vellumo::testing::FixturePicture(300, 200).save(source, "JPG"));
    io.openAnswers = {source};
    io.saveAnswers = {folder + "/port.vpb"};
    window->editor().setProjectIoServices(io.services());
    // Set on the last line of the timer's function. A failed ASSERT leaves only that function, so
    // this flag tells the test body whether all steps were reached.
    bool driven = false;
    // Armed before run(), which blocks in the dialog's loop until "Ok" closes it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CT_Param*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->browseForFolder = [&](const QString&) { return folder; };
        // The folder comes first, because the fields stay disabled without a working folder. Real
        // clicks also check that the buttons are connected.
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdstrFolderName"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOrigImageFile"), Qt::LeftButton);
        dialog->tabs()->setCurrentIndex(1);
        dialog->pageNameBox()->selectAll();
        QTest::keyClicks(dialog->pageNameBox(), "port.html");
        dialog->titleBox()->selectAll();
        QTest::keyClicks(dialog->titleBox(), "Le port");
        dialog->tabs()->setCurrentIndex(2);
        dialog->displayedTitleBox()->selectAll();
        QTest::keyClicks(dialog->displayedTitleBox(), "Le vieux port");
        dialog->mnuValider_Click();
        // "Ok" belongs to the summary, so it must be up before the button is clicked.
        ASSERT_TRUE(dialog->summary()->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdValidation"), Qt::LeftButton);
        driven = true;
    });
    window->editor().run(EditorCommand::Parameters);
    ASSERT_TRUE(driven);
    // The text after << is evaluated only when the check fails, so messages[0] is not read from an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
    // The page name is normalised: "port.html" was typed, and the project holds "port.htm" in the
    // working folder.
    EXPECT_EQ(project.PageWeb, folder + "/port.htm");
    EXPECT_EQ(window->editor().workImage().size(), QSize(300, 200));
    PresentationProject saved;
    ASSERT_TRUE(CT_Declarations::LoadProject(saved, folder + "/port.vpb"));
    EXPECT_EQ(saved.strAffiche, "Le vieux port");

    messages.answers = {shell::AnswerNo}; // do not start the browser
    window->editor().run(EditorCommand::CreatePage);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains("a été créée"))
        << messages.messages[0].prompt.toStdString();
    QFile page(folder + "/html/port.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("<title>Le port</title>"));
    EXPECT_TRUE(html.contains("Le vieux port"));
    // The page goes to html and its picture to img, both under the working folder; Port.jpg has
    // become Port.bmp without any change of size.
    EXPECT_EQ(QImageReader(folder + "/img/Port.bmp").read().size(), QSize(300, 200));
}

// "Aide" opens the introduction over the modal dialog, modal itself, where
// the author can read and close it; the dialog is still open behind it.
TEST_F(CT_ParamTest, HelpOpensTheIntroductionOverTheDialog) {
    window->show();
    QString over;
    bool dialogOpenBehind = false;
    // Three timers are nested, one for each loop: the first runs in the parameters dialog's loop,
    // the second in that of the window opened by mnuAide_Click, and the third closes the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CT_Param*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Queued before mnuAide_Click, which does not return until the introduction is closed.
        QTimer::singleShot(0, [&, dialog] {
            QWidget* top = QApplication::activeModalWidget();
            over = top ? QString::fromLatin1(top->metaObject()->className()) : QString();
            dialogOpenBehind = dialog->isVisible();
            // Closing the introduction lets mnuAide_Click return. The dialog itself is left out,
            // in case nothing opened over it.
            if (top && top != dialog) top->close();
            // With the dialog as its context, the timer is dropped if the dialog is destroyed
            // first.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        dialog->mnuAide_Click();
        // Ends the dialog here if it is still the active one, so that run() can return.
        if (QApplication::activeModalWidget() == dialog) dialog->reject();
    });
    // Ready for the cancel question, should rejecting the dialog ask it.
    messages.answers = {shell::AnswerYes};
    window->editor().run(EditorCommand::Parameters);
    EXPECT_EQ(over, "vellumo::shell::A_Infos");
    EXPECT_TRUE(dialogOpenBehind);
}

// A working folder or page name the project file cannot store is refused in
// the window as it is chosen: the author is told, and the project keeps the
// folder and page it had.
TEST_F(CT_ParamTest, NamesTheProjectFileCannotStoreAreRefusedWhenChosen) {
    fill();
    const QString folder = project.strFolderName, page = project.PageWeb;
    CT_Param dialog(*window);
    dialog.browseForFolder = [&](const QString&) { return dir.filePath("Łódź"); };
    dialog.show();
    // The refusal comes at the choice itself, before any validation or save.
    dialog.cmdstrFolderName_Click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Le dossier de travail :\r\n" + dir.filePath("Łódź")))
        << qPrintable(messages.messages[0].prompt);
    EXPECT_EQ(project.strFolderName, folder);

    messages.messages.clear();
    dialog.tabs()->setCurrentIndex(1);
    // With the whole name selected, the typed letter replaces it, so the refused name in the
    // message is "Ł" alone.
    dialog.pageNameBox()->selectAll();
    // QTest::keyClicks passes characters through Latin-1, which has no "Ł", so the event is built
    // by hand with its text. sendEvent delivers it at once and does not take ownership, so it can
    // live on the stack.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ł"));
    QApplication::sendEvent(dialog.pageNameBox(), &letter);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Le nom de la page Web :\r\nŁ\r\n"));
    EXPECT_EQ(project.PageWeb, page);
    // The box is put back as well as the project, so the two still agree after the refusal.
    EXPECT_EQ(dialog.pageNameBox()->text(), PageNameOf(page));
    dialog.hide();
}
