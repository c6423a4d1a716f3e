// The lists of the presentation window driven as the author does: mouse,
// keys, the pop-up menus and the merge panel, with the screenshots
// reviewers look at.

#include "editorfixture.h"
#include "testutil.h"

#include "presentation/editor/listcommands.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/project/ct_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

// Gives each test a saved project of five zones and three points on a 480x320 picture, in a
// temporary folder of its own, with message boxes answered from a script.
class CT_MainListsTest : public ::testing::Test {
protected:
    // The application state is shared by the whole process, so it is reset first and the startup
    // path is set after that. A window built later opens this project; if the file can't be
    // written, the test body does not run.
    void SetUp() override {
        shell::appState() = shell::AppState{};
        vellumo::testing::MakeFixtureProject(source, dir.filePath("visite"), 480, 320, 5, 3);
        projectFile = dir.filePath("visite/visite.vpb");
        ASSERT_TRUE(CT_Declarations::WriteProjectFile(source, projectFile).ok);
        shell::appState().StartupProjectPath = projectFile;
    }
    // The point is in the coordinates of the list's viewport, so clicks have to be sent to
    // list->viewport() and not to the list.
    static QPoint rowCentre(QListWidget* list, int row) {
        return list->visualItemRect(list->item(row)).center();
    }
    // Chooses the entry named `name` of the pop-up menu as soon as it shows.
    static void chooseInPopup(const QString& name) {
        // Call this before the right click: the tests look at the result as soon as the click
        // returns, so the entry has to be chosen while the menu is still up. The name is captured
        // by copy because the timer fires after this function has returned.
        QTimer::singleShot(50, [name] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->objectName() == name) {
                    // Return triggers the menu's active entry, so the entry is made active first.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            // No entry has that name: the menu is closed so that it does not stay open, and the
            // checks after the click then fail.
            menu->close();
        });
    }

    shell::ScriptedMessages messages;
    // Holds the address of messages, so it is declared after it and destroyed before it.
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    PresentationProject source;
    QString projectFile;
};

} // namespace

TEST_F(CT_MainListsTest, SelectWithTheMouseMoveWithTheKeysMergeInThePanel) {
    PresentationProject project;
    CT_Main window(project);
    // The window lives on the stack and is closed at the end of the test; Qt must not delete it
    // then.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QListWidget* zones = window.zoneList();
    ASSERT_EQ(zones->count(), 5);
    const std::vector<EditorCommand> six{EditorCommand::EditTitle,   EditorCommand::EditText,
                                         EditorCommand::CutOut,      EditorCommand::EditOutline,
                                         EditorCommand::AttachMedia, EditorCommand::MergeZones};
    // The states come in the order of six: title, text, cut-out, outline, media, merge. The
    // expected vectors below rely on that order.
    auto enabled = [&] {
        std::vector<bool> states;
        for (EditorCommand command : six)
            states.push_back(window.action(command)->isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));

    // A double click on a zone selects it: vertices, picture, six pairs.
    QTest::mouseClick(zones->viewport(), Qt::LeftButton, {}, rowCentre(zones, 1));
    QTest::mouseDClick(zones->viewport(), Qt::LeftButton, {}, rowCentre(zones, 1));
    const Selection& selection = window.editor().selection();
    EXPECT_TRUE(selection.zoneSelected);
    EXPECT_EQ(selection.pictureFile, "Zone 2.png");
    // Zone 2 is the rectangle from (80,20) to (130,90): four corners, without the first one
    // repeated at the end.
    EXPECT_EQ(project.TraceX, QStringList({"80", "130", "130", "80"}));
    EXPECT_EQ(project.TraceY, QStringList({"20", "20", "90", "90"}));
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
    EXPECT_EQ(window.statusPanel(8)->text(), "Modification de la zone : Zone 2");
    QListWidget* points = window.pointList();
    QTest::mouseDClick(points->viewport(), Qt::LeftButton, {}, rowCentre(points, 2));
    window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_lists_point_selected.png");
    // A selected point leaves only the title and text commands enabled; the other four need a
    // zone.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(window.statusPanel(8)->text(), "Modification du point : Point 3");

    zones->setFocus();
    zones->setCurrentRow(1);
    // Return selects the current row as a double click does, and the zone takes over from the
    // point selected before.
    QTest::keyClick(zones, Qt::Key_Return);
    EXPECT_TRUE(window.editor().zoneSelected());
    window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_lists_zone_selected.png");
    // The arrow moves the row: the selection of zone 2 ends there.
    QTest::keyClick(zones, Qt::Key_Down);
    EXPECT_EQ(zones->currentRow(), 2);
    EXPECT_FALSE(window.editor().zoneSelected());
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));

    // The merge panel from the pop-up of zone 3 (it selects the zone first).
    chooseInPopup("Merge");
    QTest::mouseClick(zones->viewport(), Qt::RightButton, {}, rowCentre(zones, 2));
    auto* panel = window.findChild<QFrame*>("FondFusion");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* combo = panel->findChild<QComboBox*>("Combo");
    auto* valid = panel->findChild<QToolButton*>("ImgValid");
    EXPECT_FALSE(combo->isEditable());
    // The zone being merged is left out of the choice: Zones 1, 2, 4 and 5 remain, so index 2 is
    // Zone 4 although its row in the list is 3.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(2), "Zone 4");
    EXPECT_FALSE(valid->isEnabled());
    combo->setCurrentIndex(2);
    EXPECT_TRUE(valid->isEnabled());
    EXPECT_EQ(panel->findChild<QLabel*>("Label4")->text(), "Zone 3");
    EXPECT_EQ(panel->findChild<QLabel*>("Label9")->text(), "Zone 4");
    window.grab().save(vellumo::testing::outputDir("editor") + "/ct_main_merge_panel.png");
    // Read before the merge, because Zone 4 then leaves the list and Zone 5 moves from index 4 to
    // 3. The comparison below shows that its outline moved with its title.
    const QString zone5Outline = project.Zones[4].Outline;
    QTest::mouseClick(valid, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(zones->count(), 4);
    EXPECT_EQ(zones->item(3)->text(), "Zone 5");
    EXPECT_EQ(project.Zones[3].Outline, zone5Outline);
    EXPECT_EQ(project.Zones[2].Outline,
              "140,20,190,20,190,90,140,90,140,20,200,20,250,20,250,90,200,90,140,20");

    // Delete from the pop-up, after the question; closing then asks to save.
    zones->setCurrentRow(0);
    // The answer has to be in place before the click, as the question is asked while the menu
    // entry is being carried out.
    messages.answers = {shell::AnswerYes};
    chooseInPopup("Delete");
    QTest::mouseClick(zones->viewport(), Qt::RightButton, {}, rowCentre(zones, 0));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().prompt, "Voulez-vous supprimer la zone \"Zone 1\" ?");
    EXPECT_EQ(zones->count(), 3);
    // The deletion leaves no row current, rather than passing to the zone that moved up.
    EXPECT_EQ(zones->currentRow(), -1);
    messages.answers = {shell::AnswerNo};
    // The merge and the deletion left the project unsaved, so closing asks first; "Non" lets the
    // window close without saving.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(messages.messages.back().prompt, "Souhaitez-vous enregistrer le projet ?");
}
