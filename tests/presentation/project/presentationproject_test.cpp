/*
 * Checks what a project holds after a reset and how far its zone and point tables can grow. The
 * reset tests first put other values in the fields, then compare the fields, the view's calls and
 * the lines a save would give with the defaults. A reset also reads the settings file, so the
 * fixture removes that file around each of these tests.
 */
#include "presentation/project/ct_declarations.h"
#include "projectsamples.h"

#include "shell/appstate.h"
#include "shell/settingsfile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::shell;

namespace {

class ResetProjectTest : public ::testing::Test {
protected:
    // A key left by an earlier run would replace a colour or folder the tests expect to be kept,
    // so the file goes before the test as well as after it.
    void SetUp() override { QFile::remove(SettingsFilePath()); }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
};

// Keeps the names in call order, so one comparison proves that clearing comes before refreshing
// and that each happens once.
struct RecordingView : PresentationEditorView {
    QStringList calls;
    void clearEditorView() override { calls << "clear"; }
    void refreshEditor() override { calls << "refresh"; }
    QRect editorFrame() const override { return {}; }
};

} // namespace

TEST_F(ResetProjectTest, EmptiesTheProjectAndRestoresTheDefaults) {
    PresentationProject p;
    samples::fillSmallProject(p);
    p.TraceX = {"1"};
    p.TraceY = {"2"};
    p.ProjectPath = "/home/anne";
    p.ProjectName = "visite.vpb";
    p.Saved = false;
    p.WorkImageReady = true;
    p.ZoneTracing = true;
    p.TitelPlacement = "left";
    // False here so that a reset touching the flag would show. The flag is shared state, so the
    // test sets it to true again at its end.
    appState().ParametersSaved = false;
    RecordingView view;
    p.setEditorView(&view);

    CT_Declarations::ResetProject(p);

    EXPECT_TRUE(p.Zones.isEmpty());
    EXPECT_TRUE(p.Points.isEmpty());
    EXPECT_TRUE(p.ListImg.isEmpty());
    EXPECT_TRUE(p.TraceX.isEmpty() && p.TraceY.isEmpty());
    EXPECT_TRUE(p.ProjectPath.isEmpty() && p.ProjectName.isEmpty());
    EXPECT_TRUE(p.Saved);
    EXPECT_FALSE(p.WorkImageReady);
    EXPECT_FALSE(p.ZoneTracing);
    EXPECT_FALSE(appState().ParametersSaved) << "the reset leaves ParametersSaved alone";
    EXPECT_EQ(view.calls, QStringList({"clear", "refresh"}));

    // Every field line of a reset project, in file order: only the defaults are set.
    const QStringList lines = CT_Declarations::SaveProjectLines(p);
    const QStringList expected = {
        "",       "",       "", "", "", "",       "",   "",       "", "", "", "", "", "", "FFE2B2", "14",
        "800000", "FFFFCC", "", "", "", "center", "16", "663300", "", "", "", "", "", "", ""};
    EXPECT_EQ(lines.mid(4), expected);
    appState().ParametersSaved = true;
}

TEST_F(ResetProjectTest, DrawingColoursAndDialogMemoryFromTheSettingsFile) {
    PresentationProject p;
    p.ImgPath = "/kept";
    p.PtNormalColor = "123456";
    CT_Declarations::ResetProject(p);
    // No settings file: the dialog memory keeps its value, the colours keep theirs or take their default.
    EXPECT_EQ(p.ImgPath, "/kept");
    EXPECT_EQ(p.PtNormalColor, "123456");
    EXPECT_EQ(p.PtHighlightColor, "00FF00");
    EXPECT_EQ(p.ZLNormalColor, "000000");
    EXPECT_EQ(p.ZLHighlightColor, "00FF00");

    WriteIni("Module1", "ImgPath", "/home/anne/images");
    WriteIni("Module1", "MediaFilter", "mp3");
    // A key that is present but empty differs from an absent one: 123456 survived the first reset
    // without a key, and the empty key now turns it into FF0000.
    WriteIni("Preferences", "PtNormalColor", "");
    WriteIni("Preferences", "ZLNormalColor", "0000FF");
    CT_Declarations::ResetProject(p);
    EXPECT_EQ(p.ImgPath, "/home/anne/images");
    EXPECT_EQ(p.ImgFilter, "");
    EXPECT_EQ(p.MediaFilter, "mp3");
    EXPECT_EQ(p.PtNormalColor, "FF0000") << "an empty key takes its default";
    EXPECT_EQ(p.ZLNormalColor, "0000FF");
    EXPECT_EQ(p.ZLHighlightColor, "00FF00");
    EXPECT_EQ(p.PtHighlightColor, "00FF00");
}

TEST(PresentationTables, NeverGrowPastTheirLimits) {
    PresentationProject p;
    for (int i = 0; i < kMaxZones; ++i)
        ASSERT_TRUE(p.Zones.append({QString::number(i), {}, {}, {}, {}}));
    for (int i = 0; i < kMaxPoints; ++i)
        ASSERT_TRUE(p.Points.append({QString::number(i), "0", "0", {}}));
    EXPECT_FALSE(p.Zones.append({"extra", {}, {}, {}, {}}));
    EXPECT_FALSE(p.Zones.insert(0, {"extra", {}, {}, {}, {}}));
    EXPECT_FALSE(p.Points.append({"extra", "1", "1", {}}));
    EXPECT_EQ(p.Zones.size(), 51);
    EXPECT_EQ(p.Points.size(), 101);

    // Moving and removing keep every field of a row together.
    p.Zones[3].Media = "trois.mp3";
    // Rows 0,1,2,3 become 3,0,1,2, so index 3 now holds the old row 2.
    p.Zones.move(3, 0);
    EXPECT_EQ(p.Zones[0].Title, "3");
    EXPECT_EQ(p.Zones[0].Media, "trois.mp3");
    EXPECT_EQ(p.Zones[3].Title, "2");
    p.Zones.removeAt(0);
    EXPECT_EQ(p.Zones.size(), 50);
    EXPECT_EQ(p.Zones[0].Title, "0");
    // There is room for one row again, and an index equal to the size, here 50, adds at the end.
    EXPECT_TRUE(p.Zones.insert(50, {"last", {}, {}, {}, {}}));
    EXPECT_EQ(p.Zones[50].Title, "last");
}
