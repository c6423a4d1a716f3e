#pragma once
// The presentation module's main window. PLACEHOLDER: until the presentation
// editor is built, it only loads, takes the start-up project, opens the
// introduction box and returns to the launcher as the other windows expect.

#include "shell/ui/modulewindowplaceholder.h"

namespace vellumo::presentation {

class CT_Main : public shell::ModuleWindowPlaceholder {
    Q_OBJECT
public:
    // Creating the window runs its loading; it stays hidden.
    CT_Main();
};

} // namespace vellumo::presentation
