#pragma once
// The presentation module's project operations: reset, the project file in
// its current and older layouts, and the zone file. Each takes the project
// it works on; the windows pass currentPresentation().

#include "presentation/project/presentationproject.h"
#include "presentation/project/zoneoutline.h"

#include "shell/scrambler.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo::presentation::CT_Declarations {

// Separators of the project and zone files.
inline const QString kItemSeparator = QStringLiteral("||");
inline const QString kTextSeparator = QString(2, QChar(0xA4)); // "¤¤"
inline const QString kFieldSeparator = QStringLiteral("\\:\\");
inline const QString kRecordSeparator = QStringLiteral("|:|");
// The older plain layout.
inline const QString kLegacyFieldSeparator = QStringLiteral(":|");
inline const QString kLegacyRecordSeparator = QStringLiteral("||");
inline const QString kLegacyGeneratorPrefix = QStringLiteral("<Généré par ");

// Lines of the current project file, header included.
inline constexpr int kProjectFileLineCount = 35;

// Gives the project the values of a new, empty project: empty tables, page
// parameters at their defaults, flags cleared and Saved set; the dialog
// memory and the drawing colours are read again from the settings file when
// it exists, an empty colour taking its default. ParametersSaved is left
// alone. A project shown in a window has its view cleared and refreshed.
void ResetProject(PresentationProject& project);

// ---- Project file

// The 35 plain lines of the project file, header included.
QStringList SaveProjectLines(const PresentationProject& project);
// The plain text of the project file: the lines joined by CR LF, none after
// the last.
QString SaveProjectText(const PresentationProject& project);
// Scrambles and writes the project file whole; on failure the file already
// there is left as it was and the result carries a French message.
shell::FileWriteResult WriteProjectFile(const PresentationProject& project, const QString& path);

// Messages of the readers.
QString NotAProjectMessage(); // "Ce fichier ne semble pas être un document <title>"
QString OtherModuleMessage(); // saved by the other module
QString SurplusRowsMessage(); // more zones or points than a presentation holds

// Reads a file of the current layout into the project. A file that is not a
// presentation project is refused with its message and leaves the project
// as it was. Otherwise the project is reset and filled; lines the file lacks
// keep their reset values, rows past the table limits are left out (one
// message says so). Sets AppState::ProjectLoaded and returns it.
bool LoadProject(PresentationProject& project, const QString& path);
// The same from the file at path as the gate judged and read it.
bool LoadProject(PresentationProject& project, const QString& path, const shell::JudgedProjectFile& judged);
// The same for the older plain layout (no point texts, no zone media, no
// pictures in texts, no tooltip width).
bool LoadLegacyProject(PresentationProject& project, const QString& path);
bool LoadLegacyProject(PresentationProject& project, const QString& path,
                       const shell::JudgedProjectFile& judged);
// True for the extensions of the current layout ("vpb", "vkb", any case).
bool IsCurrentLayoutPath(const QString& path);
// Reads with the reader that the path's extension calls for.
bool LoadProjectFile(PresentationProject& project, const QString& path);

// ---- Zones and the zone file

// The five fields joined by the field separator, empty ones included.
QString ZoneRecord(const PresentationZone& zone);
// A zone read from a file: fields 0..4 are title, outline, picture, text and
// media, missing ones stay empty, further ones are ignored. What comes from
// a file is made safe to use: file names are reduced to their last component
// and an outline that is not a list of integers separated by "," is emptied.
PresentationZone ZoneFromFields(const QStringList& fields);
// The same from a record: its text split at the field separator.
PresentationZone ParseZoneRecord(const QString& record);

// Writes one zone as a zone file (scrambled record, no header, no line end).
shell::FileWriteResult WriteZoneFile(const PresentationZone& zone, const QString& path);
// The zone of a zone file; nullopt when the file cannot be read or is empty.
std::optional<PresentationZone> ReadZoneFile(const QString& path);

struct ZoneImportResult {
    bool imported = false;
    QString message; // French, for a message box; "" when there is nothing to say
};
// Appends the zone of a zone file as a new zone and marks the project as
// changed. Refused, with a message, when the project already holds every
// zone it can; a file that cannot be read adds nothing.
ZoneImportResult ImportZoneFile(PresentationProject& project, const QString& path);

} // namespace vellumo::presentation::CT_Declarations
