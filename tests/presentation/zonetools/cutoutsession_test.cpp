// The cut-out editor without its window: opening, tolerance, the leave
// questions, the zone picture files, modes and the keyboard's virtual cursor.

#include "cutoutstop.h"
#include "noisepicture.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/cutouttools.h"
#include "shell/encoderlibrary.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

const QRgb kRed = qRgb(200, 30, 30), kBlue = qRgb(20, 40, 220), kBlack = qRgb(0, 0, 0);

// A 6 x 4 reference picture: left half red, right half blue.
QImage reference() {
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, x < 3 ? kRed : kBlue);
    return image;
}

// Pixels read back by Qt's own PNG reader, alpha kept.
QImage readBack(const QString& path) {
    QImageReader reader(path);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

class CutoutSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        cutoutShared() = CutoutSharedState();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("img"));
        own.beginNew();
    }
    // As the window opens it, with the gate of a presentation made here.
    CutoutOpening opening(const QString& title = QStringLiteral("Lac"), const QString& pictureFile = {}) {
        CutoutOpening o;
        o.workFolder = dir.path();
        o.title = title;
        o.pictureFile = pictureFile;
        o.reference = reference();
        o.outline = QPolygon({QPoint(0, 0), QPoint(3, 0), QPoint(3, 3)});
        o.gate = &own;
        return o;
    }
    QString img(const QString& name) const { return dir.path() + QStringLiteral("/img/") + name; }

    QTemporaryDir dir;
    shell::ProjectFileGate own;
    shell::ScriptedMessages script;
    shell::ScopedMessageService use{&script};
};

} // namespace

TEST_F(CutoutSessionTest, ExistingZonePictureOpensAsWorkCopyWithTransparencyBlack) {
    QImage zone(6, 4, QImage::Format_ARGB32);
    zone.fill(qRgba(0, 0, 0, 0));
    zone.setPixel(1, 1, qRgba(10, 200, 10, 255));
    zone.setPixel(2, 1, qRgba(200, 100, 0, 255));
    ASSERT_TRUE(zone.save(img("Lac.png")));
    // Another zone's work copy (the tracer may be reading it) stays; this
    // zone's leftover encoder output goes.
    ASSERT_TRUE(zone.save(img("~Autre.png")));
    ASSERT_TRUE(zone.save(img("~~Lac.png")));

    CutoutSession session(opening(QStringLiteral("Lac"), QStringLiteral("Lac.png")));
    EXPECT_TRUE(QFileInfo(img("~Lac.png")).isFile());
    EXPECT_TRUE(QFile::exists(img("~Autre.png")));
    EXPECT_FALSE(QFile::exists(img("~~Lac.png")));
    EXPECT_EQ(session.display().pixel(1, 1), qRgb(10, 200, 10));
    EXPECT_EQ(session.display().pixel(2, 1), qRgb(200, 100, 0));
    EXPECT_EQ(session.display().pixel(0, 0), kBlack);
    EXPECT_EQ(session.working(), session.display());

    // Without a zone picture the editor starts from the reference picture.
    CutoutSession fresh(opening(QStringLiteral("Neuve")));
    EXPECT_EQ(fresh.display(), reference());
    EXPECT_FALSE(QFile::exists(img("~Neuve.png")));
}

TEST_F(CutoutSessionTest, ToleranceStartsAt30AndAChosenOneSurvivesReopening) {
    {
        CutoutSession session(opening());
        EXPECT_EQ(session.tolerance(), 30);
        EXPECT_EQ(session.sliderPercent(), 12);
        session.setSliderPercent(25);
        EXPECT_EQ(session.tolerance(), 64);
        // The hidden text box ignores "", "0" and non-numbers.
        for (const char* ignored : {"", "0", "abc"}) {
            session.setToleranceText(QString::fromLatin1(ignored));
            EXPECT_EQ(session.tolerance(), 64) << ignored;
        }
    }
    CutoutSession again(opening());
    EXPECT_EQ(again.tolerance(), 64);
    EXPECT_EQ(again.sliderPercent(), 25);
}

TEST_F(CutoutSessionTest, LeaveQuestions) {
    QImage existing(6, 4, QImage::Format_RGB32);
    existing.fill(kBlue);
    ASSERT_TRUE(existing.save(img("Ancienne.png")));
    struct Case {
        const char* pictureFile;
        bool saveFirst;
        int answer;
        bool leaves;
        bool cancelled;
        const char* questionStart; // nullptr: nothing asked
    } cases[] = {
        {"", false, shell::AnswerNo, false, false, "Aucune image n'a été associée à cette zone."},
        {"", false, shell::AnswerYes, true, true, "Aucune image n'a été associée à cette zone."},
        {"Ancienne.png", false, shell::AnswerNo, false, false,
         "L'image détourée n'a pas été enregistrée.\r"
         "L'image Ancienne.png associée"},
        {"Ancienne.png", false, shell::AnswerYes, true, false, "L'image détourée n'a pas été enregistrée."},
        {"", true, shell::AnswerYes, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questionStart ? c.questionStart : "after a save");
        CutoutSession session(opening(QStringLiteral("Ancienne"), QString::fromUtf8(c.pictureFile)));
        if (c.saveFirst) {
            script.answers = {shell::AnswerNo}; // stay after the save
            ASSERT_TRUE(session.save());
        }
        script.messages.clear();
        script.answers = {c.answer};
        EXPECT_EQ(session.leave(), c.leaves);
        EXPECT_EQ(session.creationCancelled(), c.cancelled);
        if (!c.questionStart) {
            EXPECT_TRUE(script.messages.empty());
        } else {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_TRUE(script.messages[0].prompt.startsWith(QString::fromUtf8(c.questionStart)))
                << qPrintable(script.messages[0].prompt);
            EXPECT_TRUE(script.messages[0].prompt.endsWith(
                QStringLiteral("\r\rSouhaitez-vous quittez le module de détourage ?")));
        }
    }
}

TEST_F(CutoutSessionTest, SaveWritesTransparentBlackAndReloadsUnchanged) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded) << qPrintable(shell::EncoderLibraryState().error);
    CutoutSession session(opening(QStringLiteral("Lac")));
    // A black frame around the zone and one black pixel inside it.
    QImage surface(6, 4, QImage::Format_RGB32);
    surface.fill(kBlack);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 2; ++y)
            surface.setPixel(x, y, x == 3 && y == 2 ? kBlack : kRed);
    surface.save(dir.path() + QStringLiteral("/surface.bmp"));
    ASSERT_TRUE(session.loadPicture(dir.path() + QStringLiteral("/surface.bmp")));

    script.answers = {shell::AnswerNo};
    ASSERT_TRUE(session.save());
    EXPECT_TRUE(session.saved());
    EXPECT_EQ(session.pictureFile(), QStringLiteral("Lac.png"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(
        script.messages[0].prompt,
        QStringLiteral("L'image Lac.png\r a été enregistrée.\rVoulez-vous quitter le module de détourage ?"));
    EXPECT_FALSE(QFile::exists(img("~~Lac.png")));

    const QImage saved = readBack(img("Lac.png"));
    ASSERT_EQ(saved.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2 && !(x == 3 && y == 2);
            EXPECT_EQ(qAlpha(saved.pixel(x, y)), inside ? 255 : 0) << x << "," << y;
            if (inside) {
                EXPECT_EQ(saved.pixel(x, y), qRgba(200, 30, 30, 255));
            }
        }

    // Opened again and saved without an edit: the same pixels.
    const QByteArray first = [&] {
        QFile f(img("Lac.png"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    CutoutSession again(opening(QStringLiteral("Lac"), QStringLiteral("Lac.png")));
    EXPECT_TRUE(QFile::exists(img("~Lac.png")));
    script.answers = {shell::AnswerYes};
    bool closeAsked = false;
    QObject::connect(&again, &CutoutSession::closeRequested, [&] { closeAsked = true; });
    ASSERT_TRUE(again.save());
    EXPECT_TRUE(closeAsked);
    EXPECT_FALSE(QFile::exists(img("~Lac.png")));
    EXPECT_EQ(readBack(img("Lac.png")), saved);
    (void)first;
}

TEST_F(CutoutSessionTest, FailedEncodingKeepsTheOldPictureAndStaysUnsaved) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    QImage old(6, 4, QImage::Format_RGB32);
    old.fill(kBlue);
    ASSERT_TRUE(old.save(img("Lac.png")));
    CutoutSession session(opening(QStringLiteral("Lac"), QStringLiteral("Lac.png")));
    // A folder in the way of the encoder's output makes the encoding fail.
    ASSERT_TRUE(QDir().mkpath(img("~~Lac.png")));
    script.messages.clear();
    EXPECT_FALSE(session.save());
    EXPECT_FALSE(session.saved());
    EXPECT_EQ(session.pictureFile(), QStringLiteral("Lac.png"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(
        script.messages[0].prompt.startsWith(QStringLiteral("L'image Lac.png n'a pas pu être enregistrée.")));
    EXPECT_EQ(readBack(img("Lac.png")).convertToFormat(QImage::Format_RGB32), old);
    EXPECT_FALSE(QFileInfo(img("~~Lac.png")).isFile());
    // The leave question still follows: nothing was saved.
    script.answers = {shell::AnswerNo};
    EXPECT_FALSE(session.leave());
}

TEST_F(CutoutSessionTest, TitlesThatCannotNameAFileTouchNoFile) {
    QImage outside(2, 2, QImage::Format_RGB32);
    outside.fill(kBlue);
    ASSERT_TRUE(outside.save(dir.path() + QStringLiteral("/Lac.png")));
    for (const char* title : {"../Lac", "~Lac", "a/b"}) {
        CutoutSession session(opening(QString::fromUtf8(title)));
        EXPECT_EQ(session.display(), reference()) << title;
        script.messages.clear();
        EXPECT_FALSE(session.save()) << title;
        EXPECT_EQ(script.messages.size(), 1u);
    }
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/img")).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QImage(dir.path() + QStringLiteral("/Lac.png")).size(), QSize(2, 2));
}

// A received project's img folder may be a link to a folder elsewhere: the
// editor makes no work copy through it, removes nothing there, and a save is
// refused with the reason; the files there stay as they were.
TEST_F(CutoutSessionTest, NeverWritesThroughALinkedImgFolder) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    const QString elsewhere = dir.path() + QStringLiteral("/ailleurs");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QImage zone(6, 4, QImage::Format_RGB32);
    zone.fill(kBlue);
    ASSERT_TRUE(zone.save(elsewhere + QStringLiteral("/Lac.png")));
    ASSERT_TRUE(zone.save(elsewhere + QStringLiteral("/~~Lac.png")));
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/img")).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, dir.path() + QStringLiteral("/img")));
    const QString problem = shell::NotARealFolderText(dir.path() + QStringLiteral("/img"));
    const auto files = [&] {
        return QDir(elsewhere).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    };
    const QStringList before = files();

    CutoutSession session(opening(QStringLiteral("Lac"), QStringLiteral("Lac.png")));
    EXPECT_EQ(session.display(), reference());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].prompt, problem);
    script.messages.clear();
    EXPECT_FALSE(session.save());
    EXPECT_FALSE(session.saved());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.contains(problem)) << script.messages[0].prompt.toStdString();
    // What lies where the link leads is no picture of the zone's.
    script.messages.clear();
    script.answers = {shell::AnswerNo};
    EXPECT_FALSE(session.leave());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.startsWith(QStringLiteral("Aucune image n'a été associée")))
        << script.messages[0].prompt.toStdString();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(QImage(elsewhere + QStringLiteral("/Lac.png")).convertToFormat(QImage::Format_RGB32), zone);
}

// The working folder renamed and replaced by a link while the editor is
// open: the save and its clean-up act in the folder the editor opened, and
// nothing reaches the link's target.
TEST_F(CutoutSessionTest, SavesInTheWorkingFolderAsOpened) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    const QString work = dir.filePath("cours"), moved = dir.filePath("cours-déplacé");
    ASSERT_TRUE(QDir().mkpath(work + "/img"));
    CutoutOpening o = opening();
    o.workFolder = work;
    CutoutSession session(o);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().rename(work, moved));
    ASSERT_TRUE(QFile::link(elsewhere.path(), work));

    script.answers = {shell::AnswerNo};
    EXPECT_TRUE(session.save());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(QDir(moved + "/img").entryList(QDir::Files | QDir::Hidden), QStringList{"Lac.png"});
    EXPECT_EQ(readBack(moved + "/img/Lac.png").size(), QSize(6, 4));
}

// A zone picture that is a link (to a private picture), or one the gate of
// its project does not let be read (a working folder that is not the
// project's own, or no gate at all): the editor neither copies nor loads
// it, and starts from the reference picture. There a save is refused too.
TEST_F(CutoutSessionTest, NeverReadsAZonePictureThroughALinkOrUnaskedByTheGate) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    const QString secret = dir.path() + QStringLiteral("/prive.png");
    QImage zone(6, 4, QImage::Format_RGB32);
    zone.fill(qRgb(255, 0, 255));
    ASSERT_TRUE(zone.save(secret));
    ASSERT_TRUE(QFile::link(secret, img(QStringLiteral("Lac.png"))));
    {
        CutoutSession session(opening(QStringLiteral("Lac"), QStringLiteral("Lac.png")));
        EXPECT_EQ(session.display(), reference());
        EXPECT_FALSE(QFile::exists(img(QStringLiteral("~Lac.png"))));
    }
    ASSERT_TRUE(QFile::remove(img(QStringLiteral("Lac.png"))));
    ASSERT_TRUE(zone.save(img(QStringLiteral("Lac.png"))));
    QTemporaryDir received;
    shell::ProjectFileGate gate;
    gate.begin(dir.path(), received.path() + QStringLiteral("/recu.vpb"));
    ASSERT_FALSE(gate.ownWorkFolder());
    const shell::ProjectFileGate* const withholding[] = {&gate, nullptr};
    for (const shell::ProjectFileGate* withheld : withholding) {
        SCOPED_TRACE(withheld ? "working folder not the project's own" : "no gate");
        CutoutOpening foreign = opening(QStringLiteral("Lac"), QStringLiteral("Lac.png"));
        foreign.gate = withheld;
        CutoutSession session(foreign);
        EXPECT_EQ(session.display(), reference());
        EXPECT_FALSE(QFile::exists(img(QStringLiteral("~Lac.png"))));
        EXPECT_FALSE(session.save());
        EXPECT_EQ(QImage(img(QStringLiteral("Lac.png"))).convertToFormat(QImage::Format_RGB32), zone);
    }
}

TEST(CutoutTolerance, SliderMappingAndInclusivePredicate) {
    const std::pair<int, int> table[] = {{0, 1},   {1, 2},   {5, 12},   {10, 25},  {12, 30},
                                         {20, 51}, {25, 64}, {50, 128}, {75, 192}, {100, 256}};
    for (auto [p, t] : table)
        EXPECT_EQ(SliderToTolerance(p), t) << p;
    EXPECT_EQ(ToleranceToSlider(30), 12);
    EXPECT_EQ(ToleranceToSlider(64), 25);
    EXPECT_EQ(ToleranceToSlider(32), 12); // 12.5 goes to the even neighbour
    EXPECT_EQ(ToleranceFromText(QStringLiteral("12.5")), 12);
    EXPECT_EQ(ToleranceFromText(QStringLiteral("40")), 40);

    const QRgb ref = qRgb(100, 100, 100);
    EXPECT_TRUE(ColourMatches(qRgb(110, 90, 110), ref, 10));
    EXPECT_FALSE(ColourMatches(qRgb(111, 100, 100), ref, 10));
    EXPECT_FALSE(ColourMatches(qRgb(100, 89, 100), ref, 10));
    EXPECT_FALSE(ColourMatches(qRgb(100, 100, 111), ref, 10));
    EXPECT_TRUE(ColourMatches(qRgb(255, 0, 255), qRgb(0, 255, 0), 256));
}

TEST_F(CutoutSessionTest, FourModeCombinations) {
    struct Case {
        bool keep, contiguous;
        int button, panel2, panel4;
        bool keepIndicator;
        const char* buttonTipLine2;
        const char* action;
        const char* hintEnd;
        bool go;
    } cases[] = {
        {true, true, 36, 10, 37, true, "Le secteur selectionné sera effacé.", "Conserver le secteur",
         "souhaitez conserver.", false},
        {true, false, 36, 10, 38, true, "La couleur selectionnée sera effacé.", "Conserver la couleur",
         "pour conserver la couleur dans toute l'image.", true},
        {false, true, 10, 36, 37, false, "Le secteur selectionné sera conservé.", "Effacer le secteur",
         "souhaitez supprimer.", false},
        {false, false, 10, 36, 38, false, "La couleur selectionnée sera conservée.", "Effacer la couleur",
         "pour supprimer la couleur dans toute l'image.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        CutoutSession s(opening());
        if (!c.keep) s.switchKeepErase();
        s.setContiguous(c.contiguous);
        const CutoutModeDisplay& d = s.modeDisplay();
        EXPECT_EQ(d.modeButtonPicture, c.button);
        EXPECT_EQ(d.modeButtonTip.split(QStringLiteral("\r\n")).value(1),
                  QString::fromUtf8(c.buttonTipLine2));
        EXPECT_EQ(d.panel2Picture, c.panel2);
        EXPECT_EQ(d.panel4Picture, c.panel4);
        EXPECT_EQ(d.keepIndicator, c.keepIndicator);
        EXPECT_EQ(s.actionCaption(c.keep), QString::fromUtf8(c.action));
        EXPECT_TRUE(s.hintText().endsWith(QString::fromUtf8(c.hintEnd))) << qPrintable(s.hintText());
        EXPECT_EQ(s.commands().goButton, c.go);
        EXPECT_EQ(s.cursor(), c.contiguous ? CutoutCursor::Cross : CutoutCursor::Pipette);
    }
    // With the eraser on the keep/erase switch is refused and what the mode
    // button shows stays, while the selection mode still switches.
    CutoutSession s(opening());
    s.setEraserMode(true);
    s.switchKeepErase();
    s.setContiguous(false);
    EXPECT_TRUE(s.keepMode());
    EXPECT_FALSE(s.contiguousMode());
    EXPECT_EQ(s.modeDisplay().panel4Picture, 37);
    EXPECT_EQ(s.actionCaption(true), QStringLiteral("Conserver la couleur"));
    EXPECT_FALSE(s.commands().goButton);
    EXPECT_FALSE(s.commands().tolerance);
}

TEST_F(CutoutSessionTest, ColourPicksAndACancelledDialog) {
    CutoutSession s(opening());
    s.colourChosen(std::nullopt); // cancelled: nothing changes
    EXPECT_EQ(s.colourPickState(), 1);
    EXPECT_EQ(s.chosenColour(), kBlack);
    script.messages.clear();
    s.go();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].prompt, QStringLiteral("Vous devez choisir une couleur."));
    EXPECT_EQ(s.undoLevels(), 0);
    // The pipette in colour mode takes the working picture's colour.
    s.setContiguous(false);
    s.press(Qt::LeftButton, QPointF(4.2, 1.4));
    s.release(Qt::LeftButton, QPointF(4.2, 1.4));
    EXPECT_EQ(s.colourPickState(), 2);
    EXPECT_EQ(s.chosenColour(), kBlue);
}

TEST_F(CutoutSessionTest, F6AtTheVirtualCursorActsAsAClickThere) {
    for (bool contiguous : {true, false}) {
        SCOPED_TRACE(contiguous ? "contiguous" : "colour");
        cutoutShared() = CutoutSharedState();
        CutoutSession clicked(opening());
        clicked.setContiguous(contiguous);
        clicked.press(Qt::LeftButton, QPointF(4, 2));
        clicked.release(Qt::LeftButton, QPointF(4, 2));
        clicked.waitForTool();

        cutoutShared() = CutoutSharedState();
        CutoutSession keyed(opening());
        keyed.setContiguous(contiguous);
        for (int i = 0; i < 4; ++i)
            keyed.moveVirtualCursor(1, 0);
        keyed.moveVirtualCursor(0, 1);
        keyed.moveVirtualCursor(0, 1);
        EXPECT_EQ(keyed.virtualCursor(), QPoint(4, 2));
        keyed.clickAtVirtualCursor();
        keyed.waitForTool();

        EXPECT_EQ(keyed.display(), clicked.display());
        EXPECT_EQ(keyed.chosenColour(), kBlue);
        EXPECT_EQ(keyed.undoLevels(), clicked.undoLevels());
        if (contiguous) {
            EXPECT_EQ(keyed.display().pixel(0, 0), kBlack); // the blue half kept
        }
    }
}

namespace {

// The steps an author takes in the editor; all but the right-click commit
// and Annuler itself are undoable. "Restaurer l'original" goes into the
// newest level. A loaded picture holds colours of its own.
enum class Step {
    FillKeep,
    FillErase,
    ColourKeep,
    ColourErase,
    Polygon,
    Eraser,
    RightCommit,
    Load,
    Restore,
    Undo
};
constexpr Step kSteps[] = {Step::FillKeep, Step::FillErase, Step::ColourKeep,  Step::ColourErase,
                           Step::Polygon,  Step::Eraser,    Step::RightCommit, Step::Load,
                           Step::Restore,  Step::Undo};
const char* const kStepNames[] = {"fill keep", "fill erase",  "colour keep", "colour erase", "polygon",
                                  "eraser",    "right-click", "load",        "restore",      "undo"};

// A 12 x 8 picture of red, blue and green blocks with a dark grey stripe,
// so that fills, colours, the outline and the stroke overlap.
QImage replayPicture() {
    QImage image(12, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            QRgb c = x < 4 ? kRed : x < 8 ? kBlue : qRgb(20, 200, 40);
            if (y == 5) c = qRgb(60, 60, 60);
            image.setPixel(x, y, c);
        }
    return image;
}

} // namespace

namespace {

// The preview shows the checkerboard exactly where the picture shown is
// black.
bool previewFollowsThePicture(const CutoutSession& s) {
    const QImage& shown = s.display();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (s.previewShape().black(x, y) != IsBlackPixel(shown.pixel(x, y))) return false;
    return true;
}

} // namespace

// Whatever the order of the tools and modes, each Annuler gives back, bit
// for bit, the picture the author saw before the step it takes back, and the preview
// its shape.
TEST_F(CutoutSessionTest, EveryAnnulerGivesBackThePictureShownBeforeItsStep) {
    constexpr int kLength = 3;
    const int count = int(std::size(kSteps));
    int sequences = 1;
    for (int i = 0; i < kLength; ++i)
        sequences *= count;
    // A picture with colours of its own beside the reference's and a stripe
    // of black: loaded, and as the zone picture the editor opens on.
    QImage other = replayPicture();
    for (int x = 0; x < 12; ++x)
        other.setPixel(x, 2, x < 6 ? qRgb(0, 0, 0) : qRgb(200, 30, 31));
    other.setPixel(0, 0, qRgb(61, 60, 60));
    const QString loadable = dir.path() + QStringLiteral("/charge.png");
    ASSERT_TRUE(other.save(loadable));
    ASSERT_TRUE(other.save(img("Zone.png")));
    int failures = 0;
    // Each sequence from the reference, then from the zone picture.
    for (int code = 0; code < 2 * sequences && failures < 5; ++code) {
        std::vector<Step> steps;
        QStringList names;
        const bool fromZonePicture = code >= sequences;
        if (fromZonePicture) names << QStringLiteral("(from the zone picture)");
        for (int i = 0, c = code % sequences; i < kLength; ++i, c /= count) {
            steps.push_back(kSteps[c % count]);
            names << QString::fromLatin1(kStepNames[c % count]);
        }
        // Annuler at the end as many times as it may take back.
        for (int i = 0; i < kLength; ++i)
            steps.push_back(Step::Undo);
        SCOPED_TRACE(qPrintable(names.join(QStringLiteral(", "))));

        cutoutShared() = CutoutSharedState();
        CutoutOpening o =
            fromZonePicture ? opening(QStringLiteral("Zone"), QStringLiteral("Zone.png")) : opening();
        o.reference = replayPicture();
        o.outline = QPolygon({QPoint(1, 1), QPoint(10, 1), QPoint(10, 7), QPoint(1, 7)});
        CutoutSession s(o);
        ASSERT_EQ(s.display(), fromZonePicture ? other : o.reference);
        std::vector<QImage> shown; // what each level must give back, newest last
        int keepFills = 0;
        for (const Step step : steps) {
            const QImage before = s.display().copy();
            const auto setKeep = [&](bool keep) {
                if (s.keepMode() != keep) s.switchKeepErase();
            };
            switch (step) {
            case Step::FillKeep:
            case Step::FillErase: {
                setKeep(step == Step::FillKeep);
                s.setContiguous(true);
                const QPoint seed = step == Step::FillErase ? QPoint(5, 2)
                                    : keepFills++ % 2 == 0  ? QPoint(1, 2)
                                                            : QPoint(9, 6);
                // A click where the preview shows the checkerboard is refused.
                if (!IsBlackPixel(before.pixel(seed))) shown.push_back(before);
                s.press(Qt::LeftButton, seed);
                s.release(Qt::LeftButton, seed);
                break;
            }
            case Step::ColourKeep:
            case Step::ColourErase:
                setKeep(step == Step::ColourKeep);
                s.setContiguous(false);
                s.colourChosen(step == Step::ColourKeep ? kBlue : qRgb(60, 60, 60));
                shown.push_back(before);
                s.go();
                break;
            case Step::Polygon:
                shown.push_back(before);
                s.polygonCutout();
                break;
            case Step::Eraser:
                s.setEraserMode(true);
                shown.push_back(before);
                s.press(Qt::LeftButton, QPointF(2, 3));
                s.move(QPointF(9, 3), Qt::LeftButton);
                s.release(Qt::LeftButton, QPointF(9, 3));
                s.setEraserMode(false);
                break;
            case Step::RightCommit:
                s.press(Qt::RightButton, QPointF(6, 6));
                s.release(Qt::RightButton, QPointF(6, 6));
                break;
            case Step::Load:
                shown.push_back(before);
                ASSERT_TRUE(s.loadPicture(loadable));
                break;
            case Step::Restore:
                s.reinitialise();
                break;
            case Step::Undo:
                s.undo();
                if (!shown.empty()) {
                    const bool same = s.display() == shown.back();
                    failures += !same;
                    EXPECT_TRUE(same) << "Annuler " << s.undoLevels() + 1;
                    shown.pop_back();
                }
                break;
            }
            s.waitForTool();
            EXPECT_TRUE(previewFollowsThePicture(s));
            if (int(shown.size()) > CutoutUndoStack::kMaxLevels) shown.erase(shown.begin());
            EXPECT_EQ(s.undoLevels(), int(shown.size()));
        }
    }
}

// On a photo the undo levels give their memory back as they are packed: the
// stroke's rows must still be read when that happens.
TEST_F(CutoutSessionTest, AnEraserStrokeAfterAColourCutoutOnAPhotoIsUndone) {
    CutoutOpening o = opening();
    QImage photo(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(100 + (x * 7 + y * 3) % 50, 150 + (x ^ y) % 40, 200));
    o.reference = photo;
    CutoutSession s(o);
    s.setContiguous(false);
    s.colourChosen(qRgb(120, 170, 200));
    s.go();
    s.waitForTool();
    const QImage cut = s.display().copy();
    s.setEraserMode(true);
    s.press(Qt::LeftButton, QPointF(200, 700));
    for (int x = 200; x <= 800; x += 10)
        s.move(QPointF(x, 700), Qt::LeftButton);
    s.release(Qt::LeftButton, QPointF(800, 700));
    s.undo();
    EXPECT_TRUE(s.display() == cut);
    s.undo();
    EXPECT_TRUE(s.display() == photo);
}

namespace {

// Four vertical stripes of their own colours, for keep-mode fills one stripe
// at a time.
QImage stripes(QSize size) {
    const QRgb colours[] = {kRed, kBlue, qRgb(20, 200, 40), qRgb(230, 210, 20)};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[x * 4 / size.width()]);
    return image;
}

// A click of the fill, its tool waited for and the undo levels packed, as
// when the author looks at the result before the next step.
void fillAt(CutoutSession& s, QPoint seed) {
    s.press(Qt::LeftButton, seed);
    s.release(Qt::LeftButton, seed);
    s.waitForTool();
}

// The data a picture is made of, whatever writes it went through.
qint64 pictureData(const QImage& picture) {
    return picture.cacheKey() >> 32;
}

} // namespace

// After keep-mode fills the next step that writes in place (an erase fill,
// an eraser stroke) goes on from the kept regions the author sees. Keep
// fills write their regions in the picture shown itself, and an erase fill
// or a stroke then blackens its pixels there too, so that no step copies the
// whole picture first.
TEST_F(CutoutSessionTest, AStepAfterKeepFillsWorksInTheDataOfThePictureShown) {
    for (const bool eraser : {false, true}) {
        SCOPED_TRACE(eraser ? "eraser stroke" : "erase fill");
        CutoutOpening o = opening();
        o.reference = stripes(QSize(400, 300));
        CutoutSession s(o);
        // Without the preview's reshaping, so that a click on a region not
        // kept yet keeps it too.
        s.setTransparencyActive(false);
        ASSERT_TRUE(s.keepMode());
        fillAt(s, QPoint(10, 10)); // keeps the first stripe
        const qint64 firstKept = pictureData(s.display());
        fillAt(s, QPoint(110, 10)); // and the second
        const QImage bothKept = s.display().copy();
        QImage expected = bothKept.copy();
        if (eraser) {
            s.setEraserMode(true);
            s.press(Qt::LeftButton, QPointF(150, 150));
            s.release(Qt::LeftButton, QPointF(150, 150));
            StampEraser(expected, QPoint(150, 150), cutoutShared().EraserSize, cutoutShared().EraserShape);
        } else {
            s.switchKeepErase();
            fillAt(s, QPoint(110, 10)); // erases the second stripe
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 100; x < 200; ++x)
                    expected.setPixel(x, y, kBlack);
        }
        EXPECT_EQ(pictureData(s.display()), firstKept);
        EXPECT_TRUE(s.display() == expected);
        // The kept regions became the working picture: the step's level
        // holds the picture they were kept from and the mask, not a copy of
        // what the author saw, beside the old pixels of what the step changed.
        qint64 changed = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                changed += bothKept.pixel(x, y) != expected.pixel(x, y);
        EXPECT_LE(s.undoStack().newest()->bytes(),
                  qint64(expected.width()) * expected.height() * 5 + changed * 4 + 16 * 1024);
        s.undo();
        EXPECT_TRUE(s.display() == bothKept);
    }
}

// An undo between keep-mode fills unpacks the regions kept before in the
// memory of the mask it replaces: a mask of a photo is millions of bytes
// the system would clear first.
TEST_F(CutoutSessionTest, AnUndoOfAKeepFillUnpacksTheMaskInTheMemoryOfTheOneItReplaces) {
    CutoutOpening o = opening();
    o.reference = stripes(QSize(400, 300));
    CutoutSession s(o);
    s.setTransparencyActive(false);
    std::vector<QImage> shown;
    for (const int x : {10, 110, 210}) {
        shown.push_back(s.display().copy());
        fillAt(s, QPoint(x, 10));
    }
    const char* maskMemory = s.keepMask().constData();
    for (int undo = 0; undo < 2; ++undo) {
        s.undo();
        EXPECT_EQ(s.keepMask().constData(), maskMemory) << undo;
        EXPECT_TRUE(s.display() == shown.back()) << undo;
        shown.pop_back();
    }
}

// The display of the first region kept, taken back by Annuler, is the one
// the next first region is kept in, whatever the modes went through
// meanwhile, with the window idle between steps: no picture is made again,
// and the region taken back is black again.
TEST_F(CutoutSessionTest, TheFirstRegionKeptAfterAnAnnulerIsKeptInTheSameDisplay) {
    const struct {
        const char* name;
        std::function<void(CutoutSession&)> between;
    } cases[] = {
        {"Annuler alone", [](CutoutSession&) {}},
        {"every mode and back",
         [](CutoutSession& s) {
             s.switchKeepErase();
             QCoreApplication::processEvents();
             s.setContiguous(false);
             QCoreApplication::processEvents();
             s.setEraserMode(true);
             QCoreApplication::processEvents();
             s.setEraserMode(false);
             s.setContiguous(true);
             s.switchKeepErase();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutoutOpening o = opening();
        o.reference = stripes(QSize(400, 300));
        CutoutSession s(o);
        QCoreApplication::processEvents();
        fillAt(s, QPoint(10, 10));
        const qint64 display = pictureData(s.display());
        s.undo();
        c.between(s);
        QCoreApplication::processEvents();
        fillAt(s, QPoint(110, 10));
        EXPECT_EQ(pictureData(s.display()), display);
        EXPECT_TRUE(s.display() ==
                    ContiguousCutout(s.working(), QPoint(110, 10), s.tolerance(), true, {})->picture);
    }
}

namespace {

// Colour gradients with grain, so that fills end on ragged edges and take
// thousands of runs.
QImage grainyPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28);
            image.setPixel(x, y, qRgb((x * 2 + grain) & 255, (y * 2 + grain) & 255, 90 + grain));
        }
    return image;
}

// Teeth one pixel wide hanging from the top row, gaps of another colour
// between them: an erase fill from the top row takes a run a pixel long in
// every row of every tooth.
QImage combPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, y == 0 || x % 2 == 0 ? qRgb(90, 140, 200) : qRgb(240, 240, 230));
    return image;
}

enum class Act { Keep, Erase, Eraser, PreviewOff };

struct FillCase {
    const char* name;
    std::vector<std::pair<Act, QPoint>> steps;
    bool comb = false; // on combPicture rather than grainyPicture
    // The work the session leaves for after the window's paints runs before
    // each step, as in the window (the black display made ahead of a keep
    // fill); else the steps come one after the other, none of it run.
    bool idle = false;
};

} // namespace

// Each fill gives the picture the fill makes (the tool's own result on the
// state before it); Annuler at once gives back the picture before it bit for bit, the
// same step done again gives the same picture, and the Annulers at the end
// take every step back in turn.
TEST_F(CutoutSessionTest, FillsInPlaceAreUndoneAndRedoneBitForBit) {
    const QPoint a(40, 30), b(200, 150), c(250, 40);
    const FillCase cases[] = {
        {"erase fills", {{Act::Erase, a}, {Act::Erase, b}, {Act::Erase, c}}},
        {"keep fills with the preview off, then an erase fill and a stroke",
         {{Act::PreviewOff, {}},
          {Act::Keep, a},
          {Act::Keep, b},
          {Act::Keep, c},
          {Act::Erase, b},
          {Act::Eraser, a}}},
        {"a keep fill, then an erase fill in its region", {{Act::Keep, b}, {Act::Erase, b}}},
        {"an eraser stroke, then fills", {{Act::Eraser, b}, {Act::Erase, c}, {Act::Keep, a}}},
        // Regions of a run a pixel long in every row of every tooth.
        {"a comb erased after a stroke", {{Act::Eraser, {100, 100}}, {Act::Erase, {0, 0}}}, true},
        {"a comb erased after a fill", {{Act::Erase, {1, 5}}, {Act::Erase, {0, 0}}}, true},
        {"a comb kept after a gap",
         {{Act::PreviewOff, {}}, {Act::Keep, {1, 5}}, {Act::Keep, {0, 0}}, {Act::Erase, {1, 5}}},
         true},
        {"keep fills, then an erase fill, the window idle between steps",
         {{Act::PreviewOff, {}}, {Act::Keep, a}, {Act::Keep, b}, {Act::Erase, b}},
         false,
         true},
        {"an erase fill, then a keep fill, the window idle between steps",
         {{Act::Erase, c}, {Act::Keep, a}},
         false,
         true},
    };
    const int tolerance = 40;
    for (const FillCase& fillCase : cases) {
        SCOPED_TRACE(fillCase.name);
        cutoutShared() = CutoutSharedState();
        CutoutOpening o = opening();
        o.reference = fillCase.comb ? combPicture(QSize(320, 200)) : grainyPicture(QSize(320, 200));
        const qint64 pictureBytes = o.reference.sizeInBytes();
        CutoutSession s(o);
        cutoutShared().CutOutTolerance = tolerance;
        std::vector<QImage> shownBefore;
        for (const auto& [act, at] : fillCase.steps) {
            if (act == Act::PreviewOff) {
                s.setTransparencyActive(false);
                continue;
            }
            const bool keep = act == Act::Keep;
            if (act != Act::Eraser && s.keepMode() != keep) s.switchKeepErase();
            const QImage before = s.display().copy();
            const QImage expected =
                act == Act::Eraser ? QImage()
                : keep             ? ContiguousCutout(s.working(), at, tolerance, true, s.keepMask())->picture
                                   : ContiguousCutout(before, at, tolerance, false, {})->picture;
            const auto step = [&] {
                if (fillCase.idle) QCoreApplication::processEvents();
                if (act == Act::Eraser) {
                    s.setEraserMode(true);
                    s.press(Qt::LeftButton, at);
                    s.move(at + QPoint(60, 20), Qt::LeftButton);
                    s.release(Qt::LeftButton, at + QPoint(60, 20));
                    s.setEraserMode(false);
                } else {
                    s.press(Qt::LeftButton, at);
                    s.release(Qt::LeftButton, at);
                }
                s.waitForTool();
            };
            step();
            // A fill's level costs no more than the copy it stands for, and
            // the mask when the kept regions become the working picture.
            if (act != Act::Eraser) {
                EXPECT_LE(s.undoStack().newest()->bytes(), pictureBytes * 5 / 4 + 64 * 1024);
            }
            const QImage after = s.display().copy();
            EXPECT_FALSE(after == before);
            if (!expected.isNull()) {
                EXPECT_TRUE(after == expected);
            }
            // With the preview on, its shape follows every step and Annuler.
            EXPECT_TRUE(!s.transparencyActive() || previewFollowsThePicture(s));
            s.undo();
            EXPECT_TRUE(s.display() == before);
            EXPECT_TRUE(!s.transparencyActive() || previewFollowsThePicture(s));
            step();
            EXPECT_TRUE(s.display() == after);
            shownBefore.push_back(before);
        }
        while (!shownBefore.empty()) {
            s.undo();
            EXPECT_TRUE(s.display() == shownBefore.back()) << shownBefore.size();
            shownBefore.pop_back();
        }
        EXPECT_EQ(s.undoLevels(), 0);
    }
}

// Keep fills beside regions kept before (preview off), then a step that
// takes the picture shown with no level of its own (a right click, the
// original restored): each Annuler still gives back the regions kept before
// its fill.
TEST_F(CutoutSessionTest, KeptRegionsComeBackAfterTheMaskWentWithoutALevel) {
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "original restored" : "right click");
        cutoutShared() = CutoutSharedState();
        CutoutOpening o = opening();
        o.reference = grainyPicture(QSize(320, 200));
        CutoutSession s(o);
        s.setTransparencyActive(false);
        if (!s.keepMode()) s.switchKeepErase();
        cutoutShared().CutOutTolerance = 40;
        std::vector<QImage> shown;
        for (const QPoint seed : {QPoint(20, 20), QPoint(300, 180), QPoint(160, 100)}) {
            shown.push_back(s.display().copy());
            s.press(Qt::LeftButton, seed);
            s.release(Qt::LeftButton, seed);
            s.waitForTool();
        }
        ASSERT_FALSE(s.keepMask().isEmpty());
        if (restore) {
            script.messages.clear();
            s.reinitialise();
        } else {
            s.press(Qt::RightButton, QPointF(5, 5));
            s.release(Qt::RightButton, QPointF(5, 5));
        }
        while (!shown.empty()) {
            s.undo();
            EXPECT_TRUE(s.display() == shown.back()) << "Annuler " << shown.size();
            shown.pop_back();
        }
    }
}

// A fill stopped while it runs leaves the picture shown, the working
// picture and the regions kept as they were, whether it worked in place, in
// a blank made ready or, after keep fills, with no record of its own.
TEST_F(CutoutSessionTest, AStoppedFillLeavesEverythingAsItWas) {
    struct StopCase {
        const char* name;
        int keptBefore; // the tolerance of a keep fill before; 0: none
        bool erasedBefore;
        bool keep;
    };
    const StopCase cases[] = {
        {"keep, the first region", 0, false, true},
        {"keep, a region kept before", 10, false, true},
        {"erase, in place", 0, true, false},
        {"erase, everything kept before", 256, false, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        cutoutShared() = CutoutSharedState();
        CutoutOpening o = opening();
        o.reference = grainyPicture(QSize(1600, 1200));
        CutoutSession s(o);
        s.setTransparencyActive(false);
        const auto click = [&](bool keep, int tolerance) {
            if (s.keepMode() != keep) s.switchKeepErase();
            cutoutShared().CutOutTolerance = tolerance;
            s.press(Qt::LeftButton, QPointF(5, 5));
            s.release(Qt::LeftButton, QPointF(5, 5));
            s.waitForTool();
        };
        if (c.keptBefore) click(true, c.keptBefore);
        // In place: the working picture is no longer the reference.
        if (c.erasedBefore) click(false, 30);
        if (s.keepMode() != c.keep) s.switchKeepErase();
        const QImage shown = s.display().copy(), working = s.working().copy();
        const QByteArray mask = s.keepMask();
        const int levels = s.undoLevels();
        script.messages.clear();
        // Everything but black: a fill that takes many rounds, stopped
        // before it starts.
        cutoutShared().CutOutTolerance = 256;
        ASSERT_TRUE(vellumo::testing::StopAtOnce(s, [&] {
            script.messages.clear();
            s.press(Qt::LeftButton, QPointF(800, 600));
            s.release(Qt::LeftButton, QPointF(800, 600));
        }));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_TRUE(s.display() == shown);
        EXPECT_TRUE(s.working() == working);
        EXPECT_EQ(s.keepMask(), mask);
        EXPECT_EQ(s.undoLevels(), levels);
    }
}

namespace {

// The three cut-outs, in keep, erase and outline order: a colour cut-out
// keeping colour, one erasing it, the cut along the outline.
std::vector<std::pair<const char*, std::function<void()>>> ThreeCutouts(CutoutSession& s, QRgb colour) {
    return {{"keep colour",
             [&s, colour] {
                 if (!s.keepMode()) s.switchKeepErase();
                 s.colourChosen(colour);
                 s.go();
             }},
            {"erase colour",
             [&s] {
                 if (s.keepMode()) s.switchKeepErase();
                 s.go();
             }},
            {"outline", [&s] { s.polygonCutout(); }}};
}

// A session opened on a grainy picture of this size, set for colour
// cut-outs (tolerance 60, a grey chosen) and for the cut along a triangle.
std::unique_ptr<CutoutSession> CutoutsSession(CutoutOpening o, QSize size) {
    o.reference = grainyPicture(size);
    const int w = size.width(), h = size.height();
    o.outline = QPolygon({QPoint(100, 50), QPoint(w - 100, 300), QPoint(w / 2, h - 50)});
    auto s = std::make_unique<CutoutSession>(o);
    cutoutShared().CutOutTolerance = 60;
    s->setContiguous(false);
    s->colourChosen(qRgb(100, 100, 95));
    return s;
}

} // namespace

// Stop pressed as soon as a cut-out's progress shows: the picture comes
// back bit for bit, the preview with its shape, the undo levels as they
// were, and the author is told. Stop is pressed when the window hears of
// the progress, before it can hear that the cut-out ended, however busy the
// machine: a running cut-out is then always dropped.
TEST_F(CutoutSessionTest, ACutoutStoppedHalfWayGivesEverythingBack) {
    const auto session = CutoutsSession(opening(), QSize(3000, 2000));
    CutoutSession& s = *session;
    s.go(); // the picture is no longer the reference
    s.waitForTool();
    for (const auto& [name, cut] : ThreeCutouts(s, qRgb(60, 70, 80))) {
        const QImage before = s.display().copy();
        const int levels = s.undoLevels();
        script.messages.clear();
        bool pressed = false;
        const QMetaObject::Connection bar = QObject::connect(&s, &CutoutSession::stateChanged, [&] {
            if (!pressed && s.running() && s.progress() > 0) {
                pressed = true;
                s.stop();
            }
        });
        cut();
        while (s.running() && !pressed)
            QCoreApplication::processEvents();
        s.waitForTool();
        QObject::disconnect(bar);
        ASSERT_TRUE(pressed) << name << ": no progress showed";
        EXPECT_EQ(s.undoLevels(), levels) << name;
        ASSERT_TRUE(s.display() == before) << name;
        ASSERT_EQ(script.messages.size(), 1u) << name;
        EXPECT_TRUE(previewFollowsThePicture(s)) << name;
    }
}

// A cut-out gives the preview the shape of its new picture as it writes it,
// band by band on a picture of a few million pixels; a stopped cut-out and
// an Annuler leave it the shape of the picture they give back; with the
// preview off it keeps the shape it had.
TEST_F(CutoutSessionTest, ThePreviewTakesTheShapeOfEachCutout) {
    const auto session = CutoutsSession(opening(), QSize(2000, 1100));
    CutoutSession& s = *session;
    for (const auto& [name, cut] : ThreeCutouts(s, qRgb(100, 100, 95))) {
        const QImage before = s.display().copy();
        cut();
        s.waitForTool();
        EXPECT_FALSE(s.display() == before) << name;
        EXPECT_TRUE(previewFollowsThePicture(s)) << name;
    }
    const QImage cut = s.display().copy();
    ASSERT_TRUE(vellumo::testing::StopAtOnce(s, [&] { s.polygonCutout(); }));
    EXPECT_TRUE(s.display() == cut);
    EXPECT_TRUE(previewFollowsThePicture(s));

    s.setTransparencyActive(false);
    s.colourChosen(qRgb(200, 60, 95));
    s.go();
    s.waitForTool();
    EXPECT_FALSE(s.display() == cut);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            ASSERT_EQ(s.previewShape().black(x, y), IsBlackPixel(cut.pixel(x, y))) << x << "," << y;
    s.setTransparencyActive(true);
    s.undo();
    EXPECT_TRUE(s.display() == cut);
    EXPECT_TRUE(previewFollowsThePicture(s));
    while (s.undoLevels() > 0) {
        s.undo();
        EXPECT_TRUE(previewFollowsThePicture(s)) << s.undoLevels();
    }
}

// Annuler pressed while a step runs takes back the newest step asked for at
// once: the running one, whose picture is never shown, or the one the newest
// waiting input would start, which never runs. Each row gives its input
// while the first step of it runs (the session hears of a step's end only
// from the event loop, which no row turns), and must leave what the same
// input given step by step leaves.
struct AnnulerWhileAStepRuns {
    const char* name;
    std::vector<std::function<void(CutoutSession&)>> before; // each waited for
    std::vector<std::function<void(CutoutSession&)>> meanwhile;
    int runs;            // steps that start during the input given meanwhile
    bool shownUntouched; // the window is told of no change: it shows the right picture already
};

void PrintTo(const AnnulerWhileAStepRuns& c, std::ostream* os) {
    *os << c.name;
}

class CutoutAnnulerTest : public ::testing::TestWithParam<AnnulerWhileAStepRuns> {
protected:
    shell::ScriptedMessages script;
    shell::ScopedMessageService use{&script};
};

namespace {

void Click(CutoutSession& s, QPoint at) {
    s.press(Qt::LeftButton, at);
    s.release(Qt::LeftButton, at);
}
void EraseMode(CutoutSession& s) {
    if (s.keepMode()) s.switchKeepErase();
}
void StartColourCutout(CutoutSession& s) {
    s.setContiguous(false);
    s.colourChosen(s.working().pixel(100, 100));
    s.go();
}
void Annuler(CutoutSession& s) {
    s.undo();
}

} // namespace

TEST_P(CutoutAnnulerTest, LeavesWhatStepByStepLeaves) {
    const AnnulerWhileAStepRuns& c = GetParam();
    CutoutOpening opening;
    opening.reference = vellumo::testing::photoLikePicture(QSize(400, 300), 3);
    opening.outline = QPolygon({QPoint(30, 20), QPoint(380, 40), QPoint(200, 280)});

    cutoutShared() = CutoutSharedState();
    CutoutSession stepByStep(opening);
    for (const auto& input : c.before)
        input(stepByStep), stepByStep.waitForTool();
    for (const auto& input : c.meanwhile)
        input(stepByStep), stepByStep.waitForTool();

    cutoutShared() = CutoutSharedState();
    CutoutSession s(opening);
    for (const auto& input : c.before)
        input(s), s.waitForTool();
    const QImage shown = s.display().copy();
    int runs = 0, told = 0;
    bool wasRunning = false;
    QObject::connect(&s, &CutoutSession::stateChanged, [&] {
        runs += s.running() && !wasRunning;
        wasRunning = s.running();
    });
    QObject::connect(&s, &CutoutSession::displayChanged, [&] { ++told; });
    for (const auto& input : c.meanwhile) {
        input(s);
        ASSERT_TRUE(s.running()) << "every input comes before the first step ends";
    }
    s.waitForTool();

    EXPECT_EQ(runs, c.runs);
    EXPECT_TRUE(s.display() == stepByStep.display());
    EXPECT_TRUE(s.working() == stepByStep.working());
    EXPECT_EQ(s.undoLevels(), stepByStep.undoLevels());
    EXPECT_EQ(s.commands().undo, stepByStep.commands().undo);
    EXPECT_EQ(s.progress(), stepByStep.progress());
    if (c.shownUntouched) {
        EXPECT_EQ(told, 0);
        EXPECT_TRUE(s.display() == shown);
    }
    EXPECT_TRUE(script.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Session, CutoutAnnulerTest,
    ::testing::Values(
        AnnulerWhileAStepRuns{"KeepFill",
                              {},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               Annuler},
                              1,
                              true},
        AnnulerWhileAStepRuns{"EraseFill",
                              {EraseMode},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               Annuler},
                              1,
                              true},
        AnnulerWhileAStepRuns{"ColourCutout", {}, {StartColourCutout, Annuler}, 1, true},
        AnnulerWhileAStepRuns{"OutlineAfterAFill",
                              {[](CutoutSession& s) {
                                  Click(s, {20, 20});
                              }},
                              {[](CutoutSession& s) { s.polygonCutout(); }, Annuler},
                              1,
                              true},
        // The second click's fill never runs; the first stays.
        AnnulerWhileAStepRuns{"ClickClickAnnuler",
                              {},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               [](CutoutSession& s) {
                                   Click(s, {300, 200});
                               },
                               Annuler},
                              1,
                              false},
        // The running step and the one before.
        AnnulerWhileAStepRuns{"AnnulerTwice",
                              {[](CutoutSession& s) { s.polygonCutout(); }, EraseMode},
                              {[](CutoutSession& s) {
                                   Click(s, {200, 150});
                               },
                               Annuler, Annuler},
                              1,
                              false},
        // The waiting click's fill never runs; the running step is taken
        // back after it, in order (the click picks its colour from it).
        AnnulerWhileAStepRuns{"ClickClickAnnulerTwice",
                              {EraseMode},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               [](CutoutSession& s) {
                                   Click(s, {300, 200});
                               },
                               Annuler, Annuler},
                              1,
                              false},
        // A waiting input that starts no step: the Annuler acts after it.
        AnnulerWhileAStepRuns{"FillModeAnnuler",
                              {},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               [](CutoutSession& s) { s.switchKeepErase(); }, Annuler},
                              1,
                              false},
        // Stop after the Annuler finds the step taken back already: nothing to say.
        AnnulerWhileAStepRuns{
            "AnnulerThenStop", {}, {StartColourCutout, Annuler, [](CutoutSession& s) { s.stop(); }}, 1, true},
        // Stop after Annulers that may be meant for the running step waits
        // its turn: the Annulers each take back their own step.
        AnnulerWhileAStepRuns{"MoveAnnulerTwiceStop",
                              {EraseMode,
                               [](CutoutSession& s) {
                                   Click(s, {300, 200});
                               }},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               [](CutoutSession& s) { s.move(QPointF(50, 60), Qt::NoButton); }, Annuler,
                               Annuler, [](CutoutSession& s) { s.stop(); }},
                              1,
                              false},
        AnnulerWhileAStepRuns{"ClickClickAnnulerThriceStop",
                              {EraseMode,
                               [](CutoutSession& s) {
                                   Click(s, {300, 200});
                               }},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               [](CutoutSession& s) {
                                   Click(s, {200, 150});
                               },
                               Annuler, Annuler, Annuler, [](CutoutSession& s) { s.stop(); }},
                              1,
                              false},
        // With every level taken, the waiting step pushes out the oldest
        // before it is taken back, as it does one at a time.
        AnnulerWhileAStepRuns{"ElevenLevelsClickClickAnnuler",
                              std::vector<std::function<void(CutoutSession&)>>(
                                  CutoutUndoStack::kMaxLevels, [](CutoutSession& s) { s.polygonCutout(); }),
                              {[](CutoutSession& s) { s.polygonCutout(); },
                               [](CutoutSession& s) { s.polygonCutout(); }, Annuler},
                              1,
                              false},
        AnnulerWhileAStepRuns{"FillAnnulerFill",
                              {},
                              {[](CutoutSession& s) {
                                   Click(s, {20, 20});
                               },
                               Annuler,
                               [](CutoutSession& s) {
                                   Click(s, {300, 200});
                               }},
                              2,
                              false}),
    [](const ::testing::TestParamInfo<AnnulerWhileAStepRuns>& info) { return std::string(info.param.name); });

// Leaving while a step an Annuler took back still winds down: the leave
// question alone, then the step is waited for and nothing of it stays.
TEST_F(CutoutSessionTest, LeavingRightAfterAnAnnulerThatTookBackTheRunningStep) {
    CutoutOpening o = opening();
    o.reference = vellumo::testing::photoLikePicture(QSize(2000, 1500), 9);
    CutoutSession s(o);
    s.setContiguous(false);
    s.colourChosen(s.working().pixel(500, 500));
    s.go();
    s.undo();
    ASSERT_TRUE(s.running());
    EXPECT_EQ(s.progress(), 0);
    script.answers = {shell::AnswerYes};
    EXPECT_TRUE(s.leave());
    EXPECT_FALSE(s.running());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(s.display() == o.reference);
    EXPECT_EQ(s.undoLevels(), 0);
}
