/*
 * Checks the RTF reader and writer against each other, against stored sample files and against
 * LibreOffice. The usual path is to build or read a document, turn it into a text description and
 * compare that; where a second writing must give the same RTF, the bytes are compared too. In a
 * description L, C and R give the alignment, "*" a bullet, and braces the font, size, styles and
 * colour of the run that follows. Reading replaces a document's content, while inserting adds at a
 * cursor.
 */
#include "platform/rtf.h"

#include "rtfdescribe.h"
#include "rtfsamples.h"
#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace vellumo::platform;
using vellumo::testing::dataPath;
using namespace vellumo::testing::rtfsamples;
using vellumo::testing::describe;
using vellumo::testing::withoutMarks;

namespace {

// A failed read is reported without stopping, since the function must return a value; the caller
// keeps doc and can write it again.
QString readBack(const QByteArray& rtf, QTextDocument& doc) {
    EXPECT_TRUE(ReadRtf(rtf, &doc));
    return describe(doc);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

TEST(Rtf, WriteThenReadGivesTheSameDocumentAndTheSameBytes) {
    for (const Case& c : formattedDocuments()) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        build(doc, c.paragraphs);
        const QByteArray rtf = WriteRtf(doc);
        // The output must be printable ASCII: accents, other scripts and line breaks have to go
        // out as escapes or control words, so no raw byte depends on a code page.
        for (char ch : rtf)
            ASSERT_TRUE(ch >= 0x20 && ch < 0x7f) << rtf.toStdString();
        QTextDocument back;
        EXPECT_EQ(readBack(rtf, back), describe(doc)) << rtf.toStdString();
        EXPECT_EQ(WriteRtf(back), rtf); // an unedited text never looks changed
    }
}

TEST(Rtf, TextWithoutFormatsTakesTheDocumentFont) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    QTextCursor(&doc).insertText(QStringLiteral("Texte de l'item"));
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_NE(rtf.indexOf("MS Sans Serif;"), -1);
    // RTF sizes are in half points, so \fs20 is the 10 points of the document's default font. Text
    // without formats of its own must still name them, or a reader would fall back on its own
    // default.
    EXPECT_NE(rtf.indexOf("\\fs20 Texte"), -1);
    QTextDocument back;
    EXPECT_EQ(readBack(rtf, back), "L {MS Sans Serif 10}Texte de l'item");
    EXPECT_EQ(WriteRtf(back), rtf);
}

TEST(Rtf, ReadsTheOldRichTextBoxForm) {
    QTextDocument doc;
    EXPECT_EQ(readBack(readFile(dataPath("platform/richedit.rtf")), doc),
              "C {Arial 10}Bonjour {Arial 10 b}le{Arial 10} {Arial 10 #ff0000}monde\n"
              "L* {Arial 10 i}premier\n"
              "L* {Arial 10}second €é\n"
              "L {MS Sans Serif 8.5 u #0000ff}après{MS Sans Serif 8.5 #0000ff}\tfin");
}

TEST(Rtf, ReadsLibreOfficeRtf) {
    // Made by LibreOffice 7.4 from a small HTML page (soffice --convert-to rtf).
    QTextDocument doc;
    EXPECT_EQ(readBack(readFile(dataPath("platform/libreoffice.rtf")), doc),
              "L {Arial 10}Bonjour {Arial 10 b}le{Arial 10} {Arial 10 i}monde{Arial 10} {Arial 10 u}souligné"
              "{Arial 10} {Arial 10 #ff0000}rouge{Arial 10} œuvre 5 €\n"
              "C {Times New Roman 14}Centré Ω\n"
              "R {Liberation Serif 12}Droite\n"
              "L* {Liberation Serif 12}premier\n"
              "L* {Liberation Serif 12}second\n"
              "L {Liberation Serif 12}Fin");
}

// Bytes written as \'xx depend on a code page: \ansicpg sets it for the document and \fcharset for
// the text of one font, as charset 238 turns b9 e6 into "ąć". In page 932 two bytes make one
// character.
TEST(Rtf, CodePagesAndEscapes) {
    struct Read {
        QByteArray rtf;
        QString text;
    };
    const Read cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 \'9c})", QStringLiteral("café € œ")},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", QStringLiteral("При")},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset238 Arial CE;}}\f0 \'b9\'e6})", QStringLiteral("ąć")},
        {R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", QStringLiteral("日本")},
        {R"({\rtf1 \uc2\u937\'3f\'3fx\uc0\u8364 y})", QStringLiteral("Ωx€y")},
        {R"({\rtf1 \u-10179\'3f\u-8704\'3f!})", QString::fromUtf8("😀!")},
        {R"({\rtf1 a\~b\-c\_d\{\}\\})", QString::fromUtf8("a\u00A0b\u00ADc\u2011d{}\\")},
        {R"({\rtf1 {\*\unknown hidden}{\field{\*\fldinst HYPERLINK "x"}{\fldrslt lien}} \v cach\'e9\v0 vu})",
         QStringLiteral("lien vu")},
        {"{\\rtf1 a\\par\r\n\\par}", QStringLiteral("a\n")},
        {"{\\rtf1 a\\par}trailing", QStringLiteral("a")},
        {"  {\\rtf1 \\bin3 {}\\x}", QStringLiteral("x")},
    };
    for (const Read& c : cases) {
        QTextDocument doc;
        EXPECT_TRUE(ReadRtf(c.rtf, &doc)) << c.rtf.constData();
        EXPECT_EQ(vellumo::testing::text(doc), c.text) << c.rtf.constData();
    }
    // Spaces before the opening brace are accepted, but other text there makes the input no RTF:
    // the result is false and the document keeps its content.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("unchanged"));
    EXPECT_FALSE(ReadRtf("plain text {\\rtf1}", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("unchanged"));
}

TEST(Rtf, MalformedInputReturnsWithoutACrash) {
    const QByteArray good = readFile(dataPath("platform/richedit.rtf"));
    // Two of these are fetched by index below, so a new case belongs at the end. The 200,000
    // nested braces would exhaust the stack of a reader that called itself for each one.
    std::vector<QByteArray> inputs = {
        "{\\rtf1 {{{{ abc",
        "{\\rtf1 abc}}}}} def",
        "{\\rtf1 \\'e",
        "{\\rtf1 \\'",
        "{\\rtf1 \\'zz ok}",
        "{\\rtf1 \\u",
        "{\\rtf1 \\u-",
        "{\\rtf1 \\",
        "{\\rtf1 \\fs99999999999999999999 \\f-5 \\cf77 \\ls999 x}",
        "{\\rtf1 \\bin99999999999 x}",
        "{\\rtf1 \\uc999999 \\u233 abc}",
        "{\\rtf1 {\\colortbl \\red999\\green-4;\\blue;}{\\fonttbl{\\f0 ;}{\\f1}} x}",
        "{\\rtf1 {\\*\\pn\\pnlvlblt}{\\pntext}{\\listtable{\\list\\listid}}\\ls1 x}",
        "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz123 x}",
        "{\\rtf1" + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "after}",
        "{\\rtf1" + QByteArray(200000, '{') + "unclosed",
        "{\\rtf1" + QByteArray("\0\x01\xff\x80\\\x00", 6) + "}",
    };
    // A real file is cut at each length, from nothing to the whole, so the input also ends in the
    // middle of control words, escapes and groups.
    for (qsizetype n = 0; n <= good.size(); ++n)
        inputs.push_back(good.left(n));
    // No result is compared in this loop: reading must return, and what was read by then must
    // still be writable.
    for (const QByteArray& in : inputs) {
        QTextDocument doc;
        ReadRtf(in, &doc);
        WriteRtf(doc);
    }
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(inputs[14], &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("deepafter"));
    ASSERT_TRUE(ReadRtf(inputs[1], &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc")); // what follows the document's end is not read
}

TEST(Rtf, InsertedRtfBringsItsParagraphs) {
    // Items appended one after the other, as the RTF export assembles them.
    QTextDocument title, text, target;
    build(title, {{Qt::AlignLeft, false, {{"Point 1", bold()}}}, {Qt::AlignLeft, false, {}, bold()}});
    build(text, {{Qt::AlignHCenter, false, {{"centré", F{}}}}, {Qt::AlignLeft, true, {{"puce", F{}}}}});
    QTextCursor cursor(&target);
    EXPECT_TRUE(InsertRtf(cursor, WriteRtf(title)));
    EXPECT_TRUE(InsertRtf(cursor, WriteRtf(text)));
    // False says that this was not RTF, yet the text is inserted as plain paragraphs, unlike
    // ReadRtf(), which leaves the document alone. The bullet of the paragraph before is not
    // carried over.
    EXPECT_FALSE(InsertRtf(cursor, "fin\r\nde texte"));
    EXPECT_EQ(withoutMarks(describe(target)), "L {Arial 10 b}Point 1\n"
                                              "L \n"
                                              "C {Arial 10}centré\n"
                                              "L* {Arial 10}puce\n"
                                              "L {Arial 10}fin\n"
                                              "L {Arial 10}de texte");
}

TEST(Rtf, LibreOfficeReadsTheWriterOutput) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (soffice) is missing: scripts/setup.sh installs it";
    QTemporaryDir dir;
    // A profile of its own keeps this run apart from a LibreOffice already open for the same user,
    // which would otherwise be handed the work.
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.path() +
                         QStringLiteral("/profile"),
                     QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"),
                     QStringLiteral("rtf:Rich Text Format"),
                     QStringLiteral("--outdir"),
                     dir.path() + "/out"};
    const std::vector<Case> cases = formattedDocuments();
    std::vector<QString> expected;
    for (size_t n = 0; n < cases.size(); ++n) {
        QTextDocument doc;
        build(doc, cases[n].paragraphs);
        expected.push_back(describe(doc));
        const QString path = dir.path() + QStringLiteral("/case%1.rtf").arg(n);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WriteRtf(doc));
        args << path;
    }
    QProcess process;
    process.start(soffice, args);
    ASSERT_TRUE(process.waitForFinished(240000)) << "soffice did not finish";
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        QTextDocument back;
        const QByteArray rtf = readFile(dir.path() + QStringLiteral("/out/case%1.rtf").arg(n));
        ASSERT_TRUE(ReadRtf(rtf, &back));
        EXPECT_EQ(withoutMarks(describe(back)), withoutMarks(expected[n]));
    }
}

TEST(Rtf, ConverterDriverPrintsTheWriterForm) {
    QProcess run;
    run.start(vellumo::testing::binPath(QStringLiteral("rtfconv")), {dataPath("platform/richedit.rtf")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0);
    const QByteArray out = run.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << out.constData();
    // Two spaces follow \b0: the first ends the control word, the second is the space before
    // "monde".
    EXPECT_NE(out.indexOf("\\qc\\f0\\fs20 Bonjour \\b le\\b0  \\cf1 monde\\par"), -1) << out.constData();
    run.start(vellumo::testing::binPath(QStringLiteral("rtfconv")), {dataPath("platform/missing.rtf")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
}

// A long bulleted text (40,000 items, about 1 MB) reads whole, each item a
// bullet, kept as short lists: one list of every item made each read step
// cost as much as the list was long.
TEST(Rtf, LongBulletedListReadsInShortLists) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\pard";
    constexpr int kItems = 40000;
    // Each item carries its bullet twice, as the \pntext character for readers that do not know
    // \pn and as the \pn description. A reader that uses the second must drop the first, or the
    // item's text would begin with a stray character.
    for (int i = 0; i < kItems; ++i)
        rtf += "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}item " +
               QByteArray::number(i) + "\\par ";
    rtf += "}";
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, &doc));
    int bullets = 0, longest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextList* list = b.textList()) {
            ++bullets;
            longest = std::max(longest, list->count());
        }
    EXPECT_GE(bullets, kItems);
    // With at most 64 items in a list, the 40,000 bullets are spread over at least 625 lists.
    EXPECT_LE(longest, 64);
    EXPECT_EQ(doc.findBlockByNumber(kItems - 1).text(), QStringLiteral("item %1").arg(kItems - 1));
}
