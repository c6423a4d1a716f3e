#pragma once
// What a run that was killed half-way leaves behind, and its removal at the
// next start. The archive and restore runs work in private folders of the
// temporary folder named after their process ("archive-<pid>-XXXXXX",
// "restore-<pid>-XXXXXX"); a folder whose process is gone is a leftover.
// A restore marks its folder while it copies into the working folder, so the
// next start can tell the author that it did not finish.

#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::shell {

// The template of a private folder for a run of this kind ("archive",
// "restore") of this process, for QTemporaryDir.
QString ScratchFolderTemplate(const QString& kind);

// A restore is whole or nothing. It extracts the archive into a tree of its
// own beside the working folder (stage), then lands that tree by moves. Its
// mark in its private folder says where it stands: before landing, a stop
// leaves the project as it was and the next start only removes the stage;
// once landing (written whole, in one step), the next start finishes the
// moves, so the project is the restored one.
void MarkRestoreUnfinished(const QString& scratchFolder, const QString& workFolder,
                           const QString& archiveName, const QString& stage = {}, bool landing = false);
// The restore is whole, or refused: the mark says so, and still names the
// stage, which a start after a stop removes without a word.
void ClearRestoreMark(const QString& scratchFolder);

// Moves every file of the extracted tree to the same place in workFolder
// (img and media created when missing), replacing a file of that name;
// returns whether every file moved. A second call finishes what a stopped
// one left.
// The template of a restore's stage in workFolder's bak, for QTemporaryDir:
// on the working folder's disk, so landing is by moves.
QString RestoreStageTemplate(const QString& workFolder);

bool LandRestoredTree(const QString& tree, const QString& workFolder);

// After a whole restore into workFolder: the marks that stopped restores of
// that folder left are out of date and go, with their stages.
void ForgetStoppedRestores(const QString& workFolder);

// Removes the temporaries that killed processes recorded
// (platform::RemoveRecordedTemporaries), then the private folders of
// archive and restore runs whose process no longer runs, and only those (a
// folder of a running process, or of another name, stays); a restore
// stopped while landing is finished first. Returns,
// for each stopped restore, the French text that tells the author.
QStringList RemoveLeftovers();

class ProjectFileGate;
// In the working folder of a project just opened, once its gate finds it
// the project's own, the stages in bak of restores stopped once whole (no
// mark names them) go. A folder the project merely names is never listed.
void RemoveUnfinishedProjectWrites(const ProjectFileGate& gate, const QString& workFolder);

// The start-up house-keeping: lets large pictures load, removes the former
// settings groups of trust records, removes the temporaries killed
// processes recorded and the leftovers, and tells the
// author of each unfinished restore. The record store is pruned at the
// first opening of a project of the author's (ProjectFileGate::begin).
void StartupHousekeeping();

// Called at named steps of the archive and restore runs ("archive-packing",
// "restore-staged", "restore-copying"; "filled-<folder name>" when a file
// written whole there has its temporary on the disk): does nothing unless a
// test set a hook, so a test can stop a process at a known state.
void ReachStep(const QString& step);

namespace testing {
void SetStepHook(std::function<void(const QString& step)> hook);
} // namespace testing

} // namespace vellumo::shell
