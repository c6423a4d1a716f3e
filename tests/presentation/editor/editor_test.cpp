// The presentation editor's controller and its window-free rules: drawing,
// page defaults, command states, the work image, the opening and closing
// flows, point moves with Ctrl.

#include "editorfixture.h"

#include "presentation/editor/canvasdrawing.h"
#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/editorstate.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/project/testconditions.h"
#include "presentation/project/workimage.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/pictures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;
using shell::ScopedMessageService;
using shell::ScriptedMessages;

namespace {

// Every test in this fixture starts from a default AppState, answers message boxes from a script
// and works in its own temporary folder. messages stands before scope because scope holds its
// address; members are destroyed in reverse order, so scope goes first.
class EditorTest : public ::testing::Test {
protected:
    // The state is shared by the whole process. Without the reset, the StartupProjectPath or
    // ActiveModule one test leaves would be seen by the next.
    void SetUp() override { shell::appState() = shell::AppState{}; }
    ScriptedMessages messages;
    ScopedMessageService scope{&messages};
    QTemporaryDir dir;
};

// The picture is opaque, since qRgb gives alpha 255, so a drawn pixel can be compared directly
// with a qRgb colour.
QImage plainPicture(int w, int h, QRgb colour = qRgb(200, 200, 200)) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(CanvasDrawing, OutlineSegmentsAndRounding) {
    // Four vertices give three segments. The outline closes because its last vertex repeats the
    // first, not because a closing segment is added.
    EXPECT_EQ(OutlineSegments("10,10,50,10,30,40,10,10"),
              (std::vector<QLineF>{QLineF(10, 10, 50, 10), QLineF(50, 10, 30, 40), QLineF(30, 40, 10, 10)}));
    EXPECT_TRUE(OutlineSegments(",").empty());
    EXPECT_TRUE(OutlineSegments("").empty());
    // A value that is not a number drops only the segments that touch it.
    EXPECT_EQ(OutlineSegments("0,0,x,5,10,10,20,20"), (std::vector<QLineF>{QLineF(10, 10, 20, 20)}));
    // Pointer positions: halves go to the even pixel.
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    // This value tells the rule from qRound, which would give 3. 1.5 and 2.5 both end on 2.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

// The reference picture is drawn once for each state of the model, and whole images or chosen
// pixels are compared. The zone's top edge runs from (10,80) to (90,80), so pixel (40,80) tells
// the colour of its outline.
TEST(CanvasDrawing, DrawsMarksOutlinesAndTracingFromTheModel) {
    PresentationProject p;
    p.PtNormalColor = "FF0000";
    p.PtHighlightColor = "00FF00";
    p.ZLNormalColor = "0000FF";
    p.ZLHighlightColor = "FFFF00";
    p.Points.append({"P", "50", "50", {}});
    p.Zones.append({"Z", "10,80,90,80,90,95,10,95,10,80", {}, {}, {}});
    const QImage reference = plainPicture(100, 100);

    const QImage plain = RenderCanvas(reference, p);
    // The circle of radius 80 twips passes about 5 pixels right of the centre.
    bool onCircle = false;
    // At 15 twips to the pixel, 80 twips are 5.33 pixels, which puts the ring near column 55.
    // Scanning 54 to 56 keeps the test free of how the circle is rounded.
    for (int x = 54; x <= 56; ++x)
        onCircle = onCircle || plain.pixel(x, 50) == qRgb(255, 0, 0);
    EXPECT_TRUE(onCircle);
    EXPECT_EQ(plain.pixel(50, 50), reference.pixel(50, 50)); // the mark is a ring
    EXPECT_EQ(plain.pixel(40, 80), qRgb(0, 0, 255));         // an outline segment

    // One traced vertex draws no line; two draw one in the highlight colour.
    p.TraceX = QStringList{"20"};
    p.TraceY = QStringList{"20"};
    // The whole image is compared, so a stray dot left by the single vertex would fail here too.
    EXPECT_EQ(RenderCanvas(reference, p), plain);
    // TraceX and TraceY are parallel lists: entry i of both makes one vertex. The line now runs
    // from (20,20) to (60,20) and passes through (40,20).
    p.TraceX << "60";
    p.TraceY << "20";
    EXPECT_EQ(RenderCanvas(reference, p).pixel(40, 20), qRgb(255, 255, 0));
    p.TraceX.clear();
    p.TraceY.clear();

    // A highlighted mark shows its colour; the next plain drawing gives the
    // picture back under it.
    const QImage moved = RenderCanvas(reference, p, CanvasHighlight{-1, 0, true});
    // The highlight gives a zone row, a point row and whether the point has been moved; -1 stands
    // for none. Here it is point 0, in the call below zone 0.
    EXPECT_NE(moved, plain);
    EXPECT_EQ(RenderCanvas(reference, p), plain);
    const QImage zone = RenderCanvas(reference, p, CanvasHighlight{0, -1, false});
    EXPECT_EQ(zone.pixel(40, 80), qRgb(255, 255, 0));
}

// With a folder set, the page keeps its file name but moves into that folder, so
// /autre/dossier/visite.htm becomes /home/anne/visite/visite.htm. Without a folder the page path
// stays as given, and an empty page becomes page.htm in both cases.
TEST(EditorState, PageDefaults) {
    struct Case {
        const char* folder;
        const char* page;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/anne/visite", "/autre/dossier/visite.htm", "/home/anne/visite/visite.htm"},
        {"/home/anne/visite", "", "/home/anne/visite/page.htm"},
        {"", "/autre/dossier/visite.htm", "/autre/dossier/visite.htm"},
        {"", "", "page.htm"},
    };
    for (const Case& c : cases) {
        PresentationProject p;
        p.strFolderName = c.folder;
        p.PageWeb = c.page;
        ApplyPageDefaults(p);
        EXPECT_EQ(p.PageWeb, QString(c.expected)) << c.page;
        // The default title does not follow the page's file name: it is "page" for visite.htm as
        // well.
        EXPECT_EQ(p.strTitre, "page");
        EXPECT_EQ(p.strAffiche, "Page Web interactive");
        EXPECT_EQ(p.strContent, p.strAffiche);
        EXPECT_EQ(p.LargeurBulle, "360");
    }
    // Defaults fill in empty settings; a title or a bubble width already there must survive the
    // call.
    PresentationProject kept;
    kept.strTitre = "Titre";
    kept.LargeurBulle = "250";
    ApplyPageDefaults(kept);
    EXPECT_EQ(kept.strTitre, "Titre");
    EXPECT_EQ(kept.LargeurBulle, "250");

    // The description follows the shown title, or gives it when it is empty.
    const struct {
        const char* shown;
        const char* description;
        const char* both;
    } titles[] = {{"Le château", "Page Web interactive", "Le château"},
                  {"", "Visite du port", "Visite du port"},
                  {"Le port", "", "Le port"}};
    // When both titles are set and differ, the shown one wins: "Le château" replaces the
    // description "Page Web interactive".
    for (const auto& t : titles) {
        PresentationProject p;
        p.strAffiche = QString::fromUtf8(t.shown);
        p.strContent = QString::fromUtf8(t.description);
        ApplyPageDefaults(p);
        EXPECT_EQ(p.strAffiche, QString::fromUtf8(t.both));
        EXPECT_EQ(p.strContent, QString::fromUtf8(t.both));
    }
}

TEST(EditorState, ZoneExportAndOrderStates) {
    // Zone count x current row: export caption and state, order buttons.
    struct Case {
        int zones, row;
        bool exportOn, up, down;
    };
    // Export needs a row that exists. Up needs a row above it and down a row below: with three
    // zones, row 1 has both, row 2 only up. Row 5 of three zones is past the end and turns
    // everything off, as -1 does.
    const Case cases[] = {
        {0, -1, false, false, false}, {1, -1, false, false, false}, {1, 0, true, false, false},
        {2, -1, false, false, false}, {2, 0, true, false, true},    {2, 1, true, true, false},
        {3, 1, true, true, true},     {3, 2, true, true, false},    {3, 5, false, false, false},
    };
    for (const Case& c : cases) {
        EditorStateInputs in;
        in.zoneCount = c.zones;
        in.currentZoneRow = c.row;
        // The title is set even in the cases without a valid row, which proves that the captions
        // ignore it while export is off.
        in.currentZoneTitle = "Tour";
        const EditorCommandStates s = ComputeCommandStates(in);
        SCOPED_TRACE(::testing::Message() << c.zones << " zones, row " << c.row);
        EXPECT_EQ(s.exportZone, c.exportOn);
        EXPECT_EQ(s.exportCaption, c.exportOn ? "Exporter la zone Tour" : "Exporter une zone");
        EXPECT_EQ(s.exportToolTip, c.exportOn ? "Exporter la zone Tour" : "<c>Exporter la zone sélectionnée");
        EXPECT_EQ(s.zoneUp, c.up);
        EXPECT_EQ(s.zoneDown, c.down);
    }
    EditorStateInputs in;
    // Default inputs have neither work image nor folder, and no zone can be created. The inputs
    // set below turn the command on.
    EXPECT_FALSE(ComputeCommandStates(in).createZone);
    in.workImageSet = true;
    in.workFolderSet = true;
    in.pointSelected = true;
    EditorCommandStates s = ComputeCommandStates(in);
    EXPECT_TRUE(s.createZone && s.restoreVersion && s.editTitle && s.editText);
    // A selected point opens the title and text commands but not those of a zone, and there is
    // nothing to cancel until a creation is under way.
    EXPECT_FALSE(s.zoneCommands || s.cancelOperation);
    in.pointSelected = false;
    in.zoneSelected = true;
    // While a zone is being created, the same command confirms it, so its caption changes and
    // cancelling becomes possible.
    in.creatingZone = true;
    s = ComputeCommandStates(in);
    EXPECT_TRUE(s.zoneCommands && s.cancelOperation);
    EXPECT_EQ(s.createZoneCaption, "Valider la création de la zone");
}

// The cases fix the border at alpha 10. A pixel of alpha 9 becomes all zero, while one of alpha 10
// keeps its colour. Black that stays visible is lifted to red 1, so that it differs from the zero
// of the transparent parts.
TEST(WorkImage, PixelRule) {
    struct Case {
        QRgb in, out;
    };
    // (blue, green, red, alpha) of the rule written as ARGB values.
    const Case cases[] = {
        {qRgba(0, 0, 0, 255), qRgba(1, 0, 0, 255)},     {qRgba(30, 20, 10, 9), qRgba(0, 0, 0, 0)},
        {qRgba(30, 20, 10, 10), qRgba(30, 20, 10, 10)}, {qRgba(0, 0, 0, 10), qRgba(1, 0, 0, 10)},
        {qRgba(1, 0, 0, 200), qRgba(1, 0, 0, 200)},     {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},
    };
    // Case i is the pixel in column i of a single row. The format is not premultiplied, so a
    // colour with an alpha as low as 10 is stored exactly.
    QImage picture(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < picture.width(); ++i)
        picture.setPixel(i, 0, cases[i].in);
    std::vector<int> progress;
    // The picture is changed in place; the loop below reads the results from it.
    ColorKeyPicture(picture, [&](int percent) { progress.push_back(percent); });
    for (int i = 0; i < picture.width(); ++i)
        EXPECT_EQ(picture.pixel(i, 0), cases[i].out) << i;
    // A picture of a few bytes still reports, once, without dividing by zero.
    EXPECT_EQ(progress, std::vector<int>{100});
}

TEST_F(EditorTest, WorkImageFromATransparentPng) {
    QImage source(40, 30, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&source);
        painter.fillRect(10, 10, 20, 10, QColor(200, 60, 60));
        // The black line crosses the coloured rectangle at row 15, so drawn black and transparent
        // background can be told apart in the result.
        painter.fillRect(10, 15, 20, 1, Qt::black);
    }
    const QString png = dir.filePath("Plan.png");
    ASSERT_TRUE(source.save(png));
    QDir(dir.path()).mkpath("img");
    const QString bmp = dir.filePath("img/Plan.bmp");
    int reports = 0;
    QFile opened(png);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const WorkImageResult made = MakeWorkImage(opened, png, bmp, [&](int) { ++reports; });
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_GT(reports, 0);
    // At most one report for each percentage from 0 to 100.
    EXPECT_LE(reports, 101);

    QImageReader reader(bmp);
    EXPECT_EQ(reader.format(), "bmp");
    // The conversion makes the pixels opaque, so they compare with qRgb values whatever depth the
    // bmp was read in.
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), QSize(40, 30));
    EXPECT_EQ(written.pixel(0, 0), qRgb(0, 0, 0));       // transparent background: pure black
    EXPECT_EQ(written.pixel(12, 12), qRgb(200, 60, 60)); // the drawing kept
    EXPECT_EQ(written.pixel(12, 15), qRgb(1, 0, 0));     // drawn black lifted to red 1
}

// A work image asked of a picture a received project names outside its
// folders is refused with the same words whether that picture is there or
// not: the refusal says nothing of the files outside.
TEST_F(EditorTest, AWorkImageOfAPictureOutsideIsRefusedTheSameWhetherItIsThereOrNot) {
    // recu is the received project's folder and maison lies beside it, outside what the gate is
    // told of below.
    ASSERT_TRUE(QDir(dir.path()).mkpath("recu/img") && QDir(dir.path()).mkpath("maison/Images"));
    QFile project(dir.filePath("recu/recu.vpb"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly) && project.write("reçu") > 0);
    project.close();
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("maison/Images/photo.png")));
    shell::ProjectFileGate gate;
    // From here on the gate knows the project's folder and its file, and MakeWorkImage reads the
    // source through it.
    gate.begin(dir.filePath("recu"), dir.filePath("recu/recu.vpb"));
    for (const char* named : {"maison/Images/photo.png", "maison/Images/absente.png"}) {
        SCOPED_TRACE(named);
        const QString source = dir.filePath(QString::fromUtf8(named));
        const WorkImageResult made = MakeWorkImage(gate, source, dir.filePath("recu/img/travail.bmp"));
        EXPECT_FALSE(made.ok);
        // The expected text is built from the path alone, by the same function for the picture
        // that exists and for the one that does not.
        EXPECT_EQ(made.error, shell::PictureNotReadText(source));
    }
    // The refusals must not leave a work image behind either.
    EXPECT_FALSE(QFile::exists(dir.filePath("recu/img/travail.bmp")));
}

// Closing goes on when the project is saved, when the answer is Non, or when Oui leads to a
// finished save. Annuler and a cancelled save dialog both keep the window open.
TEST_F(EditorTest, CloseFlow) {
    struct Case {
        const char* name;
        bool saved;
        std::vector<int> answers;
        QStringList saveDialog;
        bool closes;
        bool written;
    };
    const QString target = dir.filePath("cours.vpb");
    const Case cases[] = {
        {"saved: no question", true, {}, {}, true, false},
        {"Non: closes, nothing written", false, {shell::AnswerNo}, {}, true, false},
        {"Annuler: stays", false, {shell::AnswerCancel}, {}, false, false},
        {"Oui, dialog cancelled: stays", false, {shell::AnswerYes}, {}, false, false},
        {"Oui, saved: closes", false, {shell::AnswerYes}, {target}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is removed first, so that finding it afterwards speaks of this case alone.
        QFile::remove(target);
        PresentationProject p;
        vellumo::testing::MakeFixtureProject(p, dir.filePath("work"));
        PresentationEditor editor(p);
        vellumo::testing::ScriptedIo io;
        // An empty list makes the dialog answer "0", which the editor takes as cancelled.
        io.saveAnswers = c.saveDialog;
        editor.setProjectIoServices(io.services());
        // Saved is set after the fixture and the editor are built, so that the close request meets
        // the value of the case.
        p.Saved = c.saved;
        messages.messages.clear();
        messages.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(editor.closeRequested(), c.closes);
        EXPECT_EQ(QFile::exists(target), c.written);
        if (!c.saved) {
            ASSERT_FALSE(messages.messages.empty());
            EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous enregistrer le projet ?");
            EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoCancel);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
    }
}

TEST_F(EditorTest, CommandLineProjectThatDoesNotExist) {
    PresentationProject p;
    // This point stands for what was there before; it must be gone after the failed opening.
    p.Points.append({"old", "1", "1", {}});
    PresentationEditor editor(p);
    shell::appState().StartupProjectPath = dir.filePath("absent.vpb");
    editor.openWindow();
    // A failed start must end cleanly: the loading flag is down and the path is used up, while the
    // module is active with an empty project that counts as saved.
    EXPECT_EQ(shell::appState().StartupProjectLoading, 0);
    EXPECT_TRUE(shell::appState().StartupProjectPath.isEmpty());
    EXPECT_EQ(shell::appState().ActiveModule, 1);
    EXPECT_TRUE(p.Points.isEmpty());
    EXPECT_TRUE(p.Saved);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, CT_Declarations::NotAProjectMessage());
}

// The picture is 100 pixels wide, so the last column a point may take is 98. Starting at 97, the
// first step is taken and the second has no effect, though the key still counts as handled.
TEST_F(EditorTest, CtrlArrowsMoveTheSelectedPointInsideThePicture) {
    PresentationProject p;
    PresentationEditor editor(p);
    editor.setWorkImage(plainPicture(100, 80));
    p.Points.append({"A", "97", "40", {}});
    p.Saved = true;

    editor.selectPoint(0);
    EXPECT_FALSE(editor.keyPressed(Qt::Key_Right, {})); // no Ctrl: the list keeps its keys
    EXPECT_EQ(p.Points[0].X, "97");
    EXPECT_TRUE(editor.keyPressed(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(editor.keyPressed(Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(p.Points[0].X, "98");
    EXPECT_TRUE(editor.keyPressed(Qt::Key_Right, Qt::ControlModifier)); // w - 2 is the last place
    EXPECT_EQ(p.Points[0].X, "98");
    EXPECT_TRUE(editor.highlight().pointMoved);
    EXPECT_FALSE(p.Saved);
    editor.keyPressed(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(p.Points[0].Y, "39");

    // Ctrl with the left button drags it; the status shows whole pixels.
    editor.pointerMoved(QPointF(20.5, 30.4), Qt::LeftButton);
    // 20.5 goes to the even pixel 20 and 30.4 to 30; the point takes the same rounded place.
    EXPECT_EQ(editor.mousePixel(), QPoint(20, 30));
    EXPECT_EQ(p.Points[0].X, "20");
    // A place outside the limits is refused, not brought to the nearest allowed one: X stays at
    // 20.
    editor.pointerMoved(QPointF(1, 30), Qt::LeftButton); // too near the edge
    EXPECT_EQ(p.Points[0].X, "20");

    editor.keyReleased(Qt::Key_Control);
    EXPECT_FALSE(editor.ctrlDown());
    // Releasing Ctrl ends the move but keeps the point selected.
    EXPECT_EQ(editor.highlight().point, 0);
    EXPECT_FALSE(editor.highlight().pointMoved);
    editor.clearSelection();
    editor.pointerMoved(QPointF(60, 60), Qt::LeftButton);
    EXPECT_EQ(p.Points[0].X, "20");
}

// TestConditions is given just the project, yet its failure reaches the editor, which ends the
// zone creation and emits pageConditionMissing. The connection below then starts the blinker,
// which asks for the tab and flashes the marker.
TEST_F(EditorTest, FailedPageCheckPointsToTheSettingAndEndsTheCreation) {
    PresentationProject p;
    vellumo::testing::MakeFixtureProject(p, dir.filePath("work"));
    PresentationEditor editor(p);
    ConditionBlinker blinker(nullptr, 1);
    QObject::connect(&editor, &PresentationEditor::pageConditionMissing, &blinker, &ConditionBlinker::start);
    std::vector<int> tabs;
    std::vector<bool> shown;
    QObject::connect(&blinker, &ConditionBlinker::tabRequested, [&](int tab) { tabs.push_back(tab); });
    QObject::connect(&blinker, &ConditionBlinker::markerVisible, [&](int marker, bool visible) {
        EXPECT_EQ(marker, 3);
        shown.push_back(visible);
    });

    EXPECT_TRUE(TestConditions(p));
    EXPECT_TRUE(editor.commandStates().importZone);
    editor.setCreatingZone(true);
    // An empty shown title is enough to fail the check; it belongs to tab 2 and marker 3.
    p.strAffiche.clear();
    EXPECT_FALSE(TestConditions(p));
    const EditorCommandStates s = editor.commandStates();
    EXPECT_FALSE(s.importZone);
    EXPECT_EQ(s.createZoneCaption, "Créer une zone réactive");
    // The tab is asked for during the failed check itself, before the event loop runs.
    EXPECT_EQ(tabs, std::vector<int>{2});
    // The spy must exist before the loop below runs, because wait counts only an emission that
    // comes while it is waiting.
    QSignalSpy finished(&blinker, &ConditionBlinker::finished);
    ASSERT_TRUE(finished.wait(30000));
    // Hidden first, three times shown and hidden, hidden at the end.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false, true, false}));
}
