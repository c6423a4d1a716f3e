#pragma once
// Earlier states of a project kept in its working folder's bak folder: the
// dated copies of the project file and the full archives. Their names, their
// list as the restore window shows it, and the rules of restoring, deleting
// and purging them, for either module. The restore window only wires these.

#include "shell/backuparchive.h"
#include "shell/heldfolder.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vellumo::shell {

class ProjectFileGate;

// Extensions of the full archives of the presentation and exercise modules.
inline const QString kPresentationArchiveExtension = QStringLiteral("vzb");
inline const QString kExerciseArchiveExtension = QStringLiteral("vzd");

// "_yy_mm_dd_hh_mm_ss": the 18 characters that date a version.
QString VersionStamp(const QDateTime& when);
// The name of the dated copy of a project file: the stamp goes before the
// file's last extension, whatever its letter case ("Cours.VPB" gives
// "Cours_26_12_13_14_05_09.VPB").
QString BackupVersionName(const QString& projectFileName, const QDateTime& when);
// The name of a full archive: the project file name without its extension,
// the stamp, "." and the archive extension ("Demo.vpb" gives
// "Demo_24_03_15_14_05_09.vzb").
QString BackupArchiveName(const QString& projectFileName, const QString& archiveExtension,
                          const QDateTime& when);

// Makes the full archive of a project from its files: kept in workFolder's
// bak under BackupArchiveName(projectName, archiveExtension, when). A
// project without a file name or a working folder gets none, silently; a
// failure is told to the author (message boxes centred on frame). Only
// files lying in workFolder itself are archived, never one reached through a
// link, and only those the project's gate lets be read
// (ProjectFileGate::readable); nothing at all when the working folder is not
// the project's own (a closed gate's never is). A file that is there but is
// not an ordinary file (never opened), a link, or a picture or media file
// that does not hold what its name says, is left out, and the author is
// told which and why once the archive is made (ArchiveResult::leftOut).
// When the system refuses to open one more file, no archive is made and the
// author is told why in plain words.
ArchiveResult MakeProjectArchive(const ProjectFileGate& gate, const std::vector<BackupFile>& files,
                                 const QString& workFolder, const QString& projectName,
                                 const QString& archiveExtension, const QDateTime& when,
                                 const QRect& frame = {});

struct BackupVersion {
    QString fileName; // in the bak folder
    QString text;     // "Version du dd/mm/yy hh:mm:ss  complète" or "...  paramètres"
    bool archive = false;
};

struct BackupVersionList {
    QString caption;                     // "Projet : " + base name in lower case
    QString folder;                      // the bak folder, with a trailing separator
    std::vector<BackupVersion> versions; // by file name, so oldest first
    HeldFolder held;                     // the bak folder listed, held: deletes act in it only
};

// The versions of the project file projectFileName kept in bak, the held
// bak folder: files of that folder (no link, no hidden file) whose name is
// the project's base name (any letter case) followed by 18 characters and
// the project's extension, "vzb" or "vzd".
BackupVersionList ListBackupVersions(const HeldFolder& bak, const QString& projectFileName);

// What a module gives the restore: where its project lives and how it opens
// it again. reopen is the module's OpenProject, which reopens the project
// file in place while AppState::RestoreChoice is set, shows RestoredMessage
// and empties RestoreChoice.
struct RestoreModule {
    int module = 0; // 1 presentation, 2 exercise (AppState::ActiveModule)
    QString workFolder;
    QString projectPath; // folder of the project file
    QString projectName; // file name with extension
    std::function<void()> reopen;
    // Offers to save the open project's unsaved changes before a version
    // replaces them: false (the author cancelled, or the save failed) keeps
    // the project and the restore window as they are. Unset: nothing to ask.
    std::function<bool()> keepChanges;
    // What a full backup of this project can hold: the files besides the
    // project file that it keeps at the top of the working folder, and its
    // largest number of members.
    QStringList topFiles;
    int maxArchiveMembers = 0;
    // The module's clock, the one its saves date their copies by (unset:
    // the system clock).
    std::function<QDateTime()> clock;
    // The working folder is the project's own (its gate says so). Unset,
    // the restore writes nothing there, not even the dated copy of the file.
    bool ownWorkFolder = false;
    // What the author decided is recorded for the project file as it is now
    // (its gate inherited it): it follows the version put back, a file this
    // program wrote; otherwise it is forgotten.
    bool recordsFollow = false;
    // The working folder as the project's gate holds it
    // (ProjectFileGate::heldWorkFolder): every list, write and delete of the
    // restore acts in it. Unset, nothing is listed nor restored, and the
    // author is told why: it is never looked for by its name.
    HeldFolder work;
    // The folder of the project file as the gate holds it
    // (ProjectFileGate::heldProjectFolder) and the path its records are
    // kept under (projectFileKey): the project file is kept, written and
    // identified there. Unset, nothing is restored, and the author is told
    // why: it is never found by its name.
    HeldFolder project;
    QString projectKey;

    // The restore window is offered only for a project with both.
    bool canRestore() const { return !workFolder.isEmpty() && !projectName.isEmpty(); }
    QString bakFolder() const { return workFolder + QStringLiteral("/bak"); }
    QString projectFile() const { return projectPath + u'/' + projectName; }
};

// "Le projet <name without its module extension>\r\na été restauré dans sa
// <RestoreVersionText>", shown by a module's OpenProject after a restore.
QString RestoredMessage(const QString& projectFileName, const QString& moduleExtension);

// Why no version is restored in a working folder that is not the project's
// own.
QString ForeignWorkFolderRestoreText(const QString& workFolder);
// Tells the author ForeignWorkFolderRestoreText and returns true when
// module's working folder is not the project's own; false otherwise.
bool RefuseRestoreInForeignWorkFolder(const RestoreModule& module);
// The versions the restore offers for module, listed only in a working
// folder of the project's own, in its bak held from the held working folder;
// elsewhere, or when bak is a link or a file, nothing is listed, the author
// is told why (RefuseRestoreInForeignWorkFolder, NotARealFolderText) and the
// result is empty.
std::optional<BackupVersionList> RestorableVersions(const RestoreModule& module);

// Puts a version back: a dated copy of the project file over the project
// file, an archive over the working folder. The project file as it stands is
// first kept in bak under its dated name (KeepDatedCopy), a name no other
// copy has, so the last saved state is never lost, even when a save made its
// own copy in the same second. An archive lands whole or not at all, and
// writes only the project's own files. On success RestoreChoice and RestoreVersionText are set and the
// module reopens its project; on failure the author is told why, nothing of
// the project is changed and RestoreChoice is empty. Returns the success.
bool RestoreVersion(const RestoreModule& module, const BackupVersion& version,
                    const QDateTime& now = QDateTime::currentDateTime());

// Deletes these versions from bak, the held bak folder they were listed in
// (a link among them itself, never where it leads); returns the names
// deleted.
QStringList RemoveBackupVersions(const HeldFolder& bak, const QStringList& fileNames);

} // namespace vellumo::shell
