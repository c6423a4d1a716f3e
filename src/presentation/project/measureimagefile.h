#pragma once
// The presentation's measuring of its reference picture: the shared measure
// (which tells the author when the file cannot be read) whose result becomes
// the page's picture width and height. Only the presentation stores the
// size; other modules measure with shell::MeasurePictureFile directly, so
// their pictures never change the presentation's size.

#include "presentation/project/presentationproject.h"

#include <QSize>
#include <QString>

namespace vellumo::presentation::CT_Declarations {

// Measures the picture file, as the project's gate opens it, and writes its size into ValLargeur and
// ValHauteur as decimal texts ("0" and "0" when it cannot be read).
QSize MeasureImageFile(PresentationProject& project, const QString& path);

} // namespace vellumo::presentation::CT_Declarations
