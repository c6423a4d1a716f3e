/*
 * Turns the choices of the page parameters dialog into project fields and into files in the
 * working folder. The folder comes first, because a reference picture is refused without one;
 * pictures are then taken through the project's FileGate and copied into the folder's img. The
 * choosing functions change the project at once and clear the shared flag ParametersSaved, so a
 * caller that wants to cancel takes a ParameterSnapshot beforehand and restores it.
 * ApplyParameters ends the sequence: it measures the picture again, copies the background,
 * compares with the snapshot and saves when that flag is still cleared.
 */
#include "presentation/project/pageparameters.h"

#include "presentation/project/measureimagefile.h"
#include "presentation/project/testconditions.h"
#include "presentation/project/workimage.h"

#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace vellumo::presentation {

namespace {

// ResetProject reads ImgPath and ImgFilter back from a section of this same name, so the two
// spellings must stay equal.
const QString kModule1 = QStringLiteral("Module1");
const QString kCrLf = QStringLiteral("\r\n");

QString inFolder(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}
QString imgFolder(const QString& work) {
    return inFolder(work, QStringLiteral("img"));
}

// The 24 fields in snapshot order.
std::array<QString PresentationProject::*, kParameterSnapshotSize> snapshotFields() {
    using P = PresentationProject;
    // Taking and restoring a snapshot both index this list, so its order is the meaning of each
    // snapshot position. The count must equal kParameterSnapshotSize: one initialiser too many
    // does not compile, while one too few leaves a null member pointer that the loops would
    // dereference. LargeurBulle and ZoneTexte are not in it, which is why ApplyParameters compares
    // them separately.
    return {&P::OrigImageFile, &P::OrigBackgroundImage, &P::strFolderName,      &P::PageWeb,
            &P::strTitre,      &P::strContent,          &P::strAffiche,         &P::ImageFile,
            &P::ValLargeur,    &P::ValHauteur,          &P::strBackgroundImage, &P::PictureFond,
            &P::BaloonSize,    &P::BaloonTextColor,     &P::FonBulle,           &P::BaloonBold,
            &P::BaloonItalic,  &P::BaloonUnderlined,    &P::TitelPlacement,     &P::TitelSize,
            &P::TitelColor,    &P::TitelBold,           &P::TitelItalic,        &P::TitelUnderline};
}

// The filter is written after a reference picture was chosen, when ImgFilter has just been set;
// the choice of a folder passes false and leaves the stored filter alone.
void writeKeys(const PresentationProject& p, bool withFilter) {
    shell::WriteIni(kModule1, QStringLiteral("FolderName"), p.strFolderName);
    shell::WriteIni(kModule1, QStringLiteral("ProjectPath"), p.ProjectPath);
    shell::WriteIni(kModule1, QStringLiteral("ProjectName"), p.ProjectName);
    shell::WriteIni(kModule1, QStringLiteral("ImgPath"), p.ImgPath);
    if (withFilter) shell::WriteIni(kModule1, QStringLiteral("ImgFilter"), p.ImgFilter);
}

void report(const QString& text) {
    shell::ShowMessage(text, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle);
}

// Builds a four-line message, with the source on the second line and the destination on the last,
// whatever the length of the paths.
QString copyFailure(const QString& from, const QString& to) {
    return QStringLiteral("Impossible de copier le fichier") + kCrLf + from + kCrLf + QStringLiteral("vers") +
           kCrLf + to;
}

} // namespace

// Copies the texts themselves, so later edits of the project do not reach a snapshot already
// taken.
ParameterSnapshot SnapshotParameters(const PresentationProject& project) {
    ParameterSnapshot snapshot;
    const auto fields = snapshotFields();
    for (int i = 0; i < kParameterSnapshotSize; ++i)
        snapshot[i] = project.*fields[i];
    return snapshot;
}

// Puts back the snapshot fields and nothing else: ProjectPath, ProjectName, ImgPath, ImgFilter and
// files already copied stay as the choices left them.
void RestoreParameters(PresentationProject& project, const ParameterSnapshot& snapshot) {
    const auto fields = snapshotFields();
    for (int i = 0; i < kParameterSnapshotSize; ++i)
        project.*fields[i] = snapshot[i];
    // Of the snapshot fields, strFolderName is the one that writeKeys stores in the settings as
    // soon as a folder is chosen. Without this write a cancelled dialog would leave the abandoned
    // folder there.
    shell::WriteIni(kModule1, QStringLiteral("FolderName"), project.strFolderName);
}

// Compares the 24 texts exactly, so "14" and "014" count as a change.
bool ParametersUnchanged(const PresentationProject& project, const ParameterSnapshot& snapshot) {
    return SnapshotParameters(project) == snapshot;
}

// Captions are matched letter for letter, accent included. An unknown caption gives nullopt rather
// than a default, so the caller can tell it from a valid placement.
std::optional<QString> TitlePlacementValue(const QString& caption) {
    if (caption == QStringLiteral("gauche")) return QStringLiteral("left");
    if (caption == QStringLiteral("centré")) return QStringLiteral("center");
    if (caption == QStringLiteral("droite")) return QStringLiteral("right");
    return std::nullopt;
}

// The inverse of TitlePlacementValue; a value outside the three gives an empty caption.
QString TitlePlacementCaption(const QString& value) {
    if (value == QStringLiteral("left")) return QStringLiteral("gauche");
    if (value == QStringLiteral("center")) return QStringLiteral("centré");
    if (value == QStringLiteral("right")) return QStringLiteral("droite");
    return {};
}

// Returns an error message, or an empty text when there is nothing to report. That includes the
// case without a working folder, where PageWeb is left untouched.
QString SetPageName(PresentationProject& project, const QString& typed) {
    if (project.strFolderName.isEmpty()) return {};
    QString name = shell::BareFileName(typed);
    if (name == QStringLiteral("..")) name.clear();
    // Cuts at the first dot, unlike WorkImageName, which cuts at the last. Typing "carte.v2.html"
    // gives "carte", and the page becomes "carte.htm" in the working folder.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    // The check sees the name after the cut, so characters behind the first dot cannot cause a
    // refusal. On an error PageWeb keeps its former value.
    if (QString error = shell::UnstorableNameError(QStringLiteral("Le nom de la page Web"), name);
        !error.isEmpty())
        return error;
    project.PageWeb = inFolder(project.strFolderName, name + QStringLiteral(".htm"));
    return {};
}

QString PageNameOf(const QString& pageWeb) {
    return shell::BareFileName(pageWeb);
}

// Replaces the last extension: "plan.v2.jpg" gives "plan.v2.bmp" and "plan" gives "plan.bmp", as
// long as StorableFileName keeps the name. "plan.jpg" and "plan.png" therefore share one work
// image name. RemoveUnusedWorkImage relies on the ".bmp" ending made here.
QString WorkImageName(const QString& referencePath) {
    const QString name = shell::StorableFileName(shell::BareFileName(referencePath));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".bmp");
}

// The prefix keeps the copy of the original apart from the work image in the same img folder. For
// a reference "plan.bmp" the copy is "orig_plan.bmp" while the work image is "plan.bmp".
QString OriginalCopyName(const QString& referencePath) {
    return QStringLiteral("orig_") + shell::StorableFileName(shell::BareFileName(referencePath));
}

// Options other than 1 and 2 become the empty text, and ZoneTextOption turns an unknown text into
// 0, so 0, 1 and 2 survive the trip both ways.
QString ZoneTextValue(int option) {
    if (option == 1) return QStringLiteral("G");
    if (option == 2) return QStringLiteral("D");
    return {};
}

int ZoneTextOption(const QString& value) {
    if (value == QStringLiteral("G")) return 1;
    if (value == QStringLiteral("D")) return 2;
    return 0;
}

namespace {
const std::vector<std::pair<QString, QStringList>>& tooltipTable() {
    // Built once, on the first call, and kept until the program ends, so returning a reference is
    // sound. The order of the rows is also the order of ParameterTooltipControls.
    static const std::vector<std::pair<QString, QStringList>> table = {
        {QStringLiteral("lblstrFolderName"),
         {QStringLiteral("<c>Dossier de travail."), QStringLiteral("C'est dans ce dossier que seront créés"),
          QStringLiteral("les fichiers de votre page Web.")}},
        {QStringLiteral("cmdstrFolderName"),
         {QStringLiteral("<c>Parcourez votre disque dur pour sélectionner"),
          QStringLiteral("le dossier de travail."), QStringLiteral("C'est dans ce dossier que seront créés"),
          QStringLiteral("les fichiers de votre page Web.")}},
        {QStringLiteral("lblOrigImageFile"),
         {QStringLiteral("<c>Image de référence"),
          QStringLiteral("C'est l'image sur laquelle vous souhaitez"),
          QStringLiteral("faire apparaître des informations.")}},
        {QStringLiteral("cmdOrigImageFile"),
         {QStringLiteral("<c>Parcourez votre disque dur pour sélectionner"),
          QStringLiteral("l'image de référence"), QStringLiteral("C'est l'image sur laquelle vous souhaitez"),
          QStringLiteral("faire apparaître des informations.")}},
        {QStringLiteral("lblOrigBackgroundImage"),
         {QStringLiteral("<c>Image de fond de page"),
          QStringLiteral("C'est l'image qui se trouve en arrière-plan de votre page Web."),
          QStringLiteral("Elle est facultative. Il peut être intéressant d'en choisir une"),
          QStringLiteral("si votre image de référence présente des zones de transparence.")}},
        {QStringLiteral("cmdOrigBackgroundImage"),
         {QStringLiteral("<c>Parcourez votre disque dur pour choisir le fond de page."),
          QStringLiteral("C'est l'image qui se trouve en arrière-plan de votre page Web."),
          QStringLiteral("Elle est facultative. Il peut être intéressant d'en choisir une"),
          QStringLiteral("si l'image de référence présente des zones de transparence.")}},
        {QStringLiteral("lblPageWeb"),
         {QStringLiteral("<c>Nom sous lequel vous souhaitez enregistrer"),
          QStringLiteral("la page Web que vous allez créer."),
          QStringLiteral("Elle sera enregistrée au format html avec l'extension '.htm'")}},
        {QStringLiteral("lblstrTitre"),
         {QStringLiteral("<c>Titre qui s'affichera dans la barre haute du navigateur"),
          QStringLiteral("et dans l'onglet de visualisation de votre page Web.")}},
        {QStringLiteral("lblstrAffiche"), {QStringLiteral("<c>Titre qui s'affichera dans votre page Web")}},
    };
    return table;
}
} // namespace

// Searches the rows from the top by exact control name and joins the lines with CR LF; a control
// without a row gets an empty text.
QString ParameterTooltip(const QString& control) {
    for (const auto& [name, lines] : tooltipTable())
        if (name == control) return lines.join(kCrLf);
    return {};
}

const QStringList& ParameterTooltipControls() {
    // Derived from the tooltip table, so a row added there appears here without a second edit.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : tooltipTable())
            list << entry.first;
        return list;
    }();
    return names;
}

// Copies the files the project names and returns the relative paths that arrived; nothing here
// deletes the sources. Failed copies and files the gate refused go to separate lists because the
// caller treats them differently: a failure cancels the move, a refusal is only told. Either list
// may be null.
QStringList MoveProjectFiles(const PresentationProject& project, const QString& oldFolder,
                             const QString& newFolder, QStringList* failed, QStringList* leftBehind) {
    QStringList copied;
    // The folder the author chose, held once: its img and media are made
    // and written in only through what is held.
    const shell::HeldFolder target = shell::HeldFolder::OpenMade(shell::RealPlace(newFolder));
    auto copy = [&](const QString& relative) {
        const QString from = inFolder(oldFolder, relative);
        shell::Unopened why = shell::Unopened::None;
        const shell::OpenedFile source = project.FileGate.open(from, &why);
        // A missing source is an ordinary case, since the media loop below tries names that may
        // not exist. It counts neither as copied nor as failed.
        if (why == shell::Unopened::Missing) return;
        // The same picture may be named by several zones or texts, so a refused name is entered
        // only once.
        if (why == shell::Unopened::Refused) {
            if (leftBehind && !leftBehind->contains(relative)) *leftBehind << relative;
            return;
        }
        // The first path component picks the subfolder and the rest is the file name:
        // "img/plan.bmp" goes to "plan.bmp" in img. A source that could not be opened for another
        // reason, or a subfolder that cannot be held, ends in the failed list.
        const shell::HeldFolder into = target.sub(relative.section(QLatin1Char('/'), 0, 0), true);
        const QString name = relative.section(QLatin1Char('/'), 1);
        // img and media hold only what their names say.
        if (source && into.valid() && shell::CopyCheckedFile(*source, into.placeOf(name)))
            copied << relative;
        else if (failed)
            *failed << inFolder(newFolder, relative);
    };
    // Names come from project files: only their last component is used.
    auto img = [&](const QString& name) {
        const QString bare = shell::BareFileName(name);
        // A field without a picture gives an empty name, which would otherwise ask for the folder
        // "img/" itself.
        if (!bare.isEmpty()) copy(QStringLiteral("img/") + bare);
    };
    img(project.ImageFile);
    img(project.strBackgroundImage);
    for (const PresentationZone& zone : project.Zones) {
        img(zone.Picture);
        const QString media = shell::BareFileName(zone.Media);
        if (media.isEmpty()) continue;
        // The zone's own extension is replaced by each known media extension in turn, so files
        // sharing the stem move together. "chant.fr.mp3" has the stem "chant.fr", because only the
        // last dot counts.
        const qsizetype dot = media.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot >= 0 ? media.left(dot) : media;
        for (const QString& extension : shell::MediaExtensions())
            if (!extension.isEmpty()) copy(QStringLiteral("media/") + stem + QLatin1Char('.') + extension);
    }
    for (const QString& name : project.ListImg)
        img(name);
    return copied;
}

// Checks the name, makes the folder and carries the files over before it assigns any project
// field, so the refusals leave the project in its former folder. The new folder, and files already
// copied into it, may remain on disk after a refusal.
bool ChooseWorkFolder(PresentationProject& project, const QString& folder,
                      const ProjectIoServices& services) {
    if (folder.isEmpty()) return false;
    // Gives one spelling of the path: "C:/web/../site/" becomes "C:/site". The comparison with the
    // former folder and the project name taken from the last component both depend on there being
    // no trailing slash.
    QString chosen = QDir::cleanPath(folder);
    // The project file stores the folder: every letter of it must survive.
    if (const QString error = shell::UnstorableNameError(QStringLiteral("Le dossier de travail"), chosen);
        !error.isEmpty()) {
        report(error);
        return false;
    }
    const shell::HeldFolder made = shell::HeldFolder::OpenMade(shell::RealPlace(chosen));
    // An img entry that is already there does not stop the choice at this point, even if it could
    // not be held; the refusal is for a folder where img can neither be had nor found.
    if (!made.valid() ||
        (!made.sub(QStringLiteral("img"), true).valid() && !made.has(QStringLiteral("img")))) {
        report(QStringLiteral("Impossible de créer le dossier de travail") + kCrLf + chosen);
        return false;
    }
    const QString old = project.strFolderName;
    // The first folder of a project is not a move, as there is nothing to carry over, and neither
    // is choosing the current folder again.
    const bool moved = !old.isEmpty() && old != chosen;
    if (moved) {
        // The files are carried over first: a move that cannot copy them
        // all is told and leaves the project in its former folder.
        const QString problem =
            shell::LinkedFolderProblem(chosen, {QStringLiteral("img"), QStringLiteral("media")});
        QStringList failed, leftBehind;
        if (problem.isEmpty()) MoveProjectFiles(project, old, chosen, &failed, &leftBehind);
        if (!problem.isEmpty() || !failed.isEmpty()) {
            report(shell::WorkFolderMoveFailedText(chosen, failed, problem));
            return false;
        }
        // Reached only when no copy failed. The files the gate refused do not cancel the move, so
        // the author has to be told which ones stayed in the old folder.
        project.FileGate.tellNotCarriedOver(old, leftBehind, {});
    }
    project.strFolderName = chosen;
    project.FileGate.confirmWorkFolder(chosen);
    CreateProjectFolders(project, services);
    // The path follows a move, but an existing project name is kept. Without a name,
    // "C:/sites/jardin" gives the project the name "jardin".
    if (project.ProjectPath.isEmpty() || moved) project.ProjectPath = chosen;
    if (project.ProjectName.isEmpty()) project.ProjectName = chosen.section(QLatin1Char('/'), -1);
    writeKeys(project, false);
    if (moved) {
        shell::appState().LastProjectFolder = chosen;
        shell::appState().LastProjectFile = project.ProjectName;
    }
    // ApplyParameters reads this flag at its end and saves the project when it is false.
    shell::appState().ParametersSaved = false;
    if (PresentationEditorView* view = project.editorView()) view->refreshEditor();
    return true;
}

// Deletes the former work image unless the project still names it. Call it after ImageFile holds
// the new name: when the same picture is chosen again both names are equal, and the file just
// written is kept.
void RemoveUnusedWorkImage(const PresentationProject& project, const QString& former,
                           const shell::HeldFolder& img) {
    // Only the bitmap the project made for a reference picture.
    if (former.isEmpty() || !former.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return;
    QStringList named{shell::BareFileName(project.ImageFile),
                      shell::BareFileName(project.strBackgroundImage)};
    for (const PresentationZone& zone : project.Zones)
        named << shell::BareFileName(zone.Picture);
    for (const QString& name : project.ListImg)
        named << shell::BareFileName(name);
    // Letter case is ignored because "Plan.bmp" and "plan.bmp" can be one file on disk; an exact
    // comparison could delete a picture still shown.
    if (named.contains(former, Qt::CaseInsensitive)) return;
    // Deleted off the window's thread, in the img folder held.
    shell::RunOffThread([&](const shell::WorkProgress&) { img.remove(former); });
}

// Copies the picture into img, makes the work image from it, and only then changes the project. A
// failure before that point returns false with the project's fields as they were, though the copy
// of the original may already be in img.
bool ChooseReferencePicture(PresentationProject& project, const QString& path,
                            const ProjectIoServices& services, const WaitDisplay& wait) {
    if (path.isEmpty() || path == QStringLiteral("0")) return false;
    if (project.strFolderName.isEmpty()) {
        report(QStringLiteral("Le dossier de travail n'est pas défini."));
        return false;
    }
    // Asked before the picture is taken, so a refused working folder ends the choice before
    // anything is copied.
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenPicture,
                                               {}))
        return false;
    // Held as chosen, asked about and checked by content before anything is
    // copied into the working folder; its img is judged as the gate holds
    // it, below.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(&project.FileGate, path, {}, &problem);
    const std::unique_ptr<QFile> chosen = choice.open();
    // An empty problem means there is no message to show here, and the choice simply ends.
    if (!chosen) {
        if (!problem.isEmpty()) report(problem);
        return false;
    }
    CreateProjectFolders(project, services);
    const QString img = imgFolder(project.strFolderName);
    const QString copyPath = inFolder(img, OriginalCopyName(path));
    // Held once: the copy, the work image and the removal of the former one
    // all land in this very folder, whatever its name leads to meanwhile.
    QString refusal;
    const shell::HeldFolder held =
        project.FileGate.heldWorkSubfolder(project.strFolderName, QStringLiteral("img"), true, &refusal);
    // A refusal has its own message. A folder that is invalid without one is caught by
    // held.valid() below and reported as a failed copy.
    if (!refusal.isEmpty()) {
        report(refusal);
        return false;
    }
    // A phone's photo is megabytes written to a disk builds may saturate:
    // copied off the window's thread, which stays drawn. The work picture
    // is made from this very file, as opened for the copy.
    bool copied = false;
    // The work writes to local variables through references and copied is read straight
    // afterwards, so this relies on RunOffThread returning only when the work is done.
    shell::RunOffThread([&](const shell::WorkProgress&) {
        copied = held.valid() && held.copyIn(*chosen, OriginalCopyName(path));
    });
    if (!copied) {
        report(copyFailure(path, copyPath));
        return false;
    }
    // Told once when the copies take a name the project file can hold.
    shell::TellRenamedCopy(path, shell::StorableFileName(shell::BareFileName(path)), {});
    const QString workName = WorkImageName(path);
    if (wait.show) wait.show();
    // A phone's photo takes a while to read and write: off the window's
    // thread, which stays drawn and follows the share done. The share
    // reaches 100 only once the editor shows the new picture.
    WorkImageResult work;
    // The lambda calls wait.progress without testing it, so it is passed on only when that
    // callback is set; otherwise an empty one goes instead.
    const WorkImageProgress shown = [&wait](int percent) { wait.progress(std::min(percent, 99)); };
    shell::RunOffThread(
        [&](const shell::WorkProgress& report) {
            // Here report is the progress callback given to the lambda, which hides the message
            // function of the same name.
            work = MakeWorkImage(*chosen, path, held.placeOf(workName), report);
        },
        wait.progress ? shown : WorkImageProgress());
    // The wait panel goes before the message box appears, so the two are not on screen together.
    if (!work.ok && wait.hide) wait.hide();
    if (!work.ok) {
        report(work.error.isEmpty() ? QStringLiteral("Fichier image") + kCrLf + path + kCrLf +
                                          QStringLiteral(" invalide ou corrompu !")
                                    : work.error);
        return false;
    }
    // Must be read before ImageFile is replaced below, or the former bitmap could no longer be
    // found for removal.
    const QString formerWork = shell::BareFileName(project.ImageFile);
    // From here on nothing can fail the choice, so the gate is told of the picture and the project
    // fields change together.
    project.FileGate.choose(choice);
    project.OrigImageFile = shell::ChosenFileSource(choice, copyPath);
    project.ImageFile = workName;
    project.WorkImageReady = true;
    RemoveUnusedWorkImage(project, formerWork, held);
    // Measured from the file held, never from its name.
    const QSize size = shell::MeasurePictureFile(*chosen, path);
    // These are snapshot fields, and ApplyParameters measures them again from OrigImageFile.
    project.ValLargeur = QString::number(size.width());
    project.ValHauteur = QString::number(size.height());
    project.ImgPath = shell::GetParentFolder(path);
    project.ImgFilter = shell::GetFileExtension(path);
    // Each settings write waits for the disk, which the bitmap just written
    // keeps busy: off the window's thread, which stays drawn.
    shell::RunOffThread([&](const shell::WorkProgress&) { writeKeys(project, true); });
    shell::appState().ParametersSaved = false;
    // The panel stays until the editor shows the new picture.
    if (PresentationEditorView* view = project.editorView()) {
        // The view receives the image just made before it is asked to redraw.
        view->workImageMade(work.image);
        view->refreshEditor();
    }
    if (wait.progress) wait.progress(100);
    if (wait.hide) wait.hide();
    return true;
}

// Lists the img files that a background must not overwrite. The current background is left out, so
// a new choice of the same name may replace it once the author agrees.
QStringList ImgNamesInUse(const PresentationProject& project) {
    QStringList names{shell::BareFileName(project.ImageFile), QStringLiteral("ptrouge.gif"),
                      QStringLiteral("trans.gif"), QStringLiteral("trans.png")};
    if (!project.OrigImageFile.isEmpty()) names << OriginalCopyName(project.OrigImageFile);
    for (const PresentationZone& zone : project.Zones)
        names << shell::BareFileName(zone.Picture);
    for (const QString& name : project.ListImg)
        names << shell::BareFileName(name);
    // Zones without a picture contribute empty names, which are not files.
    names.removeAll(QString());
    return names;
}

// Without a working folder the choice is only recorded in the project; with one, the picture is
// also copied into img, and the fields change only after that copy has succeeded.
bool ChooseBackgroundPicture(PresentationProject& project, const QString& path) {
    if (path.isEmpty() || path == QStringLiteral("0")) return false;
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenPicture,
                                               {}))
        return false;
    // Held as chosen, asked about and checked by content; img is judged as
    // the gate holds it, below.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(&project.FileGate, path, {}, &problem);
    const std::unique_ptr<QFile> chosen = choice.open();
    if (!chosen) {
        if (!problem.isEmpty()) report(problem);
        return false;
    }
    // A name the project file cannot hold is replaced by a free one it can;
    // another file of the chosen name is replaced only on the author's Oui.
    // Looked at and written only in the img folder the gate holds.
    const QString img = imgFolder(project.strFolderName);
    QString refusal;
    const shell::HeldFolder held = project.strFolderName.isEmpty()
                                       ? shell::HeldFolder()
                                       : project.FileGate.heldWorkSubfolder(
                                             project.strFolderName, QStringLiteral("img"), true, &refusal);
    QString name = project.strFolderName.isEmpty() ? shell::StorableFileName(shell::BareFileName(path))
                                                   : shell::StorableCopyName(choice, held);
    QString inUseName; // the file of another part the choice was not copied over
    if (!project.strFolderName.isEmpty()) {
        if (!refusal.isEmpty() || !held.valid()) {
            report(refusal.isEmpty() ? copyFailure(path, inFolder(img, name)) : refusal);
            return false;
        }
        // The lookup ignores letter case: choosing "Fond.JPG" finds a "fond.jpg" already there.
        // Identical content then needs neither a question nor a copy, and the name on disk is
        // used.
        QString existing = held.fileAnyCase(name);
        const std::unique_ptr<QFile> there = existing.isEmpty() ? nullptr : held.openFile(existing);
        const bool same = there && shell::SameFileContent(*chosen, *there);
        // A picture another part of the project shows (the work image, a
        // zone's picture, a text's picture, the page's own markers) is never
        // given the chosen file's content: the choice takes a name of its
        // own beside it.
        const QStringList inUse = ImgNamesInUse(project);
        // Different content leads two ways. If another part of the project uses the existing file,
        // the choice gets a free name, and existing is emptied so that the used name is not put
        // back below. Otherwise the author is asked, and any answer but yes leaves the project
        // unchanged.
        if (!existing.isEmpty() && !same && inUse.contains(existing, Qt::CaseInsensitive)) {
            inUseName = existing;
            name = shell::FreeNameBesideUsed(held, name, inUse);
            existing.clear();
        } else if (!existing.isEmpty() && !same &&
                   shell::ShowMessage(
                       shell::ReplaceInFolderQuestion(QStringLiteral("Le dossier img"), existing),
                       shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle) != shell::AnswerYes) {
            return false;
        }
        // The file already there keeps its name, in whatever letter case.
        if (!existing.isEmpty()) name = existing;
        // The comparison above may have read from the chosen file, so it is rewound first; copying
        // from the current position could write a truncated picture.
        if (!same && !(chosen->seek(0) && held.copyIn(*chosen, name))) {
            report(copyFailure(path, inFolder(img, name)));
            return false;
        }
    }
    if (!inUseName.isEmpty())
        shell::ShowMessage(shell::InUseCopyNameText(QStringLiteral("Le dossier img"), inUseName, name),
                           shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle);
    shell::TellRenamedCopy(path, name, {});
    project.FileGate.choose(choice);
    project.OrigBackgroundImage =
        shell::ChosenFileSource(choice, inFolder(imgFolder(project.strFolderName), name));
    project.strBackgroundImage = name;
    shell::appState().ParametersSaved = false;
    if (PresentationEditorView* view = project.editorView()) view->refreshEditor();
    return true;
}

// Emptying both names makes ApplyParameters skip the background copy and the summary show
// "Aucune". An empty colour keeps the present one, and a picture already in img is not deleted.
void ChoosePlainBackground(PresentationProject& project, const QString& pickedColour) {
    project.OrigBackgroundImage.clear();
    project.strBackgroundImage.clear();
    if (!pickedColour.isEmpty()) project.PictureFond = pickedColour;
    shell::appState().ParametersSaved = false;
    if (PresentationEditorView* view = project.editorView()) view->refreshEditor();
}

std::vector<std::pair<QString, QString>> ParameterSummary(const PresentationProject& p) {
    const QString none = QStringLiteral("Aucune");
    // Both background rows depend on the source path, not on strBackgroundImage, the name used in
    // img.
    const bool noBackground = p.OrigBackgroundImage.isEmpty();
    return {
        {QStringLiteral("Dossier de travail :"), p.strFolderName},
        {QStringLiteral("Image originale :"), p.OrigImageFile},
        {QStringLiteral("Image de travail :"), p.ImageFile},
        {QStringLiteral("Chemin de l'image de fond : "), noBackground ? none : p.OrigBackgroundImage},
        {QStringLiteral("Image de fond : "),
         noBackground ? none : shell::BareFileName(p.OrigBackgroundImage)},
        {QStringLiteral("Fichier de la page Web :"), p.PageWeb},
        {QStringLiteral("Titre de la page Web :"), p.strTitre},
        {QStringLiteral("Titre affiché dans le navigateur :"), p.strContent},
        {QStringLiteral("Titre affiché sur la page :"), p.strAffiche},
    };
}

// Returns false only when TestConditions refuses, before anything is touched. A background that
// cannot be copied is reported, but the parameters are still applied and the result is true.
bool ApplyParameters(PresentationProject& project, const ParameterSnapshot& snapshot,
                     const QString& tooltipWidth, const QString& zoneText, const ProjectIoServices& services,
                     const WaitDisplay& wait) {
    if (!TestConditions(project)) return false;
    auto progress = [&wait](int percent) {
        if (wait.progress) wait.progress(percent);
    };
    if (wait.show) wait.show();
    progress(0);
    CreateProjectFolders(project, services);
    progress(25);
    if (PresentationEditorView* view = project.editorView()) view->workImageChanged();
    progress(50);
    // Rewrites ValLargeur and ValHauteur, which belong to the snapshot. If the picture measured
    // 800 wide then and 1024 now, the comparison below sees a change even though the author edited
    // nothing.
    CT_Declarations::MeasureImageFile(project, project.OrigImageFile);
    progress(75);
    QString copyError;
    // A background an opening was refused to copy stays out, and nothing is
    // copied into a working folder that is not the project's own.
    shell::Unopened backgroundUnread = shell::Unopened::Refused;
    const shell::OpenedFile background =
        !project.OrigBackgroundImage.isEmpty() && project.FileGate.ownWorkFolder()
            ? project.FileGate.open(project.OrigBackgroundImage, &backgroundUnread)
            : nullptr;
    // The reason starts as Refused and stays so when open is not called, which skips the copy
    // without a message if there is no background or the folder is not the project's own.
    if (backgroundUnread != shell::Unopened::Refused) {
        const QString name = shell::BareFileName(project.OrigBackgroundImage);
        const QString target = inFolder(imgFolder(project.strFolderName), name);
        // Written in img as the gate holds it: an img swapped for a link
        // meanwhile gets nothing.
        const shell::HeldFolder img =
            background
                ? project.FileGate.heldWorkSubfolder(project.strFolderName, QStringLiteral("img"), false)
                : shell::HeldFolder();
        // A background that has disappeared arrives here as a null handle and takes the failure
        // branch, leaving strBackgroundImage as it was.
        if (background && shell::CopyIntoHeldFolder(*background, img, QStringLiteral("img"), name))
            project.strBackgroundImage = name;
        else
            copyError = copyFailure(project.OrigBackgroundImage, target);
    }
    progress(100);
    if (wait.hide) wait.hide();
    if (!copyError.isEmpty()) report(copyError);
    // Has to be worked out before the next two assignments, which would make the width and zone
    // text comparisons equal.
    const bool changed = !ParametersUnchanged(project, snapshot) || project.LargeurBulle != tooltipWidth ||
                         project.ZoneTexte != zoneText;
    project.LargeurBulle = tooltipWidth;
    project.ZoneTexte = zoneText;
    project.ProjectName.clear();
    // A change must survive a cancelled save: closing the editor then still asks.
    if (changed) project.Saved = false;
    // Saving depends on the flag the choosing functions clear, not on changed: an edited title
    // alone marks the project unsaved but does not start a save here if the flag is still set.
    if (!shell::appState().ParametersSaved) SaveProject(project, 0, services);
    return true;
}

} // namespace vellumo::presentation
