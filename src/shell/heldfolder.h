#pragma once
// A folder held open: judged once (its real place, opened one part at a
// time without following a link), then listed, read, written, renamed and
// deleted in only through what is held, one part at a time and never
// through a link. A folder renamed, replaced or turned into a link after it
// was opened leads nowhere: what is held is the folder that was judged.

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct stat;

namespace vellumo::shell {

struct Descriptor;

class HeldFolder {
public:
    // Nothing held.
    HeldFolder() = default;
    // folder, an absolute path free of links (a real place), held open; a
    // link anywhere on the way fails. invalid() then, with error() set.
    static HeldFolder Open(const QString& folder);

    bool valid() const { return m_fd != nullptr; }
    // errno of a failed opening (ELOOP or ENOTDIR where a link or a file
    // stands, ENOENT where nothing does).
    int error() const { return m_error; }
    // The folder as it was named when held: for the author's messages only.
    QString path() const { return m_path; }
    // A name that reaches this very folder whatever its own name leads to
    // now ("/proc/self/fd/N"), for writers that take a folder by name: what
    // they write lies in the held folder. Valid while this is held.
    QString place() const;
    // name inside place(): a file of this very folder.
    QString placeOf(const QString& name) const { return place() + u'/' + name; }
    // text, a message built from names under place(), naming this folder as
    // shown instead: the author knows the folder by its path, never by
    // place().
    QString shownAs(const QString& text, const QString& shown) const;
    // Whether path names this very folder (same device and inode).
    bool isSameAs(const HeldFolder& other) const;

    // The subfolder name (one part), opened from here without following a
    // link; made first when make and missing. Invalid, with error() set,
    // when it is a link (ELOOP), a file (ENOTDIR), missing (ENOENT) or
    // could not be made (the reason, EROFS for a read-only disk).
    HeldFolder sub(const QString& name, bool make = false) const;
    // 0 when files may be made here, else why not (EROFS on a read-only
    // disk, EACCES without the right): a writer asks before it begins, so
    // that the author is told the folder and its cause once, not each file.
    int writeError() const;
    // Whether something by that name stands here (a link included).
    bool has(const QString& name) const;
    // Whether name here is a regular file (never a link).
    bool hasFile(const QString& name) const;
    // The regular files here (no link, no folder, no hidden file unless
    // hidden), by name.
    QStringList files(bool hidden = false) const;
    // Every name here, hidden ones included, "." and ".." aside.
    QStringList entries() const;
    // name, a regular file of this folder (no link), opened for reading;
    // null otherwise.
    std::unique_ptr<QFile> openFile(const QString& name) const;
    // Deletes the file name of this folder (a link itself, never where it
    // leads). Returns whether it is gone.
    bool remove(const QString& name) const;
    // Moves name of from to name of this folder, replacing a file there in
    // one step.
    bool renameFrom(const HeldFolder& from, const QString& name, const QString& toName) const;

    int fd() const;
    // What stands here under name (a link itself, never where it leads)
    // into info; false when nothing does.
    bool lookAt(const QString& name, struct ::stat& info) const;
    // name made new here for writing (a file or link there by that name
    // fails it: never written through); its descriptor (close-on-exec,
    // the caller's to close), or -1.
    int createFile(const QString& name) const;

    // from, read from its start, written as the file name (one part) of
    // this folder: whole into a new file beside it, then renamed over it,
    // so that a stop half-way keeps the file that was there; a link there
    // is replaced, never followed. error, when given, gets the French
    // reason of a failure, naming the file under path().
    bool copyIn(QIODevice& from, const QString& name, QString* error = nullptr) const;
    // bytes written as the file name (one part) of this folder the same
    // way (platform::WriteFileWhole): beforeReplacing is called once every
    // byte is on the disk, just before the new file takes the place of the
    // one there. error, when given, gets the French reason of a failure,
    // naming the file under place() (shownAs names it as the author knows it).
    bool writeWhole(const QString& name, const QByteArray& bytes,
                    const std::function<void()>& beforeReplacing, QString* error = nullptr) const;
    // The size of name here, a regular file (never a link); -1 otherwise.
    qint64 sizeOf(const QString& name) const;
    // The file here that is name under any letter case, name itself first
    // (projects carried over from a case-blind system); "" when none.
    QString fileAnyCase(const QString& name) const;

    // Open for a folder that may not exist yet: each missing part made in
    // turn from the part held above it, never through a link.
    static HeldFolder OpenMade(const QString& folder);

    // A folder already held as the descriptor fd (a folder the program just
    // made there), held anew from a copy of it; path as for path().
    static HeldFolder Of(int fd, const QString& path);
    // Removes the subfolder name with all it holds, each part reached
    // through the one above it, never through a link (a link inside is
    // removed itself). Returns whether it is gone.
    bool removeFolder(const QString& name) const;

private:
    std::shared_ptr<Descriptor> m_fd;
    QString m_path;
    int m_error = 0;
};

// Why nothing was listed nor written in path, a folder of a project's
// working folder that is a link or a file rather than a folder of its own.
QString NotARealFolderText(const QString& path);

// Why a folder could not be opened (or made), for a sentence after
// "n'a pas pu être ouvert\u00A0: ": error is the errno of its opening
// (HeldFolder::error; 0 when unknown), told as it stands now, or as it stood
// then (at the project's opening) when past.
QString UnopenedFolderReason(int error, bool past = false);

} // namespace vellumo::shell
