#include "exercise/project/exercisebackup.h"

#include "exercise/project/exercisetree.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"

namespace vellumo::exercise {

std::vector<shell::BackupFile> BackupProjectFiles(const ExerciseProject& p) {
    const QString img = QStringLiteral("img");
    const QString media = QStringLiteral("media");
    std::vector<shell::BackupFile> files;
    const QString work = p.strFolderName;
    auto add = [&](const QString& folder, const QString& stored) {
        const QString name = shell::BareFileName(stored);
        if (name.isEmpty()) return;
        const QString path = work + u'/' + (folder.isEmpty() ? QString() : folder + u'/') + name;
        // A name stored in another letter case than the file's still finds it.
        const QString found = shell::FindFileAnyCase(path);
        files.push_back({found.isEmpty() ? path : found, folder});
    };
    auto addVariants = [&](const QString& stored) {
        for (const QString& variant : MediaVariantNames(stored))
            if (shell::FileExists(work + u'/' + media + u'/' + variant)) add(media, variant);
    };

    add(img, p.ImageFile);
    add(img, p.strBackgroundImage);
    // Only a ".vpd" file is taken: the restore puts the project file it
    // holds back over the working folder's, under the same name.
    if (p.ProjectName.endsWith(QLatin1String(".vpd"), Qt::CaseInsensitive)) add(QString(), p.ProjectName);
    if (!p.DocumentBouton.isEmpty()) add(QString(), p.DocumentOrigBouton);
    if (!p.AudioFile.isEmpty()) addVariants(p.AudioFile);
    for (const MobileObject& object : p.MobileObjects) {
        switch (KindOfObjectFile(object.File)) {
        case ObjectFileKind::Media:
            addVariants(object.File);
            break;
        case ObjectFileKind::Picture:
            add(img, object.File);
            break;
        case ObjectFileKind::Text:
            break;
        }
    }
    for (const FixedObject& object : p.FixedObjects) {
        if (object.Kind == QLatin1String("img"))
            add(img, object.Content);
        else if (object.Kind == QLatin1String("aud") || object.Kind == QLatin1String("vid"))
            addVariants(object.Content);
    }
    return files;
}

shell::ArchiveResult BackupProjectToTemp(const ExerciseProject& p, const QDateTime& when) {
    if (p.ProjectName.isEmpty() || p.strFolderName.isEmpty()) return {};
    const QString name =
        shell::BackupArchiveName(shell::BareFileName(p.ProjectName), shell::kExerciseArchiveExtension, when);
    shell::ArchiveResult result =
        shell::MakeBackupArchive(BackupProjectFiles(p), p.strFolderName + QStringLiteral("/bak"), name);
    if (!result.ok) {
        const QRect frame = p.editorView() ? p.editorView()->editorFrame() : QRect();
        shell::ShowMessage(result.message, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           frame);
    }
    return result;
}

shell::RestoreModule RestoreModuleOf(const ExerciseProject& p, std::function<void()> reopen) {
    return {2, p.strFolderName, p.ProjectPath, p.ProjectName, std::move(reopen)};
}

} // namespace vellumo::exercise
