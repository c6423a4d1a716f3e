#pragma once
// The full backup of a presentation project and what the restore window
// needs of it. The editor's save commands call BackupProjectToTemp when the
// author asks for a full backup; "Restaurer une version antérieure" passes
// RestoreModuleOf(project, reopen) to the restore window.

#include "presentation/project/presentationproject.h"

#include "shell/backuparchive.h"
#include "shell/backupversions.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace vellumo::presentation {

// The files of the archive, in this order: the work picture, the background
// picture, the project file (from the working folder, only when its name ends
// in ".vpb"), for each zone its picture and every existing format variant of
// its media, then the pictures used in texts. Stored names are reduced to
// their last component; empty ones are left out.
std::vector<shell::BackupFile> BackupProjectFiles(const PresentationProject& project);

// Makes the full archive of the project in the working folder's bak folder
// under its dated ".vzb" name. A project without a file name or working
// folder gets none, silently. A failure is told to the author; the result
// says whether an archive was made.
shell::ArchiveResult BackupProjectToTemp(const PresentationProject& project,
                                         const QDateTime& when = QDateTime::currentDateTime());

// The presentation as the restore sees it; reopen is the module's
// OpenProject on this project.
shell::RestoreModule RestoreModuleOf(const PresentationProject& project, std::function<void()> reopen);

} // namespace vellumo::presentation
