/*
 * Tests the message box and the prompt box in two ways. Tests that go through ShowMessage or
 * ShowPrompt make a call that blocks until the box is closed, so a ModalDriver holding the user's
 * actions is built first; it acts on the box from the event loop, and the returned answer is then
 * compared. Tests of captions, size, position or key filtering build Util_MessageBox or
 * Util_PromptBox directly and need no driver. Buttons, icons and the input field are found by
 * object name, so renaming one breaks these tests.
 */
#include "modaldriver.h"

#include "shell/messages.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_PromptBox.h"
#include "shell/ui/messageboxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::ModalDriver;

namespace {

QPushButton* button(QWidget* box, const char* name) {
    return box->findChild<QPushButton*>(QLatin1String(name));
}
QLineEdit* field(QWidget* box) {
    return box->findChild<QLineEdit*>(QStringLiteral("txtInput"));
}

// What the author does to a box.
ModalDriver::Action press(const char* name) {
    return [name](QWidget* box) {
        QPushButton* b = button(box, name);
        ASSERT_NE(b, nullptr) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    };
}
ModalDriver::Action key(Qt::Key k) {
    // Keys go to the focused control, as from a real keyboard, so the Enter rows depend on which
    // button has the focus or is the default. The box itself gets the key when nothing is focused.
    return [k](QWidget* box) { QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, k); };
}
void closeBox(QWidget* box) {
    box->close();
}

} // namespace

TEST(MessageBoxes, AnswerTableForEveryButtonSetEscAndTheCloseBox) {
    InstallMessageBoxes();
    const struct {
        int buttons;
        ModalDriver::Action act;
        int answer;
        const char* what;
    } cases[] = {
        {ButtonsOk, press("cmdOk"), AnswerOk, "Ok"},
        {ButtonsOk, key(Qt::Key_Return), AnswerOk, "Enter on Ok"},
        {ButtonsOk, key(Qt::Key_Escape), AnswerOk, "Esc in Ok"},
        {ButtonsOk, closeBox, AnswerOk, "close box in Ok"},
        {ButtonsOkCancel, press("cmdOk"), AnswerOk, "Ok of Ok/Annuler"},
        {ButtonsOkCancel, press("cmdCancel"), AnswerCancel, "Annuler"},
        {ButtonsOkCancel, key(Qt::Key_Escape), AnswerCancel, "Esc in Ok/Annuler"},
        {ButtonsOkCancel, closeBox, AnswerCancel, "close box in Ok/Annuler"},
        {ButtonsYesNo, press("cmdYes"), AnswerYes, "Oui"},
        {ButtonsYesNo, press("cmdNo"), AnswerNo, "Non"},
        {ButtonsYesNo, key(Qt::Key_Escape), AnswerNo, "Esc in Oui/Non"},
        {ButtonsYesNo, closeBox, AnswerNo, "close box in Oui/Non"},
        {ButtonsYesNo, key(Qt::Key_Return), AnswerYes, "Enter in Oui/Non"},
        {ButtonsYesNoDefaultNo, key(Qt::Key_Return), AnswerNo, "Enter in Oui/Non, Non by default"},
        {ButtonsYesNoDefaultNo, press("cmdYes"), AnswerYes, "Oui, Non by default"},
        {ButtonsYesNoDefaultNo, key(Qt::Key_Escape), AnswerNo, "Esc, Non by default"},
        {ButtonsYesNoDefaultNo, closeBox, AnswerNo, "close box, Non by default"},
    };
    for (const auto& c : cases) {
        // Built before the call, which returns once the box is closed. A fresh driver per row
        // keeps a leftover action from reaching the next row's box.
        ModalDriver driver({c.act});
        EXPECT_EQ(ShowMessage(QStringLiteral("Souhaitez-vous enregistrer le projet ?"), c.buttons,
                              IconQuestion, QStringLiteral("Vellumo")),
                  c.answer)
            << c.what;
        // Without this, a call that returned the right number but never opened a box would pass.
        EXPECT_TRUE(driver.done()) << c.what;
        EXPECT_EQ(driver.unexpected, 0) << c.what;
    }
    // Enter gives what the scripted boxes answer for the author pressing
    // Enter through them.
    for (int buttons :
         {ButtonsOk, ButtonsOkCancel, ButtonsYesNo, ButtonsYesNoCancel, ButtonsYesNoDefaultNo}) {
        // ButtonsYesNoCancel is checked here and not in the table above. For ButtonsYesNoDefaultNo
        // the table expects AnswerNo on Enter, so EnterAnswer must give AnswerNo too.
        ModalDriver driver({key(Qt::Key_Return)});
        EXPECT_EQ(ShowMessage(QStringLiteral("Souhaitez-vous enregistrer le projet ?"), buttons, IconQuestion,
                              QStringLiteral("Vellumo")),
                  EnterAnswer(buttons))
            << buttons;
        EXPECT_TRUE(driver.done()) << buttons;
    }
    // A box without buttons answers what the previous box answered.
    ModalDriver driver({press("cmdYes"), key(Qt::Key_Escape)});
    // Sets up the remembered answer, so a failure here stops the test. The second box gets Esc,
    // which gives AnswerNo in a Yes/No box; the AnswerYes expected below therefore comes from the
    // first box and not from the key.
    ASSERT_EQ(ShowMessage("a", ButtonsYesNo, IconQuestion, "t"), AnswerYes);
    EXPECT_EQ(ShowMessage("b", 0, 0, "t"), AnswerYes);
}

TEST(MessageBoxes, BoxShowsItsCaptionsIconAndTextCentredOnTheCaller) {
    const QRect caller(200, 100, 640, 480);
    Util_MessageBox box(QStringLiteral("Terminé."), ButtonsOkCancel, IconCritical,
                        QStringLiteral("Vellumo - Test"), caller);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Vellumo - Test"));
    EXPECT_EQ(button(&box, "cmdOk")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(button(&box, "cmdCancel")->text(), QStringLiteral("Annuler"));
    // findChild finds hidden children too, so null means the button was not created at all.
    EXPECT_EQ(button(&box, "cmdYes"), nullptr);
    ASSERT_NE(box.findChild<QLabel*>(QStringLiteral("imgCritical")), nullptr);
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("imgQuestion")), nullptr);
    EXPECT_FALSE(box.findChild<QLabel*>(QStringLiteral("imgCritical"))->pixmap().isNull());
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lblPrompt"))->pos(), QPoint(64, 20));
    // Short enough for the minimum size: 3200 x 2115 twips (no title bar
    // offscreen), centred on the caller.
    EXPECT_EQ(box.size(), QSize(213, 141));
    // One pixel is allowed for rounding: 640 - 213 and 480 - 141 are both odd, so the box can't be
    // centred exactly.
    EXPECT_LE((box.geometry().center() - caller.center()).manhattanLength(), 1);

    // Markup in a message is shown as typed, never interpreted.
    Util_MessageBox plain(QStringLiteral("<b>x</b>\r\ny"), ButtonsOk, 9, "t", caller);
    // CR LF must become a single line break; replacing CR and LF separately would leave an empty
    // line between the two.
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text(), QStringLiteral("<b>x</b>\ny"));
    EXPECT_EQ(plain.findChildren<QLabel*>().size(), 1); // no icon for an unknown number

    // A lone CR breaks the line as CR LF does.
    Util_MessageBox lone(QStringLiteral("a été créée.\rVoulez-vous"), ButtonsOk, 9, "t", caller);
    EXPECT_EQ(lone.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text(),
              QStringLiteral("a été créée.\nVoulez-vous"));
}

TEST(PromptBox, EnterEscCloseBoxAndButtons) {
    InstallMessageBoxes();
    // Expects the field to have the focus on opening and types without clearing it first; in the
    // "nord" row the text replaces "défaut" only if the proposal was selected.
    auto typeThen = [](const char* text, Qt::Key k) -> ModalDriver::Action {
        return [text, k](QWidget* box) {
            QLineEdit* input = field(box);
            EXPECT_EQ(box->focusWidget(), input);
            QTest::keyClicks(input, text);
            QTest::keyClick(box->focusWidget(), k);
        };
    };
    const struct {
        ModalDriver::Action act;
        QString answer;
        const char* what;
    } cases[] = {
        {typeThen("", Qt::Key_Return), QStringLiteral("défaut"), "Enter at once"},
        {typeThen("nord", Qt::Key_Enter), QStringLiteral("nord"), "typing replaces the proposal"},
        {[](QWidget* box) {
             // An empty answer is valid and distinct from cancelling. QString() equals any empty
             // string under ==, so a null or an empty result passes.
             field(box)->clear();
             QTest::keyClick(field(box), Qt::Key_Return);
         },
         QString(), "Enter on an empty field"},
        {typeThen("x", Qt::Key_Escape), kPromptCancelled, "Esc"},
        {[](QWidget* box) {
             // The close box drops the typed text and returns the proposal, unlike Esc and
             // Annuler, which return kPromptCancelled.
             QTest::keyClicks(field(box), "xyz");
             box->close();
         },
         QStringLiteral("défaut"), "close box after typing"},
        {[](QWidget* box) {
             // End drops the selection and puts the cursor last, so "!" is added to "défaut"
             // instead of replacing it.
             QTest::keyClick(field(box), Qt::Key_End);
             QTest::keyClicks(field(box), "!");
             button(box, "cmdValider")->click();
         },
         QStringLiteral("défaut!"), "Valider"},
        {[](QWidget* box) { button(box, "cmdCancel")->click(); }, kPromptCancelled, "Annuler"},
        {[](QWidget* box) {
             // Enter validates whichever control has the focus.
             button(box, "cmdCancel")->setFocus();
             QTest::keyClick(button(box, "cmdCancel"), Qt::Key_Return);
         },
         QStringLiteral("défaut"), "Enter on Annuler"},
    };
    for (const auto& c : cases) {
        ModalDriver driver({c.act});
        EXPECT_EQ(ShowPrompt(QStringLiteral("Nom de la zone :"), QStringLiteral("Vellumo"),
                             QStringLiteral("défaut")),
                  c.answer)
            << c.what;
        EXPECT_TRUE(driver.done()) << c.what;
    }
    // Cancelling has to travel in the returned string, and the empty string is already a valid
    // answer, so a fixed text of six U+00FF characters stands for it.
    EXPECT_EQ(kPromptCancelled, QString(6, QChar(0xFF)));
}

TEST(PromptBox, DigitsOnlyRefusesOtherCharactersButKeepsEditingKeys) {
    Util_PromptBox box(QStringLiteral("Largeur :"), "t", QString(), QRect(), true);
    // show() doesn't block, so keys can be sent straight from the test.
    box.show();
    QLineEdit* input = field(&box);
    QTest::keyClicks(input, "12a3");
    EXPECT_EQ(input->text(), QStringLiteral("123"));
    QTest::keyClicks(input, " -.,");
    // Built by hand with key code 0, so the event's text alone shows that this is not a digit.
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(input, &accented);
    EXPECT_EQ(input->text(), QStringLiteral("123"));
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_EQ(input->text(), QStringLiteral("12"));
    // Left puts the cursor between 1 and 2, so Delete removes the 2.
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Delete);
    EXPECT_EQ(input->text(), QStringLiteral("1"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(box.answer(), QStringLiteral("1"));

    // The same kind of box with the last argument false: letters and a space, refused above, now
    // go through.
    Util_PromptBox free(QStringLiteral("Nom :"), "t", QString(), QRect(), false);
    free.show();
    QTest::keyClicks(field(&free), "a1 b");
    EXPECT_EQ(field(&free)->text(), QStringLiteral("a1 b"));
}

TEST(PromptBox, CaptionsAndPlace) {
    const QRect caller(0, 0, 1000, 700);
    Util_PromptBox box(QStringLiteral("Nom de la zone :"), QStringLiteral("Vellumo"), QStringLiteral("z"),
                       caller, false);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Vellumo"));
    EXPECT_EQ(button(&box, "cmdValider")->text(), QStringLiteral("Valider"));
    EXPECT_EQ(button(&box, "cmdCancel")->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(field(&box)->text(), QStringLiteral("z"));
    EXPECT_EQ(box.answer(), QStringLiteral("z"));
    EXPECT_EQ(box.size(), QSize(307, 126));
    EXPECT_LE((box.geometry().center() - caller.center()).manhattanLength(), 1);
}

TEST(MessageBoxes, CallerRectIsTheWindowFrame) {
    EXPECT_TRUE(CallerRect(nullptr).isEmpty());
    QWidget window;
    window.setGeometry(40, 30, 300, 200);
    QWidget* child = new QWidget(&window);
    // A child widget leads to its top-level window, and the frame includes the title bar where the
    // platform draws one.
    EXPECT_EQ(CallerRect(child), window.frameGeometry());
    EXPECT_TRUE(BoxIcon(0, QSize(8, 8)).isNull());
    // The size is compared in device-independent pixels, so a screen scale above 1 doesn't change
    // the result.
    EXPECT_EQ(BoxIcon(IconExclamation, QSize(39, 40)).deviceIndependentSize(), QSizeF(39, 40));
}
