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
    EXPECT_EQ(toAnsi(QStringLiteral("x😀y")), QByteArray("x?y"));
}

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}
