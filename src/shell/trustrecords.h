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
// Each thread has its own connection (the SQL module allows no sharing). A
// damaged store is moved aside under a dated name and a new one made; a
// store that cannot be opened or written gives way to one in memory for the
// rest of the session, holding what the file still lets read. Either way
// the author is told once, from the window's thread. A store that is
// nowhere records nothing and finds nothing: the project is then asked
// about as a stranger, never trusted more.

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

// A copy this program made, as recorded: its source's real path and the
// size, modification time (ms) and SHA-256 (hex) the copy had then.
struct RecordedCopy {
    QString source;
    qint64 size = -1;
    qint64 modified = -1;
    QByteArray digest;
};

namespace TrustRecords {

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

// Drops the records of project files, folders, chosen files, copies and
// sources that no longer exist, looking at no more than about budget
// paths (those looked at longest ago first), so that a start-up never waits
// on a large store; then, past maxProjects project files, the records of
// those unused longest. Returns how many records were dropped.
int prune(int budget = 2000, int maxProjects = 20000);

// Closes this thread's connection (a test reopening the store).
void close();

} // namespace TrustRecords

// The settings groups older versions kept these records in, keyed on
// folders a project file names: removed from the settings file at the first
// start, as they cannot say which project file a decision was made for.
// Returns whether any was there.
bool RemoveFormerTrustGroups();

} // namespace vellumo::shell
