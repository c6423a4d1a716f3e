// The placement window's rules without the window: sizes, the stored places,
// the fixed-text record and how fixed objects show.

#include "exercise/pagegen/createexercisepage.h"
#include "exercise/placement/fixedobjects.h"
#include "exercise/placement/placebounds.h"
#include "exercise/placement/placementgeometry.h"
#include "exercise/project/fixedtext.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "qstringprint.h"

using namespace vellumo::exercise;
using namespace vellumo::exercise::placement;

// Works with plain numbers and no widget: the canvas size comes from the page width and the
// picture's size, and the window size and scroll bars follow from the canvas.
TEST(PlacementGeometry, CanvasAndWindowSizes) {
    struct Case {
        int page;
        // The picture's size is passed as text, so empty and non-numeric values are cases as well
        // as zero.
        const char *w, *h;
        QSize canvas;
        QSize window; // first size with a 42-pixel chrome
    };
    const Case cases[] = {
        {700, "350", "200", {700, 400}, {954, 513}},   // low: design height raised to the minimum
        {700, "1400", "1000", {700, 500}, {954, 513}}, // 504 x 15 twips is not above 7699
        {700, "800", "600", {700, 525}, {954, 650}},   // 14310 x 9750 twips
        {700, "700", "200", {700, 200}, {954, 513}},
        {700, "0", "600", {700, 353}, {954, 513}}, // no width: the design height, no division by zero
        {700, "", "", {700, 353}, {954, 513}},
        {500, "abc", "300", {500, 353}, {754, 513}},
    };
    for (const Case& c : cases) {
        // The canvas takes the page width, and its height keeps the picture's proportions: 350 x
        // 200 on a 700 page gives 700 * 200 / 350 = 400. Without a usable width the height is 353.
        const QSize canvas = CanvasSize(c.page, c.w, c.h);
        EXPECT_EQ(canvas, c.canvas) << c.w << "x" << c.h;
        // The width is the canvas plus 254, so 700 gives 954 and 500 gives 754. A 525 canvas gives
        // 525 + 42 + 83 = 650; the lower ones here stop at 513.
        EXPECT_EQ(FirstWindowSize(canvas, 42), c.window) << c.w << "x" << c.h;
    }
    // The window never goes below 11064 x 7695 twips; the fit follows the
    // picture's own size, not the canvas.
    EXPECT_EQ(BoundedWindowSize({700, 300}), QSize(738, 513));
    // The fit is 4 pixels lower than the first window for the same picture: 525 + 42 + 79 = 646
    // against 650.
    EXPECT_EQ(FitWindowToPicture({700, 525}, 42), QSize(954, 646));
    EXPECT_EQ(FitWindowToPicture({100, 100}, 42), QSize(738, 513));

    // A window smaller than the canvas scrolls; a large one shows it whole.
    const PlacementLayout small = LayOutWindow({738, 513}, {700, 525}, 42);
    EXPECT_TRUE(small.hScroll);
    EXPECT_TRUE(small.vScroll);
    // The viewport is what the side panel, the borders and the chrome leave: 488 x 392 here, less
    // than the canvas both ways, hence two scroll bars.
    EXPECT_EQ(small.viewport.size(), QSize(738 - 246 - 4, 513 - 75 - 4 - 42));
    const PlacementLayout large = LayOutWindow({954, 650}, {700, 525}, 42);
    EXPECT_FALSE(large.hScroll);
    EXPECT_FALSE(large.vScroll);
    EXPECT_EQ(large.viewport.size(), QSize(704, 529));
    EXPECT_EQ(CanvasOffset(700, 488, 0), 0);
    // At position 100 the canvas's right edge meets the viewport's: 488 - 700 = -212.
    EXPECT_EQ(CanvasOffset(700, 488, 100), -212);
    EXPECT_EQ(ScrollPageStep(525, 10), 19);
    // For a canvas this long the step is the 10 passed in, where 525 above gives 19.
    EXPECT_EQ(ScrollPageStep(20001, 10), 10);
}

// Places are stored as two flat lists, x and y, with two values per object: left and right in one,
// top and bottom in the other. The rows below read left, top, right, bottom.
TEST(PlaceBounds, LoadTable) {
    struct Case {
        const char *xs, *ys;
        std::vector<PlaceTexts> rows; // the first rows; the rest stay without a place
    };
    // Either list empty means no place at all. An unpaired last value depends on the count: with
    // one or five values it opens a row whose right and bottom stay -1, with three it is dropped.
    // Blank and empty texts are kept as they are.
    const Case cases[] = {
        {"", "20,60", {}},
        {"10,50", "", {}},
        {"10,50", "20,60", {{"10", "20", "50", "60"}}},
        {"1,2,3,4,5", "1,2,3,4,5", {{"1", "1", "2", "2"}, {"3", "3", "4", "4"}, {"5", "5", "-1", "-1"}}},
        {"1,2,3", "1,2,3", {{"1", "1", "2", "2"}}},
        {"7", "7", {{"7", "7", "-1", "-1"}}},
        {" 12,40", "0,,", {{" 12", "0", "40", ""}}},
    };
    for (const Case& c : cases) {
        const PlaceTable table = LoadPlaceLists(c.xs, c.ys);
        for (int i = 0; i < kMaxObjects; ++i) {
            // Rows past the expected ones must equal a default PlaceTexts, so a stray extra row
            // fails too.
            const PlaceTexts expected = i < int(c.rows.size()) ? c.rows[i] : PlaceTexts{};
            EXPECT_EQ(table[i], expected) << c.xs << " / " << c.ys << " row " << i;
        }
    }
    // " 12" keeps its blank and counts as 12.
    EXPECT_TRUE(HasPlace(LoadPlaceLists(" 12,40", "0,1")[0]));
    EXPECT_EQ(LeadingValue(" 12"), 12);
    // WholeValue wants the entire text to be a number, so trailing letters give no value.
    EXPECT_FALSE(WholeValue("12px"));
    // Thirty pairs: the first 24 are kept.
    QStringList many;
    for (int k = 0; k < 30; ++k)
        many << QString::number(k) << QString::number(k + 1);
    const PlaceTable thirty = LoadPlaceLists(many.join(','), many.join(','));
    // Pair k starts at 2k in a list of 60 values, so row 23 is the last one kept and its left is
    // 23. Storing 24 objects then writes 48 values.
    EXPECT_EQ(thirty[23].left, "23");
    EXPECT_EQ(StorePlaceLists(thirty, 24).first.split(',').size(), 48);
}

TEST(PlaceBounds, StoreAndRoundTripAsThePageReadsThem) {
    PlaceTable table;
    table[1] = {"100", "40", "180", "90"};
    // An object without a place still writes its -1 pair; leaving it out would shift the places of
    // the objects after it. With no objects both lists are empty.
    EXPECT_EQ(StorePlaceLists(table, 2), std::make_pair(QString("-1,-1,100,180"), QString("-1,-1,40,90")));
    EXPECT_EQ(StorePlaceLists(table, 0), std::make_pair(QString(), QString()));
    for (const auto& [xs, ys] :
         {std::pair<QString, QString>{"10,50,-1,-1,300,420", "20,60,-1,-1,200,320"}, {"0,700", "0,525"}}) {
        // Two values per object: the first pair of lists has six, so three objects, the middle one
        // unplaced.
        const int objects = int(xs.split(',').size() / 2);
        EXPECT_EQ(StorePlaceLists(LoadPlaceLists(xs, ys), objects), std::make_pair(xs, ys));
        // The page generator reads the stored texts back to the same numbers.
        ExerciseProject project;
        project.FileGate.beginNew(); // a project made here
        std::tie(project.PlacesX, project.PlacesY) = StorePlaceLists(LoadPlaceLists(xs, ys), objects);
        const PlaceArrays read = ReadPlaces(project);
        const QStringList xp = xs.split(','), yp = ys.split(',');
        // The page generator keeps the flat order, so index j matches the stored list directly, -1
        // entries included.
        for (int j = 0; j < xp.size(); ++j) {
            EXPECT_EQ(read.X[j], xp[j].toInt());
            EXPECT_EQ(read.Y[j], yp[j].toInt());
        }
    }
}

// A record is text, colour and size joined by double backslashes. Line breaks become <br />, with
// CR LF counting as one, other markup passes unchanged, and a size below 1 is written without its
// leading zero.
TEST(FixedTextSpec, CodecTable) {
    struct Case {
        const char* typed;
        const char* colour;
        double size;
        const char* record;
    };
    const Case cases[] = {
        {"Nord", "800000", 9, "Nord\\\\800000\\\\9"},
        {"un\r\ndeux", "FF0000", 9.75, "un<br />deux\\\\FF0000\\\\9.75"},
        {"un\ndeux\rtrois", "000080", 0.75, "un<br />deux<br />trois\\\\000080\\\\.75"},
        {"\n\n", "800000", 12, "<br /><br />\\\\800000\\\\12"},
        {"<b>gras</b>", "800000", 10.5, "<b>gras</b>\\\\800000\\\\10.5"},
    };
    for (const Case& c : cases) {
        FixedTextSpec spec;
        spec.text = FixedTextFieldFromTyped(c.typed);
        spec.colour = c.colour;
        spec.size = c.size;
        EXPECT_EQ(EncodeFixedTextSpec(spec), c.record);
        const FixedTextSpec back = DecodeFixedTextSpec(c.record);
        EXPECT_EQ(back.text, spec.text);
        EXPECT_EQ(back.colour, c.colour);
        EXPECT_EQ(back.size, c.size);
        // Going back to typed text gives LF for every kind of break, so the original CR LF or CR
        // is not restored.
        EXPECT_EQ(FixedTextFieldToTyped(back.text),
                  QString(c.typed).replace("\r\n", "\n").replace('\r', '\n'));
    }
    // Missing pieces keep the defaults; no separator gives the whole text.
    const FixedTextSpec two = DecodeFixedTextSpec("a\\\\00FF00");
    EXPECT_EQ(two.colour, "00FF00");
    EXPECT_EQ(two.size, 9);
    const FixedTextSpec whole = DecodeFixedTextSpec("rien à couper");
    EXPECT_EQ(whole.text, "rien à couper");
    EXPECT_EQ(whole.colour, "800000");
    EXPECT_EQ(whole.fields, 1);
    // A size that is present but unreadable gives 0; the default of 9 is for a missing one.
    EXPECT_EQ(DecodeFixedTextSpec("a\\\\0\\\\abc").size, 0);
    // Reading does not follow the system's decimal comma.
    const QLocale saved;
    // The default locale is shared by the whole process, so it must be put back below or later
    // tests would run under the German one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DecodeFixedTextSpec("a\\\\000000\\\\9.75").size, 9.75);
    EXPECT_EQ(FixedTextSizeText(9.75), "9.75");
    QLocale::setDefault(saved);
    // Texts every reader would split are refused.
    EXPECT_EQ(FixedTextError(""), EmptyFixedTextMessage());
    EXPECT_FALSE(FixedTextError("a\\\\b").isEmpty());
    // Followed by the separator, a final backslash would make three in a row; a split at the first
    // pair would then leave the extra one at the head of the colour.
    EXPECT_FALSE(FixedTextError("fin\\").isEmpty());
    EXPECT_TRUE(FixedTextError("un \\ seul").isEmpty());
    // Blanks count as text: only the empty string gets the empty-text message.
    EXPECT_TRUE(FixedTextError("   ").isEmpty());
}

TEST(FixedTextSpec, SizeSteps) {
    double size = kFixedTextDefaultSize;
    QStringList up;
    for (int i = 0; i < 3; ++i)
        up << FixedTextSizeText(size = StepFixedTextSize(size, true));
    EXPECT_EQ(up, QStringList({"9.75", "10.5", "11.25"}));
    size = kFixedTextDefaultSize;
    // Eleven steps of 0.75 take 9 down to 0.75, and one more step leaves it there.
    for (int i = 0; i < 11; ++i)
        size = StepFixedTextSize(size, false);
    EXPECT_EQ(FixedTextSizeText(size), ".75");
    EXPECT_EQ(FixedTextSizeText(StepFixedTextSize(size, false)), ".75");
}

TEST(FixedObjects, HowEachRowShows) {
    // Stands in for reading picture files. An unknown path yields an invalid QSize, which must
    // come out as 0 x 0 for the missing picture.
    const auto measure = [](const QString& path) {
        static const QMap<QString, QSize> sizes = {
            {"/w/img/a.png", {300, 150}}, {"/w/img/b.gif", {100, 300}}, {"/w/img/c.jpg", {150, 100}},
            {"/w/img/d.png", {50, 50}},   {"/w/img/e.png", {240, 101}}, {"/w/img/f.png", {240, 103}}};
        return sizes.value(path);
    };
    struct Case {
        FixedObject row;
        FixedShape shape;
        QSize size;
    };
    // A picture is reduced until its longer side is 120, so 100 x 300 shows as 40 x 120, and a
    // smaller one keeps its size. Sound and video have fixed boxes. A text's size stays the
    // invalid default QSize, which differs from 0 x 0.
    const Case cases[] = {
        {{"a.png", "5", "6", "img"}, FixedShape::Picture, {120, 60}},
        {{"b.gif", "0", "0", "img"}, FixedShape::Picture, {40, 120}},
        {{"c.jpg", "0", "0", "img"}, FixedShape::Picture, {120, 80}},
        {{"d.png", "0", "0", "img"}, FixedShape::Picture, {50, 50}},
        {{"e.png", "0", "0", "img"}, FixedShape::Picture, {120, 50}}, // 50.5 to the even 50
        {{"f.png", "0", "0", "img"}, FixedShape::Picture, {120, 52}}, // 51.5 to the even 52
        {{"missing.png", "0", "0", "img"}, FixedShape::Picture, {0, 0}},
        {{"Chant.mp3", "0", "0", "aud"}, FixedShape::Audio, {120, 16}},
        {{"chant.ogg", "0", "0", "aud"}, FixedShape::Audio, {120, 16}},
        {{"film.flv", "0", "0", "vid"}, FixedShape::Video, {120, 90}},
        {{"film.webm", "0", "0", "vid"}, FixedShape::Video, {120, 90}},
        {{"un<br /><b>deux</b>\\\\FF0000\\\\12", "10", "20", "txt"}, FixedShape::Text, {}},
    };
    for (const Case& c : cases) {
        const FixedItem item = FixedItemFor("/w", c.row, measure);
        EXPECT_EQ(item.shape, c.shape) << c.row.Content.toStdString();
        EXPECT_EQ(item.size, c.size) << c.row.Content.toStdString();
    }
    // The checks from here on take the last case as the text row, so new cases must go before it.
    const FixedItem text = FixedItemFor("/w", cases[std::size(cases) - 1].row, measure);
    EXPECT_EQ(text.text, "un\r\ndeux");
    EXPECT_EQ(text.colour, QColor(255, 0, 0));
    EXPECT_EQ(text.pointSize, 12);
    EXPECT_EQ(text.topLeft, QPointF(10, 20));
    EXPECT_EQ(FixedListRow(cases[std::size(cases) - 1].row), "un\r\ndeux");
}
