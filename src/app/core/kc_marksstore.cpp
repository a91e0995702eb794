#include "kc_marksstore.h"

#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_fileio_platform.h"
#include "kl_inifile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MarkStore", text);
}

// SQLite's primary result codes, as Qt's driver reports them.
enum SqliteCode {
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kCorrupt = 11,
    kFull = 13,
    kNotADatabase = 26,
};

int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

QString newConnectionName()
{
    static QAtomicInt next;
    return u"kvcan-marks-%1"_s.arg(next.fetchAndAddRelaxed(1));
}

QString &marksFileInUse()
{
    static QString path;
    return path;
}

const QString kValueColumns = u"v0, v1, v2, v3, v4, v5, v6, v7, v8, v9"_s;

// Every step from one version of the schema to the next, in order: step k
// makes version k + 1 of version k (version 0: no tables yet).
const char *const kMigrations[] = {
    "CREATE TABLE lists (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);"
    "CREATE TABLE marks (id INTEGER PRIMARY KEY, list INTEGER NOT NULL REFERENCES lists(id),"
    " place INTEGER NOT NULL, status INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 1,"
    " grade TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '',"
    " v0 TEXT NOT NULL, v1 TEXT NOT NULL, v2 TEXT NOT NULL, v3 TEXT NOT NULL, v4 TEXT NOT NULL,"
    " v5 TEXT NOT NULL, v6 TEXT NOT NULL, v7 TEXT NOT NULL, v8 TEXT NOT NULL, v9 TEXT NOT NULL);"
    "CREATE INDEX marks_of_list ON marks(list, place, id)",
};
static_assert(std::size(kMigrations) == MarkStore::kSchemaVersion);

bool execAll(QSqlQuery &query, const char *statements)
{
    for (const QString &statement : QString::fromLatin1(statements).split(u';', Qt::SkipEmptyParts))
        if (!query.exec(statement))
            return false;
    return true;
}

}  // namespace

QString marksFilePath()
{
    const QString name = u"kvcan-marks.sqlite"_s;
    if (!marksFileInUse().isEmpty())
        return marksFileInUse();
    // Settings chosen for this run (the benchmarks): the marks beside them.
    const QString exe = QCoreApplication::applicationFilePath();
    const QString settings = settingsFilePath();
    if (settings != settingsFilePath(exe))
        return QFileInfo(settings).absoluteDir().filePath(name);
    // Beside the program where its settings are, else in the user's data
    // folder of the window, which the converter shares.
    const QString folder = QFileInfo(exe).absolutePath();
    if (FileSystem::canCreateFilesIn(folder))
        return QDir(folder).filePath(name);
    return QDir(FileSystem::userDataFolder(u"kelvraCan"_s)).filePath(name);
}

void useMarksFile(const QString &path)
{
    marksFileInUse() = path;
}

MarkStore::MarkStore(QString path, bool readOnly) : m_path(std::move(path)), m_connection(newConnectionName())
{
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s)) {
        fail(Access::Off, tr("Die Markierungen sind ausgeschaltet: Qt fehlt der Treiber für SQLite."));
        return;
    }
    if (QFileInfo::exists(m_path)) {
        connect(false, readOnly);
        if (readOnly && m_access == Access::ReadOnly)
            m_problem.clear();
    } else if (readOnly) {
        m_access = Access::ReadOnly;
    }
}

MarkStore::~MarkStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void MarkStore::fail(Access access, const QString &problem)
{
    m_access = access;
    m_problem = problem;
}

QString MarkStore::reason(const QSqlError &error) const
{
    const QString file = displayPath(m_path);
    switch (sqliteCode(error)) {
    case kNotADatabase:
        return tr("%1 ist keine Datenbank mit Markierungen. Die Datei bleibt, wie sie ist; die Markierungen sind "
                  "ausgeschaltet.")
            .arg(file);
    case kCorrupt:
        return tr("Die Markierungen in %1 sind beschädigt. Die Datei bleibt, wie sie ist; die Markierungen sind "
                  "ausgeschaltet.")
            .arg(file);
    case kReadOnly:
        return tr("In %1 kann nicht geschrieben werden; die Markierungen werden nur angezeigt.").arg(file);
    case kBusy:
    case kLocked:
        return tr("Die Markierungen in %1 werden gerade von einem anderen Programm geschrieben. Die Markierung ist "
                  "nicht gespeichert; bitte noch einmal versuchen.")
            .arg(file);
    case kFull:
        return tr("Die Markierung ist nicht gespeichert: auf dem Datenträger von %1 ist kein Platz mehr.").arg(file);
    default:
        return tr("Die Markierungen in %1 können nicht benutzt werden: %2").arg(file, error.text());
    }
}

bool MarkStore::connect(bool create, bool readOnly)
{
    const QFileInfo info(m_path);
    // SQLite would open a file it may not write read-only by itself, but a
    // database in WAL mode also needs its folder for the log.
    const bool writable =
        create || (!readOnly && info.isWritable() && FileSystem::canCreateFilesIn(info.absolutePath()));
    const auto open = [&](const QString &name, const QString &options) {
        QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                               : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        db.close();
        db.setDatabaseName(name);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(m_lockWait) + options);
        if (db.open())
            return QSqlError();
        return db.lastError();
    };
    if (writable) {
        if (const QSqlError error = open(m_path, {}); error.isValid()) {
            fail(Access::Off, reason(error));
            return false;
        }
        m_access = Access::Writable;
        return prepareSchema();
    }
    const QString refusal =
        tr("In %1 kann nicht geschrieben werden; die Markierungen werden nur angezeigt.").arg(displayPath(m_path));
    m_access = Access::ReadOnly;
    m_problem = refusal;
    if (!open(m_path, u";QSQLITE_OPEN_READONLY"_s).isValid() && prepareSchema())
        return true;
    // A database in WAL mode whose folder is closed to this user: read as a
    // file that nobody changes, which needs no shared memory beside it.
    m_access = Access::ReadOnly;
    m_problem = refusal;
    QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    uri.setQuery(u"immutable=1"_s);
    if (const QSqlError error = open(uri.toString(QUrl::FullyEncoded), u";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"_s);
        error.isValid()) {
        fail(Access::Off, reason(error));
        return false;
    }
    return prepareSchema();
}

void MarkStore::setPageLimit(qint64 pages)
{
    m_pageLimit = pages;
    if (m_access == Access::Writable && pages > 0)
        QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(u"PRAGMA max_page_count = %1"_s.arg(pages));
}

bool MarkStore::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // Reading the schema is the first read of the file: a file that is no
    // database or a damaged one shows here.
    if (!query.exec(u"SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'"_s) || !query.next()) {
        fail(Access::Off, reason(query.lastError()));
        return false;
    }
    int version = 0;
    if (query.value(0).toInt() > 0) {
        if (!query.exec(u"SELECT version FROM schema_version"_s) || !query.next()) {
            fail(Access::Off, reason(query.lastError()));
            return false;
        }
        version = query.value(0).toInt();
    }
    if (version > kSchemaVersion) {
        fail(Access::ReadOnly,
             tr("Die Markierungen in %1 stammen von einer neueren Version von kelvraCan; sie werden "
                "nur angezeigt.")
                 .arg(displayPath(m_path)));
        return true;
    }
    if (m_access == Access::ReadOnly) {
        if (version < kSchemaVersion) {
            // Nothing to show without the tables, and no way to make them.
            fail(Access::Off, m_problem);
            return false;
        }
        return true;
    }
    // Per connection: each commit reaches the disk before it returns.
    query.exec(u"PRAGMA synchronous = FULL"_s);
    if (m_pageLimit > 0)
        query.exec(u"PRAGMA max_page_count = %1"_s.arg(m_pageLimit));
    if (version == kSchemaVersion)
        return true;
    if (!query.exec(u"PRAGMA journal_mode = WAL"_s)) {
        fail(Access::Off, reason(query.lastError()));
        return false;
    }
    if (!db.transaction()) {
        fail(Access::Off, reason(db.lastError()));
        return false;
    }
    // Another program may have made the tables meanwhile.
    if (query.exec(u"SELECT version FROM schema_version"_s) && query.next())
        version = query.value(0).toInt();
    bool ok = true;
    if (version == 0)
        ok = query.exec(u"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"_s)
            && query.exec(u"INSERT INTO schema_version (version) VALUES (0)"_s);
    for (int step = version; ok && step < kSchemaVersion; ++step)
        ok = execAll(query, kMigrations[step]);
    if (ok)
        ok = query.exec(u"UPDATE schema_version SET version = %1"_s.arg(kSchemaVersion));
    if (!ok || !db.commit()) {
        const QSqlError error = ok ? db.lastError() : query.lastError();
        db.rollback();
        fail(Access::Off, reason(error));
        return false;
    }
    return true;
}

bool MarkStore::read(const QString &listKey, const std::function<void(const Stored &)> &visit)
{
    if (!QSqlDatabase::contains(m_connection) || m_access == Access::Off)
        return m_access != Access::Off;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(u"SELECT m.id, m.place, m.status, m.count, m.grade, m.note, %1 FROM marks m"
                  " JOIN lists l ON l.id = m.list WHERE l.key = ? ORDER BY m.place, m.id"_s.arg(kValueColumns));
    query.addBindValue(listKey);
    if (!query.exec()) {
        fail(Access::Off, reason(query.lastError()));
        return false;
    }
    Stored stored;
    while (query.next()) {
        stored.mark.id = query.value(0).toLongLong();
        stored.place = query.value(1).toLongLong();
        const int status = query.value(2).toInt();
        stored.mark.status = status >= 0 && status <= int(MarkStatus::Double) ? MarkStatus(status) : MarkStatus::None;
        stored.mark.count = std::max(1, query.value(3).toInt());
        stored.mark.grade = query.value(4).toString();
        stored.mark.note = query.value(5).toString();
        for (int column = 0; column < ColumnCount; ++column)
            stored.mark.values[size_t(column)] = query.value(6 + column).toString();
        visit(stored);
    }
    if (query.lastError().isValid()) {
        fail(Access::Off, reason(query.lastError()));
        return false;
    }
    return true;
}

void MarkStore::write(const QString &listKey, std::vector<Stored> &put, const std::vector<qint64> &remove,
                      const std::function<void()> &beforeCommit)
{
    if (!canWrite())
        throw KvError(m_problem);
    if (m_access == Access::Absent) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        if (!connect(true))
            throw KvError(m_problem);
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    const auto failed = [&](const QSqlError &error) {
        db.rollback();
        const QString why = reason(error);
        const int code = sqliteCode(error);
        if (code == kNotADatabase || code == kCorrupt)
            fail(Access::Off, why);
        else if (code == kReadOnly)
            fail(Access::ReadOnly, why);
        throw KvError(why);
    };
    // IMMEDIATE: the write lock at once, so that waiting for another
    // program happens before any change, not at the commit.
    if (!query.exec(u"BEGIN IMMEDIATE"_s))
        failed(query.lastError());
    qint64 list = 0;
    query.prepare(u"SELECT id FROM lists WHERE key = ?"_s);
    query.addBindValue(listKey);
    if (!query.exec())
        failed(query.lastError());
    if (query.next()) {
        list = query.value(0).toLongLong();
    } else {
        query.prepare(u"INSERT INTO lists (key) VALUES (?)"_s);
        query.addBindValue(listKey);
        if (!query.exec())
            failed(query.lastError());
        list = query.lastInsertId().toLongLong();
    }
    query.finish();
    if (!remove.empty()) {
        QSqlQuery del(db);
        del.prepare(u"DELETE FROM marks WHERE id = ?"_s);
        for (const qint64 id : remove) {
            del.bindValue(0, id);
            if (!del.exec())
                failed(del.lastError());
        }
    }
    QSqlQuery update(db);
    QSqlQuery insert(db);
    if (!put.empty()) {
        update.prepare(u"UPDATE marks SET place = ?, status = ?, count = ?, grade = ?, note = ?,"
                       " v0 = ?, v1 = ?, v2 = ?, v3 = ?, v4 = ?, v5 = ?, v6 = ?, v7 = ?, v8 = ?, v9 = ?"
                       " WHERE id = ? AND list = ?"_s);
        insert.prepare(u"INSERT INTO marks (place, status, count, grade, note, %1, list)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(kValueColumns));
    }
    std::vector<qint64> newIds(put.size(), 0);
    for (size_t i = 0; i < put.size(); ++i) {
        const Stored &stored = put[i];
        const auto bind = [&](QSqlQuery &q) {
            q.bindValue(0, stored.place);
            q.bindValue(1, int(stored.mark.status));
            q.bindValue(2, stored.mark.count);
            q.bindValue(3, stored.mark.grade.isNull() ? u""_s : stored.mark.grade);
            q.bindValue(4, stored.mark.note.isNull() ? u""_s : stored.mark.note);
            for (int column = 0; column < ColumnCount; ++column) {
                const QString &value = stored.mark.values[size_t(column)];
                q.bindValue(5 + column, value.isNull() ? u""_s : value);
            }
        };
        if (stored.mark.id != 0) {
            bind(update);
            update.bindValue(15, stored.mark.id);
            update.bindValue(16, list);
            if (!update.exec())
                failed(update.lastError());
            if (update.numRowsAffected() > 0) {
                newIds[i] = stored.mark.id;
                continue;
            }
        }
        bind(insert);
        insert.bindValue(15, list);
        if (!insert.exec())
            failed(insert.lastError());
        newIds[i] = insert.lastInsertId().toLongLong();
    }
    update.finish();
    insert.finish();
    if (beforeCommit)
        beforeCommit();
    if (!query.exec(u"COMMIT"_s))
        failed(query.lastError());
    for (size_t i = 0; i < put.size(); ++i)
        put[i].mark.id = newIds[i];
}
