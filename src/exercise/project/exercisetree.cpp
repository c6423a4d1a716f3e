#include "exercise/project/exercisetree.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/projectnumbers.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace vellumo::exercise {

namespace {

const QString kImg = QStringLiteral("img");
const QString kMedia = QStringLiteral("media");
const QString kCrLf = QStringLiteral("\r\n");

QString inFolder(const QString& folder, const QString& sub, const QString& name) {
    return sub.isEmpty() ? folder + u'/' + name : folder + u'/' + sub + u'/' + name;
}

// A working folder files can go into: a stored folder of another system
// ("C:\...") is a relative path here and would land in the current folder.
bool usableFolder(const QString& folder) {
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && !folder.contains(u'\\');
}

QRect messageFrame(const ExerciseProject& p) {
    const ExerciseEditorView* view = p.editorView();
    return view ? view->editorFrame() : QRect();
}

// The file stored as name in folder/sub, whatever the letter case it has on
// disk (projects carried over from a case-blind system); "" when none. Only
// a folder of the project's own is listed for it: in a folder it merely
// names, the name as given is all that is looked at.
QString findStored(const ExerciseProject& p, const QString& folder, const QString& sub, const QString& name) {
    const QString bare = shell::BareFileName(name);
    if (folder.isEmpty() || bare.isEmpty()) return {};
    QString found;
    p.FileGate.openAnyCase(inFolder(folder, sub, bare), &found);
    return found;
}

// "Missing" for a stored name: nothing to look for counts as present.
bool missingIn(const ExerciseProject& p, const QString& folder, const QString& sub, const QString& name) {
    return !shell::BareFileName(name).isEmpty() && findStored(p, folder, sub, name).isEmpty();
}

// The picture names the verification looks for in img: the reference work
// copy and the picture objects (text and media objects keep no picture).
QStringList pictureNames(const ExerciseProject& p) {
    QStringList names{p.ImageFile};
    for (const MobileObject& object : p.MobileObjects)
        if (KindOfObjectFile(object.File) == ObjectFileKind::Picture) names << object.File;
    return names;
}

bool allPicturesIn(const ExerciseProject& p, const QString& folder) {
    for (const QString& name : pictureNames(p))
        if (missingIn(p, folder, kImg, name)) return false;
    return true;
}

// A stored name whose file exists only under another letter case takes the
// name the file has: the stored name must be the name on disk.
// folder (the working folder) or its folder sub, as the gate holds it.
shell::HeldFolder heldIn(const ExerciseProject& p, const QString& folder, const QString& sub, bool make) {
    return sub.isEmpty() ? p.FileGate.heldWorkFolder(folder)
                         : p.FileGate.heldWorkSubfolder(folder, sub, make);
}

void adoptNameOnDisk(const ExerciseProject& p, const QString& folder, const QString& sub, QString& stored) {
    const QString bare = shell::BareFileName(stored);
    const shell::HeldFolder held = heldIn(p, folder, sub, false);
    if (bare.isEmpty() || held.hasFile(bare)) return;
    const QString found = held.fileAnyCase(bare);
    if (!found.isEmpty()) stored = found;
}

void adoptNamesOnDisk(ExerciseProject& p) {
    const QString work = p.strFolderName;
    adoptNameOnDisk(p, work, kImg, p.ImageFile);
    adoptNameOnDisk(p, work, kImg, p.strBackgroundImage);
    adoptNameOnDisk(p, work, kMedia, p.AudioFile);
    adoptNameOnDisk(p, work, QString(), p.DocumentOrigBouton);
    for (MobileObject& object : p.MobileObjects) {
        const ObjectFileKind kind = KindOfObjectFile(object.File);
        if (kind != ObjectFileKind::Text)
            adoptNameOnDisk(p, work, kind == ObjectFileKind::Media ? kMedia : kImg, object.File);
    }
}

// Copies source to folder/sub/name when that file is missing and the
// opening may copy it.
void copyWhenMissing(const ExerciseProject& p, const QString& source, const QString& folder,
                     const QString& sub, const QString& name) {
    const QString bare = shell::BareFileName(name);
    if (source.isEmpty() || bare.isEmpty() || !missingIn(p, folder, sub, bare)) return;
    if (!p.FileGate.ownWorkFolder()) return;
    if (const shell::OpenedFile file = p.FileGate.open(source))
        shell::CopyIntoHeldFolder(*file, heldIn(p, folder, sub, true), sub, bare);
}

// What a file holds, as far as an object's kind goes.
enum class HeldKind { Picture, Sound, Video, Other };

// Whether file begins as a sound or a video: read from its first bytes.
HeldKind heldMedia(QFile& file) {
    for (const QString& extension : shell::MediaExtensions())
        if (!extension.isEmpty() && shell::MediaContentMatches(file, extension))
            return shell::IsAudioFileName(QStringLiteral("x.") + extension) ? HeldKind::Sound
                                                                            : HeldKind::Video;
    return HeldKind::Other;
}

// What the file of an object of kind holds, when that is not of its kind
// (Other when it is, or when it holds nothing known).
HeldKind heldOtherKind(QFile& file, ObjectKind kind, const QString& name) {
    if (kind == ObjectKind::Picture) return heldMedia(file);
    // A sound or a video of its kind is never taken for a picture.
    if (shell::MediaContentMatches(file, shell::GetFileExtension(name))) return HeldKind::Other;
    return shell::CheckPictureFile(file).good() ? HeldKind::Picture : HeldKind::Other;
}

} // namespace

namespace {

// What the file of an object of kind holds when that is not of its kind,
// named name and read from source (the copy it names, or the one in the
// working folder): by its name when that is a media name of another kind,
// by what it holds when the gate opens it. Other when nothing says so.
HeldKind heldInstead(const ExerciseProject& p, ObjectKind kind, const QString& name, const QString& source) {
    if (shell::IsMediaFileName(name)) {
        const HeldKind named = shell::IsAudioFileName(name) ? HeldKind::Sound : HeldKind::Video;
        const HeldKind wanted = kind == ObjectKind::Audio   ? HeldKind::Sound
                                : kind == ObjectKind::Video ? HeldKind::Video
                                                            : HeldKind::Picture;
        if (named != wanted) return named;
    }
    if (source.isEmpty()) return HeldKind::Other;
    const shell::OpenedFile file = p.FileGate.open(source);
    return file ? heldOtherKind(*file, kind, name) : HeldKind::Other;
}

QString heldText(HeldKind held) {
    return held == HeldKind::Picture ? QStringLiteral("une image")
           : held == HeldKind::Sound ? QStringLiteral("un son")
                                     : QStringLiteral("une vidéo");
}

QString quoted(const QString& name) {
    return QStringLiteral("«\u00A0") + OnOneLine(name) + QStringLiteral("\u00A0»");
}

} // namespace

QString ObjectOfAnotherKind(const ExerciseProject& p, const MobileObject& object) {
    const ObjectKind kind = MobileObjectKind(object.File);
    if (kind == ObjectKind::Text) return {};
    const HeldKind held = heldInstead(p, kind, object.File, object.Source);
    if (held == HeldKind::Other) return {};
    const QString what = kind == ObjectKind::Picture ? QStringLiteral("l'image")
                         : kind == ObjectKind::Audio ? QStringLiteral("le son")
                                                     : QStringLiteral("la vidéo");
    const QString name = object.Name.isEmpty() ? shell::BareFileName(object.File) : object.Name;
    const QString file = QDir::toNativeSeparators(object.Source.isEmpty() ? object.File : object.Source);
    return what + u' ' + quoted(name) + QStringLiteral("\u00A0: ") + file + QStringLiteral(" est ") +
           heldText(held);
}

QString ObjectsOfAnotherKindText(const QStringList& lines) {
    return (lines.size() == 1
                ? QStringLiteral(
                      "Le fichier de cet objet n'est pas du type de l'objet\u00A0; il n'a pas été "
                      "copié dans le dossier de travail et la page Web ne montrera pas l'objet\u00A0:")
                : QStringLiteral(
                      "Les fichiers de ces objets ne sont pas du type de leur objet\u00A0; ils n'ont "
                      "pas été copiés dans le dossier de travail et la page Web ne montrera pas ces "
                      "objets\u00A0:")) +
           kCrLf + lines.join(kCrLf);
}

QString FixedObjectOfAnotherKind(const ExerciseProject& p, const FixedObject& object) {
    const ObjectKind kind = object.Kind == QLatin1String("img")   ? ObjectKind::Picture
                            : object.Kind == QLatin1String("aud") ? ObjectKind::Audio
                            : object.Kind == QLatin1String("vid") ? ObjectKind::Video
                                                                  : ObjectKind::Text;
    const QString name = shell::BareFileName(object.Content);
    if (kind == ObjectKind::Text || name.isEmpty()) return {};
    // The file it names elsewhere, else its copy in the working folder.
    QString source;
    for (const shell::WantedCopy& copy : p.FixedObjectSources)
        if (copy.name == object.Content) source = copy.source;
    const QString work = p.strFolderName;
    if (source.isEmpty() && p.FileGate.ownWorkFolder() && !work.isEmpty())
        source = shell::JoinPath(
            shell::JoinPath(work, KindOfObjectFile(name) == ObjectFileKind::Media ? kMedia : kImg), name);
    const HeldKind held = heldInstead(p, kind, name, source);
    if (held == HeldKind::Other) return {};
    const HeldKind wanted = kind == ObjectKind::Picture ? HeldKind::Picture
                            : kind == ObjectKind::Audio ? HeldKind::Sound
                                                        : HeldKind::Video;
    return QStringLiteral("l'objet fixe ") + quoted(name) + QStringLiteral(", ") + heldText(wanted) +
           QStringLiteral("\u00A0: ") + QDir::toNativeSeparators(source.isEmpty() ? name : source) +
           QStringLiteral(" est ") + heldText(held);
}

QString FixedObjectsOfAnotherKindText(const QStringList& lines) {
    return (lines.size() == 1
                ? QStringLiteral("Le fichier de cet objet fixe n'est pas du type de l'objet\u00A0; la page Web "
                                 "ne montrera pas l'objet\u00A0:")
                : QStringLiteral("Les fichiers de ces objets fixes ne sont pas du type de leur objet\u00A0; la "
                                 "page Web ne montrera pas ces objets\u00A0:")) +
           kCrLf + lines.join(kCrLf);
}

ObjectKind MobileObjectKind(const QString& file) {
    const QString e = shell::GetFileExtension(file);
    if (e == QLatin1String("mp3")) return ObjectKind::Audio;
    if (e == QLatin1String("flv") || e == QLatin1String("mp4")) return ObjectKind::Video;
    if (e == QLatin1String("htm")) return ObjectKind::Text;
    return ObjectKind::Picture;
}

QString TextSpecBody(const QString& spec) {
    static const QString endMark = QStringLiteral(".htm");
    QString body = spec;
    if (body.endsWith(endMark)) body.chop(endMark.size());
    return body;
}

QString OnOneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(breaks, QStringLiteral(" "));
}

ObjectFileKind KindOfObjectFile(const QString& file) {
    switch (MobileObjectKind(file)) {
    case ObjectKind::Text:
        return ObjectFileKind::Text;
    case ObjectKind::Audio:
    case ObjectKind::Video:
        return ObjectFileKind::Media;
    case ObjectKind::Picture:
        break;
    }
    return ObjectFileKind::Picture;
}

QStringList MediaVariantNames(const QString& file) {
    QStringList names;
    const QString bare = shell::BareFileName(file);
    if (bare.isEmpty()) return names;
    for (const QString& extension : shell::MediaExtensions())
        if (!extension.isEmpty()) names << shell::SiblingName(bare, extension);
    return names;
}

namespace {

// Each file the project stores, as add(sub, name): the reference work copy,
// the background, the help document, every variant of the soundtrack, each
// movable object's picture or media variants, the fixed objects' files.
template <typename Add> void forEachStoredFile(const ExerciseProject& p, Add add) {
    auto addVariants = [&](const QString& name) {
        for (const QString& variant : MediaVariantNames(name))
            add(kMedia, variant);
    };
    add(kImg, p.ImageFile);
    add(kImg, p.strBackgroundImage);
    // The help-document label shows the source: a document is attached.
    if (!p.DocumentBouton.isEmpty()) add(QString(), p.DocumentOrigBouton);
    if (!p.AudioFile.isEmpty()) addVariants(p.AudioFile);
    for (const MobileObject& object : p.MobileObjects) {
        switch (KindOfObjectFile(object.File)) {
        case ObjectFileKind::Media:
            addVariants(object.File);
            break;
        case ObjectFileKind::Picture:
            add(kImg, object.File);
            break;
        case ObjectFileKind::Text:
            break;
        }
    }
    // The fixed objects' files belong to the page as much as the others.
    for (const FixedObject& object : p.FixedObjects) {
        if (object.Kind == QLatin1String("img"))
            add(kImg, object.Content);
        else if (object.Kind == QLatin1String("aud") || object.Kind == QLatin1String("vid"))
            addVariants(object.Content);
    }
}

} // namespace

std::vector<WorkFile> ProjectWorkFiles(const ExerciseProject& p, const QString& folder) {
    std::vector<WorkFile> files;
    forEachStoredFile(p, [&](const QString& sub, const QString& name) {
        const QString found = findStored(p, folder, sub, name);
        if (!found.isEmpty()) files.push_back({sub, shell::BareFileName(name), found});
    });
    return files;
}

std::vector<WorkFile> HeldProjectWorkFiles(const ExerciseProject& p) {
    std::vector<WorkFile> files;
    const QString work = p.strFolderName;
    if (work.isEmpty()) return files;
    // Each folder held once, from the working folder the gate holds.
    QHash<QString, shell::HeldFolder> held;
    forEachStoredFile(p, [&](const QString& sub, const QString& name) {
        const QString bare = shell::BareFileName(name);
        if (bare.isEmpty()) return;
        if (!held.contains(sub)) held.insert(sub, heldIn(p, work, sub, false));
        const shell::HeldFolder& folder = held[sub];
        QString there = bare;
        if (!folder.has(bare))
            if (const QString other = folder.fileAnyCase(bare); !other.isEmpty()) there = other;
        files.push_back({sub, bare, inFolder(work, sub, there)});
    });
    return files;
}

bool HelpDocumentNameAllowed(const ExerciseProject& p, const QString& name, const QString& projectFile) {
    if (!shell::IsPlainVisibleName(name)) return false;
    const QString page = shell::GetFileName(p.PageWeb);
    for (const QString& taken : {p.ProjectName, shell::GetFileName(projectFile), page})
        if (!taken.isEmpty() && (name.compare(taken, Qt::CaseInsensitive) == 0 ||
                                 shell::MakeSafeFileName(name) == shell::MakeSafeFileName(taken)))
            return false;
    return true;
}

QStringList CopyProjectFiles(const ExerciseProject& p, const QString& oldFolder, const QString& newFolder) {
    QStringList failed;
    if (oldFolder.isEmpty() || !usableFolder(newFolder)) return failed;
    // The folder the author chose, held once (made first when missing,
    // each part from the one held above it), with its img and media made
    // and held in it: every copy acts in those, never through a link. The
    // same refusals as every copy into a working folder: no linked img or
    // media, no picture or media that is not what its name says.
    const shell::HeldFolder work = shell::HeldFolder::OpenMade(shell::RealPlace(newFolder));
    // The same folder as the former one, as the gate holds that one: a copy
    // onto itself changes nothing.
    if (work.isSameAs(p.FileGate.heldWorkFolder(oldFolder))) return failed;
    QString problem = work.valid() ? QString() : shell::NotARealFolderText(newFolder);
    QHash<QString, shell::HeldFolder> held{{QString(), work}};
    for (const QString& sub : {kImg, kMedia}) {
        held.insert(sub, work.sub(sub, true));
        if (problem.isEmpty() && !held.value(sub).valid())
            problem = shell::NotARealFolderText(shell::JoinPath(newFolder, sub));
    }
    QStringList leftBehind;
    for (const WorkFile& file : ProjectWorkFiles(p, oldFolder)) {
        const QString target = inFolder(newFolder, file.folder, file.name);
        shell::Unopened why = shell::Unopened::None;
        const shell::OpenedFile source = p.FileGate.open(file.path, &why);
        if (why == shell::Unopened::Refused) {
            leftBehind << (file.folder.isEmpty() ? file.name : file.folder + u'/' + file.name);
            continue;
        }
        // A file of the help document's name already there is kept.
        if (file.folder.isEmpty() && work.has(file.name)) continue;
        if (!problem.isEmpty() || !source ||
            !shell::CopyIntoHeldFolder(*source, held.value(file.folder), file.folder, file.name))
            failed << target;
    }
    if (!failed.isEmpty())
        shell::ShowMessage(shell::WorkFolderMoveFailedText(newFolder, failed, problem), shell::ButtonsOk,
                           shell::IconExclamation, shell::kProgramTitle, messageFrame(p));
    else
        p.FileGate.tellNotCarriedOver(oldFolder, leftBehind, messageFrame(p));
    return failed;
}

QString ReadProjectFields(ExerciseProject& p) {
    if (const ExerciseEditorView* view = p.editorView()) {
        if (const std::optional<ProjectFieldTexts> fields = view->projectFieldTexts()) {
            p.strFolderName = fields->strFolderName;
            p.OrigImageFile = fields->OrigImageFile;
            p.ImageFile = fields->ImageFile;
            p.OrigBackgroundImage = fields->OrigBackgroundImage;
            p.strBackgroundImage = fields->strBackgroundImage;
            p.PageWeb = fields->PageWeb;
            p.strTitre = fields->strTitre;
            p.strConsigne = fields->strConsigne;
            p.strAffiche = fields->strAffiche;
        }
    }
    DD_Declarations::CreateProjectFolders(p);
    const QString imported = shell::GetFileName(p.OrigImageFile);
    DD_Declarations::RestoreReferencePicture(p);
    // Measured to report a missing or unreadable source; the project keeps
    // the size it has. A source refused is not told of.
    shell::Unopened unread = shell::Unopened::Refused;
    if (const shell::OpenedFile source =
            p.OrigImageFile.isEmpty() ? nullptr : p.FileGate.open(p.OrigImageFile, &unread))
        shell::MeasurePictureFile(*source, p.OrigImageFile, p.OrigImageFile);
    else if (unread != shell::Unopened::Refused)
        shell::MeasureProjectPicture(p.FileGate, p.OrigImageFile, p.OrigImageFile);
    if (!p.OrigBackgroundImage.isEmpty() && usableFolder(p.strFolderName))
        copyWhenMissing(p, p.OrigBackgroundImage, p.strFolderName, kImg, p.strBackgroundImage);
    p.strConsigne.replace(kCrLf, QStringLiteral("<br>"));
    if (ExerciseEditorView* view = p.editorView()) view->refreshEditor();
    return imported;
}

namespace DD_Declarations {

void CreateProjectFolders(const ExerciseProject& p) {
    // Without a working folder the tree would land at the file-system root;
    // nothing is made in a working folder that is not the project's own.
    if (!usableFolder(p.strFolderName) || !p.FileGate.ownWorkFolder()) return;
    const shell::HeldProjectFolders held = shell::MakeProjectFolders(p.FileGate, p.strFolderName);
    const QString elements = ProgramFolder() + QStringLiteral("/elements/");
    // The program's own pictures, only into img as it is held: never
    // through an img that leads elsewhere.
    if (!held.img.valid()) return;
    for (const char* marker : {"ptrouge.gif", "trans.gif", "trans.png"}) {
        const QString name = QString::fromLatin1(marker);
        QFile program(elements + name);
        if (program.open(QIODevice::ReadOnly)) held.img.copyIn(program, name);
    }
}

QString MoveWorkFolderQuestion(const QString& projectFolder) {
    return QStringLiteral("Certaines images n'ont pas été trouvées dans le dossier de travail.\r"
                          "Voulez-vous modifier ce dossier pour ") +
           projectFolder + QStringLiteral("\ret sauvegarder le fichier de travail ?");
}

void VerifyProjectFiles(ExerciseProject& p) {
    shell::AppState& state = shell::appState();
    const QString projectFolder = state.LastProjectFolder;

    shell::ProjectFileGate& gate = p.FileGate;
    // The reader asked about the files only in a working folder of the
    // project's own: elsewhere they wait for the answers about the folder.
    const bool filesAsked = gate.ownWorkFolder();
    // A working folder that is not the project's own (missing here, or
    // elsewhere than its file and never chosen here) is never made nor
    // read: the author may take the folder of the project file instead.
    const bool beside = !projectFolder.isEmpty() && allPicturesIn(p, projectFolder);
    // An existing working folder elsewhere, never chosen for this project
    // file: the author says whether it is this project's own; after "Non"
    // the folder of the project file is offered instead. Either question
    // left to its default ("Non") leaves the project as it is: nothing moved,
    // made or saved.
    const bool folderAsked = !beside && gate.askToUseWorkFolder(messageFrame(p));
    const bool folderSaidNo = folderAsked && !gate.ownWorkFolder();
    const bool foreign = !p.strFolderName.isEmpty() && !gate.ownWorkFolder();
    bool moved = false;
    // The folder said "Non" to: nothing of it is read, even once the
    // project file's folder took its place.
    const QString former = p.strFolderName;
    // The same folder by name, or as the gate holds both.
    const bool sameFolder = QDir::cleanPath(projectFolder) == QDir::cleanPath(p.strFolderName) ||
                            gate.heldProjectFolder().isSameAs(gate.heldWorkFolder(p.strFolderName));
    if (!p.strFolderName.isEmpty() && !projectFolder.isEmpty() && !sameFolder &&
        (foreign || (!allPicturesIn(p, p.strFolderName) && beside)) &&
        // Pictures are told missing only from a folder that may be looked
        // into: an existing folder that is not the project's own is told for
        // what it is, whatever it holds.
        shell::ShowMessage(
            gate.workFolderMoveQuestion(projectFolder, beside, MoveWorkFolderQuestion(projectFolder)),
            shell::ButtonsYesNoDefaultNo, shell::IconCritical, shell::kProgramTitle,
            messageFrame(p)) == shell::AnswerYes) {
        p.strFolderName = projectFolder;
        FollowMovedWorkFolder(p, former);
        gate.confirmWorkFolder(projectFolder);
        moved = true;
    }
    const QString work = usableFolder(p.strFolderName) && gate.ownWorkFolder() ? p.strFolderName : QString();
    if (!work.isEmpty()) adoptNamesOnDisk(p);
    // "Non" to the folder said that nothing of it is read: its files are not
    // asked about after it.
    const bool folderRefused = folderAsked && !gate.ownWorkFolder();
    if (moved || (!filesAsked && !folderRefused)) {
        // The files the project names elsewhere wait for the author's
        // answer, like at any opening; then the copies "Oui" promised.
        CreateProjectFolders(p);
        AskAboutMissingCopies(p, shell::JoinPath(projectFolder, state.LastProjectFile),
                              folderSaidNo ? former : QString());
        RestoreReferencePicture(p);
    } else if (folderRefused) {
        // Nothing of the folder said "Non" to is read, and nothing can be
        // copied: what the project names elsewhere is told by name.
        TellUnreadSources(p, shell::JoinPath(projectFolder, state.LastProjectFile), former);
    }

    shell::WriteIni(QStringLiteral("Module2"), QStringLiteral("FolderName"), p.strFolderName);
    if (!work.isEmpty()) {
        CreateProjectFolders(p);
        for (const MobileObject& object : p.MobileObjects) {
            const ObjectFileKind kind = KindOfObjectFile(object.File);
            if (kind != ObjectFileKind::Text)
                copyWhenMissing(p, object.Source, work, kind == ObjectFileKind::Media ? kMedia : kImg,
                                object.File);
        }
        copyWhenMissing(p, p.OrigImageFile, work, kImg, p.ImageFile);
    }

    if (!p.ImageFile.isEmpty() && (LeadingNumber(p.ValLargeur) == 0 || LeadingNumber(p.ValHauteur) == 0)) {
        shell::ShowMessage(shell::PictureProblemText(gate, p.OrigImageFile), shell::ButtonsOk,
                           shell::IconCritical, shell::kProgramTitle + QStringLiteral(" [Vérification.]"));
    }

    if (!work.isEmpty()) {
        if (!p.OrigBackgroundImage.isEmpty())
            copyWhenMissing(p, p.OrigBackgroundImage, work, kImg, p.strBackgroundImage);
        if (p.Bouton == QLatin1String("Vrai") && !p.DocumentBouton.isEmpty() &&
            HelpDocumentNameAllowed(p, p.DocumentOrigBouton))
            copyWhenMissing(p, p.DocumentBouton, work, QString(), p.DocumentOrigBouton);
        if (!p.AudioFileOrig.isEmpty()) copyWhenMissing(p, p.AudioFileOrig, work, kMedia, p.AudioFile);
        for (const shell::WantedCopy& fixed : p.FixedObjectSources)
            copyWhenMissing(p, fixed.source, work,
                            KindOfObjectFile(fixed.name) == ObjectFileKind::Media ? kMedia : kImg,
                            fixed.name);
    }
    // A row whose file is not of its object's kind had nothing copied: told
    // by name, once the files she let it read can say what they hold.
    QStringList otherKind;
    for (const MobileObject& object : p.MobileObjects)
        if (const QString line = ObjectOfAnotherKind(p, object); !line.isEmpty()) otherKind << line;
    if (!otherKind.isEmpty())
        shell::ShowMessage(ObjectsOfAnotherKindText(otherKind), shell::ButtonsOk, shell::IconExclamation,
                           shell::kProgramTitle, messageFrame(p));
    QStringList fixedOfOtherKind;
    for (const FixedObject& object : p.FixedObjects)
        if (const QString line = FixedObjectOfAnotherKind(p, object); !line.isEmpty()) fixedOfOtherKind << line;
    if (!fixedOfOtherKind.isEmpty())
        shell::ShowMessage(FixedObjectsOfAnotherKindText(fixedOfOtherKind), shell::ButtonsOk,
                           shell::IconExclamation, shell::kProgramTitle, messageFrame(p));
    // Every copy is made: the project names the copies the author accepted,
    // before the move's save writes it.
    NameAcceptedCopies(p);
    if (moved) INT_SaveProject(p, 0);

    if (ExerciseEditorView* view = p.editorView()) {
        ShowReferencePicture(p);
        view->refreshEditor();
    }
    shell::RemoveOrphanRestoreStages(gate, p.strFolderName);
    state.StartupProjectLoading = 0;
}

} // namespace DD_Declarations

} // namespace vellumo::exercise
