#pragma once
// "Exporter les textes en RTF" of the presentation window: the save dialog,
// the document of all texts written whole, and the offer to open it.

#include "presentation/project/presentationproject.h"

class QWidget;

namespace vellumo::presentation {

// Returns whether a file was written. A file that cannot be written is
// reported and brings no question.
bool mnuExportRTF_Click(QWidget* parent, PresentationProject& project);

} // namespace vellumo::presentation
