// The cut-out editor window offscreen: the preview painted on screen, the
// commands reaching the session, and the opener's entry point.

#include "presentation/project/presentationproject.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/cutoutpanels.h"
#include "presentation/zonetools/ui/cutoutsurface.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/ui/startupwidgets.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;
using namespace vellumo::presentation::zonetools;

namespace {

// A reference picture with a sky, a sun and a hill.
QImage fixturePicture() {
    QImage image(420, 260, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(120, 180, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPoint(320, 70), 40, 40);
    p.setBrush(QColor(60, 150, 60));
    p.drawEllipse(QRect(-60, 150, 400, 220));
    return image;
}

class CutoutWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        cutoutShared() = CutoutSharedState();
        QDir(dir.path()).mkpath(QStringLiteral("img"));
        opening.workFolder = dir.path();
        opening.title = QStringLiteral("Soleil");
        opening.reference = fixturePicture();
        opening.outline = QPolygon({QPoint(270, 20), QPoint(370, 20), QPoint(370, 120), QPoint(270, 120)});
    }
    QTemporaryDir dir;
    CutoutOpening opening;
    shell::ScriptedMessages script;
    shell::ScopedMessageService use{&script};
};

} // namespace

TEST_F(CutoutWindowTest, CheckerboardShowsThroughBlackAndScreenshots) {
    CT_Detourage editor(opening);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    CutoutSession& s = editor.session();
    // Keep the sun: a keep-mode click on it.
    s.press(Qt::LeftButton, QPointF(320, 70));
    s.release(Qt::LeftButton, QPointF(320, 70));
    EXPECT_TRUE(editor.mnuAuto->isEnabled()); // what comes while a tool runs waits for its end
    // The result arrives through the event loop, as in the running program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 10000));
    EXPECT_TRUE(editor.mnuAuto->isEnabled());
    EXPECT_TRUE(editor.mnuCancel->isEnabled());
    const QImage shot = editor.surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(420, 260));
    EXPECT_EQ(shot.pixel(335, 85), qRgb(250, 210, 40));
    // Everything else shows the light grey and white squares.
    const QRgb a = shot.pixel(4, 4), b = shot.pixel(12, 4);
    EXPECT_NE(a, b);
    for (QRgb c : {a, b})
        EXPECT_TRUE(c == qRgb(255, 255, 255) || c == qRgb(204, 204, 204));

    const QString out = vellumo::testing::outputDir(QStringLiteral("cutout"));
    EXPECT_TRUE(editor.grab().save(out + QStringLiteral("/cutout-editor-kept-sun.png")));
    editor.mnuRubber->trigger();
    editor.cmdLoupe->trigger();
    editor.loupe()->zoomBar()->setValue(40);
    s.move(QPointF(300, 60), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(out + QStringLiteral("/cutout-editor-eraser-magnifier.png")));
    EXPECT_EQ(editor.loupe()->zoomLabel()->text(), QLocale().toString(4.0, 'g', 3));

    script.answers = {shell::AnswerYes};
    editor.close();
}

// Escape closes the tolerance or eraser drop-down and goes no further: no
// question about leaving, the editor stays open.
TEST_F(CutoutWindowTest, EscapeThatClosesADropDownStaysThere) {
    opening.cutOutFirst = true; // a zone being created: leaving would cancel it
    CT_Detourage editor(opening);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const struct {
        QAction* open;
        const char* panel;
        const char* slider;
    } dropDowns[] = {{editor.mnuTolerance, "FondTolerance", "Slider1"},
                     {editor.mnuOptGomme, "FondGomme", "SliderRubber"}};
    for (const auto& d : dropDowns) {
        SCOPED_TRACE(d.panel);
        d.open->trigger();
        auto* panel = editor.findChild<QWidget*>(QLatin1String(d.panel));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        QTest::keyClick(editor.findChild<QSlider*>(QLatin1String(d.slider)), Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(script.messages.empty()) << qPrintable(script.messages.front().prompt);
        EXPECT_TRUE(editor.isVisible());
    }
    // With no drop-down open, Escape is the window's again.
    script.answers = {shell::AnswerYes};
    QTest::keyClick(editor.surface(), Qt::Key_Escape);
    EXPECT_FALSE(script.messages.empty());
}

TEST_F(CutoutWindowTest, CommandsReachTheSession) {
    CT_Detourage editor(opening);
    CutoutSession& s = editor.session();
    EXPECT_EQ(editor.mnuConserve->text(), QStringLiteral("Conserver le secteur"));
    EXPECT_TRUE(editor.mnuConserve->isChecked());
    EXPECT_TRUE(editor.mnuAuto->isEnabled());
    EXPECT_FALSE(editor.mnuCancel->isEnabled());
    editor.mnuContigu->trigger();
    EXPECT_FALSE(s.contiguousMode());
    EXPECT_EQ(editor.mnuSuppr->text(), QStringLiteral("Effacer la couleur"));
    editor.mnuSuppr->trigger(); // either entry swaps the mode
    EXPECT_FALSE(s.keepMode());
    EXPECT_TRUE(editor.mnuSuppr->isChecked());
    // F6 at the keyboard's pointer picks the colour there.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(editor.surface(), Qt::Key_Right);
    QTest::keyClick(editor.surface(), Qt::Key_F6);
    EXPECT_EQ(s.virtualCursor(), QPoint(5, 0));
    EXPECT_EQ(s.chosenColour(), qRgb(120, 180, 235));
    editor.mnuGo->trigger();
    s.waitForTool();
    EXPECT_TRUE(editor.mnuCancel->isEnabled());
    EXPECT_EQ(s.display().pixel(5, 0), qRgb(0, 0, 0));
    // Ctrl+Z undoes, as in any editor.
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(editor.surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.display(), fixturePicture());

    // Cut-out first, or no outline: "Automatique" is off.
    opening.cutOutFirst = true;
    CT_Detourage first(opening);
    EXPECT_FALSE(first.mnuAuto->isEnabled());
    script.answers = {shell::AnswerYes, shell::AnswerYes};
    first.close();
    editor.close();
}

TEST_F(CutoutWindowTest, EntryPointSavesAndReopensOnTheZonePicture) {
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    PresentationProject project;
    project.FileGate.beginNew();
    project.strFolderName = dir.path();
    project.ImageFile = QStringLiteral("fond.png");
    project.Saved = true;
    ASSERT_TRUE(fixturePicture().save(dir.path() + QStringLiteral("/img/fond.png")));
    PresentationZone zone;
    zone.Title = QStringLiteral("Soleil");
    zone.Outline = QStringLiteral("270,20,370,20,370,120,270,120,270,20");
    project.Zones.append(zone);

    // Cut along the outline, save, and answer "Oui" to leave.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CT_Detourage*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->mnuAuto->trigger();
        editor->session().waitForTool();
        script.answers = {shell::AnswerYes};
        editor->mnuSave->trigger();
    });
    const CutoutEditorResult saved = EditZonePicture(project, 0, nullptr);
    EXPECT_TRUE(saved.saved);
    EXPECT_FALSE(saved.creationCancelled);
    EXPECT_EQ(project.Zones[0].Picture, QStringLiteral("Soleil.png"));
    EXPECT_FALSE(project.Saved);
    const QImage written(dir.path() + QStringLiteral("/img/Soleil.png"));
    EXPECT_EQ(qAlpha(written.pixel(10, 10)), 0);
    EXPECT_EQ(written.pixel(320, 70), qRgba(250, 210, 40, 255));

    // Reopened, the editor shows the saved picture; leaving asks the second question.
    QImage shown;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CT_Detourage*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = editor->session().display();
        script.messages.clear();
        script.answers = {shell::AnswerYes};
        editor->mnuSortir->trigger();
    });
    const CutoutEditorResult left = EditZonePicture(project, 0, nullptr);
    EXPECT_FALSE(left.saved);
    EXPECT_FALSE(left.creationCancelled);
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(320, 70), qRgb(250, 210, 40));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(
        script.messages[0].prompt.startsWith(QStringLiteral("L'image détourée n'a pas été enregistrée.")));
}

TEST_F(CutoutWindowTest, AClickOnTheCheckerboardNeitherFillsNorPicks) {
    CT_Detourage editor(opening);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    CutoutSession& s = editor.session();
    // Cut along the outline: the square around the sun stays, the rest
    // shows the checkerboard.
    editor.mnuAuto->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 10000));
    const QImage cut = s.display();
    ASSERT_EQ(cut.pixel(10, 200), qRgb(0, 0, 0));
    const int levels = s.undoLevels();

    // Keep mode, contiguous: a stray click on the checkerboard keeps the
    // picture as it is.
    ASSERT_TRUE(s.keepMode() && s.contiguousMode());
    QTest::mouseClick(editor.surface(), Qt::LeftButton, {}, QPoint(10, 200));
    EXPECT_FALSE(s.running());
    QApplication::processEvents();
    EXPECT_EQ(s.display(), cut);
    EXPECT_EQ(s.undoLevels(), levels);
    EXPECT_EQ(editor.surface()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(320, 70),
              qRgb(250, 210, 40));

    // Colour mode: the pipette takes nothing there either.
    editor.mnuContigu->trigger();
    const QRgb colour = s.chosenColour();
    const int picks = s.colourPickState();
    QTest::mouseClick(editor.surface(), Qt::LeftButton, {}, QPoint(10, 200));
    EXPECT_EQ(s.chosenColour(), colour);
    EXPECT_EQ(s.colourPickState(), picks);
    // On the picture it does.
    QTest::mouseClick(editor.surface(), Qt::LeftButton, {}, QPoint(320, 70));
    EXPECT_EQ(s.chosenColour(), qRgb(250, 210, 40));

    // Back in contiguous mode, a click on the picture still fills.
    editor.mnuContigu->trigger();
    QTest::mouseClick(editor.surface(), Qt::LeftButton, {}, QPoint(320, 70));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 10000));
    EXPECT_EQ(s.undoLevels(), levels + 1);
    EXPECT_EQ(s.display().pixel(280, 30), qRgb(0, 0, 0)); // the sky of the square went
    EXPECT_EQ(s.display().pixel(320, 70), qRgb(250, 210, 40));

    script.answers = {shell::AnswerYes};
    editor.close();
}

TEST_F(CutoutWindowTest, StopEntryStaysEnabledAndIdleItResetsTheBar) {
    CT_Detourage editor(opening);
    editor.show();
    CutoutSession& s = editor.session();
    auto* button = editor.findChild<QToolButton*>(QStringLiteral("cmdStop"));
    auto* bar = editor.findChild<QProgressBar*>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(editor.mnuStop->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    editor.mnuAuto->trigger();
    EXPECT_TRUE(button->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 10000));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(editor.mnuStop->isEnabled());
    EXPECT_EQ(bar->value(), bar->maximum());

    // Idle, "Arrêter le détourage" only resets the bar: no message, the
    // picture stays.
    const QImage cut = s.display();
    script.messages.clear();
    editor.mnuStop->trigger();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(s.display(), cut);

    script.answers = {shell::AnswerYes};
    editor.close();
}

TEST_F(CutoutWindowTest, OpensOnTheZoneOfALargePhoto) {
    // A zone near the bottom right of a picture larger than the screen.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 3000, 2000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(200, 170, 90));
    painter.fillRect(photo.rect(), gradient);
    painter.setBrush(QColor(230, 60, 40));
    painter.drawEllipse(QPoint(2500, 1700), 90, 90);
    painter.end();
    opening.reference = photo;
    opening.outline =
        QPolygon({QPoint(2400, 1600), QPoint(2600, 1600), QPoint(2600, 1800), QPoint(2400, 1800)});
    CT_Detourage editor(opening);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* scroll = editor.findChild<QScrollArea*>(QStringLiteral("PictureTransparence"));
    ASSERT_NE(scroll, nullptr);
    const QRect shown(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
                      scroll->viewport()->width(), scroll->viewport()->height());
    ASSERT_LT(shown.width(), 3000);
    // The whole window, its frame included, lies on the screen: the bottom
    // of the window and the horizontal scroll bar are not cut off.
    const QRect available = editor.screen()->availableGeometry();
    const QRect outer(editor.pos(), editor.size().grownBy(shell::FrameMarginsOf(&editor)));
    EXPECT_TRUE(available.contains(outer))
        << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height() << " on "
        << available.width() << "x" << available.height();
    EXPECT_TRUE(shown.contains(opening.outline.boundingRect()))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_TRUE(editor.grab().save(vellumo::testing::outputDir(QStringLiteral("cutout")) +
                                   QStringLiteral("/cutout-editor-opens-on-the-zone.png")));

    script.answers = {shell::AnswerYes};
    editor.close();
}

// Only the part of the picture in sight is composed at once after a step;
// the rest, brought into sight before it was composed, shows the step too.
TEST_F(CutoutWindowTest, WhatComesIntoSightAfterAStepShowsIt) {
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 160));
    opening.reference = photo;
    opening.outline =
        QPolygon({QPoint(2400, 1600), QPoint(2600, 1600), QPoint(2600, 1800), QPoint(2400, 1800)});
    CT_Detourage editor(opening);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* scroll = editor.findChild<QScrollArea*>(QStringLiteral("PictureTransparence"));
    ASSERT_GT(scroll->verticalScrollBar()->value(), 64);
    CutoutSession& s = editor.session();
    const auto corner = [&] {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
        return editor.surface()->grab(QRect(0, 0, 32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto checkerboard = [](const QImage& shot) {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != qRgb(204, 204, 204) && shot.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    // The cut blackens all around the zone; the top left corner is out of sight.
    s.polygonCutout();
    s.waitForTool();
    EXPECT_TRUE(checkerboard(corner()));
    s.undo();
    EXPECT_EQ(corner().pixel(5, 5), photo.pixel(5, 5));
    script.answers = {shell::AnswerYes};
    editor.close();
}

namespace {

// The surface as painted, less the picture it paints: the pixels where
// something is drawn over the picture.
int pixelsOverThePicture(CutoutSurface* surface) {
    QApplication::processEvents();
    const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = surface->composed().convertToFormat(QImage::Format_RGB32);
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            drawn += shot.pixel(x, y) != picture.pixel(x, y);
    return drawn;
}

} // namespace

// A fill clicked with the mouse, the pointer gone to the menus, then Ctrl+Z:
// the picture comes back bare, with no cross where the click was. The
// keyboard's pointer shows once the keys move it, and only then.
TEST_F(CutoutWindowTest, NoCrossIsLeftWhereTheLastFillWasClicked) {
    CT_Detourage editor(opening);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    CutoutSession& s = editor.session();
    CutoutSurface* surface = editor.surface();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(320, 70));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.running(); }, 10000));
    ASSERT_EQ(s.undoLevels(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(surface, &leave);
    EXPECT_EQ(pixelsOverThePicture(surface), 0);

    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(s.undoLevels(), 0);
    ASSERT_TRUE(surface->hasFocus());
    EXPECT_EQ(pixelsOverThePicture(surface), 0);

    // The arrows move the keyboard's pointer: its cross shows beside the
    // click, one pixel to the right.
    QTest::keyClick(&editor, Qt::Key_Right);
    EXPECT_EQ(s.virtualCursor(), QPoint(321, 70));
    EXPECT_GT(pixelsOverThePicture(surface), 0);
    const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(321 + 3, 70), qRgb(255, 0, 0));
    // The mouse back on the picture takes the lead again.
    QTest::mouseMove(surface, QPoint(100, 100));
    EXPECT_EQ(pixelsOverThePicture(surface), 0);

    script.answers = {shell::AnswerYes};
    editor.close();
}
