#include "exercise/project/exercisebackup.h"

#include "exercise/project/exercisetree.h"

#include "shell/paths.h"

namespace vellumo::exercise {

std::vector<shell::BackupFile> BackupProjectFiles(const ExerciseProject& p) {
    std::vector<shell::BackupFile> files;
    for (const WorkFile& file : ProjectWorkFiles(p, p.strFolderName))
        files.push_back({file.path, file.folder});
    // Only a ".vpd" file is taken: the restore puts the project file it
    // holds back over the working folder's, under the same name.
    const QString project = shell::BareFileName(p.ProjectName);
    if (project.endsWith(QLatin1String(".vpd"), Qt::CaseInsensitive))
        files.push_back({p.strFolderName + u'/' + project, QString()});
    return files;
}

shell::ArchiveResult BackupProjectToTemp(const ExerciseProject& p, const QDateTime& when) {
    const QRect frame = p.editorView() ? p.editorView()->editorFrame() : QRect();
    return shell::MakeProjectArchive(BackupProjectFiles(p), p.strFolderName, p.ProjectName,
                                     shell::kExerciseArchiveExtension, when, frame);
}

shell::RestoreModule RestoreModuleOf(const ExerciseProject& p, std::function<void()> reopen) {
    return {2, p.strFolderName, p.ProjectPath, p.ProjectName, std::move(reopen), {}};
}

} // namespace vellumo::exercise
