/*
 * Checks the Windows-1252 conversion in both directions and two fallbacks for text outside that
 * page: the "?" of the conversion itself and a plain ASCII spelling.
 */
#include "platform/ansi.h"

#include <gtest/gtest.h>

using namespace vellumo::platform;

TEST(Ansi, MapsTheCodePageBothWays) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), "abc"},
        {QStringLiteral("é"), "\xE9"},
        {QStringLiteral("€"), "\x80"},
        {QStringLiteral("œŒ"), "\x9C\x8C"},
        {QStringLiteral("’“”…"), "\x92\x93\x94\x85"},
        {QStringLiteral("ÿ¤"), "\xFF\xA4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toAnsi(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(fromAnsi(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(Ansi, OutsideTheCodePageBecomesQuestionMark) {
    EXPECT_EQ(toAnsi(QStringLiteral("a→b")), QByteArray("a?b"));
    // The emoji is two UTF-16 units but gives one "?", so a surrogate pair counts as one
    // character.
    EXPECT_EQ(toAnsi(QStringLiteral("x😀y")), QByteArray("x?y"));
}

// Five byte values, such as 0x81, have no character in Windows-1252, yet they too must come back.
TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

TEST(Ansi, TextOutsideTheCodePageHasAPlainAsciiForm) {
    struct Case {
        const char* text;
        bool ansi;
        const char* ascii;
    };
    // Letters lose their accents or are spelled out, "œ" as "oe". A character without an ASCII
    // form here becomes one "_", so "ĐẞŒæ" gives "D", "_", "OE" and "ae".
    const Case cases[] = {
        {"Élève à l'œuvre", true, "Eleve a l'oeuvre"},
        {"Dvořák.mp3", false, "Dvorak.mp3"},
        {"Łódź.jpg", false, "Lodz.jpg"},
        {"Øresund straße", true, "Oresund strasse"},
        {"ĐẞŒæ", false, "D_OEae"},
        {"Ελλάδα", false, "______"},
        {"x😀y", false, "x_y"},
        {"ﬁn", false, "fin"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(isAnsiText(text), c.ansi) << c.text;
        EXPECT_EQ(asciiTransliterated(text), QString::fromUtf8(c.ascii)) << c.text;
    }
}
