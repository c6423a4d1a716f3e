#include "shell/trustrecords.h"

#include "platform/inifile.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <algorithm>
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

// This thread's connection, opened (and the store made) on first use; an
// invalid one when the store cannot be opened. A store path changed since
// (a test's own data folder) opens the new one.
QSqlDatabase database() {
    const QString name = connectionName();
    const QString path = TrustRecordsPath();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.databaseName() == path && db.isOpen()) return db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Another instance (the converter) may hold the store a moment.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            // Write-ahead log: a crash or a cut power never leaves the
            // store half written, and a commit costs no whole-file sync.
            run(db, "PRAGMA journal_mode = WAL");
            run(db, "PRAGMA synchronous = NORMAL");
            if (makeSchema(db)) {
                if (QThread* thread = QThread::currentThread();
                    thread && QCoreApplication::instance() &&
                    thread != QCoreApplication::instance()->thread())
                    QObject::connect(
                        thread, &QThread::finished, thread, [name] { QSqlDatabase::removeDatabase(name); },
                        Qt::DirectConnection);
                return db;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return {};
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
