/*
 * Splits and builds paths, makes file names out of free text, and finds, copies and deletes files
 * and folders. Splitting rests on one search for the last "/" or "\", which GetFileName and
 * GetParentFolder share and the functions built on them inherit. An empty string has two meanings
 * here: nothing found or usable from the functions that return a name or path, no objection from
 * those that return a message to show. The two media tables belong together row by row, and the
 * audio test depends on their order.
 */
#include "shell/paths.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/heldfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace vellumo::shell {

namespace {

// Gives -1 when neither separator occurs, since both searches then give -1. In "a\b/c" the later
// one wins, at 3.
qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// Copies a folder level by level and goes on after a failed entry, so the result tells whether
// everything was copied, not where it stopped. Only a destination that cannot be created ends its
// level at once.
bool copyContent(const QDir& source, const QString& destination) {
    if (!QDir().mkpath(destination)) return false;
    bool ok = true;
    const auto entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The copy stands to the left of "&& ok" on purpose: the other way round, the first failure
    // would keep every later entry from being copied. Links are passed over without counting as
    // failures, so a copied tree holds no content from outside the source folder by way of a link
    // in it.
    for (const QFileInfo& entry : entries) {
        const QString target = destination + u'/' + entry.fileName();
        if (entry.isSymLink()) continue;
        if (entry.isDir())
            ok = copyContent(QDir(entry.absoluteFilePath()), target) && ok;
        else
            ok = CopyFileOver(entry.absoluteFilePath(), target) && ok;
    }
    return ok;
}

using Pair = std::pair<const char16_t*, const char16_t*>;

// Applied in this order, each over the whole text.
constexpr std::array<Pair, 81> kSafeNameTable = {{
    {u"œ", u"oe"}, {u"À", u"a"},  {u"Á", u"a"},  {u"Â", u"a"},  {u"Ã", u"a"}, {u"Ä", u"ae"}, {u"Å", u"a"},
    {u"Æ", u"ae"}, {u"Ç", u"c"},  {u"È", u"e"},  {u"É", u"e"},  {u"Ê", u"e"}, {u"Ë", u"e"},  {u"Ì", u"i"},
    {u"Í", u"i"},  {u"Î", u"i"},  {u"Ï", u"i"},  {u"Ð", u"d"},  {u"Ñ", u"n"}, {u"Ò", u"o"},  {u"Ó", u"o"},
    {u"Ô", u"o"},  {u"Õ", u"o"},  {u"Ö", u"oe"}, {u"Ø", u"oe"}, {u"Ù", u"u"}, {u"Ú", u"u"},  {u"Û", u"u"},
    {u"Ü", u"ue"}, {u"Ý", u"y"},  {u"Þ", u"th"}, {u"ß", u"ss"}, {u"à", u"a"}, {u"á", u"a"},  {u"â", u"a"},
    {u"ã", u"a"},  {u"ä", u"ae"}, {u"å", u"a"},  {u"æ", u"ae"}, {u"ç", u"c"}, {u"è", u"e"},  {u"é", u"e"},
    {u"ê", u"e"},  {u"ë", u"e"},  {u"ì", u"i"},  {u"í", u"i"},  {u"î", u"i"}, {u"ï", u"i"},  {u"ð", u"d"},
    {u"ñ", u"n"},  {u"ò", u"o"},  {u"ó", u"o"},  {u"ô", u"o"},  {u"õ", u"o"}, {u"ö", u"oe"}, {u"ø", u"oe"},
    {u"ù", u"u"},  {u"ú", u"u"},  {u"û", u"u"},  {u"ü", u"ue"}, {u"ý", u"y"}, {u"þ", u"th"}, {u"ÿ", u"y"},
    {u"\"", u"_"}, {u"’", u"_"},  {u"¿", u"_"},  {u"!", u"_"},  {u"¡", u"_"}, {u"‘", u"_"},  {u"’", u"_"},
    {u"“", u"_"},  {u"”", u"_"},  {u"•", u"_"},  {u"–", u"_"},  {u"—", u"_"}, {u"„", u"_"},  {u" ", u"_"},
    {u"'", u"_"},  {u"-", u"_"},  {u"«", u"_"},  {u"»", u"_"},
}};

} // namespace

// Folders are not split off first: "a.b/clip" gives "b/clip". Callers that need the extension of a
// file name alone pass the name alone.
QString GetFileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}

QString GetFileName(const QString& path) {
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? path : path.mid(sep + 1);
}

QString GetParentFolder(const QString& path) {
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep);
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The exact path is tried first, which avoids listing the folder and settles the choice when
// several names differ only in case. Otherwise the first matching entry wins, returned in the
// spelling the disk has, behind the folder as the caller wrote it.
QString FindFileAnyCase(const QString& path) {
    if (FileExists(path)) return path;
    const QString folder = GetParentFolder(path);
    const QString name = GetFileName(path);
    if (name.isEmpty()) return {};
    // A folder that is a link (a media folder leading to the user's music)
    // is never listed; the one listed is held where its name leads now.
    const QString named = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (QFileInfo(named).isSymLink()) return {};
    const HeldFolder held = HeldFolder::Open(RealPlace(named));
    for (const QString& candidate : held.entries())
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 && held.hasFile(candidate))
            return folder.isEmpty() ? candidate : folder + u'/' + candidate;
    return {};
}

// Only picks a name and creates nothing. "Photo.png" in the folder makes "photo.png" taken, so the
// answer is "photo_2.png".
QString FreeFileName(const QString& folder, const QString& name) {
    return FreeFileName(name, [&folder](const QString& candidate) {
        return !FindFileAnyCase(folder + u'/' + candidate).isEmpty();
    });
}

// The number goes before the last dot: "a.tar.gz" becomes "a.tar_2.gz", and a name without a dot
// gets it at its end. The loop ends only when taken answers false, so taken must not refuse every
// name.
QString FreeFileName(const QString& name, const std::function<bool(const QString&)>& taken) {
    if (!taken(name)) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'_' + QString::number(n) + ext;
        if (!taken(candidate)) return candidate;
    }
}

// The system can name a documents folder that does not exist, hence the isDir test before it is
// used.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString GetTempFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Vellumo/tmp");
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    // Set on every call, not just after creation, so a folder that already existed with wider
    // rights is narrowed to its owner too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// A missing folder counts as success, because the caller wants it gone. A file or a link to a
// folder is refused and stays.
bool DeleteFolder(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    const QFileInfo info(folder);
    if (!info.exists()) return true;
    if (!info.isDir() || info.isSymLink()) return false;
    // The link test above needs the path as given, since the canonical one has its links resolved.
    // The root test needs the canonical one: "/usr/.." is the root only once it is resolved.
    QDir dir(info.canonicalFilePath());
    if (dir.isRoot()) return false;
    return dir.removeRecursively();
}

bool CopyFileOver(const QString& from, const QString& to) {
    // The copy goes to a temporary name and replaces the target only once it
    // is whole: a failed or killed copy keeps the file that was there.
    return QFileInfo(from).isFile() && platform::CopyFileWhole(from, to);
}

// With source "/a/photos", destination "/b" receives the files directly and "/b/" receives them in
// "/b/photos". The source itself may be a link to a folder, unlike the entries inside it.
bool CopyFolder(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    if (source.isEmpty() || destination.isEmpty() || !from.isDir()) return false;
    QString target = destination;
    if (target.endsWith(u'/') || target.endsWith(u'\\')) target += from.fileName();
    return copyContent(QDir(from.absoluteFilePath()), target);
}

QString LinkedFolderProblem(const QString& workFolder, const QStringList& subfolders) {
    if (workFolder.isEmpty()) return {};
    const QString root = QFileInfo(workFolder).canonicalFilePath();
    for (const QString& sub : subfolders) {
        if (sub.isEmpty()) continue;
        const QString path = workFolder + u'/' + sub;
        const QFileInfo info(path);
        // A link whose target is missing does not "exist" for QFileInfo, so it needs the second
        // test to be reported rather than taken for a missing folder.
        if (!info.exists() && !info.isSymLink()) continue;
        const QString resolved = info.canonicalFilePath();
        // The resolved path also catches a link higher up: "html/img" is no link itself when
        // "html" is one that leads elsewhere. The "/" after root keeps "/work2/img" from passing
        // as inside "/work".
        if (info.isSymLink() || !info.isDir() || root.isEmpty() || !resolved.startsWith(root + u'/'))
            return NotARealFolderText(path);
    }
    return {};
}

// Lower case comes first, then the table: "Café-Été.PNG" gives "cafe_ete.png". Dots are kept, so a
// leading one survives here and is dealt with by VisibleFileName. Different texts can give the
// same name, and empty text stays empty.
QString MakeSafeFileName(const QString& text) {
    QString out = text.toLower();
    for (const auto& [found, replacement] : kSafeNameTable)
        out.replace(QString::fromUtf16(found), QString::fromUtf16(replacement));
    // Separators would let a name reach outside the folder it is meant for.
    for (QChar& c : out)
        if (c == u'/' || c == u'\\' || c == u':') c = u'_';
    if (out == QLatin1String(".") || out == QLatin1String("..")) out = QStringLiteral("_");
    return out;
}

// Callers test for the empty answer before joining it to a folder, as CleanTempFiles does: joined,
// it would name the folder itself.
QString BareFileName(const QString& stored) {
    const QString name = GetFileName(stored);
    if (name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return name;
}

// QDir::filePath returns an absolute name unchanged and ignores the folder, so a name from a
// project file is to be made bare first.
QString JoinPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

QString PathInFolder(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(JoinPath(folder, name));
}

QString SiblingName(const QString& path, const QString& ext) {
    const QString name = GetFileName(path);
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts the name, not an extension: ".clip" with "ogv" gives
    // ".clip.ogv". With an empty ext the final dot stays ("clip."), which PageFileNames::mediaBase
    // relies on.
    const QString base = dot > 0 ? name.left(dot) : name;
    return folder + base + u'.' + ext;
}

// Returns the message for the first rule broken. Blanks alone count as empty, and ".." is refused
// anywhere ("a..b") while a single inner dot ("1.2") passes.
QString TitleFileNameError(const QString& title) {
    if (title.trimmed().isEmpty()) return QStringLiteral("Le titre ne peut pas être vide.");
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\' || c == u':')
            return QStringLiteral("Le titre ne peut pas contenir les caractères « / », « \\ » ni « : ».");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("Le titre ne peut pas contenir de caractère de contrôle.");
    }
    if (title.contains(QLatin1String(".."))) return QStringLiteral("Le titre ne peut pas contenir « .. ».");
    if (title.startsWith(u'~') || title.startsWith(u'.'))
        return QStringLiteral("Le titre ne peut pas commencer par « ~ » ni par « . ».");
    return {};
}

QString StorableFileName(const QString& name) {
    if (platform::isAnsiText(name)) return name;
    // Never a name that stands for a folder ("．．" is "..").
    QString plain = platform::asciiTransliterated(name);
    if (plain == u'.' || plain == QLatin1String("..")) return QStringLiteral("_");
    // Plain letters can take more room than the letters they stand for ("⒇"
    // is "(20)"): a name past what file systems take is shortened, its
    // extension kept, with room left for a numbered form ("_2").
    if (plain.size() > kLongestStorableName) {
        const qsizetype dot = plain.lastIndexOf(u'.');
        // The 16 includes the dot. A longer tail is not treated as an extension and is cut with
        // the rest. For 300 characters ending in ".jpg", 236 are kept and the 4 of ".jpg" added,
        // which makes 240.
        const QString extension = dot > 0 && plain.size() - dot <= 16 ? plain.mid(dot) : QString();
        plain = plain.left(kLongestStorableName - extension.size()) + extension;
    }
    return plain;
}

// The whole path is tested, so one folder name the project file cannot hold is enough to record
// the copy instead.
QString StorableSourcePath(const QString& chosen, const QString& copy) {
    return platform::isAnsiText(chosen) ? chosen : copy;
}

QString UnstorableNameError(const QString& what, const QString& name) {
    QString letters;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A letter outside the basic plane takes two QChars and is tested and shown as one, since
        // half a pair is no letter. The message lists each refused letter once, however often the
        // name holds it.
        const qsizetype n = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString letter = name.mid(i, n);
        if (!platform::isAnsiText(letter) && !letters.contains(letter))
            letters += (letters.isEmpty() ? QString() : QStringLiteral(" ")) + letter;
        i += n - 1;
    }
    if (letters.isEmpty()) return {};
    return what + QStringLiteral(" :\r\n") + name +
           QStringLiteral("\r\nne peut pas être enregistré dans le fichier de projet\u00A0: il contient des "
                          "caractères que ce fichier ne peut pas contenir (") +
           letters + QStringLiteral(").\r\nChoisissez un nom sans ces caractères.");
}

// The row order is part of the contract: IsAudioFileName takes rows 0 to 2 as sound, and
// MediaTypeSuffixes has its entry for a format in the same row ("ogv" and its "ogg" are both in
// row 5). A change to one table needs the same change in the other.
const QStringList& MediaExtensions() {
    static const QStringList table{"mp3", "ogg", "wav", "webm", "mp4", "ogv", "flv", ""};
    return table;
}

const QStringList& MediaTypeSuffixes() {
    static const QStringList table{"mpeg", "ogg", "wav", "webm", "mp4", "ogg", "", ""};
    return table;
}

bool IsAudioFileName(const QString& name) {
    const qsizetype row = MediaExtensions().indexOf(GetFileExtension(name));
    return row >= 0 && row <= 2;
}

bool IsMediaFileName(const QString& name) {
    const QString extension = GetFileExtension(name);
    // The empty test is needed because the table's last row is empty: "clip." has an empty
    // extension and would otherwise count as media.
    return !extension.isEmpty() && MediaExtensions().contains(extension);
}

QString InitMediaTypes() {
    return {};
}

// Works from two lists: what the img folder holds that starts with "~" and ends in lower-case
// ".png", and fixed names in the temporary folder. TitleFileNameError refuses titles with a
// leading "~", which keeps pictures named after a title out of the first list.
void CleanTempFiles(const HeldFolder& presentationImg) {
    const QString temp = GetTempFolder();
    for (const QString& name : presentationImg.files(true))
        if (name.startsWith(u'~') && name.endsWith(QLatin1String(".png"), Qt::CaseSensitive))
            presentationImg.remove(name);
    QStringList names{QStringLiteral("~ffstats.txt"), QStringLiteral("~convert.tmp")};
    for (const char* ext : {"mp3", "ogg", "mp4", "ogv", "webm"})
        names << QStringLiteral("~ffout_") + QLatin1String(ext) + QStringLiteral(".txt");
    // Reduced to its last part, so the removal stays in the temporary folder whatever path the
    // state holds. Files that are not there are passed over, as the result of remove is not looked
    // at.
    const QString snapshot = BareFileName(appState().ProjectSnapshotName);
    if (!snapshot.isEmpty()) names << snapshot;
    for (const QString& name : names)
        QFile::remove(temp + u'/' + name);
}

} // namespace vellumo::shell
