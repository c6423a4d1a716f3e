/*
 * Drives the preferences window through its buttons and checks that a chosen colour reaches both
 * the caller's string and the settings file before the window is closed. The colour dialog is
 * modal, so a ModalDriver answers it.
 */
#include "modaldriver.h"

#include "shell/colors.h"
#include "shell/settingsfile.h"
#include "shell/ui/CT_Preferences.h"

#include <QColorDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::ModalDriver;

TEST(Preferences, ChoosingWritesItsKeyAtOnceAndDefaultWritesAllFour) {
    // Starts with no settings file, so a key left by an earlier run can't be mistaken for one
    // written here.
    QFile::remove(SettingsFilePath());
    QString colours[4] = {"112233", "445566", "778899", "AABBCC"};
    // The window changes the colours through these pointers, so the array must outlive it.
    CT_Preferences window({&colours[0], &colours[1], &colours[2], &colours[3]});
    window.show();

    // Must exist before the click below, which returns once the dialog is closed. The dialog opens
    // on 778899 because SelectColor_2 counts from 0 and so edits colours[2].
    ModalDriver driver({[](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(0x77, 0x88, 0x99));
        dialog->setCurrentColor(QColor(0x0A, 0x0B, 0x0C));
        dialog->accept();
    }});
    QTest::mouseClick(window.findChild<QPushButton*>("SelectColor_2"), Qt::LeftButton);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(colours[2], QStringLiteral("0A0B0C"));
    EXPECT_TRUE(window.isVisible()); // before "Valider"
    EXPECT_EQ(ReadIni("Preferences", "ZLNormalColor"), QStringLiteral("0A0B0C"));
    EXPECT_EQ(ReadIni("Preferences", "PtNormalColor"), QString());

    QTest::mouseClick(window.findChild<QPushButton*>("DefaultColors"), Qt::LeftButton);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colours[i], kPreferenceColorDefaults[i]);
        EXPECT_EQ(ReadIni("Preferences", kPreferenceColorKeys[i]), kPreferenceColorDefaults[i]);
    }
    EXPECT_EQ(kPreferenceColorDefaults[0], QStringLiteral("FF0000"));

    QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowTitle().endsWith(" - Preferences"));
}
