/*
 * Checks that projects survive being written and read, in the current scrambled layout and in the
 * older plain one. Most tests build the file's lines from a sample project, change or cut some of
 * them, write them into a temporary folder and load the result. A scripted message service stands
 * in for the dialogs, so each test can also tell whether the user was told something, and how
 * often. The last test runs the command line tool on the same data and compares its files with
 * those written in this process.
 */
#include "presentation/project/ct_declarations.h"
#include "projectsamples.h"

#include "platform/ansi.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "testutil.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::presentation::CT_Declarations;
using namespace vellumo::presentation::samples;
using vellumo::platform::toAnsi;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every test gets its own folder and its own message list, so neither files nor messages pass from
// one test to the next.
class ProjectFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedMessages messages;
    // Declared after messages because it holds a pointer to it: members are destroyed in reverse
    // order, so the service is gone before the list it points to.
    ScopedMessageService service{&messages};

    QString path(const QString& name) const { return dir.filePath(name); }

    // A current-layout file holding exactly these plain lines.
    QString envelopeFile(const QString& name, const QStringList& lines) const {
        // Lines are joined, not ended, by CR LF, as in a saved project, so the last line has no
        // line end. The check is an EXPECT because the fatal ASSERT form cannot be used in a
        // function that returns a value.
        const QString p = path(name);
        EXPECT_TRUE(vellumo::shell::WriteScrambledFile(p, lines.join(kCrLf)).ok);
        return p;
    }
};

} // namespace

TEST_F(ProjectFile, RoundTrips) {
    struct Case {
        const char* name;
        // A plain function pointer is enough: fillSmallProject matches it directly, and the
        // lambdas convert to it because they capture nothing.
        void (*fill)(PresentationProject&);
    } cases[] = {
        {"empty", [](PresentationProject& p) { ResetProject(p); }},
        {"points and zones", fillSmallProject},
        {"three points, a zone with only title and outline",
         [](PresentationProject& p) {
             ResetProject(p);
             // Gives P0 at 0,0, P1 at 10,20 and P2 at 20,40. Only the middle point has a text, so
             // a text that slipped to a neighbour would show.
             for (int i = 0; i < 3; ++i)
                 p.Points.append({QStringLiteral("P%1").arg(i), QString::number(i * 10),
                                  QString::number(i * 20),
                                  i == 1 ? QStringLiteral("{\\rtf1 deux}") : QString()});
             p.Zones.append({QStringLiteral("Seule"), QStringLiteral(","), {}, {}, {}});
             // A zone with five empty fields must still come back as a zone, which works only
             // because its record has its own closing separator.
             p.Zones.append({{}, {}, {}, {}, {}});
             p.LargeurBulle = "360";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationProject original;
        c.fill(original);
        const QString file = path("rt.vpb");
        ASSERT_TRUE(WriteProjectFile(original, file).ok);

        PresentationProject back;
        ASSERT_TRUE(LoadProject(back, file));
        EXPECT_TRUE(vellumo::shell::appState().ProjectLoaded);
        EXPECT_EQ(back.Zones, original.Zones);
        EXPECT_EQ(back.Points, original.Points);
        EXPECT_EQ(back.ListImg, original.ListImg);
        // An empty tooltip width comes back as 360; everything else as written.
        if (original.LargeurBulle.isEmpty()) original.LargeurBulle = "360";
        // Comparing the whole text covers the single-value fields that are not compared one by one
        // above.
        EXPECT_EQ(SaveProjectText(back), SaveProjectText(original));
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(ProjectFile, EmptyListsAreEmptyLinesAndEveryItemEndsWithItsSeparator) {
    PresentationProject p;
    ResetProject(p);
    QStringList lines = SaveProjectLines(p);
    ASSERT_EQ(lines.size(), kProjectFileLineCount);
    for (int i : {15, 16, 17, 31, 33})
        EXPECT_EQ(lines[i], "") << i;

    p.Zones.append({"Z", "1,1,2,2,1,1", {}, {}, {}});
    lines = SaveProjectLines(p);
    // Title and outline are followed by three empty fields, and an empty field still gets its
    // separator, so the reader can count on five positions.
    EXPECT_EQ(lines[31], "Z\\:\\1,1,2,2,1,1\\:\\\\:\\\\:\\|:|") << "four field separators, then the record's";
    // No line end after the last line, even when that line is empty.
    EXPECT_EQ(SaveProjectText(p).count(kCrLf), kProjectFileLineCount - 1);
    EXPECT_TRUE(SaveProjectText(p).endsWith("|:|\r\n\r\n\r\n"));
    p.LargeurBulle = "360";
    EXPECT_TRUE(SaveProjectText(p).endsWith("\r\n360"));

    // A line break in a field never splits its line.
    p.Zones[0].Title = "Deux\r\nlignes";
    p.strContent = "a\nb\rc";
    // Character 1 becomes a space, while the tab is written as it is.
    p.strTitre = QString("x") + QChar(1) + "y\tz";
    lines = SaveProjectLines(p);
    EXPECT_EQ(SaveProjectText(p).count(kCrLf), kProjectFileLineCount - 1);
    EXPECT_TRUE(lines[31].startsWith("Deux lignes\\:\\"));
    EXPECT_EQ(lines[9], "a b c");
    // Other control characters would make every save fail; tabs stay.
    EXPECT_EQ(lines[8], "x y\tz");
    EXPECT_TRUE(WriteProjectFile(p, path("ctl.vpb")).ok);
}

TEST_F(ProjectFile, GoldenPlainTextOfASmallProject) {
    PresentationProject p;
    fillSmallProject(p);
    // Compares bytes in the Windows code page, so a change in the line order, a separator or the
    // encoding shows up even if reader and writer changed together and still agreed.
    EXPECT_EQ(toAnsi(SaveProjectText(p)),
              fileBytes(vellumo::testing::dataPath("presentation/project/small_project.txt")));
}

TEST_F(ProjectFile, RefusalsLeaveTheProjectAsItWas) {
    PresentationProject p;
    fillSmallProject(p);
    // Not the value a reset gives, so the check after each refusal shows that the loader did not
    // reset the project before it had accepted the file.
    p.Saved = false;
    const QString before = SaveProjectText(p);

    const QString notAProject = "Ce fichier ne semble pas être un document Vellumo";
    const QString otherModule =
        "Ce fichier ne semble pas avoir été enregistré\rpar Le module que vous avez lancé.";
    QStringList exerciseLines = vellumo::shell::EnvelopeLines(vellumo::shell::kExerciseModuleLine, {"x"});
    writeBytes(path("random.vpb"), QByteArray("\x01\xfe\xff garbage \r\n\xff", 14));
    // A good project in scrambled form, handed to the reader of the plain layout: its content is
    // valid, but it must be refused because that reader finds no plain header.
    writeBytes(path("current-as-legacy.txt"), fileBytes(envelopeFile("good.vpb", SaveProjectLines(p))));
    writeBytes(path("plain-exercise.txt"), toAnsi("<Généré par OskeltTool>\r\n<Module Drag&Drop>\r\n"));
    struct Case {
        QString file;
        // Chooses the reader directly, so the file extension plays no part in these cases.
        bool legacy;
        QString message;
    } cases[] = {
        {envelopeFile("header.vpb", {"<Généré par autre chose>", "<Module Interact>"}), false, notAProject},
        {envelopeFile("exercise.vpb", exerciseLines), false, otherModule},
        {path("missing.vpb"), false, notAProject},
        {path("random.vpb"), false, notAProject},
        {path("current-as-legacy.txt"), true, notAProject},
        {path("plain-exercise.txt"), true, otherModule},
        {path("missing.txt"), true, notAProject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        messages.messages.clear();
        // Set to true before each case, so that the false found afterwards must come from the
        // refused load.
        vellumo::shell::appState().ProjectLoaded = true;
        EXPECT_FALSE(c.legacy ? LoadLegacyProject(p, c.file) : LoadProject(p, c.file));
        EXPECT_FALSE(vellumo::shell::appState().ProjectLoaded);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, c.message);
        EXPECT_EQ(messages.messages[0].buttons, vellumo::shell::ButtonsOk);
        EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation);
        EXPECT_EQ(messages.messages[0].title, "Vellumo");
        EXPECT_EQ(SaveProjectText(p), before);
        EXPECT_FALSE(p.Saved);
    }
}

TEST_F(ProjectFile, OlderPlainLayout) {
    PresentationProject p;
    // The project starts full to show that loading leaves nothing behind: the tooltip width 420
    // and the two picture names are gone afterwards, though the older file has no line for either.
    fillSmallProject(p);
    // The general loader picks the reader by the extension, here .txt for the plain layout.
    ASSERT_TRUE(LoadProjectFile(p, vellumo::testing::dataPath("presentation/project/legacy_project.txt")));
    EXPECT_EQ(p.OrigImageFile, "C:\\Images\\plan.gif");
    EXPECT_EQ(p.strContent, "Plan du musée");
    EXPECT_EQ(p.ImageFile, "plan.bmp");
    EXPECT_EQ(p.strBackgroundImage, "fond.jpg");
    EXPECT_EQ(p.TitelPlacement, "left");
    EXPECT_EQ(p.TitelUnderline, "");
    EXPECT_EQ(p.ZoneTexte, "G");
    EXPECT_EQ(p.LargeurBulle, "") << "the older layout has no tooltip width";
    EXPECT_TRUE(p.ListImg.isEmpty());
    ASSERT_EQ(p.Points.size(), 2);
    EXPECT_EQ(p.Points[0], (PresentationPoint{"Entrée", "11", "21", ""}));
    EXPECT_EQ(p.Points[1], (PresentationPoint{"Sortie", "12", "22", ""}));
    // The middle zone has no picture and no text: its record ends ":|||".
    ASSERT_EQ(p.Zones.size(), 3);
    EXPECT_EQ(p.Zones[0],
              (PresentationZone{"Salle 1", "1,1,9,1,9,9,1,1", "salle1.png", "{\\rtf1 Salle}", ""}));
    // Both empty fields keep their place, so the third zone is not pulled into this record.
    EXPECT_EQ(p.Zones[1], (PresentationZone{"Salle 2", "2,2,8,2,8,8,2,2", "", "", ""}));
    EXPECT_EQ(p.Zones[2],
              (PresentationZone{"Salle 3", "3,3,7,3,7,7,3,3", "salle3.png", "{\\rtf1 Trois}", ""}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectFile, AFileThatEndsEarlyKeepsTheResetValuesOfTheMissingLines) {
    PresentationProject full;
    fillSmallProject(full);
    const QStringList lines = SaveProjectLines(full);

    PresentationProject p;
    ASSERT_TRUE(LoadProject(p, envelopeFile("to32.vpb", lines.mid(0, 33))));
    EXPECT_EQ(p.ZoneTexte, "D");
    EXPECT_EQ(p.Zones.size(), 2);
    EXPECT_TRUE(p.ListImg.isEmpty());
    EXPECT_EQ(p.LargeurBulle, "360");

    ASSERT_TRUE(LoadProject(p, envelopeFile("to16.vpb", lines.mid(0, 17))));
    EXPECT_EQ(p.ValHauteur, "480");
    EXPECT_EQ(p.Points.size(), 2) << "names missing: the points keep their coordinates";
    EXPECT_EQ(p.Points[1].Name, "");
    EXPECT_EQ(p.PictureFond, "FFE2B2");
    EXPECT_EQ(p.TitelPlacement, "center");
    EXPECT_TRUE(p.Zones.isEmpty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProjectFile, FileNamesAndOutlinesFromAFileAreMadeSafe) {
    // A project without content still saves all its lines, header included, so single lines can be
    // replaced by index.
    QStringList lines = SaveProjectLines(PresentationProject{});
    lines[11] = "../../etc/passwd";
    lines[14] = "C:\\Windows\\fond.jpg";
    // Picture and media keep only the part after the last slash, so ../../x.png becomes x.png. An
    // outline with a foreign character is emptied as a whole: 1,2 is not kept from the first one.
    // Minus signs and empty places between commas are accepted, and a name of two dots becomes
    // empty.
    lines[31] = "A\\:\\1,2,<script>\\:\\../../x.png\\:\\t\\:\\/tmp/son.mp3|:|"
                "B\\:\\-1,2,,3,\\:\\..\\:\\\\:\\..|:|";
    lines[33] = "../a.png||b.png||";
    PresentationProject p;
    ASSERT_TRUE(LoadProject(p, envelopeFile("hostile.vpb", lines)));
    EXPECT_EQ(p.ImageFile, "passwd");
    EXPECT_EQ(p.strBackgroundImage, "fond.jpg");
    EXPECT_EQ(p.Zones[0], (PresentationZone{"A", "", "x.png", "t", "son.mp3"}));
    EXPECT_EQ(p.Zones[1], (PresentationZone{"B", "-1,2,,3,", "", "", ""}));
    EXPECT_EQ(p.ListImg, QStringList({"a.png", "b.png"}));
}

TEST_F(ProjectFile, SurplusZonesAndPointsAreLeftOutWithOneMessage) {
    QStringList lines = SaveProjectLines(PresentationProject{});
    // Point i gets x = i, y = i + 1000, name Pi and text ti, so row 100 must read 100, 1100, P100
    // and t100. Any shift between the three lines would show there.
    for (int i = 0; i < 150; ++i) {
        lines[15] += QString::number(i) + "||";
        lines[16] += QString::number(i + 1000) + "||";
        lines[17] += QStringLiteral("P%1¤¤t%1||").arg(i);
    }
    for (int i = 0; i < 200; ++i)
        lines[31] += QStringLiteral("Z%1\\:\\%1,%1\\:\\\\:\\\\:\\|:|").arg(i);
    PresentationProject p;
    ASSERT_TRUE(LoadProject(p, envelopeFile("big.vpb", lines)));
    ASSERT_EQ(p.Zones.size(), kMaxZones);
    ASSERT_EQ(p.Points.size(), kMaxPoints);
    EXPECT_EQ(p.Zones[50].Title, "Z50");
    EXPECT_EQ(p.Points[100], (PresentationPoint{"P100", "100", "1100", "t100"}));
    // Both tables overflow, 150 points against 101 and 200 zones against 51, yet the user is told
    // once.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, SurplusRowsMessage());

    // The older reader does the same.
    QStringList legacy = lines.mid(0, 33);
    // The current layout's separators do not belong in the older lists, so the coordinates are
    // emptied and the names written afresh with commas. The 120 names alone are enough to create
    // points.
    legacy[15] = legacy[16] = legacy[17] = QString();
    for (int i = 0; i < 120; ++i)
        legacy[17] += QStringLiteral("N%1,").arg(i);
    legacy[31].clear();
    // An older record has four fields parted by a colon and a bar, and ends with two bars. It has
    // no media field, so Media stays empty.
    for (int i = 0; i < 60; ++i)
        legacy[31] += QStringLiteral("Z%1:|1,1:|:|||").arg(i);
    writeBytes(path("big.txt"), toAnsi(legacy.join(kCrLf)));
    messages.messages.clear();
    ASSERT_TRUE(LoadLegacyProject(p, path("big.txt")));
    EXPECT_EQ(p.Zones.size(), kMaxZones);
    EXPECT_EQ(p.Points.size(), kMaxPoints);
    EXPECT_EQ(p.Zones[50], (PresentationZone{"Z50", "1,1", "", "", ""}));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(ProjectFile, OlderLayoutTextsWithTheCurrentSeparatorsReadBackAsSaved) {
    PresentationProject full;
    fillSmallProject(full);
    QStringList legacy = SaveProjectLines(full).mid(0, 33);
    legacy[0] = kLegacyGeneratorPrefix + "Vellumo 1.0>";
    // Point names and zone fields that hold, or end in what would make, the
    // separators of the current layout.
    legacy[15] = "1,2,3,4,";
    legacy[16] = "5,6,7,8,";
    // A name may also become ambiguous only when joined: fin¤ followed by the separator ¤¤ gives
    // three signs in a row, which a reader would split after fin, leaving one sign at the start of
    // the text.
    legacy[17] = QString::fromUtf8("a||b,c¤¤d,fin¤,e\\:\\f|:|g,");
    // The text t\: is the same case for zones: followed by the field separator it would be split
    // one character pair too early. The bars after it end the first record, so two zones are read.
    legacy[31] = QString::fromUtf8("Z\\:\\1:|1,1:|img¤¤.png:|t\\:||Z2|:|2,2\\::|:|||");
    writeBytes(path("separators.txt"), toAnsi(legacy.join(kCrLf)));
    PresentationProject read;
    ASSERT_TRUE(LoadLegacyProject(read, path("separators.txt")));
    ASSERT_EQ(read.Points.size(), 4);
    ASSERT_EQ(read.Zones.size(), 2);
    ASSERT_TRUE(WriteProjectFile(read, path("separators.vpb")).ok);
    PresentationProject again;
    ASSERT_TRUE(LoadProject(again, path("separators.vpb")));
    // The names are changed while the older file is read, not while it is saved. That is why the
    // project just read and the one read back from the new file can be equal.
    EXPECT_EQ(again.Points, read.Points);
    EXPECT_EQ(again.Zones, read.Zones);
    for (const PresentationPoint& point : read.Points)
        for (const QString& separator : {kItemSeparator, kTextSeparator})
            EXPECT_FALSE(point.Name.contains(separator)) << point.Name.toStdString();
    // The doubled bar shrinks to one instead of the whole name being dropped.
    EXPECT_EQ(read.Points[0].Name, "a|b");
    EXPECT_EQ(read.Zones[0].Title, "Z\\:1");
    EXPECT_EQ(read.Zones[1].Title, "Z2|");
}

TEST_F(ProjectFile, DamagedInputNeverCrashesNorCorruptsTheState) {
    PresentationProject good;
    fillSmallProject(good);
    const QString goodFile = path("good.vpb");
    ASSERT_TRUE(WriteProjectFile(good, goodFile).ok);
    const QByteArray bytes = fileBytes(goodFile);

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QList<QByteArray> inputs;
    for (int length : {1, 7, 64, 600, 5000}) {
        QByteArray noise(length, '\0');
        for (char& b : noise)
            b = static_cast<char>(random.bounded(256));
        inputs << noise;
    }
    // Cuts of 0, 13, 26 and so on bytes start with an empty file and stop short of the complete
    // one.
    for (int cut = 0; cut < bytes.size(); cut += 13)
        inputs << bytes.left(cut);

    for (const QByteArray& input : inputs) {
        // The two extensions send the same bytes through both readers.
        for (const QString name : {"damaged.vpb", "damaged.txt"}) {
            writeBytes(path(name), input);
            PresentationProject p;
            fillSmallProject(p);
            const QString before = SaveProjectText(p);
            messages.messages.clear();
            const bool loaded = LoadProjectFile(p, path(name));
            // The return value and the shared flag must agree, whichever way the load ends.
            EXPECT_EQ(loaded, vellumo::shell::appState().ProjectLoaded);
            if (!loaded) {
                EXPECT_EQ(SaveProjectText(p), before);
            } else {
                EXPECT_LE(p.Zones.size(), kMaxZones);
                EXPECT_LE(p.Points.size(), kMaxPoints);
                // Holds for accepted files only: whatever was damaged, an outline that got into
                // the project passes the same check as a good one.
                for (const PresentationZone& z : p.Zones)
                    EXPECT_TRUE(IsOutlineText(z.Outline));
                // What was read can be written and read back unchanged.
                ASSERT_TRUE(WriteProjectFile(p, path("again.vpb")).ok);
                PresentationProject again;
                ASSERT_TRUE(LoadProject(again, path("again.vpb")));
                EXPECT_EQ(SaveProjectText(again), SaveProjectText(p));
            }
            // Either the refusal or the note about surplus rows may appear, not both.
            EXPECT_LE(messages.messages.size(), 1u);
        }
    }
}

TEST_F(ProjectFile, DriverReproducesASavedProjectByteForByte) {
    const QString driver = vellumo::testing::binPath("vellumo_project");
    // Runs the tool and hands back its exit code, or -1 if it did not end normally, so that a
    // crash cannot be taken for the codes 0 or 1 expected below. Output and errors are kept apart.
    auto run = [&](const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) {
        QProcess process;
        process.start(driver, args);
        EXPECT_TRUE(process.waitForFinished(30000));
        if (out) *out = process.readAllStandardOutput();
        if (err) *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };

    // The fixture's plain text packed by the driver is what the program itself writes.
    const QString golden = vellumo::testing::dataPath("presentation/project/small_project.txt");
    PresentationProject p;
    fillSmallProject(p);
    ASSERT_TRUE(WriteProjectFile(p, path("saved.vpb")).ok);
    // The fixture holds Windows code page bytes, hence --ansi. Without it the tool would take them
    // for UTF-8 and the accented letters would not match.
    ASSERT_EQ(run({"--ansi", "pack", golden, path("packed.vpb")}), 0);
    EXPECT_EQ(fileBytes(path("packed.vpb")), fileBytes(path("saved.vpb")));

    QByteArray out;
    ASSERT_EQ(run({"--ansi", "dump", path("saved.vpb")}, &out), 0);
    EXPECT_EQ(out, fileBytes(golden));
    // The same dump without --ansi comes as UTF-8, so it is compared as text and not with the
    // fixture's bytes.
    ASSERT_EQ(run({"dump", path("saved.vpb")}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out), SaveProjectText(p));

    ASSERT_EQ(run({"roundtrip", path("saved.vpb"), path("again.vpb")}), 0);
    EXPECT_EQ(fileBytes(path("again.vpb")), fileBytes(path("saved.vpb")));

    // The older layout is converted; a refused file gives its message and no output file.
    ASSERT_EQ(run({"roundtrip", vellumo::testing::dataPath("presentation/project/legacy_project.txt"),
                   path("converted.vpb")}),
              0);
    PresentationProject converted;
    ASSERT_TRUE(LoadProject(converted, path("converted.vpb")));
    EXPECT_EQ(converted.Zones.size(), 3);
    QByteArray err;
    // No saved.txt was written, so the load fails: exit code 1, the message on the error output,
    // and no target file.
    EXPECT_EQ(run({"roundtrip", path("saved.vpb").replace(".vpb", ".txt"), path("none.vpb")}, nullptr, &err),
              1);
    EXPECT_EQ(QString::fromUtf8(err).trimmed(), NotAProjectMessage());
    EXPECT_FALSE(QFile::exists(path("none.vpb")));
}
