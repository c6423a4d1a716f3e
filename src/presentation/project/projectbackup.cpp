#include "presentation/project/projectbackup.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"

namespace vellumo::presentation {

namespace {

const QString kImg = QStringLiteral("img");
const QString kMedia = QStringLiteral("media");
// Room for the pictures the texts of an earlier version held.
constexpr int kEarlierTextPictures = 500;

} // namespace

std::vector<shell::BackupFile> BackupProjectFiles(const PresentationProject& project) {
    std::vector<shell::BackupFile> files;
    const QString work = project.strFolderName;
    auto add = [&](const QString& folder, const QString& stored) {
        const QString name = shell::BareFileName(stored);
        if (name.isEmpty()) return;
        files.push_back({work + u'/' + (folder.isEmpty() ? QString() : folder + u'/') + name, folder, {}});
    };
    // The media formats there are looked for in media as the gate holds it.
    const shell::HeldFolder mediaFolder = project.FileGate.heldWorkSubfolder(work, kMedia, false);
    add(kImg, project.ImageFile);
    add(kImg, project.strBackgroundImage);
    // Only a ".vpb" file is taken: an archive restores the project file it
    // holds over the working folder's, under the same name.
    if (project.ProjectName.endsWith(QLatin1String(".vpb"), Qt::CaseInsensitive))
        add(QString(), project.ProjectName);
    for (const PresentationZone& zone : project.Zones) {
        add(kImg, zone.Picture);
        const QString media = shell::BareFileName(zone.Media);
        if (media.isEmpty()) continue;
        for (const QString& ext : shell::MediaExtensions()) {
            if (ext.isEmpty()) continue;
            const QString variant = shell::SiblingName(media, ext);
            // Whatever it is: one that is no ordinary file is told as left out.
            if (mediaFolder.has(variant)) add(kMedia, variant);
        }
    }
    for (const QString& picture : project.ListImg)
        add(kImg, picture);
    return files;
}

shell::ArchiveResult BackupProjectToTemp(const PresentationProject& project, const QDateTime& when) {
    const QRect frame = project.editorView() ? project.editorView()->editorFrame() : QRect();
    return shell::MakeProjectArchive(project.FileGate, BackupProjectFiles(project), project.strFolderName,
                                     project.ProjectName, shell::kPresentationArchiveExtension, when, frame);
}

shell::RestoreModule RestoreModuleOf(const PresentationProject& project, std::function<void()> reopen) {
    shell::RestoreModule module{
        1, project.strFolderName, project.ProjectPath, project.ProjectName, std::move(reopen), {}, {}, 0, {}};
    module.ownWorkFolder = project.FileGate.ownWorkFolder();
    module.work = project.FileGate.heldWorkFolder(project.strFolderName);
    module.recordsFollow = project.FileGate.inheritsRecords();
    module.project = project.FileGate.heldProjectFolder();
    module.projectKey = project.FileGate.projectFileKey();
    // The project file, the work picture, the background, each zone's
    // picture and every format of its medium, and the pictures of the texts
    // (an earlier version may have had more of those than now).
    const auto formats = static_cast<int>(shell::MediaExtensions().size());
    module.maxArchiveMembers =
        3 + kMaxZones * (1 + formats) + static_cast<int>(project.ListImg.size()) + kEarlierTextPictures;
    return module;
}

} // namespace vellumo::presentation
