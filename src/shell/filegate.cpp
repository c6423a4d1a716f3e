#include "shell/filegate.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vellumo::shell {

namespace {

const QString kOwnFoldersSection = QStringLiteral("DossiersDeTravail");
const QString kChosenFilesSection = QStringLiteral("FichiersChoisis");
const QString kWorkCopiesSection = QStringLiteral("CopiesDeTravail");
const QString kCountKey = QStringLiteral("Nombre");
// The newest entries are kept; an old one drops out and is asked about again.
constexpr int kMaxOwnFolders = 100;
constexpr int kMaxChosenFiles = 300;

QStringList rememberedIn(const QString& section, int most) {
    QStringList entries;
    const int count = std::clamp(ReadIni(section, kCountKey).toInt(), 0, most);
    for (int i = 1; i <= count; ++i)
        if (const QString entry = ReadIni(section, QString::number(i)); !entry.isEmpty()) entries << entry;
    return entries;
}

void rememberIn(const QString& section, int most, const QString& canonical) {
    if (canonical.isEmpty() || canonical.contains(u'\r') || canonical.contains(u'\n')) return;
    QStringList entries = rememberedIn(section, most);
    if (entries.contains(canonical)) return;
    entries << canonical;
    while (entries.size() > most)
        entries.removeFirst();
    for (int i = 0; i < entries.size(); ++i)
        WriteIni(section, QString::number(i + 1), entries[i]);
    WriteIni(section, kCountKey, QString::number(entries.size()));
}

QString canonicalFolder(const QString& folder) {
    if (folder.isEmpty()) return {};
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

// The real place a folder would have: its nearest existing folder with links
// resolved, and the rest of the name below it ("" when nothing of it exists).
QString realPlace(const QString& folder) {
    if (folder.isEmpty()) return {};
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString rest;
    while (!QFileInfo(existing).isDir()) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0) return {};
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    return real.isEmpty() ? QString() : real + rest;
}

bool placeUnder(const QString& place, const QString& root) {
    return !place.isEmpty() && !root.isEmpty() &&
           (place == root || place.startsWith(root.endsWith(u'/') ? root : root + u'/'));
}

} // namespace

void RememberOwnWorkFolder(const QString& folder) {
    rememberIn(kOwnFoldersSection, kMaxOwnFolders, canonicalFolder(folder));
}

bool IsRememberedWorkFolder(const QString& folder) {
    const QString canonical = canonicalFolder(folder);
    return !canonical.isEmpty() && rememberedIn(kOwnFoldersSection, kMaxOwnFolders).contains(canonical);
}

namespace {

// A chosen file is remembered with the working folder it was chosen for: a
// project naming it from another folder has not been given it.
QString chosenEntry(const QString& workFolder, const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString work = realPlace(workFolder);
    if (file.isEmpty() || work.isEmpty()) return {};
    return work + u'\t' + file;
}

} // namespace

void RememberChosenFile(const QString& workFolder, const QString& path) {
    if (QFileInfo(path).isFile())
        rememberIn(kChosenFilesSection, kMaxChosenFiles, chosenEntry(workFolder, path));
}

namespace {

std::optional<QByteArray> fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return std::nullopt;
    return hash.result().toHex();
}

// A remembered copy, one key per copy: its real path, its source's, and
// the size, time and bytes it had when remembered. The key is drawn from
// the copy's real path, so that remembering or finding one copy reads and
// writes one key of the settings file.
struct WorkCopyEntry {
    QString copy, source;
    qint64 size = -1, modified = -1;
    QByteArray digest;
};

QString workCopyKey(const QString& canonicalCopy) {
    return QString::fromLatin1(
        QCryptographicHash::hash(canonicalCopy.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

std::optional<WorkCopyEntry> rememberedWorkCopy(const QString& canonicalCopy) {
    const QStringList fields = ReadIni(kWorkCopiesSection, workCopyKey(canonicalCopy)).split(u'\t');
    if (fields.size() != 5 || fields[0] != canonicalCopy) return std::nullopt;
    return WorkCopyEntry{fields[0], fields[1], fields[2].toLongLong(), fields[3].toLongLong(),
                         fields[4].toLatin1()};
}

// The real path of copy when it is a file reached through no link of its own.
QString plainCopy(const QString& copy) {
    const QFileInfo info(copy);
    return info.isSymLink() || !info.isFile() ? QString() : info.canonicalFilePath();
}

} // namespace

void RememberWorkCopy(const QString& source, const QString& copy) {
    const QString canonicalCopy = plainCopy(copy);
    const QFileInfo from(source);
    const QString canonicalSource = from.canonicalFilePath();
    if (canonicalCopy.isEmpty() || canonicalSource.isEmpty() || canonicalSource == canonicalCopy) return;
    if (canonicalCopy.contains(u'\t') || canonicalSource.contains(u'\t')) return;
    const QFileInfo info(canonicalCopy);
    if (info.size() != from.size()) return;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // Nothing to read again when the copy is as it was remembered.
    const std::optional<WorkCopyEntry> known = rememberedWorkCopy(canonicalCopy);
    if (known && known->source == canonicalSource && known->size == info.size() &&
        known->modified == modified)
        return;
    const std::optional<QByteArray> digest = fileDigest(canonicalCopy);
    if (!digest || digest != fileDigest(canonicalSource)) return;
    const QString entry = QStringList{canonicalCopy, canonicalSource, QString::number(info.size()),
                                      QString::number(modified), QString::fromLatin1(*digest)}
                              .join(u'\t');
    WriteIni(kWorkCopiesSection, workCopyKey(canonicalCopy), entry);
}

bool IsRememberedWorkCopy(const QString& source, const QString& copy) {
    const QString canonicalCopy = plainCopy(copy);
    if (canonicalCopy.isEmpty()) return false;
    const std::optional<WorkCopyEntry> known = rememberedWorkCopy(canonicalCopy);
    if (!known || known->source != QFileInfo(source).canonicalFilePath()) return false;
    // Replaced since (by the author, by another program): no longer the copy.
    return QFileInfo(canonicalCopy).size() == known->size && fileDigest(canonicalCopy) == known->digest;
}

bool IsInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty()) return false;
    return file == root || file.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

void ProjectFileGate::begin(const QString& workFolder, const QString& projectFolder) {
    m_work = workFolder;
    m_project = canonicalFolder(projectFolder);
    m_accepted.clear();
    m_refused.clear();
    m_chosen.clear();
    m_toldMissing.clear();
    // Read once per opening: every reader of the opening asks about them.
    m_rememberedChosen = rememberedIn(kChosenFilesSection, kMaxChosenFiles);
    // The working folder a project names is its own only when it lies in
    // the folder of the project file or the author chose it here: a
    // received project naming the home folder gets nothing of it.
    // A missing folder inside the project file's folder is its own too: it
    // is made there, never where a project elsewhere points.
    m_workOwn = m_project.isEmpty() || placeUnder(realPlace(workFolder), m_project) ||
                IsRememberedWorkFolder(workFolder);
}

void ProjectFileGate::confirmWorkFolder(const QString& folder) {
    m_work = folder;
    m_workOwn = true;
    RememberOwnWorkFolder(folder);
    // Files chosen before the working folder are the author's for it too.
    for (const QString& chosen : std::as_const(m_chosen))
        RememberChosenFile(folder, chosen);
}

void ProjectFileGate::choose(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return;
    m_refused.removeAll(canonical);
    if (!m_chosen.contains(canonical)) m_chosen << canonical;
    // Still the author's choice when the project is opened again: its
    // copies are refreshed from it.
    RememberChosenFile(m_work, canonical);
}

bool ProjectFileGate::ownWorkFolder() const {
    // Before any opening everything is the author's own doing.
    return m_project.isEmpty() || (m_workOwn && !m_work.isEmpty());
}

bool ProjectFileGate::ownFile(const QString& path) const {
    // Links resolved: a file whose real place is elsewhere is not the
    // project's, whatever folder its name lies in.
    if (m_project.isEmpty()) return true;
    if (IsInsideFolder(path, m_project) || (m_workOwn && IsInsideFolder(path, m_work))) return true;
    if (!m_workOwn) return false;
    const QString entry = chosenEntry(m_work, path);
    return !entry.isEmpty() && m_rememberedChosen.contains(entry);
}

bool ProjectFileGate::outside(const QString& source) const {
    return QFileInfo(source).isFile() && !ownFile(source);
}

bool ProjectFileGate::accepted(const QString& source) const {
    const QString canonical = QFileInfo(source).canonicalFilePath();
    return !canonical.isEmpty() && m_accepted.contains(canonical);
}

bool ProjectFileGate::nameCopy(QString& source, const QString& copy) const {
    if (!accepted(source) || !QFileInfo(copy).isFile() || !SameFileContent(source, copy)) return false;
    source = QDir::cleanPath(QFileInfo(copy).absoluteFilePath());
    return true;
}

bool ProjectFileGate::ask(const std::vector<WantedCopy>& wanted, const QRect& caller) {
    // Each file is listed under the name the project gives it, the author
    // must recognise that; where a link leads is told beside it. A file
    // named in a working folder that is not the project's own is there, and
    // is told so: only the folder is not the project's.
    const QString work = m_workOwn ? QString() : QDir::cleanPath(QFileInfo(m_work).absoluteFilePath());
    QStringList sources, outsideShown, outsideNames, workShown, workNames;
    for (const WantedCopy& copy : wanted) {
        if (!outside(copy.source)) continue;
        const QString source = QFileInfo(copy.source).canonicalFilePath();
        if (m_accepted.contains(source) || m_refused.contains(source) || m_chosen.contains(source)) continue;
        if (!sources.contains(source)) sources << source;
        const QString named = QDir::cleanPath(QFileInfo(copy.source).absoluteFilePath());
        QString line = QDir::toNativeSeparators(named);
        if (named != source) line += QStringLiteral(" (lien vers ") + QDir::toNativeSeparators(source) + u')';
        const bool inWork = placeUnder(named, work);
        QStringList& shown = inWork ? workShown : outsideShown;
        QStringList& names = inWork ? workNames : outsideNames;
        if (!shown.contains(line)) shown << line;
        if (!names.contains(copy.name)) names << copy.name;
    }
    if (sources.isEmpty()) return false;
    const QString foreign = m_workOwn ? QString() : m_work;
    if (ShowMessage(OutsideSourcesQuestion(outsideShown, foreign, workShown), ButtonsYesNoDefaultNo,
                    IconExclamation, kProgramTitle, caller) == AnswerYes) {
        m_accepted << sources;
    } else {
        m_refused << sources;
        m_toldMissing << outsideNames << workNames;
        // Nothing is copied into a working folder that is not the project's
        // own: there the files were not read, whatever their kind.
        const QStringList missing = m_workOwn ? outsideNames : QStringList();
        const QStringList unread = m_workOwn ? workNames : outsideNames + workNames;
        ShowMessage(OutsideSourcesRefusedText(missing, unread), ButtonsOk, IconInformation, kProgramTitle,
                    caller);
    }
    return true;
}

bool ProjectFileGate::allowed(const QString& path) const {
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (m_refused.contains(canonical)) return false;
    return ownFile(path) || m_accepted.contains(canonical) || m_chosen.contains(canonical);
}

bool ProjectFileGate::readable(const QString& path) const {
    return !QFileInfo(path).isSymLink() && allowed(path);
}

void ProjectFileGate::tellMissing(const QStringList& names, const QRect& caller) {
    tellOnce(names, MissingFromPageText, caller);
}

void ProjectFileGate::tellLinked(const QStringList& names, const QRect& caller) {
    tellOnce(names, LinkedFromPageText, caller);
}

void ProjectFileGate::tellLeftOff(const PageLeftOff& left, const QRect& caller) {
    tellMissing(left.missing, caller);
    tellLinked(left.linked, caller);
}

QString ProjectFileGate::refusePageWithoutReference(const QString& path, const QString& name,
                                                    const QRect& caller) const {
    const bool exists = QFileInfo(path).isFile();
    if (exists && readable(path)) return {};
    // Told at every attempt, even when the opening told it missing: it is
    // why nothing happens.
    const QString text = NoReferencePictureText(name, exists || QFileInfo(path).isSymLink());
    ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle, caller);
    return text;
}

QString ProjectFileGate::refusePageInForeignWorkFolder(const QString& workFolder, const QString& whereChosen,
                                                       const QRect& caller) const {
    if (ownWorkFolder()) return {};
    const QString text = ForeignWorkFolderPageText(workFolder, whereChosen);
    ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle, caller);
    return text;
}

void ProjectFileGate::tellOnce(const QStringList& names, QString (*text)(const QStringList&),
                               const QRect& caller) {
    QStringList untold;
    for (const QString& name : names)
        if (!name.isEmpty() && !m_toldMissing.contains(name) && !untold.contains(name)) untold << name;
    if (untold.isEmpty()) return;
    m_toldMissing << untold;
    ShowMessage(text(untold), ButtonsOk, IconInformation, kProgramTitle, caller);
}

namespace {
const ProjectFileGate* publishingGate = nullptr;
} // namespace

PublishingScope::PublishingScope(const ProjectFileGate& gate) : m_former(publishingGate) {
    publishingGate = &gate;
}

PublishingScope::~PublishingScope() {
    publishingGate = m_former;
}

bool MayPublish(const QString& path) {
    return publishingGate ? publishingGate->readable(path) : !QFileInfo(path).isSymLink();
}

bool PageLeftOff::note(const QString& path, const QString& name) {
    if (name.isEmpty()) return false;
    QStringList* list = nullptr;
    if (QFileInfo(path).isSymLink() || (QFileInfo(path).isFile() && !MayPublish(path)))
        list = &linked;
    else if (!QFileInfo(path).isFile())
        list = &missing;
    if (!list) return false;
    if (!list->contains(name)) *list << name;
    return true;
}

QString MovedPath(const QString& path, const QString& oldFolder, const QString& newFolder) {
    QString old = oldFolder;
    while (old.size() > 1 && (old.endsWith(u'/') || old.endsWith(u'\\')))
        old.chop(1);
    // A folder of a system blind to letter case is named in any case.
    const Qt::CaseSensitivity sensitivity = old.contains(u'\\') ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (old.isEmpty() || newFolder.isEmpty() || !path.startsWith(old, sensitivity)) return path;
    QString rest = path.mid(old.size());
    if (!rest.isEmpty() && !rest.startsWith(u'/') && !rest.startsWith(u'\\')) return path;
    rest.replace(u'\\', u'/');
    // A name that climbs out of the folder stays as it was.
    const QString folder = QDir::cleanPath(newFolder);
    const QString moved = QDir::cleanPath(folder + rest);
    return placeUnder(moved, folder) ? moved : path;
}

bool FollowMovedFolder(QString& source, const QString& oldFolder, const QString& newFolder) {
    const QString moved = MovedPath(source, oldFolder, newFolder);
    if (moved == source) return false;
    const QString there = FindFileAnyCase(moved);
    if (there.isEmpty() && QFileInfo(source).isFile()) return false;
    source = there.isEmpty() ? moved : there;
    return true;
}

namespace {

// Why a working folder is not the project's own, after "n'est".
QString NotOwnFolderReason() {
    return QStringLiteral(
               " ni le dossier du fichier projet ni un dossier de travail que vous avez choisi dans ") +
           kProgramTitle + u'.';
}

} // namespace

QString OutsideSourcesQuestion(const QStringList& outside, const QString& foreignWorkFolder,
                               const QStringList& inForeignWorkFolder) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!outside.isEmpty())
        text +=
            QStringLiteral("Ce projet nomme des fichiers qui se trouvent hors de son dossier de travail et "
                           "du dossier du fichier projet\u00A0:") +
            crlf + outside.join(crlf) + crlf;
    if (!inForeignWorkFolder.isEmpty())
        text += (outside.isEmpty() ? QStringLiteral("Ce projet nomme des fichiers")
                                   : QStringLiteral("Il nomme aussi des fichiers")) +
                QStringLiteral(" qui se trouvent dans son dossier de travail\u00A0:") + crlf +
                QDir::toNativeSeparators(foreignWorkFolder) + crlf + QStringLiteral("Ce dossier n'est") +
                NotOwnFolderReason() + QStringLiteral(" Ces fichiers sont\u00A0:") + crlf +
                inForeignWorkFolder.join(crlf) + crlf;
    // Nothing is copied into a working folder that is not the project's own.
    return text + (foreignWorkFolder.isEmpty()
                       ? QStringLiteral("Voulez-vous copier ces fichiers dans le dossier de travail\u00A0?")
                       : QStringLiteral("Voulez-vous utiliser ces fichiers\u00A0?"));
}

QString OutsideSourcesRefusedText(const QStringList& names, const QStringList& unread) {
    const QString crlf = QStringLiteral("\r\n");
    QStringList parts;
    if (!names.isEmpty())
        parts << QStringLiteral(
                     "Ces fichiers n'ont pas été copiés et manquent dans le dossier de travail\u00A0:") +
                     crlf + names.join(crlf);
    if (!unread.isEmpty())
        parts << QStringLiteral("Ces fichiers n'ont pas été lus et ne sont pas utilisés\u00A0:") + crlf +
                     unread.join(crlf);
    return parts.join(crlf);
}

QString MissingFromPageText(const QStringList& names) {
    return QStringLiteral("Ces fichiers manquent dans le dossier de travail ; la page Web a été créée sans "
                          "eux\u00A0:\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString LinkedFromPageText(const QStringList& names) {
    return QStringLiteral("Ces fichiers du dossier de travail sont des liens vers d'autres fichiers ; ils "
                          "n'ont pas été lus et la page Web a été créée sans eux\u00A0:\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString NoReferencePictureText(const QString& name, bool linked) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La page Web n'a pas été créée\u00A0: l'image de référence") + crlf + name + crlf +
           (linked ? QStringLiteral("est un lien vers un autre fichier ; elle n'a pas été lue.")
                   : QStringLiteral("manque dans le dossier de travail.")) +
           crlf + QStringLiteral("Choisissez de nouveau l'image de référence, puis créez la page Web.");
}

QString ForeignWorkFolderPageText(const QString& workFolder, const QString& whereChosen) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La page Web n'a pas été créée, car le dossier de travail de ce projet\u00A0:") +
           crlf + QDir::toNativeSeparators(workFolder) + crlf + QStringLiteral("n'est") +
           NotOwnFolderReason() + crlf + QStringLiteral("Choisissez le dossier de travail de ce projet ") +
           whereChosen + QStringLiteral(", puis créez la page Web.");
}

QString ForeignWorkFolderQuestion(const QString& workFolder, const QString& projectFolder, bool exists) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Le dossier de travail de ce projet\u00A0:") + crlf +
           QDir::toNativeSeparators(workFolder) + crlf +
           (exists ? QStringLiteral("n'est") + NotOwnFolderReason()
                   : QStringLiteral("n'existe pas sur cet ordinateur.")) +
           crlf + QStringLiteral("Voulez-vous utiliser le dossier") + crlf +
           QDir::toNativeSeparators(projectFolder) + crlf +
           QStringLiteral("comme dossier de travail et sauvegarder le fichier de travail\u00A0?");
}

} // namespace vellumo::shell
