#include "shell/projectsave.h"

#include "platform/filewrite.h"

#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "platform/filewrite.h"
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
    // opening, and the gate knows it there.
    const HeldFolder folder = gate.heldProjectFolder();
    const QString key = gate.projectFileKey();
    const QString written =
        ownFile && folder.valid() && !key.isEmpty() ? folder.placeOf(GetFileName(key)) : target;
    const FileIdentity identity = IdentifyBytes(*bytes);
    const auto expect = [&] {
        gate.saving(written, identity);
        ReachStep(QStringLiteral("save-expected"));
    };
    if (!platform::WriteFileWhole(written, *bytes, expect, &error))
        return {false, folder.shownAs(error, folder.path())};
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

QString ProjectFileWorkFolder(const QString& path) {
    const auto lines = ReadEnvelope(path);
    if (!lines || lines->value(0) != kEnvelopeGenerator) return {};
    const QString module = lines->value(1);
    if (module != kPresentationModuleLine && module != kExerciseModuleLine) return {};
    return lines->value(6);
}

QString DatedCopyFolder(const QString& target, const QString& ownFile, const QString& workFolder,
                        bool ownWorkFolder) {
    if (!ownWorkFolder) return JoinPath(GetParentFolder(target), QStringLiteral("bak"));
    QString folder = workFolder;
    if (!IsSameFile(target, ownFile)) {
        const QString named = ProjectFileWorkFolder(target);
        if (!named.isEmpty() && QFileInfo(QDir::fromNativeSeparators(named)).isDir())
            folder = QDir::fromNativeSeparators(named);
    }
    return folder.isEmpty() ? QString() : JoinPath(folder, QStringLiteral("bak"));
}

QString DatedCopyFailedText(const QString& bak, const QString& problem, const QString& consequence) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La copie de sauvegarde du projet n'a pas pu être faite dans\u00A0:") + crlf + bak +
           crlf + (problem.isEmpty() ? QString() : problem + crlf) +
           (consequence.isEmpty() ? QStringLiteral("Le projet n'a pas été enregistré.") : consequence);
}

QString KeepDatedCopy(const QString& target, const QString& bak, const QDateTime& when,
                      const QString& consequence) {
    const QString folder = GetParentFolder(bak);
    if (const QString problem = LinkedFolderProblem(folder, {QStringLiteral("bak")}); !problem.isEmpty())
        return DatedCopyFailedText(bak, problem, consequence);
    // The folder of a file the author chose by name, held once where its
    // name leads now: bak is made and written in only through it.
    return KeepDatedCopy(target, HeldFolder::Open(RealPlace(folder)), bak, when, consequence);
}

QString KeepDatedCopy(const QString& target, const HeldFolder& folder, const QString& shown,
                      const QDateTime& when, const QString& consequence) {
    const HeldFolder bak = folder.sub(QStringLiteral("bak"), true);
    const QString problem =
        !bak.valid() && folder.has(QStringLiteral("bak")) ? NotARealFolderText(shown) : QString();
    // Two saves in one second share a dated name: the second copy replaces
    // the first, so the copy is always the version this save replaces.
    QString error;
    QFile file(target);
    if (bak.valid() && QFileInfo(target).isFile() && file.open(QIODevice::ReadOnly) &&
        bak.copyIn(file, BackupVersionName(GetFileName(target), when), &error))
        return {};
    // A full disk is named, as by every other write: the author has to make room.
    const bool full = problem.isEmpty() && error.startsWith(platform::kDiskFullText);
    return DatedCopyFailedText(shown, full ? platform::kDiskFullSentence : problem, consequence);
}

QString KeepOwnDatedCopy(const ProjectFileGate& gate, const QString& fileName, const QString& workFolder,
                         const QDateTime& when, const QString& consequence) {
    const HeldFolder project = gate.heldProjectFolder();
    const std::unique_ptr<QFile> former = project.openFile(GetFileName(gate.projectFileKey()));
    if (!former) return {};
    QString problem;
    HeldFolder bak;
    QString shown;
    if (gate.ownWorkFolder()) {
        if (workFolder.isEmpty()) return {};
        shown = JoinPath(workFolder, QStringLiteral("bak"));
        // A working folder the gate could not hold is never looked for by
        // its name: the project is not saved, and the author is told why.
        bak = gate.heldWorkSubfolder(workFolder, QStringLiteral("bak"), true, &problem);
    } else {
        shown = JoinPath(project.path(), QStringLiteral("bak"));
        bak = project.sub(QStringLiteral("bak"), true);
        if (!bak.valid() && project.has(QStringLiteral("bak"))) problem = NotARealFolderText(shown);
    }
    // Two saves in one second share a dated name: the second copy replaces
    // the first, so the copy is always the version this save replaces.
    QString error;
    if (bak.valid() &&
        platform::CopyOpenFileWhole(*former, bak.placeOf(BackupVersionName(fileName, when)), &error))
        return {};
    const bool full = problem.isEmpty() && error.startsWith(platform::kDiskFullText);
    return DatedCopyFailedText(shown, full ? platform::kDiskFullSentence : problem, consequence);
}

} // namespace vellumo::shell
