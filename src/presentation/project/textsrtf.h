#pragma once
// "Exporter les textes en RTF": the names and formatted texts of all points,
// then the titles and texts of all zones, as one RTF document for reading or
// printing outside the program.

#include "presentation/project/presentationproject.h"
#include "shell/scrambler.h"

#include <QByteArray>
#include <QString>

namespace vellumo::presentation::CT_Declarations {

// Each point's name, then its text; then each zone's title, then its text.
// A name or title is a line of its own in bold Arial 10, black, left
// aligned; a text keeps its own formats, and an empty one adds nothing.
QByteArray AllTextsRtf(const PresentationProject& project);

// The file name the save dialog proposes: the page file's path without its
// extension ("C:\Demo\page.htm" gives "C:\Demo\page").
QString TextsRtfProposedName(const QString& pageWeb);

// Writes RTF bytes whole (an exported text, the document above); on failure
// the file already there stays as it was and the result says why.
shell::FileWriteResult WriteRtfFile(const QString& path, const QByteArray& rtf);

} // namespace vellumo::presentation::CT_Declarations
