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
#include <memory>

namespace vellumo::platform {
class TemporaryFolder;
class TemporariesCleanup;
} // namespace vellumo::platform

namespace vellumo::shell {

class HeldFolder;

// A folder of a run's own for as long as the run lasts: its private folder
// in the temporary folder ("archive-<pid>-XXXXXX", "restore-<pid>-XXXXXX",
// a conversion's "convert-<pid>-XXXXXX") or a restore's stage in the working folder's bak
// (".restore-<pid>-XXXXXX"). Recorded in the temporaries' journal before it
// is made, so that the next start after a kill removes it wherever it lies;
// removed whole, through the folders held, when the run lets it go.
class RunFolder {
public:
    // The run's private folder of this kind ("archive", "restore",
    // "convert").
    explicit RunFolder(const QString& kind);
    // A restore's stage in bak, held.
    explicit RunFolder(const HeldFolder& bak);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const;
    // errno of a failed making.
    int error() const;
    QString name() const;
    // The private folder by its name in the temporary folder; the stage
    // under its bak's place (HeldFolder::placeOf).
    QString path() const { return m_path; }
    // The folder made, held.
    HeldFolder held() const;
    // false: left, still recorded, for the next start (a restore that
    // could not finish landing).
    void setAutoRemove(bool remove);

private:
    std::unique_ptr<platform::TemporaryFolder> m_folder;
    QString m_path;
    int m_error = 0; // why the temporary folder could not be held
};

// A restore is whole or nothing. It extracts the archive into a tree of its
// own beside the working folder (stage), then lands that tree by moves. Its
// mark in its private folder says where it stands: before landing, a stop
// leaves the project as it was and the next start only removes the stage;
// once landing (written whole, in one step), the next start finishes the
// moves, so the project is the restored one. The mark records the working
// folder held as work by what identifies it (its device and inode), beside
// its name workFolder for the author's messages: the next start acts only in
// that very folder, never in whatever the name leads to then.
void MarkRestoreUnfinished(const QString& scratchFolder, const HeldFolder& work, const QString& workFolder,
                           const QString& archiveName, const QString& stage = {}, bool landing = false);
// The restore is whole, or refused: the mark says so, and still names the
// stage, which a start after a stop removes without a word.
void ClearRestoreMark(const QString& scratchFolder);

// After a whole restore into the working folder held as work: the marks
// that stopped restores of that very folder left are out of date and go,
// with their stages.
void ForgetStoppedRestores(const HeldFolder& work);

// Finishes each restore stopped while landing, its mark found in the
// private folder its killed process recorded, then removes the temporaries
// and run folders that killed processes recorded
// (platform::RemoveRecordedTemporaries), and only those: no folder is
// listed to find them. Returns, for each stopped restore, the French text
// that tells the author.
QStringList RemoveLeftovers();

class ProjectFileGate;
// In the working folder of a project just opened, once its gate finds it
// the project's own, the stages in bak of restores stopped once whole (no
// mark names them) go. A folder the project merely names is never listed.
void RemoveOrphanRestoreStages(const ProjectFileGate& gate, const QString& workFolder);

// The start-up house-keeping: lets large pictures load, removes the former
// settings groups of trust records, finishes or drops the restores a kill
// stopped and tells the author of each unfinished one; what a kill left is
// read on a thread of its own, the window's events answered meanwhile. The record store is
// pruned at the first opening of a project of the author's
// (ProjectFileGate::begin). The temporaries killed processes recorded go
// aside, once the splash shows (RemoveLeftoverTemporariesAside).
void StartupHousekeeping();

// Begins removing the temporaries and run folders that killed processes
// recorded (platform::RemoveRecordedTemporaries) on a thread of its own,
// which the window never waits for; stopped when the program quits, what
// it did not reach is left to the next start. Replaces one begun before.
platform::TemporariesCleanup& RemoveLeftoverTemporariesAside();

// Called at named steps of the archive and restore runs ("archive-packing",
// "restore-staged", "restore-copying"; "leftovers-read" as a start begins
// reading what stopped runs left; "filled-<folder name>" when a file
// written whole there has its temporary on the disk, "replaced-<folder
// name>" once it took the file's place): does nothing unless a test set a
// hook, so a test can stop a process at a known state.
void ReachStep(const QString& step);

namespace testing {
void SetStepHook(std::function<void(const QString& step)> hook);
} // namespace testing

} // namespace vellumo::shell
