// The presentation page and script texts: golden files of the four fixture
// projects (one per page mode), the escapings of project texts, the media
// blocks and the page layout values.

#include "fulldisk.h"
#include "pagefixtures.h"
#include "testutil.h"

#include "presentation/pagegen/pagetext.h"
#include "presentation/pagegen/presentationpage.h"
#include "presentation/pagegen/presentationscript.h"
#include "presentation/project/ct_declarations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using vellumo::testing::dataPath;

namespace {

// Page sources that need no disk and no RTF converter: media files exist when the fixture's set
// names them, and texts pass through as they stand. The golden files so depend on the page
// building alone. The lookup captures the set by value, because the local one is gone once this
// function returns.
PageSources fixtureSources(const QString& fixture) {
    const QSet<QString> media = vellumo::testing::PageFixtureMediaFiles(fixture);
    return PageSources{[media](const QString& name) { return media.contains(name); },
                       [](const QString& html) { return html; },
                       QStringLiteral("Vellumo"),
                       {}};
}

// Gives an empty array both for a file that cannot be opened and for an empty one; expectGolden
// takes either as a failure.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares with the golden file; VELLUMO_UPDATE_GOLDEN=1 rewrites it instead
// (review the difference before committing it).
void expectGolden(const QString& path, const QByteArray& actual) {
    // Nothing is compared in this mode, so a run with the variable set passes whatever the page
    // holds, as long as the file can be opened.
    if (qEnvironmentVariableIsSet("VELLUMO_UPDATE_GOLDEN")) {
        // QFile creates a missing file but not its folders, so a new fixture needs its path made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT returns from this function only, which is also why it must return void.
        // The calling loop goes on with the next file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    const QByteArray expected = readFile(path);
    // Without this check a missing golden file would count as an empty text and match an empty
    // page.
    ASSERT_FALSE(expected.isEmpty()) << path.toStdString();
    if (actual == expected) return;
    // Only the first differing line is reported. Splitting at the line feed leaves a carriage
    // return at the end of its line, so a change of line ends shows as a difference too.
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        // value() gives an empty array past the end of a list, so the shorter text needs no bounds
        // check: an extra line of text in the longer one is reported against an empty line.
        const QByteArray al = a.value(i), el = e.value(i);
        if (al != el) {
            ADD_FAILURE() << path.toStdString() << " line " << i + 1 << "\n expected: " << el.toStdString()
                          << "\n actual:   " << al.toStdString();
            return;
        }
    }
}

} // namespace

TEST(PresentationPage, FixturePagesAndScriptsMatchTheirGoldenFiles) {
    for (const QString& name : vellumo::testing::PageFixtureNames()) {
        SCOPED_TRACE(name.toStdString());
        PresentationProject project;
        ASSERT_TRUE(vellumo::testing::FillPageFixture(project, name));
        // The file name comes from the project itself, so a change in what PresentationPageName
        // returns makes the golden file go missing here, not merely differ.
        const QString base =
            dataPath(QStringLiteral("presentation/pages/") + name + u'/' + PresentationPageName(project));
        // The comparison is on the bytes PageFileBytes gives, not on the QString, so the encoding
        // of accented letters counts as well.
        expectGolden(base + QStringLiteral(".htm"),
                     PageFileBytes(BuildPresentationPage(project, fixtureSources(name))));
        expectGolden(base + QStringLiteral(".js"), PageFileBytes(BuildPresentationScript(project)));
    }
}

TEST(PresentationPage, ProjectTextsAreEscapedForWhereTheyLand) {
    struct Case {
        const char* place;
        // A plain function pointer lets one table run every escaping, each row giving the exact
        // text expected.
        QString (*escape)(const QString&);
        QString input;
        QString expected;
    };
    // The same character comes out differently by place. A double quote becomes &quot; in a point
    // name, but in a tooltip title its ampersand is escaped again, since reading the attribute
    // undoes one level. A CR LF pair becomes a line break tag in a tooltip title, while a lone CR
    // or LF, or a pair in a point text, becomes a script escape. Backslashes must be doubled
    // before quotes are escaped: in the other order the backslash added for the quote would itself
    // be doubled, and the quote would end the string.
    const Case cases[] = {
        // What the page has always done.
        {"tooltip title", TooltipTitle, "L'église", "L\\'église"},
        // Text shown as text, then a script string, then an attribute: the
        // browser reads the attribute back before the script runs.
        {"tooltip title", TooltipTitle, "Un \"pont\"\r\nneuf", "Un &amp;quot;pont&amp;quot;<br>neuf"},
        {"tooltip title", TooltipTitle, "<img src=x onerror=alert(1)>",
         "&amp;lt;img src=x onerror=alert(1)&amp;gt;"},
        {"column text", ColumnText, "L'<font size=2>é</font>glise \"x\"", "L'église &quot;x&quot;"},
        {"pop-up text", PopupText, "<font size=3>L'<b>a</b></font>", "L\\'<b>a<\\/b>"},
        {"point name", PointNameEntry, "L'autel \"bas\"", "L\\'autel &quot;bas&quot;"},
        {"point text", PointTextEntry, "<font size=2>d'eau</font>", "<br/>d\\'eau"},
        {"point text", PointTextEntry, "", "<br/>"},
        // No text may end its script string or the script early.
        {"tooltip title", TooltipTitle, "a\\', alert(1), '", "a\\\\\\', alert(1), \\'"},
        {"tooltip title", TooltipTitle, "a\nb\rc", "a\\nb\\rc"},
        {"tooltip title", TooltipTitle, "x&#39;);y&apos;&bsol;&NewLine;&eacute;",
         "x&amp;amp;#39;);y&amp;amp;apos;&amp;amp;bsol;&amp;amp;NewLine;&amp;amp;eacute;"},
        {"point name", PointNameEntry, "</script><script>alert(1)</script>",
         "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"point text", PointTextEntry, "a</script><!--b", "<br/>a<\\/script><\\!--b"},
        {"point name", PointNameEntry, "C:\\eau\\", "C:\\\\eau\\\\"},
        {"point text", PointTextEntry, "ligne\r\nsuite", "<br/>ligne\\r\\nsuite"},
        {"pop-up text", PopupText, "&#x27;&amp;", "&amp;#x27;&amp;amp;"},
        {"other attribute text", AttributeScriptText, "FFF');alert(1);('", "FFF\\');alert(1);(\\'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escape(c.input), c.expected) << c.place << ": " << c.input.toStdString();
}

TEST(PresentationPage, PointNamesTableMarksEveryStoredText) {
    PresentationProject project;
    project.Points.append({"Sans texte", "1", "2", ""});
    project.Points.append({"Vide", "3", "4", "{\\rtf1 }"});
    project.Points.append({"Plein", "5", "6", "eau"});
    // The converter gives nothing for the second text: its entry still marks
    // that the point has a text.
    const PageSources sources{
        {},
        [](const QString& rtf) { return rtf == "eau" ? QStringLiteral("eau") : QString(); },
        QStringLiteral("Vellumo"),
        {}};
    // The break after a name depends on the stored RTF, not on what the converter returns: "Vide"
    // has the break with nothing after it, "Sans texte" has none. The table closes with an empty
    // entry after the last point.
    EXPECT_TRUE(BuildPresentationPage(project, sources)
                    .contains(R"(var noms= new Array ("Sans texte","Vide<br/>","Plein<br/>eau","");)"));
}

// Compares whole blocks, so the order of the sources and the indentation count as much as the
// names.
TEST(PresentationPage, MediaBlocksOfferTheVariantsThatExist) {
    const QString audioFallback =
        R"(            <object type="application/x-shockwave-flash" data="player.swf" width="180" height="17" id="player.swf"><param name="flashvars" value="file=media/clip.mp3&autostart=false&frontcolor=0x550000&lightcolor=0x990000&showdigits=true" /><param name="movie" value="player.swf" /></object>)";
    const auto videoFallback = [](const QString& file) {
        return QStringLiteral(
                   R"(            <object type="application/x-shockwave-flash" data="player.swf" width="180" height="135" id="player.swf"><param name="flashvars" value="file=media/)") +
               file +
               QStringLiteral(
                   R"(&autostart=false&frontcolor=0x550000&lightcolor=0x990000&showdigits=true" /><param name="allowfullscreen" value="true" /><param name="movie" value="player.swf" /></object>)");
    };
    struct Case {
        QString media;
        QSet<QString> files;
        QStringList lines;
    };
    // Files are looked up under the project's spelling, here in case-sensitive sets, but the page
    // writes them in lower case with blanks as underscores: "Mon Film.mp4" becomes mon_film.mp4.
    // The other variants keep the base name and change the extension. The webm source stands
    // before the mp4 one, and the fallback player names the project's own file, even when an flv
    // exists beside it; with only the ogg present there is no fallback.
    const Case cases[] = {
        {"Clip.MP3",
         {"Clip.MP3", "Clip.ogg"},
         {R"(        <audio controls="controls" preload="auto" width="130px" height="16px" title="clip.">)",
          R"(            <source src="media/clip.mp3" type="audio/mpeg" />)",
          R"(            <source src="media/clip.ogg" type="audio/ogg" />)", audioFallback,
          "        </audio>"}},
        // No player names a file the page goes without.
        {"Clip.MP3", {}, {}},
        {"Clip.MP3",
         {"Clip.ogg"},
         {R"(        <audio controls="controls" preload="auto" width="130px" height="16px" title="clip.">)",
          R"(            <source src="media/clip.ogg" type="audio/ogg" />)", "        </audio>"}},
        {"film.flv", {}, {}},
        {"film.flv", {"film.flv"}, {videoFallback("film.flv")}},
        {"Mon Film.mp4",
         {"Mon Film.mp4", "Mon Film.webm", "Mon Film.flv"},
         {R"(        <video controls="controls" preload="auto" width="180px" height="135px" title="mon_film.">)",
          R"(            <source src="media/mon_film.webm" type="video/webm" />)",
          R"(            <source src="media/mon_film.mp4" type="video/mp4" />)",
          videoFallback("mon_film.mp4"), "        </video>"}},
        {"Notes.PDF", {"Notes.PDF"}, {videoFallback("notes.pdf")}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const QSet<QString> files = c.files;
        const QString block =
            MediaBlock(c.media, [files](const QString& name) { return files.contains(name); });
        // A block ends with its own line end. The empty case is kept apart because joining no
        // lines and adding the line end would expect a blank line where there must be nothing.
        const QString expected =
            c.lines.isEmpty() ? QString() : c.lines.join(QStringLiteral("\r\n")) + "\r\n";
        EXPECT_EQ(block, expected) << c.media.toStdString();
    }
}

TEST(PresentationPage, ZoneAndPointTextsAreConvertedFromRtf) {
    // One text that exercises an accented letter, an apostrophe, double quotes, bold and a colour,
    // so a single conversion shows each escaping below.
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255"
                       "\\green0\\blue0;}\\f0\\fs20 L'\\'e9glise \\b \"roman\"\\b0  \\cf1 rouge\\cf0\\par}");
    // With an empty mode the zone's text lands in a tooltip, inside a script string in an
    // attribute; with "G" it stands in the page body. The entry in the table of points is the same
    // in both.
    for (const char* mode : {"", "G"}) {
        PresentationProject project;
        vellumo::testing::FillPageFixture(project, QStringLiteral("infobulles"));
        project.ZoneTexte = QString::fromLatin1(mode);
        project.Zones[0].Text = rtf;
        project.Points[1].Text = rtf;
        // The page holds the zone's sound: its player stands before the text.
        PageSources sources = ProgramPageSources(project);
        // Only the lookup is replaced, so the player appears without a file on disk; the converter
        // stays the one the program uses.
        sources.mediaExists = [](const QString&) { return true; };
        const QString page = BuildPresentationPage(project, sources);
        // The size tags go, the colour stays; quotes and end tags as each place needs them.
        EXPECT_TRUE(page.contains(QStringLiteral("\"L\\'autel<br/>L\\'&eacute;glise <b>&quot;roman&quot; "
                                                 "<\\/b><font color=#FF0000 size=2>rouge\",")))
            << mode;
        // In the page body the apostrophe and the end tags stay bare, as no script string
        // surrounds them. The tooltip text below needs the backslashes, and its entities are
        // escaped once more.
        if (*mode)
            EXPECT_TRUE(
                page.contains(QStringLiteral("        </audio>\r\nL'&eacute;glise <b>&quot;roman&quot; "
                                             "</b><font color=#FF0000 size=2>rouge\r\n")));
        else
            EXPECT_TRUE(page.contains(QStringLiteral(
                "<td valign=\\'top\\'>L\\'&amp;eacute;glise <b>&amp;quot;roman&amp;quot; <\\/b><font "
                "color=#FF0000 size=2>rouge</td>")));
    }
}

TEST(PresentationPage, MediaVariantsAreFoundInTheMediaFolderWhateverTheirCase) {
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("media"));
    // Both the base name and the extension differ in case from the name asked for below. An empty
    // file is enough, since the lookup is only about existence.
    QFile ogg(work.path() + QStringLiteral("/media/CLIP.Ogg"));
    ASSERT_TRUE(ogg.open(QIODevice::WriteOnly));
    ogg.close();
    // Looked up as a page being made looks, for a project made here.
    vellumo::shell::ProjectFileGate gate;
    gate.beginNew();
    // Must be a named variable: it has to live until the last lookup, and a temporary would end
    // with this statement.
    const vellumo::shell::PublishingScope publishing(gate);
    const MediaFileExists exists =
        MediaFolderLookup(gate.heldWorkSubfolder(work.path(), QStringLiteral("media"), false));
    EXPECT_TRUE(exists(QStringLiteral("Clip.ogg")));
    EXPECT_FALSE(exists(QStringLiteral("Clip.mp3")));
    // A name never leads out of the media folder.
    QFile outside(work.path() + QStringLiteral("/notes.mp3"));
    // The file really exists, so the false answers below come from the name being refused and not
    // from a missing file.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    EXPECT_FALSE(exists(QStringLiteral("../notes.mp3")));
    EXPECT_FALSE(exists(QStringLiteral("..\\notes.mp3")));
    EXPECT_TRUE(MediaBlock(QStringLiteral("Clip.MP3"), exists).contains(QLatin1String("media/clip.ogg")));
}

TEST(PresentationPage, LayoutFollowsTheZoneTextModeAndTheZones) {
    struct Case {
        const char* zoneTexte;
        int zones;
        int L;
        bool column;
    };
    // The left offset grows by 210, from 4 to 214, only for "G" with zones. "D" also has a column
    // but leaves the offset at 4, and "G" without zones has no column at all.
    const Case cases[] = {{"", 2, 4, false}, {"G", 2, 214, true}, {"G", 0, 4, false}, {"D", 1, 4, true}};
    for (const Case& c : cases) {
        PresentationProject project;
        project.ZoneTexte = QString::fromLatin1(c.zoneTexte);
        // Default zones hold no text or outline, so the result here follows from the mode and the
        // number of zones alone.
        for (int i = 0; i < c.zones; ++i)
            project.Zones.append(PresentationZone{});
        const PageLayout layout = ComputePageLayout(project);
        EXPECT_EQ(layout.L, c.L) << c.zoneTexte << c.zones;
        EXPECT_EQ(layout.T, 40);
        EXPECT_EQ(layout.columnMode, c.column) << c.zoneTexte << c.zones;
    }
}

TEST(PresentationPage, OnlyNumbersReachScriptCodeAndCoordinates) {
    PresentationProject project;
    vellumo::testing::FillPageFixture(project, QStringLiteral("infobulles"));
    project.LargeurBulle = QStringLiteral("250);alert(1");
    project.ValLargeur = QStringLiteral("480;alert(2)");
    // An outline is dropped whole when a part of it is not a number: the page gets empty
    // coordinates, not the 1,2,3 that could be read. The widths above keep their leading number
    // instead.
    project.Zones[0].Outline = QStringLiteral("1,2,3,4);alert(3");
    // Stored numbers of any length: the offsets added to them stay exact.
    project.Points[0].X = QStringLiteral("99999999999999999999");
    project.Points[0].Y = QStringLiteral("-99999999999999999999");
    const PageSources sources = fixtureSources(QStringLiteral("infobulles"));
    const QString page = BuildPresentationPage(project, sources);
    const QString script = BuildPresentationScript(project);
    EXPECT_FALSE(page.contains(QLatin1String("alert(1)")));
    EXPECT_TRUE(page.contains(QLatin1String("WIDTH, 250, BGCOLOR")));
    // The stored width reads as 480, and the left offset of 4 makes it 484.
    EXPECT_TRUE(page.contains(QLatin1String("var x2=484;")));
    EXPECT_FALSE(script.contains(QLatin1String("alert(2)")));
    EXPECT_TRUE(page.contains(QLatin1String(R"~(shape="polygon" coords="">)~")));
    // The stored value is held to 1000000000 before the left offset of 4 is added. The ordinate is
    // held to -1000000000, and the top offset of 40 gives -999999960.
    EXPECT_TRUE(page.contains(QLatin1String("var coordx= new Array (1000000004,")));
    EXPECT_TRUE(page.contains(QLatin1String("var coordy= new Array (-999999960,")));

    // Coordinates alternate x and y: the x values 40, 200, 210, 40, 40 span 40 to 210, and the y
    // values 40, 30, 160, 160, 40 span 30 to 160. The blank before 210 is removed from the kept
    // text.
    const OutlineExtent extent = ParseOutline(QStringLiteral("40,40,200,30, 210,160,40,160,40,40"));
    EXPECT_EQ(extent.coords, QStringLiteral("40,40,200,30,210,160,40,160,40,40"));
    EXPECT_EQ(std::make_tuple(extent.xmin, extent.xmax, extent.ymin, extent.ymax),
              std::make_tuple(40, 210, 30, 160));
    // A zone whose outline is not traced yet keeps its stored outline.
    const OutlineExtent untraced = ParseOutline(QStringLiteral(","));
    EXPECT_EQ(untraced.coords, QStringLiteral(","));
    EXPECT_EQ(std::make_tuple(untraced.xmin, untraced.xmax, untraced.ymin, untraced.ymax),
              std::make_tuple(0, 0, 0, 0));
}

// A failed write must return false and leave the earlier page whole, so emptying the old file
// before the new text is written would break this test.
TEST(PresentationPage, PageFileOnAFullDiskKeepsTheOldPage) {
    for (const bool mount : {true, false}) {
        vellumo::testing::FullDisk disk(mount);
        const QString page = disk.path() + "/visite.htm";
        // The text is given without a line end, and WritePageFile adds the CR LF that the last
        // check expects.
        ASSERT_TRUE(WritePageFile(page, "ancienne page"));
        disk.fill();
        EXPECT_FALSE(WritePageFile(page, QString(12000, u'x')));
        vellumo::platform::testing::InjectWriteFailure(0);
        EXPECT_EQ(readFile(page), "ancienne page\r\n");
    }
}

TEST(PresentationPage, FormFieldsNotInTheirFormTakeTheirResetValues) {
    PresentationProject p;
    // Gives every field its reset value first, so the lines below change only the fields under
    // test.
    vellumo::presentation::CT_Declarations::ResetProject(p);
    p.PictureFond = "12ab4F";                          // kept
    p.FonBulle = "FFF');alert(1);('";                  // reset
    p.BaloonTextColor = "#800000";                     // reset: no "#" in the stored form
    p.TitelColor = "}</style>";                        // reset
    p.BaloonSize = "18";                               // kept
    p.TitelSize = "16px;}";                            // reset
    p.ValLargeur = "480\" onload=\"x";                 // the number it reads as
    p.ValHauteur = "320";                              // kept
    p.TitelPlacement = "center onmouseover=x";         // reset
    p.BaloonBold = "font-weight:bold;";                // kept
    p.TitelItalic = "font-style:italic;}</style>";     // reset
    p.BaloonUnderlined = "text-decoration:underline;"; // kept
    // Each field is judged by itself: a bad colour does not reset the good one beside it.
    const PageFields f = CheckedPageFields(p);
    EXPECT_EQ(f.PictureFond, "12ab4F");
    EXPECT_EQ(f.FonBulle, "FFFFCC");
    EXPECT_EQ(f.BaloonTextColor, "800000");
    EXPECT_EQ(f.TitelColor, "663300");
    EXPECT_EQ(f.BaloonSize, "18");
    EXPECT_EQ(f.TitelSize, "16");
    EXPECT_EQ(f.ValLargeur, "480");
    EXPECT_EQ(f.ValHauteur, "320");
    EXPECT_EQ(f.TitelPlacement, "center");
    EXPECT_EQ(f.BaloonBold, "font-weight:bold;");
    // A style has to match in full. The valid beginning of the stored text is not kept, and the
    // reset value is no style at all.
    EXPECT_EQ(f.TitelItalic, "");
    EXPECT_EQ(f.BaloonUnderlined, "text-decoration:underline;");
}
