#include "shell/filegate.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFileInfo>

namespace vellumo::shell {

namespace {

const QString kOwnFoldersSection = QStringLiteral("DossiersDeTravail");
const QString kCountKey = QStringLiteral("Nombre");
// The newest folders are kept; an old one drops out and is asked about again.
constexpr int kMaxOwnFolders = 100;

QStringList rememberedFolders() {
    QStringList folders;
    const int count = std::clamp(ReadIni(kOwnFoldersSection, kCountKey).toInt(), 0, kMaxOwnFolders);
    for (int i = 1; i <= count; ++i)
        if (const QString folder = ReadIni(kOwnFoldersSection, QString::number(i)); !folder.isEmpty())
            folders << folder;
    return folders;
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
    const QString canonical = canonicalFolder(folder);
    if (canonical.isEmpty() || canonical.contains(u'\r') || canonical.contains(u'\n')) return;
    QStringList folders = rememberedFolders();
    if (folders.contains(canonical)) return;
    folders << canonical;
    while (folders.size() > kMaxOwnFolders)
        folders.removeFirst();
    for (int i = 0; i < folders.size(); ++i)
        WriteIni(kOwnFoldersSection, QString::number(i + 1), folders[i]);
    WriteIni(kOwnFoldersSection, kCountKey, QString::number(folders.size()));
}

bool IsRememberedWorkFolder(const QString& folder) {
    const QString canonical = canonicalFolder(folder);
    return !canonical.isEmpty() && rememberedFolders().contains(canonical);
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
}

void ProjectFileGate::choose(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return;
    m_refused.removeAll(canonical);
    if (!m_chosen.contains(canonical)) m_chosen << canonical;
}

bool ProjectFileGate::ownWorkFolder() const {
    // Before any opening everything is the author's own doing.
    return m_project.isEmpty() || (m_workOwn && !m_work.isEmpty());
}

bool ProjectFileGate::ownFile(const QString& path) const {
    // Links resolved: a file whose real place is elsewhere is not the
    // project's, whatever folder its name lies in.
    if (m_project.isEmpty()) return true;
    return IsInsideFolder(path, m_project) || (m_workOwn && IsInsideFolder(path, m_work));
}

bool ProjectFileGate::outside(const QString& source) const {
    return QFileInfo(source).isFile() && !ownFile(source);
}

bool ProjectFileGate::accepted(const QString& source) const {
    const QString canonical = QFileInfo(source).canonicalFilePath();
    return !canonical.isEmpty() && m_accepted.contains(canonical);
}

bool ProjectFileGate::ask(const std::vector<WantedCopy>& wanted, const QRect& caller) {
    QStringList sources, names;
    for (const WantedCopy& copy : wanted) {
        if (!outside(copy.source)) continue;
        const QString source = QFileInfo(copy.source).canonicalFilePath();
        if (m_accepted.contains(source) || m_refused.contains(source) || m_chosen.contains(source)) continue;
        if (!sources.contains(source)) sources << source;
        if (!names.contains(copy.name)) names << copy.name;
    }
    if (sources.isEmpty()) return false;
    QStringList shown;
    for (const QString& source : sources)
        shown << QDir::toNativeSeparators(source);
    if (ShowMessage(OutsideSourcesQuestion(shown), ButtonsYesNoDefaultNo, IconExclamation, kProgramTitle,
                    caller) == AnswerYes) {
        m_accepted << sources;
    } else {
        m_refused << sources;
        m_toldMissing << names;
        ShowMessage(OutsideSourcesRefusedText(names), ButtonsOk, IconInformation, kProgramTitle, caller);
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
    QStringList untold;
    for (const QString& name : names)
        if (!name.isEmpty() && !m_toldMissing.contains(name) && !untold.contains(name)) untold << name;
    if (untold.isEmpty()) return;
    m_toldMissing << untold;
    ShowMessage(MissingFromPageText(untold), ButtonsOk, IconInformation, kProgramTitle, caller);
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

QString OutsideSourcesQuestion(const QStringList& sources) {
    return QStringLiteral("Ce projet nomme des fichiers qui se trouvent hors de son dossier de travail et "
                          "du dossier du fichier projet :\r\n") +
           sources.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nVoulez-vous copier ces fichiers dans le dossier de travail ?");
}

QString OutsideSourcesRefusedText(const QStringList& names) {
    return QStringLiteral("Ces fichiers n'ont pas été copiés et manquent dans le dossier de travail :\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString MissingFromPageText(const QStringList& names) {
    return QStringLiteral("Ces fichiers manquent dans le dossier de travail ; la page Web a été créée sans "
                          "eux :\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString ForeignWorkFolderQuestion(const QString& workFolder, const QString& projectFolder, bool exists) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Le dossier de travail de ce projet :") + crlf +
           QDir::toNativeSeparators(workFolder) + crlf +
           (exists ? QStringLiteral("n'est pas le dossier du fichier projet ni un dossier de travail "
                                    "choisi sur cet ordinateur.")
                   : QStringLiteral("n'existe pas sur cet ordinateur.")) +
           crlf + QStringLiteral("Voulez-vous utiliser le dossier") + crlf +
           QDir::toNativeSeparators(projectFolder) + crlf +
           QStringLiteral("comme dossier de travail et sauvegarder le fichier de travail ?");
}

} // namespace vellumo::shell
