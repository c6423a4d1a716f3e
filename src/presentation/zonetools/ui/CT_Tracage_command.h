#pragma once
// The outline command of the presentation window ("Modifier le tracé de la
// zone"): opens the outline editor on the current zone, with the canvas of
// the window showing only the reference picture and the edited outline.

class QWidget;

namespace vellumo::presentation {
class PresentationEditor;
}

namespace vellumo::presentation::zonetools {

// Runs the command once: the editor, then the offer to redo the zone
// picture when the outline changed, the unsaved mark and the refresh.
void RunOutlineCommand(PresentationEditor& editor, QWidget* window);

// Makes the window's command run RunOutlineCommand.
void InstallOutlineCommand(PresentationEditor& editor, QWidget* window);

} // namespace vellumo::presentation::zonetools
