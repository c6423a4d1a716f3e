#include "presentation/project/projectio.h"

#include "presentation/project/ct_declarations.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/testconditions.h"
#include "presentation/project/workimage.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/heldfolder.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/programinfo.h"
#include "shell/projectsave.h"
#include "shell/scrambler.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellumo::presentation {

namespace {

const QString kModule1 = QStringLiteral("Module1");
const QString kCrLf = QStringLiteral("\r\n");

QRect frameOf(const PresentationProject& project) {
    return project.editorView() ? project.editorView()->editorFrame() : QRect();
}

QString programFolder(const ProjectIoServices& services) {
    return services.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : services.programFolder;
}

QString firstNonEmpty(std::initializer_list<QString> values) {
    for (const QString& v : values)
        if (!v.isEmpty()) return v;
    return {};
}

bool endsWithVpb(const QString& name) {
    return name.endsWith(QLatin1String("vpb"));
}

// The work image and every zone picture are in folder, an img folder as the
// gate holds it; a zone without a picture name counts as missing.
bool picturesIn(const PresentationProject& p, const shell::HeldFolder& img) {
    if (!img.valid() || p.ImageFile.isEmpty()) return false;
    if (!img.has(p.ImageFile)) return false;
    for (const PresentationZone& zone : p.Zones)
        if (zone.Picture.isEmpty() || !img.has(zone.Picture)) return false;
    return true;
}

// A file of the current layout is recognised by its content too, so that a
// project saved under another extension opens again.
// The file is read once, from the file the gate judges.
bool readProject(PresentationProject& p, const QString& path) {
    const shell::JudgedProjectFile judged = shell::ReadJudgedProjectFile(path);
    if (CT_Declarations::IsCurrentLayoutPath(path) || (judged.read && shell::IsEnvelope(judged.bytes)))
        return CT_Declarations::LoadProject(p, path, judged);
    return CT_Declarations::LoadLegacyProject(p, path, judged);
}

void rememberProjectFile(PresentationProject& p, const QString& path) {
    const QFileInfo info(path);
    p.ProjectPath = QDir::toNativeSeparators(info.absolutePath());
    p.ProjectName = info.fileName();
    p.OwnFile = info.absoluteFilePath();
    shell::AppState& state = shell::appState();
    state.LastProjectFolder = p.ProjectPath;
    state.LastProjectFile = p.ProjectName;
}

} // namespace

QString ProjectDialogFilter() {
    return QStringLiteral("Fichiers ") + shell::kProgramTitle +
           QStringLiteral(" (*.vpb)|*.vpb|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*");
}

QString ProjectDialogTitle() {
    return shell::TitleWithMajor() + QStringLiteral(" - Nom du fichier de paramètres pour ce projet");
}

QString ProjectCaption(const QString& path) {
    return shell::TitleWithMajor() + QStringLiteral("  - ") + QDir::toNativeSeparators(path);
}

bool OpenProject(PresentationProject& p, const ProjectIoServices& services) {
    shell::AppState& state = shell::appState();
    QString path;
    if (!state.RestoreChoice.isEmpty()) {
        path = shell::JoinPath(p.ProjectPath, p.ProjectName);
    } else if (!state.StartupProjectPath.isEmpty()) {
        path = state.StartupProjectPath;
        state.LastProjectFile = shell::GetFileName(path);
        state.LastProjectFolder = shell::GetParentFolder(path);
        state.StartupProjectPath.clear();
    } else {
        QString start;
        QString proposed;
        if (!state.LastProjectFolder.isEmpty() && !state.LastProjectFile.isEmpty() &&
            endsWithVpb(state.LastProjectFile)) {
            start = state.LastProjectFolder;
            proposed = state.LastProjectFile;
        } else {
            start = firstNonEmpty({p.ProjectPath, p.strFolderName, shell::DocumentsFolder()});
        }
        state.DialogStartFolder = start;
        const QString chosen = services.openDialog
                                   ? services.openDialog(start, QStringLiteral("vpb"), ProjectDialogFilter(),
                                                         ProjectDialogTitle(), proposed)
                                   : QStringLiteral("0");
        if (chosen != QLatin1String("0")) path = chosen;
    }

    bool loaded = false;
    if (path.isEmpty())
        state.ProjectLoaded = false;
    else
        loaded = readProject(p, path);

    if (loaded) {
        // The load began the gate with this file before anything of it is
        // shown: the gate of the former project, or of a window still empty
        // (which trusts what its author does), never judges this one.
        p.WorkImageReady = true;
        if (PresentationEditorView* view = p.editorView()) view->workImageChanged();
        if (p.ImgPath.isEmpty()) p.ImgPath = shell::GetParentFolder(p.OrigImageFile);
        p.ImgFilter = shell::GetFileExtension(p.OrigImageFile);
        // The name the restore message gives, before the project's own
        // file is remembered in its place.
        const QString restoredName = state.LastProjectFile;
        rememberProjectFile(p, path);
        shell::WriteIni(kModule1, QStringLiteral("FolderName"), p.strFolderName);
        shell::WriteIni(kModule1, QStringLiteral("ProjectPath"), p.ProjectPath);
        shell::WriteIni(kModule1, QStringLiteral("ProjectName"), p.ProjectName);
        shell::WriteIni(kModule1, QStringLiteral("ImgPath"), p.ImgPath);
        shell::WriteIni(kModule1, QStringLiteral("ImgFilter"), p.ImgFilter);
        if (PresentationEditorView* view = p.editorView()) view->refreshEditor();
        // The box that says the project was restored comes over a window
        // that already shows it.
        if (!state.RestoreChoice.isEmpty()) {
            if (PresentationEditorView* view = p.editorView())
                view->projectFileChanged(shell::JoinPath(p.ProjectPath, p.ProjectName));
            shell::ShowMessage(shell::RestoredMessage(restoredName, QStringLiteral("vpb")), shell::ButtonsOk,
                               shell::IconInformation, shell::kProgramTitle);
        }
        // The check may change what the project names (copies taken in).
        p.Saved = true;
        VerifyProjectFiles(p, services);
        if (PresentationEditorView* view = p.editorView())
            view->projectFileChanged(shell::JoinPath(p.ProjectPath, p.ProjectName));
    } else {
        state.StartupProjectLoading = 0;
    }
    state.RestoreChoice.clear();
    return loaded;
}

SaveResult SaveProject(PresentationProject& p, int mode, const ProjectIoServices& services) {
    SaveResult result;
    if (!TestConditions(p)) return result;
    const QString pageName = shell::GetFileName(p.PageWeb);
    if (pageName.isEmpty() || pageName == QLatin1String(".htm")) {
        shell::ShowMessage(QStringLiteral("Aucun projet en cours !"), shell::ButtonsOk,
                           shell::IconExclamation, shell::kProgramTitle, frameOf(p));
        return result;
    }
    // The proposed name follows the page file's own name, whatever dots the
    // folders above it hold.
    const QString defaultName = !p.ProjectName.isEmpty()
                                    ? p.ProjectName
                                    : QFileInfo(pageName).completeBaseName() + QStringLiteral(".vpb");

    // The project's own file, or for a project never saved its own name in
    // its own working folder: never the file of the last project, which a
    // new project would otherwise replace.
    shell::AppState& state = shell::appState();
    const shell::ProjectFileProposal proposal =
        shell::ProposeProjectFile(p.OwnFile, p.strFolderName, p.ProjectPath, shell::DocumentsFolder(),
                                  defaultName, QStringLiteral("vpb"));
    QString target = proposal.path;
    state.DialogStartFolder = proposal.startFolder;

    if (SaveAsksForName(p, mode)) {
        const QString chosen =
            shell::ChooseProjectFile(services.saveDialog, proposal.startFolder, QStringLiteral("vpb"),
                                     ProjectDialogFilter(), ProjectDialogTitle(), target,
                                     QStringLiteral(" [CT_Declarations_SaveProject]"), p.OwnFile, frameOf(p));
        if (chosen == QLatin1String("0")) {
            result.outcome = SaveOutcome::Cancelled;
            return result;
        }
        target = chosen;
    }
    result.path = target;

    auto fail = [&](const QString& message) {
        result.outcome = SaveOutcome::Failed;
        result.message = message;
        shell::ShowMessage(message, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, frameOf(p));
        return result;
    };

    // The file being replaced is kept first; without that copy nothing is
    // written. The project's own file is read and written in the folders
    // its gate holds since the opening.
    const bool ownFile = shell::SavesOwnFile(p.FileGate, target, p.OwnFile);
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    if (const QString problem =
            shell::KeepReplacedVersion(p.FileGate, target, p.OwnFile, p.strFolderName, now);
        !problem.isEmpty())
        return fail(problem);
    // A new project's decisions are recorded with its file.
    const shell::FileWriteResult written =
        shell::SaveProjectFile(p.FileGate, target, CT_Declarations::SaveProjectText(p), ownFile);
    if (!written.ok) return fail(QStringLiteral("Le projet n'a pas été enregistré.") + kCrLf + written.error);

    p.Saved = true;
    rememberProjectFile(p, target);
    if (PresentationEditorView* view = p.editorView()) view->projectFileChanged(target);
    shell::WriteIni(kModule1, QStringLiteral("FolderName"), p.strFolderName);
    shell::WriteIni(kModule1, QStringLiteral("ProjectPath"), p.ProjectPath);
    shell::WriteIni(kModule1, QStringLiteral("ProjectName"), p.ProjectName);
    state.ParametersSaved = true;
    result.outcome = SaveOutcome::Saved;
    return result;
}

bool SaveAsksForName(const PresentationProject& p, int mode) {
    return p.OwnFile.isEmpty() || mode == 0 || p.ProjectName.isEmpty() || !shell::appState().ParametersSaved;
}

void VerifyProjectFiles(PresentationProject& p, const ProjectIoServices& services) {
    shell::AppState& state = shell::appState();
    // The opening has shown this work image already.
    const QString shownWorkImage = WorkImagePath(p);
    shell::ProjectFileGate& gate = p.FileGate;
    const QString projectFolder = state.LastProjectFolder;
    // The load began the gate with the file it read: begun again, by name,
    // it would judge whatever the name leads to now and forget the answers.
    if (!gate.isOpen()) gate.begin(p.strFolderName, shell::JoinPath(projectFolder, state.LastProjectFile));
    // A work image the gate refused when the opening showed it is shown once
    // an answer below makes it the project's own.
    const bool shownReadable = p.FileGate.open(shownWorkImage) != nullptr;
    bool moved = false;
    // A working folder that is not the project's own (missing here, or
    // elsewhere than its file and never chosen here) is never created nor
    // read: the author may take the folder of the project file instead.
    const QString kImg = QStringLiteral("img");
    const bool beside = !projectFolder.isEmpty() && picturesIn(p, gate.heldProjectFolder().sub(kImg));
    // An existing working folder elsewhere, never chosen for this project
    // file: the author says whether it is this project's own; after "Non"
    // the folder of the project file is offered instead.
    const bool folderAsked = !beside && gate.askToUseWorkFolder(frameOf(p));
    // The same folder by name, or as the gate holds both.
    const bool sameFolder = QDir::cleanPath(projectFolder) == QDir::cleanPath(p.strFolderName) ||
                            gate.heldProjectFolder().isSameAs(gate.heldWorkFolder(p.strFolderName));
    if (!projectFolder.isEmpty() && !sameFolder &&
        ((!p.strFolderName.isEmpty() && !gate.ownWorkFolder()) ||
         (!picturesIn(p, gate.heldWorkSubfolder(p.strFolderName, kImg, false)) && beside))) {
        // Pictures are told missing only from a folder that may be looked
        // into: an existing folder that is not the project's own is told
        // for what it is, whatever it holds.
        const QString question = gate.workFolderMoveQuestion(
            projectFolder, beside,
            QStringLiteral("Certaines images n'ont pas été trouvées dans le dossier de travail.\r"
                           "Voulez-vous modifier ce dossier pour ") +
                projectFolder + QStringLiteral("\ret sauvegarder le fichier de travail ?"));
        // Left to its default ("Non"), the project stays as it is.
        if (shell::ShowMessage(question, shell::ButtonsYesNoDefaultNo, shell::IconExclamation,
                               shell::kProgramTitle, frameOf(p)) == shell::AnswerYes) {
            // The files the project named in its former folder are named
            // where the move found them, so that the save below names them.
            if (!p.strFolderName.isEmpty()) {
                p.PageWeb = shell::MovedPath(p.PageWeb, p.strFolderName, projectFolder);
                gate.followMovedFolder(p.OrigImageFile, p.strFolderName, projectFolder);
                gate.followMovedFolder(p.OrigBackgroundImage, p.strFolderName, projectFolder);
            }
            p.strFolderName = projectFolder;
            gate.confirmWorkFolder(projectFolder);
            moved = true;
        }
    }
    shell::WriteIni(kModule1, QStringLiteral("FolderName"), p.strFolderName);
    const bool ownWork = gate.ownWorkFolder();
    if (ownWork) CreateProjectFolders(p, services);
    if (moved) SaveProject(p, 0, services);

    // The work image and the background come again from the sources the
    // project names; a source that is not the project's own only with the
    // author's consent, and nothing through a linked img folder.
    const QString workImage = WorkImagePath(p);
    const QString imgName = shell::JoinPath(p.strFolderName, kImg);
    const QString backgroundName = shell::BareFileName(p.strBackgroundImage);
    const QString background = p.strFolderName.isEmpty() || backgroundName.isEmpty()
                                   ? QString()
                                   : shell::JoinPath(imgName, backgroundName);
    // Looked at and written in img as the gate holds it, one name under it.
    // A folder it does not hold is not looked into: a file there is missing
    // only when the gate's opening says so.
    QString imgRefusal;
    const shell::HeldFolder img =
        ownWork ? gate.heldWorkSubfolder(p.strFolderName, kImg, false, &imgRefusal) : shell::HeldFolder();
    const auto missing = [&](const shell::HeldFolder& folder, const QString& name, const QString& path) {
        if (folder.valid()) return !folder.has(name);
        shell::Unopened why = shell::Unopened::None;
        return !gate.open(path, &why) && why == shell::Unopened::Missing;
    };
    const bool makeWorkImage =
        !workImage.isEmpty() && missing(img, p.ImageFile, workImage) && !p.OrigImageFile.isEmpty();
    const bool copyBackground =
        !p.OrigBackgroundImage.isEmpty() && !background.isEmpty() && missing(img, backgroundName, background);
    // The reference picture outside is asked about while the project has no
    // copy of it in img: "Oui" copies it there and the project names the copy.
    // A copy is only ever made in a working folder of the project's own:
    // elsewhere no name the project does not give is even looked for.
    const QString referenceCopyName = OriginalCopyName(p.OrigImageFile);
    const QString referenceCopy = !ownWork || p.strFolderName.isEmpty() || p.OrigImageFile.isEmpty()
                                      ? QString()
                                      : shell::JoinPath(imgName, referenceCopyName);
    const bool copyReference = !referenceCopy.isEmpty() && missing(img, referenceCopyName, referenceCopy);
    // The files the rows named by full path whose copies the working folder
    // lacks.
    std::vector<NamedSource> namedMissing;
    const auto heldFolder = [&](const QString& sub) {
        if (!ownWork) return shell::HeldFolder();
        return sub.isEmpty() ? gate.heldWorkFolder(p.strFolderName)
                             : gate.heldWorkSubfolder(p.strFolderName, sub, false);
    };
    for (const NamedSource& named : p.NamedSources)
        if (!p.strFolderName.isEmpty() &&
            missing(heldFolder(named.folder), named.name,
                    shell::JoinPath(shell::JoinPath(p.strFolderName, named.folder), named.name)))
            namedMissing.push_back(named);
    std::vector<shell::WantedCopy> wanted;
    // Pictures of the working folder that are links to files elsewhere: the
    // project's own only after "Oui", when a copy takes the link's place.
    std::vector<shell::WantedCopy> linked;
    if (ownWork) {
        // Each file is listed by its own name: the work bitmap made from the
        // reference picture is not what the author is asked about.
        if (makeWorkImage || copyReference)
            wanted.push_back({p.OrigImageFile, shell::BareFileName(p.OrigImageFile)});
        if (copyBackground) wanted.push_back({p.OrigBackgroundImage, p.strBackgroundImage});
        for (const NamedSource& named : namedMissing)
            wanted.push_back({named.source, named.name});
        QStringList named{p.ImageFile, p.strBackgroundImage};
        for (const PresentationZone& zone : p.Zones)
            named << zone.Picture;
        named << p.ListImg;
        for (const QString& name : named) {
            const QString bare = shell::BareFileName(name);
            // Something other than a file under that name (a link): the
            // gate's question asks about it only when it leads to a file
            // that is not the project's own.
            if (bare.isEmpty() || !img.has(bare) || img.hasFile(bare)) continue;
            linked.push_back({shell::JoinPath(imgName, bare), bare});
        }
        wanted.insert(wanted.end(), linked.begin(), linked.end());
    } else if (!folderAsked) {
        // A folder that is not the project's own is read only after "Oui",
        // like any other file the project names; after "Non" to the folder
        // itself, which said that nothing of it is read, its files are not
        // asked about.
        wanted.push_back({workImage, p.ImageFile});
        wanted.push_back({background, p.strBackgroundImage});
        for (const PresentationZone& zone : p.Zones)
            if (const QString picture = shell::BareFileName(zone.Picture); !picture.isEmpty())
                wanted.push_back({shell::JoinPath(imgName, picture), picture});
    }
    gate.ask(wanted, frameOf(p));
    if (!ownWork && (makeWorkImage || copyBackground)) {
        // Nothing is made where the project points: say what is missing.
        QStringList missing;
        if (makeWorkImage) missing << p.ImageFile;
        if (copyBackground) missing << p.strBackgroundImage;
        shell::ShowMessage(shell::OutsideSourcesRefusedText(missing), shell::ButtonsOk,
                           shell::IconInformation, shell::kProgramTitle, frameOf(p));
    }
    const QString linkedImg = imgRefusal.isEmpty() ? QString() : shell::NotARealFolderText(imgName);
    if (!linkedImg.isEmpty() && (makeWorkImage || copyBackground))
        shell::ShowMessage(linkedImg, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           frameOf(p));

    bool madeHere = false;
    for (const shell::WantedCopy& link : linked) {
        // The file it leads to, as the gate opens it after "Oui"; the link
        // goes first: a copy onto it would land where it leads.
        const shell::OpenedFile target = linkedImg.isEmpty() ? gate.openAccepted(link.source) : nullptr;
        if (target && shell::FileContentMatchesName(*target, link.name) && img.remove(link.name) &&
            shell::CopyIntoHeldFolder(*target, img, kImg, link.name) && link.source == workImage)
            madeHere = true;
    }
    // A source taken in on "Oui" is copied, and the project names the copy
    // from now on (the work image is then made from it). A copy already
    // there, asked about because the work image was missing, is named when
    // it holds the source's bytes; another file of its name is kept, and
    // the copy takes a free name beside it.
    if (ownWork && !referenceCopy.isEmpty() && linkedImg.isEmpty()) {
        if (const shell::OpenedFile source = gate.openAccepted(p.OrigImageFile)) {
            QString copy = referenceCopyName;
            if (img.has(copy) && (!img.hasFile(copy) || !shell::SameFileContent(*source, img.placeOf(copy))))
                copy = shell::FreeNameBesideUsed(img, copy, {});
            if ((img.hasFile(copy) || shell::CopyIntoHeldFolder(*source, img, kImg, copy)) &&
                gate.nameCopy(p.OrigImageFile, shell::JoinPath(imgName, copy)))
                p.Saved = false;
        }
    }
    if (ownWork) {
        // The rows keep the copies' names already: once the copy is there,
        // the next save names it.
        for (const NamedSource& named : namedMissing)
            if (const shell::OpenedFile source = gate.open(named.source);
                source &&
                shell::CopyIntoHeldFolder(*source, heldFolder(named.folder), named.folder, named.name))
                p.Saved = false;
    }
    shell::Unopened referenceUnread = shell::Unopened::Refused;
    const shell::OpenedFile reference = ownWork && makeWorkImage && linkedImg.isEmpty()
                                            ? gate.open(p.OrigImageFile, &referenceUnread)
                                            : nullptr;
    if (referenceUnread != shell::Unopened::Refused) {
        PresentationEditorView* view = p.editorView();
        if (!view || !view->rebuildWorkImage()) {
            // A source that could not be opened gives no work image.
            if (reference && img.valid() && shell::BareFileName(p.ImageFile) == p.ImageFile)
                (void)MakeWorkImage(*reference, p.OrigImageFile, img.placeOf(p.ImageFile));
            p.WorkImageReady = true;
            madeHere = true;
        }
    }

    if (!p.ImageFile.isEmpty() && (p.ValLargeur.toInt() == 0 || p.ValHauteur.toInt() == 0)) {
        shell::ShowMessage(shell::PictureProblemText(gate, p.OrigImageFile), shell::ButtonsOk,
                           shell::IconCritical, shell::kProgramTitle + QStringLiteral(" [Vérification]"));
    }

    shell::Unopened backgroundUnread = shell::Unopened::Refused;
    const shell::OpenedFile backgroundSource = ownWork && copyBackground && linkedImg.isEmpty()
                                                   ? gate.open(p.OrigBackgroundImage, &backgroundUnread)
                                                   : nullptr;
    if (backgroundUnread != shell::Unopened::Refused) {
        if (!backgroundSource || !shell::CopyIntoHeldFolder(*backgroundSource, img, kImg, backgroundName)) {
            shell::ShowMessage(shell::PictureProblemText(gate, p.OrigBackgroundImage), shell::ButtonsOk,
                               shell::IconCritical, shell::kProgramTitle + QStringLiteral(" [Vérification]"));
        } else if (gate.nameCopy(p.OrigBackgroundImage, background)) {
            p.Saved = false;
        }
    }

    if (PresentationEditorView* view = p.editorView()) {
        // A large picture takes seconds to decode: it is read again only
        // when it was made here or comes from a new working folder (the
        // view's own rebuild has read it already).
        if (madeHere || WorkImagePath(p) != shownWorkImage || (!shownReadable && gate.open(shownWorkImage)))
            view->workImageChanged();
        view->refreshEditor();
    }
    shell::RemoveOrphanRestoreStages(gate, p.strFolderName);
    state.StartupProjectLoading = 0;
}

void CreateProjectFolders(const PresentationProject& p, const ProjectIoServices& services) {
    // Nothing is made in a working folder that is not the project's own.
    if (p.strFolderName.isEmpty() || !p.FileGate.ownWorkFolder()) return;
    // Made and written in only as the working folder is held: never
    // through a folder that leads elsewhere.
    const shell::HeldProjectFolders held = shell::MakeProjectFolders(p.FileGate, p.strFolderName);
    const QString program = programFolder(services);
    auto source = [&](const QString& name) {
        const QString direct = shell::JoinPath(program, name);
        return shell::FileExists(direct)
                   ? direct
                   : shell::JoinPath(shell::JoinPath(program, QStringLiteral("elements")), name);
    };
    if (held.img.valid())
        for (const char* name : {"ptrouge.gif", "trans.gif", "trans.png"})
            shell::CopyFileOver(source(QLatin1String(name)), held.img.placeOf(QLatin1String(name)));
    if (held.work.valid())
        shell::CopyFileOver(source(QStringLiteral("wz_tooltip.js")),
                            held.work.placeOf(QStringLiteral("wz_tooltip.js")));
}

} // namespace vellumo::presentation
