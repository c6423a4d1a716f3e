#include "shell/trustrecords.h"

#include "platform/filewrite.h"
#include "platform/inifile.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vellumo::shell {

namespace {

// ExpectedKind: a file this program was about to write at the project's
// path (its digest as path, its size, when it was expected as modified).
// ReplacedKind: a file of the project's that another took the place of
// (the same, when it was replaced as modified): still the author's for an
// opening that read it before then.
enum Kind { WorkFolderKind = 1, ChosenFileKind = 2, CopyKind = 3, ExpectedKind = 4, ReplacedKind = 5 };

// How long a file expected at a project's path stays its own beside the
// one owned there: a save of another program may have put it in place
// after the one owned, and a write that never ended (no own() followed)
// leaves it too. Past that the next own() of the project takes it as
// replaced. Long enough for any save still under way.
constexpr qint64 kExpectedForMs = 10LL * 60 * 1000;

constexpr int kSchemaVersion = 2;

// How long one step of the pruning holds the store: a write of the window
// waits at most that long.
constexpr qint64 kPruneStepMs = 3;

// One table of project files (their last use, and what identifies the file
// the records were made for) and one of records, keyed by project, kind and
// path: every lookup is a walk down its primary key.
const char* const kProjectsTable =
    "CREATE TABLE IF NOT EXISTS projects(id INTEGER PRIMARY KEY, file TEXT NOT NULL UNIQUE, "
    "used INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT -1, digest TEXT NOT NULL DEFAULT '')";
const char* const kSchema[] = {
    kProjectsTable,
    "CREATE INDEX IF NOT EXISTS projects_used ON projects(used)",
    "CREATE TABLE IF NOT EXISTS records(project INTEGER NOT NULL, kind INTEGER NOT NULL, path TEXT NOT NULL, "
    "source TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT -1, modified INTEGER NOT NULL DEFAULT "
    "-1, digest TEXT NOT NULL DEFAULT '', PRIMARY KEY(project, kind, path)) WITHOUT ROWID",
};
// The columns each table has in this form, and in the first one.
const QStringList kProjectsColumns{"id", "file", "used", "size", "digest"};
const QStringList kFirstProjectsColumns{"id", "file", "used", "checked"};
const QStringList kRecordsColumns{"project", "kind", "path", "source", "size", "modified", "digest"};

// The first form knew nothing of which file its records were made for: its
// projects are kept with no identity, so that no file inherits them until
// the author accepts it again (their working folder is asked once).
const char* const kFromFirstForm[] = {
    "DROP INDEX IF EXISTS projects_checked",
    "ALTER TABLE projects RENAME TO projects_first",
    kProjectsTable,
    "INSERT INTO projects(id, file, used) SELECT id, file, used FROM projects_first",
    "DROP TABLE projects_first",
    "CREATE INDEX IF NOT EXISTS projects_used ON projects(used)",
};

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString connectionName() {
    return QStringLiteral("vellumo-records-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
}

bool onWindowThread() {
    return !QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The error of this thread's last statement that failed: what a refused
// write is told by.
thread_local QSqlError lastFailure;

bool failed(const QSqlQuery& query) {
    lastFailure = query.lastError();
    return false;
}

bool run(QSqlDatabase& db, const char* statement) {
    QSqlQuery query(db);
    return query.exec(QString::fromLatin1(statement)) || failed(query);
}

// Runs statement with values bound in order: the query holds its rows, and
// isActive() tells whether it ran.
QSqlQuery execute(const QSqlDatabase& db, const char* statement, const QVariantList& values = {}) {
    QSqlQuery query(db);
    if (query.prepare(QString::fromLatin1(statement))) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) failed(query);
    } else {
        failed(query);
    }
    return query;
}

// What went wrong with the store, as the author is told it.
enum class Fault {
    None,
    Damaged,    // not an SQLite file, or a damaged one
    Empty,      // a file of no bytes where the store was
    OtherForm,  // an SQLite file whose tables are not this program's
    Link,       // a link where the store should be: never followed
    Newer,      // written by a newer version of this program
    Busy,       // held by another program past the wait
    Full,       // the disk is full
    Unwritable, // anything else that refuses a write
};

Fault faultOf(const QSqlError& error) {
    switch (error.nativeErrorCode().toInt() & 0xFF) {
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Fault::Damaged;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Fault::Busy;
    case 13: // SQLITE_FULL
        return Fault::Full;
    default:
        return Fault::Unwritable;
    }
}

QStringList columnsOf(QSqlDatabase& db, const char* table) {
    QStringList columns;
    for (QSqlQuery info = execute(db, table); info.next();)
        columns << info.value(1).toString();
    return columns;
}

// Makes the tables of this form, or brings a store of the first form to
// it. A store of a newer version, or whose tables are not this program's,
// is left as it is.
Fault makeSchema(QSqlDatabase& db) {
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        return faultOf(version.lastError());
    const int found = version.value(0).toInt();
    version.finish();
    if (found > kSchemaVersion) return Fault::Newer;
    const QStringList projects = columnsOf(db, "PRAGMA table_info(projects)");
    const QStringList records = columnsOf(db, "PRAGMA table_info(records)");
    // Another program's file: its tables are never added to.
    QSqlQuery others(db);
    if (!others.exec(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE name NOT IN "
            "('projects', 'records', 'projects_used', 'projects_checked') AND name NOT LIKE 'sqlite_%'")) ||
        !others.next())
        return faultOf(others.lastError());
    const bool foreign = others.value(0).toLongLong() > 0;
    others.finish();
    if (foreign) return Fault::OtherForm;
    const bool first = found == 1 && projects == kFirstProjectsColumns;
    if (found == kSchemaVersion || (found == 1 && !first) || (found == 0 && !projects.isEmpty()) ||
        (found == 0 && !records.isEmpty()))
        return projects == kProjectsColumns && records == kRecordsColumns ? Fault::None : Fault::OtherForm;
    if (first && records != kRecordsColumns) return Fault::OtherForm;
    if (!run(db, "BEGIN IMMEDIATE")) return faultOf(lastFailure);
    QSqlQuery statement(db);
    bool ok = true;
    const auto take = [&](const char* text) { ok = ok && statement.exec(QString::fromLatin1(text)); };
    if (first)
        for (const char* text : kFromFirstForm)
            take(text);
    for (const char* text : kSchema)
        take(text);
    take("PRAGMA user_version = 2");
    take("COMMIT");
    if (ok) return Fault::None;
    const Fault fault = faultOf(statement.lastError());
    run(db, "ROLLBACK");
    return fault;
}

// What became of the store at its path: opened there, or, when it cannot
// be opened or written, a stand-in in memory for the rest of the session
// (shared by the threads), and what the author is to be told of it, once.
struct StoreState {
    QString path;
    QString memory;
    QString untold;
    bool told = false;
    bool pruneTold = false;
};

QMutex& stateMutex() {
    static QMutex mutex;
    return mutex;
}

StoreState& state() {
    static StoreState s;
    return s;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// What the store is for, in the author's words.
QString whatItKeeps() {
    return QStringLiteral("les choix faits pour vos projets (dossier de travail, fichiers choisis)");
}

// How long the choices last without a store, and what comes after.
QString sessionOnly(bool inMemory) {
    return inMemory
               ? QStringLiteral("Ils valent jusqu'à la fermeture de ") + kProgramTitle +
                     QStringLiteral("\u00A0; ils vous seront ensuite demandés de nouveau.")
               : QStringLiteral("Ils vous seront demandés de nouveau à chaque ouverture de vos projets.");
}

// Why the store's file cannot be written, after its name.
QString whyNotWritten(Fault fault) {
    switch (fault) {
    case Fault::Full:
        return QStringLiteral("ne peut pas être écrit.\r\n") + platform::kDiskFullSentence;
    case Fault::Busy:
        return QStringLiteral("est utilisé par un autre programme.");
    case Fault::Newer:
        return QStringLiteral("a été écrit par une version plus récente de ") + kProgramTitle +
               QStringLiteral("\u00A0: il est laissé tel quel.");
    default:
        return QStringLiteral("ne peut pas être écrit.");
    }
}

QString unwritableText(const QString& path, Fault fault, bool inMemory) {
    return kProgramTitle + QStringLiteral(" ne peut pas retenir ") + whatItKeeps() +
           QStringLiteral(", car le fichier\u00A0:\r\n") + shown(path) + QStringLiteral("\r\n") +
           whyNotWritten(fault) + QStringLiteral("\r\n") + sessionOnly(inMemory);
}

QString damagedText(const QString& path, Fault fault) {
    return QStringLiteral("Le fichier où ") + kProgramTitle + QStringLiteral(" retient ") + whatItKeeps() +
           QStringLiteral("\u00A0:\r\n") + shown(path) +
           (fault == Fault::OtherForm ? QStringLiteral("\r\nn'a pas la forme de ce fichier.\r\n")
            : fault == Fault::Empty   ? QStringLiteral("\r\nest vide.\r\n")
            : fault == Fault::Link    ? QStringLiteral("\r\nest un lien vers un autre fichier.\r\n")
                                      : QStringLiteral("\r\nest endommagé.\r\n"));
}

// kept: whether any choice could be read from the file set aside. A file
// of no bytes may never have held a choice (a first start stopped right
// after making it leaves one): it is not said to have lost any.
QString movedAsideText(const QString& path, const QString& aside, Fault fault, bool kept) {
    return damagedText(path, fault) + QStringLiteral("Il a été mis de côté sous le nom\u00A0:\r\n") +
           shown(aside) + QStringLiteral("\r\net un nouveau fichier le remplace. ") +
           (kept ? QStringLiteral("Les choix qui ont pu y être lus sont gardés\u00A0; les autres vous seront "
                                  "demandés de nouveau.")
            : fault == Fault::Empty
                ? QStringLiteral("Il ne contenait aucun choix\u00A0: si vous en aviez fait, ils vous seront "
                                 "demandés de nouveau.")
                : QStringLiteral("Les choix faits jusqu'ici vous seront demandés de nouveau."));
}

QString leftAsItIsText(const QString& path, Fault fault, bool inMemory) {
    return damagedText(path, fault) +
           QStringLiteral("Il ne peut pas être mis de côté\u00A0: il est laissé tel quel, et ") +
           kProgramTitle + QStringLiteral(" ne peut pas retenir vos nouveaux choix.\r\n") +
           sessionOnly(inMemory);
}

QString pruneFailedText(const QString& path, Fault fault) {
    return kProgramTitle +
           QStringLiteral(" n'a pas pu oublier les choix faits pour les projets que vous "
                          "n'ouvrez plus, car le fichier\u00A0:\r\n") +
           shown(path) + QStringLiteral("\r\n") + whyNotWritten(fault) + QStringLiteral("\r\n") +
           kProgramTitle + QStringLiteral(" essaiera de nouveau au prochain démarrage.");
}

// How long a write waits for another program holding the store: on the
// window's thread only a moment, so that no start waits on it; elsewhere
// long enough for a converter's write to end.
int busyWait() {
    return onWindowThread() ? 500 : 5000;
}

// Opens the store at name as connection, and makes it ready: the schema
// there, the tables readable, and (for a file) a write possible, so that a
// store found unusable is found so now rather than at a decision.
Fault openStore(const QString& connection, const QString& name, bool uri) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(name);
    // Another instance (the converter) may hold the store a moment.
    // Names given as URIs are understood (a file taken over read-only).
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(busyWait()));
    if (!db.open()) return faultOf(db.lastError());
    QSqlQuery check(db);
    Fault fault = Fault::None;
    // A file that is no store at all fails at its first read.
    if (!check.exec(QStringLiteral("PRAGMA schema_version"))) fault = faultOf(check.lastError());
    check.finish();
    // Only a store of this form is changed in any way. Write-ahead log: a
    // crash or a cut power never leaves the store half written, and a commit
    // costs no whole-file sync.
    if (fault == Fault::None) fault = makeSchema(db);
    if (fault == Fault::None && !uri) {
        run(db, "PRAGMA journal_mode = WAL");
        run(db, "PRAGMA synchronous = NORMAL");
    }
    // A write that is taken back: a file the system lets read but not
    // write fails here.
    for (const char* statement : {"SELECT 1 FROM projects LIMIT 1", "SELECT 1 FROM records LIMIT 1",
                                  "BEGIN IMMEDIATE", "PRAGMA user_version = 2"}) {
        if (fault != Fault::None) break;
        if (!check.exec(QString::fromLatin1(statement))) fault = faultOf(check.lastError());
        check.finish();
    }
    run(db, "ROLLBACK");
    if (fault != Fault::None) db.close();
    return fault;
}

// A write refused for no cause SQLite names, on a disk that has no room
// left, is told as the full disk it is.
Fault named(Fault fault, const QString& folder);

// Renames from to to unless something is at to already; errno tells why
// not.
bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: a second name, then the first
    // one dropped.
    if (::link(source.constData(), target.constData()) != 0) return false;
    ::unlink(source.constData());
    return true;
}

// Moves a damaged store and its log aside, under a dated name beside it
// that no other file has (a second program setting a store aside in the
// same second takes the next number); "" when it could not be moved.
QString moveAside(const QString& path) {
    const QFileInfo info(path);
    const QString dated =
        BackupVersionName(QStringLiteral("decisions-endommagé.sqlite"), QDateTime::currentDateTime());
    const QString base = dated.left(dated.size() - int(sizeof(".sqlite") - 1));
    for (int n = 1; n < 1000; ++n) {
        const QString aside = info.absolutePath() + u'/' + base +
                              (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".sqlite");
        if (QFileInfo::exists(aside + QStringLiteral("-wal"))) continue;
        if (!renameNoReplace(path, aside)) {
            if (errno == EEXIST) continue;
            return {};
        }
        renameNoReplace(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
        // The index of the log is made anew from the log.
        QFile::remove(path + QStringLiteral("-shm"));
        return aside;
    }
    return {};
}

// Whether the disk that holds folder has no room left for a store's write.
bool diskFull(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) return false;
    return qint64(info.f_bavail) * qint64(info.f_frsize) < 64 * 1024 || info.f_favail == 0;
}

Fault named(Fault fault, const QString& folder) {
    return fault == Fault::Unwritable && diskFull(folder) ? Fault::Full : fault;
}

// Held while a program opens the store's file, makes it or sets it aside:
// another program (a second Vellumo, the converter) finds either the
// damaged file or the new one made in its place, never a half-made one,
// and never sets aside the store the first has just made.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0) return;
        // Bounded: a program stopped while holding it never keeps the store
        // from being opened (the system lets go of a killed one's lock).
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && waited.elapsed() < 10000)
            QThread::msleep(2);
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// Copies what the store at path still holds into db (the session's
// stand-in, or the store made in place of a damaged one), when it can be
// read at all and is of this form. Returns whether it took any project.
bool takeOver(QSqlDatabase& db, const QString& path) {
    // Never made by reading it: an attached name that is missing would be.
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) return false;
    for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String(mode);
        if (!execute(db, "ATTACH DATABASE ? AS former", {uri}).isActive()) continue;
        QSqlQuery version(db);
        const bool ours = version.exec(QStringLiteral("PRAGMA former.user_version")) && version.next() &&
                          version.value(0).toInt() == kSchemaVersion;
        version.finish();
        QSqlQuery counted(db);
        const bool any = ours && counted.exec(QStringLiteral("SELECT COUNT(*) FROM former.projects")) &&
                         counted.next() && counted.value(0).toLongLong() > 0;
        counted.finish();
        const bool taken = ours && db.transaction() &&
                           run(db, "INSERT OR IGNORE INTO projects SELECT * FROM former.projects") &&
                           run(db, "INSERT OR IGNORE INTO records SELECT * FROM former.records") &&
                           db.commit();
        if (ours && !taken) db.rollback();
        run(db, "DETACH DATABASE former");
        if (taken) return any;
        if (!ours) return false;
    }
    return false;
}

int& memoryCount() {
    static int count = 0;
    return count;
}

// Tells the author what became of the store, once, from the window's
// thread: another thread hands it over there. The box is shown with no
// lock held: its event loop may reach the store again.
void tellOnce() {
    QString text;
    {
        const QMutexLocker lock(&stateMutex());
        if (state().untold.isEmpty()) return;
        if (!onWindowThread()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { tellOnce(); }, Qt::QueuedConnection);
            return;
        }
        text = std::exchange(state().untold, QString());
    }
    if (!text.isEmpty()) ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle);
}

// The session goes on with a store in memory, taking over what the file
// still holds; told says what the author learns of it. Called locked.
void useMemory(const std::function<QString(bool inMemory)>& told) {
    StoreState& s = state();
    if (s.memory.isEmpty())
        s.memory = QStringLiteral("file:vellumo-decisions-%1-%2?mode=memory&cache=shared")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++memoryCount());
    if (!s.told) {
        s.untold = told(true);
        s.told = true;
    }
}

// This thread's connection, opened (and the store made) on first use; an
// invalid one when no store can be opened at all. A store path changed
// since (a test's own data folder) opens the new one.
QSqlDatabase database() {
    const QString name = connectionName();
    QSqlDatabase opened;
    {
        const QMutexLocker lock(&stateMutex());
        StoreState& s = state();
        const QString path = TrustRecordsPath();
        if (s.path != path) s = StoreState{path};
        const QString target = s.memory.isEmpty() ? path : s.memory;
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.databaseName() == target && db.isOpen()) return db;
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) return {};
        Fault result = Fault::Unwritable;
        if (s.memory.isEmpty()) {
            const QString folder = QFileInfo(path).absolutePath();
            QDir().mkpath(folder);
            const FolderLock held(folder);
            // A store file of no bytes is no empty store: what it held is
            // lost, and the author is told, never a new store silently
            // made over it. A link is never followed: whatever it leads to
            // is not the store's to read or write.
            const QFileInfo file(path);
            const bool existed = file.exists() || file.isSymLink();
            result = file.isSymLink()                    ? Fault::Link
                     : file.isFile() && file.size() == 0 ? Fault::Empty
                                                         : named(openStore(name, path, false), folder);
            // A store this start made and could not fill (a full disk) is
            // no store: none is left for a later start to tell of.
            if (!existed && result != Fault::None && QFileInfo(path).size() == 0) {
                QSqlDatabase::removeDatabase(name);
                for (const char* part : {"", "-wal", "-shm", "-journal"})
                    QFile::remove(path + QLatin1String(part));
            }
            const Fault found = result;
            if (found == Fault::Damaged || found == Fault::OtherForm || found == Fault::Empty ||
                found == Fault::Link) {
                QSqlDatabase::removeDatabase(name);
                // Never dropped: kept aside for whoever wants it back, and
                // what can still be read of it kept in the new store.
                const QString aside = moveAside(path);
                if (!aside.isEmpty()) {
                    result = named(openStore(name, path, false), folder);
                    if (result == Fault::None) {
                        QSqlDatabase made = QSqlDatabase::database(name, false);
                        const bool kept = found != Fault::Link && takeOver(made, aside);
                        if (!s.told) {
                            s.untold = movedAsideText(path, aside, found, kept);
                            s.told = true;
                        }
                    }
                }
                if (aside.isEmpty() || result != Fault::None)
                    useMemory([&](bool inMemory) {
                        return aside.isEmpty() ? leftAsItIsText(path, found, inMemory)
                                               : unwritableText(path, result, inMemory);
                    });
            } else if (found != Fault::None) {
                useMemory([&](bool inMemory) { return unwritableText(path, found, inMemory); });
            }
        }
        if (!s.memory.isEmpty()) {
            const Fault fileFault = result;
            QSqlDatabase::removeDatabase(name);
            result = openStore(name, s.memory, true);
            if (result == Fault::None) {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                takeOver(db, path);
            } else if (!s.untold.isEmpty()) {
                // Not even in memory: nothing is kept, not even this session.
                s.untold = unwritableText(path, fileFault, false);
            }
        }
        if (result == Fault::None) {
            opened = QSqlDatabase::database(name, false);
            if (QThread* thread = QThread::currentThread();
                thread && QCoreApplication::instance() && thread != QCoreApplication::instance()->thread())
                QObject::connect(
                    thread, &QThread::finished, thread, [name] { QSqlDatabase::removeDatabase(name); },
                    Qt::DirectConnection);
        } else {
            QSqlDatabase::removeDatabase(name);
        }
    }
    tellOnce();
    return opened;
}

// The id of key's project row, made when make is set; 0 when there is none.
qint64 projectId(QSqlDatabase& db, const QString& key, bool make) {
    if (key.isEmpty()) return 0;
    if (QSqlQuery find = execute(db, "SELECT id FROM projects WHERE file = ?", {key}); find.next())
        return find.value(0).toLongLong();
    if (!make) return 0;
    const QSqlQuery add = execute(db, "INSERT INTO projects(file, used) VALUES(?, ?)", {key, now()});
    return add.isActive() ? add.lastInsertId().toLongLong() : 0;
}

// The store at its path refused a write through db (disk full, file made
// read-only or damaged since, held by another instance past the wait,
// input/output error): the session goes on in memory, taking over what the
// file holds, and the author is told once. Returns whether the write is to
// be made again there; not when it was the store in memory that failed.
bool leaveFile(const QSqlDatabase& db, Fault fault) {
    const QMutexLocker lock(&stateMutex());
    StoreState& s = state();
    if (s.path.isEmpty() || db.databaseName() != s.path) return false;
    fault = named(fault, QFileInfo(s.path).absolutePath());
    useMemory([&](bool inMemory) { return unwritableText(s.path, fault, inMemory); });
    return true;
}

// How many writes of other threads (the window's) wait for the store: the
// pruning takes its next step only once they are done.
std::atomic<int> waitingWriters = 0;

// Held by each write of this program to the store, and by each step of the
// pruning: a write waits for the step under way to end, not for the
// store's own retries.
QMutex& writeMutex() {
    static QMutex mutex;
    return mutex;
}

// Runs statements as one write. Begun at once as a writer, so that another
// instance holding the store is waited for (the busy timeout) rather than
// found busy half-way; a write the file refuses is made in the session's
// store in memory instead, so that no decision is lost.
bool write(const std::function<bool(QSqlDatabase&)>& statements) {
    ++waitingWriters;
    const auto done = qScopeGuard([] { --waitingWriters; });
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlDatabase db = database();
        if (!db.isValid()) return false;
        {
            const QMutexLocker writing(&writeMutex());
            if (run(db, "BEGIN IMMEDIATE")) {
                if (statements(db) && run(db, "COMMIT")) return true;
                const QSqlError error = lastFailure;
                run(db, "ROLLBACK");
                lastFailure = error;
            }
        }
        if (!leaveFile(db, faultOf(lastFailure))) return false;
    }
    return false;
}

bool insertRecord(const QSqlDatabase& db, qint64 project, int kind, const QString& path,
                  const RecordedCopy& made = {}) {
    return execute(db,
                   "INSERT OR REPLACE INTO records(project, kind, path, source, size, modified, digest) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?)",
                   {project, kind, path, made.source, made.size, made.modified, QString::fromLatin1(made.digest)})
        .isActive();
}

// Gives project (key's) what carried holds, within a write: of what was
// recorded for its former file, all but the files expected or replaced
// there.
bool recordCarried(QSqlDatabase& db, qint64 project, const QString& key, const CarriedRecords& carried) {
    if (!carried.from.isEmpty() && carried.from != key) {
        if (const qint64 source = projectId(db, carried.from, false);
            source != 0 && !execute(db,
                                    "INSERT OR REPLACE INTO records(project, kind, path, source, size, "
                                    "modified, digest) SELECT ?, kind, path, source, size, modified, digest "
                                    "FROM records WHERE project = ? AND kind NOT IN (?, ?)",
                                    {project, source, int(ExpectedKind), int(ReplacedKind)})
                                .isActive())
            return false;
    }
    if (!carried.workFolder.isEmpty() && !insertRecord(db, project, WorkFolderKind, carried.workFolder))
        return false;
    for (const QString& chosen : carried.chosen)
        if (!chosen.isEmpty() && !insertRecord(db, project, ChosenFileKind, chosen)) return false;
    return true;
}

// Adds paths of kind for key in one transaction.
bool addRecords(const QString& key, int kind, const QStringList& paths, const RecordedCopy& made = {}) {
    if (key.isEmpty() || paths.isEmpty() || paths.contains(QString())) return false;
    return write([&](QSqlDatabase& db) {
        const qint64 project = projectId(db, key, true);
        bool ok = project != 0;
        for (const QString& path : paths)
            ok = ok && insertRecord(db, project, kind, path, made);
        return ok;
    });
}

// The rows of key's records of kind (at path when given): path, source,
// size, modified, digest.
QSqlQuery findRecords(const QSqlDatabase& db, const QString& key, int kind, const QString& path = {}) {
    if (path.isNull())
        return execute(db,
                       "SELECT records.path, records.source, records.size, records.modified, records.digest "
                       "FROM records JOIN projects ON records.project = projects.id "
                       "WHERE projects.file = ? AND records.kind = ?",
                       {key, kind});
    return execute(db,
                   "SELECT records.path, records.source, records.size, records.modified, records.digest "
                   "FROM records JOIN projects ON records.project = projects.id "
                   "WHERE projects.file = ? AND records.kind = ? AND records.path = ?",
                   {key, kind, path});
}

// Drops project id and its records; false when the store refused.
bool dropProject(const QSqlDatabase& db, qint64 id) {
    return execute(db, "DELETE FROM records WHERE project = ?", {id}).isActive() &&
           execute(db, "DELETE FROM projects WHERE id = ?", {id}).isActive();
}

// A failed pruning is told once a session, with its cause.
void tellPruneFailed(Fault fault) {
    {
        const QMutexLocker lock(&stateMutex());
        StoreState& s = state();
        if (s.pruneTold) return;
        s.pruneTold = true;
        s.untold = pruneFailedText(s.path, fault);
    }
    tellOnce();
}

// The pruning running in the background, and the stores it ran on in
// this session.
struct Pruning {
    QMutex mutex;
    QThread* thread = nullptr;
    QStringList done;
    std::atomic<bool> stop = false;
};

Pruning& pruning() {
    static Pruning p;
    return p;
}

} // namespace

QString TrustRecordsPath() {
    // The generic location, like the settings: Vellumo and its converter
    // share one store.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vellumo/decisions.sqlite");
}

QString ProjectFileKey(const QString& projectFile) {
    if (projectFile.isEmpty()) return {};
    const QFileInfo info(projectFile);
    if (info.isDir()) return {};
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() || info.fileName().isEmpty() ? QString() : folder + u'/' + info.fileName();
}

FileIdentity IdentifyBytes(const QByteArray& bytes) {
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
}

FileIdentity IdentifyFile(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
    return {file.size(), hash.result().toHex()};
}

namespace TrustRecords {

bool madeFor(const QString& key, const FileIdentity& file, qint64 readAt) {
    QSqlDatabase db = database();
    if (!db.isValid() || key.isEmpty() || !file.isValid()) return false;
    const QString digest = QString::fromLatin1(file.digest);
    // A file replaced at or after the reading began was still in place when
    // it was read.
    QSqlQuery find = execute(db,
                             "SELECT 1 FROM projects WHERE file = ? AND size = ? AND digest = ? UNION ALL "
                             "SELECT 1 FROM records JOIN projects ON records.project = projects.id "
                             "WHERE projects.file = ? AND records.path = ? AND records.size = ? AND "
                             "(records.kind = ? OR (records.kind = ? AND records.modified >= ?))",
                             {key, file.size, digest, key, digest, file.size, int(ExpectedKind),
                              int(ReplacedKind), readAt < 0 ? std::numeric_limits<qint64>::max() : readAt});
    return find.next();
}

bool expect(const QString& key, const FileIdentity& file, bool keep, const CarriedRecords& carried) {
    if (key.isEmpty() || !file.isValid()) return false;
    return write([&](QSqlDatabase& db) {
        const qint64 project = projectId(db, key, true);
        if (project == 0) return false;
        // The file there now was not the one they were made for: nothing
        // of them is the new file's either.
        if (!keep && !(execute(db, "DELETE FROM records WHERE project = ? AND kind <> ?",
                               {project, int(ExpectedKind)})
                           .isActive() &&
                       execute(db, "UPDATE projects SET size = -1, digest = '' WHERE id = ?", {project})
                           .isActive()))
            return false;
        return insertRecord(db, project, ExpectedKind, QString::fromLatin1(file.digest),
                            {{}, file.size, now(), file.digest}) &&
               recordCarried(db, project, key, carried);
    });
}

bool own(const QString& key, const FileIdentity& file, bool keep, const CarriedRecords& carried) {
    if (key.isEmpty()) return false;
    return write([&](QSqlDatabase& db) {
        const qint64 project = projectId(db, key, true);
        if (project == 0) return false;
        const qint64 at = now();
        const QString digest = QString::fromLatin1(file.digest);
        if (!keep) {
            // Nothing of another file's records is this one's. Another
            // save's expected file stays until long past.
            if (!execute(db, "DELETE FROM records WHERE project = ? AND kind <> ?",
                         {project, int(ExpectedKind)})
                     .isActive())
                return false;
        } else {
            // The file owned until now, and the files expected long ago, are
            // replaced now: an opening that read one before then still finds
            // it the author's. Those replaced long ago are forgotten.
            const bool ok =
                execute(db,
                        "INSERT OR REPLACE INTO records(project, kind, path, size, modified, digest) "
                        "SELECT id, ?, digest, size, ?, digest FROM projects "
                        "WHERE id = ? AND digest <> '' AND size >= 0 AND digest <> ?",
                        {int(ReplacedKind), at, project, digest})
                    .isActive() &&
                execute(db,
                        "INSERT OR REPLACE INTO records(project, kind, path, size, modified, digest) "
                        "SELECT project, ?, path, size, ?, digest FROM records "
                        "WHERE project = ? AND kind = ? AND modified < ? AND path <> ?",
                        {int(ReplacedKind), at, project, int(ExpectedKind), at - kExpectedForMs, digest})
                    .isActive() &&
                execute(db, "DELETE FROM records WHERE project = ? AND kind = ? AND modified < ?",
                        {project, int(ReplacedKind), at - kExpectedForMs})
                    .isActive();
            if (!ok) return false;
        }
        return execute(db, "DELETE FROM records WHERE project = ? AND kind = ? AND modified < ?",
                       {project, int(ExpectedKind), at - kExpectedForMs})
                   .isActive() &&
               execute(db, "UPDATE projects SET size = ?, digest = ?, used = ? WHERE id = ?",
                       {file.size, digest, at, project})
                   .isActive() &&
               recordCarried(db, project, key, carried);
    });
}

bool addWorkFolder(const QString& key, const QString& folder) {
    return addRecords(key, WorkFolderKind, {folder});
}

bool hasWorkFolder(const QString& key, const QString& folder) {
    QSqlDatabase db = database();
    return db.isValid() && !key.isEmpty() && !folder.isEmpty() &&
           findRecords(db, key, WorkFolderKind, folder).next();
}

bool addChosenFiles(const QString& key, const QStringList& files) {
    return addRecords(key, ChosenFileKind, files);
}

QStringList chosenFiles(const QString& key) {
    QStringList files;
    QSqlDatabase db = database();
    if (!db.isValid() || key.isEmpty()) return files;
    for (QSqlQuery find = findRecords(db, key, ChosenFileKind); find.next();)
        files << find.value(0).toString();
    return files;
}

bool addCopy(const QString& key, const QString& copy, const RecordedCopy& made) {
    return addRecords(key, CopyKind, {copy}, made);
}

std::optional<RecordedCopy> copy(const QString& key, const QString& copy) {
    QSqlDatabase db = database();
    if (!db.isValid() || key.isEmpty() || copy.isEmpty()) return std::nullopt;
    QSqlQuery find = findRecords(db, key, CopyKind, copy);
    if (!find.next()) return std::nullopt;
    return RecordedCopy{find.value(1).toString(), find.value(2).toLongLong(), find.value(3).toLongLong(),
                        find.value(4).toString().toLatin1()};
}

bool copyAll(const QString& from, const QString& key) {
    if (from.isEmpty() || key.isEmpty() || from == key) return false;
    return write([&](QSqlDatabase& db) {
        const qint64 source = projectId(db, from, false);
        if (source == 0) return true;
        const qint64 target = projectId(db, key, true);
        return target != 0 && recordCarried(db, target, key, {from, {}, {}});
    });
}

void touch(const QString& key) {
    if (!key.isEmpty())
        write([&](QSqlDatabase& db) {
            return execute(db, "UPDATE projects SET used = ? WHERE file = ?", {now(), key}).isActive();
        });
}

int prune(int maxProjects, qint64 unusedFor) {
    QSqlDatabase db = database();
    if (!db.isValid()) return 0;
    const qint64 before = now() - unusedFor;
    QSqlQuery counted = execute(db, "SELECT COUNT(*) FROM projects");
    qint64 left = counted.next() ? counted.value(0).toLongLong() : 0;
    counted.finish();
    int forgotten = 0;
    // A failed step is taken back, and told once no write is held.
    QSqlError failure;
    const auto fail = [&] {
        failure = lastFailure;
        run(db, "ROLLBACK");
        return -1;
    };
    // The log is written back to the store by the pruning itself, between
    // its steps: never by a write of the window that comes after them.
    run(db, "PRAGMA wal_autocheckpoint = 0");
    const auto checkpoints = qScopeGuard([&] { run(db, "PRAGMA wal_autocheckpoint = 1000"); });
    // One step: drops the projects unused longest that are past either
    // bound, for at most kPruneStepMs; returns how many, -1 on a failure.
    const auto step = [&]() -> int {
        const QMutexLocker writing(&writeMutex());
        QElapsedTimer clock;
        clock.start();
        if (!run(db, "BEGIN IMMEDIATE")) return fail();
        std::vector<qint64> ids;
        QSqlQuery oldest = execute(db, "SELECT id, used FROM projects ORDER BY used LIMIT 64");
        if (!oldest.isActive()) return fail();
        while (oldest.next()) {
            if (oldest.value(1).toLongLong() >= before && left - qint64(ids.size()) <= maxProjects) break;
            ids.push_back(oldest.value(0).toLongLong());
        }
        oldest.finish();
        int dropped = 0;
        for (const qint64 id : ids) {
            if (!dropProject(db, id)) return fail();
            ++dropped;
            if (clock.elapsed() >= kPruneStepMs) break;
        }
        if (!run(db, dropped > 0 ? "COMMIT" : "ROLLBACK")) return fail();
        return dropped;
    };
    while (!pruning().stop) {
        // A write of the window waits at most one step.
        while (waitingWriters > 0 && !pruning().stop)
            QThread::msleep(1);
        const int dropped = step();
        if (dropped < 0) tellPruneFailed(faultOf(failure));
        if (dropped <= 0) return dropped < 0 ? -1 : forgotten;
        forgotten += dropped;
        left -= dropped;
        run(db, "PRAGMA wal_checkpoint(PASSIVE)");
    }
    return forgotten;
}

// Also at the application's end: the pruning may not outlive the
// application it reports to.
void stopPruning() {
    Pruning& p = pruning();
    QThread* thread = nullptr;
    {
        const QMutexLocker lock(&p.mutex);
        thread = std::exchange(p.thread, nullptr);
    }
    if (!thread) return;
    p.stop = true;
    thread->wait();
    delete thread;
    p.stop = false;
}

void pruneInBackground() {
    const QString store = TrustRecordsPath();
    Pruning& p = pruning();
    {
        const QMutexLocker lock(&p.mutex);
        if (p.done.contains(store)) return;
        p.done << store;
    }
    if (!QCoreApplication::instance()) {
        prune();
        return;
    }
    stopPruning();
    QThread* thread = QThread::create([] {
        prune();
        close();
    });
    thread->setObjectName(QStringLiteral("vellumo-records-pruning"));
    {
        const QMutexLocker lock(&p.mutex);
        p.thread = thread;
    }
    static const bool stopAtExit = [] {
        qAddPostRoutine(stopPruning);
        return true;
    }();
    Q_UNUSED(stopAtExit);
    // Behind the window's thread on a busy machine.
    thread->start(QThread::LowestPriority);
}

void close() {
    const QString name = connectionName();
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace TrustRecords

bool RemoveFormerTrustGroups() {
    const QStringList groups{QStringLiteral("DossiersDeTravail"), QStringLiteral("FichiersChoisis"),
                             QStringLiteral("CopiesDeTravail")};
    const platform::IniFile ini(SettingsFilePath());
    if (!QFileInfo(ini.path()).isFile()) return false;
    // Read first: a settings file without them is never written.
    platform::IniDocument doc = ini.read();
    bool present = false;
    for (const QString& group : groups)
        present = doc.removeSection(group) || present;
    if (!present) return false;
    return ini.update([&](platform::IniDocument& current) {
        for (const QString& group : groups)
            current.removeSection(group);
    });
}

} // namespace vellumo::shell
