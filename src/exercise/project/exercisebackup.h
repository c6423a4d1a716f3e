#pragma once
// The full backup of an exercise project and what the restore window needs
// of it. The save commands call BackupProjectToTemp when the author asks for
// a full backup; "Restaurer une version antérieure" passes
// RestoreModuleOf(project, reopen) to the restore window.

#include "exercise/project/exerciseproject.h"

#include "shell/backuparchive.h"
#include "shell/backupversions.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace vellumo::exercise {

// The files of the archive: the project's files in its working folder as
// the gate holds it (HeldProjectWorkFiles), then the project file from the working folder when
// its name ends in ".vpd".
std::vector<shell::BackupFile> BackupProjectFiles(const ExerciseProject& project);

// Makes the full archive in the working folder's bak folder under its dated
// ".vzd" name. A project without a file name or working folder gets none,
// silently. A failure is told to the author; the result says whether an
// archive was made.
shell::ArchiveResult BackupProjectToTemp(const ExerciseProject& project,
                                         const QDateTime& when = QDateTime::currentDateTime());

// The exercise as the restore sees it; reopen is the module's OpenProject
// on this project.
shell::RestoreModule RestoreModuleOf(const ExerciseProject& project, std::function<void()> reopen);

} // namespace vellumo::exercise
