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

// Marks a restore's private folder while the archive's files are copied into
// workFolder; ClearRestoreMark removes the mark once every file is there.
void MarkRestoreUnfinished(const QString& scratchFolder, const QString& workFolder,
                           const QString& archiveName);
void ClearRestoreMark(const QString& scratchFolder);

// Removes the private folders of archive and restore runs whose process no
// longer runs, and only those (a folder of a running process, or of another
// name, stays). Returns, for each restore that was stopped while it copied,
// the French text that tells the author.
QStringList RemoveLeftovers();

// The folders where the start-up looks for the temporaries of writes killed
// half-way: the settings and temporary folders, and each module's last
// project folder and working folder with its sub-folders.
QStringList UnfinishedWriteFolders();

// The start-up house-keeping: lets large pictures load, removes the
// temporaries of killed writes and the leftovers, and tells the author of
// each unfinished restore.
void StartupHousekeeping();

// Called at named steps of the archive and restore runs ("archive-packing",
// "restore-copying"): does nothing unless a test set a hook, so a test can
// stop a process at a known state.
void ReachStep(const QString& step);

namespace testing {
void SetStepHook(std::function<void(const QString& step)> hook);
} // namespace testing

} // namespace vellumo::shell
