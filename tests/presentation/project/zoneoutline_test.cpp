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
