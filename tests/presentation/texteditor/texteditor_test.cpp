/*
 * Runs the RTF text editor window as an author would, and checks the rules behind its undo history
 * and its size and font lists. A text goes in as RTF, is changed by keys or button handlers on the
 * editor's RichTextBox, and is read back as RTF, as plain text or as a short description of its
 * formats. Validating is the step that moves the text from the box to ItemTextBuffer and clears
 * the project's Saved flag. Questions and dialogs would block a test, so a scripted message
 * service or a ModalDriver has to be in place before the call that raises them.
 */
#include "presentation/texteditor/textformat.h"
#include "presentation/texteditor/textundohistory.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"

#include "modaldriver.h"
#include "platform/rtf.h"
#include "platform/ui/richtextbox.h"
#include "rtfdescribe.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using vellumo::platform::RichTextBox;

namespace {

// Reads "Un texte rouge": "Un " plain, "texte" bold at positions 3 to 7, "rouge" in colour 1,
// which is red. \fs counts half points, so \fs20 is size 10. Tests below count on these positions
// and on that size.
const QString kText = QStringLiteral(
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}{\colortbl ;\red255\green0\blue0;})"
    R"(\pard\f0\fs20 Un \b texte\b0  \cf1 rouge\cf0\par})");

// The text as the box writes it, which is how a validated text is stored.
QString stored(const QString& rtf) {
    // One pass through the box turns hand-written RTF into the box's own spelling of it. A test
    // that expects an unchanged text to come back identical has to start from this form.
    RichTextBox box;
    box.setTextRTF(rtf);
    return box.TextRTF();
}

QString plainText(const CT_ImgComment& editor) {
    return editor.textBox()->toPlainText();
}

void select(RichTextBox* box, int start, int length) {
    box->setSelStart(start);
    box->setSelLength(length);
}

} // namespace

// record() is given the text after a change, and undo() returns the one before it. After t25 the
// texts that can come back are t24 down to t4, which is 21; t0 to t3 have been pushed out.
TEST(TextUndoHistory, KeepsTheLast21TextsBeforeEachChange) {
    TextUndoHistory history;
    history.reset(QStringLiteral("t0"));
    EXPECT_FALSE(history.undo()) << "nothing to undo right after opening";
    for (int k = 1; k <= 25; ++k)
        history.record(QStringLiteral("t%1").arg(k));
    // If this repeat counted as a step, the first undo would give t25 again and t4 would be lost
    // from the far end.
    history.record(QStringLiteral("t25")); // a report without a change
    EXPECT_EQ(history.size(), TextUndoHistory::kDepth);
    // Each undo brings back the text before the change, newest first.
    for (int k = 24; k >= 4; --k)
        EXPECT_EQ(history.undo(), QStringLiteral("t%1").arg(k));
    // t3 is older than the depth allows, so the history is empty here although four earlier texts
    // once existed.
    EXPECT_FALSE(history.undo());
}

// Maps the size of the selection to a row of the size list. Neighbouring sizes can share a row: 8
// and 9 give row 0, 11 and 13 give row 2, 15 and 17 give row 4. The two ways of finding no row
// differ: 6 points blanks the list, while 4, 23 and a mixed selection leave it alone.
TEST(TextFormatRules, SizeListEntries) {
    const struct {
        std::optional<double> points;
        std::optional<int> entry; // -1 no entry shown, nullopt list left as it was
    } cases[] = {{6, -1},
                 {4, std::nullopt},
                 {8, 0},
                 {9, 0},
                 {10, 1},
                 {11, 2},
                 {13, 2},
                 {15, 4},
                 {17, 4},
                 {19, 6},
                 {21, 6},
                 {23, std::nullopt},
                 {std::nullopt, std::nullopt}};
    // A mixed selection has no size to print, so a failure shows it as -1.
    for (const auto& c : cases)
        EXPECT_EQ(SizeEntryIndex(c.points), c.entry) << c.points.value_or(-1);
    // A font that is not in the list gives no row, which is a different answer from a mixed
    // selection, for which row 0 is chosen.
    EXPECT_EQ(FontEntryIndex(QStringLiteral("Times New Roman")), 3);
    EXPECT_EQ(FontEntryIndex(QStringLiteral("Verdana")), std::nullopt);
    EXPECT_EQ(FontEntryIndex(std::nullopt), 0); // mixed fonts show "Arial"
}

// Validating without a change must leave both the project's Saved flag and the text as they were.
// One typed word is enough to clear the flag.
TEST(TextEditor, ValidatingClearsSavedOnlyWhenTheTextChanged) {
    PresentationProject project;
    const QString text = stored(kText);
    {
        // Set by hand, so that a false value later can come only from a validation.
        project.Saved = true;
        CT_ImgComment editor(project, QStringLiteral("Zone 1"), text);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Vellumo 1 - Info image - Zone 1"));
        EXPECT_EQ(editor.validAction()->text(), QStringLiteral("Valider la modification"));
        editor.cmdValid_Click();
        EXPECT_TRUE(project.Saved);
        // The comparison is exact, and holds because the text was already in the form the box
        // writes.
        EXPECT_EQ(editor.ItemTextBuffer(), text);
    }
    {
        // Saved is still true from the first block, so the check below measures this second editor
        // alone.
        CT_ImgComment editor(project, QStringLiteral("Zone 1"), text);
        editor.textBox()->setSelStart(0);
        QTest::keyClicks(editor.textBox(), QStringLiteral("Voici "));
        editor.cmdValid_Click();
        EXPECT_FALSE(project.Saved);
        EXPECT_TRUE(editor.ItemTextBuffer().contains(QLatin1String("Voici Un")));
    }
}

// An item without a text gets another caption on the validate action, "saisie" instead of
// "modification", and what is typed takes the default font, size and colour.
TEST(TextEditor, ANewTextStartsInTheDefaultFormat) {
    PresentationProject project;
    CT_ImgComment editor(project, QStringLiteral("Point A"), {});
    EXPECT_EQ(editor.validAction()->text(), QStringLiteral("Valider la saisie"));
    EXPECT_EQ(editor.textFrame()->title(), QStringLiteral("Texte de l'item"));
    QTest::keyClicks(editor.textBox(), QStringLiteral("abc"));
    // The RTF is read into a separate document, so the check covers what would be stored and not
    // just what the box displays. In the description, L is the left alignment, followed by font,
    // size and colour.
    QTextDocument read;
    ASSERT_TRUE(vellumo::platform::ReadRtf(editor.textBox()->TextRTF().toLatin1(), &read));
    EXPECT_EQ(vellumo::testing::describe(read), QStringLiteral("L {MS Sans Serif 10 #000000}abc"));
}

// The close box, Escape and "Quitter / Annuler" all ask the same question
// before a changed text is dropped; an unchanged text goes without a word.
TEST(TextEditor, EveryWayOutAsksBeforeDroppingAChangedText) {
    // Three ways out times four cases make twelve runs, each with a new editor on the same project
    // and the same text.
    PresentationProject project;
    const QString text = stored(kText);
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService scope(&messages);
    const struct {
        const char* name;
        std::function<void(CT_ImgComment&)> leave;
    } ways[] = {
        {"close box", [](CT_ImgComment& e) { e.close(); }},
        {"Escape", [](CT_ImgComment& e) { QTest::keyClick(e.textBox(), Qt::Key_Escape); }},
        {"Quitter / Annuler",
         [](CT_ImgComment& e) {
             // The action is found by the start of its caption. If none matched, nothing would be
             // triggered, and the checks on the question or on the closed window would fail.
             for (QAction* a : e.findChildren<QAction*>())
                 if (a->text().startsWith(QLatin1String("Quitter / Annuler"))) a->trigger();
         }},
    };
    // The result column counts only where the window closes. After Cancel the window stays open
    // with the typed text in the box, while ItemTextBuffer still holds the opening text.
    const struct {
        bool typed;
        int answer;
        bool closed;
        QDialog::DialogCode result;
        bool kept;
    } cases[] = {
        {true, vellumo::shell::AnswerCancel, false, QDialog::Rejected, false},
        {true, vellumo::shell::AnswerNo, true, QDialog::Rejected, false},
        {true, vellumo::shell::AnswerYes, true, QDialog::Accepted, true},
        {false, vellumo::shell::AnswerYes, true, QDialog::Rejected, false},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + (c.typed ? " typed, answer " : " unchanged, answer ") +
                         std::to_string(c.answer));
            messages.messages.clear();
            // One answer is queued even for an unchanged text, where the empty message list shows
            // that no question used it.
            messages.answers = {c.answer};
            // A run answered with Yes leaves the flag false, so it is raised again before each
            // run.
            project.Saved = true;
            CT_ImgComment editor(project, QStringLiteral("Zone"), text);
            // The window must be on screen first, or the later isVisible() check would say nothing
            // about the way out.
            editor.show();
            if (c.typed) QTest::keyClicks(editor.textBox(), QStringLiteral("xyz"));
            way.leave(editor);
            if (c.typed) {
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].prompt,
                          "Le texte a été modifié.\r\nSouhaitez-vous l'enregistrer\u00A0?");
                EXPECT_EQ(messages.messages[0].buttons, vellumo::shell::ButtonsYesNoCancel);
            } else {
                EXPECT_TRUE(messages.messages.empty());
            }
            EXPECT_EQ(editor.isVisible(), !c.closed);
            if (c.closed) {
                EXPECT_EQ(editor.result(), c.result);
            } else {
                EXPECT_TRUE(editor.textBox()->toPlainText().contains(QLatin1String("xyz")));
            }
            if (c.kept) {
                EXPECT_TRUE(editor.ItemTextBuffer().contains(QLatin1String("xyz")));
            } else {
                EXPECT_EQ(editor.ItemTextBuffer(), text);
            }
            // Saved drops in the same case where the text is kept: typed and answered with Yes.
            // Leaving by No must not mark the project as changed.
            EXPECT_EQ(project.Saved, !c.kept);
            // After Cancel the window is still open with a changed text. hide() puts it away
            // without a close event, so no second question is raised when the answers are used up.
            editor.hide();
        }
    }
}

// Qt gives the main Enter key and the keypad one different codes, Key_Return and Key_Enter, so
// both are tried.
TEST(TextEditor, CtrlEnterValidatesWithoutANewLine) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        PresentationProject project;
        CT_ImgComment editor(project, QStringLiteral("Point A"), {});
        editor.show();
        QTest::keyClicks(editor.textBox(), QStringLiteral("abc"));
        QTest::keyClick(editor.textBox(), key, Qt::ControlModifier);
        EXPECT_EQ(editor.result(), QDialog::Accepted) << key;
        EXPECT_FALSE(editor.isVisible());
        // The box would hold a line break after "abc" if the key had also reached it.
        EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("abc"));
        EXPECT_TRUE(editor.ItemTextBuffer().contains(QLatin1String("abc")));
    }
}

// Two changes are made, a typed "A" and then bold on it, and two undos take them back in reverse
// order. Each text is compared as RTF, since a change of format does not show in the plain text.
TEST(TextEditor, EditorKeysNeverReachTheTextAndUndoRestoresTheTextBeforeTheChange) {
    PresentationProject project;
    CT_ImgComment editor(project, QStringLiteral("Zone"), stored(kText));
    RichTextBox* box = editor.textBox();
    // Taken from the box after opening, so that later comparisons are between two texts the box
    // wrote itself.
    const QString before = box->TextRTF();
    box->setSelStart(0);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->TextRTF(), before) << "nothing to undo yet";
    QTest::keyClicks(box, QStringLiteral("A"));
    const QString typed = box->TextRTF();
    // With the "A" selected, a Ctrl+G that reached the box as typing would replace it. The plain
    // text below shows that the letter is still there.
    select(box, 0, 1);
    QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(plainText(editor), QStringLiteral("AUn texte rouge"));
    EXPECT_EQ(box->SelBold(), true);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->TextRTF(), typed) << "the first undo takes the bold away";
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->TextRTF(), before);
    EXPECT_EQ(plainText(editor), QStringLiteral("Un texte rouge"));
}

// On a selection that is partly bold, the bold button changes nothing: the style still reads as
// mixed, the button stays up and the RTF is the same.
TEST(TextEditor, BoldOnAPartlyBoldSelectionStaysMixed) {
    PresentationProject project;
    CT_ImgComment editor(project, QStringLiteral("Zone"), stored(kText));
    RichTextBox* box = editor.textBox();
    // Positions 0 to 7 take in the plain "Un " and the bold "texte".
    select(box, 0, 8); // "Un texte": "texte" is bold
    const QString before = box->TextRTF();
    editor.BTbold_Click();
    EXPECT_EQ(box->SelBold(), std::nullopt);
    EXPECT_FALSE(editor.boldButton()->isChecked());
    EXPECT_EQ(box->TextRTF(), before);
    // The lists follow the selection: size 10 shows "10", Arial its entry.
    EXPECT_EQ(editor.sizeList()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(editor.fontList()->currentText(), QStringLiteral("Arial"));
}

TEST(TextEditor, PasteBeforeAnyCopyClearsTheStylesAndKeepsSizeAndFont) {
    // The copied format is reached through a function and outlives any one editor. Clearing it
    // keeps a copy made by an earlier test from being pasted here.
    copiedTextFormat() = {};
    PresentationProject project;
    // Starts centred, red, bold, italic and underlined in Courier New 14 (\fs28). After the paste
    // only the font and the 14 points remain; the paragraph is back to left and black.
    const QString text =
        QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Courier New;}}{\colortbl ;\red255\green0\blue0;})"
                       R"(\pard\qc\f0\fs28\cf1\b\i\ul rouge\par})");
    CT_ImgComment editor(project, QStringLiteral("Zone"), text);
    RichTextBox* box = editor.textBox();
    select(box, 0, 5);
    editor.BTPasteFormat_Click();
    QTextDocument read;
    ASSERT_TRUE(vellumo::platform::ReadRtf(box->TextRTF().toLatin1(), &read));
    EXPECT_EQ(vellumo::testing::describe(read), QStringLiteral("L {Courier New 14 #000000}rouge"));
    // The paste touches several attributes, yet a single undo must take them back together.
    EXPECT_EQ(editor.undoHistory().size(), 1) << "one paste, one step of the history";
}

// A text is exported, imported into an empty editor and exported again. The two files must match
// byte for byte, so nothing is lost or respelled on the way.
TEST(TextEditor, ExportThenImportGivesTheSameBytes) {
    QTemporaryDir dir;
    PresentationProject project;
    // The export writes RTF under a .txt name too: this is the file whose first bytes are checked
    // for the RTF header below.
    const QString first = dir.filePath(QStringLiteral("zone.txt"));
    const QString second = dir.filePath(QStringLiteral("again.rtf"));
    {
        CT_ImgComment editor(project, QStringLiteral("Zone"),
                             QString(kText).replace("rouge", "\\'e9t\\'e9 \\u8364?"));
        ASSERT_TRUE(editor.exportText(first));
    }
    CT_ImgComment other(project, QStringLiteral("Zone"), {});
    ASSERT_TRUE(other.importText(first));
    EXPECT_EQ(plainText(other), QStringLiteral("Un texte été €"));
    ASSERT_TRUE(other.exportText(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Kept in a variable because it is used twice, and a second readAll() would start at the end
    // of the file.
    const QByteArray bytes = a.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_EQ(bytes, b.readAll());

    // An unreadable file is reported and the text stays.
    vellumo::shell::ScriptedMessages messages;
    // Scripted from here on, because the failed import below raises a message box.
    vellumo::shell::ScopedMessageService scoped(&messages);
    EXPECT_FALSE(other.importText(dir.filePath(QStringLiteral("missing.rtf"))));
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(plainText(other), QStringLiteral("Un texte été €"));
}

TEST(TextEditor, ACancelledColourDialogChangesNothing) {
    PresentationProject project;
    CT_ImgComment editor(project, QStringLiteral("Zone"), stored(kText));
    RichTextBox* box = editor.textBox();
    select(box, 0, 2);
    const QString before = box->TextRTF();
    {
        // The driver has to exist before the click, which does not return until the dialog is
        // closed. done() then confirms that a dialog really came up, since otherwise "nothing
        // changed" would prove nothing.
        vellumo::testing::ModalDriver driver({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        editor.BTcolor_Click();
        EXPECT_TRUE(driver.done());
    }
    EXPECT_EQ(box->TextRTF(), before);
    EXPECT_EQ(editor.undoHistory().size(), 0);
    // The same click with a colour accepted shows that the first result came from the cancel and
    // not from a command that does nothing.
    vellumo::testing::ModalDriver driver({[](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    }});
    editor.BTcolor_Click();
    EXPECT_EQ(box->SelColor(), QColor(0, 0, 255));
}

// EditItemText opens the editor for one row, and writes the text back and clears Saved only when
// the editor is validated. The point starts without a text, the zone with one.
TEST(TextEditor, TheOpenerStoresTheReturnedTextOfTheRow) {
    PresentationProject project;
    project.Points.append({QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), QString()});
    project.Zones.append({QStringLiteral("Cour"), {}, {}, stored(kText), {}});
    project.Saved = true;
    // Called while EditItemText is waiting on the open editor, which is why it has to end by
    // closing that window.
    const auto typeAndValidate = [](QWidget* w) {
        auto* editor = qobject_cast<CT_ImgComment*>(w);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor->textBox(), QStringLiteral("Puits"));
        editor->cmdValid_Click();
    };
    {
        vellumo::testing::ModalDriver driver({typeAndValidate});
        EXPECT_TRUE(EditItemText(nullptr, project, TextItemKind::Point, 0));
    }
    EXPECT_TRUE(project.Points[0].Text.startsWith(QLatin1String("{\\rtf1")));
    // The row's RTF must be free of line feeds, whatever line breaks the box puts into its own
    // output.
    EXPECT_FALSE(project.Points[0].Text.contains(u'\n'));
    EXPECT_TRUE(project.Points[0].Text.contains(QLatin1String("Puits")));
    EXPECT_FALSE(project.Saved);
    {
        vellumo::testing::ModalDriver driver({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
        EXPECT_FALSE(EditItemText(nullptr, project, TextItemKind::Zone, 0));
    }
    EXPECT_EQ(project.Zones[0].Text, stored(kText));
    // Row 1 does not exist in a list of one. No driver is set up for this call, which has to
    // return before it opens any window.
    EXPECT_FALSE(EditItemText(nullptr, project, TextItemKind::Zone, 1)) << "no such row";
}
