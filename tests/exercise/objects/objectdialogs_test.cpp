/*
 * Drives the text object dialog, the media object dialog and the soundtrack player as real
 * widgets, through clicks and key strokes, and checks what they show and what they leave in the
 * project. Both dialogs find their row through EditedObjectIndex[0], so it is set before a dialog
 * is built, and they write to MobileObjects on validation. Messages land in a scripted service
 * where they can be counted, and the player gets a fake sound output whose position the test moves
 * by hand.
 */
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/objects/ui/soundtrackpanel.h"
#include "fakesoundoutput.h"

#include "shell/messages.h"
#include "testutil.h"

#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace vellumo::exercise;
using namespace vellumo::exercise::testing;
namespace shell = vellumo::shell;

namespace {

// Saves the widget's picture for review and reads it back with Qt's reader.
void Screenshot(QWidget& widget, const QString& name) {
    widget.show();
    // Lets the pending show, layout and paint events run, so that the grab has the final geometry.
    QCoreApplication::processEvents();
    const QString path = vellumo::testing::outputDir("exercise") + "/" + name + ".png";
    ASSERT_TRUE(widget.grab().save(path));
    // grab() works in device pixels: at a ratio of 2, a 560 x 140 widget gives a 1120 x 280
    // picture.
    EXPECT_EQ(QImageReader(path).size(), widget.size() * widget.devicePixelRatio());
}

// The first child button whose caption equals the text exactly, or null when there is none.
QPushButton* Button(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class ObjectDialogs : public ::testing::Test {
protected:
    // Declared before the service that holds its address, so it is destroyed after it.
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    ExerciseProject project;
};

} // namespace

TEST_F(ObjectDialogs, MediaDialogShapeByKind) {
    project.MobileObjects.append({"/a/chat.png", "chat.png", "Chat"});
    project.MobileObjects.append({"/a/vol.mp4", "vol.mp4", "Vol"});
    project.MobileObjects.append({"/a/chant.mp3", "chant.mp3", "Chant"});
    struct Case {
        int row;
        bool frame;
        // At 15 twips to the pixel, 2550 / 15 = 170 and 3495 / 15 = 233.
        int height; // 2550 or 3495 twips
        QString button;
    } cases[] = {{0, false, 170, "Visualiser"}, {1, true, 233, "Visualiser"}, {2, true, 233, "Ecouter"}};
    for (const Case& c : cases) {
        project.EditedObjectIndex[0] = c.row;
        DD_ObjMedia dialog(project);
        // The dialog is not shown yet, so isVisible() would be false in every case; isVisibleTo()
        // tells whether the frame would appear with it.
        EXPECT_EQ(dialog.previewFrame()->isVisibleTo(&dialog), c.frame) << c.row;
        EXPECT_EQ(dialog.height(), c.height);
        EXPECT_EQ(dialog.previewButton()->text(), c.button);
        EXPECT_EQ(dialog.nameBox()->text(), project.MobileObjects[c.row].Name);
        if (c.row == 1) Screenshot(dialog, "object_media_dialog");
    }

    // Enter in the name box validates: the name only, the dialog closes.
    project.EditedObjectIndex[0] = 0;
    DD_ObjMedia dialog(project);
    dialog.show();
    dialog.nameBox()->setText("Le chat");
    QTest::keyClick(dialog.nameBox(), Qt::Key_Return);
    EXPECT_EQ(project.MobileObjects[0], (MobileObject{"/a/chat.png", "chat.png", "Le chat"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ObjectDialogs, TextDialog) {
    // With -1 no row is being edited: the boxes start empty and validating appends a new object.
    project.EditedObjectIndex[0] = -1;
    CT_ObjText dialog(project);
    EXPECT_TRUE(dialog.nameBox()->toPlainText().isEmpty());
    EXPECT_EQ(dialog.sample()->palette().color(QPalette::Window), QColor(0xFF, 0xEE, 0xBB));
    EXPECT_EQ(dialog.sample()->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    // Answers in place of a colour chooser, so the click returns at once with an RRGGBB text.
    dialog.pickColour = [](const QString&) { return QStringLiteral("C0FFEE"); };
    Button(dialog, "Couleur du fond")->click();
    EXPECT_EQ(dialog.sample()->palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xEE));

    // The boxes show what is typed, ".htm" and separators included.
    dialog.show();
    dialog.textBox()->setFocus();
    QTest::keyClicks(dialog.textBox(), "voir index.html et Le $$chat");
    EXPECT_EQ(dialog.textBox()->toPlainText(), "voir index.html et Le $$chat");
    dialog.nameBox()->setFocus();
    QTest::keyClicks(dialog.nameBox(), "Chat||.htm");
    EXPECT_EQ(dialog.nameBox()->toPlainText(), "Chat||.htm");
    Screenshot(dialog, "object_text_dialog");

    // Valider takes out what the file cannot hold, says so, and shows what
    // would be kept; nothing is stored yet.
    Button(dialog, "Valider")->click();
    EXPECT_TRUE(project.MobileObjects.isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, SeparatorsRemovedMessage());
    EXPECT_EQ(messages.messages[0].icon, shell::IconInformation);
    EXPECT_EQ(dialog.textBox()->toPlainText(), "voir index.html et Le chat");
    EXPECT_EQ(dialog.nameBox()->toPlainText(), "Chat.htm");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The boxes now hold the cleaned texts, so this second click finds nothing to remove: no new
    // message, and the row is stored.
    Button(dialog, "Valider")->click();
    EXPECT_EQ(messages.messages.size(), 1u);
    ASSERT_EQ(project.MobileObjects.size(), 1);
    // The file name itself carries the object as text$$background$$text colour.htm, which is why a
    // "$$" typed in the text had to go. Only the background was picked, so 800000 is still the
    // starting text colour.
    EXPECT_EQ(project.MobileObjects[0].File, "voir index.html et Le chat$$C0FFEE$$800000.htm");
    EXPECT_EQ(project.MobileObjects[0].Name, "Chat.htm");

    // Reopened: the stored text and colours come back, ".html" with them.
    project.EditedObjectIndex[0] = 0;
    CT_ObjText again(project);
    EXPECT_EQ(again.textBox()->toPlainText(), "voir index.html et Le chat");
    EXPECT_EQ(again.colours().background, "C0FFEE");
}

TEST_F(ObjectDialogs, PlayerPanel) {
    auto output = std::make_unique<FakeSoundOutput>();
    // Taken before the move: the panel then owns the output, but the object stays at the same
    // address, so the reference is good as long as the panel lives.
    FakeSoundOutput& fake = *output;
    SoundtrackPanel panel(std::move(output));
    panel.resize(560, 140);
    EXPECT_FALSE(panel.playPauseButton()->isEnabled());
    // The soundtrack as a project's gate opens it.
    QTemporaryDir dir;
    const QString sound = dir.filePath("chant.mp3");
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("ID3") == 3);
    // Closing flushes the three bytes to disk before the gate opens the file.
    file.close();
    shell::ProjectFileGate gate;
    gate.beginNew();
    panel.loadSound(gate.open(sound));
    EXPECT_EQ(panel.player().state(), PlayerState::Loaded);
    panel.show();
    panel.playPauseButton()->click();
    EXPECT_EQ(panel.player().state(), PlayerState::Playing);
    EXPECT_TRUE(panel.timer()->isActive());

    // A click at a quarter of the gauge sets 64.
    const QWidget* gauge = panel.volumeGauge();
    QTest::mouseClick(const_cast<QWidget*>(gauge), Qt::LeftButton, {}, QPoint(gauge->width() / 4, 5));
    // Computed from the real width because width() / 4 drops the remainder: 400 wide gives 100 /
    // 400 * 255 = 63.75, so 64, while 402 wide gives 63.4, so 63.
    EXPECT_EQ(fake.volume,
              static_cast<int>(std::nearbyint((gauge->width() / 4) / double(gauge->width()) * 255)));
    fake.pos = fake.len / 2;
    Screenshot(panel, "soundtrack_player");

    // The end stops the player and the timer.
    fake.pos = fake.len;
    // The panel notices the end only while events run, so the wait keeps the event loop turning;
    // it returns as soon as the state changes, and 10 seconds is just the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.player().state() == PlayerState::Stopped; }, 10000));
    EXPECT_FALSE(panel.timer()->isActive());
}
