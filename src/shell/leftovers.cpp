#include "shell/leftovers.h"

#include "shell/appstate.h"
#include "shell/backuparchive.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/offthread.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

namespace vellumo::shell {

namespace {

const QString kRestoreMark = QStringLiteral("restauration-en-cours.txt");

std::function<void(const QString&)>& stepHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

RunFolder::RunFolder(const QString& kind) {
    // The temporary folder is the program's own, taken by its name.
    const QString temp = GetTempFolder();
    const int parent = ::open(QFile::encodeName(temp).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) m_error = errno;
    m_folder = std::make_unique<platform::TemporaryFolder>(parent, kind + u'-');
    if (parent >= 0) ::close(parent);
    m_path = temp + u'/' + m_folder->name();
}

RunFolder::RunFolder(const HeldFolder& bak)
    : m_folder(std::make_unique<platform::TemporaryFolder>(bak.fd(), QStringLiteral(".restore-"))),
      m_path(bak.placeOf(m_folder->name())) {}

RunFolder::~RunFolder() = default;

bool RunFolder::isValid() const {
    return m_folder->isValid();
}

int RunFolder::error() const {
    if (m_folder->isValid()) return 0;
    return m_error != 0 ? m_error : m_folder->error() != 0 ? m_folder->error() : ENOENT;
}

QString RunFolder::name() const {
    return m_folder->name();
}

HeldFolder RunFolder::held() const {
    return HeldFolder::Of(m_folder->fd(), m_path);
}

void RunFolder::setAutoRemove(bool remove) {
    if (!remove) m_folder->keep();
}

namespace {

// What identifies a held folder whatever its name leads to: its device and
// inode ("" when nothing is held).
QString folderIdentity(const HeldFolder& folder) {
    struct ::stat info {};
    if (!folder.valid() || ::fstat(folder.fd(), &info) != 0) return {};
    return QStringLiteral("%1:%2").arg(qulonglong(info.st_dev)).arg(qulonglong(info.st_ino));
}

} // namespace

void MarkRestoreUnfinished(const QString& scratchFolder, const HeldFolder& work, const QString& workFolder,
                           const QString& archiveName, const QString& stage, bool landing) {
    // Its record of the moves first: a landing mark without one was left
    // by an older version.
    if (landing) BeginLandingRecord(scratchFolder);
    // Written whole: the next start reads either the old state or the new.
    const QByteArray text = (archiveName + u'\n' + workFolder + u'\n' + stage + u'\n' +
                             (landing ? QStringLiteral("landing") : QStringLiteral("extracting")) + u'\n' +
                             folderIdentity(work) + u'\n')
                                .toUtf8();
    platform::WriteFileWhole(scratchFolder + u'/' + kRestoreMark, text);
}

namespace {

struct RestoreMark {
    QString archive, work, stage;
    bool landing = false;
    bool done = false; // whole or refused: only its stage may be left
    QString identity;  // the working folder's device and inode when marked
};

std::optional<RestoreMark> readMark(const QString& folder) {
    // Read only as a regular file, without blocking: anything else of its
    // name holds no mark.
    const std::unique_ptr<QFile> mark = HeldFolder::Open(RealPlace(folder)).openFile(kRestoreMark);
    if (!mark) return std::nullopt;
    const QStringList lines = QString::fromUtf8(mark->readAll()).split(u'\n');
    return RestoreMark{lines.value(0),
                       lines.value(1),
                       lines.value(2),
                       lines.value(3) == QLatin1String("landing"),
                       lines.value(3) == QLatin1String("done"),
                       lines.value(4)};
}

// The private folders of archive and restore runs whose process is gone,
// as those processes recorded them: the temporary folder is not listed.
QStringList deadRunFolders(const QString& kind = {}) {
    static const QRegularExpression ownName(QStringLiteral(R"(^(archive|restore)-(\d+)-[^/]{6}$)"));
    QStringList folders;
    for (const QString& folder : platform::DeadRecordedFolders()) {
        const QRegularExpressionMatch match = ownName.match(GetFileName(folder));
        if (match.hasMatch() && (kind.isEmpty() || match.captured(1) == kind)) folders << folder;
    }
    return folders;
}

// The process id in the name of a run's private folder.
QString runPid(const QString& runFolder) {
    static const QRegularExpression runId(QStringLiteral(R"(^(?:archive|restore)-(\d+)-)"));
    return runId.match(QFileInfo(runFolder).fileName()).captured(1);
}

// The working folder a stopped restore's mark names, held: only the very
// folder the restore held, by its recorded identity. Its name may lead
// elsewhere since (the folder moved away, a link put in its place): then
// nothing is held, and nothing is done there.
HeldFolder markedWork(const RestoreMark& mark) {
    if (mark.work.isEmpty() || mark.identity.isEmpty()) return {};
    HeldFolder held = HeldFolder::Open(RealPlace(mark.work));
    return folderIdentity(held) == mark.identity ? held : HeldFolder();
}

// The stage a stopped restore's mark names, removed only when it is one: a
// folder of the restore's own name in the bak of the working folder held,
// never through a link. A stage its mark does not name yet was recorded
// before it was made: the next start removes it.
void removeStage(const RestoreMark& mark, const HeldFolder& work) {
    const QString name = mark.stage.section(u'/', -1);
    if (name.startsWith(QLatin1String(".restore-"))) work.sub(QStringLiteral("bak")).removeFolder(name);
}

} // namespace

void ClearRestoreMark(const QString& scratchFolder) {
    // The stage stays on the disk until the run removes it: the mark keeps
    // naming it, as done, so that a stop before then leaves the next start
    // what to remove, and nothing to tell.
    const QString path = scratchFolder + u'/' + kRestoreMark;
    if (const std::optional<RestoreMark> mark = readMark(scratchFolder)) {
        const QByteArray text = (mark->archive + u'\n' + mark->work + u'\n' + mark->stage +
                                 QStringLiteral("\ndone\n") + mark->identity + u'\n')
                                    .toUtf8();
        if (platform::WriteFileWhole(path, text)) return;
    }
    QFile::remove(path);
}

void ForgetStoppedRestores(const HeldFolder& work) {
    for (const QString& folder : deadRunFolders(QStringLiteral("restore"))) {
        const std::optional<RestoreMark> mark = readMark(folder);
        if (!mark || !markedWork(*mark).isSameAs(work)) continue;
        removeStage(*mark, work);
        DeleteFolder(folder);
    }
}

namespace {

// Finishes or drops each restore a kill stopped: the French text that
// tells the author of each.
QStringList finishStoppedRestores() {
    ReachStep(QStringLiteral("leftovers-read"));
    QStringList told;
    for (const QString& folder : deadRunFolders()) {
        const std::optional<RestoreMark> mark = readMark(folder);
        if (!mark || mark->done) continue;
        const QString work = QDir::toNativeSeparators(mark->work);
        const HeldFolder held = mark->landing ? markedWork(*mark) : HeldFolder();
        const HeldFolder stage = held.sub(QStringLiteral("bak")).sub(mark->stage.section(u'/', -1));
        // A stage already gone landed whole before the stop; one that is
        // a link or a file now lands nothing.
        const bool landed = mark->landing && held.valid() &&
                            (stage.valid() ? LandRestoredTree(stage.sub(kArchiveTreeName), held, folder)
                                           : stage.error() == ENOENT);
        if (landed)
            told << QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\r\n"
                                   "a été interrompue par l'arrêt du programme\u00A0; elle vient d'être "
                                   "terminée.")
                        .arg(mark->archive, work);
        else if (mark->landing && !held.valid())
            // Its folder is no longer the one the restore worked in: nothing
            // is copied, whatever its name leads to now; what landed before
            // the stop is told as the record of the moves says.
            told << LandingStoppedAwayText(folder, mark->archive, mark->work);
        else if (mark->landing)
            told << QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\r\n"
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
    }
    return told;
}

std::unique_ptr<platform::TemporariesCleanup>& startCleanup() {
    static std::unique_ptr<platform::TemporariesCleanup> cleanup;
    return cleanup;
}

} // namespace

QStringList RemoveLeftovers() {
    const QStringList told = finishStoppedRestores();
    // Then the temporaries and run folders of writes and runs a kill
    // stopped, wherever they lie, as their processes recorded them: the
    // stages with the rest, landed or not.
    platform::RemoveRecordedTemporaries();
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
    QStringList marked;
    for (const QString& folder : deadRunFolders(QStringLiteral("restore")))
        if (const std::optional<RestoreMark> mark = readMark(folder); mark && !mark->done)
            marked << runPid(folder);
    // Listed and removed in the bak held: a link there is never followed.
    for (const QString& name : bakFolder.entries()) {
        const QRegularExpressionMatch match = stageName.match(name);
        if (!match.hasMatch() || marked.contains(match.captured(1)) ||
            platform::ProcessRuns(match.captured(1).toLongLong()))
            continue;
        bakFolder.removeFolder(name);
    }
}

} // namespace

void RemoveOrphanRestoreStages(const ProjectFileGate& gate, const QString& workFolder) {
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
    // What a kill left is read on a thread of its own: the window stays
    // drawn meanwhile, and what the start reads never holds it. The start
    // waits for it: it runs at the window's level.
    QStringList told;
    RunOffThread([&](const WorkProgress&) { told = finishStoppedRestores(); }, {}, false);
    for (const QString& text : told)
        ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle);
}

platform::TemporariesCleanup& RemoveLeftoverTemporariesAside() {
    std::unique_ptr<platform::TemporariesCleanup>& cleanup = startCleanup();
    cleanup = std::make_unique<platform::TemporariesCleanup>();
    // Stopped at the end, what it did not reach left to the next start.
    static bool stopsAtQuit = false;
    if (!stopsAtQuit && QCoreApplication::instance()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         QCoreApplication::instance(), [] { startCleanup().reset(); });
        stopsAtQuit = true;
    }
    return *cleanup;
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
    platform::testing::SetReplacedHook(
        [](const QString& folder) { ReachStep(QStringLiteral("replaced-") + QFileInfo(folder).fileName()); });
}

} // namespace testing

} // namespace vellumo::shell
