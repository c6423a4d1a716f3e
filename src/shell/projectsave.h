#pragma once
// How a project save of either module chooses its file: what the save
// dialog proposes, when replacing an existing file needs the author's say,
// and which bak folder receives the dated copy of the file it replaces. The
// project's own file is the one it was opened from or last saved to; a
// project without one has never been saved.

#include "shell/filedialogs.h"
#include "shell/heldfolder.h"
#include "shell/scrambler.h"

#include <QDateTime>
#include <QIODevice>
#include <QRect>
#include <QString>

#include <memory>

namespace vellumo::shell {

class ProjectFileGate;

struct ProjectFileProposal {
    QString startFolder;
    QString path;
};

// The project's own file when it has one; otherwise defaultName (its file
// name part, with "." and extension added when it has no extension) in the
// first non-empty of the working folder, the project folder and the program
// folder. The last file of either module is never proposed for another
// project.
ProjectFileProposal ProposeProjectFile(const QString& ownFile, const QString& workFolder,
                                       const QString& projectFolder, const QString& programFolder,
                                       const QString& defaultName, const QString& extension);

// Writes a project file's text whole at target, scrambled, for the project
// whose gate is gate: the author's decisions are recorded for the new file
// once it is on the disk and before it replaces the one there (a full disk
// is told by the save alone), and settled once it is in place, so
// that a stop at any moment leaves at target a whole file that is the
// author's own (the former one or the new).
// ownFile: target is the project's own file as the project names it (no
// "Save as" elsewhere): it is then written in the folder the gate holds
// since the opening (heldProjectFolder), whatever the folder's name leads
// to now. Otherwise target, a file the author named with the save dialog,
// is written in its folder held once where its name leads now.
FileWriteResult SaveProjectFile(ProjectFileGate& gate, const QString& target, const QString& text,
                                bool ownFile = false);

// Whether two paths name the same file (also when it does not exist yet).
bool IsSameFile(const QString& a, const QString& b);

// path with "." + extension added unless its file name already ends with
// it (in any letter case): a name that holds a dot of its own still gets it.
QString WithProjectExtension(const QString& path, const QString& extension);

// Shows the save dialog until the author gives a file that may be written:
// the project's own file, a new name, or an existing file the author agreed
// to replace ("Oui" to the replace question; "Non" shows the dialog again on
// that name). Returns the path, or "0" when the dialog was cancelled.
QString ChooseProjectFile(const SaveDialogFunction& dialog, const QString& startFolder,
                          const QString& defaultExt, const QString& filter, const QString& title,
                          const QString& proposed, const QString& callerTag, const QString& ownFile,
                          const QRect& frame = {});

// The working folder a project file names (its line 6), read from the
// file as opened, when it is a project file of either module; "" otherwise.
QString WorkFolderNamedIn(QIODevice& projectFile);

// Where a save keeps the dated copy of the file it replaces.
struct DatedCopyPlace {
    std::shared_ptr<QFile> former; // the file replaced, opened in its folder as held (null: none there)
    HeldFolder bak;                // the bak that keeps it, held (made when missing)
    QString shown;                 // that bak as the author knows it ("": no folder to keep it in)
    QString problem;               // why bak could not be held, when known
};
// The bak folder that keeps the dated copy of target, a file the author
// named with the save dialog, before a save replaces it: the bak of the
// project's own working folder (workFolder) as its gate holds it for its
// own file (ownFile) or any file that is no project file; for another
// project's file, the bak of the working folder that file names when that
// folder lies beside the file or below it (reached without a link), so
// that the other project can still restore it. A working folder that is
// not the project's own is never written in: the copy is kept in the bak
// beside target. target is read in its folder held once where its name
// leads now, never through a link.
DatedCopyPlace DatedCopyFolder(const ProjectFileGate& gate, const QString& target, const QString& ownFile,
                               const QString& workFolder);

// What the author is told when the dated copy could not be made in bak
// (problem: the French reason when known): the project is then not saved.
// consequence: what became of the operation, "Le projet n'a pas été
// enregistré." for a save.
QString DatedCopyFailedText(const QString& bak, const QString& problem = {}, const QString& consequence = {});
// Before a save, keeps the file it replaces (place.former) in place.bak
// under its dated name for fileName, replacing a copy of that name (a save
// in the same second). Never through a bak that is a link. "" when the older
// version is kept or there is none to keep, else what the author is told:
// the project must then not be saved.
QString KeepDatedCopyIn(const DatedCopyPlace& place, const QString& fileName, const QDateTime& when,
                        const QString& consequence = {});
// The same before a save of the project's own file named fileName: the
// file the gate judged is read in the folder it holds since the opening (a link
// there is no version of the project's: nothing is kept of it) and copied
// into the bak of the held working folder (workFolder, when the project's
// own), else into the bak of the held project folder.
QString KeepOwnDatedCopy(const ProjectFileGate& gate, const QString& fileName, const QString& workFolder,
                         const QDateTime& when, const QString& consequence = {});

// Why the project's own file is not saved (or, as consequence says, not
// restored): the folder it was opened from could not be held, error being
// the errno of that opening (HeldFolder::error; 0 when unknown).
QString UnheldProjectFolderText(const QString& projectFile, int error, const QString& consequence = {});
// Whether a save to target writes the project's own file (ownFile) in the
// folder its gate holds (SaveProjectFile's ownFile).
bool SavesOwnFile(const ProjectFileGate& gate, const QString& target, const QString& ownFile);
// Before a save of the project to target, keeps the file it replaces:
// KeepOwnDatedCopy for the project's own file as its gate holds it, else
// KeepDatedCopyIn of DatedCopyFolder. The own file of a project whose
// folder its gate could not hold is not saved (UnheldProjectFolderText).
// "" when the save may go ahead, else what the author is told.
QString KeepReplacedVersion(const ProjectFileGate& gate, const QString& target, const QString& ownFile,
                            const QString& workFolder, const QDateTime& when);

} // namespace vellumo::shell
