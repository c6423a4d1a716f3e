#pragma once
// The names of the files one page generation writes into its page folder,
// handed out from one list that knows every one of them: the program's own
// files (element files, page, script), the pictures, the media with all
// their formats, the help document and the frames. Two files of a page
// never share a name, even on the most forgiving disk a learner copies the
// page to, and no file of a page is hidden.

#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace vellumo::shell {

// The folder of the page a file goes to: html, html/img or html/media.
enum class PageFolder { Html, Img, Media };

class PageFileNames {
public:
    // A name the program writes and refers to exactly as it is: its element
    // files, the page and its script, the page folder's own folders.
    void reserve(PageFolder folder, const QString& name);
    // The name under which the file known as key is published in folder:
    // wanted made visible (a leading "." becomes "_", trailing dots and
    // blanks go), or its first numbered form ("photo_2.png") that no other
    // name of the folder matches. key stands for the file's source: the same
    // key asked again gets the same name.
    QString hand(PageFolder folder, const QString& key, const QString& wanted);
    // The name handed to key, "" when none was.
    QString handed(PageFolder folder, const QString& key) const;

    // A picture of the working folder's img folder, published in html/img
    // under the safe form of its stored name (hand with PictureKey).
    QString handPicture(const QString& stored);
    // The name handed to that picture; its safe form when none was.
    QString picture(const QString& stored) const;
    // The key of a picture of the img folder: one file, one key, whatever
    // part of the page shows it.
    static QString PictureKey(const QString& stored);

    // The reference picture the program writes into html/img, under wanted
    // or the name the list hands it instead.
    QString handReference(const QString& wanted);
    // The name handed to the reference picture; wanted when none was.
    QString reference(const QString& wanted) const;

    // The dotted base ("clip.") under which every media format of the
    // stored media name is published in html/media: the safe form of the
    // name's base, each of its formats (and the name itself) free.
    QString handMedia(const QString& stored);
    // The base handed to the stored media name; its safe dotted base when
    // none was.
    QString mediaBase(const QString& stored) const;

    // The published name of the stored media file itself: its base and the
    // extension of its safe name.
    QString media(const QString& stored) const;

    // A name as the most forgiving disk compares it: without letter case,
    // accents (composed or written as separate marks), and trailing dots
    // and blanks ("Ete.MP3." and "été.mp3" are one file there).
    static QString DiskKey(const QString& name);

private:
    struct Folder {
        QSet<QString> taken;            // DiskKey of every name of the folder
        QHash<QString, QString> handed; // key -> name
    };
    Folder& at(PageFolder folder) { return m_folders[static_cast<int>(folder)]; }
    const Folder& at(PageFolder folder) const { return m_folders[static_cast<int>(folder)]; }
    std::array<Folder, 3> m_folders;
};

// A name that no disk hides or changes: a leading "." becomes "_", and the
// trailing dots and blanks that some disks drop are removed ("" stays "").
QString VisibleFileName(const QString& name);

} // namespace vellumo::shell
