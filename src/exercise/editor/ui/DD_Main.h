#pragma once
// The exercise module's main window. PLACEHOLDER: until the exercise editor
// is built, it only loads, takes the start-up project, opens the
// introduction box and returns to the launcher as the other windows expect.

#include "shell/ui/modulewindowplaceholder.h"

namespace vellumo::exercise {

class DD_Main : public shell::ModuleWindowPlaceholder {
    Q_OBJECT
public:
    // Creating the window runs its loading; it stays hidden.
    DD_Main();
};

} // namespace vellumo::exercise
