/*
 * Runs one outline edit on the presentation window and deals with its outcome. RunOutlineCommand
 * wraps the editor in a canvas adapter, hands that adapter to EditZoneOutline, and afterwards may
 * start the cut-out before refreshing the window. The adapter lives only as long as the edit,
 * because the overlay it installs in the editor points back to it.
 */
#include "presentation/zonetools/ui/CT_Tracage_command.h"

#include "presentation/editor/presentationeditor.h"
#include "presentation/zonetools/ui/CT_Tracage.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace vellumo::presentation::zonetools {

namespace {

// The window's canvas as the outline editor draws on it: while an overlay
// is set, the clean reference picture covers the project's own drawings, so
// only the edited outline shows.
class EditorOutlineCanvas : public OutlineCanvas {
public:
    explicit EditorOutlineCanvas(PresentationEditor& editor) : m_editor(editor) {}
    // Removes the overlay, whose function captures this adapter and would otherwise be called
    // after it is gone.
    ~EditorOutlineCanvas() override { m_editor.setCanvasOverlay({}); }

    void setOutlineOverlay(Overlay overlay) override {
        if (!overlay) {
            m_editor.setCanvasOverlay({});
            return;
        }
        // The picture is copied at the first overlay set while a work image exists; later overlays
        // reuse that copy.
        if (m_picture.isNull() && !m_editor.workImage().isNull())
            m_picture = QPixmap::fromImage(m_editor.workImage());
        m_editor.setCanvasOverlay([this, overlay = std::move(overlay)](QPainter& painter) {
            if (!m_picture.isNull()) painter.drawPixmap(0, 0, m_picture);
            overlay(painter);
        });
    }

    QSize outlinePictureSize() const override { return m_editor.pictureSize(); }
    void bringIntoView(const QRect& area) override { m_editor.bringIntoView(area); }

private:
    PresentationEditor& m_editor;
    QPixmap m_picture;
};

} // namespace

void RunOutlineCommand(PresentationEditor& editor, QWidget* window) {
    const int zone = editor.currentZoneRow();
    PresentationProject& project = editor.project();
    if (zone < 0 || zone >= project.Zones.size()) return;
    bool modified = false;
    {
        // The inner block destroys the canvas, and so clears the overlay, before the question and
        // the refresh below.
        EditorOutlineCanvas canvas(editor);
        modified = EditZoneOutline(project, zone, &canvas, window);
    }
    if (modified) {
        const int answer = shell::ShowMessage(
            QStringLiteral("le contour de la zone a été modifié.\r\n"
                           "Vous devriez peut-être modifier l'image de cette zone.\r\n\r\n"
                           "Souhaitez-vous modifier l'image de cette zone maintenant ?"),
            shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle, editor.editorFrame());
        if (answer == shell::AnswerYes) editor.run(EditorCommand::CutOut);
    }
    // Runs whether or not the outline changed, and after any cut-out, so one refresh covers both.
    editor.refreshEditor();
}

void InstallOutlineCommand(PresentationEditor& editor, QWidget* window) {
    // The handler keeps a reference to the editor and the bare window pointer, so both must
    // outlive it.
    editor.setCommandHandler(EditorCommand::EditOutline,
                             [&editor, window] { RunOutlineCommand(editor, window); });
}

} // namespace vellumo::presentation::zonetools
