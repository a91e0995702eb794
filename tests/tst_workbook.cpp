// The workbook for spreadsheets, read back as a spreadsheet reads it: every
// value a text cell as the list holds it, the header row, the filter, the
// column widths and the document's properties.

#include "kc_columns.h"
#include "kc_filetypes.h"
#include "kl_error.h"
#include "kvtest.h"
#include "kvworkbook.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Header texts in column order, as the first sheet row must hold them.
const QStringList kHeaders{
    u"Bierbezeichnung"_s, u"Brauerei"_s, u"Herkunftsort"_s, u"Herkunftsland"_s, u"MHD"_s,
    u"Anschaffung"_s,     u"Sponsor"_s,  u"Inv.Nr."_s,      u"Aufbewahrung"_s,  u"Zusatzinformationen"_s};

// A full row: "0417" keeps its leading zero only if it is stored as text, and "0,5 l" has a
// decimal comma.
const QStringList kExampleCan{u"Probebräu Spezial"_s, u"Brauerei Probe"_s, u"Musterhausen"_s, u"Deutschland"_s,
                              u"31.03.13"_s,          u"07.12"_s,          u"Tauschbörse"_s,  u"0417"_s,
                              u"Karton 4"_s,          u"0,5 l"_s};

kvtest::Workbook workbookOf(const CanListDocument &document)
{
    // Serializes the document exactly as a workbook file would be written, then parses the bytes
    // back.
    return kvtest::readWorkbook(document.fileBytes(FileType::Workbook));
}

// The values of a row as the workbook holds them: up to its last value.
QStringList withoutTrailingEmpties(QStringList values)
{
    // For example, {"Dose", "", ""} becomes {"Dose"}, while a row whose last cell is set keeps all
    // ten values.
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

}  // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEveryValueAsText_data();
    void keepsEveryValueAsText();
    void headsTheSheetWithFrozenBoldHeadersAndAFilter();
    void writesTheRowsShownInTheirOrder();
    void fitsTheColumnsToTheirValues();
    void namesTheEditionInItsProperties();
    void refusesMoreRowsThanASheetHolds();
    void refusesAValueLongerThanACellHolds();
};

void TestWorkbook::keepsEveryValueAsText_data()
{
    // Each row puts one value that a spreadsheet could read as a number, date, formula, truth
    // value or markup into a single column.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addRow("inventory number with leading zeros") << int(ColInvNo) << u"0044"_s;
    QTest::addRow("number in exponent form") << int(ColInvNo) << u"1e5"_s;
    QTest::addRow("best-before date") << int(ColBestBefore) << u"31.03.13"_s;
    QTest::addRow("month and year") << int(ColAcquired) << u"07.12"_s;
    QTest::addRow("date with a four-digit year") << int(ColAcquired) << u"1.2.2013"_s;
    QTest::addRow("volume with a decimal comma") << int(ColExtra) << u"0,5 l"_s;
    QTest::addRow("amount") << int(ColExtra) << u"12,50"_s;
    QTest::addRow("percent") << int(ColExtra) << u"5,2 %"_s;
    QTest::addRow("formula") << int(ColCaption) << u"=SUMME(A1:A9)"_s;
    QTest::addRow("leading minus") << int(ColBrewery) << u"-Minus"_s;
    QTest::addRow("leading plus") << int(ColPlace) << u"+49 Ort"_s;
    QTest::addRow("leading at sign") << int(ColSponsor) << u"@Tausch"_s;
    QTest::addRow("truth value") << int(ColSponsor) << u"WAHR"_s;
    QTest::addRow("markup and entities") << int(ColCaption) << u"<b>Bock</b> & \"Ale\" &amp;"_s;
    QTest::addRow("umlauts and signs beyond ASCII") << int(ColPlace) << u"Ærøskøbing €"_s;
    QTest::addRow("blanks inside") << int(ColStorage) << u"Büro  1"_s;
    QTest::addRow("apostrophe in front") << int(ColCaption) << u"'Onkel'"_s;
}

void TestWorkbook::keepsEveryValueAsText()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    // The caption is filled so the row is never empty. When the column under test is the caption,
    // the value replaces "Dose".
    QStringList cells(ColumnCount, QString());
    cells[ColCaption] = u"Dose"_s;
    cells[column] = value;
    const kvtest::Workbook book = workbookOf(kvtest::documentOf({cells}));
    QVERIFY(book.read);
    // Row 0 is the header, so the can is row 1.
    QCOMPARE(book.values(1), withoutTrailingEmpties(cells));
    const kvtest::WorkbookCell &cell = book.rows.value(1).value(column);
    QVERIFY(cell.text);
    QVERIFY(cell.textFormat);
    // Bold is used only for the header row.
    QVERIFY(!cell.bold);
    // An empty value is an empty cell, not an empty text.
    QVERIFY(book.rows.value(1).value(ColCountry).value.isEmpty());
}

void TestWorkbook::headsTheSheetWithFrozenBoldHeadersAndAFilter()
{
    // Two rows, so the filter range below must cover three sheet rows.
    const kvtest::Workbook book = workbookOf(kvtest::documentOf({kExampleCan, kExampleCan}));
    QVERIFY(book.read);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.values(0), kHeaders);
    for (const kvtest::WorkbookCell &cell : book.rows.value(0)) {
        QVERIFY2(cell.bold && cell.text, qPrintable(cell.value));
        QVERIFY(cell.textFormat);
    }
    // Freezing at A2 keeps the header row in view while scrolling.
    QCOMPARE(book.frozenAt, u"A2"_s);
    // Columns A to J are the ten columns; rows 1 to 3 are the header plus both cans.
    QCOMPARE(book.autoFilter, u"A1:J3"_s);
    QCOMPARE(book.rows.size(), 3);
    QCOMPARE(book.values(2), kExampleCan);

    // Without a row the header stands alone, filter and all.
    const kvtest::Workbook empty = workbookOf(kvtest::documentOf({}));
    QCOMPARE(empty.values(0), kHeaders);
    QCOMPARE(empty.rows.size(), 1);
    QCOMPARE(empty.autoFilter, u"A1:J1"_s);
}

// The rows shown, in the order shown: sorted descending, with a filter.
void TestWorkbook::writesTheRowsShownInTheirOrder()
{
    CanListDocument document = kvtest::documentOf({{u"Bock"_s, u"B"_s, u""_s, u"Deutschland"_s},
                                                   {u"Ale"_s, u"A"_s, u""_s, u"Irland"_s},
                                                   {u"Zwickel"_s, u"Z"_s, u""_s, u"Deutschland"_s},
                                                   {u"Märzen"_s, u"M"_s, u""_s, u"Deutschland"_s}});
    // Written in lower case, the filter still matches "Deutschland", and it drops the Irland row.
    document.setFilterText(u"deutschland"_s);
    SortOrder order = document.sortOrder();
    order.descending = true;
    // Only the direction is changed; the column stays that of the document's current order.
    document.setSortOrder(order);
    const kvtest::Workbook book = workbookOf(document);
    QStringList captions;
    for (qsizetype row = 1; row < book.rows.size(); ++row)
        captions.append(book.values(row).value(ColCaption));
    QCOMPARE(captions, (QStringList{u"Zwickel"_s, u"Märzen"_s, u"Bock"_s}));
    // The filter range covers the header and the three shown rows, not all four cans of the
    // document.
    QCOMPARE(book.autoFilter, u"A1:J4"_s);
}

void TestWorkbook::fitsTheColumnsToTheirValues()
{
    QStringList longCan = kExampleCan;
    // A 32-character caption, longer than its header. "7" is shorter than the other can's "0417".
    longCan[ColCaption] = u"Brauerei Zum Goldenen Hirschen X"_s;
    longCan[ColInvNo] = u"7"_s;
    const kvtest::Workbook book = workbookOf(kvtest::documentOf({kExampleCan, longCan}));
    QCOMPARE(book.columnWidths.size(), ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        const double width = book.columnWidths[column];
        // Wide enough for the longest value and for the header beside its
        // filter's button, yet no wider than a few digits more.
        const qsizetype longest = std::max(kExampleCan[column].size(), longCan[column].size());
        // The lower bound is the longest value, and the header length plus 2 for the filter
        // button. For the inventory column, the longest value is 4 and the header is 7, so the
        // width is at least 9.
        QVERIFY2(width >= double(longest) && width >= double(kHeaders[column].size()) + 2,
                 qPrintable(u"%1: %2"_s.arg(kHeaders[column]).arg(width)));
        // The upper bound is 1.2 × the larger of value and header, plus 4. For the inventory
        // column that is 7 × 1.2 + 4 = 12.4.
        QVERIFY2(width <= double(std::max(longest, kHeaders[column].size())) * 1.2 + 4,
                 qPrintable(u"%1: %2"_s.arg(kHeaders[column]).arg(width)));
    }
    QVERIFY(book.columnWidths[ColCaption] > book.columnWidths[ColInvNo]);
}

void TestWorkbook::namesTheEditionInItsProperties()
{
    CanListDocument document;
    QVERIFY(document.loadLines(kvtest::listLines({kExampleCan}, u"12.12.2026"_s)));
    const QByteArray bytes = document.fileBytes(FileType::Workbook);
    const kvtest::Workbook book = kvtest::readWorkbook(bytes);
    QCOMPARE(book.properties.value(u"title"_s), u"Davizazavadezu"_s);
    QCOMPARE(book.properties.value(u"subject"_s), u"Ausgabe 12.12.2026"_s);
    // The creation time is taken from the edition passed to listLines, at midnight UTC. This is
    // what lets the bytes repeat below.
    QCOMPARE(book.properties.value(u"created"_s), u"2026-12-12T00:00:00Z"_s);
    // The same list gives the same bytes, whenever it is written.
    QCOMPARE(document.fileBytes(FileType::Workbook), bytes);
}

// A sheet holds 1 048 576 rows, the header's among them: a view of more cans
// is refused with a message, and the file it was to replace stays.
void TestWorkbook::refusesMoreRowsThanASheetHolds()
{
    const CanListDocument document = kvtest::documentOf({kExampleCan});
    // Every index points at row 0. With the header this makes one row more than a sheet holds.
    const std::vector<quint32> rows(1048576, 0);
    QTemporaryDir dir;
    // The old content is checked at the end to show that the refused write leaves the target
    // untouched.
    const QString path = kvtest::writeFile(dir.filePath(u"dosen.xlsx"_s), "alt");
    try {
        writeRowsFile(FileType::Workbook, CanView(document.list(), rows), path);
        QFAIL("written");
    } catch (const KvError &error) {
        // The message gives both numbers with German thousands separators.
        QVERIFY2(error.message().contains(u"1.048.575"_s) && error.message().contains(u"1.048.576"_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(kvtest::readFile(path), "alt"_ba);
}

// A caption edited in the window has no limit of its own; a cell holds
// 32 767 characters.
void TestWorkbook::refusesAValueLongerThanACellHolds()
{
    CanListDocument document = kvtest::documentOf({kExampleCan, kExampleCan});
    // Exactly 32 767 characters is still written, and the workbook reads back.
    QVERIFY(document.setCaption(1, QString(32767, u'x')));
    QVERIFY(kvtest::readWorkbook(document.fileBytes(FileType::Workbook)).read);
    // The document accepts one character more; only the workbook write refuses it.
    QVERIFY(document.setCaption(1, QString(32768, u'x')));
    QTemporaryDir dir;
    const QString path = kvtest::writeFile(dir.filePath(u"dosen.xlsx"_s), "alt");
    try {
        document.writeFile(FileType::Workbook, path);
        QFAIL("written");
    } catch (const KvError &error) {
        // The expected message names the row and the column by its header text.
        QCOMPARE(error.message(),
                 u"Eine Zelle fasst höchstens 32.767 Zeichen; der Wert in Zeile 2, Spalte "
                 "„Bierbezeichnung“ ist länger."_s);
    }
    QCOMPARE(kvtest::readFile(path), "alt"_ba);
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
