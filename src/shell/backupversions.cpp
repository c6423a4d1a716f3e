#include "shell/backupversions.h"

#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/backuparchive.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/projectsave.h"
#include "shell/reopeninplace.h"
#include "shell/trustrecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vellumo::shell {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kSuffixLength = 22; // the stamp, "." and a three-letter extension

QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// "Version du dd/mm/yy hh:mm:ss" from the stamp that follows the base name.
QString versionText(const QString& fileName, qsizetype baseLength, bool archive) {
    const QString stamp = fileName.mid(baseLength, 18);
    auto field = [&](int n) { return stamp.mid(1 + 3 * n, 2); };
    return QStringLiteral("Version du ") + field(2) + u'/' + field(1) + u'/' + field(0) + u' ' + field(3) +
           u':' + field(4) + u':' + field(5) +
           (archive ? QStringLiteral("  complète") : QStringLiteral("  paramètres"));
}

// The file name of folder, identified so, is about to take its place
// there: when it is module's project file (it lies in the very folder held
// for it), what the author decided holds for it from now on, and for the
// file there now until it is replaced.
void expectHeldProjectFile(const RestoreModule& module, const HeldFolder& folder, const QString& name,
                           const FileIdentity& file) {
    if (!module.projectKey.isEmpty() && name == GetFileName(module.projectKey) &&
        folder.isSameAs(module.project))
        TrustRecords::expect(module.projectKey, file, module.recordsFollow);
}

void report(const QString& text) {
    ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle);
}

QString notRestored() {
    return kCrLf + QStringLiteral("Le projet n'a pas été restauré.");
}

// Keeps the file fileName of the held folder from as a version of name
// in the held bak, under its dated name in the first second from now whose
// name is free (a save just before the restore may have made its copy
// under this second's name): read there (a link is no version of the
// project's, and nothing is kept of it).
bool keepHeldDatedCopy(const RestoreModule& module, const HeldFolder& work, const HeldFolder& from,
                       const QString& fileName, const QString& name, const QDateTime& now) {
    const std::unique_ptr<QFile> former = from.openFile(fileName);
    if (!former) return true;
    const HeldFolder bak = work.sub(QStringLiteral("bak"), true);
    QDateTime when = now;
    while (bak.has(BackupVersionName(name, when)))
        when = when.addSecs(1);
    QString error;
    if (bak.valid() &&
        platform::CopyOpenFileWhole(*former, bak.placeOf(BackupVersionName(name, when)), &error))
        return true;
    const bool full = error.startsWith(platform::kDiskFullText);
    report(DatedCopyFailedText(module.bakFolder(), full ? platform::kDiskFullSentence : QString(),
                               QStringLiteral("Le projet n'a pas été restauré.")));
    return false;
}

bool restorePlainVersion(const RestoreModule& module, const HeldFolder& work, const BackupVersion& version,
                         const QDateTime& now) {
    // Read in the held bak: never a link, never another folder's file.
    const std::unique_ptr<QFile> file = work.sub(QStringLiteral("bak")).openFile(version.fileName);
    if (!file) {
        report(QStringLiteral("La version ") + version.fileName + QStringLiteral(" n'a pas pu être lue.") +
               notRestored());
        return false;
    }
    // Read before the dated copy is made: both may carry the same name.
    const QByteArray content = file->readAll();
    const QString target = module.projectFile();
    // The project file held since the opening is kept and replaced there.
    const HeldFolder& project = module.project;
    const QString held = GetFileName(module.projectKey);
    if (!keepHeldDatedCopy(module, work, project, held, module.projectName, now)) return false;
    QString error;
    const auto expect = [&] { expectHeldProjectFile(module, project, held, IdentifyBytes(content)); };
    if (!project.writeWhole(held, content, expect, &error)) {
        report(QStringLiteral("Le fichier ") + target + QStringLiteral(" n'a pas pu être remplacé\u00A0: ") +
               project.shownAs(error, project.path()) + notRestored());
        return false;
    }
    ReachStep(QStringLiteral("restore-written"));
    return true;
}

// Moves every file of the extracted tree held in stage to the same place
// in the held working folder (img and media made there when missing,
// never through a link), replacing a file of that name in one step.
bool restoreArchive(const RestoreModule& module, const HeldFolder& work, const BackupVersion& version,
                    const QDateTime& now) {
    // The private folder holds the mark the next start reads; the stage,
    // on the working folder's disk, the extracted tree that lands by moves.
    // Told with the system's cause and the folder it could not write in.
    const auto noFolder = [](const QString& folder, int error) {
        report(platform::FolderWriteFailureText(folder, error) + notRestored());
        return false;
    };
    RunFolder scratch(QStringLiteral("restore"));
    if (!scratch.isValid()) return noFolder(GetTempFolder(), scratch.error());
    // Marked before the stage exists: a stop right after making it leaves a
    // mark that leads the next start to the working folder, where it finds
    // the stage by this process's id.
    MarkRestoreUnfinished(scratch.path(), work, module.workFolder, version.fileName);
    const HeldFolder bak = work.sub(QStringLiteral("bak"));
    // Made in the held bak; the mark names it as the next start finds it.
    RunFolder stage(bak);
    if (!stage.isValid() || !bak.valid()) {
        const int error = bak.valid() ? stage.error() : ENOENT;
        ClearRestoreMark(scratch.path());
        return noFolder(module.bakFolder(), error);
    }
    const QString stageName = QFileInfo(stage.path()).fileName();
    ReachStep(QStringLiteral("restore-staged"));
    MarkRestoreUnfinished(scratch.path(), work, module.workFolder, version.fileName,
                          module.bakFolder() + u'/' + stageName);
    QStringList topFiles = module.topFiles;
    topFiles << module.projectName;
    const ExtractResult extracted = ExtractBackupArchive(bak.placeOf(version.fileName), stage.held(), work,
                                                         {topFiles, module.maxArchiveMembers});
    if (!extracted.ok) {
        ClearRestoreMark(scratch.path());
        report(work.shownAs(bak.shownAs(extracted.message, module.bakFolder()), module.workFolder) +
               notRestored());
        return false;
    }
    ReachStep(QStringLiteral("restore-extracted"));
    const HeldFolder tree = stage.held().sub(kArchiveTreeName);
    // The archive's project file replaces the one in the working folder.
    for (const QString& name : tree.files(true))
        if (name.compare(module.projectName, Qt::CaseInsensitive) == 0) {
            if (!keepHeldDatedCopy(module, work, work, name, name, now)) {
                ClearRestoreMark(scratch.path());
                return false;
            }
            // Its digest is recorded before it lands, from the file in the stage.
            if (const std::unique_ptr<QFile> landing = tree.openFile(name)) {
                const FileIdentity identity = IdentifyBytes(landing->readAll());
                expectHeldProjectFile(module, work, name, identity);
            }
        }
    ReachStep(QStringLiteral("restore-kept"));
    // From here the restore is done: a stop during the moves is finished by
    // the next start.
    MarkRestoreUnfinished(scratch.path(), work, module.workFolder, version.fileName,
                          module.bakFolder() + u'/' + stageName, true);
    ReachStep(QStringLiteral("restore-landing"));
    const bool landed = tree.valid() && LandRestoredTree(tree, work, scratch.path());
    if (!landed) {
        // The mark stays: the next start tries the moves again.
        stage.setAutoRemove(false);
        scratch.setAutoRemove(false);
        report(QStringLiteral("Certains fichiers de l'archive ") + version.fileName +
               QStringLiteral(" n'ont pas pu être copiés dans le dossier de travail ") + module.workFolder +
               u'.');
        return false;
    }
    ReachStep(QStringLiteral("restore-landed"));
    ClearRestoreMark(scratch.path());
    ReachStep(QStringLiteral("restore-mark-cleared"));
    ForgetStoppedRestores(work);
    return true;
}

} // namespace

QString VersionStamp(const QDateTime& when) {
    return when.toString(QStringLiteral("_yy_MM_dd_HH_mm_ss"));
}

QString BackupVersionName(const QString& projectFileName, const QDateTime& when) {
    const qsizetype dot = projectFileName.lastIndexOf(u'.');
    if (dot <= 0) return projectFileName + VersionStamp(when);
    return projectFileName.left(dot) + VersionStamp(when) + projectFileName.mid(dot);
}

QString BackupArchiveName(const QString& projectFileName, const QString& archiveExtension,
                          const QDateTime& when) {
    return withoutExtension(projectFileName) + VersionStamp(when) + u'.' + archiveExtension;
}

namespace {

// The files a full backup may take, each judged and opened when its turn
// comes and let go once packed: where its name puts it in the held working
// folder (at its top, or in its img or media), opened there by the gate
// without following a link, and the project's own there (an ordinary file:
// a pipe or a device is never opened, as opening one could wait for ever);
// a picture or a media file must hold what its name says (a picture whole,
// judged as every picture the program takes in).
std::vector<BackupFile> archivedFiles(const std::vector<BackupFile>& files, const ProjectFileGate& gate,
                                      const QString& workFolder) {
    std::vector<BackupFile> taken;
    for (const BackupFile& file : files) {
        const QString name = BareFileName(file.source);
        if (name.isEmpty()) continue;
        taken.push_back(
            {file.source, file.folder, nullptr, [&gate, workFolder, file, name]() -> TakenFile {
                 const auto leaveOut = [&](const QString& why) {
                     return TakenFile{nullptr, name + QStringLiteral("\u00A0: ") + why, {}};
                 };
                 Unopened why = Unopened::Missing;
                 errno = 0;
                 std::shared_ptr<QFile> opened = gate.openInWorkFolder(workFolder, file.folder, name, &why);
                 const int error = errno;
                 if (!opened) {
                     switch (why) {
                     case Unopened::Missing:
                         // A file the project names that is not there: nothing to keep.
                         return {};
                     case Unopened::Refused:
                         return leaveOut(QStringLiteral("il n'appartient pas au projet"));
                     case Unopened::Link:
                         return leaveOut(QStringLiteral("lien vers un autre fichier"));
                     default:
                         if (error == EMFILE || error == ENFILE)
                             return {nullptr,
                                     {},
                                     QStringLiteral("Le fichier ") + QDir::toNativeSeparators(file.source) +
                                         QStringLiteral(" n'a pas pu être ouvert\u00A0: trop de fichiers "
                                                        "sont ouverts à la fois. Fermez d'autres "
                                                        "programmes, puis recommencez.")};
                         return leaveOut(error == 0 ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                                    : QStringLiteral("il n'a pas pu être lu"));
                     }
                 }
                 const bool picture = file.folder == QLatin1String("img");
                 if ((picture || file.folder == QLatin1String("media")) &&
                     !FileContentMatchesName(*opened, name))
                     return leaveOut(picture ? QStringLiteral("ce n'est pas une image complète (vide, "
                                                              "coupée ou endommagée)")
                                             : QStringLiteral("ce n'est pas un fichier média du type "
                                                              "de son nom"));
                 return {std::move(opened), {}, {}};
             }});
    }
    return taken;
}

QString leftOutText(const QStringList& leftOut) {
    return QStringLiteral("La sauvegarde complète du projet a été créée sans ces fichiers\u00A0:") + kCrLf +
           leftOut.join(kCrLf);
}

} // namespace

ArchiveResult MakeProjectArchive(const ProjectFileGate& gate, const std::vector<BackupFile>& files,
                                 const QString& workFolder, const QString& projectName,
                                 const QString& archiveExtension, const QDateTime& when, const QRect& frame) {
    const QString project = BareFileName(projectName);
    if (project.isEmpty() || workFolder.isEmpty()) return {};
    ArchiveResult result;
    const QString failed = QStringLiteral("La sauvegarde complète du projet n'a pas pu être créée.") + kCrLf;
    QString refusal;
    const HeldFolder bak = gate.ownWorkFolder()
                               ? gate.heldWorkSubfolder(workFolder, QStringLiteral("bak"), true, &refusal)
                               : HeldFolder();
    // Why bak could not be made in the held working folder (a read-only
    // disk), told as the system gives it.
    int madeError = 0;
    if (const HeldFolder work = bak.valid() ? HeldFolder() : gate.heldWorkFolder(workFolder);
        work.valid() && ::mkdirat(work.fd(), "bak", 0777) != 0 && errno != EEXIST)
        madeError = errno;
    if (!gate.ownWorkFolder())
        result.message = failed + ForeignWorkFolderText(workFolder);
    else if (!refusal.isEmpty())
        result.message = failed + refusal;
    else if (!bak.valid())
        result.message =
            failed + (madeError != 0 ? platform::FolderWriteFailureText(workFolder, madeError)
                                     : QStringLiteral("Le dossier ") + QDir::toNativeSeparators(workFolder) +
                                           QStringLiteral(" n'a pas pu être ouvert."));
    else {
        // Written in the bak held from the working folder held since the
        // opening: a name swapped since leads nowhere.
        const QString name = BackupArchiveName(project, archiveExtension, when);
        result = MakeBackupArchive(archivedFiles(files, gate, workFolder), bak.place(), name);
        if (result.ok) result.path = workFolder + QStringLiteral("/bak/") + name;
        result.message =
            gate.heldWorkFolder(workFolder)
                .shownAs(bak.shownAs(result.message, workFolder + QStringLiteral("/bak")), workFolder);
    }
    if (!result.ok)
        ShowMessage(result.message, ButtonsOk, IconExclamation, kProgramTitle, frame);
    else if (!result.leftOut.isEmpty())
        ShowMessage(leftOutText(result.leftOut), ButtonsOk, IconExclamation, kProgramTitle, frame);
    return result;
}

BackupVersionList ListBackupVersions(const HeldFolder& bak, const QString& projectFileName) {
    BackupVersionList list;
    list.held = bak;
    list.folder = bak.path();
    if (!list.folder.endsWith(u'/') && !list.folder.endsWith(u'\\')) list.folder += u'/';
    const QString extension = GetFileExtension(projectFileName);
    const QString name = GetFileName(projectFileName);
    const QString base = name.left(name.size() - extension.size() - 1).toLower();
    list.caption = QStringLiteral("Projet : ") + base;

    // By name whatever order the file system gives.
    for (const QString& file : bak.files()) {
        if (file.size() <= kSuffixLength) continue;
        const QString fileExtension = GetFileExtension(file);
        const QString head =
            file.left(file.size() - fileExtension.size() - 1).toLower().left(file.size() - kSuffixLength);
        const bool archive =
            fileExtension == kPresentationArchiveExtension || fileExtension == kExerciseArchiveExtension;
        if (head != base || (fileExtension != extension && !archive)) continue;
        list.versions.push_back({file, versionText(file, base.size(), archive), archive});
    }
    return list;
}

QString RestoredMessage(const QString& projectFileName, const QString& moduleExtension) {
    QString name = projectFileName;
    name.remove(u'.' + moduleExtension);
    return QStringLiteral("Le projet ") + name + kCrLf + QStringLiteral("a été restauré dans sa ") +
           appState().RestoreVersionText;
}

QString ForeignWorkFolderRestoreText(const QString& workFolder) {
    return QStringLiteral("Aucune version antérieure n'a été restaurée.") + kCrLf +
           ForeignWorkFolderText(workFolder) + kCrLf +
           QStringLiteral("Choisissez le dossier de travail de ce projet, puis restaurez une version "
                          "antérieure.");
}

bool RefuseRestoreInForeignWorkFolder(const RestoreModule& module) {
    if (module.ownWorkFolder) return false;
    report(ForeignWorkFolderRestoreText(module.workFolder));
    return true;
}

std::optional<BackupVersionList> RestorableVersions(const RestoreModule& module) {
    if (RefuseRestoreInForeignWorkFolder(module)) return std::nullopt;
    const HeldFolder& work = module.work;
    // Never held: never looked for by its name either.
    if (!work.valid()) {
        report(UnheldWorkFolderText(module.workFolder, work.error()));
        return std::nullopt;
    }
    // A bak that is a link (to another project's, to a folder of the
    // author's) is neither listed nor purged.
    const HeldFolder bak = work.sub(QStringLiteral("bak"));
    if (!bak.valid() && work.has(QStringLiteral("bak"))) {
        report(NotARealFolderText(module.bakFolder()));
        return std::nullopt;
    }
    BackupVersionList list = ListBackupVersions(bak, module.projectName);
    list.folder = module.bakFolder() + u'/';
    return list;
}

bool RestoreVersion(const RestoreModule& module, const BackupVersion& version, const QDateTime& now) {
    AppState& state = appState();
    state.RestoreChoice.clear();
    if (!module.canRestore() || module.projectPath.isEmpty()) return false;
    // Its bak, its files and the project file it would replace are another
    // project's, or nobody's this program knows.
    if (RefuseRestoreInForeignWorkFolder(module)) return false;
    // Every folder the restore writes into must be a real one of the
    // project, opened from the held working folder.
    const HeldFolder& work = module.work;
    if (!work.valid()) {
        report(UnheldWorkFolderText(module.workFolder, work.error()) + notRestored());
        return false;
    }
    const QStringList written =
        version.archive ? QStringList{QStringLiteral("bak"), QStringLiteral("img"), QStringLiteral("media")}
                        : QStringList{QStringLiteral("bak")};
    // The project file is kept, replaced and identified only in the folder
    // held for it since the opening: never found by its name.
    if (!module.project.valid() || module.projectKey.isEmpty()) {
        report(UnheldProjectFolderText(module.projectFile(), module.project.error(),
                                       QStringLiteral("Le projet n'a pas été restauré.")));
        return false;
    }
    for (const QString& sub : written)
        if (work.has(sub) && !work.sub(sub).valid()) {
            report(NotARealFolderText(module.workFolder + u'/' + sub) + notRestored());
            return false;
        }
    const bool restored = version.archive ? restoreArchive(module, work, version, now)
                                          : restorePlainVersion(module, work, version, now);
    if (!restored) return false;
    // Identified from the file restored, read in the held folder.
    if (const std::unique_ptr<QFile> file = module.project.openFile(GetFileName(module.projectKey)))
        TrustRecords::own(module.projectKey, IdentifyBytes(file->readAll()), module.recordsFollow);
    state.RestoreChoice = version.fileName;
    state.RestoreVersionText = version.text;
    if (module.reopen) {
        // Opened again through the folders held, whatever their names lead to now.
        const ReopeningInPlace reopening(
            {module.projectFile(), module.projectKey, module.project, module.workFolder, module.work});
        module.reopen();
    }
    state.RestoreChoice.clear();
    return true;
}

QStringList RemoveBackupVersions(const HeldFolder& bak, const QStringList& fileNames) {
    QStringList removed;
    for (const QString& name : fileNames) {
        const QString bare = BareFileName(name);
        if (!bare.isEmpty() && bare == name && bak.remove(bare)) removed << name;
    }
    return removed;
}

} // namespace vellumo::shell
