// The stored outline text: what is read, what is written, what is refused.

#include "presentation/project/zoneoutline.h"

#include <gtest/gtest.h>

using namespace vellumo::presentation;

TEST(ZoneOutline, ReadsAndWritesTheStoredForm) {
    struct Case {
        QString text;
        std::vector<QPoint> vertices;
    };
    const Case cases[] = {
        {"10,20,30,20,30,40,10,20", {{10, 20}, {30, 20}, {30, 40}}},
        {",", {}},
        {"-5,7,-5,7", {{-5, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DecodeZoneOutline(c.text), c.vertices);
        EXPECT_EQ(EncodeZoneOutline(c.vertices), c.text);
    }
    // The closing pair is dropped without being compared with the first.
    EXPECT_EQ(DecodeZoneOutline("1,2,3,4,9,9"), (std::vector<QPoint>{{1, 2}, {3, 4}}));
}

TEST(ZoneOutline, RefusesWhatIsNotAListOfIntegerPairs) {
    for (const char* text : {"1,a", "1.5", "1,,2", "1,2,3", "1, 2,1,2", "+1,2,1,2", "1,2,1,2,", "-,2,3,4",
                             "99999999999,1,1,1", "<b>,1,1,1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeZoneOutline(QString::fromLatin1(text)), std::nullopt);
    }
}

TEST(ZoneOutline, TheReadersCheckTakesTracedOutlinesOfAnyLength) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"", true},       {",", true},     {"10,20,,,30,40", true}, {"-5,7,", true},
                 {"1-2", false},   {"-", false},    {"--1,2", false},        {"1,-,2", false},
                 {"1, 2", false},  {"+1", false},   {"1;2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsOutlineText(QString::fromLatin1(c.text)), c.accepted);
    }
    // A traced outline of 50,000 vertices must pass the check that project
    // loading applies, or the zone would lose its outline.
    std::vector<QPoint> vertices;
    for (int i = 0; i < 50000; ++i) vertices.emplace_back(i % 4000, i / 4000 * 10 + 1);
    EXPECT_TRUE(IsOutlineText(EncodeZoneOutline(vertices)));
}
