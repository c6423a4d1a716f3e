#include "shell/projectsave.h"

#include "platform/filewrite.h"

#include "platform/ansi.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFileInfo>

namespace vellumo::shell {

namespace {

QString canonical(const QString& path) {
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty()) return existing;
    // Not written yet: its folder may still be reached through a link.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

} // namespace

QString WithProjectExtension(const QString& path, const QString& extension) {
    // "cours.2024" is a name with a dot, not a file of type "2024"; "vpb"
    // is a name without one.
    if (path.isEmpty() || GetFileName(path).endsWith(u'.' + extension, Qt::CaseInsensitive)) return path;
    return path + u'.' + extension;
}

ProjectFileProposal ProposeProjectFile(const QString& ownFile, const QString& workFolder,
                                       const QString& projectFolder, const QString& programFolder,
                                       const QString& defaultName, const QString& extension) {
    if (!ownFile.isEmpty()) return {GetParentFolder(ownFile), ownFile};
    // A working folder's name stands for the project's name: the file still
    // gets the module's extension, which the dialog would not always add.
    const QString name = WithProjectExtension(GetFileName(defaultName), extension);
    QString start = programFolder;
    for (const QString& folder : {workFolder, projectFolder})
        if (!folder.isEmpty()) {
            start = folder;
            break;
        }
    return {start, JoinPath(start, name)};
}

FileWriteResult SaveProjectFile(ProjectFileGate& gate, const QString& target, const QString& text,
                                bool ownFile) {
    QString error;
    const std::optional<QByteArray> bytes = ScrambledFileBytes(text, &error);
    if (!bytes) return {false, error};
    // The project's own file is written in the folder held since the
    // opening, and the gate knows it there; a file the author named with
    // the save dialog in the folder its name leads to now, held once.
    const QString key = gate.projectFileKey();
    const bool held = ownFile && gate.heldProjectFolder().valid() && !key.isEmpty();
    const HeldFolder folder =
        held ? gate.heldProjectFolder() : HeldFolder::Open(RealPlace(GetParentFolder(target)));
    const QString name = GetFileName(held ? key : target);
    if (!folder.valid()) return {false, platform::WriteFailureText(target, folder.error())};
    const QString written = folder.placeOf(name);
    const FileIdentity identity = IdentifyBytes(*bytes);
    const auto expect = [&] {
        gate.saving(written, identity);
        ReachStep(QStringLiteral("save-expected"));
    };
    if (!folder.writeWhole(name, *bytes, expect, &error))
        return {false, folder.shownAs(error, held ? folder.path() : GetParentFolder(target))};
    ReachStep(QStringLiteral("save-written"));
    gate.saved(written, identity);
    return {true, {}};
}

bool IsSameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && canonical(a) == canonical(b);
}

QString ChooseProjectFile(const SaveDialogFunction& dialog, const QString& startFolder,
                          const QString& defaultExt, const QString& filter, const QString& title,
                          const QString& proposed, const QString& callerTag, const QString& ownFile,
                          const QRect& frame) {
    const QString cancelled = QStringLiteral("0");
    if (!dialog) return cancelled;
    QString name = proposed;
    for (;;) {
        QString chosen = dialog(startFolder, defaultExt, filter, title, name, callerTag);
        if (chosen.isEmpty() || chosen == cancelled) return cancelled;
        // A file without the module's extension is hidden by the open
        // dialog's filter and cannot be opened from the command line.
        chosen = WithProjectExtension(chosen, defaultExt);
        if (!QFileInfo::exists(chosen) || IsSameFile(chosen, ownFile)) return chosen;
        if (ShowMessage(ReplaceFileQuestion(chosen), ButtonsYesNo, IconExclamation, kProgramTitle, frame) ==
            AnswerYes)
            return chosen;
        name = chosen;
    }
}

QString WorkFolderNamedIn(QIODevice& projectFile) {
    if (!projectFile.isReadable() || (!projectFile.isSequential() && !projectFile.seek(0))) return {};
    const QByteArray bytes = projectFile.read(kMaxProjectFileBytes + 1);
    if (bytes.size() > kMaxProjectFileBytes) return {};
    const std::optional<QString> text = ScrambleText(platform::fromAnsi(bytes), 0);
    if (!text) return {};
    const QStringList lines = text->split(QStringLiteral("\r\n"));
    if (lines.value(0) != kEnvelopeGenerator) return {};
    const QString module = lines.value(1);
    if (module != kPresentationModuleLine && module != kExerciseModuleLine) return {};
    return lines.value(6);
}

namespace {

// folder, a working folder a project file names, taken from held (the
// folder of that file, held at its real place) one part at a time without
// following a link when it lies there or below; invalid elsewhere, and for
// a name that climbs ("..") or passes through a link.
HeldFolder heldBelow(const HeldFolder& held, const QString& folder) {
    const QString named = QDir::fromNativeSeparators(ProjectNamedPath(folder, held.path()));
    const QString root = held.path().endsWith(u'/') ? held.path() : held.path() + u'/';
    if (named != held.path() && !named.startsWith(root)) return {};
    HeldFolder below = held;
    for (const QString& part : named.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u'.' || part == QLatin1String("..")) return {};
        below = below.sub(part);
    }
    return below;
}

} // namespace

DatedCopyPlace DatedCopyFolder(const ProjectFileGate& gate, const QString& target, const QString& ownFile,
                               const QString& workFolder) {
    DatedCopyPlace place;
    // The file the author named with the save dialog, in its folder held
    // once where its name leads now: what is kept is what the save
    // replaces there (a link is replaced, never followed: nothing of it is
    // kept).
    const HeldFolder folder = HeldFolder::Open(RealPlace(GetParentFolder(target)));
    place.former = folder.openFile(GetFileName(target));
    if (!place.former) return place;
    const QString bak = QStringLiteral("bak");
    if (!gate.ownWorkFolder()) {
        // A working folder that is not the project's own is never written
        // in: the copy is kept beside the file.
        place.shown = JoinPath(GetParentFolder(target), bak);
        place.bak = folder.sub(bak, true);
        if (!place.bak.valid() && folder.has(bak)) place.problem = NotARealFolderText(place.shown);
        return place;
    }
    // Another project's file: the bak of the working folder it names, so
    // that the other project can still restore it, when that folder lies
    // beside the file or below it.
    if (!IsSameFile(target, ownFile)) {
        const QString named = WorkFolderNamedIn(*place.former);
        if (const HeldFolder other = named.isEmpty() ? HeldFolder() : heldBelow(folder, named);
            other.valid()) {
            place.shown = JoinPath(QDir::fromNativeSeparators(named), bak);
            place.bak = other.sub(bak, true);
            if (!place.bak.valid() && other.has(bak)) place.problem = NotARealFolderText(place.shown);
            return place;
        }
    }
    if (workFolder.isEmpty()) return place;
    // The project's own working folder, as its gate holds it: one it could
    // not hold is never looked for by its name.
    place.shown = JoinPath(workFolder, bak);
    place.bak = gate.heldWorkSubfolder(workFolder, bak, true, &place.problem);
    if (const HeldFolder work = gate.heldWorkFolder(workFolder); !place.bak.valid() && work.has(bak))
        place.problem = NotARealFolderText(place.shown);
    return place;
}

QString DatedCopyFailedText(const QString& bak, const QString& problem, const QString& consequence) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La copie de sauvegarde du projet n'a pas pu être faite dans\u00A0:") + crlf + bak +
           crlf + (problem.isEmpty() ? QString() : problem + crlf) +
           (consequence.isEmpty() ? QStringLiteral("Le projet n'a pas été enregistré.") : consequence);
}

QString KeepDatedCopyIn(const DatedCopyPlace& place, const QString& fileName, const QDateTime& when,
                        const QString& consequence) {
    if (!place.former || place.shown.isEmpty()) return {};
    // Two saves in one second share a dated name: the second copy replaces
    // the first, so the copy is always the version this save replaces.
    QString error;
    if (place.bak.valid() && place.bak.copyIn(*place.former, BackupVersionName(fileName, when), &error))
        return {};
    // A full disk is named, as by every other write: the author has to make room.
    const bool full = place.problem.isEmpty() && error.startsWith(platform::kDiskFullText);
    return DatedCopyFailedText(place.shown, full ? platform::kDiskFullSentence : place.problem, consequence);
}

QString KeepOwnDatedCopy(const ProjectFileGate& gate, const QString& fileName, const QString& workFolder,
                         const QDateTime& when, const QString& consequence) {
    const HeldFolder project = gate.heldProjectFolder();
    DatedCopyPlace place;
    place.former = project.openFile(GetFileName(gate.projectFileKey()));
    if (!place.former) return {};
    const QString bak = QStringLiteral("bak");
    if (gate.ownWorkFolder()) {
        if (workFolder.isEmpty()) return {};
        place.shown = JoinPath(workFolder, bak);
        // A working folder the gate could not hold is never looked for by
        // its name: the project is not saved, and the author is told why.
        place.bak = gate.heldWorkSubfolder(workFolder, bak, true, &place.problem);
    } else {
        place.shown = JoinPath(project.path(), bak);
        place.bak = project.sub(bak, true);
        if (!place.bak.valid() && project.has(bak)) place.problem = NotARealFolderText(place.shown);
    }
    return KeepDatedCopyIn(place, fileName, when, consequence);
}

QString UnheldProjectFolderText(const QString& projectFile, int error, const QString& consequence) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Le dossier du fichier projet\u00A0:") + crlf +
           QDir::toNativeSeparators(GetParentFolder(projectFile)) + crlf +
           QStringLiteral("n'a pas pu être ouvert à l'ouverture du projet\u00A0: ") +
           UnopenedFolderReason(error, true) + QStringLiteral(". Rien n'y a été écrit.") + crlf +
           (consequence.isEmpty() ? QStringLiteral("Le projet n'a pas été enregistré.") : consequence);
}

bool SavesOwnFile(const ProjectFileGate& gate, const QString& target, const QString& ownFile) {
    return !ownFile.isEmpty() && target == ownFile && gate.heldProjectFolder().valid();
}

QString KeepReplacedVersion(const ProjectFileGate& gate, const QString& target, const QString& ownFile,
                            const QString& workFolder, const QDateTime& when) {
    if (SavesOwnFile(gate, target, ownFile))
        return KeepOwnDatedCopy(gate, GetFileName(target), workFolder, when);
    // The file of a project opened from a folder its gate could not hold:
    // never written by its name.
    if (!ownFile.isEmpty() && target == ownFile && !gate.isOpen())
        return UnheldProjectFolderText(target, gate.heldProjectFolder().error());
    return KeepDatedCopyIn(DatedCopyFolder(gate, target, ownFile, workFolder), GetFileName(target), when);
}

} // namespace vellumo::shell
