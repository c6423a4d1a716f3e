// The outline command of the presentation window, from the command to the
// refreshed project.

#include "presentation/zonetools/ui/CT_Tracage_command.h"

#include "presentation/editor/canvasdrawing.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/zonetools/ui/CT_Tracage.h"
#include "shell/messages.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::presentation::zonetools;

// Runs the command from the editor window through to the stored outline, and looks at the canvas
// while the outline editor is open.
TEST(OutlineCommand, EditsTheCurrentZoneOverTheCleanPicture) {
    PresentationProject project;
    project.ZLNormalColor = QStringLiteral("000000");
    project.ZLHighlightColor = QStringLiteral("00FF00");
    // An outline is a flat list of x,y pairs whose first point is repeated at the end, here a
    // triangle.
    project.Zones.append({QStringLiteral("a"), QStringLiteral("10,10,60,10,60,60,10,10"), {}, {}, {}});
    project.Zones.append(
        {QStringLiteral("b"), QStringLiteral("100,100,150,100,150,150,100,100"), {}, {}, {}});
    project.Saved = true;
    PresentationEditor editor(project);
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(QColor(200, 200, 255));
    editor.setWorkImage(picture);
    editor.setCurrentZoneRow(0);
    InstallOutlineCommand(editor, nullptr);

    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    messages.answers = {vellumo::shell::AnswerNo}; // no new zone picture now
    QImage seen;
    // run() below blocks until the outline editor closes, so this is queued beforehand and fires
    // inside that window's event loop.
    QTimer::singleShot(0, [&] {
        auto* outlineEditor = qobject_cast<CT_Tracage*>(QApplication::activeModalWidget());
        ASSERT_NE(outlineEditor, nullptr);
        // What the canvas shows: the project's drawings, then the overlays.
        seen = RenderCanvas(editor.workImage(), project);
        QPainter painter(&seen);
        editor.paintOverlays(painter);
        painter.end();
        // Moves the selected vertex, the first one, a pixel to the right: 10 becomes 11 in the
        // stored outline, both at the start and in the closing point.
        outlineEditor->arrow(OutlineDirection::Right);
        outlineEditor->validate();
    });
    editor.run(EditorCommand::EditOutline);

    ASSERT_FALSE(seen.isNull());
    EXPECT_EQ(seen.pixel(35, 10), qRgb(0, 255, 0));       // the edited outline
    // On the top edge of zone b, where the background colour shows that its outline was left out.
    EXPECT_EQ(seen.pixel(125, 100), qRgb(200, 200, 255)); // zone b is not drawn meanwhile
    EXPECT_EQ(project.Zones[0].Outline, "11,10,60,10,60,60,11,10");
    EXPECT_FALSE(project.Saved);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("le contour de la zone a été modifié."));
}
