#pragma once
// The page parameters as the parameters dialog edits them: the snapshot a
// cancel puts back, the values its controls write, the file work of its three
// "Parcourir" buttons and of its confirmation. No widgets: the dialog passes
// the author's choices in and shows what comes back.

#include "presentation/project/presentationproject.h"
#include "presentation/project/projectio.h"
#include "presentation/project/workimage.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vellumo::presentation {

// The 24 page fields a cancel restores (the zone-text mode and the tooltip
// width are taken only on confirmation, so they are not in it).
inline constexpr int kParameterSnapshotSize = 24;
using ParameterSnapshot = std::array<QString, kParameterSnapshotSize>;

ParameterSnapshot SnapshotParameters(const PresentationProject& project);
// Puts the snapshot back and writes the working folder to the settings file.
void RestoreParameters(PresentationProject& project, const ParameterSnapshot& snapshot);
// True when each of the 24 fields equals its snapshot exactly.
bool ParametersUnchanged(const PresentationProject& project, const ParameterSnapshot& snapshot);

// Ready CSS fragments of the style check boxes.
inline const QString kBoldCss = QStringLiteral("font-weight:bold;");
inline const QString kItalicCss = QStringLiteral("font-style:italic;");
inline const QString kUnderlineCss = QStringLiteral("text-decoration:underline;");
inline QString StyleValue(const QString& css, bool ticked) {
    return ticked ? css : QString();
}

// "gauche", "centré", "droite" give "left", "center", "right"; anything else nullopt.
std::optional<QString> TitlePlacementValue(const QString& caption);
// The placement caption of a stored value; "" (no choice shown) for anything
// unknown.
QString TitlePlacementCaption(const QString& value);

// The page name typed by the author: the text up to its first "." becomes
// the page file "<folder>/<name>.htm". Without a working folder PageWeb is
// left as it was. Only the name part of what is typed is kept, so a typed
// path cannot move the page out of the working folder. A name the project
// file cannot hold is refused: PageWeb stays and the French reason comes
// back ("" when taken).
QString SetPageName(PresentationProject& project, const QString& typed);
// The name shown in the page name box for a stored PageWeb: the page file's
// name with its extension ("page.htm").
QString PageNameOf(const QString& pageWeb);

// The work image's file name for a reference picture: its name with the
// extension, in any case, replaced by ".bmp" ("Photo.PNG" gives "Photo.bmp").
QString WorkImageName(const QString& referencePath);
// Deletes former, a work bitmap the project made in img (held open) for an
// earlier reference picture, when no setting of the project names it any
// more.
void RemoveUnusedWorkImage(const PresentationProject& project, const QString& former,
                           const shell::HeldFolder& img);
// The copy of the reference picture kept in the img folder.
QString OriginalCopyName(const QString& referencePath);
// The names of the pictures in the working folder's img folder that a part
// of the project other than its background uses: the work image, the
// reference picture's copy, the zones' and the texts' pictures, and the
// page's own markers.
QStringList ImgNamesInUse(const PresentationProject& project);

// The zone-text option (0 tooltip, 1 left column, 2 right column) and its value.
QString ZoneTextValue(int option);
int ZoneTextOption(const QString& value);

// Tooltip of a tab control by its name ("lblstrFolderName", ...), lines
// joined by CR LF, the first one beginning with "<c>"; "" for others.
QString ParameterTooltip(const QString& control);
// The names of the controls that have one, in the order they are set.
const QStringList& ParameterTooltipControls();

// Copies the project's files from the old working folder to the new one:
// the work image, the background, each zone's picture and every existing
// variant of its media, the pictures used in texts. The "orig_" copy, the
// project file, bak and html stay behind; the old files are kept. Every
// copy goes through the working-folder copy (no linked img or media, content
// checked). Returns the relative paths copied ("img/x.bmp", "media/y.mp3");
// failed (when given) gets the full paths of the files not copied;
// leftBehind (when given) the relative paths of those the project may not
// read (ProjectFileGate::allowed), which are neither read nor copied.
QStringList MoveProjectFiles(const PresentationProject& project, const QString& oldFolder,
                             const QString& newFolder, QStringList* failed = nullptr,
                             QStringList* leftBehind = nullptr);

// The working folder chosen with "Parcourir": folders made, project path and
// name set, settings keys written, files copied from a former folder. An
// empty choice changes nothing. False with a French message shown when the
// folder cannot be made or a file of the former folder cannot be copied
// (the project keeps its former folder).
bool ChooseWorkFolder(PresentationProject& project, const QString& folder, const ProjectIoServices& services);

// What the windows show while the page files are prepared: the waiting
// panels are shown, follow the share done (0 to 100), and are hidden again
// before anything is asked or reported. Empty members are skipped.
struct WaitDisplay {
    std::function<void()> show;
    WorkImageProgress progress;
    std::function<void()> hide;
};

// The reference picture chosen with "Parcourir": the "orig_" copy, the work
// image, its size, the picture folder and the settings keys. A picture that
// cannot be copied or converted is reported and leaves the project as it was.
bool ChooseReferencePicture(PresentationProject& project, const QString& path,
                            const ProjectIoServices& services, const WaitDisplay& wait = {});

// The background picture: copied into img under its own name, or under a
// free plain name when the project file cannot hold its name (told once).
// Another file of img under that name is replaced only on the author's Oui;
// "Non" leaves the project as it was, as does a file that cannot be copied
// (reported).
bool ChooseBackgroundPicture(PresentationProject& project, const QString& path);

// "Fond uniforme": the background picture is dropped, then the colour asked
// (an empty answer keeps the former colour).
void ChoosePlainBackground(PresentationProject& project, const QString& pickedColour);

// The summary rows (caption, value) shown before the confirmation.
std::vector<std::pair<QString, QString>> ParameterSummary(const PresentationProject& project);

// The confirmation: folders, measure, background copy, tooltip width and
// zone-text mode taken, project file name emptied; a change since the
// snapshot clears Saved (so closing the editor still asks) and a change not
// yet saved offers the save with its file dialog. False when a required
// setting is missing (TestConditions has told the author).
// The waiting display runs from the folders to the background copy and is
// hidden before the save is offered.
bool ApplyParameters(PresentationProject& project, const ParameterSnapshot& snapshot,
                     const QString& tooltipWidth, const QString& zoneText, const ProjectIoServices& services,
                     const WaitDisplay& wait = {});

} // namespace vellumo::presentation
