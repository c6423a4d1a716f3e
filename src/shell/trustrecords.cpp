#include "shell/trustrecords.h"

#include "platform/inifile.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vellumo::shell {

namespace {

enum Kind { WorkFolderKind = 1, ChosenFileKind = 2, CopyKind = 3 };

constexpr int kSchemaVersion = 1;

// One table of project files (their last use, and when their records were
// last looked at by the pruning) and one of records, keyed by project,
// kind and path: every lookup is a walk down its primary key.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS projects(id INTEGER PRIMARY KEY, file TEXT NOT NULL UNIQUE, "
    "used INTEGER NOT NULL DEFAULT 0, checked INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS projects_used ON projects(used)",
    "CREATE INDEX IF NOT EXISTS projects_checked ON projects(checked)",
    "CREATE TABLE IF NOT EXISTS records(project INTEGER NOT NULL, kind INTEGER NOT NULL, path TEXT NOT NULL, "
    "source TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT -1, modified INTEGER NOT NULL DEFAULT "
    "-1, "
    "digest TEXT NOT NULL DEFAULT '', PRIMARY KEY(project, kind, path)) WITHOUT ROWID",
};

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString connectionName() {
    return QStringLiteral("vellumo-records-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
}

bool run(QSqlDatabase& db, const char* statement) {
    QSqlQuery query(db);
    return query.exec(QString::fromLatin1(statement));
}

// Runs statement with values bound in order: the query holds its rows, and
// isActive() tells whether it ran.
QSqlQuery execute(const QSqlDatabase& db, const char* statement, const QVariantList& values = {}) {
    QSqlQuery query(db);
    if (query.prepare(QString::fromLatin1(statement))) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        query.exec();
    }
    return query;
}

bool makeSchema(QSqlDatabase& db) {
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) return false;
    const int found = version.value(0).toInt();
    version.finish();
    if (found == kSchemaVersion) return true;
    if (!db.transaction()) return false;
    for (const char* statement : kSchema)
        if (!run(db, statement)) {
            db.rollback();
            return false;
        }
    if (!run(db, "PRAGMA user_version = 1")) {
        db.rollback();
        return false;
    }
    return db.commit();
}

// What became of the store at its path: opened there, or, when it cannot
// be opened or written, a stand-in in memory for the rest of the session
// (shared by the threads), and what the author is to be told of it, once.
struct StoreState {
    QString path;
    QString memory;
    QString untold;
    bool told = false;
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

QString unwritableText(const QString& path, bool inMemory) {
    return kProgramTitle + QStringLiteral(" ne peut pas retenir ") + whatItKeeps() +
           QStringLiteral(", car le fichier\u00A0:\r\n") + shown(path) +
           QStringLiteral("\r\nne peut pas être écrit.\r\n") + sessionOnly(inMemory);
}

QString damagedText(const QString& path) {
    return QStringLiteral("Le fichier où ") + kProgramTitle + QStringLiteral(" retient ") + whatItKeeps() +
           QStringLiteral("\u00A0:\r\n") + shown(path) + QStringLiteral("\r\nest endommagé.\r\n");
}

QString movedAsideText(const QString& path, const QString& aside) {
    return damagedText(path) + QStringLiteral("Il a été mis de côté sous le nom\u00A0:\r\n") + shown(aside) +
           QStringLiteral("\r\net un nouveau fichier le remplace. Les choix faits jusqu'ici vous seront "
                          "demandés de nouveau.");
}

QString leftAsItIsText(const QString& path, bool inMemory) {
    return damagedText(path) +
           QStringLiteral("Il ne peut pas être mis de côté\u00A0: il est laissé tel quel, et ") +
           kProgramTitle + QStringLiteral(" ne peut pas retenir vos nouveaux choix.\r\n") +
           sessionOnly(inMemory);
}

enum class Opened { Ok, Damaged, Failed };

// Whether an error of the SQLite library says the file is no store (or a
// damaged one), rather than one that cannot be reached.
bool damagedError(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */;
}

// Opens the store at name as connection, and makes it ready: the schema
// there, the tables readable, and (for a file) a write possible, so that a
// store found unusable is found so now rather than at a decision.
Opened openStore(const QString& connection, const QString& name, bool uri) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(name);
    // Another instance (the converter) may hold the store a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000") +
                         (uri ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
    if (!db.open()) return damagedError(db.lastError()) ? Opened::Damaged : Opened::Failed;
    // Write-ahead log: a crash or a cut power never leaves the store half
    // written, and a commit costs no whole-file sync.
    if (!uri) {
        run(db, "PRAGMA journal_mode = WAL");
        run(db, "PRAGMA synchronous = NORMAL");
    }
    QSqlQuery check(db);
    bool ok = makeSchema(db);
    QSqlError error = db.lastError();
    // A write that is taken back: a file the system lets read but not
    // write fails here.
    for (const char* statement : {"SELECT 1 FROM projects LIMIT 1", "SELECT 1 FROM records LIMIT 1",
                                  "BEGIN IMMEDIATE", "PRAGMA user_version = 1"}) {
        if (!ok) break;
        ok = check.exec(QString::fromLatin1(statement));
        error = check.lastError();
        check.finish();
    }
    run(db, "ROLLBACK");
    if (!ok && !damagedError(error)) {
        // The first failing statement may be a plain one on a file that is
        // no store at all.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("PRAGMA schema_version")) && damagedError(probe.lastError()))
            error = probe.lastError();
    }
    if (ok) return Opened::Ok;
    db.close();
    return damagedError(error) ? Opened::Damaged : Opened::Failed;
}

// Moves a damaged store and its log aside, under a dated name beside it;
// "" when it could not be moved.
QString moveAside(const QString& path) {
    const QFileInfo info(path);
    const QString aside =
        info.absolutePath() + u'/' +
        BackupVersionName(QStringLiteral("decisions-endommagé.sqlite"), QDateTime::currentDateTime());
    if (QFileInfo::exists(aside) || !QFile::rename(path, aside)) return {};
    QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    // The index of the log is made anew from the log.
    QFile::remove(path + QStringLiteral("-shm"));
    return aside;
}

// Copies what the store at path still holds into the session's stand-in,
// when it can be read at all.
void takeOver(QSqlDatabase& db, const QString& path) {
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String(mode);
        if (!execute(db, "ATTACH DATABASE ? AS former", {uri}).isActive()) continue;
        const bool taken =
            db.transaction() && run(db, "INSERT OR IGNORE INTO projects SELECT * FROM former.projects") &&
            run(db, "INSERT OR IGNORE INTO records SELECT * FROM former.records") && db.commit();
        if (!taken) db.rollback();
        run(db, "DETACH DATABASE former");
        if (taken) return;
    }
}

int& memoryCount() {
    static int count = 0;
    return count;
}

// Tells the author what became of the store, once, from the window's
// thread (another thread leaves it to the next use there). The box is shown
// with no lock held: its event loop may reach the store again.
void tellOnce() {
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QString text;
    {
        const QMutexLocker lock(&stateMutex());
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
        if (s.path != path) s = StoreState{path, {}, {}, false};
        const QString target = s.memory.isEmpty() ? path : s.memory;
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.databaseName() == target && db.isOpen()) return db;
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) return {};
        Opened result = Opened::Failed;
        if (s.memory.isEmpty()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            result = openStore(name, path, false);
            if (result == Opened::Damaged) {
                QSqlDatabase::removeDatabase(name);
                // Never dropped: kept aside for whoever wants it back.
                const QString aside = moveAside(path);
                if (!aside.isEmpty()) {
                    result = openStore(name, path, false);
                    if (result == Opened::Ok && !s.told) {
                        s.untold = movedAsideText(path, aside);
                        s.told = true;
                    }
                }
                if (aside.isEmpty() || result != Opened::Ok)
                    useMemory([&](bool inMemory) {
                        return aside.isEmpty() ? leftAsItIsText(path, inMemory)
                                               : unwritableText(path, inMemory);
                    });
            } else if (result == Opened::Failed) {
                useMemory([&](bool inMemory) { return unwritableText(path, inMemory); });
            }
        }
        if (!s.memory.isEmpty()) {
            QSqlDatabase::removeDatabase(name);
            result = openStore(name, s.memory, true);
            if (result == Opened::Ok) {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                takeOver(db, path);
            } else if (!s.untold.isEmpty()) {
                // Not even in memory: nothing is kept, not even this session.
                s.untold = unwritableText(path, false);
            }
        }
        if (result == Opened::Ok) {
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

// Adds paths of kind for key in one transaction.
bool addRecords(const QString& key, int kind, const QStringList& paths, const RecordedCopy& made = {}) {
    QSqlDatabase db = database();
    if (!db.isValid() || key.isEmpty() || paths.isEmpty() || !db.transaction()) return false;
    const qint64 project = projectId(db, key, true);
    bool ok = project != 0;
    for (const QString& path : paths)
        ok = ok && !path.isEmpty() &&
             execute(db,
                     "INSERT OR REPLACE INTO records(project, kind, path, source, size, modified, digest) "
                     "VALUES(?, ?, ?, ?, ?, ?, ?)",
                     {project, kind, path, made.source, made.size, made.modified,
                      QString::fromLatin1(made.digest)})
                 .isActive();
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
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

// Drops project id and its records; returns how many records went.
int dropProject(const QSqlDatabase& db, qint64 id) {
    const int records = execute(db, "DELETE FROM records WHERE project = ?", {id}).numRowsAffected();
    execute(db, "DELETE FROM projects WHERE id = ?", {id});
    return std::max(records, 0);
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

namespace TrustRecords {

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
    QSqlDatabase db = database();
    if (!db.isValid() || from.isEmpty() || key.isEmpty() || from == key) return false;
    const qint64 source = projectId(db, from, false);
    if (source == 0) return true;
    if (!db.transaction()) return false;
    const qint64 target = projectId(db, key, true);
    if (target == 0 || !execute(db,
                                "INSERT OR REPLACE INTO records(project, kind, path, source, size, modified, "
                                "digest) SELECT ?, kind, path, source, size, modified, digest FROM records "
                                "WHERE project = ?",
                                {target, source})
                            .isActive()) {
        db.rollback();
        return false;
    }
    return db.commit();
}

void touch(const QString& key) {
    QSqlDatabase db = database();
    if (db.isValid() && !key.isEmpty())
        execute(db, "UPDATE projects SET used = ? WHERE file = ?", {now(), key});
}

int prune(int budget, int maxProjects) {
    QSqlDatabase db = database();
    if (!db.isValid()) return 0;
    std::vector<std::pair<qint64, QString>> projects;
    for (QSqlQuery oldest = execute(db, "SELECT id, file FROM projects ORDER BY checked LIMIT 64");
         oldest.next();)
        projects.emplace_back(oldest.value(0).toLongLong(), oldest.value(1).toString());
    int looked = 0, dropped = 0;
    const auto gone = [&](const QString& path) {
        ++looked;
        return !QFileInfo::exists(path);
    };
    if (!db.transaction()) return 0;
    for (const auto& [id, file] : projects) {
        if (looked >= budget) break;
        if (gone(file)) {
            dropped += dropProject(db, id);
            continue;
        }
        std::vector<std::pair<int, QString>> stale;
        for (QSqlQuery records =
                 execute(db, "SELECT kind, path, source FROM records WHERE project = ?", {id});
             records.next();) {
            const QString source = records.value(2).toString();
            if (gone(records.value(1).toString()) || (!source.isEmpty() && gone(source)))
                stale.emplace_back(records.value(0).toInt(), records.value(1).toString());
        }
        for (const auto& [kind, path] : stale)
            dropped += std::max(execute(db, "DELETE FROM records WHERE project = ? AND kind = ? AND path = ?",
                                        {id, kind, path})
                                    .numRowsAffected(),
                                0);
        execute(db, "UPDATE projects SET checked = ? WHERE id = ?", {now(), id});
    }
    // Past the most project files kept, those unused longest give way.
    QList<qint64> unused;
    for (QSqlQuery surplus =
             execute(db, "SELECT id FROM projects ORDER BY used DESC LIMIT -1 OFFSET ?", {maxProjects});
         surplus.next();)
        unused << surplus.value(0).toLongLong();
    for (const qint64 id : std::as_const(unused))
        dropped += dropProject(db, id);
    return db.commit() ? dropped : 0;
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
