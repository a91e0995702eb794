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

#include <algorithm>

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

bool MarkStore::read(const QString &listKey, const std::function<void(const Stored &)> &visit, bool valueViews)
{
    if (!QSqlDatabase::contains(m_connection) || m_access == Access::Off)
        return m_access != Access::Off;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The ten values come as one text, each ended by a NUL: one text per
    // mark instead of ten costs the driver far less. A value that holds a
    // NUL itself is read alone.
    query.prepare(u"SELECT m.id, m.place, m.status, m.count, m.grade, m.note,"
                  " v0 || char(0) || v1 || char(0) || v2 || char(0) || v3 || char(0) || v4 || char(0) ||"
                  " v5 || char(0) || v6 || char(0) || v7 || char(0) || v8 || char(0) || v9 || char(0)"
                  " FROM marks m JOIN lists l ON l.id = m.list WHERE l.key = ? ORDER BY m.place, m.id"_s);
    query.addBindValue(listKey);
    if (!query.exec()) {
        fail(Access::Off, reason(query.lastError()));
        return false;
    }
    QSqlQuery alone(db);
    bool aloneReady = false;
    const auto readAlone = [&](qint64 id, Stored &stored) {
        if (!aloneReady && !alone.prepare(u"SELECT %1 FROM marks WHERE id = ?"_s.arg(kValueColumns)))
            return false;
        aloneReady = true;
        alone.bindValue(0, id);
        if (!alone.exec() || !alone.next())
            return false;
        for (int column = 0; column < ColumnCount; ++column)
            stored.mark.values[size_t(column)] = alone.value(column).toString();
        alone.finish();
        return true;
    };
    Stored stored;
    while (query.next()) {
        stored.mark.id = query.value(0).toLongLong();
        stored.place = query.value(1).toLongLong();
        const int status = query.value(2).toInt();
        stored.mark.status = status >= 0 && status <= int(MarkStatus::Double) ? MarkStatus(status) : MarkStatus::None;
        stored.mark.count = std::max(1, query.value(3).toInt());
        stored.mark.grade = query.value(4).toString();
        stored.mark.note = query.value(5).toString();
        const QString joined = query.value(6).toString();
        const QStringView all(joined);
        qsizetype start = 0;
        int column = 0;
        for (; column < ColumnCount; ++column) {
            const qsizetype end = all.indexOf(QChar(0), start);
            if (end < 0)
                break;
            stored.views[size_t(column)] = all.sliced(start, end - start);
            start = end + 1;
        }
        const bool whole = column == ColumnCount && start == all.size();
        if (!whole) {
            if (!readAlone(stored.mark.id, stored)) {
                fail(Access::Off, reason(alone.lastError().isValid() ? alone.lastError() : query.lastError()));
                return false;
            }
            for (size_t c = 0; c < size_t(ColumnCount); ++c)
                stored.views[c] = stored.mark.values[c];
        } else if (!valueViews) {
            for (size_t c = 0; c < size_t(ColumnCount); ++c)
                stored.mark.values[c] = stored.views[c].toString();
        }
        visit(stored);
        if (valueViews && !whole)
            stored.mark.values = CanValues();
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
    // Many rows per statement: a million marks are a million rows, and each
    // statement costs the driver more than its rows do. SQLite takes at
    // least 999 values per statement.
    constexpr size_t kMaxValues = 999;
    const auto rowsOf = [](size_t rows, int perRow) {
        QString text;
        text.reserve(qsizetype(rows) * (perRow * 2 + 3));
        for (size_t row = 0; row < rows; ++row) {
            text += row == 0 ? u"("_s : u",("_s;
            for (int i = 0; i < perRow; ++i)
                text += i == 0 ? u"?"_s : u",?"_s;
            text += u')';
        }
        return text;
    };
    // The statement for a batch of that many rows: one for the full
    // batches, one more for the last.
    struct Batched
    {
        size_t rows = 0;
        QSqlQuery query;
    };
    const auto statement = [&](Batched &full, Batched &last, size_t rows, size_t fullRows,
                               const auto &text) -> QSqlQuery & {
        Batched &b = rows == fullRows ? full : last;
        if (b.rows != rows) {
            b.query = QSqlQuery(db);
            if (!b.query.prepare(text(rows)))
                failed(b.query.lastError());
            b.rows = rows;
        }
        return b.query;
    };
    if (!remove.empty()) {
        const size_t perStatement = kMaxValues;
        Batched full;
        Batched last;
        for (size_t at = 0; at < remove.size(); at += perStatement) {
            const size_t rows = std::min(perStatement, remove.size() - at);
            QSqlQuery &del = statement(full, last, rows, perStatement, [&](size_t n) -> QString {
                QString text = u"DELETE FROM marks WHERE id IN ("_s;
                for (size_t i = 0; i < n; ++i)
                    text += i == 0 ? u"?"_s : u",?"_s;
                text += u')';
                return text;
            });
            for (size_t i = 0; i < rows; ++i)
                del.bindValue(int(i), remove[at + i]);
            if (!del.exec())
                failed(del.lastError());
        }
    }
    constexpr int kPerRow = 15;  // place, status, count, grade, note, the ten values
    const auto bind = [&](QSqlQuery &q, int first, const Stored &stored) {
        q.bindValue(first, stored.place);
        q.bindValue(first + 1, int(stored.mark.status));
        q.bindValue(first + 2, stored.mark.count);
        q.bindValue(first + 3, stored.mark.grade.isNull() ? u""_s : stored.mark.grade);
        q.bindValue(first + 4, stored.mark.note.isNull() ? u""_s : stored.mark.note);
        if (stored.valuesOf) {
            const CanList::RecordCells cells = stored.valuesOf->recordCells(quint32(stored.place));
            for (int column = 0; column < ColumnCount; ++column) {
                const QString value = cells[size_t(column)].toString();
                q.bindValue(first + 5 + column, value.isNull() ? u""_s : value);
            }
            return;
        }
        for (int column = 0; column < ColumnCount; ++column) {
            const QString &value = stored.mark.values[size_t(column)];
            q.bindValue(first + 5 + column, value.isNull() ? u""_s : value);
        }
    };
    std::vector<qint64> newIds(put.size(), 0);
    std::vector<size_t> updates;
    std::vector<size_t> inserts;
    for (size_t i = 0; i < put.size(); ++i)
        (put[i].mark.id != 0 ? updates : inserts).push_back(i);
    if (!updates.empty()) {
        // A mark that another program has removed meanwhile is added anew:
        // a batch that changed fewer rows than it has is done row by row to
        // find it.
        QSqlQuery one(db);
        one.prepare(u"UPDATE marks SET place = ?, status = ?, count = ?, grade = ?, note = ?,"
                    " v0 = ?, v1 = ?, v2 = ?, v3 = ?, v4 = ?, v5 = ?, v6 = ?, v7 = ?, v8 = ?, v9 = ?"
                    " WHERE id = ? AND list = ?"_s);
        const size_t perStatement = (kMaxValues - 1) / (kPerRow + 1);
        Batched full;
        Batched last;
        for (size_t at = 0; at < updates.size(); at += perStatement) {
            const size_t rows = std::min(perStatement, updates.size() - at);
            QSqlQuery &update = statement(full, last, rows, perStatement, [&](size_t n) -> QString {
                return u"UPDATE marks SET place = n.column2, status = n.column3, count = n.column4,"
                       " grade = n.column5, note = n.column6, v0 = n.column7, v1 = n.column8, v2 = n.column9,"
                       " v3 = n.column10, v4 = n.column11, v5 = n.column12, v6 = n.column13, v7 = n.column14,"
                       " v8 = n.column15, v9 = n.column16 FROM (VALUES "_s
                    + rowsOf(n, kPerRow + 1) + u") AS n WHERE marks.id = n.column1 AND marks.list = ?"_s;
            });
            for (size_t i = 0; i < rows; ++i) {
                const Stored &stored = put[updates[at + i]];
                update.bindValue(int(i) * (kPerRow + 1), stored.mark.id);
                bind(update, int(i) * (kPerRow + 1) + 1, stored);
            }
            update.bindValue(int(rows) * (kPerRow + 1), list);
            if (!update.exec())
                failed(update.lastError());
            if (size_t(update.numRowsAffected()) == rows) {
                for (size_t i = 0; i < rows; ++i)
                    newIds[updates[at + i]] = put[updates[at + i]].mark.id;
                continue;
            }
            for (size_t i = 0; i < rows; ++i) {
                const size_t index = updates[at + i];
                bind(one, 0, put[index]);
                one.bindValue(kPerRow, put[index].mark.id);
                one.bindValue(kPerRow + 1, list);
                if (!one.exec())
                    failed(one.lastError());
                if (one.numRowsAffected() > 0)
                    newIds[index] = put[index].mark.id;
                else
                    inserts.push_back(index);
            }
        }
        one.finish();
        std::sort(inserts.begin(), inserts.end());
    }
    if (!inserts.empty()) {
        // The new marks get the numbers after the highest, in order, as
        // SQLite would give them one by one.
        if (!query.exec(u"SELECT coalesce(max(id), 0) FROM marks"_s) || !query.next())
            failed(query.lastError());
        qint64 nextId = query.value(0).toLongLong() + 1;
        query.finish();
        const size_t perStatement = kMaxValues / (kPerRow + 2);
        Batched full;
        Batched last;
        for (size_t at = 0; at < inserts.size(); at += perStatement) {
            const size_t rows = std::min(perStatement, inserts.size() - at);
            QSqlQuery &insert = statement(full, last, rows, perStatement, [&](size_t n) -> QString {
                return u"INSERT INTO marks (id, list, place, status, count, grade, note, %1) VALUES "_s.arg(
                           kValueColumns)
                    + rowsOf(n, kPerRow + 2);
            });
            for (size_t i = 0; i < rows; ++i) {
                const size_t index = inserts[at + i];
                const int first = int(i) * (kPerRow + 2);
                newIds[index] = nextId++;
                insert.bindValue(first, newIds[index]);
                insert.bindValue(first + 1, list);
                bind(insert, first + 2, put[index]);
            }
            if (!insert.exec())
                failed(insert.lastError());
        }
    }
    if (beforeCommit)
        beforeCommit();
    if (!query.exec(u"COMMIT"_s))
        failed(query.lastError());
    for (size_t i = 0; i < put.size(); ++i)
        put[i].mark.id = newIds[i];
}
