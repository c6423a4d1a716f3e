// The outline editor window driven as the author uses it, with the canvas
// drawn into a picture and the message boxes scripted.

#include "presentation/zonetools/ui/CT_Tracage.h"

#include "shell/messages.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::presentation::zonetools;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;
using Points = std::vector<QPoint>;

namespace {

// Stands in for the editor's canvas: it keeps the overlay it is handed and paints it only when a
// test asks for a picture.
class PictureCanvas : public OutlineCanvas {
public:
    // An empty overlay is how the editor takes its drawing off the canvas; hasOverlay() then turns
    // false.
    void setOutlineOverlay(Overlay overlay) override { m_overlay = std::move(overlay); }
    QSize outlinePictureSize() const override { return {200, 150}; }
    void bringIntoView(const QRect& area) override { shown.push_back(area); }
    std::vector<QRect> shown; // every area the editor asked to show
    bool hasOverlay() const { return bool(m_overlay); }
    // Starts from a new white picture each time, so nothing from an earlier overlay can remain.
    QImage render() const {
        QImage image(outlinePictureSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        if (m_overlay) {
            QPainter painter(&image);
            m_overlay(painter);
        }
        return image;
    }

private:
    Overlay m_overlay;
};

// Four pairs for a triangle of three vertices, as the last pair closes the outline on the first.
const QString kOpening = QStringLiteral("10,20,130,20,130,100,10,20");

// Sets up a project with one zone, "toit", and the canvas and scripted messages an outline editor
// needs.
class OutlineEditor : public ::testing::Test {
protected:
    void SetUp() override {
        project.FileGate.beginNew(); // a project made here
        project.strFolderName = folder.path();
        project.ZLHighlightColor = QStringLiteral("00FF00");
        project.Zones.append({QStringLiteral("toit"), kOpening, QString(), QString(), QString()});
        // Fills the trace lists that an editor built directly on the project opens from. A test
        // that changes the stored outline and then builds such an editor has to load it again;
        // EditZoneOutline is called without this step.
        LoadOutlineIntoTrace(project, 0);
    }

    // A zone picture with one figure, under the given file name.
    void writeZonePicture(const QString& name, QRect figure = QRect(40, 30, 100, 70)) {
        QDir(folder.path()).mkpath(QStringLiteral("img"));
        QImage picture(200, 150, QImage::Format_ARGB32);
        // The figure is set apart by transparency: the background is fully transparent and the
        // rectangle opaque.
        picture.fill(Qt::transparent);
        // The painter is a temporary and ends with this statement, before the picture is saved.
        QPainter(&picture).fillRect(figure, QColor(90, 160, 200));
        ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("img/") + name)));
    }

    // Sent directly and handled before the call returns. The event carries no modifier flags, so a
    // held Ctrl is played by a press of the Ctrl key and a later release.
    static void key(QWidget* target, int code, QEvent::Type type = QEvent::KeyPress) {
        QKeyEvent event(type, code, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Sends one key press for each character, with the text but no key code, so that the box
    // accepts or refuses each one separately.
    static void type(QWidget* target, const QString& text) {
        for (QChar c : text) {
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &event);
        }
    }

    // Waits for the background trace to end. The limit of 20 seconds keeps a trace that never
    // reports from hanging the run; the checks after the call then fail instead.
    static void waitForTrace(CT_Tracage& editor) {
        // Without this check, a trace that had already ended would send no further signal and the
        // loop would run to its limit.
        if (!editor.traceRunning()) return;
        QEventLoop loop;
        QObject::connect(&editor, &CT_Tracage::traceFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The first box holds the x of the selected point and the second its y; the opening test
    // checks this order.
    static QLineEdit* box(CT_Tracage& editor, int i) { return editor.findChildren<QLineEdit*>().at(i); }

    static QPushButton* button(CT_Tracage& editor, const QString& text) {
        for (QPushButton* b : editor.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }

    // The fixture owns what the editors refer to, so the project and the canvas outlive the
    // editors built inside each test.
    QTemporaryDir folder;
    PresentationProject project;
    PictureCanvas canvas;
    ScriptedMessages messages;
    ScopedMessageService service{&messages};
};

} // namespace

TEST_F(OutlineEditor, OpensOnTheOutlineAndDrawsItWithTheSelectedPoint) {
    CT_Tracage editor(project, 0, &canvas);
    // Three vertices from four stored pairs: the closing point is not a row of the table.
    EXPECT_EQ(editor.table().vertices(), (Points{{10, 20}, {130, 20}, {130, 100}}));
    EXPECT_EQ(editor.table().selected(), 0);
    EXPECT_EQ(box(editor, 0)->text(), "10");
    EXPECT_EQ(box(editor, 1)->text(), "20");

    const QImage drawn = canvas.render();
    EXPECT_EQ(drawn.pixel(70, 20), qRgb(0, 255, 0));  // edge 0-1
    EXPECT_EQ(drawn.pixel(130, 60), qRgb(0, 255, 0)); // edge 1-2
    // Halfway between (130,100) and (10,20), so it is coloured only if the outline is drawn
    // closed.
    EXPECT_EQ(drawn.pixel(70, 60), qRgb(0, 255, 0));  // closing edge 2-0
    // Five pixels below the selected vertex, clear of the green edges.
    EXPECT_EQ(drawn.pixel(10, 25), qRgb(255, 0, 0));  // cross on vertex 0
    // A place off the three edges, which must stay white.
    EXPECT_EQ(drawn.pixel(60, 80), qRgb(255, 255, 255));
}

// Of the three ways to leave, validating alone writes to the project. Each block opens a new
// editor on what the one before it left.
TEST_F(OutlineEditor, ValidateStoresTheEditAndCancelTheOpeningOutline) {
    {
        CT_Tracage editor(project, 0, &canvas);
        // Only whole numbers get through the boxes; they write through.
        QLineEdit* x = box(editor, 0);
        x->selectAll();
        // The dot is refused and the digits around it are taken, so "1.5" gives 15.
        type(x, "1.5");
        EXPECT_EQ(x->text(), "15");
        x->selectAll();
        type(x, "12a");
        // The table already holds the new x before anything is validated: the "a" was dropped and
        // 12 went straight through.
        EXPECT_EQ(editor.table().vertices().front(), QPoint(12, 20));
        editor.validate();
        EXPECT_TRUE(editor.outlineModified());
        EXPECT_FALSE(canvas.hasOverlay());
    }
    EXPECT_EQ(project.Zones[0].Outline, "12,20,130,20,130,100,12,20");
    // The trace lists follow the validated edit and hold three entries, without the closing point.
    EXPECT_EQ(project.TraceX, (QStringList{"12", "130", "130"}));

    {
        CT_Tracage editor(project, 0, &canvas);
        // Two edits are made so that cancelling has something to take back.
        editor.arrow(OutlineDirection::Down);
        editor.deletePoint();
        editor.cancelEditing();
        EXPECT_FALSE(editor.outlineModified());
    }
    EXPECT_EQ(project.Zones[0].Outline, "12,20,130,20,130,100,12,20");

    {
        // The close box writes nothing back.
        CT_Tracage editor(project, 0, &canvas);
        editor.insertPoint();
        editor.close();
    }
    EXPECT_EQ(project.Zones[0].Outline, "12,20,130,20,130,100,12,20");
    // The inserted point made four vertices in the editor, but the project still has its three.
    EXPECT_EQ(project.TraceX.size(), 3);
}

TEST_F(OutlineEditor, KeysMoveSelectAndAskBeforeInsertingOrDeleting) {
    CT_Tracage editor(project, 0, &canvas);
    QLineEdit* x = box(editor, 0);
    // With Ctrl held, an arrow moves the whole outline: each x goes up by one. After the release
    // the same arrow moves only the selected vertex, from 11 to 12.
    key(x, Qt::Key_Control);
    key(x, Qt::Key_Right);
    key(x, Qt::Key_Control, QEvent::KeyRelease);
    EXPECT_EQ(editor.table().vertices(), (Points{{11, 20}, {131, 20}, {131, 100}}));
    key(x, Qt::Key_Right);
    EXPECT_EQ(editor.table().vertices(), (Points{{12, 20}, {131, 20}, {131, 100}}));

    key(x, Qt::Key_End);
    EXPECT_EQ(editor.table().selected(), 2);
    // Already on the last row, the selection stays there and does not wrap to the first.
    key(x, Qt::Key_PageDown);
    EXPECT_EQ(editor.table().selected(), 2);

    // Delete in a box asks first, deletes no character, and "Non" keeps
    // the point; "Oui" to Insert adds one.
    messages.answers = {vellumo::shell::AnswerNo, vellumo::shell::AnswerYes};
    key(x, Qt::Key_Delete);
    // The box shows the x of the third vertex. A Delete that reached the box itself would have
    // removed a digit.
    EXPECT_EQ(x->text(), "131");
    EXPECT_EQ(editor.table().size(), 3);
    key(x, Qt::Key_Insert);
    EXPECT_EQ(editor.table().size(), 4);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].prompt, "Voulez-vous supprimer ce point ?");
    EXPECT_EQ(messages.messages[1].prompt, "Voulez-vous insérer un point après celui-ci ?");
}

// Follows one zone through the possible ends of an automatic trace: no picture, declined,
// interrupted, confirmed and then cancelled.
TEST_F(OutlineEditor, AutomaticTraceReplacesThePointsOnlyWhenConfirmed) {
    // The zone was cut out under its former title: the stored name counts.
    project.Zones[0].Picture = QStringLiteral("ancien.png");
    {
        CT_Tracage editor(project, 0, &canvas);
        EXPECT_FALSE(button(editor, "Tracé Auto")->isEnabled());
        // Called directly, past the disabled button, to show that the command itself also refuses
        // and says why.
        editor.startAutoTrace();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, "L'image de la zone n'a pas été créée");
    }
    writeZonePicture(QStringLiteral("ancien.png"));
    messages.messages.clear();

    // A new editor, opened now that the picture exists, has the button enabled.
    CT_Tracage editor(project, 0, &canvas);
    ASSERT_TRUE(button(editor, "Tracé Auto")->isEnabled());
    const Points opening = editor.table().vertices();

    // Declined: the points stay.
    messages.answers = {vellumo::shell::AnswerNo};
    editor.startAutoTrace();
    waitForTrace(editor);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Vellumo - Traçage automatique");
    EXPECT_EQ(editor.table().vertices(), opening);

    // Interrupted: the points stay, whatever the trace found meanwhile. The
    // window neither closes nor starts a second trace while one runs.
    editor.show();
    editor.startAutoTrace();
    ASSERT_TRUE(editor.traceRunning());
    EXPECT_FALSE(button(editor, "Tracé Auto")->isEnabled());
    // The close and the second start both come while the trace runs and must have no effect; only
    // the interrupt ends it.
    editor.close();
    editor.startAutoTrace();
    editor.interruptTrace();
    waitForTrace(editor);
    EXPECT_TRUE(editor.isVisible());
    // The last message is taken because the question from the declined trace is still in the list.
    EXPECT_EQ(messages.messages.back().prompt, "Le processus a été interrompu.");
    EXPECT_EQ(editor.table().vertices(), opening);

    // Confirmed: the traced outline replaces the table, row 0 selected;
    // "Annuler" still goes back to the opening outline.
    messages.answers = {vellumo::shell::AnswerYes};
    editor.startAutoTrace();
    waitForTrace(editor);
    const Points traced = editor.table().vertices();
    ASSERT_GE(traced.size(), 4u);
    // Each vertex once: the stored outline closes itself.
    EXPECT_NE(traced.front(), traced.back());
    // The figure covers x 40 to 139 and y 30 to 99. The rectangle goes 7 pixels beyond it on each
    // side, to x 33 to 146 and y 23 to 106, so the trace may run a little outside the figure but
    // not stray from it.
    EXPECT_TRUE(std::all_of(traced.begin(), traced.end(),
                            [](QPoint p) { return QRect(33, 23, 114, 84).contains(p); }));
    EXPECT_EQ(editor.table().selected(), 0);
    // Goes back to the outline from before the editor opened, even though the confirmed trace had
    // replaced the table.
    editor.cancelEditing();
    EXPECT_EQ(project.Zones[0].Outline, kOpening);
    EXPECT_FALSE(editor.outlineModified());
}

TEST_F(OutlineEditor, EmptyOutlineStaysEmptyUnlessTraced) {
    // A lone comma is the stored form of an outline without points.
    project.Zones[0].Outline = QStringLiteral(",");
    LoadOutlineIntoTrace(project, 0);
    CT_Tracage editor(project, 0, &canvas);
    EXPECT_EQ(editor.table().size(), 0);
    // With no row to select the index is -1 and the boxes are empty.
    EXPECT_EQ(editor.table().selected(), -1);
    EXPECT_TRUE(box(editor, 0)->text().isEmpty());
    editor.validate();
    // Validating writes the lone comma again, so an empty outline does not count as modified.
    EXPECT_EQ(project.Zones[0].Outline, ",");
    EXPECT_FALSE(editor.outlineModified());
}

TEST_F(OutlineEditor, OutlineWithEmptyItemsOpensWithoutThemAndCancelKeepsItsText) {
    // A project or zone file may hold empty items; the editor reads past them,
    // "Annuler" leaves the stored text as it was, and "Valider" stores the
    // outline shown.
    const struct {
        const char* stored;
        bool validate;
        const char* after;
    } cases[] = {
        {"10,20,130,20,130,100,10,20,", false, "10,20,130,20,130,100,10,20,"},
        {"10,20,,,130,20,130,100,10,20", false, "10,20,,,130,20,130,100,10,20"},
        {"10,20,,,130,20,130,100,10,20", true, "10,20,130,20,130,100,10,20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        project.Zones[0].Outline = QString::fromLatin1(c.stored);
        Points opened;
        // EditZoneOutline blocks until its window closes, so the steps are queued first and run
        // inside it.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<CT_Tracage*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            opened = editor->table().vertices();
            editor->arrow(OutlineDirection::Down); // an edit that "Annuler" takes back
            // Up undoes the Down before it, so "Valider" is pressed on the points as they were
            // opened.
            if (c.validate) editor->arrow(OutlineDirection::Up);
            button(*editor, c.validate ? "Valider" : "Annuler")->click();
        });
        // False even for the validated case: the points are the same, although the stored text has
        // lost its empty items.
        EXPECT_FALSE(EditZoneOutline(project, 0, &canvas, nullptr));
        EXPECT_EQ(opened, (Points{{10, 20}, {130, 20}, {130, 100}}));
        EXPECT_EQ(project.Zones[0].Outline, QString::fromLatin1(c.after));
        EXPECT_EQ(project.TraceX, (QStringList{"10", "130", "130"}));
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OutlineEditor, OutlineThatCannotBeReadIsToldAndKeptUntouched) {
    // Three ways to be unreadable: an odd count of numbers, an empty item that leaves an odd count
    // once it is dropped, and a number beyond the 32-bit limit of 2147483647.
    for (const char* stored : {"10,20,30", "10,,20,30", "99999999999,1,2,3,10,20"}) {
        SCOPED_TRACE(stored);
        messages.messages.clear();
        project.Zones[0].Outline = QString::fromLatin1(stored);
        project.Saved = true;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            // No window is expected. If one did open, it would be noted and closed here, so the
            // test would fail instead of hanging.
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown = true;
                w->close();
            }
        });
        EXPECT_FALSE(EditZoneOutline(project, 0, &canvas, nullptr));
        // The call above returns without running an event loop, so the queued step may still be
        // waiting. It has to run now, while the local flag it refers to exists.
        QApplication::processEvents();
        EXPECT_FALSE(shown);
        EXPECT_EQ(project.Zones[0].Outline, QString::fromLatin1(stored));
        EXPECT_TRUE(project.Saved);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(
            messages.messages[0].prompt.startsWith("Le contour de cette zone ne peut pas être ouvert"));
        EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation);
    }
}

TEST_F(OutlineEditor, ATraceCutShortIsToldBeforeTheQuestionAndTheTraceIsBroughtIntoView) {
    // Down one side of a one-pixel line, and no way back up the other side:
    // the follower gives up on the figure.
    writeZonePicture(QStringLiteral("toit.png"), QRect(100, 10, 1, 130));
    CT_Tracage editor(project, 0, &canvas);
    // The editor opens on the zone's outline shown on the canvas.
    ASSERT_EQ(canvas.shown.size(), 1u);
    EXPECT_EQ(canvas.shown[0], QRect(QPoint(10, 20), QPoint(130, 100)));
    // Emptied so that the next entry can come only from the trace.
    canvas.shown.clear();
    // Two boxes are expected in this order: the notice, which takes OK, and then the question,
    // answered with No.
    messages.answers = {vellumo::shell::AnswerOk, vellumo::shell::AnswerNo};
    editor.startAutoTrace();
    waitForTrace(editor);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].prompt, "Tracé incomplet\u00A0: figure trop complexe.\r\n"
                                           "Seule la partie déjà tracée vous est proposée\u00A0; essayez "
                                           "ensuite un réglage différent.");
    EXPECT_EQ(messages.messages[0].title, "Traçage de la zone");
    EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation);
    EXPECT_EQ(messages.messages[1].title, "Vellumo - Traçage automatique");
    // Before the question, the red trace was brought into view: it runs
    // down beside the line.
    ASSERT_EQ(canvas.shown.size(), 1u);
    const QRect shown = canvas.shown[0];
    // The allowed area is x 96 to 104 and y 5 to 144, thus 4 pixels to each side of the line and 5
    // beyond its ends.
    EXPECT_TRUE(QRect(96, 5, 9, 140).contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    // The line is 130 pixels high, so at least 100 means that most of it was followed and not just
    // a fragment.
    EXPECT_GE(shown.height(), 100);

    // A complete trace says nothing more than its question.
    writeZonePicture(QStringLiteral("toit.png"));
    messages.messages.clear();
    messages.answers = {vellumo::shell::AnswerNo};
    editor.startAutoTrace();
    waitForTrace(editor);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Vellumo - Traçage automatique");
}

TEST_F(OutlineEditor, EveryPointNumberShowsWholeInTheListWithNoBarAcrossItsFoot) {
    // An outline of twelve thousand points: five-figure numbers.
    QStringList values;
    // x runs from 10 to 189 and y from 10 to 129, inside the canvas of 200 by 150. For i = 11999
    // the point is (129,129).
    for (int i = 0; i < 12000; ++i)
        values << QString::number(10 + i % 180) << QString::number(10 + i / 100);
    values << values[0] << values[1]; // closed on its first point
    project.Zones[0].Outline = values.join(u',');
    LoadOutlineIntoTrace(project, 0);
    CT_Tracage editor(project, 0, &canvas);
    editor.show();
    QListWidget* list = editor.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // One row for each vertex; the closing pair added above is not listed.
    ASSERT_EQ(list->count(), 12000);
    list->scrollToBottom();
    // Lets the pending layout and scrolling take place before the widths are measured.
    QApplication::processEvents();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The last row has a five-figure number whether the count starts at 0 or 1, so it stands for
    // the widest text.
    const QString widest = list->item(list->count() - 1)->text();
    EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(widest)) << qPrintable(widest);
}
