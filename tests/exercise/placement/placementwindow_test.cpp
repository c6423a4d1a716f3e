// The placement window and the fixed-text dialog on the offscreen platform:
// keys through the window's filter, the mouse on the canvas, validation
// against the close box and its question, the fixed-object commands and screenshots.

#include "canvasdrag.h"
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/placement/ui/DD_ObjFixeText.h"
#include "exercise/placement/ui/placementcanvas.h"
#include "exercise/project/exercisetree.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/mediaplayer.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/ui/Util_Stock.h"
#include "sounds.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

#include <gtest/gtest.h>

#include "qstringprint.h"

using namespace vellumo;
using namespace vellumo::exercise;
using namespace vellumo::exercise::placement;

namespace {

// Counts the refreshes the validation asks of the exercise window.
class EditorSpy : public ExerciseEditorView {
public:
    int refreshes = 0;
    void clearEditorView() override {}
    void setEditorCaption(const QString&) override {}
    void refreshEditor() override { ++refreshes; }
    QRect editorFrame() const override { return {100, 100, 800, 600}; }
};

// A working folder with an 800 x 600 gradient reference picture (a 700 x 525
// canvas), two picture objects, a fixed picture and a fixed text.
struct Fixture {
    QTemporaryDir dir;
    ExerciseProject p;
    EditorSpy spy;

    Fixture() {
        p.FileGate.beginNew(); // a project made here
        const QString img = dir.path() + "/img/";
        QDir().mkpath(img);
        QDir().mkpath(dir.path() + "/media");
        QImage reference(800, 600, QImage::Format_RGB32);
        QPainter painter(&reference);
        QLinearGradient gradient(0, 0, 800, 600);
        gradient.setColorAt(0, QColor(200, 230, 255));
        gradient.setColorAt(1, QColor(40, 90, 60));
        painter.fillRect(reference.rect(), gradient);
        painter.end();
        reference.save(img + "carte.png");
        Picture(img + "arbre.png", {60, 50}, QColor(40, 160, 40));
        Picture(img + "maison.png", {60, 50}, QColor(200, 60, 40));
        Picture(img + "soleil.png", {150, 100}, QColor(250, 210, 0));
        p.strFolderName = dir.path();
        p.ImageFile = "carte.png";
        p.OrigImageFile = img + "carte.png";
        p.ValLargeur = "800";
        p.ValHauteur = "600";
        p.PageWidth = 700;
        p.Verif = "Faux";
        p.Placement = "Faux";
        p.MobileObjects.append({img + "arbre.png", "arbre.png", "l'arbre"});
        p.MobileObjects.append({img + "maison.png", "maison.png", "la maison"});
        p.PlacesX = "100,200,-1,-1";
        p.PlacesY = "100,180,-1,-1";
        p.FixedObjects.append({"soleil.png", "500", "300", "img"});
        p.FixedObjects.append({"Nord<br /><b>Sud</b>\\\\0000C0\\\\12", "20", "20", "txt"});
        p.setEditorView(&spy);
    }
    static void Picture(const QString& path, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(path);
    }
};

QStringList Edges(PlacementSession& s, int i) {
    const PlaceTexts& t = s.places()[i];
    return {t.left, t.top, t.right, t.bottom};
}

// New fixed object f: its content and kind as the command wrote them, shown
// on the canvas where its row places it (size: a picture's or player's), and
// over none of the fixed objects before it.
void ExpectNewFixed(DD_ConfigPage& page, const ExerciseProject& p, int f, const QString& content,
                    const QString& kind, std::optional<QSize> size = std::nullopt) {
    const FixedObject& row = p.FixedObjects[f];
    EXPECT_EQ(row.Content, content);
    EXPECT_EQ(row.Kind, kind);
    const QRect shown = page.canvas()->fixedRect(f);
    EXPECT_EQ(shown.topLeft(), QPoint(row.X.toInt(), row.Y.toInt()));
    if (size) {
        EXPECT_EQ(shown.size(), *size);
    }
    for (int other = 0; other < f; ++other)
        EXPECT_FALSE(shown.intersects(page.canvas()->fixedRect(other))) << "covers " << other;
}

} // namespace

// "Adapter à l'image" on a page wider than the screen: the window, title
// bar included, stays inside the screen's available area; a maximised
// window stays maximised.
TEST(DD_ConfigPageWindow, FittingKeepsTheWindowOnScreen) {
    Fixture f;
    DD_ConfigPage page(f.p);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QRect area = page.screen()->availableGeometry();
    ASSERT_GT(page.canvas()->width() + 250, area.width()); // the picture alone fills the screen
    page.action("mnuAdapt")->trigger();
    EXPECT_TRUE(area.contains(page.frameGeometry()));
    page.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isMaximized(); }));
    const QRect maximised = page.geometry();
    page.action("mnuAdapt")->trigger();
    EXPECT_TRUE(page.isMaximized());
    EXPECT_EQ(page.geometry(), maximised);
}

TEST(DD_ConfigPageWindow, OpensAtPageWidthWithTheProjectsObjects) {
    Fixture f;
    DD_ConfigPage page(f.p);
    EXPECT_EQ(page.canvas()->size(), QSize(700, 525));
    EXPECT_EQ(page.windowTitle(), "Vellumo 1 - Sélection des emplacements des objets");
    EXPECT_EQ(page.objectList()->count(), 2);
    ASSERT_EQ(page.fixedList()->count(), 2);
    // A text with a line break lists on one row.
    EXPECT_EQ(page.fixedList()->item(1)->text(), "Nord Sud");
    page.show();
    EXPECT_EQ(page.fixedList()->visualItemRect(page.fixedList()->item(1)).height(),
              page.fixedList()->visualItemRect(page.fixedList()->item(0)).height());
    page.hide();
    EXPECT_FALSE(page.checkVerif()->isChecked());
    EXPECT_EQ(page.canvas()->fixedRect(0), QRect(500, 300, 120, 80));
    // The reference picture is stretched to the canvas: its corners show.
    const QImage shot = page.canvas()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2).red() > 150, true);
    EXPECT_EQ(shot.pixelColor(698, 523).green() < 120, true);
}

// A reference picture that may not be shown (a link to another file) leaves
// the canvas empty of it, with the note the exercise window shows instead.
TEST(DD_ConfigPageWindow, AWithheldReferencePictureIsToldOnTheCanvas) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        Fixture f;
        if (linked) {
            const QString img = f.dir.path() + "/img/";
            ASSERT_TRUE(QFile::rename(img + "carte.png", f.dir.path() + "/carte.png"));
            ASSERT_TRUE(QFile::link(f.dir.path() + "/carte.png", img + "carte.png"));
        }
        f.p.FixedObjects.clear();
        f.p.PlacesX = f.p.PlacesY = "-1,-1,-1,-1";
        DD_ConfigPage page(f.p);
        EXPECT_EQ(page.canvas()->note(),
                  linked ? DD_Declarations::WithheldReferenceText("carte.png", true) : QString());
        // The note is written across the middle of the canvas, in the
        // window's text colour; the picture is not drawn.
        const QImage shot = page.canvas()->grab().toImage();
        const QColor text = page.palette().color(QPalette::WindowText);
        int inked = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = shot.height() / 2 - 30; y < shot.height() / 2 + 30; ++y)
                inked += shot.pixelColor(x, y) == text;
        EXPECT_EQ(inked > 20, linked) << inked;
        EXPECT_EQ(shot.pixelColor(2, 2) == page.palette().color(QPalette::Window), linked);
    }
}

TEST(DD_ConfigPageWindow, KeysGoThroughTheWindowBeforeAnyControl) {
    Fixture f;
    DD_ConfigPage page(f.p);
    page.show();
    PlacementSession& s = page.session();
    s.setSelection(0, 0); // both lists: the keys act on both
    QListWidget* list = page.objectList();
    list->setFocus();
    // The first Ctrl key-down changes nothing.
    QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Edges(s, 0), QStringList({"100", "100", "200", "180"}));
    for (int i = 0; i < 3; ++i)
        QTest::keyPress(list, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyPress(list, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(list, Qt::Key_Control);
    EXPECT_EQ(Edges(s, 0), QStringList({"103", "100", "203", "181"}));
    EXPECT_EQ(f.p.FixedObjects[0].X, "503");
    EXPECT_EQ(f.p.FixedObjects[0].Y, "301");
    // Arrows without Ctrl change nothing and leave the list's row alone.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Edges(s, 0), QStringList({"103", "100", "203", "181"}));
    // Delete asks for the place and for the fixed object.
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    messages.answers = {shell::AnswerYes, shell::AnswerNo};
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(Edges(s, 0), QStringList({"-1", "-1", "-1", "-1"}));
    EXPECT_EQ(f.p.FixedObjects.size(), 2);
    QTest::keyClick(list, Qt::Key_F1);
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[2].prompt, PlacementHelpText());
}

// Validation writes the places; the close box drops changed places only
// after the question, whose "Oui" validates and "Annuler" keeps the window.
TEST(DD_ConfigPageWindow, ValidationWritesAndTheCloseBoxAsksBeforeDroppingThePlaces) {
    enum class Way { Validate, CloseYes, CloseNo, CloseCancel };
    const struct {
        Way way;
        bool asked;
        bool open;
        bool written;
    } cases[] = {
        {Way::Validate, false, false, true},
        {Way::CloseYes, true, false, true},
        {Way::CloseNo, true, false, false},
        {Way::CloseCancel, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        Fixture f;
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        messages.answers = {c.way == Way::CloseYes  ? shell::AnswerYes
                            : c.way == Way::CloseNo ? shell::AnswerNo
                                                    : shell::AnswerCancel};
        {
            DD_ConfigPage page(f.p);
            page.show();
            QTest::mousePress(page.objectList()->viewport(), Qt::LeftButton, {},
                              page.objectList()->visualItemRect(page.objectList()->item(1)).center());
            QTest::mouseRelease(page.objectList()->viewport(), Qt::LeftButton, {},
                                page.objectList()->visualItemRect(page.objectList()->item(1)).center());
            ASSERT_EQ(page.session().selectedObject(), 1);
            vellumo::testing::DragWithLeftButton(page.canvas(), {400, 300}, {300, 200});
            EXPECT_EQ(Edges(page.session(), 1), QStringList({"300", "200", "400", "300"}));
            page.checkVerif()->click();
            page.checkPlacement()->click();
            if (c.way == Way::Validate)
                page.action("mnuValider")->trigger();
            else
                EXPECT_EQ(page.close(), !c.open);
            if (c.asked) {
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].prompt, KeepPlacesQuestion());
                EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNoCancel);
            } else {
                EXPECT_TRUE(messages.messages.empty());
            }
            EXPECT_EQ(page.isVisible(), c.open);
            if (!c.open) {
                EXPECT_EQ(page.result(), c.written ? QDialog::Accepted : QDialog::Rejected);
            }
            EXPECT_EQ(Edges(page.session(), 1), QStringList({"300", "200", "400", "300"}));
        }
        EXPECT_EQ(f.p.PlacesX, c.written ? "100,200,300,400" : "100,200,-1,-1");
        EXPECT_EQ(f.p.PlacesY, c.written ? "100,180,200,300" : "100,180,-1,-1");
        EXPECT_EQ(f.p.Placement, c.written ? "Vrai" : "Faux");
        EXPECT_EQ(f.p.Verif, "Vrai"); // written at once
        EXPECT_EQ(f.spy.refreshes, c.written ? 1 : 0);
    }
    // Unchanged places close without a word, as does a page closed right
    // after its validation.
    for (const bool validateFirst : {false, true}) {
        Fixture f;
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope{&messages};
        DD_ConfigPage page(f.p);
        page.show();
        page.checkVerif()->click(); // written at once: nothing to lose
        if (validateFirst) {
            page.checkPlacement()->click();
            page.session().validate();
        }
        EXPECT_TRUE(page.close());
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(page.result(), QDialog::Rejected);
    }
}

TEST(DD_ConfigPageWindow, FixedTextDialogAddsEditsAndRefuses) {
    Fixture f;
    DD_ConfigPage page(f.p);
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    std::function<void(DD_ObjFixeText&)> script;
    int indexSeen = -2;
    page.setSeams({{}, {}, {}, [&](DD_ObjFixeText& d) {
                       indexSeen = f.p.EditedObjectIndex[1];
                       script(d);
                   }});
    // Empty text and a backslash pair are refused; the dialog stays open.
    script = [&](DD_ObjFixeText& d) {
        EXPECT_EQ(d.windowTitle(), "Vellumo 1  - Ajout d'un texte fixe");
        d.validate();
        d.textBox()->setPlainText("a\\\\b");
        d.validate();
        EXPECT_EQ(d.result(), 0);
        d.textBox()->setPlainText("Est\nOuest");
        d.stepSize(true);
        d.pickColor = [](const QString&) { return QString("FF0000"); };
        d.chooseColour();
        d.grab().save(vellumo::testing::outputDir("exercise") + "/fixed-text-dialog.png");
        d.validate();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    page.action("mnuTexte")->trigger();
    EXPECT_EQ(indexSeen, -1);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].prompt, "Vous n'avez pas saisi le texte de cet objet");
    ASSERT_EQ(f.p.FixedObjects.size(), 3);
    ExpectNewFixed(page, f.p, 2, "Est<br />Ouest\\\\FF0000\\\\9.75", "txt");
    // Listed as a loaded text is, on one row and without its markup.
    EXPECT_EQ(page.fixedList()->item(2)->text(), "Est Ouest");
    EXPECT_EQ(page.session().selectedFixed(), 2);
    EXPECT_EQ(f.p.EditedObjectIndex[1], -1);

    // Editing opens on the record; Annuler keeps it byte for byte.
    f.p.FixedObjects[1].X = "33";
    script = [&](DD_ObjFixeText& d) {
        EXPECT_EQ(d.textBox()->toPlainText(), "Nord\n<b>Sud</b>");
        EXPECT_EQ(d.colour(), "0000C0");
        EXPECT_EQ(d.size(), 12);
        d.textBox()->setPlainText("changé");
        d.reject();
    };
    page.editText(1);
    EXPECT_EQ(indexSeen, 1);
    EXPECT_EQ(f.p.FixedObjects[1], (FixedObject{"Nord<br /><b>Sud</b>\\\\0000C0\\\\12", "33", "20", "txt"}));
    script = [&](DD_ObjFixeText& d) {
        d.stepSize(false);
        d.validate();
    };
    page.editText(1);
    EXPECT_EQ(f.p.FixedObjects[1],
              (FixedObject{"Nord<br /><b>Sud</b>\\\\0000C0\\\\11.25", "33", "20", "txt"}));
    // A picture row is not edited here.
    indexSeen = -2;
    page.editText(0);
    EXPECT_EQ(indexSeen, -2);
}

TEST(DD_ConfigPageWindow, MediaPlayersComeThroughThePickerWithTheirKind) {
    Fixture f;
    DD_ConfigPage page(f.p);
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QString chosen;
    page.setSeams({{},
                   [] { return std::make_unique<media::NullMediaPlayer>(); },
                   [&](media::Pr_MediaFile& picker) {
                       picker.showFormatCheck = {};
                       picker.loadFile(chosen);
                       picker.validate();
                   },
                   {}});
    const QString sources = f.dir.path() + "/sources";
    QDir().mkpath(sources);
    const QStringList names = {"chant.ogg", "bruit.wav", "film.webm", "clip.ogv", "Cloche.MP3"};
    const QStringList kinds = {"aud", "aud", "vid", "vid", "aud"};
    for (int i = 0; i < names.size(); ++i) {
        chosen = sources + '/' + names[i];
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vellumo::testing::MediaHead(chosen, "media"));
        file.close();
        page.action("mnuMedia")->trigger();
        ASSERT_EQ(f.p.FixedObjects.size(), 3 + i);
        const QSize player = kinds[i] == "aud" ? kAudioPlayerSize : kVideoPlayerSize;
        ExpectNewFixed(page, f.p, 2 + i, names[i], kinds[i], player);
        EXPECT_EQ(page.fixedList()->count(), f.p.FixedObjects.size());
        EXPECT_TRUE(QFile::exists(f.dir.path() + "/media/" + names[i]));
    }
    EXPECT_EQ(f.p.MediaPath, sources);
}

TEST(DD_ConfigPageWindow, ScrollBarsShowTheOverflowAsAPercentage) {
    Fixture f;
    DD_ConfigPage page(f.p);
    page.show();
    const QList<QScrollBar*> bars = page.findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(bars.size(), 2);
    for (QScrollBar* bar : bars)
        EXPECT_FALSE(bar->isVisible()); // the first size shows the whole canvas
    page.resize(400, 300);              // below the smallest window
    EXPECT_EQ(page.size(), page.minimumSize());
    QWidget* viewport = page.canvas()->parentWidget();
    for (QScrollBar* bar : bars) {
        ASSERT_TRUE(bar->isVisible());
        bar->setValue(100);
    }
    // At 100 the canvas's far edges meet the viewport's, margin left aside.
    const QRect canvas = page.canvas()->geometry();
    EXPECT_EQ(canvas.right() + 1 + 4, viewport->width());
    EXPECT_EQ(canvas.bottom() + 1 + 4, viewport->height());
    for (QScrollBar* bar : bars)
        bar->setValue(0);
    EXPECT_EQ(page.canvas()->pos(), QPoint(0, 0));
}

TEST(DD_ConfigPageWindow, AddingALargePictureShowsItsReducedCopy) {
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    Fixture f;
    const QString chosen = f.dir.path() + "/Affiche.PNG";
    Fixture::Picture(chosen, {300, 150}, QColor(90, 30, 160));
    DD_ConfigPage page(f.p);
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QStringList asked;
    page.setSeams(
        {[&](const QString& dir, const QString& ext, const QString&, const QString& title, const QString&) {
             asked << dir << ext << title;
             return chosen;
         },
         {},
         {},
         {}});
    f.p.ImgPath.clear();
    page.action("mnuImage")->trigger();
    EXPECT_EQ(asked.mid(1), QStringList({"gif", "Sélectionnez une image d'objet"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("L'image sélectionnée est trop grande."));
    ASSERT_EQ(f.p.FixedObjects.size(), 3);
    ExpectNewFixed(page, f.p, 2, "affiche.png", "img", QSize(120, 60));
    EXPECT_EQ(QImageReader(f.dir.path() + "/img/affiche.png").size(), QSize(200, 100));
    EXPECT_EQ(page.fixedList()->currentRow(), 2);
    EXPECT_EQ(f.p.ImgPath, f.dir.path());
}

TEST(DD_ConfigPageWindow, AReducedPictureWritesOnlyItsRowsFileUnderAFreeName) {
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    Fixture f;
    const QString img = f.dir.path() + "/img/";
    // Other objects' files with the names the reduction would take.
    Fixture::Picture(img + "photo.png", {40, 30}, QColor(10, 200, 10));
    Fixture::Picture(img + "photo.jpg", {40, 30}, QColor(10, 10, 200));
    using vellumo::testing::fileBytes;
    const QByteArray png = fileBytes(img + "photo.png"), jpg = fileBytes(img + "photo.jpg");
    const QStringList before = QDir(img).entryList(QDir::Files);
    QTemporaryDir sources;
    const QString chosen = sources.filePath("Photo.JPG");
    {
        QImage large(600, 400, QImage::Format_RGB32);
        large.fill(QColor(220, 120, 40));
        ASSERT_TRUE(large.save(chosen, "JPG"));
    }
    DD_ConfigPage page(f.p);
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    page.setSeams({[&](const QString&, const QString&, const QString&, const QString&, const QString&) {
                       return chosen;
                   },
                   {},
                   {},
                   {}});
    page.action("mnuImage")->trigger();
    ASSERT_EQ(f.p.FixedObjects.size(), 3);
    EXPECT_EQ(f.p.FixedObjects[2].Content, "photo_2.png");
    EXPECT_EQ(QImageReader(img + "photo_2.png").size(), QSize(200, 133));
    // One file more, the row's; the others as they were.
    QStringList after = before;
    after << "photo_2.png";
    after.sort();
    EXPECT_EQ(QDir(img).entryList(QDir::Files), after);
    EXPECT_EQ(fileBytes(img + "photo.png"), png);
    EXPECT_EQ(fileBytes(img + "photo.jpg"), jpg);
}

TEST(DD_ConfigPageWindow, Screenshot) {
    Fixture f;
    f.p.PlacesX = "100,200,300,420";
    f.p.PlacesY = "100,180,200,320";
    DD_ConfigPage page(f.p);
    page.show();
    const QPoint first = page.objectList()->visualItemRect(page.objectList()->item(0)).center();
    QTest::mousePress(page.objectList()->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(page.objectList()->viewport(), Qt::LeftButton, {}, first);
    const QString path = vellumo::testing::outputDir("exercise") + "/placement-window.png";
    ASSERT_TRUE(page.grab().save(path));
    // Read back by Qt's own reader: the whole window.
    QImageReader reader(path);
    const QImage shot = reader.read();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), page.size() * page.devicePixelRatio());
    // The top edge of the second place is drawn inverted and dotted over the
    // gradient: its dots stand out from the row above it, its gaps do not.
    const QImage canvas = page.canvas()->grab().toImage();
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int dotted = 0;
    for (int x = 300; x <= 420; ++x)
        dotted += distance(canvas.pixelColor(x, 200), canvas.pixelColor(x, 197)) > 60;
    EXPECT_GT(dotted, 25);
    EXPECT_LT(dotted, 100);
}

TEST(DD_ConfigPageWindow, TheExerciseWindowsCommandOpensItAndValidationRefreshesThatWindow) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    const ExerciseWindowSeams saved = DD_Main::seams();
    InstallPlacementEditor();
    auto* window = new DD_Main();
    Fixture f;
    ExerciseProject& p = window->project();
    p.strFolderName = f.p.strFolderName;
    p.ImageFile = f.p.ImageFile;
    p.ValLargeur = f.p.ValLargeur;
    p.ValHauteur = f.p.ValHauteur;
    p.MobileObjects = f.p.MobileObjects;
    p.PlacesX = f.p.PlacesX;
    p.PlacesY = f.p.PlacesY;
    window->refreshEditor();
    QAction* command = window->findChild<QAction*>("mnuEmplacement");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* page = qobject_cast<DD_ConfigPage*>(QApplication::activeModalWidget());
        ASSERT_NE(page, nullptr);
        opened = true;
        page->checkVerif()->click();
        page->validate();
    });
    command->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(p.Verif, "Vrai");
    EXPECT_EQ(p.PlacesX, "100,200,-1,-1");
    delete window;
    DD_Main::seams() = saved;
}

TEST(DD_ConfigPageWindow, APlaceStaysInsideThePictureAndNeverBecomesNoPlace) {
    Fixture f;
    f.p.PlacesX = "-9,40,-1,-1"; // an older file's place, partly outside
    f.p.PlacesY = "100,150,-1,-1";
    DD_ConfigPage page(f.p);
    page.show();
    PlacementSession& s = page.session();
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QListWidget* list = page.objectList();
    const QPoint rowOne = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowOne);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowOne);
    ASSERT_EQ(s.selectedObject(), 1);

    // A tiny place drawn in a corner, then "Oui" to the picture's own size:
    // the frame leans on the corner instead of leaving the picture.
    messages.answers = {shell::AnswerYes};
    vellumo::testing::DragWithLeftButton(page.canvas(), {2, 520}, {5, 523});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, TooSmallQuestion());
    const QStringList corner = Edges(s, 1);
    EXPECT_EQ(corner[0], "0");
    EXPECT_EQ(corner[3], "525");
    EXPECT_GT(corner[2].toInt(), 40);
    EXPECT_LT(corner[1].toInt(), 500);

    // Ctrl+arrows against the edges move nothing out.
    list->setFocus();
    for (int i = 0; i < 3; ++i) {
        QTest::keyPress(list, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyPress(list, Qt::Key_Down, Qt::ControlModifier);
    }
    EXPECT_EQ(Edges(s, 1), corner);

    // The older place: its first step brings it inside, never through -1.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(s.selectedObject(), 0);
    for (int i = 0; i < 12; ++i) {
        QTest::keyPress(list, Qt::Key_Right, Qt::ControlModifier);
        ASSERT_TRUE(HasPlace(s.places()[0])) << i;
        EXPECT_GE(s.places()[0].left.toInt(), 0) << i;
    }
    EXPECT_EQ(Edges(s, 0), QStringList({"11", "100", "60", "150"}));
    QTest::keyRelease(list, Qt::Key_Control);
}

// A band smaller than its object asks whether to take the object's size:
// the canvas is painted with the band just drawn, not the old corners, before
// the question opens.
TEST(DD_ConfigPageWindow, TooSmallQuestionOpensOverTheNewBand) {
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    struct Watch : vellumo::shell::MessageService {
        PaintCount* count = nullptr;
        int paintsAtQuestion = -1;
        int showMessage(const QString&, int, int, const QString&, const QRect&) override {
            paintsAtQuestion = count->paints;
            return vellumo::shell::AnswerNo;
        }
        QString showPrompt(const QString&, const QString&, const QString& text, const QRect&, bool) override {
            return text;
        }
    };
    Fixture f;
    DD_ConfigPage page(f.p);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget* list = page.objectList();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QApplication::processEvents();
    PaintCount count;
    Watch watch;
    watch.count = &count;
    vellumo::shell::ScopedMessageService service(&watch);
    QTest::mousePress(page.canvas(), Qt::LeftButton, {}, {300, 200});
    QApplication::processEvents();
    page.canvas()->installEventFilter(&count);
    QTest::mouseRelease(page.canvas(), Qt::LeftButton, {}, {310, 205});
    EXPECT_EQ(Edges(page.session(), 1), QStringList({"300", "200", "310", "205"}));
    EXPECT_GT(watch.paintsAtQuestion, 0) << "the question opened before the canvas showed the new band";
    page.canvas()->removeEventFilter(&count);
}

// The display toggles show their state: the menu entry its check mark (it
// carries no picture that would stand in its place), the tool button the
// picture of the state.
TEST(DD_ConfigPageWindow, DisplayTogglesShowTheirState) {
    Fixture f;
    DD_ConfigPage page(f.p);
    page.show();
    const char* names[3] = {"mnuAfficheObjets", "mnuContourObjets", "mnuContourPlaces"};
    const int onPicture[3] = {41, 43, 45};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        QAction* toggle = page.action(QString::fromLatin1(names[i]));
        ASSERT_NE(toggle, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : page.findChildren<QToolButton*>())
            if (b->defaultAction() == toggle) button = b;
        ASSERT_NE(button, nullptr);
        for (const bool on : {true, false, true}) {
            EXPECT_TRUE(toggle->isCheckable());
            EXPECT_EQ(toggle->isChecked(), on);
            EXPECT_TRUE(toggle->icon().isNull());
            const QIcon expected =
                vellumo::shell::Util_Stock::instance().PicMenu(onPicture[i] + (on ? 0 : 1));
            EXPECT_EQ(button->icon().pixmap(18, 18).toImage(), expected.pixmap(18, 18).toImage());
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
}
