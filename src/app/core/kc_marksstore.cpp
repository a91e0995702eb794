#include "kc_marksstore.h"

#include "kc_marksjson.h"
#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_fileio_platform.h"
#include "kl_inifile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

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
    // The ten values of a can in one column, a JSON array of ten strings:
    // a million marks are written and read as a few thousand texts, which
    // ten columns would make ten million values.
    "CREATE TABLE marks_can (id INTEGER PRIMARY KEY, list INTEGER NOT NULL REFERENCES lists(id),"
    " place INTEGER NOT NULL, status INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 1,"
    " grade TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '', can TEXT NOT NULL);"
    "INSERT INTO marks_can SELECT id, list, place, status, count, grade, note,"
    " json_array(v0, v1, v2, v3, v4, v5, v6, v7, v8, v9) FROM marks;"
    "DROP TABLE marks;"
    "ALTER TABLE marks_can RENAME TO marks;"
    "CREATE INDEX marks_of_list ON marks(list, place, id)",
    // What finds a mark's can again, kept beside its values: opening a list
    // reads a few bytes per mark, and the values only of the marks whose can
    // is not found by them. The three fingerprints of eight bytes each, the
    // lowest first (appendKeyBytes); the migration fills them in (storeKeys).
    "ALTER TABLE marks ADD COLUMN keys BLOB",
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
    m_version = version;
    if (version > kSchemaVersion) {
        fail(Access::ReadOnly,
             tr("Die Markierungen in %1 stammen von einer neueren Version von kelvraCan; sie werden "
                "nur angezeigt.")
                 .arg(displayPath(m_path)));
        return true;
    }
    if (m_access == Access::ReadOnly) {
        // An older schema is read as it is, never changed by a reader.
        if (version == 0) {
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
    // IMMEDIATE: two programs that find an older schema at once migrate it
    // one after the other.
    if (!query.exec(u"BEGIN IMMEDIATE"_s)) {
        fail(Access::Off, reason(query.lastError()));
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
    QSqlError keysError;
    if (ok && version > 0 && version < 3) {
        keysError = storeKeys();
        ok = !keysError.isValid();
    }
    if (ok)
        ok = query.exec(u"UPDATE schema_version SET version = %1"_s.arg(kSchemaVersion));
    if (!ok || !db.commit()) {
        const QSqlError error = keysError.isValid() ? keysError : ok ? db.lastError() : query.lastError();
        db.rollback();
        fail(Access::Off, reason(error));
        return false;
    }
    m_version = kSchemaVersion;
    return true;
}

namespace {

// Rows per statement: a few thousand marks make one text of a few hundred
// kilobytes, small beside the list, and few enough statements that their
// cost vanishes.
constexpr qsizetype kChunkRows = 4096;
// Marks per text read: small enough that the memory of each chunk is used
// again for the next, not asked of the system anew.
constexpr qsizetype kReadRows = 256;

// A failure of the store's own texts: read as a damaged database.
QSqlError damaged()
{
    return QSqlError(QString(), QString(), QSqlError::UnknownError, QString::number(kCorrupt));
}

void appendNumber(QByteArray &out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end - digits);
}

// Appends the can's values as a JSON array of ten strings.
template <typename Value>
void appendCan(QByteArray &out, Value &&value)
{
    out.append('[');
    for (int column = 0; column < ColumnCount; ++column) {
        if (column > 0)
            out.append(',');
        appendJsonString(out, value(column));
    }
    out.append(']');
}

// Appends the row's can and returns its keys, made of the same cells.
MarkKeys appendCan(QByteArray &out, const MarkStore::Row &row)
{
    if (row.values) {
        appendCan(out, [&](int column) { return TextView((*row.values)[size_t(column)]); });
        return markKeys(*row.values);
    }
    const CanList::RecordCells cells = row.valuesOf->recordCells(quint32(row.place));
    appendCan(out, [&](int column) { return cells[size_t(column)]; });
    return cellKeys(cells);
}

// Reads a can's values, a JSON array of ten strings, one after the other
// into text; bounds gets where each begins, and where the last ends.
bool readCan(JsonReader &in, QString &text, std::array<qsizetype, ColumnCount + 1> &bounds)
{
    text.resize(0);
    if (!in.take('['))
        return false;
    for (int column = 0; column < ColumnCount; ++column) {
        bounds[size_t(column)] = text.size();
        if ((column > 0 && !in.take(',')) || !in.readString(text))
            return false;
    }
    bounds[ColumnCount] = text.size();
    return in.take(']');
}

// The keys of a mark as the store keeps them, and as a chunk's keys are
// bound to a statement that takes each mark's with substr(): a BLOB, which
// SQLite neither converts nor parses.
constexpr qsizetype kKeyBytes = 24;

void appendKeyBytes(QByteArray &out, const MarkKeys &keys)
{
    char bytes[kKeyBytes];
    char *p = bytes;
    for (const quint64 key : {keys.values, keys.invNo, keys.name})
        for (int byte = 0; byte < 8; ++byte)
            *p++ = char(key >> (8 * byte));
    out.append(bytes, kKeyBytes);
}

MarkKeys keysAt(const char *bytes)
{
    std::array<quint64, 3> keys{};
    for (size_t k = 0; k < 3; ++k)
        for (int byte = 7; byte >= 0; --byte)
            keys[k] = (keys[k] << 8) | uchar(bytes[k * 8 + size_t(byte)]);
    return {keys[0], keys[1], keys[2]};
}

// A chunk's places for the same: a number of fixed width each, which CAST
// reads from the bytes substr() gives.
constexpr qsizetype kPlaceBytes = 20;

void appendPlace(QByteArray &out, qint64 place)
{
    char digits[kPlaceBytes];
    std::fill(std::begin(digits), std::end(digits), '0');
    const quint64 magnitude = place < 0 ? 0 - quint64(place) : quint64(place);
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, magnitude).ptr;
    std::copy(number, end, digits + kPlaceBytes - (end - number));
    if (place < 0)
        digits[0] = '-';
    out.append(digits, kPlaceBytes);
}

const QString &textOf(const QString *text)
{
    static const QString none = u""_s;
    return text && !text->isNull() ? *text : none;
}

// What a command writes alike to many marks: SQLite takes it once per
// statement, and each mark gives only its own number, place and can.
struct Shared
{
    MarkStatus status;
    int count;
    const QString *grade;
    const QString *note;

    explicit Shared(const MarkStore::Row &row)
        : status(row.status), count(row.count), grade(&textOf(row.grade)), note(&textOf(row.note))
    {
    }
    bool operator==(const Shared &other) const
    {
        return status == other.status && count == other.count && *grade == *other.grade && *note == *other.note;
    }
    void bind(QSqlQuery &query, int first) const
    {
        query.bindValue(first, int(status));
        query.bindValue(first + 1, count);
        query.bindValue(first + 2, *grade);
        query.bindValue(first + 3, *note);
    }
};

struct SharedHash
{
    size_t operator()(const Shared &shared) const
    {
        return qHashMulti(0, int(shared.status), shared.count, *shared.grade, *shared.note);
    }
};

}  // namespace

QSqlError MarkStore::storeKeys()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT id, CAST(can AS BLOB) FROM marks WHERE keys IS NULL"_s))
        return query.lastError();
    // Each mark's number with the place of its keys among those of the
    // chunk, as the update takes them.
    QByteArray json;
    QByteArray keys;
    std::vector<std::pair<QByteArray, QByteArray>> chunks;
    QString text;
    std::array<qsizetype, ColumnCount + 1> bounds{};
    std::array<QStringView, ColumnCount> views{};
    qsizetype rows = 0;
    while (query.next()) {
        const QByteArray can = query.value(1).toByteArray();
        JsonReader in(can);
        if (!readCan(in, text, bounds))
            return damaged();
        for (size_t c = 0; c < size_t(ColumnCount); ++c)
            views[c] = QStringView(text).sliced(bounds[c], bounds[c + 1] - bounds[c]);
        json.append(rows == 0 ? "{\"" : ",\"");
        appendNumber(json, query.value(0).toLongLong());
        json.append("\":");
        appendNumber(json, rows);
        appendKeyBytes(keys, markKeys(views));
        if (++rows == kChunkRows) {
            chunks.emplace_back(json.append('}'), keys);
            json.clear();
            keys.clear();
            rows = 0;
        }
    }
    if (query.lastError().isValid())
        return query.lastError();
    if (rows > 0)
        chunks.emplace_back(json.append('}'), keys);
    query.finish();
    if (!query.prepare(u"UPDATE marks SET keys = substr(?, j.value * 24 + 1, 24)"
                       " FROM json_each(CAST(? AS TEXT)) AS j WHERE marks.id = CAST(j.key AS INTEGER)"_s))
        return query.lastError();
    for (const auto &[ids, bytes] : chunks) {
        query.bindValue(0, bytes);
        query.bindValue(1, ids);
        if (!query.exec())
            return query.lastError();
    }
    return {};
}

bool MarkStore::read(const QString &listKey, const std::function<void(const Stored &)> &visit, Values values,
                     const std::vector<qint64> *only)
{
    if (!QSqlDatabase::contains(m_connection) || m_access == Access::Off)
        return m_access != Access::Off;
    if (only && only->empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto failed = [&](const QSqlError &error) {
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        fail(Access::Off, reason(error));
        return false;
    };
    // One snapshot for all the chunks, whatever another program writes
    // meanwhile.
    if (!query.exec(u"BEGIN"_s))
        return failed(query.lastError());
    query.prepare(u"SELECT id FROM lists WHERE key = ?"_s);
    query.addBindValue(listKey);
    if (!query.exec())
        return failed(query.lastError());
    if (!query.next()) {
        query.finish();
        query.exec(u"COMMIT"_s);
        return true;
    }
    const qint64 list = query.value(0).toLongLong();
    query.finish();
    // The marks are read in the order of their places. Where that is the
    // order of their numbers too, as for marks set or imported together,
    // the table is read as it lies, without a look-up by number per mark.
    bool byNumber = true;
    if (!only) {
        if (!query.prepare(u"SELECT CAST(group_concat(id) AS BLOB) FROM (SELECT id FROM marks WHERE list = ?"
                           " ORDER BY place, id)"_s))
            return failed(query.lastError());
        query.addBindValue(list);
        if (!query.exec() || !query.next())
            return failed(query.lastError());
        const QByteArray ids = query.value(0).toByteArray();
        query.finish();
        JsonReader in(ids);
        qint64 previous = std::numeric_limits<qint64>::min();
        for (bool first = true; byNumber && !in.atEnd(); first = false) {
            qint64 id = 0;
            if ((!first && !in.take(',')) || !in.readInteger(id))
                return failed(damaged());
            byNumber = id > previous;
            previous = id;
        }
    }
    // An older schema, read as it is, has no keys: they are made of the
    // values.
    const bool keysStored = m_version >= 3;
    const bool withCan = values != Values::KeysOnly || !keysStored;
    // A chunk of marks as a text per column: SQLite joins each column's
    // values without making a text per mark. Grades and notes are JSON
    // strings, the cans JSON arrays.
    const QString can = !withCan ? u"''"_s
        : m_version < 2          ? u"json_array(v0, v1, v2, v3, v4, v5, v6, v7, v8, v9)"_s
                                 : u"can"_s;
    const QString keys = keysStored ? u"ifnull(keys, zeroblob(24))"_s : u"x''"_s;
    QString where;
    if (only)
        // By number, not through the index of the list's places, which
        // would go through all of its marks for each chunk.
        where = u"+list = ? AND id IN (SELECT value FROM json_each(CAST(? AS TEXT))) ORDER BY place, id"_s;
    else if (byNumber)
        where = u"+list = ? AND id > ? ORDER BY id LIMIT %1"_s.arg(kReadRows);
    else
        where = u"list = ? AND (place, id) > (?, ?) ORDER BY place, id LIMIT %1"_s.arg(kReadRows);
    if (!query.prepare(u"SELECT CAST(group_concat(id) AS BLOB), CAST(group_concat(place) AS BLOB),"
                       " CAST(group_concat(status) AS BLOB), CAST(group_concat(count) AS BLOB),"
                       " CAST(group_concat(CASE grade WHEN '' THEN '\"\"' ELSE json_quote(grade) END) AS BLOB),"
                       " CAST(group_concat(CASE note WHEN '' THEN '\"\"' ELSE json_quote(note) END) AS BLOB),"
                       " CAST(group_concat(can) AS BLOB), CAST(group_concat(keys, '') AS BLOB), count(*)"
                       " FROM (SELECT id, place, status, count, grade, note, %1 AS can, %2 AS keys FROM marks"
                       " WHERE %3)"_s.arg(can, keys, where)))
        return failed(query.lastError());
    Stored stored;
    QString text;  // the values of the mark, one after the other
    std::array<qsizetype, ColumnCount + 1> bounds{};
    qint64 afterPlace = std::numeric_limits<qint64>::min();
    qint64 afterId = std::numeric_limits<qint64>::min();
    std::array<QByteArray, 8> columns;
    QByteArray ids;
    for (size_t at = 0;;) {
        query.bindValue(0, list);
        if (only) {
            const size_t end = std::min(only->size(), at + size_t(kReadRows));
            ids = "[";
            for (size_t i = at; i < end; ++i) {
                if (i > at)
                    ids.append(',');
                appendNumber(ids, (*only)[i]);
            }
            ids.append(']');
            query.bindValue(1, ids);
            at = end;
        } else if (byNumber) {
            query.bindValue(1, afterId);
        } else {
            query.bindValue(1, afterPlace);
            query.bindValue(2, afterId);
        }
        if (!query.exec() || !query.next())
            return failed(query.lastError());
        for (int c = 0; c < 8; ++c)
            columns[size_t(c)] = query.value(c).toByteArray();
        const qint64 rows = query.value(8).toLongLong();
        query.finish();
        if (keysStored && columns[7].size() != rows * kKeyBytes)
            return failed(damaged());
        std::array<JsonReader, 7> in{JsonReader(columns[0]), JsonReader(columns[1]), JsonReader(columns[2]),
                                     JsonReader(columns[3]), JsonReader(columns[4]), JsonReader(columns[5]),
                                     JsonReader(columns[6])};
        for (qint64 row = 0; row < rows; ++row) {
            qint64 status = 0;
            qint64 count = 0;
            stored.mark.grade.resize(0);
            stored.mark.note.resize(0);
            if (row > 0 && !std::all_of(in.begin(), in.end(), [](JsonReader &r) { return r.take(','); }))
                return failed(damaged());
            bool ok = in[0].readInteger(stored.mark.id) && in[1].readInteger(stored.place) && in[2].readInteger(status)
                && in[3].readInteger(count) && in[4].readString(stored.mark.grade)
                && in[5].readString(stored.mark.note);
            if (ok && withCan)
                ok = readCan(in[6], text, bounds);
            if (!ok)
                return failed(damaged());
            stored.mark.status =
                status >= 0 && status <= int(MarkStatus::Double) ? MarkStatus(status) : MarkStatus::None;
            stored.mark.count = int(std::clamp<qint64>(count, 1, std::numeric_limits<int>::max()));
            if (withCan) {
                for (size_t c = 0; c < size_t(ColumnCount); ++c) {
                    stored.views[c] = QStringView(text).sliced(bounds[c], bounds[c + 1] - bounds[c]);
                    if (values == Values::Copied)
                        stored.mark.values[c] = stored.views[c].toString();
                }
            }
            stored.keys = keysStored ? keysAt(columns[7].constData() + row * kKeyBytes) : markKeys(stored.views);
            if (std::pair(stored.place, stored.mark.id) > std::pair(afterPlace, afterId)) {
                afterPlace = stored.place;
                afterId = stored.mark.id;
            }
            visit(stored);
        }
        if (only ? at >= only->size() : rows < kReadRows)
            break;
    }
    query.exec(u"COMMIT"_s);
    return true;
}

void MarkStore::write(const QString &listKey, std::vector<Stored> &put, const std::vector<qint64> &remove,
                      const std::function<void()> &beforeCommit)
{
    std::vector<Row> rows;
    rows.reserve(put.size());
    for (const Stored &stored : put) {
        Row row;
        row.id = stored.mark.id;
        row.place = stored.place;
        row.grade = &stored.mark.grade;
        row.note = &stored.mark.note;
        row.values = stored.valuesOf ? nullptr : &stored.mark.values;
        row.valuesOf = stored.valuesOf;
        row.count = stored.mark.count;
        row.status = stored.mark.status;
        rows.push_back(row);
    }
    write(listKey, rows, remove, beforeCommit);
    for (size_t i = 0; i < put.size(); ++i)
        put[i].mark.id = rows[i].id;
}

void MarkStore::write(const QString &listKey, std::vector<Row> &put, const std::vector<qint64> &remove,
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
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        const QString why = reason(error);
        const int code = sqliteCode(error);
        if (code == kNotADatabase || code == kCorrupt)
            fail(Access::Off, why);
        else if (code == kReadOnly)
            fail(Access::ReadOnly, why);
        throw KvError(why);
    };
    const auto prepared = [&](QSqlQuery &q, const QString &statement) {
        if (!q.prepare(statement))
            failed(q.lastError());
    };
    const auto run = [&](QSqlQuery &q) {
        if (!q.exec())
            failed(q.lastError());
    };
    // IMMEDIATE: the write lock at once, so that waiting for another
    // program happens before any change, not at the commit.
    if (!query.exec(u"BEGIN IMMEDIATE"_s))
        failed(query.lastError());
    qint64 list = 0;
    prepared(query, u"SELECT id FROM lists WHERE key = ?"_s);
    query.addBindValue(listKey);
    run(query);
    if (query.next()) {
        list = query.value(0).toLongLong();
    } else {
        prepared(query, u"INSERT INTO lists (key) VALUES (?)"_s);
        query.addBindValue(listKey);
        run(query);
        list = query.lastInsertId().toLongLong();
    }
    query.finish();

    QByteArray json;
    json.reserve(kChunkRows * 256);
    QByteArray keys;
    QByteArray places;
    if (!remove.empty()) {
        QSqlQuery del(db);
        prepared(del, u"DELETE FROM marks WHERE id IN (SELECT value FROM json_each(CAST(? AS TEXT)))"_s);
        for (size_t at = 0; at < remove.size(); at += size_t(kChunkRows)) {
            json = "[";
            for (size_t i = at; i < std::min(remove.size(), at + size_t(kChunkRows)); ++i) {
                if (i > at)
                    json.append(',');
                appendNumber(json, remove[i]);
            }
            json.append(']');
            del.bindValue(0, json);
            run(del);
        }
    }

    std::vector<qint64> newIds(put.size(), 0);
    std::vector<size_t> inserts;
    // The marks to change, by what they share. A mark of a can as it is
    // keeps the values it holds, which are the can's but for blanks at
    // their ends; one with values of its own writes them.
    std::unordered_map<Shared, std::array<std::vector<size_t>, 2>, SharedHash> updates;
    for (size_t i = 0; i < put.size(); ++i) {
        if (put[i].id == 0)
            inserts.push_back(i);
        else
            updates[Shared(put[i])][put[i].valuesStored ? 0 : 1].push_back(i);
    }
    if (!updates.empty()) {
        QSqlQuery placeOnly(db);
        prepared(placeOnly,
                 u"UPDATE marks SET place = j.value, status = ?, count = ?, grade = ?, note = ?"
                 " FROM json_each(CAST(? AS TEXT)) AS j"
                 " WHERE marks.id = CAST(j.key AS INTEGER) AND +marks.list = ?"_s);
        QSqlQuery withCan(db);
        prepared(withCan,
                 u"UPDATE marks SET status = ?, count = ?, grade = ?, note = ?, place = j.value ->> 0,"
                 " can = j.value -> 1, keys = substr(?, (j.value ->> 2) * 24 + 1, 24)"
                 " FROM json_each(CAST(? AS TEXT)) AS j"
                 " WHERE marks.id = CAST(j.key AS INTEGER) AND +marks.list = ?"_s);
        // A mark that another program has removed meanwhile is added anew.
        QSqlQuery present(db);
        prepared(present,
                 u"SELECT CAST(j.key AS INTEGER) FROM json_each(CAST(? AS TEXT)) AS j WHERE EXISTS"
                 " (SELECT 1 FROM marks WHERE id = CAST(j.key AS INTEGER) AND list = ?)"_s);
        for (const auto &[shared, kinds] : updates) {
            for (int kind = 0; kind < 2; ++kind) {
                const std::vector<size_t> &indexes = kinds[size_t(kind)];
                QSqlQuery &update = kind == 0 ? placeOnly : withCan;
                for (size_t at = 0; at < indexes.size(); at += size_t(kChunkRows)) {
                    const size_t end = std::min(indexes.size(), at + size_t(kChunkRows));
                    json = "{";
                    keys.clear();
                    for (size_t i = at; i < end; ++i) {
                        const Row &stored = put[indexes[i]];
                        if (i > at)
                            json.append(',');
                        json.append('"');
                        appendNumber(json, stored.id);
                        json.append("\":");
                        if (kind == 0) {
                            appendNumber(json, stored.place);
                        } else {
                            json.append('[');
                            appendNumber(json, stored.place);
                            json.append(',');
                            const MarkKeys made = appendCan(json, stored);
                            json.append(',');
                            appendNumber(json, qint64(i - at));
                            json.append(']');
                            appendKeyBytes(keys, made);
                        }
                    }
                    json.append('}');
                    shared.bind(update, 0);
                    if (kind == 1)
                        update.bindValue(4, keys);
                    update.bindValue(4 + kind, json);
                    update.bindValue(5 + kind, list);
                    run(update);
                    if (size_t(update.numRowsAffected()) == end - at) {
                        for (size_t i = at; i < end; ++i)
                            newIds[indexes[i]] = put[indexes[i]].id;
                        continue;
                    }
                    present.bindValue(0, json);
                    present.bindValue(1, list);
                    run(present);
                    QSet<qint64> found;
                    while (present.next())
                        found.insert(present.value(0).toLongLong());
                    present.finish();
                    for (size_t i = at; i < end; ++i) {
                        if (found.contains(put[indexes[i]].id))
                            newIds[indexes[i]] = put[indexes[i]].id;
                        else
                            inserts.push_back(indexes[i]);
                    }
                }
            }
        }
        std::sort(inserts.begin(), inserts.end());
    }
    if (!inserts.empty()) {
        // The new marks get the numbers after the highest, in order, as
        // SQLite gives them; a run of marks that share their status,
        // condition and note is one statement.
        if (!query.exec(u"SELECT coalesce(max(id), 0) FROM marks"_s) || !query.next())
            failed(query.lastError());
        qint64 nextId = query.value(0).toLongLong() + 1;
        query.finish();
        // Numbered in the order of their places, whatever order the rows
        // were chosen in: the marks are then read in the order they lie.
        // Those of one place keep the order they were given in.
        std::stable_sort(inserts.begin(), inserts.end(),
                         [&](size_t a, size_t b) { return put[a].place < put[b].place; });
        QSqlQuery insert(db);
        prepared(insert,
                 u"INSERT INTO marks (status, count, grade, note, list, place, keys, can)"
                 " SELECT ?, ?, ?, ?, ?, CAST(substr(?, key * 20 + 1, 20) AS INTEGER), substr(?, key * 24 + 1, 24),"
                 " value FROM json_each(CAST(? AS TEXT))"_s);
        for (size_t at = 0; at < inserts.size();) {
            const Shared shared(put[inserts[at]]);
            size_t end = at;
            // The cans as a JSON array, each mark's place and keys where its
            // number in the array says.
            json = "[";
            places.clear();
            keys.clear();
            for (; end < inserts.size() && end - at < size_t(kChunkRows) && Shared(put[inserts[end]]) == shared;
                 ++end) {
                const Row &stored = put[inserts[end]];
                if (end > at)
                    json.append(',');
                const MarkKeys made = appendCan(json, stored);
                appendPlace(places, stored.place);
                appendKeyBytes(keys, made);
            }
            json.append(']');
            shared.bind(insert, 0);
            insert.bindValue(4, list);
            insert.bindValue(5, places);
            insert.bindValue(6, keys);
            insert.bindValue(7, json);
            run(insert);
            const qint64 last = nextId + qint64(end - at) - 1;
            if (insert.lastInsertId().toLongLong() != last)
                failed(damaged());
            for (size_t i = at; i < end; ++i)
                newIds[inserts[i]] = nextId++;
            at = end;
        }
    }
    if (beforeCommit)
        beforeCommit();
    if (!query.exec(u"COMMIT"_s))
        failed(query.lastError());
    for (size_t i = 0; i < put.size(); ++i)
        put[i].id = newIds[i];
}
