#include "shell/leftovers.h"

#include "shell/appstate.h"
#include "shell/backuparchive.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"
#include "shell/trustrecords.h"

#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include <stdio.h>

namespace vellumo::shell {

namespace {

const QString kRestoreMark = QStringLiteral("restauration-en-cours.txt");

std::function<void(const QString&)>& stepHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

QString ScratchFolderTemplate(const QString& kind) {
    return GetTempFolder() + u'/' + kind + u'-' + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral("-XXXXXX");
}

void MarkRestoreUnfinished(const QString& scratchFolder, const QString& workFolder,
                           const QString& archiveName, const QString& stage, bool landing) {
    // Written whole: the next start reads either the old state or the new.
    const QByteArray text = (archiveName + u'\n' + workFolder + u'\n' + stage + u'\n' +
                             (landing ? QStringLiteral("landing") : QStringLiteral("extracting")) + u'\n')
                                .toUtf8();
    platform::WriteFileWhole(scratchFolder + u'/' + kRestoreMark, text);
}

bool LandRestoredTree(const QString& tree, const QString& workFolder) {
    bool whole = true;
    QDir root(tree);
    if (!root.exists()) return true;
    for (const QString& sub : {QString(), QStringLiteral("img"), QStringLiteral("media")}) {
        const QString from = sub.isEmpty() ? tree : tree + u'/' + sub;
        const QString to = sub.isEmpty() ? workFolder : workFolder + u'/' + sub;
        const QStringList names = QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (names.isEmpty()) continue;
        if (!QDir().mkpath(to)) return false;
        for (const QString& name : names) {
            // rename() replaces the file in one step: never half a file.
            const bool moved = ::rename(QFile::encodeName(from + u'/' + name).constData(),
                                        QFile::encodeName(to + u'/' + name).constData()) == 0;
            whole = whole && moved;
            if (moved) ReachStep(QStringLiteral("restore-copying"));
        }
    }
    return whole;
}

namespace {

struct RestoreMark {
    QString archive, work, stage;
    bool landing = false;
    bool done = false; // whole or refused: only its stage may be left
};

std::optional<RestoreMark> readMark(const QString& folder) {
    QFile mark(folder + u'/' + kRestoreMark);
    if (!mark.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(mark.readAll()).split(u'\n');
    return RestoreMark{lines.value(0), lines.value(1), lines.value(2),
                       lines.value(3) == QLatin1String("landing"), lines.value(3) == QLatin1String("done")};
}

// The private folders of archive and restore runs whose process is gone.
QStringList deadRunFolders(const QString& kind = {}) {
    static const QRegularExpression ownName(QStringLiteral(R"(^(archive|restore)-(\d+)-[^/]{6}$)"));
    QDir temp(GetTempFolder());
    QStringList folders;
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch match = ownName.match(name);
        if (!match.hasMatch() || platform::ProcessRuns(match.captured(2).toLongLong())) continue;
        if (!kind.isEmpty() && match.captured(1) != kind) continue;
        folders << temp.filePath(name);
    }
    return folders;
}

// The process id in the name of a run's private folder.
QString runPid(const QString& runFolder) {
    static const QRegularExpression runId(QStringLiteral(R"(^(?:archive|restore)-(\d+)-)"));
    return runId.match(QFileInfo(runFolder).fileName()).captured(1);
}

// The stages of the restore run of this private folder, removed only when
// they are ours: folders named by the restore's own pattern, with the run's
// process id, inside the working folder's bak. The one its mark names, and
// any the run made before its mark could name it.
void removeStages(const RestoreMark& mark, const QString& runFolder) {
    const QString bak = mark.work + QStringLiteral("/bak");
    const QString realBak = QFileInfo(bak).canonicalFilePath();
    if (mark.work.isEmpty() || realBak.isEmpty()) return;
    const QString pid = runPid(runFolder);
    QStringList stages;
    if (!mark.stage.isEmpty()) stages << mark.stage;
    if (!pid.isEmpty())
        for (const QString& name :
             QDir(bak).entryList({QStringLiteral(".restore-") + pid + QStringLiteral("-*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            stages << bak + u'/' + name;
    for (const QString& path : stages) {
        const QFileInfo stage(path);
        if (!stage.isDir() || stage.isSymLink() || !stage.fileName().startsWith(QLatin1String(".restore-")) ||
            QFileInfo(stage.path()).canonicalFilePath() != realBak)
            continue;
        DeleteFolder(path);
    }
}

} // namespace

void ClearRestoreMark(const QString& scratchFolder) {
    // The stage stays on the disk until the run removes it: the mark keeps
    // naming it, as done, so that a stop before then leaves the next start
    // what to remove, and nothing to tell.
    const QString path = scratchFolder + u'/' + kRestoreMark;
    if (const std::optional<RestoreMark> mark = readMark(scratchFolder)) {
        const QByteArray text =
            (mark->archive + u'\n' + mark->work + u'\n' + mark->stage + QStringLiteral("\ndone\n")).toUtf8();
        if (platform::WriteFileWhole(path, text)) return;
    }
    QFile::remove(path);
}

QString RestoreStageTemplate(const QString& workFolder) {
    return workFolder + QStringLiteral("/bak/.restore-") +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

void ForgetStoppedRestores(const QString& workFolder) {
    const QString work = QFileInfo(workFolder).canonicalFilePath();
    for (const QString& folder : deadRunFolders(QStringLiteral("restore"))) {
        const std::optional<RestoreMark> mark = readMark(folder);
        if (!mark || QFileInfo(mark->work).canonicalFilePath() != work) continue;
        removeStages(*mark, folder);
        DeleteFolder(folder);
    }
}

QStringList RemoveLeftovers() {
    // The temporaries of writes a kill stopped, wherever they lie, as
    // their processes recorded them.
    platform::RemoveRecordedTemporaries();
    QStringList told;
    for (const QString& folder : deadRunFolders()) {
        const std::optional<RestoreMark> mark = readMark(folder);
        if (mark && mark->done) {
            removeStages(*mark, folder);
        } else if (mark) {
            const QString work = QDir::toNativeSeparators(mark->work);
            const bool landed =
                mark->landing && LandRestoredTree(mark->stage + u'/' + kArchiveTreeName, mark->work);
            if (landed)
                told << QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\r\n"
                                       "a été interrompue par l'arrêt du programme\u00A0; elle vient d'être "
                                       "terminée.")
                            .arg(mark->archive, work);
            else if (mark->landing)
                told << QStringLiteral(
                            "La restauration de l'archive %1 dans le dossier de travail %2\r\n"
                            "n'a pas été terminée\u00A0: certains fichiers n'ont pas pu être copiés."
                            "\r\nRestaurez de nouveau cette version pour que le projet soit "
                            "complet.")
                            .arg(mark->archive, work);
            else
                told << QStringLiteral(
                            "La restauration de l'archive %1 dans le dossier de travail %2\r\n"
                            "n'a pas été faite\u00A0: le programme a été arrêté avant la fin. Le projet "
                            "est resté tel qu'il était.")
                            .arg(mark->archive, work);
            // A landing that could not finish keeps its stage for the next try.
            if (landed || !mark->landing) removeStages(*mark, folder);
        }
        DeleteFolder(folder);
    }
    return told;
}

namespace {

// The stages in a working folder's bak, held as bakFolder, of restores
// whose process is gone and that no mark of a stopped restore names any
// more: its mark was cleared (the restore was whole) or went with its
// private folder, so nothing will ever land from them. A run's stage that a
// mark still names waits for the next start, which lands or removes it.
void removeOrphanStages(const HeldFolder& bakFolder) {
    static const QRegularExpression stageName(QStringLiteral(R"(^\.restore-(\d+)-[^/]{6}$)"));
    const QString bak = bakFolder.place();
    const QString realBak = QFileInfo(bak).canonicalFilePath();
    if (realBak.isEmpty()) return;
    QStringList marked;
    for (const QString& folder : deadRunFolders(QStringLiteral("restore")))
        if (const std::optional<RestoreMark> mark = readMark(folder); mark && !mark->done)
            marked << runPid(folder);
    for (const QString& name : QDir(bak).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = stageName.match(name);
        if (!match.hasMatch() || marked.contains(match.captured(1)) ||
            platform::ProcessRuns(match.captured(1).toLongLong()))
            continue;
        const QFileInfo stage(bak + u'/' + name);
        if (stage.isSymLink() || !stage.isDir() || QFileInfo(stage.path()).canonicalFilePath() != realBak)
            continue;
        DeleteFolder(stage.filePath());
    }
}

} // namespace

void RemoveUnfinishedProjectWrites(const ProjectFileGate& gate, const QString& workFolder) {
    // Only in a working folder that is the project's own: another folder's
    // hidden folders are not this program's to remove.
    if (!workFolder.isEmpty() && gate.ownWorkFolder())
        if (const HeldFolder bak = gate.listedFolder(workFolder + QStringLiteral("/bak")); bak.valid())
            removeOrphanStages(bak);
}

void StartupHousekeeping() {
    AllowLargePictures();
    // The records older versions kept in the settings file said no project
    // file: gone, their projects are asked about once more.
    RemoveFormerTrustGroups();
    for (const QString& text : RemoveLeftovers())
        ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle);
}

void ReachStep(const QString& step) {
    if (stepHook()) stepHook()(step);
}

namespace testing {

void SetStepHook(std::function<void(const QString& step)> hook) {
    stepHook() = std::move(hook);
    // A file written whole is at "filled-<its folder's name>" once its
    // temporary holds every byte.
    platform::testing::SetFilledHook(
        [](const QString& folder) { ReachStep(QStringLiteral("filled-") + QFileInfo(folder).fileName()); });
}

} // namespace testing

} // namespace vellumo::shell
