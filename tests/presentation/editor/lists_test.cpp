// The zone and point lists without a window: the selection, the zone and
// point commands, the zone order and the zone merge, checked on the project
// tables against expectations built independently from copies of the rows.

#include "presentation/editor/listcommands.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/zonemerge.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

PresentationZone MakeZone(int i) {
    const QString n = QString::number(i);
    return {"Zone " + n, QStringLiteral("%1,1,%1,9,%2,9,%1,1").arg(i * 10).arg(i * 10 + 5),
            "zone" + n + ".png", "{\\rtf1 texte " + n + "}", "son" + n + ".mp3"};
}

std::vector<PresentationZone> Rows(const ZoneTable& table) {
    return table.rows();
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        project.ImageFile = "reference.bmp";
    }
    void zones(int count) {
        for (int i = 0; i < count; ++i)
            project.Zones.append(MakeZone(i));
        project.Saved = true;
    }
    void points(int count) {
        for (int i = 0; i < count; ++i)
            project.Points.append({"P" + QString::number(i), QString::number(10 + i), QString::number(20 + i),
                                   "t" + QString::number(i)});
        project.Saved = true;
    }

    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    PresentationProject project;
    PresentationEditor editor{project};
    ListCommands lists{editor};
};

} // namespace

// A double click (or Enter) on a zone selects it with its vertices and its
// picture and enables the six command pairs; a point enables title and text
// only, and ends the zone's selection.
TEST_F(ListsTest, SelectingAZoneOrAPoint) {
    zones(2);
    points(1);
    project.Zones[1].Outline = "1,2,3,4,5,6,1,2";
    editor.setCurrentZoneRow(1);
    lists.keyPressed(ObjectList::Zones, Qt::Key_Return);
    const Selection& s = editor.selection();
    EXPECT_TRUE(s.zoneSelected);
    EXPECT_EQ(s.zoneRow, 1);
    EXPECT_EQ(s.pictureFile, "zone1.png");
    EXPECT_EQ(project.TraceX, QStringList({"1", "3", "5"}));
    EXPECT_EQ(project.TraceY, QStringList({"2", "4", "6"}));
    EXPECT_EQ(s.enabled, (SelectionCommands{true, true, true, true, true, true}));
    EXPECT_TRUE(editor.commandStates().zoneCommands);
    EXPECT_EQ(editor.modeText(), "Modification de la zone : Zone 1");

    editor.setCurrentPointRow(0);
    lists.mousePressed(ObjectList::Points, Qt::LeftButton);
    lists.doubleClicked(ObjectList::Points);
    EXPECT_FALSE(s.zoneSelected);
    EXPECT_TRUE(s.pointSelected);
    EXPECT_TRUE(project.TraceX.isEmpty());
    EXPECT_EQ(s.enabled, (SelectionCommands{true, true, false, false, false, false}));
    EXPECT_EQ(editor.modeText(), "Modification du point : P0");

    // A right click opens the pop-up only on a current row; Delete without
    // one asks nothing.
    EXPECT_TRUE(lists.mousePressed(ObjectList::Zones, Qt::RightButton));
    editor.setCurrentZoneRow(-1);
    EXPECT_FALSE(lists.mousePressed(ObjectList::Zones, Qt::RightButton));
    lists.keyPressed(ObjectList::Zones, Qt::Key_Delete);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(project.Zones.size(), 2);
}

// Moving the current row away from the selected zone ends the selection: no
// command stores the first zone's picture into the second.
TEST_F(ListsTest, ANewCurrentRowEndsTheSelection) {
    zones(3);
    std::vector<int> editedZones;
    lists.setZonePictureEditor([&](int zone) {
        editedZones.push_back(zone);
        return project.Zones[zone].Picture; // left without saving
    });
    editor.setCurrentZoneRow(0);
    lists.doubleClicked(ObjectList::Zones);
    ASSERT_TRUE(editor.zoneSelected());
    lists.keyPressed(ObjectList::Zones, Qt::Key_Down); // the key comes first
    editor.setCurrentZoneRow(1);                       // then the list moves
    EXPECT_FALSE(editor.zoneSelected());
    EXPECT_FALSE(editor.commandStates().zoneCommands);
    EXPECT_TRUE(editor.selection().pictureFile.isEmpty());
    EXPECT_TRUE(project.TraceX.isEmpty());

    editor.run(EditorCommand::CutOut);
    EXPECT_EQ(editedZones, std::vector<int>{1});
    EXPECT_EQ(project.Zones[1].Picture, "zone1.png");
    EXPECT_EQ(project.Zones[0].Picture, "zone0.png");
    EXPECT_TRUE(project.Saved);
}

// Deleting a zone moves every later zone up with its five fields; the list
// has no current row and the project asks to be saved.
TEST_F(ListsTest, DeleteZoneShiftsAllFields) {
    struct Case {
        int count;
        int row;
    };
    for (const Case& c : {Case{5, 2}, Case{51, 0}, Case{51, 50}}) {
        project.Zones.clear();
        zones(c.count);
        messages.messages.clear();
        std::vector<PresentationZone> expected = Rows(project.Zones);
        expected.erase(expected.begin() + c.row);
        editor.setCurrentZoneRow(c.row);
        lists.doubleClicked(ObjectList::Zones);

        messages.answers = {shell::AnswerNo};
        lists.keyPressed(ObjectList::Zones, Qt::Key_Delete);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt,
                  QStringLiteral("Voulez-vous supprimer la zone \"Zone %1\" ?").arg(c.row));
        EXPECT_EQ(project.Zones.size(), c.count);
        EXPECT_TRUE(project.Saved);

        messages.answers = {shell::AnswerYes};
        editor.run(EditorCommand::DeleteZone);
        EXPECT_EQ(Rows(project.Zones), expected) << c.count << " " << c.row;
        EXPECT_EQ(editor.currentZoneRow(), -1);
        EXPECT_FALSE(editor.zoneSelected());
        EXPECT_FALSE(project.Saved);
    }
}

TEST_F(ListsTest, DeletePointKeepsNamesPositionsAndTextsTogether) {
    points(3);
    editor.setCurrentPointRow(0);
    lists.doubleClicked(ObjectList::Points);
    messages.answers = {shell::AnswerYes};
    lists.popupChosen(ObjectList::Points, ListPopupEntry::Delete);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Voulez-vous supprimer le point \"P0\" ?");
    ASSERT_EQ(project.Points.size(), 2);
    EXPECT_EQ(project.Points[0], (PresentationPoint{"P1", "11", "21", "t1"}));
    EXPECT_EQ(project.Points[1], (PresentationPoint{"P2", "12", "22", "t2"}));
    EXPECT_FALSE(editor.pointSelected());
    EXPECT_FALSE(project.Saved);
}

TEST_F(ListsTest, MoveZoneSwapsWithItsNeighbour) {
    zones(3);
    editor.setCurrentZoneRow(0);
    lists.doubleClicked(ObjectList::Zones);
    const PresentationZone first = project.Zones[0], second = project.Zones[1];
    editor.run(EditorCommand::ZoneDown);
    EXPECT_EQ(project.Zones[0], second);
    EXPECT_EQ(project.Zones[1], first);
    EXPECT_EQ(editor.currentZoneRow(), 1);
    EXPECT_FALSE(project.Saved);
    // The selection went with its zone.
    EXPECT_TRUE(editor.zoneSelected());
    EXPECT_EQ(editor.modeText(), "Modification de la zone : Zone 0");

    // At either end nothing moves.
    const std::vector<PresentationZone> before = Rows(project.Zones);
    editor.setCurrentZoneRow(2);
    editor.run(EditorCommand::ZoneDown);
    editor.setCurrentZoneRow(0);
    editor.run(EditorCommand::ZoneUp);
    EXPECT_EQ(Rows(project.Zones), before);
}

// Renaming: any accepted answer marks the project changed, the same name
// included; a name the zone creation would refuse is refused here too.
TEST_F(ListsTest, RetitleZoneAndPoint) {
    struct Case {
        QStringList answers;
        QString title; // afterwards
        int notices;   // refusals shown
        bool saved;    // afterwards
    };
    const QString cancel = shell::kPromptCancelled;
    const std::vector<Case> cases{
        {{"Zone 1"}, "Zone 1", 0, false},
        {{"Lac"}, "Lac", 0, false},
        {{""}, "Zone 1", 0, true},
        {{cancel}, "Zone 1", 0, true},
        {{"Zone 2", cancel}, "Zone 1", 1, true},    // another zone's title
        {{"reference", cancel}, "Zone 1", 1, true}, // the reference picture's name
        {{"../img", "~a", "Lac"}, "Lac", 2, false}, // not a file name, then a good one
    };
    for (const Case& c : cases) {
        project.Zones.clear();
        zones(3);
        messages.messages.clear();
        messages.prompts.clear();
        messages.promptAnswers.assign(c.answers.begin(), c.answers.end());
        editor.setCurrentZoneRow(1);
        lists.doubleClicked(ObjectList::Zones);
        editor.run(EditorCommand::EditTitle);
        EXPECT_EQ(project.Zones[1].Title, c.title) << c.answers.join('|').toStdString();
        EXPECT_EQ(int(messages.messages.size()), c.notices) << c.answers.join('|').toStdString();
        EXPECT_EQ(project.Saved, c.saved) << c.answers.join('|').toStdString();
        EXPECT_EQ(project.Zones[1].Picture, "zone1.png");
    }
    EXPECT_EQ(messages.prompts.value(0), "Nom de l'objet :");

    points(2);
    editor.setCurrentPointRow(1);
    lists.doubleClicked(ObjectList::Points);
    messages.promptAnswers = {"P1"};
    editor.run(EditorCommand::EditTitle);
    EXPECT_EQ(project.Points[1].Name, "P1");
    EXPECT_FALSE(project.Saved);
}

// "Editer le texte" from a pop-up opens the editor once, after the menu has
// returned; an abandoned edit stores the text without its line breaks.
TEST_F(ListsTest, PopupTextEditorOpensOnceAfterTheMenu) {
    points(2);
    project.Points[1].Text = "{\\rtf1 a\r\nb}";
    std::vector<QString> opened;
    editor.setTextEditor([&](const QString& name, const QString&) -> std::optional<QString> {
        opened.push_back(name);
        return std::nullopt;
    });
    lists.setTextDelay(5);
    editor.setCurrentPointRow(1);
    lists.popupChosen(ObjectList::Points, ListPopupEntry::EditText);
    EXPECT_TRUE(opened.empty());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(opened, std::vector<QString>{"P1"});
    EXPECT_TRUE(editor.pointSelected());
    EXPECT_EQ(project.Points[1].Text, "{\\rtf1 ab}");
}

TEST(ZoneMerge, JoinedOutline) {
    EXPECT_EQ(MergeOutlines("10,10,20,10,20,20,10,10", "30,30,40,30,40,40,30,30"),
              "10,10,20,10,20,20,10,10,30,30,40,30,40,40,30,30,10,10");
    EXPECT_EQ(MergeOutlines(",", "30,30,40,30,40,40,30,30"), "30,30,40,30,40,40,30,30");
    EXPECT_EQ(MergeOutlines(",", ","), ",");
    EXPECT_EQ(MergeLabel("Une zone au titre bien trop long"), "Une zone au titre bi");
}

// Five zones: the panel offers the others in order; "Valider" joins the
// outlines and removes the other zone with the shift of all its fields.
TEST_F(ListsTest, MergeRemovesTheOtherZone) {
    struct Case {
        int kept;
        int removed;
        int keptAfter;
    };
    for (const Case& c : {Case{1, 3, 1}, Case{3, 1, 2}, Case{0, 4, 0}}) {
        project.Zones.clear();
        zones(5);
        std::vector<PresentationZone> expected = Rows(project.Zones);
        expected[std::size_t(c.kept)].Outline =
            MergeOutlines(expected[std::size_t(c.kept)].Outline, expected[std::size_t(c.removed)].Outline);
        expected.erase(expected.begin() + c.removed);

        editor.setCurrentZoneRow(c.kept);
        lists.popupChosen(ObjectList::Zones, ListPopupEntry::Merge);
        ASSERT_TRUE(lists.mergeOpen());
        std::vector<int> offered;
        for (const MergeChoice& choice : lists.mergeChoices())
            offered.push_back(choice.zone);
        std::vector<int> others{0, 1, 2, 3, 4};
        others.erase(others.begin() + c.kept);
        EXPECT_EQ(offered, others);
        // The first other zone is chosen at opening, its title shown.
        EXPECT_EQ(lists.mergeChoice(), 0);
        EXPECT_TRUE(lists.canValidateMerge());
        EXPECT_EQ(lists.mergeKeptLabel(), QStringLiteral("Zone %1").arg(c.kept));
        EXPECT_EQ(lists.mergeRemovedLabel(), QStringLiteral("Zone %1").arg(others.front()));
        EXPECT_EQ(project.Zones.size(), 5);

        const int index = c.removed < c.kept ? c.removed : c.removed - 1;
        lists.chooseMerge(index);
        EXPECT_EQ(lists.mergeKeptLabel(), QStringLiteral("Zone %1").arg(c.kept));
        EXPECT_EQ(lists.mergeRemovedLabel(), QStringLiteral("Zone %1").arg(c.removed));
        EXPECT_TRUE(lists.validateMerge());
        EXPECT_EQ(Rows(project.Zones), expected);
        EXPECT_EQ(editor.currentZoneRow(), c.keptAfter);
        EXPECT_FALSE(lists.mergeOpen());
        EXPECT_FALSE(editor.zoneSelected());
        EXPECT_FALSE(project.Saved);
    }

    // With one zone, or after the selection ends, there is no panel.
    project.Zones.clear();
    zones(1);
    editor.setCurrentZoneRow(0);
    lists.doubleClicked(ObjectList::Zones);
    EXPECT_FALSE(lists.openMerge());
    project.Zones.append(MakeZone(7));
    ASSERT_TRUE(lists.openMerge());
    editor.clearSelection();
    EXPECT_FALSE(lists.mergeOpen());
}
