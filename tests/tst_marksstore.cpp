/*
 * Tests MarkStore, which keeps marks per named list in an SQLite file. write stores or changes
 * marks, fills in their ids and removes the ids it is given, all in one command; read hands each
 * stored mark to a callback in the order of its place. The tests check exact round trips of many
 * values, separation of lists, migration from the two earlier schemas, faults that must leave the
 * file alone, read-only files, a writer killed mid-command and two writers at once. The last two
 * start KV_MARKSWRITER as separate processes and send them the line los once they are running.
 */
#include "kc_marksstore.h"
#include "kl_error.h"
#include "kvtest.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The list name used unless a test names another; databaseOfThree stores its marks under it.
const QString kList = u"Ruvs Dosen"_s;

// Builds a mark to store: a count of 3 for double marks and 1 otherwise, grade 1-, the caption as
// value 0, and 400 plus the place as value 7, so place 2 gives 402. The id is not set here; write
// fills it in.
MarkStore::Stored stored(const QString &caption, MarkStatus status, qint64 place, const QString &note = {})
{
    MarkStore::Stored s;
    s.mark.status = status;
    s.mark.count = status == MarkStatus::Double ? 3 : 1;
    s.mark.grade = u"1-"_s;
    s.mark.note = note;
    s.mark.values[0] = caption;
    s.mark.values[7] = QString::number(400 + place);
    s.place = place;
    return s;
}

// The marks of the list as stored, by caption.
QStringList captions(MarkStore &store, const QString &list = kList)
{
    // Collects value 0 of each mark in the order read returns them.
    QStringList out;
    store.read(list, [&](const MarkStore::Stored &s) { out.append(s.mark.values[0]); });
    return out;
}

QStringList captionsIn(const QString &path, const QString &list = kList)
{
    // Opens its own store on the path, separate from any store the test holds.
    MarkStore store(path);
    return captions(store, list);
}

// A database of three marks.
QString databaseOfThree(const QString &folder)
{
    // Stores Pils, Hell and Bock at places 0, 1 and 2 with the statuses have, want and double, in
    // one write with nothing removed; several tests start from this file.
    const QString path = folder + u"/kvcan-marks.sqlite"_s;
    MarkStore store(path);
    std::vector<MarkStore::Stored> put{stored(u"Pils"_s, MarkStatus::Have, 0), stored(u"Hell"_s, MarkStatus::Want, 1),
                                       stored(u"Bock"_s, MarkStatus::Double, 2)};
    store.write(kList, put, {});
    return path;
}

std::unique_ptr<QProcess> startWriter(const QString &database, const QString &list, int marks, int commands,
                                      bool hang = false)
{
    // Arguments are the database, the list name, the number of marks and the number of commands,
    // plus hang when asked. The process is left running, and callers write los to its standard
    // input.
    auto process = std::make_unique<QProcess>();
    QStringList arguments{database, list, QString::number(marks), QString::number(commands)};
    if (hang)
        arguments.append(u"hang"_s);
    process->start(QStringLiteral(KV_MARKSWRITER), arguments);
    process->waitForStarted();
    return process;
}

}  // namespace

class TestMarkStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesAndReadsMarks();
    void keepsManyMarksExactly();
    void keepsListsApart();
    void readingMakesNoFile();
    void takesADatabaseOfTheFirstShape();
    void takesADatabaseOfTheSecondShape();
    void putsBackAMarkRemovedMeanwhile();
    void faultsLeaveTheFileAlone_data();
    void faultsLeaveTheFileAlone();
    void readOnlyDatabaseIsShownOnly();
    void killedInsideACommandLeavesNoneOfIt();
    void twoProgramsShareOneDatabase();
};

void TestMarkStore::storesAndReadsMarks()
{
    QTemporaryDir dir;
    // The folder neu does not exist yet. access reports Absent until the first write creates the
    // file, then Writable.
    const QString path = dir.filePath(u"neu/kvcan-marks.sqlite"_s);
    MarkStore store(path);
    QCOMPARE(store.access(), MarkStore::Access::Absent);
    std::vector<MarkStore::Stored> put{stored(u"Zwickel"_s, MarkStatus::Double, 7, u"mit \"Delle\""_s),
                                       stored(u"Äppler"_s, MarkStatus::Want, 2)};
    store.write(kList, put, {});
    // write fills in each mark's id in the vector it is given; the two ids must be positive and
    // distinct.
    QVERIFY(put[0].mark.id > 0 && put[1].mark.id > 0 && put[0].mark.id != put[1].mark.id);
    QCOMPARE(store.access(), MarkStore::Access::Writable);

    MarkStore again(path);
    std::vector<MarkStore::Stored> read;
    // read returns true when the marks could be read. The order is by place, so Äppler at place 2
    // comes before Zwickel at place 7.
    QVERIFY(again.read(kList, [&](const MarkStore::Stored &s) { read.push_back(s); }));
    QCOMPARE(read.size(), size_t(2));
    // In the order of their places.
    QCOMPARE(read[0].mark, put[1].mark);
    QCOMPARE(read[1].mark, put[0].mark);
    QCOMPARE(read[1].place, 7);

    // A change and a removal in one command.
    read[1].mark.status = MarkStatus::Have;
    // The changed mark keeps its id, and Äppler's id is removed in the same write, leaving only
    // Zwickel.
    std::vector<MarkStore::Stored> change{read[1]};
    again.write(kList, change, {read[0].mark.id});
    QCOMPARE(change[0].mark.id, read[1].mark.id);
    QCOMPARE(captionsIn(path), QStringList{u"Zwickel"_s});
    // A separate Qt connection named check looks at the file directly: it must be in WAL journal
    // mode and carry the present schema version.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
    db.setDatabaseName(path);
    QVERIFY(db.open());
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(u"PRAGMA journal_mode"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"wal"_s);
        QVERIFY(query.exec(u"SELECT version FROM schema_version"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), MarkStore::kSchemaVersion);
    }
    db.close();
    // The handle is cleared before removeDatabase because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    db = {};
    QSqlDatabase::removeDatabase(u"check"_s);
}

// A command of many marks spans several statements; every value comes back
// as it went in, read whole or as views, a NUL, a line break or quotes in
// it too.
void TestMarkStore::keepsManyMarksExactly()
{
    QTemporaryDir dir;
    MarkStore store(dir.filePath(u"kvcan-marks.sqlite"_s));
    std::vector<MarkStore::Stored> put;
    // 300 marks at places 0 to 299, each with its own tenth value.
    for (int i = 0; i < 300; ++i) {
        MarkStore::Stored s = stored(u"Dose %1"_s.arg(i), MarkStatus::Have, i);
        s.mark.values[9] = u"Zusatz %1"_s.arg(i);
        put.push_back(s);
    }
    // Marks 17 to 20 carry a NUL, a line break, quotes with SQL-like text, and a lone quote as the
    // note; each must come back unchanged.
    put[17].mark.values[3] = QStringLiteral("mit\0NUL");
    put[18].mark.values[4] = u"zwei\nZeilen"_s;
    put[19].mark.values[5] = u"O'Haras ''Stout' -- ; DROP TABLE marks"_s;
    put[20].mark.note = u"'"_s;
    // The later half first: the marks' numbers then run against their
    // places, and they are still read in the order of their places.
    for (const auto &[from, to] : {std::pair(150, 300), std::pair(0, 150)}) {
        // After each half is written, the ids that write filled in are copied back, so put[i]
        // holds the stored id of mark i.
        std::vector<MarkStore::Stored> half(put.begin() + from, put.begin() + to);
        store.write(kList, half, {});
        for (int i = from; i < to; ++i)
            put[size_t(i)].mark.id = half[size_t(i - from)].mark.id;
    }
    // Every second one changed, the first few removed, in one command.
    std::vector<MarkStore::Stored> change;
    // Marks 10, 12, 14 and so on up to 298 become wanted, and the ids of marks 0, 1 and 2 are
    // removed in the same write, so marks 3 to 299 remain.
    for (size_t i = 10; i < put.size(); i += 2) {
        put[i].mark.status = MarkStatus::Want;
        change.push_back(put[i]);
    }
    store.write(kList, change, {put[0].mark.id, put[1].mark.id, put[2].mark.id});
    std::vector<Mark> expected;
    for (size_t i = 3; i < put.size(); ++i)
        expected.push_back(put[i].mark);
    using Values = MarkStore::Values;
    // Copied fills mark.values. Viewed leaves them in s.views, which are turned back into strings
    // here. KeysOnly gives no values, so the expected can's values are put in before comparing. In
    // all three cases s.keys must equal markKeys of the can.
    for (const Values values : {Values::Copied, Values::Viewed, Values::KeysOnly}) {
        std::vector<Mark> read;
        QVERIFY(store.read(
            kList,
            [&](const MarkStore::Stored &s) {
                Mark mark = s.mark;
                // read.size() is the number of marks collected so far, so it indexes the expected
                // mark for this callback.
                const CanValues &can = expected.at(read.size()).values;
                // What finds the can again comes without its values.
                QCOMPARE(s.keys, markKeys(can));
                if (values == Values::Viewed)
                    for (size_t c = 0; c < size_t(ColumnCount); ++c)
                        mark.values[c] = s.views[c].toString();
                else if (values == Values::KeysOnly)
                    mark.values = can;
                read.push_back(mark);
            },
            values));
        QCOMPARE(read.size(), expected.size());
        for (size_t i = 0; i < read.size(); ++i)
            QCOMPARE(read[i], expected[i]);
    }
    // A few marks by their numbers, across chunks and across the two halves
    // written.
    std::vector<qint64> some;
    std::vector<Mark> someExpected;
    // Indexes 18 and 19 carry odd values, and 149 and 150 sit on either side of the two halves
    // written. Reading with &some must return exactly these six marks, in this order.
    for (const size_t i : {3, 18, 19, 149, 150, 299}) {
        some.push_back(put[i].mark.id);
        someExpected.push_back(put[i].mark);
    }
    std::vector<Mark> read;
    QVERIFY(store.read(
        kList, [&](const MarkStore::Stored &s) { read.push_back(s.mark); }, Values::Copied, &some));
    QCOMPARE(read, someExpected);
}

void TestMarkStore::keepsListsApart()
{
    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    MarkStore store(path);
    // A mark under a second list name leaves the three under kList as they were, and a name never
    // written yields no marks.
    std::vector<MarkStore::Stored> put{stored(u"Ale"_s, MarkStatus::Have, 0)};
    store.write(u"Tauschliste Ole"_s, put, {});
    QCOMPARE(captions(store), (QStringList{u"Pils"_s, u"Hell"_s, u"Bock"_s}));
    QCOMPARE(captions(store, u"Tauschliste Ole"_s), QStringList{u"Ale"_s});
    QCOMPARE(captions(store, u"unbekannt"_s), QStringList());
}

void TestMarkStore::readingMakesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan-marks.sqlite"_s);
    MarkStore store(path);
    // With no file yet, read succeeds without a single callback and canWrite is true, yet the file
    // must still not exist: neither opening nor reading creates it.
    QVERIFY(store.read(kList, [](const MarkStore::Stored &) { QFAIL("no marks"); }));
    QVERIFY(store.canWrite());
    QVERIFY(!QFile::exists(path));
}

// The first schema kept the ten values in ten columns: a reader takes such
// a database as it is, a writer moves its marks to the present shape.
void TestMarkStore::takesADatabaseOfTheFirstShape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan-marks.sqlite"_s);
    std::vector<Mark> expected;
    {
        // Builds a version 1 file by hand with plain SQL, with one column, v0 to v9, per value and
        // two lists with ids 1 and 2.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"first"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement :
             {u"PRAGMA journal_mode = WAL"_s, u"CREATE TABLE schema_version (version INTEGER NOT NULL)"_s,
              u"INSERT INTO schema_version (version) VALUES (1)"_s,
              u"CREATE TABLE lists (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)"_s,
              u"CREATE TABLE marks (id INTEGER PRIMARY KEY, list INTEGER NOT NULL REFERENCES lists(id),"
              " place INTEGER NOT NULL, status INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 1,"
              " grade TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '',"
              " v0 TEXT NOT NULL, v1 TEXT NOT NULL, v2 TEXT NOT NULL, v3 TEXT NOT NULL, v4 TEXT NOT NULL,"
              " v5 TEXT NOT NULL, v6 TEXT NOT NULL, v7 TEXT NOT NULL, v8 TEXT NOT NULL, v9 TEXT NOT NULL)"_s,
              u"CREATE INDEX marks_of_list ON marks(list, place, id)"_s,
              u"INSERT INTO lists (id, key) VALUES (1, 'Ruvs Dosen'), (2, 'Tauschliste Ole')"_s})
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        const QStringList values[] = {
            {u"Pils \"Spezial\""_s, u"Brauerei Müller"_s, u"Deutschland"_s, u"Regal 1"_s, u"33"_s, u"0,5"_s, u"2013"_s,
             u"401"_s, u"31.03.13"_s, u"zwei\nZeilen"_s},
            {u"Hell"_s, QStringLiteral("mit\0NUL"), u"Österreich"_s, u""_s, u""_s, u""_s, u""_s, u"402"_s, u""_s,
             u"a\\b"_s},
        };
        // Seventeen placeholders: id, place, status, count, grade, note, then the ten values; the
        // list is fixed at 1. The two marks get ids 5 and 6 at places 10 and 11.
        query.prepare(u"INSERT INTO marks VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < 2; ++i) {
            Mark mark;
            mark.id = 5 + i;
            mark.status = i == 0 ? MarkStatus::Double : MarkStatus::Want;
            mark.count = i == 0 ? 3 : 1;
            mark.grade = i == 0 ? u"1-"_s : QString();
            mark.note = i == 0 ? QString() : u"vom \"Flohmarkt\""_s;
            query.bindValue(0, mark.id);
            query.bindValue(1, 10 + i);
            query.bindValue(2, int(mark.status));
            query.bindValue(3, mark.count);
            // A null grade or note is bound as empty text, since the columns are NOT NULL.
            query.bindValue(4, mark.grade.isNull() ? u""_s : mark.grade);
            query.bindValue(5, mark.note.isNull() ? u""_s : mark.note);
            for (int column = 0; column < ColumnCount; ++column) {
                mark.values[size_t(column)] = values[i][column];
                query.bindValue(6 + column, values[i][column]);
            }
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            expected.push_back(mark);
        }
        // Ale in list 2 is given no id, so SQLite assigns the next rowid, 7.
        QVERIFY(query.exec(u"INSERT INTO marks (list, place, status, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9)"
                           " VALUES (2, 0, 1, 'Ale', '', '', '', '', '', '', '', '', '')"_s));
        query.finish();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(u"first"_s);
    }
    const auto readAll = [](MarkStore &store) {
        std::vector<Mark> read;
        store.read(kList, [&](const MarkStore::Stored &s) { read.push_back(s.mark); });
        return read;
    };
    const QByteArray before = kvtest::readFile(path);
    {
        // The second argument opens the store read-only: it reports ReadOnly, reads the old shape
        // as it is, and must leave the bytes unchanged.
        MarkStore reader(path, true);
        QCOMPARE(reader.access(), MarkStore::Access::ReadOnly);
        QCOMPARE(readAll(reader), expected);
    }
    QVERIFY(kvtest::readFile(path) == before);

    // A writable store on the same file must read the same marks and keep the second list's Ale.
    MarkStore store(path);
    QCOMPARE(store.access(), MarkStore::Access::Writable);
    QCOMPARE(readAll(store), expected);
    QCOMPARE(captions(store, u"Tauschliste Ole"_s), QStringList{u"Ale"_s});
    std::vector<MarkStore::Stored> put{stored(u"Bock"_s, MarkStatus::Have, 12)};
    store.write(kList, put, {});
    // Ids 5, 6 and 7 are taken, so the new mark gets 8; Bock at place 12 then follows Pils and
    // Hell at 10 and 11.
    QCOMPARE(put[0].mark.id, 8);
    QCOMPARE(captionsIn(path), (QStringList{u"Pils \"Spezial\""_s, u"Hell"_s, u"Bock"_s}));
}

// The second schema kept the values as one JSON array and nothing beside
// them: a reader makes what finds the cans again of the values, a writer
// stores it with each mark.
void TestMarkStore::takesADatabaseOfTheSecondShape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan-marks.sqlite"_s);
    // Value 7 differs: 401 for Pils, empty for Hell. Values 8 and 9 hold quotes and a line break
    // that the JSON array must carry through.
    const CanValues pils{u"Pils"_s, u"Brauerei Müller"_s, u"Ort"_s,         u"Deutschland"_s, u""_s, u""_s, u""_s,
                         u"401"_s,  u"Regal \"1\""_s,     u"zwei\nZeilen"_s};
    const CanValues hell = [&] {
        CanValues v = pils;
        v[0] = u"Hell"_s;
        v[7] = u""_s;
        return v;
    }();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"second"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement :
             {u"PRAGMA journal_mode = WAL"_s, u"CREATE TABLE schema_version (version INTEGER NOT NULL)"_s,
              u"INSERT INTO schema_version (version) VALUES (2)"_s,
              u"CREATE TABLE lists (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)"_s,
              u"CREATE TABLE marks (id INTEGER PRIMARY KEY, list INTEGER NOT NULL REFERENCES lists(id),"
              " place INTEGER NOT NULL, status INTEGER NOT NULL, count INTEGER NOT NULL DEFAULT 1,"
              " grade TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '', can TEXT NOT NULL)"_s,
              u"CREATE INDEX marks_of_list ON marks(list, place, id)"_s,
              u"INSERT INTO lists (id, key) VALUES (1, 'Ruvs Dosen')"_s})
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        // Only list, place and status are given, so count, grade and note take their column
        // defaults, and the ten values go in through SQLite's json_array. Pils sits at place 3 and
        // Hell at place 8.
        query.prepare(u"INSERT INTO marks (list, place, status, can)"
                      " VALUES (1, ?, 1, json_array(?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"_s);
        for (const CanValues *values : {&pils, &hell}) {
            query.bindValue(0, values == &pils ? 3 : 8);
            for (int column = 0; column < ColumnCount; ++column)
                query.bindValue(1 + column, (*values)[size_t(column)]);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        query.finish();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(u"second"_s);
    }
    // KeysOnly reads only what finds each can again; these keys must match markKeys of the values
    // that went in.
    const auto keysRead = [](MarkStore &store) {
        std::vector<MarkKeys> keys;
        store.read(
            kList, [&](const MarkStore::Stored &s) { keys.push_back(s.keys); }, MarkStore::Values::KeysOnly);
        return keys;
    };
    const std::vector<MarkKeys> expected{markKeys(pils), markKeys(hell)};
    const QByteArray before = kvtest::readFile(path);
    {
        // The read-only store derives the keys from the JSON values without storing them, so the
        // file bytes stay the same.
        MarkStore reader(path, true);
        QCOMPARE(keysRead(reader), expected);
    }
    QVERIFY(kvtest::readFile(path) == before);
    {
        MarkStore store(path);
        QCOMPARE(store.access(), MarkStore::Access::Writable);
        QCOMPARE(keysRead(store), expected);
    }
    // Stored now, and read again as stored.
    MarkStore again(path);
    QCOMPARE(keysRead(again), expected);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"migrated"_s);
    db.setDatabaseName(path);
    QVERIFY(db.open());
    {
        QSqlQuery query(db);
        // After the writable opens, the file must carry the present schema version, and every mark
        // must have a keys value of length 24; IS NOT counts NULL keys as wrong too.
        QVERIFY(query.exec(
            u"SELECT version, (SELECT count(*) FROM marks WHERE length(keys) IS NOT 24) FROM schema_version"_s));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), MarkStore::kSchemaVersion);
        QCOMPARE(query.value(1).toInt(), 0);
    }
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"migrated"_s);
}

void TestMarkStore::putsBackAMarkRemovedMeanwhile()
{
    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    MarkStore mine(path);
    MarkStore other(path);
    std::vector<MarkStore::Stored> read;
    mine.read(kList, [&](const MarkStore::Stored &s) { read.push_back(s); });
    // other removes Pils by its id. The empty vector comes from make_unique and is dereferenced so
    // that an lvalue is passed, since write fills ids into the vector it takes.
    other.write(kList, *std::make_unique<std::vector<MarkStore::Stored>>(), {read[0].mark.id});
    std::vector<MarkStore::Stored> change{read[0]};
    change[0].mark.note = u"wieder da"_s;
    // mine still holds Pils under its old id. Writing it must bring the mark back under a new id
    // rather than fail, and other then reads all three again.
    mine.write(kList, change, {});
    QVERIFY(change[0].mark.id != read[0].mark.id);
    QCOMPARE(captions(other), (QStringList{u"Pils"_s, u"Hell"_s, u"Bock"_s}));
}

void TestMarkStore::faultsLeaveTheFileAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("shown");       // the marks are read
    QTest::addColumn<QString>("problem");  // what the user is told, at once or on writing
    QTest::addColumn<bool>("untouched");   // the file keeps its bytes

    // Only the locked and full cases may change the file; those two and the newer version must
    // still show the three marks.
    QTest::addRow("not a database") << u"text"_s << false << u"keine Datenbank"_s << true;
    QTest::addRow("damaged") << u"damaged"_s << false << u"beschädigt"_s << true;
    QTest::addRow("of a newer version") << u"newer"_s << true << u"neueren Version"_s << true;
    QTest::addRow("locked by another program") << u"locked"_s << true << u"anderen Programm"_s << false;
    QTest::addRow("on a full disk") << u"full"_s << true << u"kein Platz"_s << false;
}

void TestMarkStore::faultsLeaveTheFileAlone()
{
    QFETCH(QString, fault);
    QFETCH(bool, shown);
    QFETCH(QString, problem);
    QFETCH(bool, untouched);

    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    QSqlDatabase other;
    if (fault == u"text"_s) {
        // Plain CSV text in place of the database.
        kvtest::writeFile(path, "Bierbezeichnung;Status\r\nPils;Habe\r\n");
    } else if (fault == u"damaged"_s) {
        // Enough marks for pages of their own, then their pages overwritten.
        {
            MarkStore store(path);
            std::vector<MarkStore::Stored> put;
            for (int i = 0; i < 400; ++i)
                put.push_back(stored(QString(100, QChar(u'a' + i % 26)), MarkStatus::Have, i + 3));
            store.write(kList, put, {});
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Once the file is past eight pages of 4096 bytes, everything after the first 4096 bytes
        // is overwritten with one filler byte.
        QVERIFY(file.size() > 8 * 4096);
        file.seek(4096);
        file.write(QByteArray(int(file.size()) - 4096, '\x5a'));
    } else if (fault != u"full"_s) {
        // A second connection on the file. For newer it sets the schema version to 99 and closes;
        // for locked it holds a write transaction open with BEGIN IMMEDIATE until the end of the
        // test.
        other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery query(other);
        if (fault == u"newer"_s) {
            QVERIFY(query.exec(u"UPDATE schema_version SET version = 99"_s));
            query.finish();
            other.close();
        }
        if (fault == u"locked"_s)
            QVERIFY(query.exec(u"BEGIN IMMEDIATE"_s));
    }
    const QByteArray before = kvtest::readFile(path);

    {
        MarkStore store(path);
        // A short lock wait, so the locked case gives up instead of waiting long on the held
        // transaction.
        store.setLockWait(20);
        if (fault == u"full"_s)
            store.setPageLimit(QFileInfo(path).size() / 4096 + 1);
        QStringList read;
        const bool readable = store.read(kList, [&](const MarkStore::Stored &s) { read.append(s.mark.values[0]); });
        QCOMPARE(readable, shown);
        if (shown)
            QCOMPARE(read.mid(0, 3), (QStringList{u"Pils"_s, u"Hell"_s, u"Bock"_s}));
        // A fault found on opening or reading is in problem(); otherwise the message of the
        // KvError thrown by write is used. Either must name the fault and give the path in native
        // separators.
        QString told = store.problem();
        std::vector<MarkStore::Stored> put;
        for (int i = 0; i < 500; ++i)
            put.push_back(stored(QString(200, u'x'), MarkStatus::Want, 10 + i));
        try {
            store.write(kList, put, {});
            QFAIL("written");
        } catch (const KvError &e) {
            if (told.isEmpty())
                told = e.message();
        }
        QVERIFY2(told.contains(problem), qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
        // A failed write hands out no id.
        QCOMPARE(put[0].mark.id, 0);
    }
    // Only the locked case still has the other connection open; its transaction is rolled back so
    // the file can be read again below.
    if (other.isOpen()) {
        QSqlQuery(other).exec(u"ROLLBACK"_s);
        other.close();
    }
    other = {};
    QSqlDatabase::removeDatabase(u"other"_s);
    if (untouched)
        QVERIFY(kvtest::readFile(path) == before);
    if (shown)
        QCOMPARE(captionsIn(path).size(), 3);
}

void TestMarkStore::readOnlyDatabaseIsShownOnly()
{
    // The unprivileged run of this check, as root starts it.
    if (const QString given = qEnvironmentVariable("KV_READONLY_MARKS"); !given.isEmpty()) {
        // The run with the variable set: the file must open ReadOnly with a notice, show the three
        // marks, and refuse a write with KvError.
        MarkStore store(given);
        QCOMPARE(store.access(), MarkStore::Access::ReadOnly);
        QVERIFY2(store.problem().contains(u"nur angezeigt"_s), qPrintable(store.problem()));
        QCOMPARE(captions(store), (QStringList{u"Pils"_s, u"Hell"_s, u"Bock"_s}));
        std::vector<MarkStore::Stored> put{stored(u"Ale"_s, MarkStatus::Have, 5)};
        QVERIFY_THROWS_EXCEPTION(KvError, store.write(kList, put, {}));
        return;
    }
    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    const QByteArray before = kvtest::readFile(path);
    // The file gets read permission only. Root ignores permission bits, so as root the check
    // reruns as an unprivileged user, and the folder is opened for others to read and enter but
    // not to write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (kvtest::isRoot()) {
        QFile::setPermissions(dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        qputenv("KV_READONLY_MARKS", path.toLocal8Bit());
        QString output;
        const int result = kvtest::rerunUnprivileged("readOnlyDatabaseIsShownOnly", &output);
        qunsetenv("KV_READONLY_MARKS");
        QVERIFY2(result == 0, qPrintable(output));
    } else {
        // Without root the read-only file already refuses writes, so the function calls itself
        // with the variable set to run the inner check.
        qputenv("KV_READONLY_MARKS", path.toLocal8Bit());
        readOnlyDatabaseIsShownOnly();
        qunsetenv("KV_READONLY_MARKS");
    }
    // Whichever way it ran, the file keeps its bytes; owner write is given back afterwards.
    QVERIFY(kvtest::readFile(path) == before);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestMarkStore::killedInsideACommandLeavesNoneOfIt()
{
    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    // One command of 100000 marks with hang. The writer is killed once it answers bereit, and the
    // database must still hold only the three marks, keeping none of the unfinished command.
    const auto writer = startWriter(path, kList, 100000, 1, true);
    writer->write("los\n");
    QVERIFY(writer->waitForReadyRead(60000));
    QCOMPARE(writer->readLine().trimmed(), QByteArray("bereit"));
    writer->kill();
    QVERIFY(writer->waitForFinished());
    QCOMPARE(captionsIn(path), (QStringList{u"Pils"_s, u"Hell"_s, u"Bock"_s}));

    // The database takes the next command as if nothing had happened.
    const auto next = startWriter(path, kList, 10, 1);
    next->write("los\n");
    QVERIFY(next->waitForFinished(60000));
    QCOMPARE(next->exitCode(), 0);
    QCOMPARE(captionsIn(path).size(), 13);
}

void TestMarkStore::twoProgramsShareOneDatabase()
{
    QTemporaryDir dir;
    const QString path = databaseOfThree(dir.path());
    // Two writers on different lists start together, each with 3000 marks over 30 commands. Both
    // must exit 0, each list must hold its 3000, kList must keep its three, and SQLite's integrity
    // check must report ok.
    const auto first = startWriter(path, u"erste"_s, 3000, 30);
    const auto second = startWriter(path, u"zweite"_s, 3000, 30);
    first->write("los\n");
    second->write("los\n");
    for (QProcess *writer : {first.get(), second.get()}) {
        QVERIFY(writer->waitForFinished(120000));
        // A failed writer's standard error becomes the failure message.
        QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }
    QCOMPARE(captionsIn(path, u"erste"_s).size(), 3000);
    QCOMPARE(captionsIn(path, u"zweite"_s).size(), 3000);
    QCOMPARE(captionsIn(path).size(), 3);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
    db.setDatabaseName(path);
    QVERIFY(db.open());
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"ok"_s);
    }
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"check"_s);
}

QTEST_GUILESS_MAIN(TestMarkStore)
#include "tst_marksstore.moc"
