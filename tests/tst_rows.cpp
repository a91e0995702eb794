// Several rows at once, without a window: which rows a table's selection
// names, their text and HTML for the clipboard, and a file of only them.

#include "kc_canlist.h"
#include "kc_filetypes.h"
#include "kc_rowselection.h"
#include "kc_rowtext.h"
#include "kc_writers.h"
#include "kvtest.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::vector<RowRange>)

namespace {

// Sorted by caption: Ale, Bock, Export, Märzen, Pils, Zwickel.
const QList<QStringList> kCans{
    {u"Pils"_s, u"Brauerei P"_s, u"Kiel"_s, u"Deutschland"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"12"_s},
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s},
    {u"Bock"_s, u"Brauerei B"_s, u"Einbeck"_s, u"Deutschland"_s},
    {u"Märzen"_s, u"Löwenkeller"_s, u"Bruckdorf"_s, u"Österreich"_s},
    {u"Export"_s, u"Brauerei E"_s, u"Dortmund"_s, u"Deutschland"_s},
};

CanList sortedList(const QList<QStringList> &cans)
{
    CanList list;
    list.appendRecords(kvtest::listLines(cans));
    list.sortByColumn(ColCaption);
    return list;
}

QStringList captions(const CanView &rows)
{
    return kvtest::columnTexts(rows, ColCaption);
}

// The table with its cells' tags bare, to compare its structure and values.
QString withBareCells(QString html)
{
    static const QRegularExpression cellTag(u"<(td|th) [^>]*>"_s);
    return html.replace(cellTag, u"<\\1>"_s);
}

RowSelection select(const CanView &view, std::initializer_list<RowRange> ranges)
{
    const std::vector<RowRange> list(ranges);
    return RowSelection(view, list);
}

}  // namespace

class TestRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheSelectedRowsInTheOrderShown_data();
    void takesTheSelectedRowsInTheOrderShown();
    void followsTheViewNotTheList();
    void copiesRowsAsTextAndTable();
    void escapesValuesInTheTable();
    void marksEveryCellAsTextForSpreadsheets();
    void savesOnlyTheSelection_data();
    void savesOnlyTheSelection();
};

void TestRows::takesTheSelectedRowsInTheOrderShown_data()
{
    QTest::addColumn<std::vector<RowRange>>("ranges");
    QTest::addColumn<QStringList>("rows");
    QTest::addRow("nothing") << std::vector<RowRange>{} << QStringList();
    QTest::addRow("one row") << std::vector<RowRange>{{2, 2}} << QStringList{u"Export"_s};
    QTest::addRow("Shift: a range") << std::vector<RowRange>{{1, 3}}
                                    << QStringList{u"Bock"_s, u"Export"_s, u"Märzen"_s};
    QTest::addRow("Ctrl: picked from the bottom up")
        << std::vector<RowRange>{{5, 5}, {3, 3}, {0, 0}} << QStringList{u"Ale"_s, u"Märzen"_s, u"Zwickel"_s};
    QTest::addRow("overlapping ranges: each row once")
        << std::vector<RowRange>{{2, 4}, {1, 3}, {3, 3}} << QStringList{u"Bock"_s, u"Export"_s, u"Märzen"_s, u"Pils"_s};
    QTest::addRow("a range inside another")
        << std::vector<RowRange>{{0, 5}, {2, 3}}
        << QStringList{u"Ale"_s, u"Bock"_s, u"Export"_s, u"Märzen"_s, u"Pils"_s, u"Zwickel"_s};
    QTest::addRow("rows beyond the view left out")
        << std::vector<RowRange>{{-3, 0}, {5, 9}, {7, 8}} << QStringList{u"Ale"_s, u"Zwickel"_s};
    QTest::addRow("an empty range") << std::vector<RowRange>{{3, 2}} << QStringList();
}

void TestRows::takesTheSelectedRowsInTheOrderShown()
{
    QFETCH(std::vector<RowRange>, ranges);
    QFETCH(QStringList, rows);
    const CanList list = sortedList(kCans);
    const RowSelection selection(CanView(list), ranges);
    QCOMPARE(captions(selection.view()), rows);
    QCOMPARE(selection.count(), rows.size());
    QCOMPARE(selection.isEmpty(), rows.isEmpty());
}

// A filtered view: its row numbers, not the list's, name the rows.
void TestRows::followsTheViewNotTheList()
{
    const CanList list = sortedList(kCans);
    // Ale, Märzen and Zwickel, in the list's order.
    std::vector<quint32> shown;
    for (const quint32 record : list.order())
        if (list.recordCell(record, ColCountry) != u"Deutschland")
            shown.push_back(record);
    shown.push_back(list.order()[5]);
    const RowSelection selection = select(CanView(list, shown), {{1, 2}});
    QCOMPARE(captions(selection.view()), (QStringList{u"Märzen"_s, u"Zwickel"_s}));
}

void TestRows::copiesRowsAsTextAndTable()
{
    const CanList list = sortedList(kCans);
    const RowSelection selection = select(CanView(list), {{3, 3}, {0, 0}});
    const CanView rows = selection.view();
    const QString headings = u"Bierbezeichnung\tBrauerei\tHerkunftsort\tHerkunftsland\tMHD\tAnschaffung\t"
                             "Sponsor\tInv.Nr.\tAufbewahrung\tZusatzinformationen"_s;
    const QString ale = u"Ale\tLiffey\tDublin\tIrland\t\t\t\t12\t\t"_s;
    const QString maerzen = u"Märzen\tLöwenkeller\tBruckdorf\tÖsterreich\t\t\t\t\t\t"_s;
    QCOMPARE(rowsClipboardText(rows, false), ale + u'\n' + maerzen);
    QCOMPARE(rowsClipboardText(rows, true), headings + u'\n' + ale + u'\n' + maerzen);

    const QString html = withBareCells(rowsClipboardHtml(rows, true));
    QVERIFY2(html.contains(u"<meta charset=\"utf-8\">"_s), qPrintable(html));
    QVERIFY(html.contains(u"<!--StartFragment--><table>"_s));
    QVERIFY(html.contains(u"</table><!--EndFragment-->"_s));
    QCOMPARE(html.count(u"<tr>"_s), 3);
    QVERIFY(html.contains(u"<tr><th>Bierbezeichnung</th><th>Brauerei</th>"_s));
    QVERIFY(html.contains(u"<tr><td>Ale</td><td>Liffey</td><td>Dublin</td><td>Irland</td><td></td><td></td>"
                          "<td></td><td>12</td><td></td><td></td></tr>"_s));
    QVERIFY(html.indexOf(u"<td>Ale</td>"_s) < html.indexOf(u"<td>Märzen</td>"_s));
    QVERIFY(!rowsClipboardHtml(rows, false).contains(u"<th"_s));
    QCOMPARE(rowsClipboardHtml(rows, false).count(u"<tr>"_s), 2);
}

// A list's text is never markup: a value that looks like a tag, an entity
// or a script arrives as the characters it is.
void TestRows::escapesValuesInTheTable()
{
    // Each value as long as its field in the list allows.
    const CanList list = sortedList({{u"<b>Bock</b> & \"Ale\""_s, u"&amp; Söhne"_s, u"<script>x()"_s,
                                      u"</td></table>"_s, u""_s, u""_s, u"'Onkel'"_s}});
    const QString html = withBareCells(rowsClipboardHtml(CanView(list), false));
    QVERIFY2(html.contains(u"<td>&lt;b&gt;Bock&lt;/b&gt; &amp; &quot;Ale&quot;</td><td>&amp;amp; Söhne</td>"
                           "<td>&lt;script&gt;x()</td><td>&lt;/td&gt;&lt;/table&gt;</td>"_s),
             qPrintable(html));
    QCOMPARE(html.count(u"<td>"_s), ColumnCount);
    QCOMPARE(html.count(u"</table>"_s), 1);
    QVERIFY(!html.contains(u"<script>"_s));
    // The text is not escaped: a text editor shows the characters.
    QVERIFY(rowsClipboardText(CanView(list), false).startsWith(u"<b>Bock</b> & \"Ale\"\t&amp; Söhne\t"_s));
}

// Excel takes a cell's number format from its style, LibreOffice from its
// sdnum attribute (tst_spreadsheet reads the table in LibreOffice); "@" is
// text, which neither makes a number, a date or a formula of.
void TestRows::marksEveryCellAsTextForSpreadsheets()
{
    const CanList list = sortedList({{u"=SUMME(A1:A9)"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"0044"_s}});
    const QString html = rowsClipboardHtml(CanView(list), true);
    static const QRegularExpression cellTag(u"<(td|th)( [^>]*)?>"_s);
    qsizetype cells = 0;
    for (const QRegularExpressionMatch &tag : cellTag.globalMatch(html)) {
        ++cells;
        QVERIFY2(tag.captured(2).contains(uR"(style='mso-number-format:"\@"')"_s), qPrintable(tag.captured()));
        QVERIFY2(QRegularExpression(uR"( sdnum="\d+;\d+;@")"_s).match(tag.captured(2)).hasMatch(),
                 qPrintable(tag.captured()));
    }
    QCOMPARE(cells, 2 * ColumnCount);
    // The text for the clipboard stays as it is.
    QCOMPARE(rowsClipboardText(CanView(list), false), u"=SUMME(A1:A9)\t\t\t\t\t\t\t0044\t\t"_s);
}

void TestRows::savesOnlyTheSelection_data()
{
    QTest::addColumn<FileType>("type");
    // The phone list names each can by its record in the whole list, which
    // a list of the picked rows alone numbers otherwise (tst_phonelist).
    for (const FileType type : rowFileTypes())
        if (type != FileType::PhoneList)
            QTest::addRow("%s", fileTypeInfo(type).name.toLatin1().constData()) << type;
}

// Each type writes the rows picked as it writes a list of just those rows.
void TestRows::savesOnlyTheSelection()
{
    QFETCH(FileType, type);
    const CanList list = sortedList(kCans);
    const RowSelection selection = select(CanView(list), {{4, 5}, {1, 1}});
    const CanView rows = selection.view();
    QCOMPARE(captions(rows), (QStringList{u"Bock"_s, u"Pils"_s, u"Zwickel"_s}));
    const CanList alone = sortedList({kCans[3], kCans[0], kCans[2]});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"auswahl.csv"_s);
    QCOMPARE(writeRowsFile(type, rows, path, u"Tausch"_s), 0);
    QCOMPARE(kvtest::readFile(path), fileBytes(type, {}, CanView(alone), u"Tausch"_s));
}

QTEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"
