#pragma once
// What the web pages of both modules share: the escaping of plain text into
// HTML, and the steps of every "Créer la page Web" run: the page folder html
// inside the working folder, the program's element files and the media
// variants found for it, the page and script files and the reference picture
// written into it, and the last message (what could not be written, or the
// question about the browser).

#include "shell/heldfolder.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vellumo::shell {

class ProjectFileGate;

// Plain text in HTML: "&", "<", ">" and the double quote as references.
QString HtmlText(const QString& text);

// The player library's own translation of its labels, titles and
// screen-reader texts into a page's language ("fr", "en" or "de"), as the
// program's elements folder holds it; a page loads it right after the player.
QString PlayerTranslationFile(const QString& languageCode);

// Name of the page and script files (without ".htm" / ".js"): the safe form
// of the page file's own name with every ".htm" removed.
QString PageBaseName(const QString& pageWeb);

// Tells whether a file of that name exists in the working folder's media
// folder. The page offers only the media variants that exist.
using MediaFileExists = std::function<bool(const QString& mediaFileName)>;
// The name of the regular file of media (the working folder's media folder
// as the gate holds it) that is mediaFileName's bare name whatever its
// letter case (projects carried over from a case-blind file system); ""
// when none. The page offers a variant exactly when this finds it, so the
// copy of the media files should use it too.
QString FindMediaFile(const HeldFolder& media, const QString& mediaFileName);
// MediaFileExists through FindMediaFile, leaving out what a page being
// made may not publish (OpenToPublish opens none).
MediaFileExists MediaFolderLookup(const HeldFolder& media);
// The media files a page holds: the names (as the project gives them, any
// letter case) of the variants its generation published. A page built with
// it names no media file it goes without (missing, a link, or failing its
// check), as it names no such picture.
MediaFileExists PublishedMediaLookup(const QStringList& published);

// The bytes of a page or script file: the text plus the final line end, in
// the page's one-byte code page.
QByteArray PageFileBytes(const QString& text);
// Writes them whole to path; false, with the French reason in errorText
// when given, when the file could not be written (the old one is kept).
bool WritePageFile(const QString& path, const QString& text, QString* errorText = nullptr);

// The text files of one page (the page, its script, its frames), written as
// one with PageFileBytes: all replace the former ones, or none does and the
// former page stays whole. On failure every path is added to unwritten and
// diskFull (when given) says whether the disk was full.
struct PageFile {
    QString path;
    QString text;
};
bool WritePageFiles(const QList<PageFile>& files, QStringList& unwritten, bool* diskFull = nullptr);

// The folders a page run reads and writes.
struct PageFolders {
    QString work;      // the working folder
    QString img;       // work/img: the project's pictures
    QString html;      // work/html: the page folder
    QString htmlImg;   // html/img
    QString htmlMedia; // html/media
    QString elements;  // the program's element files
    // Once held (HoldPageFolders): html, html/img and html/media are the
    // places of the folders held, so that every write lands in them; these
    // are their names, for the author.
    QString shownHtml, shownHtmlImg, shownHtmlMedia;
    std::vector<HeldFolder> held;
    // path, a place in a held folder, under the folder's name.
    QString shown(const QString& path) const;
    QStringList shown(const QStringList& paths) const;
};

// The folders of a run in workFolder; elementsFolder "" stands for
// "elements" beside the program.
PageFolders PageFoldersOf(const QString& workFolder, const QString& elementsFolder = {});
// html, html/img and html/media (what earlier runs left in them stays),
// opened (made when missing) from the working folder gate holds since the
// opening, one part at a time without following a link; folders names them
// by their held places from then on, and removes the temporaries an
// earlier run killed half-way left there. A link or a file there is
// refused before anything is written (NotARealFolderText).
QString HoldPageFolders(PageFolders& folders, const ProjectFileGate& gate);

// One element file: its name and the page folder's subfolder it goes to
// ("img", or "" for html itself).
struct ElementFile {
    QString name;
    QString subfolder;
};
// Copies the element files into the page folders held (HoldPageFolders)
// under the same names, in order; a file the elements folder lacks is
// simply not copied, and nothing is copied into folders not held.
void CopyElementFiles(const PageFolders& folders, const QList<ElementFile>& files);

// Copies a picture or media file of the project into the page folder only
// when its content is what its name says (CopyCheckedFile). A file that
// exists but fails its check is added to refused, and a copy an earlier run
// published under that name is removed: the page never offers it. A missing
// file is simply not copied, and so is a file the page may not read (a
// link, or a file its project may not read); the earlier copy of either
// leaves the page too. A file that passes its check but cannot be
// written (a full disk) is added to unwritten. Returns whether the page has
// the file now.
bool PublishProjectFile(const QString& from, const QString& to, QStringList& refused, QStringList& unwritten);
// The same for a help document, whose content must be a document of the
// kind its name says (DocumentContentMatches).
bool PublishHelpDocument(const QString& from, const QString& to, QStringList& refused,
                         QStringList& unwritten);
// Tells the author which files were left out of the page (exclamation
// icon), when there are any.
void ReportRefusedFiles(const QStringList& refused, const QRect& frame);

// Writes the page's picture as PNG. A link standing at the target is
// replaced rather than written through, so no file outside the page folder
// is overwritten.
bool EncodePagePicture(const QImage& picture, const QString& path);

// Shows, as an error, "La page Web n'a pas pu être créée entièrement[ : le
// disque est plein]. Ces fichiers n'ont pas pu être écrits :" and the files,
// one a line; returns the message. frame: the asking window's.
QString ReportUnwrittenPage(const QStringList& unwritten, bool diskFull, const QRect& frame);

// Tells the author "La page Web <pagePath> a été créée.", naming the page
// file written in the page folder, and asks whether to see it; on "Oui"
// opens it with openPage, or in the desktop's browser when openPage is
// empty. Returns the message.
QString OfferToOpenPage(const QString& pagePath, int icon, const QRect& frame,
                        const std::function<void(const QString&)>& openPage);

} // namespace vellumo::shell
