/*
 * Runs the marks converter as a child process against a three-can list and a prepared marks
 * database, then checks its standard output, error text and exit code. Fixture builds both files
 * in a temporary folder through CanListDocument and MarkStore, so every test starts from the same
 * marks. The tests cover filtered CSV output, exporting marks to CSV and importing them into
 * another database, and refusing bad imports, broken databases and senseless argument
 * combinations. Where a run must not change the database, its bytes are compared before and after.
 */
#include "kc_candocument.h"
#include "kc_markscsv.h"
#include "kc_marksstore.h"
#include "kvtest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three cans of eight values each. The eighth value, 101 to 103, lands in the column headed
// Inv.Nr. of the all-columns output below. The order Pils, Hell, Bock gives the indexes 0, 1 and 2
// that Fixture uses.
const QList<QStringList> kCans = {
    {u"Pils"_s, u"Brauerei A"_s, u"Ort"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"101"_s},
    {u"Hell"_s, u"Brauerei B"_s, u"Ort"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"102"_s},
    {u"Bock"_s, u"Brauerei C"_s, u"Ort"_s, u"Belgien"_s, u""_s, u""_s, u""_s, u"103"_s},
};

kvtest::ProgramRun convert(const QStringList &arguments)
{
    // KV_CONVERT is a macro holding the program to run; runProgram returns its exit code and
    // captured output streams.
    return kvtest::runProgram(QStringLiteral(KV_CONVERT), arguments);
}

// A list file and a database in which the Hell is wanted and the Bock is
// there twice in condition 1-, and one mark has lost its can.
struct Fixture
{
    // Declared before list and database because members are initialised in declaration order and
    // both paths are taken from dir; the folder and its files go when the fixture is destroyed.
    QTemporaryDir dir;
    QString list = dir.filePath(u"liste.txt"_s);
    QString database = dir.filePath(u"marken.sqlite"_s);

    Fixture()
    {
        kvtest::writeFile(list, kvtest::ansiFile(kvtest::listLines(kCans)));
        CanListDocument document;
        document.loadFile(list);
        MarkStore store(database);
        document.loadMarks(store);
        // Indexes into the list: 1 is Hell and 2 is Bock. The edits below make Hell wanted with a
        // count of 1, make Bock double with a count of 2, then give Bock the condition 1-.
        const quint32 hell[] = {1};
        const quint32 bock[] = {2};
        document.marks().apply(store, document.list(), hell, {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
        document.marks().apply(store, document.list(), bock, {ListMarks::Edit::SetStatus, MarkStatus::Double, 2, {}});
        document.marks().apply(store, document.list(), bock, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"1-"_s});
        // A mark of the same list whose can is gone from it.
        CanListDocument older;
        // This second list holds one can, Alt, which the list file lacks; its mark with the note
        // weg is what the export later reports as having no can.
        QStringList lines = kvtest::listLines({{u"Alt"_s, u"Brauerei D"_s}});
        older.loadLines(TextLines(lines));
        older.loadMarks(store);
        const quint32 alt[] = {0};
        older.marks().apply(store, older.list(), alt, {ListMarks::Edit::SetNote, MarkStatus::None, 1, u"weg"_s});
    }
};

}  // namespace

class TestMarksConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndFiltersMarks_data();
    void writesAndFiltersMarks();
    void exportsAndImports();
    void refusesABadImport();
    void refusesWhatMakesNoSense_data();
    void refusesWhatMakesNoSense();
};

void TestMarksConvert::writesAndFiltersMarks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QByteArray>>("lines");  // after the byte-order mark

    // Each row gives the filter arguments and the expected output lines. With the default format
    // only four columns come out, and status:suche keeps only Hell, the one wanted can.
    QTest::addRow("want list") << QStringList{u"-F"_s, u"status:suche"_s}
                               << QList<QByteArray>{"\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"",
                                                    "\"Hell\",\"Brauerei B\",\"Ort\",\"Deutschland\""};
    QTest::addRow("trade list with the marks, all columns")
        << QStringList{u"-F"_s, u"status:doppelt"_s, u"-f"_s, u"csv-all"_s, u"--with-marks"_s}
        << QList<QByteArray>{
               "\"Bierbezeichnung\",\"Brauerei\",\"Herkunftsort\",\"Herkunftsland\",\"MHD\",\"Anschaffung\","
               "\"Sponsor\",\"Inv.Nr.\",\"Aufbewahrung\",\"Zusatzinformationen\",\"Status\",\"Anzahl\","
               "\"Zustand\",\"Notiz\"",
               "\"Bock\",\"Brauerei C\",\"Ort\",\"Belgien\",\"\",\"\",\"\",\"103\",\"\",\"\",\"Doppelt\","
               "\"2\",\"1-\",\"\""};
    // An empty quoted status selects cans with no mark, here only Pils, so its Status, Anzahl,
    // Zustand and Notiz cells stay empty.
    QTest::addRow("unmarked, semicolons")
        << QStringList{u"-F"_s, u"status:\"\""_s, u"-f"_s, u"csv-semicolon"_s, u"--with-marks"_s}
        << QList<QByteArray>{
               "\"Bierbezeichnung\";\"Brauerei\";\"Herkunftsort\";\"Herkunftsland\";\"MHD\";\"Anschaffung\";"
               "\"Sponsor\";\"Inv.Nr.\";\"Aufbewahrung\";\"Zusatzinformationen\";\"Status\";\"Anzahl\";"
               "\"Zustand\";\"Notiz\"",
               "\"Pils\";\"Brauerei A\";\"Ort\";\"Deutschland\";\"\";\"\";\"\";\"101\";\"\";\"\";\"\";\"\";"
               "\"\";\"\""};
    // Excluding condition 1- drops Bock, the only can with that grade. With -s 0 the expected rows
    // come Hell before Pils, not in list order.
    QTest::addRow("a condition excluded") << QStringList{u"-F"_s, u"-zustand:1-"_s, u"-s"_s, u"0"_s}
                                          << QList<QByteArray>{"\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"",
                                                               "\"Hell\",\"Brauerei B\",\"Ort\",\"Deutschland\"",
                                                               "\"Pils\",\"Brauerei A\",\"Ort\",\"Deutschland\""};
}

void TestMarksConvert::writesAndFiltersMarks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, lines);
    // A fresh Fixture per row, so rows never see each other's marks.
    Fixture fixture;
    const QByteArray before = kvtest::readFile(fixture.database);
    const kvtest::ProgramRun run = convert(arguments + QStringList{u"--marks"_s, fixture.database, fixture.list});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Output must start with the UTF-8 byte-order mark and end every line, the last one too, with
    // CR LF. For the want list that is the BOM, the header, CR LF, the Hell row, CR LF.
    QByteArray expected = "\xEF\xBB\xBF" + lines.join("\r\n") + "\r\n";
    QCOMPARE(run.out, expected);
    // The converter reads the marks and never writes them.
    QVERIFY(kvtest::readFile(fixture.database) == before);
}

void TestMarksConvert::exportsAndImports()
{
    Fixture fixture;
    // Without -o the exported marks go to standard output. Parsed as a marks CSV, they must form
    // three rows in the order Hell, Bock, Alt, with Alt flagged as having no can.
    const kvtest::ProgramRun exported = convert({u"--marks"_s, fixture.database, u"--export-marks"_s, fixture.list});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    const MarksCsvRead read = parseMarksCsv(exported.out, u"-"_s);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.rows.size(), size_t(3));
    QCOMPARE(read.rows[0].mark.values[0], u"Hell"_s);
    QCOMPARE(read.rows[1].mark.values[0], u"Bock"_s);
    QCOMPARE(read.rows[2].mark.values[0], u"Alt"_s);
    QVERIFY(read.rows[2].withoutCan);

    // On another computer, into a new database, to a file.
    const QString csv = fixture.dir.filePath(u"markierungen.csv"_s);
    // The same export with -o must write a file byte-identical to the standard output export.
    QCOMPARE(convert({u"--marks"_s, fixture.database, u"--export-marks"_s, u"-o"_s, csv, fixture.list}).exitCode, 0);
    QCOMPARE(kvtest::readFile(csv), exported.out);
    // The folder anderer does not exist beforehand, yet the import must still succeed.
    const QString other = fixture.dir.filePath(u"anderer/marken.sqlite"_s);
    const kvtest::ProgramRun imported = convert({u"--marks"_s, other, u"--import-marks"_s, csv, fixture.list});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    // Two marks match cans of the list and one does not, and the report counts them apart. The
    // re-export below matching the first byte for byte shows that the canless mark was stored too.
    QCOMPARE(imported.out, QByteArray("2 Markierungen übernommen, 1 ohne Dose.\n"));
    const kvtest::ProgramRun again = convert({u"--marks"_s, other, u"--export-marks"_s, fixture.list});
    QCOMPARE(again.out, exported.out);
}

void TestMarksConvert::refusesABadImport()
{
    Fixture fixture;
    // A file with only a caption and a status column. The import must fail with exit code 1 and a
    // message, and the database must keep its bytes.
    const QString csv = kvtest::writeFile(fixture.dir.filePath(u"falsch.csv"_s), "\"Bierbezeichnung\";\"Status\"\r\n");
    const QByteArray before = kvtest::readFile(fixture.database);
    const kvtest::ProgramRun run = convert({u"--marks"_s, fixture.database, u"--import-marks"_s, csv, fixture.list});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"keine Markierungsdatei"_s), qPrintable(run.err));
    QVERIFY(kvtest::readFile(fixture.database) == before);

    // With the database overwritten by plain text, a filtered run must also end with exit code 1,
    // and the text must survive, so the file is neither repaired nor replaced.
    kvtest::writeFile(fixture.database, "kein SQLite");
    const kvtest::ProgramRun broken =
        convert({u"--marks"_s, fixture.database, u"-F"_s, u"status:habe"_s, fixture.list});
    QCOMPARE(broken.exitCode, 1);
    QVERIFY2(broken.err.contains(u"keine Datenbank"_s), qPrintable(broken.err));
    QCOMPARE(kvtest::readFile(fixture.database), QByteArray("kein SQLite"));
}

void TestMarksConvert::refusesWhatMakesNoSense_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("marks in a file of four columns") << QStringList{u"--with-marks"_s};
    QTest::addRow("import and export") << QStringList{u"--import-marks"_s, u"m.csv"_s, u"--export-marks"_s};
    QTest::addRow("export of a comparison") << QStringList{u"--export-marks"_s, u"--new-since"_s, u"alt.txt"_s};
}

void TestMarksConvert::refusesWhatMakesNoSense()
{
    QFETCH(QStringList, arguments);
    Fixture fixture;
    // No --marks is given; only the list is appended. Each combination must be refused with exit
    // code 2 before anything reaches standard output.
    const kvtest::ProgramRun run = convert(arguments + QStringList{fixture.list});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestMarksConvert)
#include "tst_marksconvert.moc"
