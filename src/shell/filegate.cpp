#include "shell/filegate.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/heldchoice.h"
#include "shell/heldplace.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/reopeninplace.h"
#include "shell/scrambler.h"
#include "shell/trustrecords.h"

#include "platform/filewrite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumo::shell {

namespace {

bool placeUnder(const QString& place, const QString& root) {
    return !place.isEmpty() && !root.isEmpty() &&
           (place == root || place.startsWith(root.endsWith(u'/') ? root : root + u'/'));
}

bool placeUnderAny(const QString& place, const QStringList& roots) {
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString& root) { return placeUnder(place, root); });
}

// The home folder and its standard folders, as the user's folder settings
// name them, at their real places.
QStringList standardFolders() {
    QStringList folders;
    for (const QString& named : platform::UserFolders()) {
        const QString place = RealPlace(named);
        if (!place.isEmpty() && place != QLatin1String("/") && !folders.contains(place)) folders << place;
    }
    return folders;
}

// What a folder gives a project by position alone: all it holds; but a
// project file lying directly in the home folder or one of its standard
// folders gets only its img, media, bak and html there.
QStringList ownByPosition(const QString& folder) {
    if (folder.isEmpty()) return {};
    if (!standardFolders().contains(folder)) return {folder};
    QStringList places;
    for (const char* sub : {"img", "media", "bak", "html"})
        places << folder + u'/' + QLatin1String(sub);
    return places;
}

// Whether place is the project's by position alone, for a project file in
// folder: what the author decided for a place anywhere else is recorded for
// her file. Her home folder holds all her folders, yet gives none of them
// by position: a working folder of hers below it is recorded like any other.
bool givenByPosition(const QString& place, const QString& folder) {
    return place == folder || placeUnderAny(place, ownByPosition(folder));
}

} // namespace

QString RealPlace(const QString& name, const QString& base) {
    return RealPlaceLooking(name, {}, base);
}

QString RealPlaceLooking(const QString& name, const std::function<bool(const QString& place)>& look,
                         const QString& base) {
    if (name.isEmpty()) return {};
    const QString start =
        name.startsWith(u'/') ? name : (base.isEmpty() ? QDir::currentPath() : base) + u'/' + name;
    // The parts still to take, the next one last; done is always free of
    // links, so the folder above it is its real parent.
    QStringList todo = start.split(u'/', Qt::SkipEmptyParts);
    std::reverse(todo.begin(), todo.end());
    QString done;
    int links = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeLast();
        if (part == u'.') continue;
        if (part == QLatin1String("..")) {
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf(u'/')));
            continue;
        }
        const QString next = done + u'/' + part;
        if (look && !look(next)) return {};
        char target[PATH_MAX + 1];
        const ssize_t size = ::readlink(QFile::encodeName(next).constData(), target, sizeof target);
        if (size < 0) {
            done = next; // not a link, or missing
            continue;
        }
        // The system gives up after as many links.
        if (++links > 40 || size >= static_cast<ssize_t>(sizeof target)) return {};
        const QString to = QFile::decodeName(QByteArray(target, size));
        if (to.startsWith(u'/')) done.clear();
        QStringList parts = to.split(u'/', Qt::SkipEmptyParts);
        std::reverse(parts.begin(), parts.end());
        todo << parts;
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

QString ProjectNamedPath(const QString& name, const QString& projectFolder) {
    if (name.isEmpty() || projectFolder.isEmpty() || name.startsWith(u'/')) return name;
    // "C:\..." or "\\server\..." of the system the project was made on.
    const bool otherSystem =
        name.startsWith(u'\\') || (name.size() >= 2 && name[1] == u':' && name[0].isLetter());
    if (otherSystem) return name;
    return projectFolder.endsWith(u'/') ? projectFolder + name : projectFolder + u'/' + name;
}

namespace {

// Why a working folder is not the project's own, after "n'est".
QString NotOwnFolderReason() {
    return QStringLiteral(
               " ni le dossier du fichier projet ni un dossier de travail que vous avez choisi dans ") +
           kProgramTitle + u'.';
}

// A working folder as a project names it and, when links or ".." lead
// elsewhere than the name reads ("recu/L/.." to the home folder), the
// folder it really is: what the author judges is what would be used.
QString ShownWorkFolder(const QString& workFolder) {
    const QString shown = QDir::toNativeSeparators(workFolder);
    if (!QDir::isAbsolutePath(workFolder)) return shown;
    const QString real = RealPlace(workFolder);
    if (real.isEmpty() || real == QDir::cleanPath(workFolder)) return shown;
    return shown + QStringLiteral("\r\n(c'est-à-dire le dossier ") + QDir::toNativeSeparators(real) + u')';
}

} // namespace

QString ForeignWorkFolderText(const QString& workFolder) {
    return QStringLiteral("Le dossier de travail de ce projet\u00A0:\r\n") + ShownWorkFolder(workFolder) +
           QStringLiteral("\r\nn'est") + NotOwnFolderReason();
}

QString UnheldWorkFolderText(const QString& workFolder, int error) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Le dossier de travail de ce projet\u00A0:") + crlf + ShownWorkFolder(workFolder) +
           crlf + QStringLiteral("n'a pu être ni ouvert ni créé\u00A0: ") + UnopenedFolderReason(error) +
           QStringLiteral(". Rien n'y a été lu ni écrit.");
}

QString ForeignWorkFolderWriteText(const QString& workFolder, WorkFolderWrite what) {
    QString notDone;
    switch (what) {
    case WorkFolderWrite::ChosenPicture:
        notDone = QStringLiteral("L'image choisie n'y a pas été copiée.");
        break;
    case WorkFolderWrite::ChosenFile:
        notDone = QStringLiteral("Le fichier choisi n'y a pas été copié.");
        break;
    case WorkFolderWrite::MadePicture:
        notDone = QStringLiteral("L'image n'y a pas été enregistrée.");
        break;
    }
    return ForeignWorkFolderText(workFolder) + QStringLiteral("\r\n") + notDone;
}

QString NotCarriedOverText(const QString& oldFolder, const QStringList& names, bool foreign) {
    const QString crlf = QStringLiteral("\r\n");
    return (foreign ? ForeignWorkFolderText(oldFolder) + crlf : QString()) +
           QStringLiteral("Ces fichiers de l'ancien dossier de travail n'ont été ni lus ni copiés dans le "
                          "nouveau\u00A0:") +
           crlf + names.join(crlf);
}

namespace {

std::optional<QByteArray> fileDigest(QFile& file) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.isOpen() || !file.seek(0) || !hash.addData(&file)) return std::nullopt;
    return hash.result().toHex();
}

std::optional<QByteArray> fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fileDigest(file);
}

// The real path of copy when it is a file reached through no link of its own.
QString plainCopy(const QString& copy) {
    const QFileInfo info(copy);
    return info.isSymLink() || !info.isFile() ? QString() : info.canonicalFilePath();
}

} // namespace

namespace {

// The bytes of the project file name of the judged folder, when it is no
// larger than a project file can be: its size is read from the file opened
// before anything of it.
void readJudged(JudgedProjectFile& judged) {
    const std::unique_ptr<QFile> file = judged.folder.openFile(GetFileName(judged.key));
    if (!file) return;
    judged.tooLarge = file->size() > kMaxProjectFileBytes;
    if (judged.tooLarge) return;
    judged.bytes = file->readAll();
    judged.read = file->error() == QFileDevice::NoError;
}

} // namespace

JudgedProjectFile ReadJudgedProjectFile(const QString& path) {
    JudgedProjectFile judged;
    judged.readAt = QDateTime::currentMSecsSinceEpoch();
    // Reopened in place: read where it was judged at the opening.
    if (const HeldProject* held = ReopeningInPlace::of(path)) {
        judged.key = held->key;
        judged.folder = held->folder;
        readJudged(judged);
        return judged;
    }
    judged.key = ProjectFileKey(path);
    if (judged.key.isEmpty()) return judged;
    judged.folder = HeldFolder::Open(GetParentFolder(judged.key));
    readJudged(judged);
    return judged;
}

void ProjectFileGate::begin(const QString& workFolder, const QString& projectFile) {
    JudgedProjectFile judged = ReadJudgedProjectFile(projectFile);
    begin(workFolder, judged);
}

void ProjectFileGate::begin(const QString& workFolder, const JudgedProjectFile& projectFile) {
    m_work = workFolder;
    m_key = projectFile.key;
    // The folder judged is the one held: its real place, free of links.
    m_project = m_key.isEmpty() || !projectFile.folder.valid() ? QString() : GetParentFolder(m_key);
    if (m_project.isEmpty()) m_key.clear();
    // No real folder to judge from: nothing is the project's own.
    m_state = m_project.isEmpty() ? State::Closed : State::Opened;
    m_accepted.clear();
    m_refused.clear();
    m_chosen.clear();
    m_toldMissing.clear();
    // What was decided for the project file holds only for the very file it
    // was decided for: one copied or unzipped over it inherits nothing.
    m_identity =
        projectFile.read && !m_key.isEmpty()
            ? FileIdentity{projectFile.bytes.size(),
                           QCryptographicHash::hash(projectFile.bytes, QCryptographicHash::Sha256).toHex()}
            : FileIdentity{};
    m_inherits = TrustRecords::madeFor(m_key, m_identity, projectFile.readAt);
    m_received = !m_inherits;
    // Read once per opening: every reader of the opening asks about them.
    const QStringList chosen = m_inherits ? TrustRecords::chosenFiles(m_key) : QStringList();
    m_rememberedChosen = QSet<QString>(chosen.begin(), chosen.end());
    if (m_inherits) TrustRecords::touch(m_key);
    // The working folder a project names is its own only when it lies in
    // the folder of the project file or the author chose it here for this
    // very file: a received project naming the home folder, or a folder of
    // another project, gets nothing of it.
    // A missing folder inside the project file's folder is its own too: it
    // is made there, never where a project elsewhere points.
    // A name of another system ("C:\...") is no place here at all.
    // Reopened in place: the working folder held since the opening, never
    // judged again by its name.
    const HeldProject* reopened = ReopeningInPlace::ofKey(m_key);
    if (reopened && !(reopened->folder.isSameAs(projectFile.folder) && reopened->workHeld.valid() &&
                      QDir::cleanPath(workFolder) == QDir::cleanPath(reopened->work)))
        reopened = nullptr;
    m_workPlace = reopened                           ? reopened->workHeld.path()
                  : QDir::isAbsolutePath(workFolder) ? RealPlace(workFolder)
                                                     : QString();
    const bool recordedWork =
        m_inherits && !m_workPlace.isEmpty() && TrustRecords::hasWorkFolder(m_key, m_workPlace);
    m_projectRoots = ownByPosition(m_project);
    // The project file's folder itself, when only some of it is the
    // project's, is its working folder still: its page and copies go into
    // those folders only.
    m_workOwn = !m_project.isEmpty() &&
                (placeUnderAny(m_workPlace, m_projectRoots) || m_workPlace == m_project || recordedWork);
    m_workRoots = recordedWork ? QStringList{m_workPlace} : ownByPosition(m_workPlace);
    // Both folders held as judged: a name swapped afterwards leads nowhere.
    // One that could not be held keeps why, for the author's messages.
    m_projectHeld = projectFile.folder;
    m_workHeld = m_workParent = HeldFolder();
    m_workRest.clear();
    if (reopened)
        m_workHeld = reopened->workHeld;
    else if (m_workOwn && !m_workPlace.isEmpty())
        holdWorkPlace();
    TrustRecords::pruneInBackground();
}

namespace {

// folder, a real place, below the deepest folder of its way that exists
// now, held: that folder and the parts below it.
std::pair<HeldFolder, QStringList> deepestHeld(const QString& folder) {
    QStringList rest;
    QString root = folder;
    for (;;) {
        HeldFolder held = HeldFolder::Open(root);
        if (held.valid() || root == u'/' || root.isEmpty()) return {held, rest};
        const qsizetype slash = root.lastIndexOf(u'/');
        rest.prepend(root.mid(slash + 1));
        root = slash > 0 ? root.left(slash) : QStringLiteral("/");
    }
}

// The folder parts name below held, taken one part at a time without
// following a link, each made first when make.
HeldFolder holdBelow(HeldFolder held, const QStringList& parts, bool make) {
    for (const QString& part : parts) {
        if (!held.valid()) break;
        held = held.sub(part, make);
    }
    return held;
}

} // namespace

void ProjectFileGate::holdWorkPlace() {
    m_workHeld = m_workParent = HeldFolder();
    m_workRest.clear();
    // Inside the project file's folder it is taken from the folder held
    // for it; elsewhere (a folder the author chose) from the deepest
    // folder of its way, held now.
    auto [held, rest] =
        m_projectHeld.valid() && placeUnder(m_workPlace, m_project)
            ? std::pair{m_projectHeld, m_workPlace.mid(m_project.size()).split(u'/', Qt::SkipEmptyParts)}
            : deepestHeld(m_workPlace);
    while (held.valid() && !rest.isEmpty()) {
        const HeldFolder next = held.sub(rest.first());
        if (!next.valid()) break;
        held = next;
        rest.removeFirst();
    }
    if (!held.valid()) return;
    if (rest.isEmpty())
        m_workHeld = held;
    else
        m_workParent = held, m_workRest = rest;
}

bool ProjectFileGate::own() const {
    if (m_key.isEmpty()) return false;
    if (!m_inherits) m_inherits = TrustRecords::own(m_key, m_identity, false);
    return m_inherits;
}

void ProjectFileGate::beginNew() {
    *this = ProjectFileGate();
    m_state = State::New;
    m_workOwn = true;
}

void ProjectFileGate::confirmWorkFolder(const QString& folder) {
    // A closed gate has no project file to record it for, and stays closed.
    if (m_state == State::Closed) return;
    m_work = folder;
    m_workOwn = true;
    // A folder the project file's folder gives by position needs no record;
    // before the first save the record waits for the file (saved).
    m_workPlace = RealPlace(folder);
    // Chosen by the author: all of it is the project's.
    m_workRoots = QStringList{m_workPlace};
    m_workHeld = m_workParent = HeldFolder();
    m_workRest.clear();
    if (!m_workPlace.isEmpty()) holdWorkPlace();
    if (!m_key.isEmpty() && !m_workPlace.isEmpty() && !givenByPosition(m_workPlace, m_project) && own())
        TrustRecords::addWorkFolder(m_key, m_workPlace);
}

void ProjectFileGate::choose(const QString& path) {
    chooseAt(QFileInfo(path).canonicalFilePath());
}

void ProjectFileGate::choose(const HeldChoice& choice) {
    if (choice.mayRead()) chooseAt(choice.leadsTo());
}

void ProjectFileGate::chooseAt(const QString& canonical) {
    if (m_state == State::Closed) return;
    if (canonical.isEmpty()) return;
    m_refused.removeAll(canonical);
    if (!m_chosen.contains(canonical)) m_chosen << canonical;
    // Still the author's choice when the project file is opened again: its
    // copies are refreshed from it.
    if (own()) TrustRecords::addChosenFiles(m_key, {canonical});
}

CarriedRecords ProjectFileGate::carriedTo(const QString& key) const {
    const QString place = ownWorkFolder() ? RealPlace(m_work) : QString();
    return {m_inherits ? m_key : QString(),
            !place.isEmpty() && !givenByPosition(place, QFileInfo(key).absolutePath()) ? place : QString(),
            m_chosen};
}

namespace {

// The key of projectFile for a gate whose project file is key in the
// folder held: the project's own file named in that folder
// (heldProjectFolder's placeOf, as a save of it writes) has the path
// judged at the opening, never judged again by a name that may lead
// elsewhere now.
QString heldKey(const QString& key, const HeldFolder& held, const QString& projectFile) {
    if (!key.isEmpty() && held.valid() && projectFile == held.placeOf(GetFileName(key))) return key;
    return ProjectFileKey(projectFile);
}

} // namespace

void ProjectFileGate::saving(const QString& projectFile, const FileIdentity& written) {
    const QString key = heldKey(m_key, m_projectHeld, projectFile);
    if (m_state == State::Closed || key.isEmpty()) return;
    if (key == m_key) {
        TrustRecords::expect(key, written, m_inherits);
        return;
    }
    // The file there now keeps its own records until it is replaced (a
    // save that stops first leaves it as it was).
    TrustRecords::expect(key, written, TrustRecords::madeFor(key, IdentifyFile(key)), carriedTo(key));
}

void ProjectFileGate::saved(const QString& projectFile, const FileIdentity& written) {
    const QString key = heldKey(m_key, m_projectHeld, projectFile);
    if (m_state == State::Closed || key.isEmpty()) return;
    if (key == m_key) {
        m_inherits = TrustRecords::own(key, written, m_inherits);
        m_identity = written;
        return;
    }
    // A file replaced under a new name gets nothing of the former one's
    // records; what the author decided for the file saved is theirs for
    // this one, in the same write.
    TrustRecords::own(key, written, false, carriedTo(key));
    // The session goes on with what it was allowed: the next opening of the
    // file judges from its own folder. The folder the author chose is held
    // from now on: her later saves write there.
    m_key = key;
    m_identity = written;
    m_inherits = true;
    m_projectHeld = HeldFolder::Open(GetParentFolder(key));
}

void ProjectFileGate::recordCopy(const QString& source, const QString& copy) const {
    // Only a copy of a file the project may read, read from its opening.
    if (m_key.isEmpty() || !allowed(source)) return;
    const QString canonicalCopy = plainCopy(copy);
    const QFileInfo from(source);
    const QString canonicalSource = from.canonicalFilePath();
    if (canonicalCopy.isEmpty() || canonicalSource.isEmpty() || canonicalSource == canonicalCopy) return;
    const QFileInfo info(canonicalCopy);
    if (info.size() != from.size()) return;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // Nothing to read again when the copy is as it was recorded.
    const std::optional<RecordedCopy> known =
        m_inherits ? TrustRecords::copy(m_key, canonicalCopy) : std::nullopt;
    if (known && known->source == canonicalSource && known->size == info.size() &&
        known->modified == modified)
        return;
    const std::optional<QByteArray> digest = fileDigest(canonicalCopy);
    const OpenedFile opened = this->open(canonicalSource);
    if (!digest || !opened || digest != fileDigest(*opened) || !own()) return;
    TrustRecords::addCopy(m_key, canonicalCopy, {canonicalSource, info.size(), modified, *digest});
}

bool ProjectFileGate::recordedCopy(const QString& source, const QString& copy) const {
    const QString canonicalCopy = plainCopy(copy);
    if (canonicalCopy.isEmpty() || m_key.isEmpty()) return false;
    const std::optional<RecordedCopy> known =
        m_inherits ? TrustRecords::copy(m_key, canonicalCopy) : std::nullopt;
    if (!known || known->source != QFileInfo(source).canonicalFilePath()) return false;
    // Replaced since (by the author, by another program): no longer the
    // copy. Its size and time as recorded spare reading it whole.
    const QFileInfo info(canonicalCopy);
    if (info.size() != known->size) return false;
    return info.lastModified().toMSecsSinceEpoch() == known->modified ||
           fileDigest(canonicalCopy) == known->digest;
}

bool ProjectFileGate::ownWorkFolder() const {
    // A new project is the author's own doing from the start.
    return m_state == State::New || (m_state == State::Opened && m_workOwn && !m_work.isEmpty());
}

HeldFolder ProjectFileGate::heldWorkFolder(const QString& workFolder, bool make) const {
    if (!ownWorkFolder() || workFolder.isEmpty()) return {};
    if (QDir::cleanPath(workFolder) != QDir::cleanPath(m_work)) {
        // A new project's folder the gate was not told of: the author's own
        // doing, held where its name leads now.
        if (m_state != State::New) return {};
        const auto [parent, rest] = deepestHeld(RealPlace(workFolder));
        return holdBelow(parent, rest, make);
    }
    if (m_workHeld.valid()) return m_workHeld;
    // Missing when it was judged: taken from the folder held above it, never
    // by its name, which may lead elsewhere now.
    const HeldFolder held = holdBelow(m_workParent, m_workRest, make);
    if (held.valid()) m_workHeld = held;
    return held;
}

HeldFolder ProjectFileGate::heldWorkSubfolder(const QString& workFolder, const QString& name, bool make,
                                              QString* refusal) const {
    const HeldFolder work = heldWorkFolder(workFolder, make);
    HeldFolder held = work.sub(name, make);
    if (!held.valid() && refusal && !work.valid() && ownWorkFolder() && !workFolder.isEmpty())
        *refusal = UnheldWorkFolderText(workFolder, work.error());
    else if (!held.valid() && refusal && work.valid() && work.has(name))
        *refusal = NotARealFolderText(workFolder + u'/' + name);
    return held;
}

bool ProjectFileGate::ownFile(const QString& path) const {
    // Links resolved: a file whose real place is elsewhere is not the
    // project's, whatever folder its name lies in.
    if (m_state != State::Opened) return m_state == State::New;
    return ownPlace(QFileInfo(path).canonicalFilePath());
}

bool ProjectFileGate::ownPlace(const QString& place) const {
    if (m_state != State::Opened) return m_state == State::New;
    if (place.isEmpty()) return false;
    if (place == m_key || placeUnderAny(place, m_projectRoots)) return true;
    if (!m_workOwn) return false;
    return placeUnderAny(place, m_workRoots) || m_rememberedChosen.contains(place);
}

bool ProjectFileGate::mayList(const QString& folder) const {
    if (m_state != State::Opened) return m_state == State::New;
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return false;
    const QString place = RealPlace(folder);
    return placeUnderAny(place, m_projectRoots) || (m_workOwn && placeUnderAny(place, m_workRoots));
}

HeldFolder ProjectFileGate::listedFolder(const QString& folder) const {
    // Judged before anything is looked at there: a folder the project
    // merely names is not even looked into.
    if (m_state == State::Closed || !QDir::isAbsolutePath(folder) || !mayList(folder) ||
        QFileInfo(folder).isSymLink())
        return {};
    const QString place = RealPlace(folder);
    if (place.isEmpty()) return {};
    // Taken from a folder held since it was judged, one part at a time.
    const auto below = [&place](HeldFolder held, const QString& root) {
        for (const QString& part : place.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
            if (!held.valid()) break;
            held = held.sub(part);
        }
        return held;
    };
    if (m_state == State::Opened && placeUnder(place, m_project)) return below(m_projectHeld, m_project);
    if (!m_workPlace.isEmpty() && placeUnder(place, m_workPlace))
        return below(heldWorkFolder(m_work), m_workPlace);
    return {};
}

OpenedFile ProjectFileGate::openAnyCase(const QString& path, QString* found, Unopened* why) const {
    // A file named in the project's own working folder (at its top or in one
    // of its folders) is looked for and opened in the folder held since the
    // opening: the folder's name may lead elsewhere now, and nothing is
    // looked at there.
    if (ownWorkFolder() && !m_work.isEmpty()) {
        const QString work = QDir::cleanPath(m_work);
        const QString named = QDir::cleanPath(path);
        if (named.startsWith(work + u'/')) {
            QStringList parts = named.mid(work.size() + 1).split(u'/', Qt::SkipEmptyParts);
            if (!parts.isEmpty() && parts.size() <= 2) {
                const QString name = parts.takeLast();
                const QString sub = parts.isEmpty() ? QString() : parts.first();
                const HeldFolder work = heldWorkFolder(m_work);
                const HeldFolder folder = sub.isEmpty() ? work : work.sub(sub);
                // A link or a pipe at that very name is found, to be told as
                // what it is; never opened.
                QString there = folder.valid() ? folder.fileAnyCase(name) : QString();
                if (there.isEmpty() && folder.valid() && folder.has(name)) there = name;
                const QString shown = there.isEmpty() ? name : there;
                if (found)
                    *found = there.isEmpty() ? QString()
                                             : m_work + u'/' + (sub.isEmpty() ? shown : sub + u'/' + shown);
                return openInWorkFolder(m_work, sub, shown, why);
            }
        }
    }
    QString there = FileExists(path) ? path : QString();
    const QString name = GetFileName(path);
    if (there.isEmpty() && !name.isEmpty()) {
        const HeldFolder folder = listedFolder(GetParentFolder(path));
        for (const QString& candidate : folder.entries())
            if (candidate.compare(name, Qt::CaseInsensitive) == 0 && folder.hasFile(candidate)) {
                there = GetParentFolder(path) + u'/' + candidate;
                break;
            }
    }
    if (found) *found = there;
    if (there.isEmpty()) {
        if (why) *why = Unopened::Missing;
        return nullptr;
    }
    return this->open(there, why);
}

bool ProjectFileGate::ownInWorkFolder(const QString& sub, const QString& name) const {
    if (m_state != State::Opened) return m_state == State::New;
    if (!m_workOwn || m_workPlace.isEmpty() || name.isEmpty() || name.contains(u'/')) return false;
    const QString place = m_workPlace + u'/' + (sub.isEmpty() ? name : sub + u'/' + name);
    return place == m_key || placeUnderAny(place, m_projectRoots) || placeUnderAny(place, m_workRoots) ||
           m_chosen.contains(place) || m_rememberedChosen.contains(place);
}

bool ProjectFileGate::outside(const QString& source) const {
    return QFileInfo(source).isFile() && !ownFile(source);
}

bool ProjectFileGate::accepted(const QString& source) const {
    const QString canonical = QFileInfo(source).canonicalFilePath();
    return !canonical.isEmpty() && m_accepted.contains(canonical);
}

OpenedFile ProjectFileGate::openAccepted(const QString& source) const {
    return accepted(source) ? this->open(QFileInfo(source).canonicalFilePath()) : nullptr;
}

bool ProjectFileGate::nameCopy(QString& source, const QString& copy) const {
    const OpenedFile from = openAccepted(source);
    const std::unique_ptr<QFile> made =
        from ? listedFolder(GetParentFolder(copy)).openFile(GetFileName(copy)) : nullptr;
    // Compared as opened: the copy through the name of its open file.
    if (!made || !SameFileContent(*from, OpenedFileName(*made))) return false;
    source = copy;
    return true;
}

OpenedFile ProjectFileGate::openToRefresh(const QString& source, const QString& copy) const {
    return recordedCopy(source, copy) ? this->open(source) : nullptr;
}

OpenedFile ProjectFileGate::openInWorkFolder(const QString& workFolder, const QString& sub,
                                             const QString& name, Unopened* why) const {
    Unopened unused;
    Unopened& reason = why ? *why : unused;
    const HeldFolder work = heldWorkFolder(workFolder);
    const HeldFolder folder = sub.isEmpty() ? work : work.sub(sub);
    reason = Unopened::Missing;
    if (!folder.has(name)) return nullptr;
    // What lay beside a project file unpacked among the user's own files is
    // not the project's.
    reason = Unopened::Refused;
    if (!ownInWorkFolder(sub, name)) return nullptr;
    struct stat info {};
    reason = Unopened::NotAFile;
    if (::fstatat(folder.fd(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    if (S_ISLNK(info.st_mode)) reason = Unopened::Link;
    // A pipe or a device is never opened: opening one could wait for ever.
    if (!S_ISREG(info.st_mode)) {
        errno = 0;
        return nullptr;
    }
    OpenedFile file = folder.openFile(name);
    if (file) reason = Unopened::None;
    return file;
}

bool ProjectFileGate::ask(const std::vector<WantedCopy>& wanted, const QRect& caller, const QString& unread) {
    // A closed gate would let nothing be read whatever the answer.
    if (m_state == State::Closed) return false;
    // Judged where the names lead, as the question would list them.
    const QString refusedFolder = unread.isEmpty() ? QString() : RealPlace(unread);
    // Each file is listed under the name the project gives it, the author
    // must recognise that; where a link leads is told beside it. A file
    // named in a working folder that is not the project's own is there, and
    // is told so: only the folder is not the project's.
    const QString work = m_workOwn ? QString() : RealPlace(m_work);
    QStringList sources, outsideShown, outsideNames, workShown, workNames;
    for (const WantedCopy& copy : wanted) {
        if (!refusedFolder.isEmpty() && placeUnder(RealPlace(copy.source), refusedFolder)) continue;
        if (!outside(copy.source)) continue;
        const QString source = QFileInfo(copy.source).canonicalFilePath();
        if (m_accepted.contains(source) || m_refused.contains(source) || m_chosen.contains(source)) continue;
        if (!sources.contains(source)) sources << source;
        const QString named = QFileInfo(copy.source).absoluteFilePath();
        QString line = QDir::toNativeSeparators(copy.source);
        if (QDir::cleanPath(named) != source)
            line += QStringLiteral(" (lien vers ") + QDir::toNativeSeparators(source) + u')';
        // Named in the working folder: the folder it is named in is there.
        const bool inWork = placeUnder(RealPlace(GetParentFolder(copy.source)), work);
        QStringList& shown = inWork ? workShown : outsideShown;
        QStringList& names = inWork ? workNames : outsideNames;
        if (!shown.contains(line)) shown << line;
        if (!names.contains(copy.name)) names << copy.name;
    }
    if (sources.isEmpty()) return false;
    const QString foreign = m_workOwn ? QString() : m_work;
    if (ShowMessage(OutsideSourcesQuestion(outsideShown, foreign, workShown, m_workOwn ? m_work : QString()),
                    ButtonsYesNoDefaultNo, IconExclamation, kProgramTitle, caller) == AnswerYes) {
        m_accepted << sources;
    } else {
        m_refused << sources;
        m_toldMissing << outsideNames << workNames;
        // The note names what the question named, as it named it: the
        // copies those files would have given are not what she was asked
        // about. Nothing is copied into a working folder that is not the
        // project's own: there the files were not read, whatever their kind.
        const QStringList missing = m_workOwn ? outsideShown : QStringList();
        const QStringList unread = m_workOwn ? workShown : outsideShown + workShown;
        ShowMessage(OutsideSourcesRefusedText(missing, unread), ButtonsOk, IconInformation, kProgramTitle,
                    caller);
    }
    return true;
}

bool ProjectFileGate::tellUnread(const std::vector<WantedCopy>& wanted, const QRect& caller,
                                  const QString& unread) {
    if (m_state == State::Closed) return false;
    const QString refusedFolder = unread.isEmpty() ? QString() : RealPlace(unread);
    QStringList sources, shown, names;
    for (const WantedCopy& copy : wanted) {
        if (!refusedFolder.isEmpty() && placeUnder(RealPlace(copy.source), refusedFolder)) continue;
        if (!outside(copy.source)) continue;
        const QString source = QFileInfo(copy.source).canonicalFilePath();
        if (m_accepted.contains(source) || m_refused.contains(source) || m_chosen.contains(source) ||
            sources.contains(source))
            continue;
        sources << source;
        QString line = QDir::toNativeSeparators(copy.source);
        if (QDir::cleanPath(QFileInfo(copy.source).absoluteFilePath()) != source)
            line += QStringLiteral(" (lien vers ") + QDir::toNativeSeparators(source) + u')';
        if (!shown.contains(line)) shown << line;
        if (!names.contains(copy.name)) names << copy.name;
    }
    if (sources.isEmpty()) return false;
    m_refused << sources;
    m_toldMissing << names;
    ShowMessage(OutsideSourcesRefusedText({}, shown), ButtonsOk, IconInformation, kProgramTitle, caller);
    return true;
}

bool ProjectFileGate::allowed(const QString& path) const {
    if (m_state == State::Closed) return false;
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (m_refused.contains(canonical)) return false;
    return ownFile(path) || m_accepted.contains(canonical) || m_chosen.contains(canonical);
}

OpenedFile ProjectFileGate::open(const QString& path, Unopened* why) const {
    Unopened unused;
    Unopened& reason = why ? *why : unused;
    // A closed gate tells nothing of any file, not even whether it is there.
    reason = m_state == State::Closed ? Unopened::Refused : Unopened::Missing;
    if (path.isEmpty() || m_state == State::Closed) return nullptr;
    const QFileInfo named(path);
    // The place judged is the place opened: its real path, free of links.
    const QString place = named.canonicalFilePath();
    if (place.isEmpty()) {
        // Nothing there: told only where the project may look; elsewhere
        // the same answer as for a file that is there.
        if (!ownPlace(RealPlace(path)))
            reason = Unopened::Refused;
        else if (named.isSymLink())
            reason = Unopened::Link; // leading nowhere
        return nullptr;
    }
    reason = Unopened::Refused;
    if (!allowed(place)) return nullptr;
    reason = Unopened::Link;
    if (named.isSymLink()) return nullptr;
    reason = Unopened::NotAFile;
    struct stat judged {};
    if (::lstat(QFile::encodeName(place).constData(), &judged) != 0 || !S_ISREG(judged.st_mode))
        return nullptr;
    Descriptor fd(OpenPlaceWithoutLinks(place));
    struct stat opened {};
    if (fd.fd < 0 || ::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != judged.st_dev || opened.st_ino != judged.st_ino)
        return nullptr;
    const int flags = ::fcntl(fd.fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return nullptr;
    fd.release();
    reason = Unopened::None;
    return file;
}

QString OpenedFileName(const QFile& file) {
    return OpenedDescriptorName(file.handle());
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
                                                    const QRect& caller, const QString& source) const {
    Unopened why = Unopened::Missing;
    if (const OpenedFile file = this->open(path, &why)) {
        // Judged by what the file opened holds: an empty, cut or damaged
        // picture would give a page without its picture.
        const PictureCheck check = CheckPictureFile(*file);
        if (check.good()) return {};
        const QString text = UnreadReferencePictureText(name, check);
        ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle, caller);
        return text;
    }
    // Told at every attempt, even when the opening told it missing: it is
    // why nothing happens.
    const bool itself = QDir::cleanPath(source) == QDir::cleanPath(path);
    const bool linked = why == Unopened::Link || why == Unopened::Refused;
    const QString text = NoReferencePictureText(name, linked, itself ? QString() : source);
    ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle, caller);
    return text;
}

bool ProjectFileGate::askToUseWorkFolder(const QRect& caller) {
    if (m_state != State::Opened || ownWorkFolder() || m_work.isEmpty() || !QFileInfo(m_work).isDir())
        return false;
    if (ShowMessage(UseWorkFolderQuestion(m_work, m_key), ButtonsYesNoDefaultNo, IconExclamation,
                    kProgramTitle, caller) == AnswerYes)
        confirmWorkFolder(m_work);
    return true;
}

bool ProjectFileGate::workFolderStands() const {
    if (m_state == State::Closed || m_work.isEmpty()) return false;
    if (ownWorkFolder()) return heldWorkFolder(m_work).valid();
    return QFileInfo(m_work).isDir();
}

QString ProjectFileGate::workFolderMoveQuestion(const QString& projectFolder, bool picturesBeside,
                                                const QString& moveQuestion) const {
    // Pictures are told missing only from a folder that may be looked
    // into: an existing folder that is not the project's own is told for
    // what it is, whatever it holds.
    const bool stands = workFolderStands();
    return picturesBeside && (ownWorkFolder() || !stands)
               ? moveQuestion
               : ForeignWorkFolderQuestion(m_work, projectFolder, stands);
}

QString ProjectFileGate::refusePageInForeignWorkFolder(const QString& workFolder, const QString& whereChosen,
                                                       const QRect& caller) const {
    if (ownWorkFolder()) return {};
    const QString text = ForeignWorkFolderPageText(workFolder, whereChosen);
    ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle, caller);
    return text;
}

QString ProjectFileGate::workFolderWriteRefusal(const QString& workFolder, WorkFolderWrite what) const {
    // Without a working folder the caller writes nothing anyway.
    if (workFolder.isEmpty() || ownWorkFolder()) return {};
    return ForeignWorkFolderWriteText(workFolder, what);
}

bool ProjectFileGate::mayWriteInWorkFolder(const QString& workFolder, WorkFolderWrite what,
                                           const QRect& caller) const {
    const QString refusal = workFolderWriteRefusal(workFolder, what);
    if (refusal.isEmpty()) return true;
    ShowMessage(refusal, ButtonsOk, IconExclamation, kProgramTitle, caller);
    return false;
}

bool ProjectFileGate::holdsByPosition(const QString& place) const {
    return m_state == State::Opened && !place.isEmpty() && placeUnderAny(place, m_projectRoots);
}

void ProjectFileGate::tellNotCarriedOver(const QString& oldFolder, const QStringList& names,
                                         const QRect& caller) const {
    if (names.isEmpty()) return;
    ShowMessage(NotCarriedOverText(oldFolder, names, !ownWorkFolder()), ButtonsOk, IconExclamation,
                kProgramTitle, caller);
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

OpenedFile OpenToPublish(const QString& path) {
    return publishingGate ? publishingGate->open(path) : nullptr;
}

bool PageLeftOff::note(const QString& path, const QString& name) {
    if (name.isEmpty()) return false;
    // Told from the opening itself: what it found there, never a second look.
    Unopened why = Unopened::Refused;
    if (publishingGate && publishingGate->open(path, &why)) return false;
    QStringList& list = why == Unopened::Missing || why == Unopened::NotAFile ? missing : linked;
    if (!list.contains(name)) list << name;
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

bool ProjectFileGate::followMovedFolder(QString& source, const QString& oldFolder,
                                        const QString& newFolder) const {
    const QString moved = MovedPath(source, oldFolder, newFolder);
    if (moved == source) return false;
    // Both asked of the gate's own opening: a file outside the project's
    // folders gets the same answer whether it is there or not.
    QString found;
    const OpenedFile there = openAnyCase(moved, &found);
    if (!there && open(source)) return false;
    source = there ? found : moved;
    return true;
}

QString OutsideSourcesQuestion(const QStringList& outside, const QString& foreignWorkFolder,
                               const QStringList& inForeignWorkFolder, const QString& copyFolder) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!outside.isEmpty())
        text +=
            QStringLiteral("Ce projet utilise des fichiers qui se trouvent hors de son dossier de travail et "
                           "du dossier du fichier projet\u00A0:") +
            crlf + outside.join(crlf) + crlf;
    if (!inForeignWorkFolder.isEmpty())
        text += (outside.isEmpty() ? QStringLiteral("Ce projet utilise des fichiers")
                                   : QStringLiteral("Il utilise aussi des fichiers")) +
                QStringLiteral(" qui se trouvent dans son dossier de travail\u00A0:") + crlf +
                QDir::toNativeSeparators(foreignWorkFolder) + crlf + QStringLiteral("Ce dossier n'est") +
                NotOwnFolderReason() + QStringLiteral(" Ces fichiers sont\u00A0:") + crlf +
                inForeignWorkFolder.join(crlf) + crlf;
    // Nothing is copied into a working folder that is not the project's own,
    // nor is a page made there: "Oui" only shows the files.
    if (!foreignWorkFolder.isEmpty())
        return text +
               QStringLiteral(
                   "Ils seront affichés, mais aucune page Web ne pourra être créée dans ce dossier "
                   "de travail.") +
               crlf + QStringLiteral("Voulez-vous utiliser ces fichiers\u00A0?");
    const QString folder = copyFolder.isEmpty() ? QString() : u' ' + QDir::toNativeSeparators(copyFolder);
    return text + QStringLiteral("Voulez-vous copier ces fichiers dans le dossier de travail") + folder +
           QStringLiteral("\u00A0?");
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
    return QStringLiteral(
               "Ces fichiers manquent dans le dossier de travail\u00A0; la page Web a été créée sans "
               "eux\u00A0:\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString LinkedFromPageText(const QStringList& names) {
    return QStringLiteral(
               "Ces fichiers du dossier de travail sont des liens vers d'autres fichiers\u00A0; ils "
               "n'ont pas été lus et la page Web a été créée sans eux\u00A0:\r\n") +
           names.join(QStringLiteral("\r\n"));
}

QString UnreadReferencePictureText(const QString& name, const PictureCheck& check) {
    const QString crlf = QStringLiteral("\r\n");
    const QString why =
        check.verdict == PictureVerdict::TooLarge
            ? QStringLiteral("est trop grande (%1 x %2 pixels\u00A0; au plus %3 millions de pixels).")
                  .arg(check.size.width())
                  .arg(check.size.height())
                  .arg(kMaxPicturePixels / 1'000'000)
            : QStringLiteral("est vide, coupée ou endommagée\u00A0: elle n'a pas pu être lue en entier.");
    return QStringLiteral("La page Web n'a pas été créée\u00A0: l'image de référence") + crlf + name + crlf +
           why + crlf + QStringLiteral("Choisissez de nouveau l'image de référence, puis créez la page Web.");
}

QString NoReferencePictureText(const QString& name, bool linked, const QString& source) {
    const QString crlf = QStringLiteral("\r\n");
    // The author was asked about the source, by the name the project gives
    // it, never about the copy the page needs: both are named.
    const QString madeFrom = linked || source.isEmpty() ? QString()
                                                        : QStringLiteral("(faite à partir de ") +
                                                              QDir::toNativeSeparators(source) + u')' + crlf;
    return QStringLiteral("La page Web n'a pas été créée\u00A0: l'image de référence") + crlf + name + crlf +
           madeFrom +
           (linked ? QStringLiteral("est un lien vers un autre fichier\u00A0; elle n'a pas été lue.")
                   : QStringLiteral("manque dans le dossier de travail.")) +
           crlf + QStringLiteral("Choisissez de nouveau l'image de référence, puis créez la page Web.");
}

QString ForeignWorkFolderPageText(const QString& workFolder, const QString& whereChosen) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La page Web n'a pas été créée, car le dossier de travail de ce projet\u00A0:") +
           crlf + ShownWorkFolder(workFolder) + crlf + QStringLiteral("n'est") + NotOwnFolderReason() + crlf +
           QStringLiteral("Choisissez le dossier de travail de ce projet ") + whereChosen +
           QStringLiteral(", puis créez la page Web.");
}

QString UseWorkFolderQuestion(const QString& workFolder, const QString& projectFile) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Le dossier de travail de ce projet\u00A0:") + crlf + ShownWorkFolder(workFolder) +
           crlf + QStringLiteral("n'est pas le dossier de son fichier projet\u00A0:") + crlf +
           QDir::toNativeSeparators(projectFile) + crlf +
           QStringLiteral("et vous ne l'avez pas encore choisi pour ce fichier projet dans ") +
           kProgramTitle + u'.' + crlf +
           QStringLiteral("Oui\u00A0: ce dossier devient le dossier de travail de ce projet\u00A0; ses "
                          "fichiers sont lus, copiés et publiés, et la page Web y est créée.") +
           crlf +
           QStringLiteral("Non\u00A0: rien n'est lu ni écrit dans ce dossier\u00A0; le dossier du fichier "
                          "projet peut être proposé à sa place.") +
           crlf +
           QStringLiteral("Voulez-vous utiliser ce dossier comme dossier de travail de ce projet\u00A0?");
}

QString ForeignWorkFolderQuestion(const QString& workFolder, const QString& projectFolder, bool exists) {
    const QString crlf = QStringLiteral("\r\n");
    return (exists ? ForeignWorkFolderText(workFolder)
                   : QStringLiteral("Le dossier de travail de ce projet\u00A0:") + crlf +
                         ShownWorkFolder(workFolder) + crlf +
                         QStringLiteral("n'existe pas sur cet ordinateur.")) +
           crlf + QStringLiteral("Voulez-vous utiliser le dossier") + crlf +
           QDir::toNativeSeparators(projectFolder) + crlf +
           QStringLiteral("comme dossier de travail et sauvegarder le fichier de travail\u00A0?");
}

} // namespace vellumo::shell
