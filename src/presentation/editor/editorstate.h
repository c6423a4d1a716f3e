#pragma once
// The window-free half of the editor refresh: the page defaults the refresh
// fills in, and the enabled state and captions of every command of the
// presentation window, computed from the project and the selection alone.

#include "presentation/project/presentationproject.h"

#include <QString>

namespace vellumo::presentation {

// Fills an empty page file ("page.htm"), browser title ("page"), shown title
// (the description, else "Page Web interactive") and tooltip width ("360"),
// makes the description the shown title, and puts the page file in the
// working folder when one is set.
void ApplyPageDefaults(PresentationProject& project);

// What the command states depend on.
struct EditorStateInputs {
    int zoneCount = 0;
    int currentZoneRow = -1; // current row of the zone list, -1 none
    QString currentZoneTitle;
    bool zoneSelected = false; // a zone selected for modification
    bool pointSelected = false;
    bool creatingZone = false;
    bool workFolderSet = false;
    bool workImageSet = false;  // ImageFile named
    bool importEnabled = false; // opened or saved and the page check not failed since
};

struct EditorCommandStates {
    bool exportZone = false;
    QString exportCaption; // menu caption of the zone export
    QString exportToolTip;
    bool zoneUp = false;
    bool zoneDown = false;
    bool importZone = false;
    bool restoreVersion = false;
    bool createZone = false;
    QString createZoneCaption;
    bool cancelOperation = false;
    bool editTitle = false; // zone or point selected
    bool editText = false;
    bool zoneCommands = false; // cut-out, outline, media, merge: a zone selected
};

EditorCommandStates ComputeCommandStates(const EditorStateInputs& in);

} // namespace vellumo::presentation
