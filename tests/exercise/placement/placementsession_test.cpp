// What the placement window's gestures, keys, questions, validation and
// fixed-object commands change, driven without a window.

#include "damagedpictures.h"
#include "exercise/placement/placementsession.h"
#include "exercise/project/fixedtext.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprint.h"

using namespace vellumo;
using namespace vellumo::exercise;
using namespace vellumo::exercise::placement;

namespace {

constexpr QSize kCanvas{700, 400};

// Three movable objects with 60 x 50 pictures; object 0 placed.
void Fill(ExerciseProject& p) {
    for (const char* name : {"arbre", "maison", "nuage"})
        p.MobileObjects.append({QString(name) + ".png", QString(name) + ".png", name});
    p.PlacesX = "100,200,-1,-1,-1,-1";
    p.PlacesY = "100,180,-1,-1,-1,-1";
    p.Verif = "Faux";
    p.Placement = "Faux";
}

std::vector<QSize> Sizes() {
    return {{60, 50}, {60, 50}, {60, 50}};
}

QStringList Edges(const PlacementSession& s, int i) {
    const PlaceTexts& p = s.places()[i];
    return {p.left, p.top, p.right, p.bottom};
}

// The four columns of every row are there and the kinds are known.
void ExpectWholeRows(const ExerciseProject& p, const PlacementSession& s) {
    ASSERT_EQ(s.fixedRows().size(), p.FixedObjects.size());
    EXPECT_LE(p.FixedObjects.size(), kMaxObjects);
    for (const FixedObject& row : p.FixedObjects) {
        EXPECT_FALSE(row.Content.isEmpty());
        EXPECT_FALSE(row.X.isEmpty());
        EXPECT_FALSE(row.Y.isEmpty());
        EXPECT_TRUE(QStringList({"img", "aud", "vid", "txt"}).contains(row.Kind)) << row.Kind.toStdString();
    }
}

} // namespace

TEST(PlacementSession, DrawingAPlaceIsNormalisedAndLimitedToTheCanvas) {
    struct Case {
        QPointF from, to;
        QStringList edges;
        bool asked; // smaller than the 60 x 50 object
    };
    const Case cases[] = {
        {{10, 20}, {110, 90}, {"10", "20", "110", "90"}, false},
        {{110, 90}, {10, 20}, {"10", "20", "110", "90"}, false}, // the reverse drag
        {{-30, 350}, {760, 470}, {"0", "350", "700", "400"}, false},
        {{750, 420}, {800, 500}, {"700", "400", "700", "400"}, true},
        {{40.4, 30.6}, {40.4, 30.6}, {"40", "31", "40", "31"}, true}, // a click: no size, then the question
    };
    for (const Case& c : cases) {
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        messages.answers = {shell::AnswerNo};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        PlacementSession s(p, kCanvas, Sizes());
        s.pressObjectList(1);
        s.pressCanvas(c.from, true);
        EXPECT_TRUE(s.dragging());
        s.moveCanvas(c.to, true);
        EXPECT_EQ(s.band(), QRectF(c.from, c.to).normalized());
        s.releaseCanvas(c.to, true);
        EXPECT_FALSE(s.dragging());
        EXPECT_EQ(Edges(s, 1), c.edges);
        EXPECT_EQ(messages.messages.size(), c.asked ? 1u : 0u);
    }
}

TEST(PlacementSession, TooSmallPlaceAndTheOuiRectangle) {
    struct Case {
        QPointF from, to;
        int answer;
        bool asked;
        QStringList edges;
        bool warning;
    };
    const Case cases[] = {
        {{100, 100}, {160, 150}, shell::AnswerYes, false, {"100", "100", "160", "150"}, false}, // exactly the
                                                                                                // size
        {{100, 100}, {159, 150}, shell::AnswerNo, true, {"100", "100", "159", "150"}, true},
        // Oui: the picture centred in the drawn place, its left floored.
        {{100, 100}, {159, 150}, shell::AnswerYes, true, {"99", "100", "159", "150"}, false},
    };
    for (const Case& c : cases) {
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        messages.answers = {c.answer};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        PlacementSession s(p, kCanvas, Sizes());
        s.pressObjectList(2);
        s.pressCanvas(c.from, true);
        s.releaseCanvas(c.to, true);
        ASSERT_EQ(messages.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages.messages[0].prompt, TooSmallQuestion());
            EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNo);
        }
        EXPECT_EQ(Edges(s, 2), c.edges);
        EXPECT_EQ(s.labels().warningShown, c.warning);
        EXPECT_EQ(s.labels().left, c.edges[0]);
        EXPECT_EQ(s.labels().bottom, c.edges[3]);
    }
    // Selecting an object without a place names it with the intruder note.
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    PlacementSession s(p, kCanvas, Sizes());
    EXPECT_EQ(s.labels().status, "Aucun objet sélectionné.");
    s.pressObjectList(1);
    EXPECT_EQ(s.labels().name, "maison");
    EXPECT_TRUE(s.labels().intruderShown);
    EXPECT_FALSE(s.labels().valuesShown);
}

TEST(PlacementSession, TheLabelBandNamesTheSelectedObjectFixedIncluded) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    p.FixedObjects.append({"Nord<br />Sud\\\\000000\\\\9", "0", "0", "txt"});
    p.FixedObjects.append({"rose.png", "0", "0", "img"});
    PlacementSession s(p, kCanvas, Sizes());
    s.pressObjectList(0);
    EXPECT_EQ(s.labels().name, "arbre");
    EXPECT_TRUE(s.labels().valuesShown);
    // The movable object's place values leave with it.
    const struct {
        int row;
        QString name;
    } fixed[] = {{0, "Nord Sud"}, {1, "rose.png"}};
    for (const auto& c : fixed) {
        s.pressFixedList(c.row);
        EXPECT_EQ(s.labels().status, u"Objet fixe sélectionné\u00A0:");
        EXPECT_EQ(s.labels().name, c.name);
        EXPECT_TRUE(s.labels().nameShown);
        EXPECT_FALSE(s.labels().valuesShown);
        EXPECT_FALSE(s.labels().intruderShown);
    }
    // A new fixed text is selected, and named, as it is added.
    s.addFixedText("Est\\\\000000\\\\9");
    EXPECT_EQ(s.labels().name, "Est");
    s.pressObjectList(1);
    EXPECT_EQ(s.labels().status, "Objet sélectionné :");
    EXPECT_EQ(s.labels().name, "maison");
}

TEST(PlacementSession, PicturesAreCentredInTheirPlacesAndFramesStay) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    p.PlacesX = "100,201,300,320,-1,-1";
    p.PlacesY = "100,180,40,60,-1,-1";
    PlacementSession s(p, kCanvas, {{60, 50}, {20, 10}, {60, 50}});
    EXPECT_EQ(s.objectRect(0), QRectF(120.5, 115, 60, 50));
    EXPECT_EQ(s.objectRect(1), QRectF(300, 45, 20, 10));
    EXPECT_TRUE(s.objectShown(0));
    EXPECT_FALSE(s.objectShown(2));
    EXPECT_FALSE(s.frameShown(2));
    s.toggleDisplay(Display::Objects);
    EXPECT_FALSE(s.objectShown(0));
    EXPECT_TRUE(s.frameShown(0));
    EXPECT_EQ(s.frameRect(0), QRectF(120.5, 115, 60, 50));
    s.toggleDisplay(Display::Objects);
    EXPECT_TRUE(s.display(Display::Objects));
    s.toggleDisplay(Display::Contours);
    EXPECT_FALSE(s.frameShown(0));
}

TEST(PlacementSession, KeyAndPadSteps) {
    // Object 0's place is 100,100 - 200,180 on a 700 x 400 canvas.
    struct Case {
        const char* places; // x then y pairs of object 0
        std::function<void(PlacementSession&)> act;
        QStringList edges;
    };
    const auto keys = [](std::vector<std::tuple<int, bool, bool>> downs) {
        return [downs](PlacementSession& s) {
            s.keyDown(Qt::Key_Control, false, true);
            for (const auto& [key, shift, ctrl] : downs)
                s.keyDown(key, shift, ctrl);
            s.keyUp(Qt::Key_Control);
        };
    };
    const Case cases[] = {
        {"100,200|100,180",
         keys({{Qt::Key_Right, false, true}, {Qt::Key_Down, false, true}}),
         {"101", "101", "201", "181"}},
        {"100,200|100,180",
         keys({{Qt::Key_Left, true, true}, {Qt::Key_Up, true, true}}),
         {"100", "100", "199", "179"}},
        {"100,200|100,180", keys({{Qt::Key_Right, true, true}}), {"100", "100", "201", "180"}},
        {"100,100|100,180",
         keys({{Qt::Key_Left, true, true}}),
         {"100", "100", "100", "180"}}, // no width left
        {"100,100|100,180",
         keys({{Qt::Key_Left, true, true}, {Qt::Key_Right, true, true}}),
         {"100", "100", "101", "180"}},
        {"0,50|0,50", keys({{Qt::Key_Left, false, true}, {Qt::Key_Up, false, true}}), {"0", "0", "50", "50"}},
        {"650,700|350,400",
         keys({{Qt::Key_Right, false, true}, {Qt::Key_Down, true, true}}),
         {"650", "350", "700", "400"}},
        {"-1,-1|-1,-1",
         keys({{Qt::Key_Right, false, true}, {Qt::Key_Down, true, true}}),
         {"-1", "-1", "-1", "-1"}},
        // Without Ctrl held first, arrows change nothing.
        {"100,200|100,180",
         [](PlacementSession& s) { s.keyDown(Qt::Key_Right, false, false); },
         {"100", "100", "200", "180"}},
        {"100,200|100,180",
         [](PlacementSession& s) { s.keyDown(Qt::Key_Right, false, true); },
         {"100", "100", "200", "180"}},
        {"100,200|100,180",
         [](PlacementSession& s) {
             for (int i : {0, 1, 1})
                 s.padMove(i);
         },
         {"98", "101", "198", "181"}},
        {"100,200|100,180",
         [](PlacementSession& s) {
             for (int i : {0, 1, 1, 2, 3, 3})
                 s.padResize(i);
         },
         {"100", "100", "201", "181"}},
        {"0,0|10,10",
         [](PlacementSession& s) {
             s.padResize(0);
             s.padMove(1);
         },
         {"0", "10", "0", "10"}},
    };
    for (const Case& c : cases) {
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        const QStringList pairs = QString(c.places).split('|');
        p.PlacesX = pairs[0];
        p.PlacesY = pairs[1];
        PlacementSession s(p, kCanvas, Sizes());
        s.pressObjectList(0);
        c.act(s);
        EXPECT_EQ(Edges(s, 0), c.edges) << c.places;
    }
}

TEST(PlacementSession, DeletingAPlaceAsksFirst) {
    for (const int answer : {shell::AnswerYes, shell::AnswerNo}) {
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        messages.answers = {answer};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        PlacementSession s(p, kCanvas, Sizes());
        s.keyDown(Qt::Key_Delete, false, false); // nothing selected: no question
        EXPECT_TRUE(messages.messages.empty());
        s.pressObjectList(0);
        s.keyDown(Qt::Key_Delete, false, false);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, DeletePlaceQuestion());
        const bool yes = answer == shell::AnswerYes;
        EXPECT_EQ(Edges(s, 0),
                  yes ? QStringList({"-1", "-1", "-1", "-1"}) : QStringList({"100", "100", "200", "180"}));
        EXPECT_EQ(s.objectShown(0), !yes);
    }
}

TEST(PlacementSession, ValidationWritesThePlacesAndTheCloseBoxDoesNot) {
    for (const bool validated : {true, false}) {
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        {
            PlacementSession s(p, kCanvas, Sizes());
            s.pressObjectList(1);
            s.pressCanvas({300, 200}, true);
            s.releaseCanvas({400, 300}, true);
            s.setCheckVerif(true);
            s.setCheckPlacement(true);
            s.addFixedText("Nord\\\\800000\\\\9");
            if (validated) s.validate();
        }
        EXPECT_EQ(p.PlacesX, validated ? "100,200,300,400,-1,-1" : "100,200,-1,-1,-1,-1");
        EXPECT_EQ(p.PlacesY, validated ? "100,180,200,300,-1,-1" : "100,180,-1,-1,-1,-1");
        EXPECT_EQ(p.Placement, validated ? "Vrai" : "Faux");
        // Written at once, so kept either way.
        EXPECT_EQ(p.Verif, "Vrai");
        ASSERT_EQ(p.FixedObjects.size(), 1);
        EXPECT_EQ(p.FixedObjects[0], (FixedObject{"Nord\\\\800000\\\\9", "0", "0", "txt"}));
    }
}

TEST(PlacementSession, FixedObjectsMoveAndDeleteWithTheRowsAfterMovingUp) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    for (const char* name : {"a", "b", "c", "d"})
        p.FixedObjects.append({QString(name) + "\\\\000000\\\\9", "0", "0", "txt"});
    PlacementSession s(p, kCanvas, Sizes());
    // Both selected: a pad step moves the place and the fixed object.
    s.pressObjectList(0);
    s.pressFixedList(1);
    EXPECT_EQ(s.selectedObject(), -1);
    // A click near the bottom edge: the text leans on it, whole.
    s.pressCanvas({650.4, 399.6}, true);
    const QString leaning = PlaceNumberText(kCanvas.height() - s.fixedBox(1).height());
    EXPECT_EQ(p.FixedObjects[1].X, "650");
    EXPECT_EQ(p.FixedObjects[1].Y, leaning);
    s.keyDown(Qt::Key_Control, false, true);
    s.keyDown(Qt::Key_Down, true, true); // a fixed object has no size: it moves, but not off the canvas
    s.keyDown(Qt::Key_Left, true, true);
    s.keyUp(Qt::Key_Control);
    EXPECT_EQ(p.FixedObjects[1].X, "649");
    EXPECT_EQ(p.FixedObjects[1].Y, leaning);

    messages.answers = {shell::AnswerNo, shell::AnswerYes};
    s.keyDown(Qt::Key_Delete, false, false);
    EXPECT_EQ(p.FixedObjects.size(), 4);
    s.keyDown(Qt::Key_Delete, false, false);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].prompt, DeleteFixedQuestion());
    ASSERT_EQ(p.FixedObjects.size(), 3);
    EXPECT_EQ(s.fixedRows(), QStringList({"a", "c", "d"}));
    EXPECT_EQ(p.FixedObjects[1].Content, "c\\\\000000\\\\9");
    EXPECT_EQ(s.selectedFixed(), -1);
    // The row that followed is now row 1 and moves as such.
    s.pressFixedList(1);
    s.padMove(2);
    EXPECT_EQ(p.FixedObjects[1].X, "1");
    EXPECT_EQ(p.FixedObjects[2].X, "0");
    ExpectWholeRows(p, s);
}

TEST(PlacementSession, AddingFixedPictures) {
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    QTemporaryDir dir;
    const QString work = dir.path() + "/travail";
    const QString source = dir.path() + "/sources";
    QDir().mkpath(work + "/img");
    QDir().mkpath(source);
    const auto picture = [](const QString& path, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 220));
        ASSERT_TRUE(image.save(path));
    };
    picture(source + "/Carte.png", {150, 100});
    picture(source + "/Plan.png", {150, 100});
    picture(source + "/Large.png", {300, 150});
    picture(source + "/soleil.png", {150, 100});
    picture(source + "/Łódź.png", {150, 100});
    picture(work + "/img/carte.png", {700, 400}); // the reference picture's copy
    picture(work + "/img/Soleil.PNG", {10, 10});  // another object's picture

    struct Case {
        QString chosen;
        bool added;
        QString content;
        QSize shown;
        int messages;
    };
    const Case cases[] = {
        // The reference picture's name (in any case) while that file is in img: refused.
        {source + "/Carte.png", false, "", {}, 1},
        // The reference picture's name without such a file in img: accepted.
        {source + "/Plan.png", true, "Plan.png", {120, 80}, 0},
        // A name another picture uses: stored under a name of its own.
        {source + "/soleil.png", true, "soleil_2.png", {120, 80}, 0},
        // Reduced to 200 x 100 and told; the row names the reduced copy, shown at 120 x 60.
        {source + "/Large.png", true, "large.png", {120, 60}, 1},
        // A name the project file cannot hold: copied under one it can, and told.
        {source + "/Łódź.png", true, "Lodz.png", {120, 80}, 1},
    };
    for (const Case& c : cases) {
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        p.strFolderName = work;
        p.OrigImageFile = c.chosen.endsWith("Plan.png") ? "/ailleurs/PLAN.png" : "/ailleurs/CARTE.png";
        PlacementSession s(p, kCanvas, Sizes());
        const int row = s.addFixedPicture(c.chosen);
        EXPECT_EQ(int(messages.messages.size()), c.messages) << c.chosen.toStdString();
        if (!c.added) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(p.FixedObjects.size(), 0);
            EXPECT_EQ(messages.messages[0].prompt, SameAsReferenceMessage());
            continue;
        }
        ASSERT_EQ(row, 0);
        EXPECT_EQ(s.selectedFixed(), 0);
        EXPECT_EQ(p.FixedObjects[0], (FixedObject{c.content, "0", "0", "img"}));
        EXPECT_EQ(p.ImgPath, source);
        // What the row names is in img and holds the picture shown.
        const QString stored = work + "/img/" + c.content;
        const QSize onDisk = QImageReader(stored).size();
        EXPECT_EQ(onDisk, c.content == "large.png" ? QSize(200, 100) : QSize(150, 100));
        const FixedItem item = FixedItemFor(work, p.FixedObjects[0],
                                            [](const QString& path) { return QImageReader(path).size(); });
        EXPECT_EQ(item.size, c.shown);
        // The picture another object shows is untouched.
        EXPECT_EQ(QImageReader(work + "/img/Soleil.PNG").size(), QSize(10, 10));
        ExpectWholeRows(p, s);
    }
}

TEST(PlacementSession, EveryAddKeepsWholeRowsUpToTwentyFour) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    PlacementSession s(p, kCanvas, Sizes());
    const QStringList media = {"a.mp3", "b.ogg", "c.wav", "d.webm", "e.ogv", "f.mp4", "g.flv"};
    for (const QString& name : media) {
        EXPECT_GE(s.addFixedMedia("/sources/" + name, {true, name, {}}), 0);
        ExpectWholeRows(p, s);
    }
    QStringList kinds;
    for (const FixedObject& row : p.FixedObjects)
        kinds << row.Kind;
    EXPECT_EQ(kinds, QStringList({"aud", "aud", "aud", "vid", "vid", "vid", "vid"}));
    while (p.FixedObjects.size() < kMaxObjects) {
        ASSERT_TRUE(s.addCommandsEnabled());
        ASSERT_GE(s.addFixedText("t\\\\000000\\\\9"), 0);
        ExpectWholeRows(p, s);
    }
    // The 25th object is refused by every command.
    EXPECT_FALSE(s.addCommandsEnabled());
    EXPECT_EQ(s.addFixedText("t\\\\000000\\\\9"), -1);
    EXPECT_EQ(s.addFixedMedia("/sources/z.mp3", {true, "z.mp3", {}}), -1);
    EXPECT_EQ(s.addFixedPicture("/nowhere/z.png"), -1);
    EXPECT_EQ(p.FixedObjects.size(), kMaxObjects);
    ExpectWholeRows(p, s);
    const QString x = p.FixedObjects[23].X, y = p.FixedObjects[23].Y;
    s.replaceFixedText(23, "u<br />v\\\\FF0000\\\\12");
    EXPECT_EQ(s.fixedRows()[23], "u\r\nv");
    EXPECT_EQ(p.FixedObjects[23].X, x); // an edit leaves the object where it is
    EXPECT_EQ(p.FixedObjects[23].Y, y);
}

// A text just added or changed lists as it will once the project is opened
// again: its words, without the markup.
TEST(PlacementSession, NewAndEditedTextsListAsLoadedOnes) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    QStringList listed;
    {
        PlacementSession s(p, kCanvas, Sizes());
        ASSERT_GE(s.addFixedText("Est<br />Ouest\\\\000000\\\\9"), 0);
        ASSERT_GE(s.addFixedText("<b>Nord</b>\\\\000000\\\\9"), 0);
        s.replaceFixedText(1, "<i>Sud</i><br /><u>Centre</u>\\\\800000\\\\12");
        listed = s.fixedRows();
    }
    EXPECT_EQ(listed, QStringList({"Est\r\nOuest", "Sud\r\nCentre"}));
    EXPECT_EQ(PlacementSession(p, kCanvas, Sizes()).fixedRows(), listed);
}

// A damaged picture or a text named as one never becomes a fixed object,
// and nothing is copied into img.
TEST(PlacementSession, DamagedPicturesAreNotAdded) {
    QTemporaryDir dir;
    const QString work = dir.path() + "/travail";
    QDir().mkpath(work + "/img");
    for (const vellumo::testing::DamagedPicture& c : vellumo::testing::DamagedPictures()) {
        SCOPED_TRACE(c.name);
        const QString chosen = dir.path() + "/" + QString::fromLatin1(c.name);
        ASSERT_TRUE(vellumo::testing::WritePicture(chosen, c.damage));
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        Fill(p);
        p.strFolderName = work;
        PlacementSession s(p, kCanvas, Sizes());
        EXPECT_EQ(s.addFixedPicture(chosen), -1);
        EXPECT_EQ(p.FixedObjects.size(), 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.endsWith(" invalide ou corrompu !"));
        EXPECT_TRUE(QDir(work + "/img").isEmpty());
    }
}

// Fixed objects of each kind stay whole on the picture, whatever the clicks
// on the pads, the keys or a click by an edge; a new one shows, beside the
// movable object that covers the top-left corner rather than under it, and
// beside the fixed objects added before it rather than over them.
TEST(PlacementSession, FixedObjectsStayWholeOnThePictureAndNewOnesShow) {
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    const QString work = dir.path() + "/travail";
    QDir().mkpath(work + "/img");
    QImage image(QSize(90, 60), QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    ASSERT_TRUE(image.save(dir.path() + "/tampon.png"));
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    p.strFolderName = work;
    p.PlacesX = "0,60,-1,-1,-1,-1"; // object 0's 60 x 50 picture covers the top-left corner
    p.PlacesY = "0,50,-1,-1,-1,-1";
    PlacementSession s(p, kCanvas, Sizes());
    const QRectF canvas(QPointF(0, 0), QSizeF(kCanvas));
    const QRectF covering = s.objectRect(0);
    ASSERT_TRUE(s.objectShown(0));
    ASSERT_EQ(covering, QRectF(0, 0, 60, 50));
    ASSERT_EQ(s.addFixedPicture(dir.path() + "/tampon.png"), 0);
    ASSERT_EQ(s.addFixedText("Légende du plan\\800000\\14"), 1);
    ASSERT_EQ(s.addFixedMedia("/sources/chant.mp3", {true, "chant.mp3", {}}), 2);
    ASSERT_EQ(s.addFixedMedia("/sources/film.mp4", {true, "film.mp4", {}}), 3);
    const QSizeF sizes[4] = {{90, 60}, {}, {120, 16}, {120, 90}};
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const QRectF box = s.fixedBox(f);
        if (f != 1) {
            EXPECT_EQ(box.size(), sizes[f]);
        }
        EXPECT_GT(box.width() * box.height(), 0);
        EXPECT_FALSE(box.intersects(covering));
        EXPECT_TRUE(canvas.contains(box));
        for (int earlier = 0; earlier < f; ++earlier)
            EXPECT_FALSE(box.intersects(s.fixedBox(earlier))) << "covers " << earlier;
    }
    // Forty and more pad clicks or Ctrl+arrows towards each edge: the whole
    // object stays on the picture, leaning on the edge it was pushed to.
    struct Push {
        int pad; // "Déplacer": 0 down, 1 left, 2 right, 3 up
        int steps;
    };
    const Push pushes[] = {{3, 400}, {1, 700}, {2, 700}, {0, 400}};
    for (int f = 0; f < 4; ++f) {
        s.pressFixedList(f);
        s.releaseFixedList();
        for (const Push& push : pushes) {
            for (int i = 0; i < push.steps; ++i)
                s.padMove(push.pad);
            const QRectF box = s.fixedBox(f);
            EXPECT_TRUE(canvas.contains(box)) << f << " pad " << push.pad;
            if (push.pad == 3) {
                EXPECT_EQ(box.top(), 0);
            }
            if (push.pad == 1) {
                EXPECT_EQ(box.left(), 0);
            }
            if (push.pad == 2) {
                EXPECT_EQ(box.right(), kCanvas.width());
            }
            if (push.pad == 0) {
                EXPECT_EQ(box.bottom(), kCanvas.height());
            }
        }
        s.keyDown(Qt::Key_Control, false, true);
        for (int i = 0; i < 20; ++i)
            s.keyDown(Qt::Key_Right, false, true);
        s.keyUp(Qt::Key_Control);
        EXPECT_TRUE(canvas.contains(s.fixedBox(f))) << f;
        // A click by the right and bottom edges: the object leans on both.
        s.pressCanvas({698, 399}, true);
        EXPECT_EQ(s.fixedBox(f).bottomRight(), QPointF(kCanvas.width(), kCanvas.height())) << f;
        s.pressCanvas({-20, -5}, true);
        EXPECT_EQ(s.fixedBox(f).topLeft(), QPointF(0, 0)) << f;
    }
    ExpectWholeRows(p, s);
}

// On a picture too small to hold them side by side, new fixed objects still
// lie whole on it (an object wider than the picture at its left edge), each
// staggered from the one before rather than on it.
TEST(PlacementSession, NewFixedObjectsOnACrowdedPictureStayOnItStaggered) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    Fill(p);
    p.PlacesX = "0,60,-1,-1,-1,-1";
    p.PlacesY = "0,50,-1,-1,-1,-1";
    const QSize small(130, 100);
    PlacementSession s(p, small, Sizes());
    const QRectF canvas(QPointF(0, 0), QSizeF(small));
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(s.addFixedMedia("/sources/film.mp4", {true, "film.mp4", {}}), f);
        const QRectF box = s.fixedBox(f);
        EXPECT_TRUE(canvas.contains(box));
        if (f > 0) {
            EXPECT_NE(box.topLeft(), s.fixedBox(f - 1).topLeft());
        }
    }
    // Wider than the picture: at its left edge, as a place is.
    PlacementSession narrow(p, QSize(100, 400), Sizes());
    ASSERT_EQ(narrow.addFixedMedia("/sources/film.mp4", {true, "film.mp4", {}}), 6);
    const QRectF wide = narrow.fixedBox(6);
    EXPECT_EQ(wide.left(), 0);
    EXPECT_GE(wide.top(), 0);
    EXPECT_LE(wide.bottom(), 400);
}
