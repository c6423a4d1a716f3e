#include "presentation/pagegen/rtf2html.h"
#include "presentation/pagegen/rtftext.h"
#include "testutil.h"
#include "threadtime.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using vellumo::presentation::RtfToHtmlConverter;

namespace {

// A text as the rich-text box stores it: Arial as font 0, pure red as colour
// 1, then a paragraph reset, font 0 and size 20 before the body.
QString stored(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                          "Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs20 ") +
           body + u'}';
}

const QString kPageOptions = QStringLiteral("+F=X-FF");

struct Case {
    const char* name;
    QString rtf;
    QString expected;
    QString options = kPageOptions;
};

void expectConversions(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        RtfToHtmlConverter converter;
        EXPECT_EQ(converter.RtfToHtml(c.rtf, c.options), c.expected) << c.name;
    }
}

} // namespace

TEST(RtfToHtml, WorkedExamples) {
    expectConversions({
        {"bold mid-sentence", stored("Bonjour \\b le\\b0  monde\\par "),
         "<font size=2>Bonjour <b>le</b> monde</font>"},
        {"colour, then \\cf0 and an escape", stored("avant \\cf1 rouge\\cf0  apr\\'e8s\\par "),
         "<font size=2>avant </font><font color=#FF0000 size=2>rouge</font><font size=2> "
         "apr&egrave;s</font>"},
        {"+CR", stored("un\\par deux\\par "), "<font size=2>un<br>\r\ndeux</font>", "+F=X-FF+CR"},
        {"centred paragraph, then a reset", stored("\\qc un\\par\\pard\\ql deux\\par "),
         "<table width=100%><tr><td align=\"center\"><font size=2>un</font></td></tr></table><br>"
         "<font size=2>deux</font>"},
        {"right-aligned paragraph", stored("\\qr un"),
         "<table width=100%><tr><td align=\"right\"><font size=2>un</font></td></tr></table>"},
        {"two list items, then a word",
         stored("{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}un\\par "
                "{\\pntext\\f0\\'b7\\tab}deux\\par\\pard trois\\par "),
         "<li><font size=2>un</font></li><li><font size=2>deux</font></li><font size=2>trois</font>"},
        // The text box writes a bullet put on an empty line as an item
        // without text; the line after it is not in the list.
        {"an empty list item between two lines",
         stored("un\\par\\pard{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}"
                "\\fi-360\\li360\\par\\pard trois\\par "),
         "<font size=2>un</font><br><li><font size=2></font></li><font size=2>trois</font>"},
        {"escape e9", stored("\\'e9t\\'e9"), "<font size=2>&eacute;t&eacute;</font>"},
        {"escape a0", stored("a\\'a0b"), "<font size=2>a&nbsp;b</font>"},
        {"escape 85", stored("fin\\'85"), "<font size=2>fin...</font>"},
        {"line break word joins", stored("un\\line deux"), "<font size=2>undeux</font>"},
        {"nbsp symbol takes the word", stored("un \\~deux trois"), "<font size=2>un trois</font>"},
        {"unicode escape and its replacement", stored("un\\u233e mot"), "<font size=2>unmot</font>"},
        {"tab stays a tab", stored("a\\tab b"), "<font size=2>a\tb</font>"},
        {"\\* and \\pict groups",
         stored("avant {\\*\\generator Msftedit 5.41;}milieu {\\pict\\wmetafile8\\picw10{\\*\\blipuid "
                "12}01ff}fin"),
         "<font size=2>avant milieu fin</font>"},
        {"default size not written", stored("mot"), "mot", "+F=2-FF"},
        {"faces enabled", stored("mot"), "<font face=\"Arial\" size=2>mot</font>", "+F=X"},
        {"\\qc without \\pard", "{\\rtf1\\ansi\\qc\\fs20 mot}", "<font size=2>mot</font></td></tr></table>"},
        {"superscript", stored("x\\super 2\\nosupersub  y"), "<font size=2>x<sup>2</sup> y</font>"},
        {"empty", "", ""},
        {"no text", "{\\rtf1\\ansi\\pard\\b\\par }", ""},
    });
}

// Where the converter writes differently from a literal reading of its rules,
// because the literal reading loses or corrupts the author's text.
TEST(RtfToHtml, KeepsTheAuthorsCharacters) {
    expectConversions({
        {"upper-case hex is the same byte", stored("\\'C9t\\'E9"), "<font size=2>&Eacute;t&eacute;</font>"},
        {"registered sign", stored("\\'ae"), "<font size=2>&reg;</font>"},
        {"code page characters 80 to 9F", stored("c\\'9cur l\\'92\\'80 \\'99 \\'9a\\'9e"),
         QString::fromUtf8("<font size=2>cœur l’€ ™ šž</font>")},
        {"codes without a character", stored("a\\'81\\'41b"), "<font size=2>ab</font>"},
        // Text is shown as typed, never taken as markup.
        {"markup characters", stored("a < b & c > d <script>"),
         "<font size=2>a &lt; b &amp; c &gt; d &lt;script&gt;</font>"},
        // ...except the picture tag the text editor types, which shows the picture.
        {"picture tag", stored("vue <img border=0 src=img/tour_1.png width=120 /> & <img src=x onerror=a()>"),
         "<font size=2>vue <img border=0 src=img/tour_1.png width=120 /> &amp; &lt;img src=x "
         "onerror=a()&gt;</font>"},
        {"picture tag with a blank in its name", stored("<img border=0 src=img/a b.png width=1 />"),
         "<font size=2>&lt;img border=0 src=img/a b.png width=1 /&gt;</font>"},
        // Colour components beyond 255 would break the six-digit colour.
        {"colour out of range", "{\\rtf1{\\colortbl ;\\red999\\green12\\blue3;}\\pard\\cf1 x}",
         "<font color=#FF0C03>x</font>"},
        {"font name with markup", "{\\rtf1{\\fonttbl{\\f0\\fnil A\"r<i>al;}}\\pard\\f0\\fs20 x}",
         "<font face=\"A&quot;r&lt;i&gt;al\" size=2>x</font>", "+F=X"},
        // Text alike loses the same two characters.
        {"text that looks like a colour", stored("font color=\"abc\" ok"),
         "<font size=2>font color=abc\" ok/font>"},
    });
}

TEST(RtfToHtml, UnquoteColorsOnAnyText) {
    const std::pair<QString, QString> cases[] = {
        {R"(<font color="#FF0000" size=2>a</font>)", "<font color=#FF0000 size=2>a</font>"},
        {R"(<font color="#000000">a<font color="#FFFFFF">b)", "<font color=#000000>a<font color=#FFFFFF>b"},
        // The character eight places after the mark goes, whatever it is.
        {R"(font color="abcdefghij)", "font color=abcdefgij"},
        {R"(x font color="ab)", "x font color=ab"},
        {R"(font color=")", "font color="},
        {R"(<font face="Arial" color="#FF0000">)", R"(<font face="Arial" color="#FF0000">)"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(vellumo::presentation::rtftext::UnquoteColors(in), out) << in.toStdString();
}

TEST(RtfToHtml, TagStack) {
    expectConversions({
        {"bold and italic on and off together mid-paragraph", stored("x \\b\\i y\\b0\\i0  z"),
         "<font size=2>x <b><i>y</i></b> z</font>"},
        {"bold off with italic open inside it", "{\\rtf1\\pard \\b x\\i y\\b0  z}",
         "<b>x<i>y</i></b><i> z</i>"},
        // The paragraph end removes a list item that is not queued: the
        // queued bold must survive it.
        {"unqueue of an absent pair", stored("{\\pntext\\f0\\'b7\\tab}un\\b\\par deux"),
         "<li><font size=2>un</font></li><b><font size=2>deux</font></b>"},
        {"unchanged font while a list item is queued",
         stored("intro\\par {\\pntext\\f0\\'b7\\tab}item\\par "),
         "<font size=2>intro</font><br><li><font size=2>item</font></li>"},
        {"alignment queued mid-paragraph", "{\\rtf1\\pard un \\qc deux}", "un deux</td></tr></table>"},
        {"paragraph ends after the last text", stored("mot\\par\\par\\par "), "<font size=2>mot</font>"},
        {"blank text after a paragraph end", stored("un\\par   \\b0 deux"),
         "<font size=2>un&nbsp;&nbsp;<br>deux</font>"},
        {"blank text mid-paragraph", stored("un\\b   \\b0 deux"), "<font size=2>un  deux</font>"},
        {"group end closes all but open paragraphs", "{\\rtf1\\pard\\qc{\\b x}y}",
         "<table width=100%><tr><td align=\"center\"><b>x</b>y</td></tr></table>"},
    });
}

TEST(RtfToHtml, CarriesTablesAndDefaultSizeOver) {
    RtfToHtmlConverter converter;
    const QString withoutTable = QStringLiteral("{\\rtf1\\pard\\fs20\\cf1 mot}");
    converter.RtfToHtml(stored("x"), kPageOptions);
    EXPECT_EQ(converter.RtfToHtml(withoutTable, kPageOptions), "<font color=#FF0000 size=2>mot</font>");
    EXPECT_EQ(RtfToHtmlConverter().RtfToHtml(withoutTable, kPageOptions), "<font size=2>mot</font>");

    // A table group ending on the text's last character is read without its
    // brace: it holds no entry and replaces the previous table.
    EXPECT_EQ(converter.RtfToHtml("{\\rtf1\\pard\\fs20\\cf1 mot{\\colortbl ;\\red255\\green0\\blue0;}}",
                                  kPageOptions),
              "<font size=2>mot</font>");
    EXPECT_EQ(converter.RtfToHtml(withoutTable, kPageOptions), "<font size=2>mot</font>");

    converter.RtfToHtml(stored("x"), QStringLiteral("+F=2-FF"));
    EXPECT_EQ(converter.RtfToHtml(stored("mot"), QStringLiteral("-FF")), "mot");
}

// The form the other platform's rich-text box writes, through the driver, and
// the result read back by Qt's own HTML reader.
TEST(RtfToHtml, DriverConvertsARichEditText) {
    QProcess driver;
    driver.start(vellumo::testing::binPath("rtf2html"),
                 {vellumo::testing::dataPath("presentation/pagegen/richedit_sample.rtf")});
    ASSERT_TRUE(driver.waitForFinished(30000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(driver.readAllStandardOutput()).chopped(1);

    QFile expected(vellumo::testing::dataPath("presentation/pagegen/richedit_sample.html"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(html, QString::fromUtf8(expected.readAll()).trimmed());
    for (const char* leak : {"\\", "{", "}", "Arial", "Symbol", "255", "viewkind", "Msftedit", "middot"}) {
        EXPECT_FALSE(html.contains(QString::fromUtf8(leak))) << leak;
    }

    QTextDocument document;
    document.setHtml(html);
    const QString text = document.toPlainText();
    for (const char* phrase : {"Le château de Versailles est magnifique.", "Titre centré", "À droite",
                               "Premier point", "Second point", "« cœur » vert"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    }
    auto formatAt = [&](const char* word) {
        QTextCursor cursor(&document);
        cursor.setPosition(int(text.indexOf(QString::fromUtf8(word))) + 1);
        return cursor;
    };
    EXPECT_EQ(formatAt("Versailles").charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt("magnifique").charFormat().fontItalic());
    EXPECT_TRUE(formatAt("Soulign").charFormat().fontUnderline());
    EXPECT_EQ(formatAt("rouge").charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt("bleu").charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(formatAt("barr").charFormat().fontStrikeOut());
    EXPECT_TRUE(formatAt("Titre").block().blockFormat().alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(formatAt("droite").block().blockFormat().alignment().testFlag(Qt::AlignRight));
    EXPECT_FALSE(formatAt("Premier").block().blockFormat().alignment().testFlag(Qt::AlignRight));
}

// Whatever the RTF, a conversion ends, and its output stays within a fixed
// multiple of the input.
TEST(RtfToHtml, HostileInput) {
    auto repeat = [](const QString& piece, int count) { return piece.repeated(count); };
    QByteArray noise(1 << 20, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QString binary = QString::fromLatin1(noise);

    const std::vector<QString> inputs = {
        repeat("{", 200000) + "\\b x" + repeat("{\\i", 1000),
        repeat("}", 200000) + "\\b x\\i y}}}" + repeat("\\cf1}", 1000),
        repeat("{", 1000000) + "\\b profond" + repeat("}", 1000000),
        "\\'",
        "x\\'",
        "x\\'e",
        "\\",
        "x\\",
        "\\u",
        "{\\colortbl",
        "{\\colortbl;\\red",
        "{\\fonttbl{\\f0",
        "{\\fonttbl{\\f0 A;}}",
        "\\cf",
        "\\fs",
        "\\f",
        "\\'zz",
        "x\\pntxtb",
        "{\\pict",
        "{\\*",
        "\\pntext{",
        "{\\rtf1{\\colortbl ;" + repeat("\\red\\red", 100000) + ";}\\cf1 x}",
        "{\\rtf1{\\fonttbl" + repeat("{\\f0{", 100000) + ";}}\\f0 x}",
        stored(repeat("Lorem ipsum \\b dolor\\b0  sit \\'e9 amet, \\cf1 consectetur\\cf0 .\\par ", 80000)),
        stored(repeat("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ", 90000)),
        stored("{\\pict\\wmetafile8 " + binary + "}apr\\'e8s"),
        stored(binary),
        stored(repeat("\\qc a\\par ", 200000)),
        stored(repeat("\\b", 500000) + " x"),
        stored(repeat("\\bullet\\pnlvlblt", 300000) + " x"),
        stored(repeat("\\b\\i\\ul\\strike\\sub\\super\\qc\\bullet x", 50000)),
        stored(repeat("\\b\\i\\ul\\strike\\sub\\super x\\cf1 y\\cf0 z", 50000)),
        stored(repeat("\\tab\\'e9", 300000)),
    };
    RtfToHtmlConverter converter;
    for (const QString& rtf : inputs) {
        const QString html = converter.RtfToHtml(rtf, QStringLiteral("+F=X+CR"));
        EXPECT_LE(html.size(), 30 * rtf.size() + 1000) << rtf.left(40).toStdString();
    }
}

// A run of any one character, or of a picture tag's start, converts in time
// proportional to its length: doubling the run at most about doubles the
// time (a quadratic step would quadruple it).
TEST(RtfToHtml, LinearOnRunsOfAnyCharacter) {
    std::vector<QString> pieces;
    for (int code = 1; code < 256; ++code)
        if (code != '\\' && code != '{' && code != '}') pieces.push_back(QString(QChar(code)));
    pieces.push_back(QStringLiteral("<img border=0 src=img/"));
    pieces.push_back(QStringLiteral("<img border=0 src=img/a width=1 />"));
    pieces.push_back(QStringLiteral("\\'3c"));
    pieces.push_back(QStringLiteral("{}"));
    // The thread's processor time, the best of three runs, so a busy machine
    // (which keeps the thread waiting for a processor) does not look like a
    // slow converter.
    const auto seconds = [&](const QString& piece, int length) {
        const QString rtf = stored(piece.repeated(length / piece.size()));
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            RtfToHtmlConverter converter;
            const double start = vellumo::testing::ThreadSeconds();
            converter.RtfToHtml(rtf, kPageOptions);
            best = std::min(best, vellumo::testing::ThreadSeconds() - start);
        }
        return best;
    };
    for (const QString& piece : pieces) {
        const double small = seconds(piece, 80000);
        const double large = seconds(piece, 320000);
        // Four times the length: a quadratic step takes sixteen times as long
        // (seconds, at this length); the margin absorbs a busy machine's pauses.
        EXPECT_LT(large, 10 * small + 0.5)
            << piece.toStdString() << ": " << small << " s, then " << large << " s";
    }
}
