#pragma once
// The presentation module's project operations: reset, the project file in
// its current and older layouts, and the zone file. Each takes the project
// it works on; the windows pass currentPresentation().

#include "presentation/project/presentationproject.h"

#include "shell/scrambler.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo::presentation::CT_Declarations {

// Gives the project the values of a new, empty project: empty tables, page
// parameters at their defaults, flags cleared and Saved set; the dialog
// memory and the drawing colours are read again from the settings file when
// it exists, an empty colour taking its default. ParametersSaved is left
// alone. A project shown in a window has its view cleared and refreshed.
void ResetProject(PresentationProject& project);

} // namespace vellumo::presentation::CT_Declarations
