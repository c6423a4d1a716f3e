/*
 * Prepares the folders of a Web page, writes and copies files into them, and tells the user what
 * went wrong. PageFoldersOf works out the paths; HoldPageFolders then opens the folders and
 * replaces the page paths with the places of the held ones, and must succeed before
 * CopyElementFiles copies anything. From then on PageFolders::shown turns such a place back into a
 * name fit for a message. The publishing functions judge and copy one opened file, adding failures
 * to the refused and unwritten lists, which the report functions show.
 */
#include "shell/webpage.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>

namespace vellumo::shell {

QString PlayerTranslationFile(const QString& languageCode) {
    return QStringLiteral("mediaelement-") + languageCode + QStringLiteral(".js");
}

QString HtmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the ampersand of an entity just added is not escaped again.
    // Apostrophes pass unchanged: an attribute holding this text must be in double quotes.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString PageBaseName(const QString& pageWeb) {
    // Only the file's own name: a page path never leads out of html.
    QString name = GetFileName(pageWeb);
    // The extension goes before the name is made safe: plan.htm gives the base name plan.
    name.remove(QLatin1String(".htm"));
    return MakeSafeFileName(name);
}

QString FindMediaFile(const HeldFolder& media, const QString& mediaFileName) {
    // Only a name: a stored media name never leads out of the media folder.
    const QString bare = BareFileName(mediaFileName);
    // An empty result stands for a refused name as well as for a file not found; MediaFolderLookup
    // treats both as absent.
    return bare.isEmpty() ? QString() : media.fileAnyCase(bare);
}

MediaFileExists MediaFolderLookup(const HeldFolder& media) {
    // What the page may not publish is not there for it.
    return [media](const QString& name) {
        // The lambda holds its own copy of the HeldFolder, so it may outlive the caller's. Opening
        // the file is the test itself, and the opened file is dropped at once.
        const QString found = FindMediaFile(media, name);
        return !found.isEmpty() && OpenToPublish(media.placeOf(found));
    };
}

MediaFileExists PublishedMediaLookup(const QStringList& published) {
    return [published](const QString& name) {
        // The list is captured by value: names added to the caller's list later are not seen. Its
        // entries must be bare names, since only the name asked for is stripped here.
        return !name.isEmpty() && published.contains(BareFileName(name), Qt::CaseInsensitive);
    };
}

QByteArray PageFileBytes(const QString& text) {
    // Both page writers go through this, so a page written alone and one written in a batch get
    // the same bytes, closing line break included.
    return platform::toAnsi(text + QStringLiteral("\r\n"));
}

bool WritePageFile(const QString& path, const QString& text, QString* errorText) {
    return platform::WriteFileWhole(path, PageFileBytes(text), errorText);
}

bool WritePageFiles(const QList<PageFile>& files, QStringList& unwritten, bool* diskFull) {
    QList<platform::FileToWrite> bytes;
    for (const PageFile& file : files)
        bytes.push_back({file.path, PageFileBytes(file.text)});
    QString error;
    if (platform::WriteFilesWhole(bytes, &error)) return true;
    // A failed batch is reported as a whole: each path is listed, whichever file caused it.
    for (const PageFile& file : files)
        unwritten << file.path;
    // The cause is recognised by how the error text begins. On success diskFull is left untouched,
    // so the caller must set it beforehand.
    if (diskFull) *diskFull = error.startsWith(platform::kDiskFullText);
    return false;
}

PageFolders PageFoldersOf(const QString& workFolder, const QString& elementsFolder) {
    PageFolders folders;
    // Nothing on the disk is touched here. The shown names stay empty until HoldPageFolders fills
    // them.
    folders.work = workFolder;
    folders.img = workFolder + QStringLiteral("/img");
    folders.html = workFolder + QStringLiteral("/html");
    folders.htmlImg = folders.html + QStringLiteral("/img");
    folders.htmlMedia = folders.html + QStringLiteral("/media");
    folders.elements = elementsFolder.isEmpty()
                           ? QCoreApplication::applicationDirPath() + QStringLiteral("/elements")
                           : elementsFolder;
    return folders;
}

QString HoldPageFolders(PageFolders& folders, const ProjectFileGate& gate) {
    const HeldFolder work = gate.heldWorkFolder(folders.work);
    if (!work.valid())
        return QStringLiteral("Le dossier de travail %1 n'a pas pu être ouvert. Rien n'y a été écrit.")
            .arg(QDir::toNativeSeparators(folders.work));
    QString refusal;
    const HeldFolder html = gate.heldWorkSubfolder(folders.work, QStringLiteral("html"), true, &refusal);
    if (!refusal.isEmpty()) return refusal;
    const auto inHtml = [&](const QString& name) {
        HeldFolder held = html.sub(name, true);
        // Something of that name is there but could not be held as a folder: that is a refusal.
        // When nothing is there, the failure is left for the checks below.
        if (!held.valid() && html.has(name)) refusal = NotARealFolderText(folders.html + u'/' + name);
        return held;
    };
    const HeldFolder htmlImg = inHtml(QStringLiteral("img"));
    const HeldFolder htmlMedia = inHtml(QStringLiteral("media"));
    if (!refusal.isEmpty()) return refusal;
    // A folder no one may write in (a read-only disk) is told as such, with
    // the folder it is: before anything of the page is written.
    if (!html.valid() || !htmlImg.valid() || !htmlMedia.valid()) {
        // The outer folder is looked at first, since without html neither subfolder can be held,
        // and naming one of them would hide the cause.
        const HeldFolder& unmade = !html.valid() ? html : !htmlImg.valid() ? htmlImg : htmlMedia;
        // Neither value says anything useful about the cause, so the general text is given.
        if (unmade.error() == ENOENT || unmade.error() == 0)
            return QStringLiteral("Le dossier %1 n'a pas pu être créé.")
                .arg(QDir::toNativeSeparators(folders.html));
        // The folder named is the one that could not be written in: html when a subfolder failed,
        // the work folder when html itself did.
        return platform::FolderWriteFailureText(html.valid() ? folders.html : folders.work, unmade.error());
    }
    // All three are tested before folders is changed: an early return leaves the caller's paths as
    // they were.
    for (const auto& [held, name] : {std::pair{html, folders.html}, std::pair{htmlImg, folders.htmlImg},
                                     std::pair{htmlMedia, folders.htmlMedia}})
        if (const int error = held.writeError(); error != 0)
            return platform::FolderWriteFailureText(name, error);
    // The readable names must be saved first, because the assignments below overwrite the fields
    // they come from.
    folders.shownHtml = folders.html;
    folders.shownHtmlImg = folders.htmlImg;
    folders.shownHtmlMedia = folders.htmlMedia;
    // CopyElementFiles finds the folders by position: html, then img, then media.
    folders.held = {html, htmlImg, htmlMedia};
    folders.html = html.place();
    folders.htmlImg = htmlImg.place();
    folders.htmlMedia = htmlMedia.place();
    return {};
}

QString PageFolders::shown(const QString& path) const {
    // The subfolders are tried before html, so that a place lying under html's is not taken for
    // html itself. The slash in the test keeps /p/img from matching /p/img2. With place /p/img
    // shown as /w/html/img, the path /p/img/a.png becomes /w/html/img/a.png.
    for (const auto& [place, name] :
         {std::pair{htmlImg, shownHtmlImg}, std::pair{htmlMedia, shownHtmlMedia}, std::pair{html, shownHtml}})
        if (!name.isEmpty() && (path == place || path.startsWith(place + u'/')))
            return name + path.mid(place.size());
    // A path outside the page folders, or any path before they are held, comes back unchanged.
    return path;
}

QStringList PageFolders::shown(const QStringList& paths) const {
    QStringList names;
    for (const QString& path : paths)
        names << shown(path);
    return names;
}

void CopyElementFiles(const PageFolders& folders, const QList<ElementFile>& files) {
    // Only into the folders held: a page folder not held gets nothing.
    if (folders.held.size() != 3) return;
    const HeldFolder &html = folders.held[0], &htmlImg = folders.held[1], &htmlMedia = folders.held[2];
    for (const ElementFile& file : files) {
        // The program's own files, read where the program lies.
        QFile element(folders.elements + u'/' + file.name);
        // A file that cannot be opened is passed over without a message, and the others are still
        // copied.
        if (!element.open(QIODevice::ReadOnly)) continue;
        // An empty subfolder means html itself; a name other than img or media is looked up under
        // html for that file.
        const HeldFolder into = file.subfolder.isEmpty()                   ? html
                                : file.subfolder == QLatin1String("img")   ? htmlImg
                                : file.subfolder == QLatin1String("media") ? htmlMedia
                                                                           : html.sub(file.subfolder);
        into.copyIn(element, file.name);
    }
}

namespace {

// An earlier copy of a file the page goes without leaves the page.
void removeEarlierCopy(const QString& to, QStringList& unwritten) {
    const QFileInfo published(to);
    // The link test also catches a link whose target is gone, for which isFile is false. Removing
    // a link leaves its target alone.
    if ((published.isFile() || published.isSymLink()) && !QFile::remove(to)) unwritten << to;
}

} // namespace

bool PublishProjectFile(const QString& from, const QString& to, QStringList& refused,
                        QStringList& unwritten) {
    // Checked and copied from the file the gate opened, never by its name:
    // what is published is what was judged.
    const OpenedFile file = OpenToPublish(from);
    if (!file) {
        // Told once at the opening, or missing: the page goes without it.
        removeEarlierCopy(to, unwritten);
        return false;
    }
    // The content is judged against the extension it will have in the page, that of the target,
    // not of the source.
    if (FileContentMatchesName(*file, to)) {
        if (platform::CopyOpenFileWhole(*file, to)) return true;
        unwritten << to;
        return false;
    }
    // Readable but of the wrong kind: the user is told, and a copy from an earlier run must not
    // remain in its stead.
    refused << from;
    removeEarlierCopy(to, unwritten);
    return false;
}

bool PublishHelpDocument(const QString& from, const QString& to, QStringList& refused,
                         QStringList& unwritten) {
    const OpenedFile file = OpenToPublish(from);
    // Here the source's own extension decides which content is expected.
    if (file && DocumentContentMatches(*file, GetFileExtension(GetFileName(from)))) {
        if (platform::CopyOpenFileWhole(*file, to)) return true;
        unwritten << to;
        return false;
    }
    // A file that could not be opened is not listed as refused, but its earlier copy is removed
    // all the same.
    if (file) refused << from;
    removeEarlierCopy(to, unwritten);
    return false;
}

void ReportRefusedFiles(const QStringList& refused, const QRect& frame) {
    if (refused.isEmpty()) return;
    const QString crlf = QStringLiteral("\r\n");
    ShowMessage(
        QStringLiteral("Ces fichiers ne sont pas des images ou des médias valides ou sont trop grands\u00A0; "
                       "ils n'ont pas été copiés dans la page Web\u00A0:") +
            crlf + QDir::toNativeSeparators(refused.join(crlf)),
        ButtonsOk, IconExclamation, kProgramTitle, frame);
}

bool EncodePagePicture(const QImage& picture, const QString& path) {
    // A link left at this path is taken away first, so that the picture is not written through it
    // to another file.
    if (QFileInfo(path).isSymLink()) QFile::remove(path);
    return EncodePicture(picture, path);
}

QString ReportUnwrittenPage(const QStringList& unwritten, bool diskFull, const QRect& frame) {
    const QString crlf = QStringLiteral("\r\n");
    // The text is handed back as well as shown, so the caller has the exact words the user saw.
    const QString message = QStringLiteral("La page Web n'a pas pu être créée entièrement") +
                            (diskFull ? QStringLiteral("\u00A0: le disque est plein") : QString()) +
                            QStringLiteral(". Ces fichiers n'ont pas pu être écrits\u00A0:") + crlf +
                            QDir::toNativeSeparators(unwritten.join(crlf));
    ShowMessage(message, ButtonsOk, IconCritical, kProgramTitle, frame);
    return message;
}

QString OfferToOpenPage(const QString& pagePath, int icon, const QRect& frame,
                        const std::function<void(const QString&)>& openPage) {
    const QString message = QStringLiteral("La page Web ") + QDir::toNativeSeparators(pagePath) +
                            QStringLiteral(" a été créée.\r") +
                            QStringLiteral("Voulez-vous lancer le navigateur pour voir la page ?");
    if (ShowMessage(message, ButtonsYesNo, icon, kProgramTitle, frame) == AnswerYes) {
        // A caller can pass its own way to open the page; with an empty function the desktop's
        // default program gets it. The message is returned whatever the answer was.
        if (openPage)
            openPage(pagePath);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(pagePath));
    }
    return message;
}

} // namespace vellumo::shell
