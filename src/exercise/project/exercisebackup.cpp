#include "exercise/project/exercisebackup.h"

#include "exercise/project/exercisetree.h"

#include "shell/paths.h"

#include <algorithm>

namespace vellumo::exercise {

std::vector<shell::BackupFile> BackupProjectFiles(const ExerciseProject& p) {
    std::vector<shell::BackupFile> files;
    for (const WorkFile& file : HeldProjectWorkFiles(p))
        files.push_back({file.path, file.folder, {}});
    // Only a ".vpd" file is taken: the restore puts the project file it
    // holds back over the working folder's, under the same name.
    const QString project = shell::BareFileName(p.ProjectName);
    if (project.endsWith(QLatin1String(".vpd"), Qt::CaseInsensitive))
        files.push_back({p.strFolderName + u'/' + project, QString(), {}});
    return files;
}

shell::ArchiveResult BackupProjectToTemp(const ExerciseProject& p, const QDateTime& when) {
    const QRect frame = p.editorView() ? p.editorView()->editorFrame() : QRect();
    return shell::MakeProjectArchive(p.FileGate, BackupProjectFiles(p), p.strFolderName, p.ProjectName,
                                     shell::kExerciseArchiveExtension, when, frame);
}

shell::RestoreModule RestoreModuleOf(const ExerciseProject& p, std::function<void()> reopen) {
    shell::RestoreModule module{
        2, p.strFolderName, p.ProjectPath, p.ProjectName, std::move(reopen), {}, {}, 0, {}};
    module.ownWorkFolder = p.FileGate.ownWorkFolder();
    module.work = p.FileGate.heldWorkFolder(p.strFolderName);
    module.recordsFollow = p.FileGate.inheritsRecords();
    module.project = p.FileGate.heldProjectFolder();
    module.projectKey = p.FileGate.projectFileKey();
    // The help document is the one file besides the project file that a
    // backup keeps at the top of the working folder.
    if (const QString help = shell::BareFileName(p.DocumentOrigBouton); !help.isEmpty())
        module.topFiles << help;
    // The project file, the work copy, the background, the help document,
    // every format of the soundtrack, each movable object's picture or
    // every format of its medium, and each fixed object's file.
    const auto formats = static_cast<int>(shell::MediaExtensions().size());
    module.maxArchiveMembers = 4 + formats + kMaxObjects * std::max(1, formats) + kMaxObjects;
    return module;
}

} // namespace vellumo::exercise
