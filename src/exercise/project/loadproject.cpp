// Reading exercise project files (current and older layout) and the
// unchanged-test against the snapshot.

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "exercise/project/projectnumbers.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/programinfo.h"
#include "shell/scrambler.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace vellumo::exercise::DD_Declarations {

namespace {

const QString kItemSeparator = QStringLiteral("||");
const QString kLegacyGeneratorPrefix = QStringLiteral("<Généré par ");

QStringList listItems(const QString& line, const QString& separator) {
    return shell::ListRows(line, separator);
}

using Lines = shell::EnvelopeFields;

void bareInto(const Lines& in, int index, QString& field) {
    in.take(index, [&](const QString& value) { field = shell::BareFileName(value); });
}

// Lines 5 to 38 but the movable-object lists: the same in both layouts.
void readCommonFields(ExerciseProject& p, const Lines& in) {
    in.into(5, p.OrigBackgroundImage);
    in.into(6, p.strFolderName);
    in.into(7, p.PageWeb);
    in.into(8, p.strTitre);
    in.into(9, p.strConsigne);
    in.into(10, p.strAffiche);
    bareInto(in, 11, p.ImageFile);
    in.into(12, p.ValLargeur);
    in.into(13, p.ValHauteur);
    bareInto(in, 14, p.strBackgroundImage);
    QString* const styles[] = {&p.PictureFond,    &p.TextSize,     &p.TextColor,      &p.FonTexte,
                               &p.TextBold,       &p.TextItalic,   &p.TextUnderlined, &p.ScriptPlacement,
                               &p.TitelSize,      &p.TitelColor,   &p.TitelBold,      &p.TitelItalic,
                               &p.TitelUnderline, &p.PictureTable, &p.Transparence};
    for (int i = 0; i < 15; ++i)
        in.into(15 + i, *styles[i]);
    in.into(32, p.ImgAlt);
    in.into(33, p.ImgTransparent);
    in.into(35, p.Bouton);
    in.into(36, p.DocumentBouton);
    bareInto(in, 37, p.DocumentOrigBouton);
    in.into(38, p.TexteBouton);
}

QRect messageFrame(const ExerciseProject& p) {
    const ExerciseEditorView* view = p.editorView();
    return view ? view->editorFrame() : QRect();
}

bool refuse(const ExerciseProject& p, const QString& text, int icon) {
    shell::ShowMessage(text, shell::ButtonsOk, icon, shell::kProgramTitle, messageFrame(p));
    shell::appState().ProjectLoaded = false;
    return false;
}

// The name of an object without one: its file name up to the first ".".
QString nameFromFile(const QString& file) {
    return file.section(u'.', 0, 0);
}

// Fills the movable objects from the three list lines; names come from the
// files when the name line is empty. A picture or media file name is only
// ever a bare name; a text object's row is its spec and stays whole. Returns
// false when rows were left out.
bool fillMobileObjects(ExerciseProject& p, const QStringList& sources, const QStringList& files,
                       const QStringList& names, bool namesGiven) {
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file =
            KindOfObjectFile(files[i]) == ObjectFileKind::Text ? files[i] : shell::BareFileName(files[i]);
        const QString name = namesGiven ? names.value(i) : nameFromFile(files[i]);
        if (!p.MobileObjects.append({sources.value(i), file, name})) return false;
    }
    return true;
}

QString workPath(const ExerciseProject& p, const QString& sub, const QString& name) {
    QString path = p.strFolderName;
    if (!sub.isEmpty()) path += u'/' + sub;
    return path + u'/' + name;
}

// Whether opening only fills a gap in the working folder, or also brings an
// existing copy up to date with its source.
enum class Copy { WhenMissing, Refreshed };

// Copies a source into the working folder under a bare name. Nothing
// happens without a working folder or a name: the copy would otherwise land
// at the file-system root or outside the folder.
void copyIntoWork(const ExerciseProject& p, const QString& source, const QString& sub, const QString& name,
                  Copy copy) {
    const QString bare = shell::BareFileName(name);
    if (!exerciseServices().restoreWorkCopies) return;
    if (p.strFolderName.isEmpty() || bare.isEmpty() || source.isEmpty()) return;
    // Nothing is made in a working folder that is not the project's own,
    // and a source the author has not allowed is never read.
    const shell::ProjectFileGate& gate = p.FileGate;
    if (!gate.ownWorkFolder()) return;
    // Both read the source from the file the gate opens; the copy goes into
    // the folder the gate holds.
    const shell::HeldFolder held = sub.isEmpty() ? gate.heldWorkFolder(p.strFolderName)
                                                 : gate.heldWorkSubfolder(p.strFolderName, sub, true);
    if (!held.hasFile(bare)) {
        if (const shell::OpenedFile file = gate.open(source))
            shell::CopyIntoHeldFolder(*file, held, sub, bare);
    } else if (copy == Copy::Refreshed)
        // The author edits a document or picture at its source: the page
        // made next shows the edit. Only that source's own copy is
        // replaced, never another file under its name.
        shell::RefreshWorkCopy(gate, source, held, sub, bare);
}

// Where a fixed object's file lives: players' files in media, pictures in img.
QString fixedObjectFolder(const QString& name) {
    return KindOfObjectFile(name) == ObjectFileKind::Media ? QStringLiteral("media") : QStringLiteral("img");
}

// Every file the project names by a path, with the place of its copy in the
// working folder (sub-folder, "" for the top, and name): the reference
// picture's own copy, the background, the movable objects' files, the help
// document, the soundtrack and the fixed objects' files.
template <typename Project, typename Visit> void forEachSource(Project& p, Visit visit) {
    const QString img = QStringLiteral("img"), media = QStringLiteral("media");
    visit(p.OrigImageFile, img, shell::GetFileName(p.OrigImageFile));
    visit(p.OrigBackgroundImage, img, p.strBackgroundImage);
    for (auto& object : p.MobileObjects) {
        const ObjectFileKind kind = KindOfObjectFile(object.File);
        if (kind != ObjectFileKind::Text)
            visit(object.Source, kind == ObjectFileKind::Media ? media : img, object.File);
    }
    if (p.Bouton == QLatin1String("Vrai")) visit(p.DocumentBouton, QString(), p.DocumentOrigBouton);
    visit(p.AudioFileOrig, media, p.AudioFile);
    for (auto& fixed : p.FixedObjectSources)
        visit(fixed.source, fixedObjectFolder(fixed.name), fixed.name);
}

// The copies that opening p would make because their file is missing from
// its working folder: the reference picture's two copies and the copy of
// every other file it names (a help document only under a name it may
// take).
std::vector<shell::WantedCopy> missingCopies(const ExerciseProject& p, const QString& projectFile) {
    std::vector<shell::WantedCopy> wanted;
    // Looked for in the folders as the gate holds them: a folder it cannot
    // hold holds nothing yet.
    QMap<QString, shell::HeldFolder> folders;
    auto want = [&](const QString& source, const QString& sub, const QString& name) {
        const QString bare = shell::BareFileName(name);
        if (source.isEmpty() || bare.isEmpty()) return;
        // Named as a sound or a video, no picture goes into img: nothing to
        // ask about (ObjectsOfAnotherKind tells such a row).
        if (sub == QLatin1String("img") && shell::IsMediaFileName(bare)) return;
        if (!folders.contains(sub))
            folders.insert(sub, sub.isEmpty() ? p.FileGate.heldWorkFolder(p.strFolderName)
                                              : p.FileGate.heldWorkSubfolder(p.strFolderName, sub, false));
        if (!folders.value(sub).has(bare)) wanted.push_back({source, bare});
    };
    want(p.OrigImageFile, QStringLiteral("img"), p.ImageFile);
    forEachSource(p, [&](const QString& source, const QString& sub, const QString& name) {
        if (&source != &p.DocumentBouton || HelpDocumentNameAllowed(p, name, projectFile))
            want(source, sub, name);
    });
    return wanted;
}

// The paths the file names are read against the folder of the file, never
// against the current folder: the same name means the same place for the
// gate that judges it and for every reader.
void anchorNamedPaths(ExerciseProject& p, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    p.strFolderName = shell::ProjectNamedPath(p.strFolderName, folder);
    forEachSource(p, [&](QString& source, const QString&, const QString&) {
        source = shell::ProjectNamedPath(source, folder);
    });
}

// A new opening of the file at path: what the project may read is decided
// from the folder that holds the file, and nothing is made in a working
// folder that is not the project's own.
void beginOpening(ExerciseProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    anchorNamedPaths(p, path);
    p.FileGate.begin(p.strFolderName, judged);
    if (exerciseServices().restoreWorkCopies && p.FileGate.ownWorkFolder())
        exerciseServices().createProjectFolders(p);
}

// Picture objects get their work copy again from their source; text rows
// name no file and media objects live in media, so both are left alone.
void copyPictureObjects(const ExerciseProject& p) {
    for (const MobileObject& object : p.MobileObjects) {
        if (KindOfObjectFile(object.File) != ObjectFileKind::Picture) continue;
        copyIntoWork(p, object.Source, QStringLiteral("img"), object.File, Copy::Refreshed);
    }
}

// The help document's copy is made only under a name of its own, and
// replaces only the copy of that very document.
void copyHelpDocument(const ExerciseProject& p, const QString& projectFile) {
    if (p.Bouton != QLatin1String("Vrai") || p.DocumentBouton.isEmpty() ||
        !HelpDocumentNameAllowed(p, p.DocumentOrigBouton, projectFile))
        return;
    copyIntoWork(p, p.DocumentBouton, QString(), p.DocumentOrigBouton, Copy::Refreshed);
}

// The copies the author may have edited at their source since they were
// made: the picture objects, the help document and the soundtrack, each
// brought up to date from its source when it is that source's own copy.
void refreshSourceCopies(const ExerciseProject& p, const QString& projectFile) {
    copyPictureObjects(p);
    copyHelpDocument(p, projectFile);
    if (!p.AudioFileOrig.isEmpty())
        copyIntoWork(p, p.AudioFileOrig, QStringLiteral("media"), p.AudioFile, Copy::Refreshed);
}

// A help document whose copy name the working folder may not take (a
// hidden name, the project file's or the page's) is never copied: the author
// is told by name, and the project goes without it, its button off.
void dropRefusedHelpDocument(ExerciseProject& p, const QString& projectFile) {
    if (p.Bouton != QLatin1String("Vrai") || p.DocumentBouton.isEmpty() || p.DocumentOrigBouton.isEmpty() ||
        HelpDocumentNameAllowed(p, p.DocumentOrigBouton, projectFile))
        return;
    shell::ShowMessage(RefusedHelpDocumentMessage(p.DocumentOrigBouton), shell::ButtonsOk,
                       shell::IconExclamation, shell::kProgramTitle, messageFrame(p));
    p.Bouton = QStringLiteral("Faux");
    p.DocumentBouton.clear();
    p.DocumentOrigBouton.clear();
}

// The fixed objects, only when line 47 is not empty; each table keeps its
// own first rows, so a cut movable table never costs the fixed objects
// theirs. A file row keeps its bare name; the file it names by a path is a
// source like any other. Returns false when rows were left out.
bool readFixedObjects(ExerciseProject& p, const Lines& in) {
    if (in.at(47).isEmpty()) return true;
    const QStringList contents = listItems(in.at(47), kItemSeparator);
    const QStringList xs = listItems(in.at(48), kItemSeparator);
    const QStringList ys = listItems(in.at(49), kItemSeparator);
    const QStringList kinds = listItems(in.at(50), kItemSeparator);
    for (qsizetype k = 0; k < contents.size(); ++k) {
        const QString kind = kinds.value(k);
        const bool text = kind == QLatin1String("txt");
        const QString content = text ? contents[k] : shell::BareFileName(contents[k]);
        if (!p.FixedObjects.append({content, PlainDecimal(xs.value(k)), PlainDecimal(ys.value(k)), kind}))
            return false;
        if (!text && !content.isEmpty() && content != contents[k] && QFileInfo(contents[k]).isAbsolute())
            p.FixedObjectSources.push_back({contents[k], content});
    }
    return true;
}

// A fixed object keeps only its file's bare name: its file is the one in the
// working folder. Once another folder takes that place, the file is named
// where it lay, as the other files the project names there are, so that it
// is copied, asked about or left out with them.
void nameFixedObjectFiles(ExerciseProject& p, const QString& oldFolder) {
    if (oldFolder.isEmpty()) return;
    for (const FixedObject& fixed : p.FixedObjects) {
        if (fixed.Kind == QLatin1String("txt") || fixed.Content.isEmpty()) continue;
        const bool named =
            std::any_of(p.FixedObjectSources.begin(), p.FixedObjectSources.end(),
                        [&](const shell::WantedCopy& copy) { return copy.name == fixed.Content; });
        if (!named)
            p.FixedObjectSources.push_back(
                {shell::JoinPath(shell::JoinPath(oldFolder, fixedObjectFolder(fixed.Content)), fixed.Content),
                 fixed.Content});
    }
}

void copyFixedObjects(const ExerciseProject& p) {
    for (const shell::WantedCopy& fixed : p.FixedObjectSources)
        copyIntoWork(p, fixed.source, fixedObjectFolder(fixed.name), fixed.name, Copy::WhenMissing);
}

// The reference picture's copies in img: the source under its own name, and
// the work copy. A PNG or JPEG source gives a bitmap work copy, named after
// the source with ".bmp", so that the stored name and the file agree.
void restoreReferencePicture(ExerciseProject& p) {
    if (p.strFolderName.isEmpty() || !exerciseServices().restoreWorkCopies) return;
    const QString img = QStringLiteral("img");
    copyIntoWork(p, p.OrigImageFile, img, shell::GetFileName(p.OrigImageFile), Copy::WhenMissing);
    // Looked for and written in img as the gate holds it.
    const shell::HeldFolder held = p.FileGate.ownWorkFolder()
                                       ? p.FileGate.heldWorkSubfolder(p.strFolderName, img, true)
                                       : shell::HeldFolder();
    if (!p.ImageFile.isEmpty() && !held.hasFile(shell::BareFileName(p.ImageFile))) {
        const QString extension = shell::GetFileExtension(p.OrigImageFile);
        // The source is read from the file the gate opens, or not at all.
        if (!held.valid()) {
            // The source stays where it is: nothing is read from outside
            // without the author's consent, nor written through a link.
        } else if (extension == QLatin1String("png") || extension == QLatin1String("jpg") ||
                   extension == QLatin1String("jpeg")) {
            if (const auto picture = shell::LoadProjectPicture(p.FileGate, p.OrigImageFile, false)) {
                QString name = shell::GetFileName(p.OrigImageFile);
                name = shell::SiblingName(name, QStringLiteral("bmp"));
                if (shell::SavePicture(*picture, held.placeOf(name))) p.ImageFile = name;
            }
        } else {
            copyIntoWork(p, p.OrigImageFile, img, p.ImageFile, Copy::WhenMissing);
        }
    }
    ShowReferencePicture(p);
}

QStringList splitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

// A line of the file normalised for the unchanged-test: the instruction's
// line-break forms do not count, nor do blanks at the ends.
QString comparable(QString line) {
    line.remove(u'\r').remove(u'\n');
    line.remove(QStringLiteral("<br />")).remove(QStringLiteral("<br/>")).remove(QStringLiteral("<br>"));
    return line.trimmed();
}

} // namespace

namespace {

// The copies opening p would make, but those of files in folder (judged
// where the names lead, as the question would list them).
} // namespace

void AskAboutMissingCopies(ExerciseProject& p, const QString& projectFile, const QString& unreadFolder) {
    if (!exerciseServices().restoreWorkCopies || p.strFolderName.isEmpty()) return;
    shell::ProjectFileGate& gate = p.FileGate;
    if (gate.ownWorkFolder()) {
        // Nothing of the folder said "Non" to is asked about.
        gate.ask(missingCopies(p, projectFile), messageFrame(p), unreadFolder);
        return;
    }
    // A working folder that is not the project's own is read only after
    // "Oui", like any other file the project names.
    std::vector<shell::WantedCopy> wanted;
    for (const WorkFile& file : ProjectWorkFiles(p, p.strFolderName))
        wanted.push_back({file.path, file.name});
    gate.ask(wanted, messageFrame(p));
    // What it names elsewhere could be copied nowhere: told by name.
    TellUnreadSources(p, projectFile, p.strFolderName);
}

void TellUnreadSources(ExerciseProject& p, const QString& projectFile, const QString& unreadFolder) {
    if (!exerciseServices().restoreWorkCopies || p.FileGate.ownWorkFolder()) return;
    p.FileGate.tellUnread(missingCopies(p, projectFile), messageFrame(p), unreadFolder);
}

namespace {

// What a reader asks at once: the files question when the working folder is
// the project's own. Otherwise it waits for the verification, which asks
// about the working folder first: the folder's answer decides what its
// files are, so it never comes after an answer about them.
void askAboutOwnFolderCopies(ExerciseProject& p, const QString& projectFile) {
    if (p.FileGate.ownWorkFolder()) AskAboutMissingCopies(p, projectFile);
}

} // namespace

void ShowReferencePicture(const ExerciseProject& p) {
    ExerciseEditorView* view = p.editorView();
    if (!view || p.strFolderName.isEmpty() || p.ImageFile.isEmpty()) return;
    const QString bare = shell::BareFileName(p.ImageFile);
    const QString shown = workPath(p, QStringLiteral("img"), bare);
    // Shown only when it may be read: never through a link, never from a
    // folder that is not the project's own. A missing one shows nothing.
    const QString withheld = ReferenceWithheldNote(p, shown);
    if (withheld.isEmpty()) {
        view->showReferencePicture(shown);
        return;
    }
    view->showReferencePicture(QString());
    view->showReferenceWithheld(withheld);
}

QString ReferenceWithheldNote(const ExerciseProject& p, const QString& path) {
    shell::Unopened why = shell::Unopened::None;
    if (p.FileGate.open(path, &why)) return {};
    return ReferenceWithheldNote(p, path, why);
}

QString ReferenceWithheldNote(const ExerciseProject& p, const QString& path, shell::Unopened why) {
    if (why == shell::Unopened::Missing || why == shell::Unopened::None) return {};
    // A link where the picture should be, told as such even when it leads
    // outside the project: seen in the folder as the gate holds it.
    const shell::HeldFolder folder = p.FileGate.listedFolder(shell::GetParentFolder(path));
    const QString name = shell::GetFileName(path);
    const bool linked = why == shell::Unopened::Link || (folder.has(name) && !folder.hasFile(name));
    return WithheldReferenceText(shell::BareFileName(p.ImageFile), linked);
}

QImage ReferencePictureToShow(const ExerciseProject& p, const QString& path, bool whiteBackground) {
    return shell::LoadProjectPicture(p.FileGate, path, whiteBackground).value_or(QImage());
}

QString WithheldReferenceText(const QString& name, bool linked) {
    // A no-break space keeps the colon with its words when the preview wraps.
    return QStringLiteral("L'image de travail ") + name + QStringLiteral(" n'est pas affichée") +
           (linked ? QStringLiteral("\u00A0: ce fichier est un lien vers un autre fichier.")
                   : QStringLiteral("\u00A0: elle ne se trouve pas dans un dossier de ce projet."));
}

void RestoreReferencePicture(ExerciseProject& p) {
    restoreReferencePicture(p);
}

bool NameAcceptedCopies(ExerciseProject& p) {
    if (p.strFolderName.isEmpty() || !p.FileGate.ownWorkFolder()) return false;
    bool named = false;
    forEachSource(p, [&](QString& source, const QString& sub, const QString& name) {
        const QString bare = shell::BareFileName(name);
        if (!bare.isEmpty() && p.FileGate.nameCopy(source, workPath(p, sub, bare))) named = true;
    });
    return named;
}

void RefreshSourceCopies(const ExerciseProject& p) {
    refreshSourceCopies(p, p.OwnFile);
}

void RememberWorkCopies(const ExerciseProject& p) {
    if (p.strFolderName.isEmpty() || !p.FileGate.ownWorkFolder()) return;
    forEachSource(p, [&](const QString& source, const QString& sub, const QString& name) {
        const QString bare = shell::BareFileName(name);
        // Recorded only for a source the project may read.
        if (!bare.isEmpty() && !source.isEmpty()) p.FileGate.recordCopy(source, workPath(p, sub, bare));
    });
}

QStringList WorkFolderNamesInUse(const ExerciseProject& p, const QString& sub, const QString* except) {
    QStringList names;
    const auto add = [&](const QString& name, const QString& at) {
        const QString bare = shell::BareFileName(name);
        if (&name != except && at == sub && !bare.isEmpty() && !names.contains(bare)) names << bare;
    };
    add(p.ImageFile, QStringLiteral("img"));
    forEachSource(p, [&](const QString&, const QString& at, const QString& name) { add(name, at); });
    for (const FixedObject& fixed : p.FixedObjects)
        if (fixed.Kind != QLatin1String("txt")) add(fixed.Content, fixedObjectFolder(fixed.Content));
    add(p.ProjectName, QString());
    return names;
}

void FollowMovedWorkFolder(ExerciseProject& p, const QString& oldFolder) {
    p.PageWeb = shell::MovedPath(p.PageWeb, oldFolder, p.strFolderName);
    nameFixedObjectFiles(p, oldFolder);
    forEachSource(p, [&](QString& source, const QString&, const QString&) {
        // The files of the fixed objects are no part of the project file:
        // they are asked about where they lie.
        const bool fixed =
            std::any_of(p.FixedObjectSources.begin(), p.FixedObjectSources.end(),
                        [&](const shell::WantedCopy& copy) { return &copy.source == &source; });
        if (!fixed) p.FileGate.followMovedFolder(source, oldFolder, p.strFolderName);
    });
}

QString NotAProjectMessage() {
    return NotAProjectMessageLegacy() + u' ' + QString::number(shell::kVersionMajor);
}

QString NotAProjectMessageLegacy() {
    return QStringLiteral("Ce fichier ne semble pas être un document ") + shell::kProgramTitle;
}

QString OtherModuleMessage() {
    return QStringLiteral(
        "Ce fichier ne semble pas avoir été enregistré\rpar Le module que vous avez lancé.");
}

QString RefusedHelpDocumentMessage(const QString& name) {
    return QStringLiteral("Le document d'aide de ce projet porte un nom qui ne peut pas être utilisé dans le "
                          "dossier de travail\u00A0:\r\n") +
           name + QStringLiteral("\r\nIl n'a pas été copié et la page Web sera créée sans bouton d'aide.");
}

QString SurplusRowsMessage() {
    return QStringLiteral("Ce projet contient plus de %1 objets mobiles ou plus de %1 objets fixes.\r\n"
                          "Les objets au-delà de cette limite n'ont pas été chargés.")
        .arg(kMaxObjects);
}

bool LoadProject(ExerciseProject& p, const QString& path) {
    // Read once, from the file the gate judges.
    return LoadProject(p, path, shell::ReadJudgedProjectFile(path));
}

bool LoadProject(ExerciseProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    shell::AppState& state = shell::appState();
    state.ProjectLoaded = true;
    if (judged.tooLarge) return refuse(p, shell::ProjectFileTooLargeText(), shell::IconCritical);
    const auto text = judged.read ? shell::ScrambleText(platform::fromAnsi(judged.bytes), 0) : std::nullopt;
    const QStringList lines = text && !text->isEmpty() ? text->split(QStringLiteral("\r\n")) : QStringList();
    if (!lines.isEmpty() && lines[0] != shell::kEnvelopeGenerator)
        return refuse(p, NotAProjectMessage(), shell::IconCritical);
    if (lines.value(1) != shell::kExerciseModuleLine)
        return refuse(p, OtherModuleMessage(), shell::IconCritical);

    // Only an accepted file becomes the snapshot: the close test compares
    // the project with it.
    state.ProjectSnapshotName = shell::GetFileName(path) + u'~';
    platform::WriteFileWhole(shell::GetTempFolder() + u'/' + state.ProjectSnapshotName, judged.bytes);

    ResetProject(p);
    const Lines in{lines};
    readCommonFields(p, in);
    in.into(39, p.PlacesX);
    in.into(40, p.PlacesY);
    in.into(42, p.AudioFileOrig);
    bareInto(in, 43, p.AudioFile);
    in.into(44, p.Placement);
    if (in.has(45)) p.FixedWidth = LeadingInt16(in.at(45)).value_or(0);
    if (in.has(46)) p.FixedHeight = LeadingInt16(in.at(46)).value_or(0);

    if (in.has(4)) {
        const QString line = in.at(4);
        const qsizetype comma = line.lastIndexOf(u',');
        if (comma < 0) {
            p.OrigImageFile = line;
            p.PageWidth = 700;
        } else {
            p.OrigImageFile = line.left(comma);
            if (const auto width = LeadingInt16(line.mid(comma + 1))) p.PageWidth = *width;
        }
    }
    if (in.has(41)) {
        const QStringList parts = in.at(41).split(u',');
        p.Verif = parts[0];
        p.Langue = parts.size() > 1 ? parts[1] : QStringLiteral("Français");
    }
    p.strConsigne.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));

    const QString names = in.at(34);
    bool complete =
        fillMobileObjects(p, listItems(in.at(30), kItemSeparator), listItems(in.at(31), kItemSeparator),
                          listItems(names, kItemSeparator), !names.isEmpty());
    complete = readFixedObjects(p, in) && complete;
    beginOpening(p, path, judged);
    dropRefusedHelpDocument(p, path);
    askAboutOwnFolderCopies(p, path);
    restoreReferencePicture(p);
    copyIntoWork(p, p.OrigBackgroundImage, QStringLiteral("img"), p.strBackgroundImage, Copy::WhenMissing);
    if (ExerciseEditorView* view = p.editorView())
        view->showBackgroundMarker(!p.strBackgroundImage.isEmpty());
    refreshSourceCopies(p, path);
    copyFixedObjects(p);
    RememberWorkCopies(p);

    if (!complete)
        shell::ShowMessage(SurplusRowsMessage(), shell::ButtonsOk, shell::IconExclamation,
                           shell::kProgramTitle, messageFrame(p));
    return true;
}

bool LoadLegacyProject(ExerciseProject& p, const QString& path) {
    return LoadLegacyProject(p, path, shell::ReadJudgedProjectFile(path));
}

bool LoadLegacyProject(ExerciseProject& p, const QString& path, const shell::JudgedProjectFile& judged) {
    shell::appState().ProjectLoaded = true;
    if (judged.tooLarge) return refuse(p, shell::ProjectFileTooLargeText(), shell::IconExclamation);
    const QString text = platform::fromAnsi(judged.bytes);
    const QStringList lines = splitLines(text);
    if (!lines.value(0).startsWith(kLegacyGeneratorPrefix))
        return refuse(p, NotAProjectMessageLegacy(), shell::IconExclamation);
    if (lines.value(1) != shell::kExerciseModuleLine)
        return refuse(p, OtherModuleMessage(), shell::IconExclamation);

    ResetProject(p);
    const Lines in{lines};
    in.into(4, p.OrigImageFile);
    readCommonFields(p, in);
    p.strConsigne.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));

    const QString comma = QStringLiteral(",");
    const QString names = in.at(34);
    const bool complete = fillMobileObjects(p, listItems(in.at(30), comma), listItems(in.at(31), comma),
                                            listItems(names, comma), !names.isEmpty());
    beginOpening(p, path, judged);
    dropRefusedHelpDocument(p, path);
    askAboutOwnFolderCopies(p, path);

    const QString img = QStringLiteral("img");
    copyIntoWork(p, p.OrigImageFile, img, p.ImageFile, Copy::Refreshed);
    ShowReferencePicture(p);
    copyIntoWork(p, p.OrigBackgroundImage, img, p.strBackgroundImage, Copy::Refreshed);
    refreshSourceCopies(p, path);
    RememberWorkCopies(p);
    if (!complete)
        shell::ShowMessage(SurplusRowsMessage(), shell::ButtonsOk, shell::IconExclamation,
                           shell::kProgramTitle, messageFrame(p));
    return true;
}

ProjectReader ChooseProjectReader(const QString& path, const shell::JudgedProjectFile& judged) {
    const QString extension = shell::GetFileExtension(path);
    if (extension == QLatin1String("vpd") || extension == QLatin1String("vkd")) return ProjectReader::Current;
    // A project saved under another name (the save dialog offers ".txt")
    // is still the current layout: its content tells.
    return judged.read && shell::IsEnvelope(judged.bytes) ? ProjectReader::Current : ProjectReader::Legacy;
}

void ForgetProjectSnapshot() {
    QString& snapshot = shell::appState().ProjectSnapshotName;
    if (const QString name = shell::BareFileName(snapshot); !name.isEmpty())
        QFile::remove(shell::GetTempFolder() + u'/' + name);
    snapshot.clear();
}

bool SnapshotShownProject(const ExerciseProject& p, const QString& name) {
    ForgetProjectSnapshot();
    // Named even when it could not be written: a snapshot that cannot be
    // read counts as a change, so the author is asked rather than the work
    // lost without a question.
    shell::appState().ProjectSnapshotName = name;
    return shell::WriteScrambledFile(shell::GetTempFolder() + u'/' + shell::BareFileName(name),
                                     ProjectFileLines(p).join(QStringLiteral("\r\n")))
        .ok;
}

bool SnapshotNewProject(const ExerciseProject& p) {
    return SnapshotShownProject(p, QStringLiteral("nouveau.vpd~"));
}

bool IsProjectUnchanged(const ExerciseProject& p) {
    const QString& snapshot = shell::appState().ProjectSnapshotName;
    if (snapshot.isEmpty()) return true;
    const auto stored =
        shell::ReadScrambledFile(shell::GetTempFolder() + u'/' + shell::BareFileName(snapshot));
    if (!stored) return false;
    // Line by line, so that text moved from one field to the next is a change.
    const QStringList now = ProjectFileLines(p);
    const QStringList then = stored->split(QStringLiteral("\r\n"));
    if (now.size() != then.size()) return false;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (comparable(now[i]) != comparable(then[i])) return false;
    return true;
}

} // namespace vellumo::exercise::DD_Declarations
