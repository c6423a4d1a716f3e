#pragma once
// The fixture projects of the page tests, one per page mode, built in code
// so the golden-file tests and the browser tests' page driver use the same
// projects.

#include "presentation/project/presentationproject.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

// "infobulles" (tooltips, with media), "colonne-g", "colonne-d", "sans-zones".
QStringList PageFixtureNames();

// Fills project with the named fixture, one of these or "hostile", "fusion"
// or "noms" (made only through the project file); false for an unknown name.
bool FillPageFixture(presentation::PresentationProject& project, const QString& name);

// Files that the fixture's working folder holds in its media folder.
QSet<QString> PageFixtureMediaFiles(const QString& name);
// The bytes of one of them: a wave file whose name holds a letter beyond
// plain ASCII lasts a second, any other half a second, so that two sounds
// of folding names tell apart.
QByteArray PageFixtureMediaBytes(const QString& mediaName);

} // namespace vellumo::testing
