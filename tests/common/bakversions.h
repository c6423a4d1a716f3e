#pragma once
// The versions a test's bak folder keeps, listed as the restore lists them:
// the test names the bak of its own folder by path, held where it leads now.

#include "shell/backupversions.h"
#include "shell/filegate.h"
#include "shell/paths.h"

namespace vellumo::testing {

// path: the project file's name in that bak ("<work>/bak/Demo.vpb").
inline shell::BackupVersionList BakVersions(const QString& path) {
    shell::BackupVersionList list = shell::ListBackupVersions(
        shell::HeldFolder::Open(shell::RealPlace(shell::GetParentFolder(path))), shell::GetFileName(path));
    list.folder = shell::GetParentFolder(path) + u'/';
    return list;
}

} // namespace vellumo::testing
