/*
 * Checks the conversions between HTML text, with red first, and colour values that hold red in the
 * low byte and blue in the high one, including text that is short or malformed.
 */
#include "shell/colors.h"

#include <gtest/gtest.h>

using namespace vellumo::shell;

TEST(Colors, HtmlToColorReadsRedGreenBluePairs) {
    // Blue is read from the last two characters, so "F" counts as red and blue, 15 + 15 * 65536.
    // Reading a pair stops at a bad digit: "FZ" gives 15.
    const struct {
        const char* html;
        int value;
    } cases[] = {
        {"FF0000", 255},
        {"0000FF", 255 * 65536},
        {"", 0},
        {"00ff00", 255 * 256},
        {"123456", 0x563412},
        {"F", 15 + 15 * 65536},
        {"FZ0000", 15},
        {"zz00zz", 0},
        {"FFFFFF", 0xFFFFFF},
        {"808", 0x80 + 0x08 * 256 + 0x08 * 65536},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToColor(c.html), c.value) << c.html;
}

TEST(Colors, ColorHexToHtmlSwapsThePlatformsBlueGreenRed) {
    const struct {
        const char* hex;
        const char* html;
    } cases[] = {{"FF", "FF0000"}, {"FF0000", "0000FF"}, {"0", "000000"},
                 {"", "000000"},   {"563412", "123456"}, {"FF00", "00FF00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorHexToHtml(c.hex), QString(c.html)) << c.hex;
}

TEST(Colors, ValuesRoundTripThroughHexAndQColor) {
    for (const char* html : {"FF0000", "00FF00", "0000FF", "123456", "000000", "FFFFFF"}) {
        const int value = HtmlToColor(html);
        EXPECT_EQ(ColorHexToHtml(ColorToHex(value)), QString(html));
        EXPECT_EQ(QColorToColorValue(ColorValueToQColor(value)), value);
    }
    EXPECT_EQ(ColorValueToQColor(HtmlToColor("FF8000")), QColor(255, 128, 0));
}
