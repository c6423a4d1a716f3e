/*
 * Tests the INI settings through ReadIni and WriteIni on the real settings path. The tests share
 * one file, so the fixture removes it before each of them; a leftover key would spoil the checks
 * for absent values.
 */
#include "shell/settingsfile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vellumo::shell;

// The test main points XDG_CONFIG_HOME at a fresh folder for this process.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(SettingsFilePath()); }
};

TEST_F(SettingsFile, ReadsBackWhatWasWritten) {
    EXPECT_EQ(ReadIni("Module1", "ImgPath"), QString());
    EXPECT_NE(WriteIni("Module1", "ImgPath", QStringLiteral("/home/élève/images")), 0);
    EXPECT_NE(WriteIni("Module1", "Empty", ""), 0);
    EXPECT_EQ(ReadIni("module1", "imgpath"), QStringLiteral("/home/élève/images"));
    // An empty value and an absent key read the same.
    EXPECT_EQ(ReadIni("Module1", "Empty"), QString());
    EXPECT_TRUE(SettingsFilePath().endsWith("/Vellumo/Vellumo.ini"));
}

TEST_F(SettingsFile, ZeroAmpersandDeletesTheKey) {
    WriteIni("Conversion", "3", "a.mp3|ogg");
    WriteIni("Conversion", "3", "0&");
    QFile f(SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the key goes; its section heading stays behind.
    EXPECT_EQ(f.readAll(), QByteArray("[Conversion]\r\n"));
}

TEST_F(SettingsFile, LongValuesComeBackWholeAndLineBreaksAreRefused) {
    const QString longValue = QString(300, u'x') + "|mp3,ogg";
    WriteIni("Conversion", "0", longValue);
    EXPECT_EQ(ReadIni("Conversion", "0"), longValue);
    // The value is refused whole: neither the forged section nor the part before the line break
    // may be stored.
    EXPECT_EQ(WriteIni("Conversion", "1", "a\r\n[Debug]\r\nModeDebug=1"), 0);
    EXPECT_EQ(ReadIni("Debug", "ModeDebug"), QString());
    EXPECT_EQ(ReadIni("Conversion", "1"), QString());
}
