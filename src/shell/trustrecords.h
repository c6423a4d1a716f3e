#pragma once
// What the author decided for each project file, in a store of the user's
// own (an SQLite file in the user's data folder, never a file a project can
// name or write): the working folder the author gave a project elsewhere
// than its file, the files chosen with a dialog, and the copies this
// program made with their sources. Every record is keyed on the real path
// of one project file: a project file at another real path gets nothing of
// it, whatever folders it names. Lookups and additions go through indexes,
// so they cost the same with a hundred thousand records as with ten.
//
// What was decided holds only for the very file it was decided for: the
// records of a project file carry what identifies the file as this program
// last saved or accepted it (its size and digest), and a file at that path
// that is not that one (copied or unzipped over it, changed by another
// program) inherits nothing.
//
// Each thread has its own connection (the SQL module allows no sharing). A
// damaged store, an empty file in its place, an SQLite file of another
// form (another program's tables beside them or not), or a link (never
// followed), is moved aside under a dated name no other file has and a new
// one made, holding what could still be read of it (nothing through a
// link); a store a start made and could not fill (a full disk) is removed,
// never left empty for a later start to tell of; programs starting together
// take turns at it, so that it is set aside once and none loses what it
// records in the new one. A store that cannot be opened or written,
// or that refuses a write later in the session (disk full, another program
// holding it past a short wait), gives way to one in memory for the rest of
// the session, holding what the file still lets read and the decision being
// written. A store of a newer version is never written nor read: the
// session goes on in memory beside it. Either way the author is told once,
// from the window's thread, with the cause. A store that is nowhere records
// nothing and finds nothing: the project is then asked about as a stranger,
// never trusted more.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo::shell {

// Where the store lies: <user data folder>/Vellumo/decisions.sqlite.
QString TrustRecordsPath();

// The real path a project file's records are kept under: links and ".."
// resolved by the system; for a file not written yet, its folder's real
// path and its name. "" when not even its folder exists, or for a folder.
QString ProjectFileKey(const QString& projectFile);

// What identifies a project file as this program last saved or accepted
// it: its size and its SHA-256 (hex). Empty for a file that cannot be read,
// which no record is ever made for.
struct FileIdentity {
    qint64 size = -1;
    QByteArray digest;
    bool isValid() const { return size >= 0 && !digest.isEmpty(); }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file at path as it is now.
FileIdentity IdentifyFile(const QString& path);
// The identity a file holding bytes has once written.
FileIdentity IdentifyBytes(const QByteArray& bytes);

// What a save under a new name records for the project file it writes,
// beside its identity: what was recorded for its former file (from, "" for
// none), its working folder (a real path, "" for none) and the files chosen
// (real paths).
struct CarriedRecords {
    QString from;
    QString workFolder;
    QStringList chosen;
};

// A copy this program made, as recorded: its source's real path and the
// size, modification time (ms) and SHA-256 (hex) the copy had then.
struct RecordedCopy {
    QString source;
    qint64 size = -1;
    qint64 modified = -1;
    QByteArray digest;
};

namespace TrustRecords {

// Whether key's records were made for the very file identified so: the
// file as this program last saved or accepted it, or one it was about to
// write there (expect). An opening that began reading the file at readAt
// (ms since the epoch) also finds its own a file of the author's that a
// save replaced since: it read the author's file, whoever saves now.
bool madeFor(const QString& key, const FileIdentity& file, qint64 readAt = -1);
// This program is about to write file at key (a save, a restore): from now
// on key's records hold for it as well as for the file there now, so that a
// stop before, during or after the replacing leaves the author's own file
// at key, whichever it is. Unless keep, what was recorded for another file
// at key is forgotten first. carried is recorded in the same write.
bool expect(const QString& key, const FileIdentity& file, bool keep, const CarriedRecords& carried = {});
// The author accepted file, at key, as the project's file (a decision made
// for it), or this program wrote it there: what is recorded for key from
// now on is for that file. The files expected there stay the author's a
// while (another program's save may have put one in place after this
// one), those of writes stopped long ago are forgotten, and the file owned
// until now is replaced (see madeFor). Unless keep, what was recorded for
// another file at key is forgotten first. carried is recorded in the same
// write: no stop leaves the file with part of it.
bool own(const QString& key, const FileIdentity& file, bool keep, const CarriedRecords& carried = {});

// Records folder (a real path) as key's working folder.
bool addWorkFolder(const QString& key, const QString& folder);
bool hasWorkFolder(const QString& key, const QString& folder);
// Records files (real paths) as chosen for key, in one transaction.
bool addChosenFiles(const QString& key, const QStringList& files);
QStringList chosenFiles(const QString& key);
// Records (or replaces) copy (a real path) as made for key.
bool addCopy(const QString& key, const QString& copy, const RecordedCopy& made);
std::optional<RecordedCopy> copy(const QString& key, const QString& copy);
// Gives to key everything recorded for from (a project saved under a new
// name by its author).
bool copyAll(const QString& from, const QString& key);
// Notes that key's project was opened now: when records must ever be
// dropped, those of the projects unused longest go first.
void touch(const QString& key);

// What the store keeps at most: the projects opened in the last two years,
// and of those no more than the most recently used.
constexpr int kMaxProjects = 20000;
constexpr qint64 kForgottenAfterMs = 2LL * 365 * 24 * 3600 * 1000;

// Forgets the projects not opened for unusedFor (ms), and past maxProjects
// those unused longest, never because a file is absent now (a USB stick, a
// network folder). Runs in short steps, each its own write, and lets a
// waiting write of another thread go first, so that none waits more than a
// step. Returns how many projects were forgotten; -1 when the store refused,
// which the author is told once.
int prune(int maxProjects = kMaxProjects, qint64 unusedFor = kForgottenAfterMs);
// Runs prune once a session for the store on a thread of its own, at low
// priority: an opening never waits for it.
void pruneInBackground();
// Stops the pruning started by pruneInBackground at its next step, and
// waits for it (tests).
void stopPruning();

// Closes this thread's connection (a test reopening the store).
void close();

} // namespace TrustRecords

// The settings groups older versions kept these records in, keyed on
// folders a project file names: removed from the settings file at the first
// start, as they cannot say which project file a decision was made for.
// Returns whether any was there.
bool RemoveFormerTrustGroups();

} // namespace vellumo::shell
