/*
 * Drives the rich text box through its selection: a range is set, formats are read or changed, and
 * the result is compared as a description of the document or as RTF. Content goes in as RTF, plain
 * text or clipboard data. Positions count one character for a paragraph end, so in the shared
 * sample "Bonjour le monde" takes 0 to 15, its end 16 and "suite" 17 to 21.
 */
#include "platform/ui/richtextbox.h"

#include "openwatch.h"
#include "rtfdescribe.h"
#include "testutil.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vellumo::platform::RichTextBox;
using vellumo::testing::describe;
using vellumo::testing::withoutMarks;

namespace {

// Reaches the box's clipboard conversions without touching the clipboard.
class Box : public RichTextBox {
public:
    using RichTextBox::createMimeDataFromSelection;
    using RichTextBox::insertFromMimeData;

    void select(int start, int length) {
        setSelStart(start);
        setSelLength(length);
    }
};

const QString kSample = QStringLiteral(
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}})"
    R"({\colortbl ;\red255\green0\blue0;}\viewkind4\uc1\pard\qc\f0\fs20 Bonjour \b le\b0  \cf1\f1\fs28 monde\cf0\par)"
    R"(\pard\f0\fs20 suite\par})");

} // namespace

TEST(RichTextBox, SelectionFormatsAreMixedWhereTheyDiffer) {
    Box box;
    box.setTextRTF(kSample);
    // A nullopt means that the selection mixes formats. For {8, 8}, "le monde", bold stops after
    // "le" and font, size and colour change at "monde", while the paragraph has one alignment.
    // With length 0 the format is the one typing would take. Alignment is 0 for left, 1 for right
    // and 2 for centre; \fs28 counts half points, hence 14.
    struct Case {
        int start, length;
        std::optional<bool> bold;
        std::optional<double> size;
        std::optional<QString> font;
        std::optional<QColor> color;
        std::optional<int> alignment;
    };
    const QColor red(255, 0, 0), black(0, 0, 0);
    const Case cases[] = {
        {8, 2, true, 10, QStringLiteral("Arial"), black, 2},                    // "le"
        {0, 10, std::nullopt, 10, QStringLiteral("Arial"), black, 2},           // "Bonjour le"
        {11, 5, false, 14, QStringLiteral("Times New Roman"), red, 2},          // "monde"
        {8, 8, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2},      // "le monde"
        {14, 6, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, // across the paragraph end
        {9, 0, true, 10, QStringLiteral("Arial"), black, 2},                    // inside "le": typing format
        {17, 0, false, 10, QStringLiteral("Arial"), black, 0},                  // start of "suite"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        box.select(c.start, c.length);
        EXPECT_EQ(box.SelStart(), c.start);
        EXPECT_EQ(box.SelLength(), c.length);
        EXPECT_EQ(box.SelBold(), c.bold);
        EXPECT_EQ(box.SelFontSize(), c.size);
        EXPECT_EQ(box.SelFontName(), c.font);
        EXPECT_EQ(box.SelColor(), c.color);
        EXPECT_EQ(box.SelAlignment(), c.alignment);
    }
    // A length past the end is cut to 22, the 16 + 1 + 5 characters of the text. SelText has 23,
    // since the paragraph end comes out as "\r\n".
    box.select(0, 1000);
    EXPECT_EQ(box.SelLength(), 22);
    EXPECT_EQ(box.SelText(), QStringLiteral("Bonjour le monde\r\nsuite"));
}

TEST(RichTextBox, SettersApplyToTheSelectionAndTheTextRoundTrips) {
    Box box;
    box.setTextRTF(kSample);
    box.select(0, 16);
    box.setSelBold(true);
    box.setSelItalic(true);
    box.setSelUnderline(true);
    box.setSelColor(QColor(0, 0, 255));
    box.setSelFontName(QString()); // refused
    box.setSelFontSize(0);         // refused
    box.select(17, 5);
    box.setSelFontName(QStringLiteral("Courier New"));
    box.setSelFontSize(12);
    box.setSelAlignment(1);
    box.setSelAlignment(7); // refused
    // A setter changes one property and leaves the others of each run, so Arial 10 and Times New
    // Roman 14 survive in the first line. The refused calls leave no trace: size 12 and the right
    // alignment stand.
    EXPECT_EQ(withoutMarks(describe(*box.document())),
              "C {Arial 10 b i u #0000ff}Bonjour le {Times New Roman 14 b i u #0000ff}monde\n"
              "R {Courier New 12}suite");
    const QString rtf = box.TextRTF();
    Box again;
    again.setTextRTF(rtf);
    EXPECT_EQ(again.TextRTF(), rtf);
    EXPECT_EQ(describe(*again.document()), describe(*box.document()));
}

TEST(RichTextBox, PlainTextAndInsertedRtf) {
    // The way the RTF export assembles its document: a title given as plain
    // text and formatted in one box, then inserted with an item's RTF into another.
    Box item, all;
    // Text that is not RTF is taken as plain text, and its line break leaves an empty second
    // paragraph.
    item.setTextRTF(QStringLiteral("Point 1\r\n"));
    EXPECT_EQ(vellumo::testing::text(*item.document()), QStringLiteral("Point 1\n"));
    item.select(0, 1000);
    item.setSelAlignment(0);
    item.setSelFontSize(10);
    item.setSelFontName(QStringLiteral("Arial"));
    item.setSelColor(QColor(0, 0, 0));
    item.setSelBold(true);
    item.setSelItalic(false);
    item.setSelUnderline(false);
    // Inserted RTF brings the end of its last paragraph, so the next insertion starts on a new
    // line. The title's empty second paragraph therefore stays as a blank line before the sample.
    all.setSelText(item.TextRTF());
    all.setSelText(kSample);
    all.setSelText(QStringLiteral("<img border=0 src=img/a.png width=180 />"));
    EXPECT_EQ(withoutMarks(describe(*all.document())),
              "L {Arial 10 b #000000}Point 1\n"
              "L \n"
              "C {Arial 10}Bonjour {Arial 10 b}le{Arial 10} {Times New Roman 14 #ff0000}monde\n"
              "L {Arial 10}suite\n"
              "L {Arial 10}<img border=0 src=img/a.png width=180 />");
}

TEST(RichTextBox, BulletsOnMixedParagraphsAndOff) {
    Box box;
    box.setTextRTF(QStringLiteral("un\r\ndeux\r\ntrois"));
    box.select(0, 1);
    EXPECT_EQ(box.SelBullet(), false);
    box.setSelBullet(true);
    EXPECT_EQ(box.SelBullet(), true);
    box.select(0, 5); // "un" and part of "deux"
    EXPECT_EQ(box.SelBullet(), std::nullopt);
    // Setting bullets on a mixed selection gives them to both paragraphs. The next selection, nine
    // characters from 0, reaches the "t" of "trois", which has none, so the state is mixed again.
    box.setSelBullet(true);
    box.select(0, 9);
    EXPECT_EQ(box.SelBullet(), std::nullopt);
    box.select(3, 6); // "deux" and "trois"
    box.setSelBullet(true);
    EXPECT_TRUE(box.document()->begin().textList() != nullptr);
    EXPECT_EQ(box.document()->begin().textList(), box.document()->lastBlock().textList()); // one list
    box.select(0, 100);
    EXPECT_EQ(box.SelBullet(), true);
    // An empty selection keeps the highlight out of the picture, which is saved for viewing and
    // not compared here.
    box.select(0, 0);
    box.resize(300, 120);
    box.grab().save(vellumo::testing::outputDir(QStringLiteral("platform")) + QStringLiteral("/bullets.png"));
    box.select(0, 100);
    box.setSelBullet(false);
    EXPECT_EQ(box.SelBullet(), false);
    // The \pntext group holds a bullet's visible character in RTF; none may be left.
    EXPECT_EQ(box.TextRTF().indexOf(QLatin1String("pntext")), -1);
}

TEST(RichTextBox, PastedTextKeepsOnlyWhatRtfHolds) {
    Box box;
    box.setTextRTF(kSample);
    box.select(8, 2); // "le", bold
    std::unique_ptr<QMimeData> copied(box.createMimeDataFromSelection());
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
    box.select(22, 0); // end of "suite"
    box.insertFromMimeData(copied.get());
    QMimeData html;
    html.setHtml(
        QStringLiteral("<p>x<b>y</b><img src=\"a.png\"><span style=\"background:red\">z</span></p>"));
    box.insertFromMimeData(&html);
    EXPECT_EQ(box.document()->blockCount(), 2); // no paragraph end came along
    // The HTML had no font: it takes the box's own; its picture and background are left out.
    EXPECT_EQ(
        describe(*box.document()).section(u'\n', 1),
        "L {Arial 10}suite{Arial 10 b}le{MS Sans Serif 8.5}x{MS Sans Serif 8.5 b}y{MS Sans Serif 8.5}z");
    // Qt puts U+FFFC in the text where a picture stands, so a count of 0 shows that the picture
    // was dropped.
    EXPECT_EQ(box.document()->toRawText().count(QChar::ObjectReplacementCharacter), 0);
}

// Pasted HTML (a page's text copied in a browser) that names files of this
// computer as a picture, a style sheet or a background: none is read.
TEST(RichTextBox, PastedHtmlReadsNoFileItNames) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("prive.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(secret));
    // The watch starts after the picture is saved, so the test's own writing does not count as an
    // opening.
    vellumo::testing::OpenWatch watch(secret);
    ASSERT_TRUE(watch.watching());
    Box box;
    QMimeData html;
    html.setHtml(QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>x<img src=\"%1\"></p>"
                                "<table background=\"%1\"><tr><td>y</td></tr></table>")
                     .arg(secret));
    box.insertFromMimeData(&html);
    // Painting makes the box lay out and draw its content, when a picture could first be asked
    // for; without it a late read would go unseen.
    box.grab();
    EXPECT_FALSE(watch.opened());
}

TEST(RichTextBox, EachTextChangeIsReportedOnce) {
    // The editor keeps one undo entry per reported change.
    Box box;
    int changes = 0;
    QObject::connect(&box, &QTextEdit::textChanged, [&] { ++changes; });
    // The edits run in order on one box, so each starts from the text the one before it left. The
    // bullet edit changes several paragraphs and must still report once.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"rtf text", [&] { box.setTextRTF(kSample); }},
        {"plain text", [&] { box.setTextRTF(QStringLiteral("a\r\nb")); }},
        {"rtf inserted", [&] { box.setSelText(kSample); }},
        {"plain inserted", [&] { box.setSelText(QStringLiteral("<img border=0 src=img/a.png width=9 />")); }},
        {"bullets",
         [&] {
             box.select(0, 100);
             box.setSelBullet(true);
         }},
    };
    for (const auto& [name, edit] : edits) {
        changes = 0;
        edit();
        EXPECT_EQ(changes, 1) << name;
    }
}
