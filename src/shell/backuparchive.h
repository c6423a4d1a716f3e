#pragma once
// The zip archive of a whole project, kept in the working folder's bak
// folder, and its safe extraction. Both modules use it: each gives its own
// list of files, and each restores its archives through RestoreArchive.
//
// Inside an archive every member lies under "~Vellumo_tmp/" ("img/", "media/"
// or directly there), the layout of the working folder. The tree is built in
// a fresh private folder for each archive and each restore, so nothing left
// by an interrupted run is ever packed or restored.

#include "shell/heldfolder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <QFile>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellumo::shell {

inline const QString kArchiveTreeName = QStringLiteral("~Vellumo_tmp");

// What a file of a full backup gives when its turn comes: the file opened,
// or why it is left out ("name : why", "" when it is simply not there), or
// why the whole backup stops (the system refuses to open one more file).
struct TakenFile {
    std::shared_ptr<QFile> opened;
    QString leftOut;
    QString stop;
};

// One file of a full backup: the file to copy and the folder of the tree
// that receives it ("img", "media", or "" for the top of the tree). What is
// copied is opened, the file the project's gate opened for source
// (ProjectFileGate::open): a backup never opens a name itself. Either it
// is given opened, or take opens and judges it when its turn comes, so that
// a project of many files never holds more than one open at a time.
struct BackupFile {
    QString source;
    QString folder;
    std::shared_ptr<QFile> opened;
    std::function<TakenFile()> take;
};

struct ArchiveResult {
    bool ok = false;
    QString path;        // the archive in bak when ok
    QString message;     // French, for a message box, when not ok
    QStringList leftOut; // "name : why" of each file the archive was made without
};

// Copies the files into a fresh tree, one after the other, each let go once
// copied (one not opened is skipped, one taken out is named in leftOut; a
// later file of the same name replaces an earlier one), packs every file of the
// tree into a zip archive and writes it whole as bakFolder/archiveName
// (bakFolder: the place of the bak folder held open, HeldFolder::place(),
// never made here). The tree is removed in every case. On failure no
// archive is left in bak and the result says why.
ArchiveResult MakeBackupArchive(const std::vector<BackupFile>& files, const QString& bakFolder,
                                const QString& archiveName);

struct ExtractResult {
    bool ok = false;
    QString message; // French, when not ok
    QString tree;    // the extracted "~Vellumo_tmp" folder when ok, under destination's path()
};

// What a backup of the project being restored can hold: its project file
// and the few other files a backup keeps at the top of the tree (by name,
// any letter case), and at most maxMembers members in all. Empty topFiles
// and a zero maxMembers leave that side unchecked.
struct ArchiveRules {
    QStringList topFiles;
    int maxMembers = 0;
};

// Extracts the archive into destination, an existing empty folder held,
// through the folders held only, one part at a time. Every
// member must lie under "~Vellumo_tmp/", directly or in its img or media
// folder (never in bak, where the dated versions are), be relative, hold no
// ".." and not be a symbolic link; and the disks of destination and of
// work (the working folder held, where the files go next) must have room for the sizes the
// members announce, whatever they are: a project's media file may be of any
// size. One member that breaks this refuses the whole archive before
// anything is written, and a member that yields more bytes than it
// announced is refused as soon as it does. An archive with more members
// than rules allow, a file at the top that rules do not name, two members
// of one name (as the most forgiving disk compares them: without letter
// case or accents, composed or not, nor trailing dots and blanks), a name
// holding a NUL byte, or no file at all
// (empty, or folders only: nothing to restore) is refused the same way.
// Nothing is ever written outside destination.
ExtractResult ExtractBackupArchive(const QString& archivePath, const HeldFolder& destination,
                                   const HeldFolder& work = {}, const ArchiveRules& rules = {});

// Moves every file of the extracted tree to the same place in the working
// folder (img and media made when missing), replacing a file of that name,
// each in the folders held; returns whether every file moved. A second call
// finishes what a stopped one left. With a restore's private folder as
// recordFolder, each move is recorded there (BeginLandingRecord made the
// record), before and after it, so that the next start can tell which
// files landed even when it can no longer look at them.
bool LandRestoredTree(const HeldFolder& tree, const HeldFolder& work, const QString& recordFolder = {});
// Makes the record of a landing in recordFolder, empty, before the landing
// begins: a restore stopped while landing without one was stopped by an
// older version, which kept none.
void BeginLandingRecord(const QString& recordFolder);
// What the author is told of a restore of archive into the working folder
// work, stopped while landing, when that folder has gone from its name
// since: which files landed there before the stop, as the record in
// recordFolder says, or that it cannot be known when there is no record.
QString LandingStoppedAwayText(const QString& recordFolder, const QString& archive, const QString& work);

namespace testing {
// Makes the restore's room check see this many free bytes on every disk
// (nullopt: each disk's own figure), for archives larger than a test can
// fill a disk with.
void SetFreeSpaceSeen(std::optional<quint64> bytes);
} // namespace testing

} // namespace vellumo::shell
