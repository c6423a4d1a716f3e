#pragma once
// The fixture projects of the page tests, one per page mode, built in code
// so the golden-file tests and the browser tests' page driver use the same
// projects.

#include "presentation/project/presentationproject.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

// "infobulles" (tooltips, with media), "colonne-g", "colonne-d", "sans-zones".
QStringList PageFixtureNames();

// Fills project with the named fixture, one of these or "hostile" or "fusion"
// (made only through the project file); false for an unknown name.
bool FillPageFixture(presentation::PresentationProject& project, const QString& name);

// Files that the fixture's working folder holds in its media folder.
QSet<QString> PageFixtureMediaFiles(const QString& name);

} // namespace vellumo::testing
