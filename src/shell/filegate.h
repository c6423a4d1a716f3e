#pragma once
// What a project may read. A project file can come from anyone and can name
// any file of this computer, so trust never rests on a name it holds: it
// rests on the real folder that holds the project file, on what the author
// decided in this program for that very project file (its working folder,
// the files chosen with a dialog, the copies made: see trustrecords.h) and
// on the author's "Oui". Every reader (opening, verification, parameters,
// working-folder move, page generation of both modules, backups and
// restore) asks the one ProjectFileGate of its project.
//
// A gate is closed until it is told whose it is: a gate made and never
// begun, or begun with a project file whose folder cannot be found, allows
// nothing at all (nothing read, listed, shown, copied, archived, published
// or written, and no question asked). Loading a project file begins its
// project's gate with that file, so whatever reads a loaded project gets
// the gate of that file without asking for it; only a project emptied for
// a new start in this program (beginNew) trusts what its author does.
//
// Readers get opened files and held folders, never names nor yes/no
// answers about names: open() judges the real place a name leads to and
// opens that very place itself, and the reader reads the open file (or, for
// a player that only takes a name, OpenedFileName of it). What a reader
// tells the author (missing, refused, a link) is why that very opening gave
// no file, so nothing can be swapped in between.

#include "shell/heldfolder.h"
#include "shell/trustrecords.h"

#include <QFile>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vellumo::shell {

class HeldChoice;

// The place the system would open for name: a relative name read against
// base (the current folder when base is empty), links and ".." taken one
// part at a time in the order the system takes them, so that "L/.." is the
// folder above where L leads, never the folder holding L. A part that does
// not exist is kept as named. "" for an empty name or a loop of links.
QString RealPlace(const QString& name, const QString& base = {});
// A path as a project file names it, made absolute against projectFolder,
// the folder of the project file, never against the current folder. The
// name is not cleaned: its links and ".." are the system's to resolve. A
// name of another system ("C:\...") stays as it is.
QString ProjectNamedPath(const QString& name, const QString& projectFolder);

// "The working folder of this project is not the project file's folder nor
// one chosen here": why nothing is written there (full backup, cut-out, restore).
QString ForeignWorkFolderText(const QString& workFolder);
// Why nothing is read nor written in a working folder of the project's own
// that could be neither opened nor made: error, the errno of its opening
// (HeldFolder::error; 0 when unknown), says what stands in its way.
QString UnheldWorkFolderText(const QString& workFolder, int error = 0);

// What a refused write into a working folder that is not the project's own
// would have put there.
enum class WorkFolderWrite {
    ChosenPicture, // a picture chosen with a dialog
    ChosenFile,    // any other file chosen with a dialog
    MadePicture,   // a picture this program makes (a plain or gradient background)
};
// ForeignWorkFolderText, then what was not done there.
QString ForeignWorkFolderWriteText(const QString& workFolder, WorkFolderWrite what);
// The files of the former working folder oldFolder a move did not carry
// over, by name; foreign when that folder was not the project's own.
QString NotCarriedOverText(const QString& oldFolder, const QStringList& names, bool foreign);

// A file a project names, as its gate opened it: readers read this open
// file (from its start), never the name again, so nothing can change
// between the judging and the reading. Null when the gate refused it or it
// could not be opened as the regular file judged.
using OpenedFile = std::unique_ptr<QFile>;
// The open file under the name the system gives it ("/proc/self/fd/N"), for
// the few readers that only take a name (the media players, the
// converter): opening that name reaches this very file, whatever its own
// name leads to now. Valid while file stays open.
QString OpenedFileName(const QFile& file);

// A copy an opening wants to make: the source a project names and the file
// name it gets in the working folder.
struct WantedCopy {
    QString source;
    QString name;
};

struct PageLeftOff;

// Why ProjectFileGate::open handed out no file.
enum class Unopened {
    None,     // it did
    Missing,  // nothing of that name (or a closed gate's every file)
    Refused,  // not the project's own where it leads, or refused by the author
    Link,     // a link: never read through, whatever it leads to
    NotAFile, // a folder, a pipe, a device, or a file that could not be opened
};

// A project file as an opening reads it: its real place judged once, its
// folder held open from there without following a link, and its bytes
// read from the file opened in that folder (no link). The loader parses
// these bytes, and the gate begun with them judges from the folder held
// and matches the records to the digest of these very bytes: nothing is
// read by the file's name a second time.
struct JudgedProjectFile {
    QString key;       // the real path of the file (ProjectFileKey)
    HeldFolder folder; // its folder, held
    QByteArray bytes;  // what was read
    bool read = false; // whether the file could be opened and read
    // Larger than any project file (kMaxProjectFileBytes): opened, never
    // read; the loader refuses it with ProjectFileTooLargeText.
    bool tooLarge = false;
    qint64 readAt = -1; // when the reading began (ms since the epoch)
};
JudgedProjectFile ReadJudgedProjectFile(const QString& path);

class ProjectFileGate {
public:
    // Closed: allows nothing until begun.
    ProjectFileGate() = default;
    // A new opening of the project whose working folder is workFolder and
    // whose file is projectFile: earlier answers are forgotten, and what the
    // author decided for that very file (its real path, and the file as this
    // program last saved or accepted it) is trusted; a file that is not that
    // one inherits nothing. Without a project file whose folder exists the
    // gate is closed. Starts the pruning of the record store once a session,
    // in the background.
    void begin(const QString& workFolder, const QString& projectFile);
    // The same for the project file an opening read: its folder as held
    // then, and its identity the digest of the bytes read.
    void begin(const QString& workFolder, const JudgedProjectFile& projectFile);
    // A project started empty in this program, with no file yet: what its
    // author does here is trusted, before and after its first save.
    void beginNew();
    // Whether the gate was begun for a project file or a new project.
    bool isOpen() const { return m_state != State::Closed; }
    // The author confirmed folder as the working folder (a move, a dialog):
    // recorded for the project file, or at its first save.
    void confirmWorkFolder(const QString& folder);
    // The author chose path with a dialog of this program: it is the
    // project's own from now on, and at every later opening of its file.
    void choose(const QString& path);
    // The same for a file held since the author chose it: recorded where
    // its name led at the choice, never judged by the name again; nothing
    // for a choice not held, or still waiting for her "Oui".
    void choose(const HeldChoice& choice);
    // The project is about to be saved to projectFile as a file identified
    // so: what the author decided is recorded for that file before it
    // replaces the one there, which keeps what it had until saved, so that
    // a stop at any moment of the save leaves a file that is the author's.
    void saving(const QString& projectFile, const FileIdentity& written);
    // The project was saved to projectFile as the file identified so (the
    // bytes written, never what lies at that path now: another program may
    // have put its own there since): the records are for that file; a
    // project made here, or saved under a new name, has what the author
    // decided for it recorded under that file (its working folder when its
    // own, the chosen files, and what was recorded for its former file when
    // that file was the one they were made for).
    void saved(const QString& projectFile, const FileIdentity& written);
    // The real path the project's decisions are recorded under ("" before
    // its first save).
    QString projectFileKey() const { return m_key; }
    // Whether what is recorded under that path was decided for the file as
    // opened or last saved (never for another file at that path).
    bool inheritsRecords() const { return m_inherits; }

    // Records copy as this program's copy of source for the project file,
    // when it is a file (no link) holding the source's bytes now; does
    // nothing otherwise, or before the project has a file.
    void recordCopy(const QString& source, const QString& copy) const;
    // source opened (open) when copy is a copy this program made of it for
    // this project file that still holds the bytes it was recorded with (no
    // link): the only file an opening brings up to date with its source.
    // Null otherwise.
    OpenedFile openToRefresh(const QString& source, const QString& copy) const;

    // Whether the working folder is the project's own: the project file's
    // folder or below it (even before it is made), or one the author chose
    // here. Nothing is made in a folder that is not.
    bool ownWorkFolder() const;
    // The working folder workFolder (the one the gate was begun or
    // confirmed with) held open since then, its real place judged once;
    // invalid when it is not the project's own. Every list, write, rename
    // and delete in it goes through what is held: a folder renamed or
    // replaced by a link since leads nowhere. One that could not be held
    // then (missing, or a file or a link on its way) is taken from the
    // folder held above it, one part at a time without following a link,
    // and made there when make; otherwise it stays invalid and nothing is
    // done in it: it is never opened by its name again. A new project's is
    // held where the author's choice leads.
    HeldFolder heldWorkFolder(const QString& workFolder, bool make = false) const;
    // The folder of the project file, held open since the opening, or since
    // the save under the name the author chose (a project made here).
    HeldFolder heldProjectFolder() const { return m_projectHeld; }
    // name ("bak", "html", "img", "media") of the held working folder,
    // opened from it without following a link, made first (with the
    // working folder) when make. A link or a file there is refused:
    // *refusal gets why (NotARealFolderText, or UnheldWorkFolderText when
    // the working folder itself cannot be held), told before anything is
    // listed or written.
    HeldFolder heldWorkSubfolder(const QString& workFolder, const QString& name, bool make,
                                 QString* refusal = nullptr) const;
    // The real folder that holds the project file ("" for a project made
    // here, or a closed gate).
    QString projectFolder() const { return m_project; }
    // folder held open when the project may list it: the folder of the
    // project file or one below it, or the working folder (and below) when
    // it is the project's own, opened from the folder the gate holds one
    // part at a time without following a link. Invalid for a folder a
    // project merely names: it is never listed, not even to find a file
    // under another letter case.
    HeldFolder listedFolder(const QString& folder) const;
    // The file path names opened (open) under the letter case it has in its
    // folder (projects carried over from a case-blind system), looked for
    // in listedFolder; elsewhere only the name as given. *found gets the
    // name found, the one opened ("" when none is there), *why why no file
    // was opened.
    OpenedFile openAnyCase(const QString& path, QString* found = nullptr, Unopened* why = nullptr) const;
    // name, a regular file of the working folder workFolder as held
    // (heldWorkFolder; in sub, one of its folders, or "" for its top), opened there without following a link
    // when it is the project's own there: by position, as its project
    // file, or as a file the author chose with a dialog. At the top of a
    // home or standard folder holding the project file, what lay there is
    // not. Null otherwise, *why telling why (Refused: not the project's;
    // NotAFile with errno 0 for a pipe or a device, never opened, or with
    // the system's reason when a file could not be opened or looked at).
    OpenedFile openInWorkFolder(const QString& workFolder, const QString& sub, const QString& name,
                                Unopened* why = nullptr) const;
    // Keeps the wanted copies whose source is outside and not answered yet,
    // and asks about them once, listing them by the names the project gives
    // ("Non" by default); on "Non" tells which of them stay missing or
    // unread, listed as the question listed them, and nothing else.
    // Returns whether it asked. A file lying, where its name leads, in
    // unread (a folder the author said "Non" to) is left out: nothing of it
    // is asked about.
    bool ask(const std::vector<WantedCopy>& wanted, const QRect& caller, const QString& unread = {});
    // Where nothing can be copied (a working folder the author did not
    // take), the wanted copies whose source is outside and not answered yet
    // are not asked about: they are told by the names the project gives
    // them, as the note after "Non" tells them, and none of them is read;
    // what lies in unread is left out, as ask leaves it. Returns whether it
    // told.
    bool tellUnread(const std::vector<WantedCopy>& wanted, const QRect& caller, const QString& unread = {});
    // The only way a reader gets at a file the project names: path opened
    // for reading when it may be read (the project's own file, one the
    // author chose or accepted; never a refused one, never a link). The
    // gate judges the real place the name leads to, opens that place itself
    // folder by folder without following a link anywhere (so the folders
    // are those judged and the last part is no link), and keeps it only
    // when it is a regular file, the very one judged (device and inode).
    // Null otherwise, *why then telling why. A path that is not the
    // project's own is Refused whether or not anything is there: a refusal
    // never says whether a file outside exists.
    OpenedFile open(const QString& path, Unopened* why = nullptr) const;
    // The file the author answered "Oui" for, opened where source leads
    // (the question named where a link leads); null for any other.
    OpenedFile openAccepted(const QString& source) const;
    // What "Oui" promised: once the opening has copied an accepted source
    // to copy, the project names the copy instead of the file outside, so
    // that its next save and opening need nothing from outside. Only a copy
    // that holds the source's bytes is named (a file of that name already
    // there is never taken for it): both are read as opened, the source
    // where the gate judged it, the copy in its folder as held. Returns
    // whether source changed.
    bool nameCopy(QString& source, const QString& copy) const;
    // Tells, by name, the files missing from the working folder that a page
    // is made without; a name already told since the opening (in the note
    // after "Non", or by an earlier page) is not told again.
    void tellMissing(const QStringList& names, const QRect& caller);
    // The same for files of the working folder that are links: a page never
    // reads through one, so it is made without them.
    void tellLinked(const QStringList& names, const QRect& caller);
    // Both lists of what a page was made without (tellMissing, tellLinked).
    void tellLeftOff(const PageLeftOff& left, const QRect& caller);
    // A page is made for its reference picture: without it the page shows
    // nothing to point at, so no page is made at all rather than one with a
    // broken picture. When path, the reference picture's file in the working
    // folder named name, is missing or may not be read (a link, or refused),
    // tells the author by name why no page is made, every time a page is
    // asked for, and returns that text; "" when the page may be made. A
    // missing one is also named by source, the file it is made from (when
    // that is not path itself), as the opening's question named it. One
    // that is not a whole picture (CheckPictureFile of the file opened) is
    // refused the same way.
    QString refusePageWithoutReference(const QString& path, const QString& name, const QRect& caller,
                                       const QString& source = {}) const;
    // A working folder elsewhere than the project file, existing, and never
    // chosen for this project file (a project of the author's saved by an
    // older version, whose records could not say which project file they
    // were for; or a received one): asks once whether it is this project's
    // working folder ("Non" by default), and records it on "Oui". Returns
    // whether it asked. The caller may then offer the project file's folder.
    bool askToUseWorkFolder(const QRect& caller);
    // The question asked before the folder of the project file,
    // projectFolder, takes the place of the working folder: moveQuestion
    // (the module's own, about pictures not found) when the pictures lie
    // beside the project file and the working folder is the project's own
    // or does not stand as a folder; ForeignWorkFolderQuestion otherwise,
    // which says whether it stands ("n'existe pas sur cet ordinateur"). The
    // project's own folder is judged as held (or taken from the folder held
    // above it), any other once where its name leads, never opened nor
    // listed; only the question leaves the gate.
    QString workFolderMoveQuestion(const QString& projectFolder, bool picturesBeside,
                                   const QString& moveQuestion) const;
    // Nothing of a page is written in a working folder that is not the
    // project's own: tells the author why (ForeignWorkFolderPageText), and
    // where the module's working folder is chosen, and returns that text;
    // "" when the folder is the project's own.
    QString refusePageInForeignWorkFolder(const QString& workFolder, const QString& whereChosen,
                                          const QRect& caller) const;

    // Every write into the working folder asks first: nothing is written in
    // one that is not the project's own. There, tells the author why and
    // what was not done (ForeignWorkFolderWriteText) and returns false.
    // An empty workFolder is the caller's to refuse.
    bool mayWriteInWorkFolder(const QString& workFolder, WorkFolderWrite what, const QRect& caller) const;
    // The same decision for a caller that tells through a service of its
    // own: the text to tell, empty when the write may go ahead.
    QString workFolderWriteRefusal(const QString& workFolder, WorkFolderWrite what) const;
    // A working-folder move carries a file of the former folder over only
    // when it is allowed (judged where a link leads): a received project
    // cannot have the teacher's files carried into a folder of the author's.
    // Tells, by name, the files of oldFolder a move left behind.
    void tellNotCarriedOver(const QString& oldFolder, const QStringList& names, const QRect& caller) const;
    // Whether place, a real place, lies in the folders an opened project
    // file holds by position (its folder, or only its img, media, bak and
    // html where it lies among the author's own files): what came with a
    // received project. Never for a project made here nor a closed gate.
    bool holdsByPosition(const QString& place) const;
    // Whether the project is one received: a project file opened that this
    // program had not saved nor accepted as the author's when it was opened
    // (nothing she decided was recorded for that very file). Never a
    // project made here, nor a closed gate. A file chosen in a received
    // project's folder that leads out of it through a link is asked about
    // (HeldChoice::needsQuestion); in her own project it is not.
    bool receivedProject() const { return m_state == State::Opened && m_received; }
    // After the author moved the project's working folder from oldFolder to
    // newFolder: source, a file the project names in the former folder, is
    // named at its place in the new one (under the letter case it has there,
    // when it is there and may be read). Only a file the gate opens as the
    // project's own stays named in the former folder; any other is never
    // looked at, so what a save then writes into the project file is the
    // same whether a file of the author's lies at that name or not. Returns
    // whether source changed.
    bool followMovedFolder(QString& source, const QString& oldFolder, const QString& newFolder) const;

private:
    enum class State { Closed, New, Opened };
    // choose, for the real place chosen.
    void chooseAt(const QString& canonical);
    // Whether path may be read now: a missing file, the project's own file,
    // one the author chose or accepted; never a refused one.
    bool allowed(const QString& path) const;
    // Whether folder may be listed (listedFolder).
    bool mayList(const QString& folder) const;
    bool ownFile(const QString& path) const;
    // The same for a real place, which need not exist.
    bool ownPlace(const QString& place) const;
    // Whether source is an existing file that is not the project's own.
    bool outside(const QString& source) const;
    // Whether the author answered "Oui" for source.
    bool accepted(const QString& source) const;
    bool recordedCopy(const QString& source, const QString& copy) const;
    // Whether the working folder stands as a folder (workFolderMoveQuestion).
    bool workFolderStands() const;
    bool ownInWorkFolder(const QString& sub, const QString& name) const;
    // Holds the working folder at m_workPlace, or the folder above it it
    // will be taken from when first needed.
    void holdWorkPlace();
    // Makes the records of the project file this session's before a
    // decision is recorded: those made for another file at its path are
    // forgotten. False before the project has a file.
    bool own() const;
    // What a save under the new path key records beside its identity.
    CarriedRecords carriedTo(const QString& key) const;
    void tellOnce(const QStringList& names, QString (*text)(const QStringList&), const QRect& caller);
    State m_state = State::Closed;
    QString m_work, m_project;
    QString m_workPlace; // the working folder's real place ("" for a name of another system)
    QStringList m_projectRoots, m_workRoots; // what each folder gives the project by position
    mutable HeldFolder m_workHeld;           // that place, held since it was judged
    HeldFolder m_projectHeld;                // the project file's folder, held since the opening
    // Where a working folder that could not be held is taken from: the
    // folder held above it and the parts below that.
    HeldFolder m_workParent;
    QStringList m_workRest;
    QString m_key;                   // the project file's real path
    FileIdentity m_identity;         // the project file as opened or last saved
    mutable bool m_inherits = false; // the records under m_key are for that file
    bool m_received = false;         // m_inherits was false at the opening
    bool m_workOwn = true;
    QStringList m_accepted, m_refused, m_chosen;
    QSet<QString> m_rememberedChosen; // chosen at an earlier opening
    QStringList m_toldMissing;        // copy names
};

// While a page is made, every file it publishes from the working folder is
// read only when the gate of its project allows it (see PublishProjectFile).
class PublishingScope {
public:
    explicit PublishingScope(const ProjectFileGate& gate);
    ~PublishingScope();
    PublishingScope(const PublishingScope&) = delete;
    PublishingScope& operator=(const PublishingScope&) = delete;

private:
    const ProjectFileGate* m_former;
};
// path opened by the gate of the page being made (ProjectFileGate::open);
// null outside a scope.
OpenedFile OpenToPublish(const QString& path);

// The files of the working folder a page is made without, by name: the page
// holds no reference to any of them, and its gate tells each once.
struct PageLeftOff {
    QStringList missing; // not in the working folder
    QStringList linked;  // a link, or reached through one: never read
    // Notes name when path, a file of the working folder the page wanted,
    // is missing or may not be published (OpenToPublish gives none);
    // returns whether it noted it. A file that fails its content check is no business of this.
    bool note(const QString& path, const QString& name);
};

// Where path, named in the working folder oldFolder (perhaps a folder of
// another system, with its separators), lies once that folder became
// newFolder: the same place below newFolder; path itself when it does not
// lie in oldFolder.
QString MovedPath(const QString& path, const QString& oldFolder, const QString& newFolder);

// The question of ProjectFileGate::ask: the files outside the working
// folder and the folder of the project file, and those the project names in
// its working folder when that folder (foreignWorkFolder) is not its own.
// Copying is offered only into a working folder of the project's own,
// copyFolder, which the question names; in a folder that is not, the
// question says that no page can be made there.
QString OutsideSourcesQuestion(const QStringList& outside, const QString& foreignWorkFolder = {},
                               const QStringList& inForeignWorkFolder = {}, const QString& copyFolder = {});
// The note after "Non": the files that stay missing, not copied, and those
// left unread where they are, each as the question listed it.
QString OutsideSourcesRefusedText(const QStringList& names, const QStringList& unread = {});
// The note of ProjectFileGate::tellMissing.
QString MissingFromPageText(const QStringList& names);
// Why no page is made in a working folder that is not the project's own;
// whereChosen says where the author chooses another ("dans les Paramètres
// (onglet Projet)").
QString ForeignWorkFolderPageText(const QString& workFolder, const QString& whereChosen);
// The note of ProjectFileGate::tellLinked.
QString LinkedFromPageText(const QStringList& names);
// Why no page is made without its reference picture name (missing from the
// working folder, or a link there); source, when given, is the file it is
// made from, as the project names it.
QString NoReferencePictureText(const QString& name, bool linked, const QString& source = {});
struct PictureCheck;
// Why no page is made from a reference picture name that cannot be read
// whole (empty, cut short, damaged, or too large: check says which).
QString UnreadReferencePictureText(const QString& name, const PictureCheck& check);
// The question of ProjectFileGate::askToUseWorkFolder.
QString UseWorkFolderQuestion(const QString& workFolder, const QString& projectFile);
// The question asked when a project names a working folder that is not its
// own (missing here, or elsewhere than its file and never chosen here).
QString ForeignWorkFolderQuestion(const QString& workFolder, const QString& projectFolder, bool exists);

} // namespace vellumo::shell
