// Zone tracing and point placement on the canvas: the names a zone may take,
// the outline text, the whole creation with its questions and seams, the
// bounds of clicks and arrow moves, the point prompt and the table limits.

#include "editorfixture.h"

#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/zonecreation.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;
using shell::AnswerNo;
using shell::AnswerYes;
using shell::kPromptCancelled;
using shell::ScopedMessageService;
using shell::ScriptedMessages;

namespace {

// Drives a PresentationEditor with the mouse and key events the canvas would send, and checks the
// project tables, the trace and the messages that result. Dialogs are replaced by queues: each
// scenario loads the answers to questions and name prompts first, then sends the event that
// consumes them, so that order matters. The picture and outline steps of a zone's creation are
// replaced by recorders, which lets a scenario check which zone index reached them and with what
// flag. Two scenarios skip the fixture and check the name check and the outline text directly.
const QString kTooFew = QStringLiteral("Une zone doit comporter au moins 3 points.");
const QString kNoPointName = QStringLiteral("Il est impératif de saisir un nom pour ce point.");

// The fixture project has a 320 x 240 picture, two zones and three points, so a zone created here
// gets index 2 and a first new point index 3.
class ZoneCreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application state is global to the process; without this reset a scenario would
        // start from what the previous one left.
        shell::appState() = shell::AppState{};
        vellumo::testing::MakeFixtureProject(project, dir.path(), 320, 240, 2, 3);
        // Starts as saved, so that a later false can only come from the operation under test.
        project.Saved = true;
        editor.setWorkImage(vellumo::testing::FixturePicture(320, 240));
        // The first seam notes its call and returns whatever pictureOutcome holds at that moment,
        // so a scenario sets the outcome before it runs the command. The second only notes the
        // zone's index.
        creation.setSeams({[this](int zone, bool cutOutFirst) {
                               cutOuts.push_back({zone, cutOutFirst});
                               return pictureOutcome;
                           },
                           [this](int zone) { outlines.push_back(zone); }});
        editor.setTextEditor([this](const QString& name, const QString&) {
            textNames << name;
            // The line break inside this text is deliberate: zones and points are expected to
            // store it without the break, as "undeux".
            return std::optional<QString>(QStringLiteral("{\\rtf1 un\r\ndeux}"));
        });
    }
    // A left click as the canvas sends it: the release ends it.
    void click(int x, int y) { editor.canvasMouseRelease(QPointF(x, y), Qt::LeftButton, {}); }
    void moveTo(int x, int y) { editor.canvasMouseMove(QPointF(x, y), Qt::NoButton, {}); }
    void key(int key, const QString& text = {}) { editor.canvasKeyPress(key, text, {}); }
    bool shown(const QString& text) const {
        for (const auto& m : messages.messages)
            if (m.prompt == text) return true;
        return false;
    }
    // Joins the two parallel lists TraceX and TraceY into "x,y" strings; both must have the same
    // length, since the index runs over TraceX alone.
    QStringList vertices() const {
        QStringList out;
        for (qsizetype i = 0; i < project.TraceX.size(); ++i)
            out << project.TraceX[i] + u',' + project.TraceY[i];
        return out;
    }

    // Declaration order matters from here on: scope holds a pointer to messages, and editor and
    // creation are built on the members before them. Members are destroyed in reverse, so each one
    // goes before what it refers to.
    ScriptedMessages messages;
    ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    PresentationProject project;
    PresentationEditor editor{project};
    ZoneCreation creation{editor};
    ZonePictureOutcome pictureOutcome{false, QStringLiteral("Nouvelle.png")};
    std::vector<std::pair<int, bool>> cutOuts;
    std::vector<int> outlines;
    QStringList textNames;
};

} // namespace

TEST(ZoneNames, TitleTable) {
    PresentationProject p;
    p.ImageFile = "photo.png";
    // The dot in this title is what the "porte" and "porte.a" rows turn on: "porte" is refused as
    // taken although the titles differ, while "porte.a" itself is accepted.
    p.Zones.append({"porte.a", {}, {}, {}, {}});
    const QString empty = "Il est impératif de saisir un nom pour cette zone réactive.";
    const QString reference = "Une zone réactive ne peut avoir le même nom que l'image de référence.";
    const QString taken = "Une zone réactive porte déjà ce nom.";
    struct Case {
        const char* name;
        QString expected; // "" accepted; "file" any refusal of the file-name check
    };
    // "photo" is refused because it is photo.png without its extension, and "Photo" passes, so
    // that comparison is case-sensitive. A tilde is refused at the start of a name but accepted at
    // its end.
    const Case cases[] = {
        {"", empty},       {"photo", reference}, {"Photo", ""},   {"porte", taken},
        {"porte.a", ""},   {"ma zone", ""},      {"a/b", "file"}, {"a\\b", "file"},
        {"c:d", "file"},   {"x\tz", "file"},     {"..", "file"},  {"a..b", "file"},
        {"~zone", "file"}, {".zone", "file"},    {"zone~", ""},   {"Entrée été", ""},
    };
    for (const Case& c : cases) {
        const QString error = ZoneNameError(p, QString::fromUtf8(c.name));
        SCOPED_TRACE(c.name);
        if (c.expected == "file") {
            EXPECT_FALSE(error.isEmpty());
            // The exact wording of a file-name refusal is left open; it must only differ from the
            // three messages that have a meaning of their own.
            EXPECT_NE(error, empty);
            EXPECT_NE(error, reference);
            EXPECT_NE(error, taken);
        } else {
            EXPECT_EQ(error, c.expected);
        }
    }
}

TEST(ZoneNames, OutlineText) {
    // With no vertex the result is still a lone comma, the value a zone keeps until it has been
    // outlined.
    EXPECT_EQ(BuildZoneOutline({}, {}), ",");
    // The first vertex is repeated at the end to close the shape: three vertices give four pairs.
    EXPECT_EQ(BuildZoneOutline({"10", "50", "30"}, {"11", "12", "40"}), "10,11,50,12,30,40,10,11");
}

TEST_F(ZoneCreationTest, TracesValidatesAndStoresAZone) {
    messages.answers = {AnswerNo}; // not cut out first
    editor.run(EditorCommand::CreateZone);
    ASSERT_TRUE(editor.creatingZone());
    EXPECT_TRUE(project.ZoneTracing);
    EXPECT_EQ(editor.modeText(), "Traçage de zone");
    EXPECT_TRUE(editor.commandStates().cancelOperation);

    click(10, 10);
    // The picture is 320 x 240 and clicks are accepted from 0 to 320 and 0 to 240 inclusive, so
    // 321 here and 241 on the next click each fall one pixel outside.
    click(321, 5); // beyond the picture's width: nothing
    click(5, 241);
    click(320, 240); // the edges themselves are inside
    EXPECT_EQ(vertices(), (QStringList{"10,10", "320,240"}));

    // Two vertices: refused, and both stay for the next try.
    messages.answers = {AnswerYes};
    key(Qt::Key_Return, "\r");
    EXPECT_TRUE(shown(kTooFew));
    EXPECT_TRUE(editor.creatingZone());
    EXPECT_EQ(vertices(), (QStringList{"10,10", "320,240"}));

    // Arrows move the last vertex inside 1..w-1 / 1..h-1; Space adds one at
    // the virtual cursor that followed it.
    key(Qt::Key_Left);
    EXPECT_EQ(vertices().last(), "320,240"); // 319,240 would leave 1..h-1 vertically
    // Up would give 320,239, whose x is still above 319. A vertex clicked on the far corner
    // therefore cannot be moved by a single arrow, as each move must satisfy both ranges at once.
    key(Qt::Key_Up);
    EXPECT_EQ(vertices().last(), "320,240");
    moveTo(200, 100);
    click(200, 100);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(vertices().last(), "201,101");
    EXPECT_TRUE(creation.cursorShown());
    EXPECT_EQ(creation.cursor(), QPoint(201, 101));
    // The arrows left the cursor on the last vertex, so Space adds an equal one; duplicates are
    // kept, not merged.
    key(Qt::Key_Space, " ");
    EXPECT_EQ(vertices(), (QStringList{"10,10", "320,240", "201,101", "201,101"}));

    // Validation: an empty name, a taken one, then a good one.
    messages.messages.clear();
    messages.answers = {AnswerYes};
    // Each refused name brings the prompt back, so the three answers are used up in turn by one
    // validation.
    messages.promptAnswers = {"", "Zone 1", "Tour"};
    // The command that started the tracing also ends it: run while a trace is open, it validates
    // instead of beginning another zone.
    editor.run(EditorCommand::CreateZone);
    EXPECT_TRUE(shown("Il est impératif de saisir un nom pour cette zone réactive."));
    EXPECT_TRUE(shown("Une zone réactive porte déjà ce nom."));
    ASSERT_EQ(project.Zones.size(), 3);
    const PresentationZone& zone = project.Zones[2];
    EXPECT_EQ(zone.Title, "Tour");
    // Four traced vertices, the equal pair included, then the first again: five pairs.
    EXPECT_EQ(zone.Outline, "10,10,320,240,201,101,201,101,10,10");
    EXPECT_EQ(zone.Text, "{\\rtf1 undeux}");
    EXPECT_EQ(zone.Picture, "Nouvelle.png");
    EXPECT_EQ(textNames, QStringList{"Tour"});
    // The flag is false because the cut-out was declined at the start; the picture step still
    // runs, after the tracing.
    EXPECT_EQ(cutOuts, (std::vector<std::pair<int, bool>>{{2, false}}));
    // A traced zone already has its outline, so the outline editor must not open.
    EXPECT_TRUE(outlines.empty());
    EXPECT_FALSE(project.Saved);
    // The editor, the project and the creation each hold their own tracing flag; all three must
    // drop together.
    EXPECT_FALSE(editor.creatingZone() || project.ZoneTracing || creation.tracing());
    EXPECT_TRUE(project.TraceX.isEmpty());
    EXPECT_EQ(editor.currentZoneRow(), 2);
    EXPECT_EQ(editor.modeText(), "Repérage de points");
}

TEST_F(ZoneCreationTest, ArrowStopsAtTheRightEdge) {
    messages.answers = {AnswerNo};
    editor.run(EditorCommand::CreateZone);
    click(319, 50);
    // 319 + 1 = 320 exceeds the arrows' limit of w-1 = 319, although a click at 320 would be
    // accepted.
    key(Qt::Key_Right); // x = w: ignored
    EXPECT_EQ(vertices(), QStringList{"319,50"});
    key(Qt::Key_Left);
    EXPECT_EQ(vertices(), QStringList{"318,50"});
}

TEST_F(ZoneCreationTest, CutOutFirstAndItsCancellation) {
    // Cut out first, the cut-out left without a picture: the new zone goes.
    pictureOutcome = {true, {}};
    messages.answers = {AnswerYes};
    messages.promptAnswers = {"Fenêtre"};
    editor.run(EditorCommand::CreateZone);
    // The seam was given index 2, yet the project is back to two zones afterwards.
    EXPECT_EQ(cutOuts, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_EQ(project.Zones.size(), 2);
    EXPECT_TRUE(outlines.empty());
    EXPECT_FALSE(editor.creatingZone());

    // Kept: the outline editor follows on the zone whose outline is ",".
    pictureOutcome = {false, "Fenêtre.png"};
    messages.answers = {AnswerYes};
    // The same name is accepted again, which shows that the dropped zone left nothing behind in
    // the table.
    messages.promptAnswers = {"Fenêtre"};
    editor.run(EditorCommand::CreateZone);
    ASSERT_EQ(project.Zones.size(), 3);
    EXPECT_EQ(project.Zones[2].Outline, ",");
    EXPECT_EQ(project.Zones[2].Picture, "Fenêtre.png");
    // A single entry for both runs: the cancelled one never reached the outline editor.
    EXPECT_EQ(outlines, std::vector<int>{2});

    // A cancelled name prompt asks about the creation; "Non" keeps tracing.
    messages.answers = {AnswerNo};
    editor.run(EditorCommand::CreateZone);
    click(10, 10);
    click(20, 10);
    click(20, 20);
    // The first answer lets the validation go on to the name prompt; the second, given after the
    // prompt is cancelled, declines to abandon the creation.
    messages.answers = {AnswerYes, AnswerNo};
    messages.promptAnswers = {kPromptCancelled};
    editor.run(EditorCommand::CreateZone);
    EXPECT_TRUE(creation.tracing());
    EXPECT_EQ(vertices().size(), 3);
    messages.answers = {AnswerYes};
    // Cancelling asks for confirmation too, hence the answer queued just before. Only the trace is
    // lost; the three zones stay.
    editor.run(EditorCommand::CancelOperation);
    EXPECT_FALSE(creation.tracing() || editor.creatingZone());
    EXPECT_EQ(project.Zones.size(), 3);
}

TEST_F(ZoneCreationTest, DoubleClickWhileTracingAddsTwoEqualVertices) {
    messages.answers = {AnswerNo};
    editor.run(EditorCommand::CreateZone);
    // The events of a double click: release, double click, release.
    click(40, 50);
    editor.canvasDoubleClick(QPointF(40, 50), Qt::LeftButton, {});
    click(40, 50);
    // Three events, two vertices: the double click and the release that follows it count for one
    // between them.
    EXPECT_EQ(vertices(), (QStringList{"40,50", "40,50"}));
    // Outside tracing a double click asks for a point's name; here the point table must stay at
    // the fixture's three.
    EXPECT_EQ(project.Points.size(), 3);
    EXPECT_TRUE(messages.prompts.isEmpty());
}

TEST_F(ZoneCreationTest, PointPromptTable) {
    struct Case {
        QStringList prompts;
        std::deque<int> answers;
        const char* created; // nullptr: no point
        bool emptyNotice;
    };
    // Cancelling asks whether to give up: "Oui" ends without a point, while "Non" shows the
    // empty-name notice and prompts again. In the last row the spaces around " C " are kept, as
    // names are not trimmed.
    const Case cases[] = {
        {{"Porte"}, {}, "Porte", false},
        {{"Point 1"}, {}, "Point 1", false}, // names need not be unique
        {{kPromptCancelled}, {AnswerYes}, nullptr, false},
        {{kPromptCancelled, "B"}, {AnswerNo}, "B", true},
        {{"", " C "}, {}, " C ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompts.join('|').toStdString());
        // The table grows from row to row, so the count is taken afresh; it is also the index a
        // new point will get.
        const int before = project.Points.size();
        // Set again for each row, as a row that creates a point leaves it false.
        project.Saved = true;
        messages.messages.clear();
        messages.promptAnswers.assign(c.prompts.begin(), c.prompts.end());
        messages.answers = c.answers;
        // Fractional positions are rounded to the nearest pixel, not truncated: 60.4 gives 60 and
        // 70.6 gives 71.
        editor.canvasDoubleClick(QPointF(60.4, 70.6), Qt::LeftButton, {});
        click(60, 71); // the release after the double click adds nothing
        EXPECT_EQ(shown(kNoPointName), c.emptyNotice);
        if (!c.created) {
            EXPECT_EQ(project.Points.size(), before);
            EXPECT_TRUE(project.Saved);
            continue;
        }
        ASSERT_EQ(project.Points.size(), before + 1);
        const PresentationPoint& point = project.Points[before];
        EXPECT_EQ(point.Name, c.created);
        EXPECT_EQ(point.X + ',' + point.Y, "60,71");
        EXPECT_EQ(point.Text, "{\\rtf1 undeux}");
        EXPECT_FALSE(project.Saved);
    }
    // Outside the picture nothing is asked; a letter key names a point at
    // the pointer.
    messages.prompts.clear();
    const int before = project.Points.size();
    editor.canvasDoubleClick(QPointF(330, 10), Qt::LeftButton, {});
    EXPECT_TRUE(messages.prompts.isEmpty());
    moveTo(15, 25);
    messages.promptAnswers = {"Clé"};
    key(Qt::Key_K, "k");
    ASSERT_EQ(project.Points.size(), before + 1);
    EXPECT_EQ(project.Points[before].X + ',' + project.Points[before].Y, "15,25");
}

TEST_F(ZoneCreationTest, FullTablesAreRefusedBeforeAnythingIsAsked) {
    // The limits are 51 zones and 101 points; filling through isFull() and checking the sizes
    // afterwards catches a change of either capacity.
    while (!project.Zones.isFull())
        project.Zones.append({QStringLiteral("Z%1").arg(project.Zones.size()), ",", {}, {}, {}});
    while (!project.Points.isFull())
        project.Points.append({"P", "5", "5", {}});
    ASSERT_EQ(project.Zones.size(), 51);
    ASSERT_EQ(project.Points.size(), 101);
    messages.messages.clear();
    editor.run(EditorCommand::CreateZone);
    EXPECT_FALSE(editor.creatingZone());
    // Exactly one message: the refusal comes in place of the cut-out question, not after it.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains("51"));
    editor.canvasDoubleClick(QPointF(30, 30), Qt::LeftButton, {});
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[1].prompt.contains("101"));
    EXPECT_TRUE(messages.prompts.isEmpty());
}

// While the cut-out question is open the window still reads as before: the
// tracing mode and its cancel command come with the answer.
TEST_F(ZoneCreationTest, TracingShowsOnlyOnceTheCutOutQuestionIsAnswered) {
    // Reads the editor from inside the question itself, since once run() returns the mode has
    // already changed.
    struct Watch : shell::MessageService {
        PresentationEditor* editor = nullptr;
        int answer = AnswerNo;
        int asked = 0;
        QString mode;
        // Starts as true, and mode as empty, so that the checks fail if no question was ever
        // asked.
        bool cancel = true;
        int showMessage(const QString&, int, int, const QString&, const QRect&) override {
            // Only the first question is looked at; the later one about abandoning must not
            // overwrite what was noted.
            if (asked++ == 0) {
                mode = editor->modeText();
                cancel = editor->commandStates().cancelOperation;
            }
            return answer;
        }
        QString showPrompt(const QString&, const QString&, const QString&, const QRect&, bool) override {
            // After "Oui" to the cut-out comes the name prompt; cancelling it and answering "Oui"
            // again ends the creation, so this branch needs no cancel command.
            return kPromptCancelled;
        }
    };
    for (int answer : {AnswerNo, AnswerYes}) {
        Watch watch;
        watch.editor = &editor;
        watch.answer = answer;
        // Declared after watch, so it is destroyed before the object it points to.
        ScopedMessageService service(&watch);
        editor.run(EditorCommand::CreateZone);
        EXPECT_EQ(watch.mode, "Repérage de points") << answer;
        EXPECT_FALSE(watch.cancel) << answer;
        if (answer == AnswerNo) {
            EXPECT_EQ(editor.modeText(), "Traçage de zone");
            EXPECT_TRUE(editor.commandStates().cancelOperation);
            // The same field answers every question, so it has to change before the cancel command
            // asks for its confirmation.
            watch.answer = AnswerYes;
            editor.run(EditorCommand::CancelOperation);
        }
        EXPECT_FALSE(editor.creatingZone());
    }
}
