/*
 * Qt Test cases for marks kept on the cans of a list: how stored marks find their records in a
 * later edition, how grades sort, how statuses are named, how a list is keyed by its title, how
 * marks are written to and read from CSV, and how ListMarks stores, undoes, moves and imports
 * marks through a MarkStore kept in SQLite in a temporary directory. Cans are built as ten cells
 * with can and varied with with, and lists are made from them with listOf. MarkedDocument sets up
 * one marked document used by the filter and count tests, which read back the document's view
 * after setFilterText and marksChanged.
 */
#include "kc_candocument.h"
#include "kc_marks.h"
#include "kc_marksattach.h"
#include "kc_markscsv.h"
#include "kc_marksgrade.h"
#include "kc_markslist.h"
#include "kc_marksstore.h"
#include "kc_statistics.h"
#include "kvtest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Cans = QList<QStringList>;

// A can of the list: caption, brewery, country, inventory number, storage.
QStringList can(const QString &caption, const QString &invNo, const QString &storage = u"Karton 1"_s,
                const QString &brewery = {})
{
    // The brewery defaults to "Brauerei " plus the caption, so cans with different captions also
    // differ by brewery; the inventory number is the eighth cell, the storage the ninth.
    return {caption,       brewery.isEmpty() ? u"Brauerei "_s + caption : brewery,
            u"Ort"_s,      u"Deutschland"_s,
            u"31.03.14"_s, u"07.12"_s,
            u""_s,         invNo,
            storage,       u"0,5 l"_s};
}

CanValues valuesOf(const QStringList &cells)
{
    // Copies the first ColumnCount cells; value() gives an empty string for any the list lacks.
    CanValues values;
    for (int column = 0; column < ColumnCount; ++column)
        values[size_t(column)] = cells.value(column);
    return values;
}

CanList listOf(const Cans &cans)
{
    // The cans become the lines of a list file, encoded as ANSI, and are read as records in their
    // order.
    CanList list;
    list.appendRecords(kvtest::ansiLines(kvtest::listLines(cans)));
    return list;
}

// Three cans with inventory numbers 101 to 103 in the same storage.
const QStringList pils = can(u"Pils"_s, u"101"_s);
const QStringList hell = can(u"Hell"_s, u"102"_s);
const QStringList weizen = can(u"Weizen"_s, u"103"_s);

// Returns a copy with one cell replaced; column must be inside the list's cells.
QStringList with(QStringList cells, int column, const QString &value)
{
    cells[column] = value;
    return cells;
}

}  // namespace

class TestMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachesAcrossEditions_data();
    void attachesAcrossEditions();
    void ordersGrades_data();
    void ordersGrades();
    void namesStatus();
    void keysAListByItsTitle();
    void writesTheCsvExactly();
    void readsTheCsvBack();
    void refusesAnotherCsv_data();
    void refusesAnotherCsv();
    void refusesAnEnormousCsv();
    void marksUndoesAndFindsMarksInTheNextEdition();
    void importsWhatWasExported();
    void filtersByMarks_data();
    void filtersByMarks();
    void countsByStatus();
};

namespace {

// A document of five cans: the Pils had, the Hell and the Bock wanted, the
// Weizen twice to trade with a note, the Kölsch unmarked but graded.
struct MarkedDocument
{
    // Declared before store, as members are built in this order and the store's file lies in this
    // directory.
    QTemporaryDir dir;
    MarkStore store{dir.filePath(u"kvcan-marks.sqlite"_s)};
    // Records 0 to 4 are Pils, Hell, Weizen, Bock and Kölsch; only the Kölsch has a brewery not
    // starting with "Brauerei ".
    CanListDocument document = kvtest::documentOf(
        {pils, hell, weizen, can(u"Bock"_s, u"104"_s), can(u"Kölsch"_s, u"105"_s, u"Karton 1"_s, u"Früh"_s)});

    MarkedDocument()
    {
        // Applies one edit to the given record numbers, copied into the vector apply takes.
        const auto edit = [&](std::initializer_list<quint32> records, ListMarks::Edit e) {
            const std::vector<quint32> r(records);
            document.marks().apply(store, document.list(), r, e);
        };
        // The document's marks are loaded before any edit is applied to them.
        document.loadMarks(store);
        edit({0}, {ListMarks::Edit::SetStatus, MarkStatus::Have, 1, {}});
        edit({1, 3}, {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
        // The Weizen is doubled with a count of 3.
        edit({2}, {ListMarks::Edit::SetStatus, MarkStatus::Double, 3, {}});
        // The note has a trailing blank and an umlaut, so the filter row for notes checks folding
        // and trimming.
        edit({2}, {ListMarks::Edit::SetNote, MarkStatus::None, 1, u"Vom Flohmärkt "_s});
        edit({4, 0}, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"1-"_s});
        // Tells the document its marks changed, so its view reflects the edits.
        document.marksChanged();
    }
};

}  // namespace

// Each row gives the cans marks were stored for, the cans of the new edition, the record each mark
// lands on (-1: none), the marks flagged as changed and, optionally, the place each mark was
// stored at.
void TestMarks::attachesAcrossEditions_data()
{
    QTest::addColumn<Cans>("marks");
    QTest::addColumn<Cans>("cans");
    QTest::addColumn<QList<int>>("records");  // per mark; -1: without a can
    QTest::addColumn<QList<int>>("changed");  // the marks found in step 2 or 3
    // Where the marks were stored; none given: in the order given.
    QTest::addColumn<QList<int>>("places");

    QTest::addRow("unchanged") << Cans{pils, hell} << Cans{pils, hell, weizen} << QList<int>{0, 1} << QList<int>{}
                               << QList<int>{};
    // Marks follow the cans' content, not their row: the Pils mark lands on row 2.
    QTest::addRow("moved") << Cans{pils, hell} << Cans{weizen, hell, pils} << QList<int>{2, 1} << QList<int>{}
                           << QList<int>{};
    // The n-th stored Pils goes to the n-th Pils row: rows 0 and 2 of Pils at 0, 2 and 3.
    QTest::addRow("repeated rows, n-th to n-th")
        << Cans{pils, pils} << Cans{pils, hell, pils, pils} << QList<int>{0, 2} << QList<int>{} << QList<int>{};
    // A third Pils mark finds only two Pils rows and stays without a can.
    QTest::addRow("more marks than repeated rows")
        << Cans{pils, pils, pils} << Cans{hell, pils, pils} << QList<int>{1, 2, -1} << QList<int>{} << QList<int>{};
    QTest::addRow("blanks at the ends do not count")
        << Cans{with(pils, 0, u"  Pils  "_s)} << Cans{hell, pils} << QList<int>{1} << QList<int>{} << QList<int>{};
    // The storage differs, so the Pils is found through its inventory number 101 and flagged as
    // changed.
    QTest::addRow("storage changed: by inventory number")
        << Cans{pils, hell} << Cans{with(pils, ColStorage, u"Regal 3"_s), hell} << QList<int>{0, 1} << QList<int>{0}
        << QList<int>{};
    QTest::addRow("caption mended: by inventory number")
        << Cans{pils} << Cans{hell, with(pils, ColCaption, u"Pilsener"_s)} << QList<int>{1} << QList<int>{0}
        << QList<int>{};
    // Two rows share 101, so caption, brewery and country choose the moved Pils, which is still
    // flagged.
    QTest::addRow("inventory number shared: by caption, brewery and country")
        << Cans{pils} << Cans{with(pils, ColStorage, u"Regal 3"_s), with(hell, ColInvNo, u"101"_s)} << QList<int>{0}
        << QList<int>{0} << QList<int>{};
    // Both rows match by number and by name, so the mark stays without a can rather than choose.
    QTest::addRow("inventory number and name both shared: without a can")
        << Cans{pils}
        << Cans{with(pils, ColStorage, u"Regal 3"_s), with(with(pils, ColStorage, u"Regal 4"_s), ColExtra, u"x"_s)}
        << QList<int>{-1} << QList<int>{} << QList<int>{};
    QTest::addRow("two marks of one inventory number: by name")
        << Cans{pils, with(hell, ColInvNo, u"101"_s)}
        << Cans{with(pils, ColStorage, u"Regal 3"_s), with(with(hell, ColInvNo, u"101"_s), ColStorage, u"Regal 3"_s)}
        << QList<int>{0, 1} << QList<int>{0, 1} << QList<int>{};
    // Without an inventory number, a changed caption leaves nothing to match by.
    QTest::addRow("caption mended without inventory number")
        << Cans{with(pils, ColInvNo, u""_s)} << Cans{with(with(pils, ColInvNo, u""_s), ColCaption, u"Pilsner"_s)}
        << QList<int>{-1} << QList<int>{} << QList<int>{};
    QTest::addRow("gone") << Cans{pils, hell} << Cans{hell, weizen} << QList<int>{-1, 0} << QList<int>{}
                          << QList<int>{};
    QTest::addRow("re-added") << Cans{weizen} << Cans{pils, hell, weizen} << QList<int>{2} << QList<int>{}
                              << QList<int>{};
    // The exact Pils row goes to the second mark; the first, stored with other storage, stays
    // without a can.
    QTest::addRow("an unchanged can wins over a changed one")
        << Cans{with(pils, ColStorage, u"Regal 3"_s), pils} << Cans{pils} << QList<int>{-1, 0} << QList<int>{}
        << QList<int>{};
    QTest::addRow("no cans") << Cans{pils} << Cans{} << QList<int>{-1} << QList<int>{} << QList<int>{};
    // A mark stored at row 2 still goes to the first matching row.
    QTest::addRow("repeated rows, stored on the later one: to the first")
        << Cans{pils} << Cans{pils, hell, pils} << QList<int>{0} << QList<int>{} << QList<int>{2};
    // The Pils mark was stored at row 2, but it lands on row 0.
    QTest::addRow("repeated rows, one stored on its own place")
        << Cans{pils, hell} << Cans{pils, hell, pils} << QList<int>{0, 1} << QList<int>{} << QList<int>{2, 1};
    // A stored place past the end of the list does not stop the match.
    QTest::addRow("stored beyond the list")
        << Cans{hell} << Cans{pils, hell} << QList<int>{1} << QList<int>{} << QList<int>{7};
    QTest::addRow("two stored on one place")
        << Cans{pils, pils} << Cans{pils, pils} << QList<int>{0, 1} << QList<int>{} << QList<int>{0, 0};
    // Only the Hell, whose storage changed, is flagged.
    QTest::addRow("stored in place, one can changed")
        << Cans{pils, hell, weizen} << Cans{pils, with(hell, ColStorage, u"Regal 3"_s), weizen} << QList<int>{0, 1, 2}
        << QList<int>{1} << QList<int>{};
}

void TestMarks::attachesAcrossEditions()
{
    QFETCH(Cans, marks);
    QFETCH(Cans, cans);
    QFETCH(QList<int>, records);
    QFETCH(QList<int>, changed);
    QFETCH(QList<int>, places);

    std::vector<MarkKeys> keys;
    std::vector<qint64> stored;
    for (const QStringList &mark : marks) {
        // Each mark's stored place comes from places, or is its own index when places is empty.
        stored.push_back(places.isEmpty() ? qint64(keys.size()) : places[qsizetype(keys.size())]);
        keys.push_back(markKeys(valuesOf(mark)));
    }
    const CanList list = listOf(cans);
    // Where they were stored changes nothing.
    const std::vector<qint64> *const stores[] = {nullptr, &stored};
    // Attached once without stored places and once with them; the results must be the same.
    for (const std::vector<qint64> *where : stores) {
        const Attachment attachment = attachMarks(keys, list, where);
        QCOMPARE(QList<int>(attachment.recordOfMark.cbegin(), attachment.recordOfMark.cend()), records);
        QList<int> changedMarks;
        for (size_t mark = 0; mark < attachment.changed.size(); ++mark)
            if (attachment.changed[mark])
                changedMarks.append(int(mark));
        QCOMPARE(changedMarks, changed);
        QCOMPARE(attachment.withoutCan(), records.count(-1));
        // markOfRecord must be the inverse of recordOfMark for every mark with a can.
        for (qsizetype mark = 0; mark < records.size(); ++mark)
            if (records[mark] >= 0)
                QCOMPARE(attachment.markOfRecord[size_t(records[mark])], int(mark));
        // markOfRecord has one entry per record of the list.
        QCOMPARE(qsizetype(attachment.markOfRecord.size()), list.recordCount());
    }
}

void TestMarks::ordersGrades_data()
{
    // Each row lists grades in ascending order, no two equal.
    QTest::addColumn<QStringList>("ascending");
    QTest::addRow("grades, then other texts, empty last")
        << QStringList{u"1+"_s,  u"1"_s,   u"1-"_s, u"1/2"_s, u"2+"_s,    u"2"_s,   u"2-"_s,
                       u"2/3"_s, u"4/5"_s, u"5+"_s, u"5-"_s,  u"Beule"_s, u"neu"_s, u""_s};
    // Blanks anywhere and the minus sign or en dash in place of a hyphen are part of how grades
    // are typed.
    QTest::addRow("as typed: blanks and dashes")
        << QStringList{u"1 +"_s, u" 1"_s, u"1\u2212"_s, u"2 - "_s, u"3\u2013"_s, u"1/3"_s, u"6"_s};
}

void TestMarks::ordersGrades()
{
    QFETCH(QStringList, ascending);
    // Every pair is compared both ways: the sign of compareGrades must follow the order of the
    // indexes, and 0 only for a grade with itself.
    for (qsizetype i = 0; i < ascending.size(); ++i)
        for (qsizetype j = 0; j < ascending.size(); ++j) {
            const int got = compareGrades(ascending[i], ascending[j]);
            QVERIFY2((got < 0) == (i < j) && (got == 0) == (i == j),
                     qPrintable(ascending[i] + u" vs "_s + ascending[j]));
        }
    // A hyphen and a minus sign after a blank give the same grade.
    QCOMPARE(compareGrades(u"1-"_s, u"1 \u2212"_s), 0);
}

void TestMarks::namesStatus()
{
    QCOMPARE(statusText(MarkStatus::Double, 3), u"Doppelt (3)"_s);
    QCOMPARE(statusText(MarkStatus::Want, 1), u"Suche"_s);
    // Blanks around a status name are ignored, the empty name means no status, and an unknown name
    // gives no value.
    QCOMPARE(statusNamed(u" habe "_s), MarkStatus::Have);
    QCOMPARE(statusNamed(u""_s), MarkStatus::None);
    QCOMPARE(statusNamed(u"Tausch"_s), std::nullopt);
}

void TestMarks::keysAListByItsTitle()
{
    // Two editions with different dates and cans must give the same key when their titles match.
    QStringList october = kvtest::listLines({pils}, u"01.10.2026"_s);
    QStringList december = kvtest::listLines({hell, pils}, u"01.12.2026"_s);
    october.insert(3, u"*   Ruvs Dosen  "_s);
    // The title goes in as the fourth line; blanks inside and a trailing asterisk do not change
    // the key.
    december.insert(3, u"*   Ruvs   Dosen *"_s);
    QCOMPARE(listKey(kvtest::ansiLines(october)), listKey(december));
    QVERIFY(listKey(december).contains(u"Ruvs Dosen"_s));
    QStringList partner = december;
    partner[3] = u"* Tauschliste Ole"_s;
    // Another title gives another key.
    QVERIFY(listKey(partner) != listKey(december));
}

void TestMarks::writesTheCsvExactly()
{
    Mark mark;
    mark.status = MarkStatus::Double;
    mark.count = 2;
    mark.grade = u"1-"_s;
    mark.note = u"sagt \"Hallo\""_s;
    mark.values = valuesOf(pils);
    Mark orphan;
    orphan.status = MarkStatus::Want;
    orphan.count = 4;
    orphan.values = valuesOf(hell);
    // The second flag marks a row without a can.
    const QByteArray csv = marksCsv({{mark, false}, {orphan, true}});
    QCOMPARE(csv.left(3), QByteArray("\xEF\xBB\xBF"));
    // Splitting on LF leaves the CR on each line and an empty piece after the last line end:
    // header, two rows, empty.
    const QList<QByteArray> lines = csv.mid(3).split('\n');
    QCOMPARE(lines.size(), 4);
    // Fifteen columns, every field quoted: the ten of the list, then status, count, grade, note
    // and without-can.
    QCOMPARE(lines[0],
             QByteArray("\"Bierbezeichnung\",\"Brauerei\",\"Herkunftsort\",\"Herkunftsland\",\"MHD\","
                        "\"Anschaffung\",\"Sponsor\",\"Inv.Nr.\",\"Aufbewahrung\",\"Zusatzinformationen\","
                        "\"Status\",\"Anzahl\",\"Zustand\",\"Notiz\",\"Ohne Dose\"\r"));
    QCOMPARE(lines[1],
             QByteArray("\"Pils\",\"Brauerei Pils\",\"Ort\",\"Deutschland\",\"31.03.14\",\"07.12\",\"\","
                        "\"101\",\"Karton 1\",\"0,5 l\",\"Doppelt\",\"2\",\"1-\",\"sagt \"\"Hallo\"\"\",\"\"\r"));
    // The orphan's count of 4 is not written with status Want, and its without-can field reads
    // "ja".
    QVERIFY2(lines[2].endsWith("\"Suche\",\"\",\"\",\"\",\"ja\"\r"), lines[2].constData());
    QCOMPARE(lines[3], QByteArray());
}

void TestMarks::readsTheCsvBack()
{
    std::vector<MarksCsvRow> rows;
    Mark first;
    first.status = MarkStatus::Double;
    first.count = 12;
    first.grade = u"2/3"_s;
    // The note holds a line break, quotes and umlauts, the caption starts with "=", and the
    // sponsor holds characters beyond the basic plane, all to survive the round trip.
    first.note = u"Zeile\r\nzwei, mit \"Zitat\" und Ümläut"_s;
    first.values = valuesOf(with(pils, ColCaption, u"=1+1"_s));
    rows.push_back({first, false});
    Mark second;
    second.note = u"nur eine Notiz"_s;
    second.values = valuesOf(with(hell, ColSponsor, u"\u20ac \U0001F37A"_s));
    rows.push_back({second, true});
    const MarksCsvRead read = parseMarksCsv(marksCsv(rows), u"m.csv"_s);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(read.rows[i].mark, rows[i].mark);
        QCOMPARE(read.rows[i].withoutCan, rows[i].withoutCan);
    }
    // Saved again by a spreadsheet: no byte-order mark, LF, quotes only
    // where needed.
    QByteArray plain = marksCsv(rows).mid(3).replace("\r\n", "\n").replace("\"12\"", "12");
    QCOMPARE(parseMarksCsv(plain, u"m.csv"_s).rows.size(), rows.size());
}

void TestMarks::refusesAnotherCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // The header line alone; good holds ten list cells and the comma before the five mark fields.
    const QByteArray header = marksCsv({});
    const QByteArray good = "\"a\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",";
    QTest::addRow("empty") << QByteArray() << u"erste Zeile"_s;
    QTest::addRow("the all-columns CSV") << QByteArray("\"Bierbezeichnung\",\"Brauerei\"\r\n\"a\",\"b\"\r\n")
                                         << u"erste Zeile"_s;
    // Ten list cells and three mark fields make 13 of the 15.
    QTest::addRow("a row too short") << header + good + "\"Habe\",\"\",\"\"\r\n" << u"Zeile 2 hat 13 statt 15"_s;
    // The note holds bytes that are not valid UTF-8.
    QTest::addRow("bad UTF-8") << header + good + "\"Habe\",\"\",\"\",\"\xC3\x28\",\"\"\r\n" << u"UTF-8"_s;
    QTest::addRow("a stray quote") << header + good + "\"Habe\",\"\",\"\",\"a\"b\",\"\"\r\n" << u"Zeile 2"_s;
    QTest::addRow("a quote left open") << header + good + "\"Habe\",\"\",\"\",\"ab,\"\"\r\n" << u"Zeile 2"_s;
    QTest::addRow("unknown status") << header + good + "\"Tausch\",\"\",\"\",\"\",\"\"\r\n" << u"Tausch"_s;
    // Doppelt with a count of 0 is refused, and so is a count given with Habe.
    QTest::addRow("a number of none") << header + good + "\"Doppelt\",\"0\",\"\",\"\",\"\"\r\n" << u"Anzahl"_s;
    QTest::addRow("a number without Doppelt") << header + good + "\"Habe\",\"2\",\"\",\"\",\"\"\r\n" << u"Anzahl"_s;
    QTest::addRow("a good row, then a bad one")
        << header + good + "\"Habe\",\"\",\"\",\"\",\"\"\r\n" + good + "\"Habe\",\"\",\"\",\"\",\"vielleicht\"\r\n"
        << u"Zeile 3"_s;
}

void TestMarks::refusesAnotherCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const MarksCsvRead read = parseMarksCsv(bytes, u"/tmp/m.csv"_s);
    // A refused file yields no rows at all, its reason and the note that this is no marks file.
    QVERIFY(read.rows.empty());
    QVERIFY2(read.error.contains(why), qPrintable(read.error));
    QVERIFY2(read.error.contains(u"keine Markierungsdatei"_s), qPrintable(read.error));
}

void TestMarks::refusesAnEnormousCsv()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"riesig.csv"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(marksCsv({}));
    // Sparse: the size is what counts, before anything is read.
    QVERIFY(file.resize(kMaxMarksCsvBytes + 1));
    file.close();
    const MarksCsvRead read = readMarksCsv(file.fileName());
    QVERIFY(read.rows.empty());
    // The limit is checked from the file size, so no row is read.
    QVERIFY2(read.error.contains(u"größer als 512 MB"_s), qPrintable(read.error));
}

void TestMarks::marksUndoesAndFindsMarksInTheNextEdition()
{
    QTemporaryDir dir;
    MarkStore store(dir.filePath(u"kvcan-marks.sqlite"_s));
    const QString key = u"Ruvs Dosen"_s;
    const CanList october = listOf({pils, hell, weizen});
    ListMarks marks;
    QVERIFY(marks.load(store, key, october));
    // Records 0 and 2, Pils and Weizen.
    const quint32 first[] = {0, 2};
    marks.apply(store, october, first, {ListMarks::Edit::SetStatus, MarkStatus::Double, 2, {}});
    const quint32 second[] = {1};
    marks.apply(store, october, second, {ListMarks::Edit::SetNote, MarkStatus::None, 1, u"vom Flohmarkt"_s});
    // apply returns what undo needs to restore the marks as they were before this edit.
    const ListMarks::Undo undo =
        marks.apply(store, october, first, {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
    QCOMPARE(marks.statusText(0), u"Suche"_s);
    // The undo brings back Doppelt (2) on record 0; record 1 keeps its note but has no status.
    marks.undo(store, october, undo);
    QCOMPARE(marks.statusText(0), u"Doppelt (2)"_s);
    QCOMPARE(marks.status(1), MarkStatus::None);
    QCOMPARE(marks.note(1), u"vom Flohmarkt"_s);
    const quint32 grade[] = {2};
    marks.apply(store, october, grade, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"1-"_s});

    // The next edition: the Pils moved to another box, the Hell is gone.
    const QStringList movedPils = with(pils, ColStorage, u"Regal 3"_s);
    // In the next edition the Weizen is record 0 and the moved Pils record 1.
    const CanList december = listOf({weizen, movedPils});
    ListMarks next;
    QVERIFY(next.load(store, key, december));
    // Two marks with a can: the Weizen unchanged, the Pils flagged as changed; the Hell's note
    // mark stays without a can.
    QCOMPARE(next.count(), 2);
    QCOMPARE(next.statusText(0), u"Doppelt (2)"_s);
    QCOMPARE(next.grade(0), u"1-"_s);
    QVERIFY(!next.canChanged(0));
    QVERIFY(next.canChanged(1));
    // The remembered values are the Pils as stored in the earlier edition.
    QCOMPARE(next.rememberedValues(1), valuesOf(pils));
    QCOMPARE(next.withoutCan().size(), size_t(1));
    QCOMPARE(next.withoutCan()[0].note, u"vom Flohmarkt"_s);
    QCOMPARE(next.withoutCan()[0].values, valuesOf(hell));

    const quint32 moved[] = {1};
    // Taking the Pils' new values clears its changed flag.
    next.confirmChange(store, december, moved);
    // Puts the without-can mark on the Weizen's record; after a reload the Weizen shows that
    // mark's note and no status.
    next.assign(store, december, 0, 0);
    ListMarks again;
    QVERIFY(again.load(store, key, december));
    QVERIFY(!again.canChanged(1));
    QCOMPARE(again.changedCount(), 0);
    QVERIFY(again.withoutCan().empty());
    QCOMPARE(again.note(0), u"vom Flohmarkt"_s);
    QCOMPARE(again.status(0), MarkStatus::None);
    const quint32 both[] = {0, 1};
    // Removing both marks is stored: a fresh load finds none.
    again.apply(store, december, both, {ListMarks::Edit::Remove, MarkStatus::None, 1, {}});
    QVERIFY(again.isEmpty());
    ListMarks none;
    QVERIFY(none.load(store, key, december));
    QVERIFY(none.isEmpty());
}

void TestMarks::importsWhatWasExported()
{
    QTemporaryDir dir;
    MarkStore home(dir.filePath(u"home.sqlite"_s));
    const CanList list = listOf({pils, hell, weizen});
    ListMarks marks;
    // Pils and Weizen are wanted under the list key "Liste".
    marks.load(home, u"Liste"_s, list);
    const quint32 want[] = {2, 0};
    marks.apply(home, list, want, {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
    const QStringList bock = can(u"Bock"_s, u"104"_s);
    ListMarks old;
    // An older edition under the same key holds only the Bock, graded 2; once the three-can list
    // is loaded again that mark has no can.
    old.load(home, u"Liste"_s, listOf({bock}));
    const quint32 gone[] = {0};
    old.apply(home, listOf({bock}), gone, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"2"_s});
    marks.load(home, u"Liste"_s, list);
    // Two rows with a can, then the Bock without one.
    const std::vector<MarksCsvRow> rows = marks.csvRows(list);
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].mark.values, valuesOf(pils));
    QCOMPARE(rows[1].mark.values, valuesOf(weizen));
    QVERIFY(!rows[1].withoutCan);
    QVERIFY(rows[2].withoutCan);

    // On the second computer the list is an edition without the Pils but
    // with the Bock.
    MarkStore second(dir.filePath(u"second.sqlite"_s));
    const CanList other = listOf({weizen, bock});
    ListMarks there;
    there.load(second, u"Liste"_s, other);
    const quint32 have[] = {0};
    // The Weizen is marked Have on the second computer before the import.
    there.apply(second, other, have, {ListMarks::Edit::SetStatus, MarkStatus::Have, 1, {}});
    const ListMarks::Imported imported = there.import(second, other, parseMarksCsv(marksCsv(rows), u"m.csv"_s).rows);
    // Two rows are taken, the Weizen (its Want replacing Have) and the Bock's grade; the Pils has
    // no can there.
    QCOMPARE(imported.taken, 2);
    QCOMPARE(imported.withoutCan, 1);
    QCOMPARE(there.status(0), MarkStatus::Want);
    QCOMPARE(there.grade(1), u"2"_s);
    // Imported twice: nothing doubles.
    there.import(second, other, parseMarksCsv(marksCsv(rows), u"m.csv"_s).rows);
    ListMarks reloaded;
    reloaded.load(second, u"Liste"_s, other);
    QCOMPARE(reloaded.count(), 2);
    QCOMPARE(reloaded.withoutCan().size(), size_t(1));
    QCOMPARE(reloaded.withoutCan()[0].values, valuesOf(pils));
}

void TestMarks::filtersByMarks_data()
{
    QTest::addColumn<QString>("filter");
    // Captions are listed in the view's order, which sorts by caption.
    QTest::addColumn<QStringList>("shown");  // by caption, in the order shown
    QTest::addRow("status:suche") << u"status:suche"_s << QStringList{u"Bock"_s, u"Hell"_s};
    // A status word matches regardless of case and of the Weizen's count of 3.
    QTest::addRow("status:doppelt, whatever the number") << u"STATUS:Doppelt"_s << QStringList{u"Weizen"_s};
    // The Kölsch has a grade but no status, so it counts as unmarked.
    QTest::addRow("unmarked") << u"status:\"\""_s << QStringList{u"Kölsch"_s};
    QTest::addRow("excluded") << u"-status:suche"_s << QStringList{u"Kölsch"_s, u"Pils"_s, u"Weizen"_s};
    // A grade matches only whole: "1" matches no "1-".
    QTest::addRow("condition, exact") << u"zustand:1-"_s << QStringList{u"Kölsch"_s, u"Pils"_s};
    QTest::addRow("condition, not a part") << u"zustand:1"_s << QStringList{};
    QTest::addRow("note, folded and trimmed") << u"notiz:\"vom flohmarkt\""_s << QStringList{u"Weizen"_s};
    // "brauerei" drops the Kölsch, whose brewery is "Früh", the grade leaves Pils, and no can is
    // from Belgium.
    QTest::addRow("with a word and a column of the list")
        << u"brauerei zust:1- -land:belgien"_s << QStringList{u"Pils"_s};
    // "zus:" selects the extra information ("0,5 l" on every can), not the grade.
    QTest::addRow("zus: still names the extra information") << u"zus:\"0,5 l\" status:habe"_s << QStringList{u"Pils"_s};
    // A status with no value yet filters nothing.
    QTest::addRow("a status being typed")
        << u"status:"_s << QStringList{u"Bock"_s, u"Hell"_s, u"Kölsch"_s, u"Pils"_s, u"Weizen"_s};
}

void TestMarks::filtersByMarks()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    MarkedDocument marked;
    marked.document.setFilterText(filter);
    QCOMPARE(kvtest::columnTexts(marked.document.view(), ColCaption), shown);
    // A marking the filter no longer meets takes the row away.
    marked.document.setFilterText(u"status:suche"_s);
    const quint32 bock[] = {3};
    marked.document.marks().apply(marked.store, marked.document.list(), bock,
                                  {ListMarks::Edit::Remove, MarkStatus::None, 1, {}});
    marked.document.marksChanged();
    QCOMPARE(kvtest::columnTexts(marked.document.view(), ColCaption), QStringList{u"Hell"_s});
}

void TestMarks::countsByStatus()
{
    MarkedDocument marked;
    // One had (Pils), two wanted (Hell, Bock), one doubled (Weizen), one unmarked (Kölsch);
    // toTrade is 3, the count given to the Weizen.
    StatusCounts counts = countStatuses(marked.document.view(), marked.document.marks());
    QCOMPARE(counts.have, 1);
    QCOMPARE(counts.want, 2);
    QCOMPARE(counts.doubled, 1);
    QCOMPARE(counts.toTrade, 3);
    QCOMPARE(counts.none, 1);
    // Counting follows the filtered view: "brauerei" drops the Kölsch, leaving four rows.
    marked.document.setFilterText(u"brauerei"_s);
    counts = countStatuses(marked.document.view(), marked.document.marks());
    QCOMPARE(counts.have + counts.want + counts.doubled + counts.none, 4);
}

QTEST_GUILESS_MAIN(TestMarks)
#include "tst_marks.moc"
