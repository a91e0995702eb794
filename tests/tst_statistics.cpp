/*
 * Tests how the country, brewery, storage and acquisition statistics count a can list or a view of
 * it. Fixtures are rows of cells that listWith or drillDownRows turn into a CanList or
 * CanListDocument, which countStatistics then counts. The results are checked either as
 * "label=count" strings from described, or against countedIn, which decides for each shown record
 * which entry must hold it. The drill-down test adds one entry's condition at a time and removes
 * it again with removeCondition(0), so every entry is checked against the same shown rows. Other
 * tests check name ranks, agreement with the header of the list-db CSV file, and that a
 * CanViewCopy keeps its rows when the list changes.
 */
#include "kc_canviewcopy.h"
#include "kc_sortvalue.h"
#include "kc_statistics.h"
#include "kl_textcodec.h"
#include "kvstatistics.h"
#include "kvtest.h"
#include "kvwriters.h"

#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// Lets StatisticsKind serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StatisticsKind)

namespace {

// One row per value, in this order, with the value in the column and a
// caption that keeps the file order when the rows are sorted by caption.
CanList listWith(int column, const QStringList &values)
{
    QList<QStringList> rows;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // ColumnCount empty cells, so any column index of a kind is valid and the other columns
        // stay empty.
        QStringList cells(ColumnCount);
        // Padding to five digits keeps the caption sort equal to file order: "Dose 00002" sorts
        // before "Dose 00010", whereas "Dose 10" would sort before "Dose 2".
        cells[0] = u"Dose %1"_s.arg(i, 5, 10, QChar(u'0'));
        cells[column] = values[i];
        rows.append(cells);
    }
    CanList list;
    list.appendRecords(kvtest::listLines(rows));
    return list;
}

// "label=count", and for years "label=count/running total".
QStringList described(const std::vector<StatisticsEntry> &entries)
{
    QStringList out;
    for (const StatisticsEntry &e : entries) {
        QString text = e.label + u'=' + QString::number(e.count);
        // A negative runningTotal means the entry has none, as for "ohne Datum", so the slash and
        // total are left out.
        if (e.runningTotal >= 0)
            text += u'/' + QString::number(e.runningTotal);
        out.append(text);
    }
    return out;
}

// The values in the given numbers: ("A", 3, "B", 1) gives A, A, A, B.
QStringList times(const QList<std::pair<QString, int>> &counts)
{
    QStringList out;
    // QStringList(n, value) repeats the value n times; a count of zero adds nothing.
    for (const auto &[value, n] : counts)
        out += QStringList(n, value);
    return out;
}

// Sixteen countries "Land A" to "Land P", A the most frequent, P the least.
QStringList sixteenCountries()
{
    QList<std::pair<QString, int>> counts;
    for (int i = 0; i < 16; ++i)
        counts.append({u"Land %1"_s.arg(QChar(u'A' + i)), 17 - i});
    return times(counts);
}

// Rows for every kind of entry: countries beyond fourteen (so that some
// fall into "Sonstige"), names that differ in case (one entry) or accent (two),
// empty values, dates of two and four digits, dates that are none, and the
// value of a place in other columns too, where the free text used to find it.
QList<QStringList> drillDownRows()
{
    // Eighteen values: "land a" must fold into "Land A", and the null string gives the "(ohne
    // Angabe)" entry.
    const QStringList countries{u"Land A"_s, u"land a"_s, u"Land B"_s, u"Land C"_s, u"Land D"_s, u"Land E"_s,
                                u"Land F"_s, u"Land G"_s, u"Land H"_s, u"Land I"_s, u"Land J"_s, u"Land K"_s,
                                u"Land L"_s, u"Land M"_s, u"Land N"_s, u"Land O"_s, u"Land P"_s, QString()};
    // More than twenty, so that some fall into "Sonstige".
    QStringList breweries{
        u"Brauerei Höller"_s, u"brauerei höller"_s, u"Brauerei Holler"_s, u"Höller Bräu"_s, QString(), u"Adler"_s};
    // Six names plus "Brauhaus 0" to "Brauhaus 18" make 25, five more than the twenty a table
    // names.
    for (int i = 0; i < 19; ++i)
        breweries.append(u"Brauhaus %1"_s.arg(i));
    const QStringList places{u"Büro 1"_s, u"büro 1"_s,   u"Büro 10"_s, u"Buro 1"_s,
                             QString(),   u"Karton 2"_s, u"Büro 11"_s};
    const QStringList dates{u"07.12"_s, u"1.2013"_s, u"15.3.13"_s,  u"12.1999"_s, u"01.99"_s,
                            u"bald"_s,  QString(),   u"32.01.20"_s, u"2013"_s,    u" 3.13 "_s};
    QList<QStringList> rows;
    for (int i = 0; i < 240; ++i) {
        QStringList cells(ColumnCount);
        // Every fifth caption and every fourth sponsor contain "Büro 1", so a condition that
        // matched free text instead of the storage column would also leave these rows.
        cells[ColCaption] = i % 5 == 0 ? u"Büro 1 Spezial %1"_s.arg(i) : u"Dose %1"_s.arg(i);
        // Uneven, so that the countries rank by count.
        cells[ColCountry] = countries[(i * i + i / 3) % countries.size()];
        cells[ColBrewery] = breweries[(i * 7 + i / 5) % breweries.size()];
        // The i / k terms shift each cycle against the others, so values of different columns do
        // not always come together; row 1, for example, gets "land a", "Brauhaus 1", "12.1999" and
        // "Karton 2".
        cells[ColAcquired] = dates[(i * 3 + i / 7) % dates.size()];
        cells[ColSponsor] = i % 4 == 0 ? u"Büro 1"_s : QString();
        cells[ColInvNo] = QString::number(i + 1);
        cells[ColStorage] = places[(i * 5 + i / 11) % places.size()];
        rows.append(cells);
    }
    return rows;
}

// Whether an entry of a statistic counts a row with this value, by the
// rules as a user reads them: letter case does not tell names apart, a year
// holds the dates of the value sort in it, "Sonstige" the countries that are
// not among the fourteen named, the breweries not among the twenty.
bool countedIn(const std::vector<StatisticsEntry> &entries, const StatisticsEntry &entry, StatisticsKind kind,
               QStringView value)
{
    // Names are compared ignoring letter case, as the statistics fold them.
    const auto same = [&](const QString &label) { return value.compare(label, Qt::CaseInsensitive) == 0; };
    if (kind == StatisticsKind::Acquisitions) {
        // The decimal digits of the date value above the last four are read as the year; a value
        // with no date belongs only to "ohne Datum".
        const std::optional<quint32> date = dateValue(value);
        return entry.label == u"ohne Datum"_s ? !date : date && int(*date / 10000) == entry.label.toInt();
    }
    // The entry for missing values holds exactly the empty cells.
    if (entry.label == u"(ohne Angabe)"_s)
        return value.isEmpty();
    // Only the last entry of a country or brewery table is the catch-all; the address check keeps
    // a value really named "Sonstige" in an earlier entry counted by its own name, and storage
    // tables have no catch-all.
    if (kind != StatisticsKind::Storage && &entry == &entries.back() && entry.label == u"Sonstige"_s) {
        // A value goes to "Sonstige" when no earlier entry claims it, the "(ohne Angabe)" entry
        // claiming the empty ones.
        return std::none_of(entries.begin(), entries.end() - 1, [&](const StatisticsEntry &named) {
            return named.label == u"(ohne Angabe)"_s ? value.isEmpty() : same(named.label);
        });
    }
    return same(entry.label);
}

}  // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsEachStatistic_data();
    void countsEachStatistic();
    void drillsDownToTheRowsCounted_data();
    void drillsDownToTheRowsCounted();
    void ranksLabelsForTables_data();
    void ranksLabelsForTables();
    void countsOnlyShownRowsNamedAfterFirstShown();
    void agreesWithListDbCategories();
    void countsCopyWhileOriginalChanges();
};

void TestStatistics::countsEachStatistic_data()
{
    QTest::addColumn<StatisticsKind>("kind");
    QTest::addColumn<QStringList>("values");   // one row each, in file order
    QTest::addColumn<QStringList>("entries");  // as described()

    // "belgien" and "Belgien" fold into one entry named by the first in file order; entries with
    // equal counts follow by name ignoring case.
    QTest::addRow("countries: by count, ties by name ignoring case")
        << StatisticsKind::Countries
        << QStringList{u"Irland"_s, u"belgien"_s, u"Chile"_s, u"Belgien"_s, u"chile"_s, u"Österreich"_s, u"Dänemark"_s}
        << QStringList{u"belgien=2"_s, u"Chile=2"_s, u"Dänemark=1"_s, u"Irland=1"_s, u"Österreich=1"_s};
    // Fourteen countries are named; "Land O" (3) and "Land P" (2) make "Sonstige=5".
    QTest::addRow("countries: beyond fourteen in Sonstige")
        << StatisticsKind::Countries << sixteenCountries()
        << QStringList{u"Land A=17"_s, u"Land B=16"_s, u"Land C=15"_s, u"Land D=14"_s, u"Land E=13"_s,
                       u"Land F=12"_s, u"Land G=11"_s, u"Land H=10"_s, u"Land I=9"_s,  u"Land J=8"_s,
                       u"Land K=7"_s,  u"Land L=6"_s,  u"Land M=5"_s,  u"Land N=4"_s,  u"Sonstige=5"_s};
    // Two empty cells make one entry of count 2, ranked first by count like any other.
    QTest::addRow("countries: empty value counted as one")
        << StatisticsKind::Countries << QStringList{QString(), u"Chile"_s, QString()}
        << QStringList{u"(ohne Angabe)=2"_s, u"Chile=1"_s};
    // An empty list yields an empty table.
    QTest::addRow("countries: none") << StatisticsKind::Countries << QStringList() << QStringList();

    QStringList breweries;
    QStringList top;
    // Breweries A and B get three rows each, C to V one each: 26 rows of 22 names. The twenty
    // named are A to T, and U and V make "Sonstige=2".
    for (int i = 0; i < 22; ++i) {
        const QString name = u"Brauerei %1"_s.arg(QChar(u'A' + i));
        breweries += QStringList(i < 2 ? 3 : 1, name);
        if (i < 20)
            top.append(name + (i < 2 ? u"=3"_s : u"=1"_s));
    }
    QTest::addRow("breweries: the twenty with most cans, ties by name, the rest in Sonstige")
        << StatisticsKind::Breweries << QStringList(breweries.crbegin(), breweries.crend())
        << top + QStringList{u"Sonstige=2"_s};
    // "brauhaus Süd" comes first in file order and so names the folded entry of 2.
    QTest::addRow("breweries: case variants folded")
        << StatisticsKind::Breweries << QStringList{u"brauhaus Süd"_s, u"Brauhaus Nord"_s, u"Brauhaus süd"_s}
        << QStringList{u"brauhaus Süd=2"_s, u"Brauhaus Nord=1"_s};

    // Storage ranks by name in natural order rather than by count, case variants fold, and the
    // empty place comes last whatever its count.
    QTest::addRow("storage: natural order, no place last")
        << StatisticsKind::Storage << QStringList{u"Karton 10"_s, QString(),     u"regal 1"_s, u"Karton 2"_s,
                                                  u"Karton 10"_s, u"karton 2"_s, u"Keller"_s}
        << QStringList{u"Karton 2=2"_s, u"Karton 10=2"_s, u"Keller=1"_s, u"regal 1=1"_s, u"(ohne Angabe)=1"_s};
    // Numbers inside names compare by value: 9 before 9a before 10 before 100.
    QTest::addRow("storage: numbers inside names")
        << StatisticsKind::Storage << QStringList{u"Karton 10"_s, u"Karton 9"_s, u"Karton 100"_s, u"Karton 9a"_s}
        << QStringList{u"Karton 9=1"_s, u"Karton 9a=1"_s, u"Karton 10=1"_s, u"Karton 100=1"_s};

    // The years read are 2012, 2013, 2013, 1999, 1999 and 2013, so 1999=2, 2012=1 and 2013=3, with
    // running totals 2, 3 and 6; two-digit years 99 and 13 become 1999 and 2013.
    QTest::addRow("acquisitions: two- and four-digit years, running total")
        << StatisticsKind::Acquisitions
        << QStringList{u"07.12"_s, u"1.2013"_s, u"15.3.13"_s, u"12.1999"_s, u"01.99"_s, u"02.13"_s}
        << QStringList{u"1999=2/2"_s, u"2012=1/3"_s, u"2013=3/6"_s};
    // "Sommer 13", the empty cell and "32.01.20" (day 32) make no date; "01.70" reads as 1970, and
    // "ohne Datum" comes last without a running total.
    QTest::addRow("acquisitions: no date last")
        << StatisticsKind::Acquisitions << QStringList{u"Sommer 13"_s, u"07.12"_s, QString(), u"32.01.20"_s, u"01.70"_s}
        << QStringList{u"1970=1/1"_s, u"2012=1/2"_s, u"ohne Datum=3"_s};
    QTest::addRow("acquisitions: only no date")
        << StatisticsKind::Acquisitions << QStringList{QString(), u"bald"_s} << QStringList{u"ohne Datum=2"_s};
}

void TestStatistics::countsEachStatistic()
{
    QFETCH(StatisticsKind, kind);
    QFETCH(QStringList, values);
    QFETCH(QStringList, entries);
    const CanList list = listWith(kvtest::columnOf(kind), values);
    const CanStatistics statistics = countStatistics(list);
    QCOMPARE(described(statistics.table(kind)), entries);
    // Every row is counted, including those with an empty value.
    QCOMPARE(statistics.shownRows, values.size());
}

void TestStatistics::drillsDownToTheRowsCounted_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addRow("all rows") << QString();
    // The statistics count the rows shown; a condition applies beside the
    // filter text, so the rows after a click are among them too.
    QTest::addRow("rows the filter text leaves") << u"-3"_s;
}

void TestStatistics::drillsDownToTheRowsCounted()
{
    QFETCH(QString, filter);
    CanListDocument document = kvtest::documentOf(drillDownRows());
    document.setFilterText(filter);
    // The shown records are copied before any condition changes the view.
    const std::vector<quint32> shown(document.view().records().begin(), document.view().records().end());
    const CanStatistics statistics = countStatistics(document.view());
    // The fixture holds every kind of entry.
    QCOMPARE(statistics.table(StatisticsKind::Countries).back().label, u"Sonstige"_s);
    QCOMPARE(statistics.table(StatisticsKind::Breweries).back().label, u"Sonstige"_s);
    QCOMPARE(statistics.table(StatisticsKind::Storage).back().label, u"(ohne Angabe)"_s);
    QCOMPARE(statistics.table(StatisticsKind::Acquisitions).back().label, u"ohne Datum"_s);
    // Each table is checked separately against the same shown records.
    for (int k = 0; k < kStatisticsKinds; ++k) {
        const auto kind = StatisticsKind(k);
        const std::vector<StatisticsEntry> &entries = statistics.table(kind);
        QVERIFY(!entries.empty());
        // Every table adds up to the rows counted, and so does a chart of
        // fewer bars than the table has entries.
        const auto sum = [](const std::vector<StatisticsEntry> &table) {
            return std::accumulate(table.begin(), table.end(), qsizetype(0),
                                   [](qsizetype total, const StatisticsEntry &e) { return total + e.count; });
        };
        QCOMPARE(sum(entries), qsizetype(shown.size()));
        // A chart of at most three bars must still add up to every shown row.
        const std::vector<StatisticsEntry> chart = chartEntries(entries, 3);
        QCOMPARE(chart.size(), std::min(entries.size(), size_t(3)));
        QCOMPARE(sum(chart), qsizetype(shown.size()));
        // Every condition's text starts with the statistic's title, e.g. "Länder: ".
        for (const StatisticsEntry &entry : entries)
            QVERIFY2(entry.condition.text().startsWith(statisticsTitle(kind) + u": "_s),
                     qPrintable(entry.condition.text()));
        if (kind != StatisticsKind::Acquisitions) {
            // The chart's last bar has its own condition, which must leave exactly as many rows as
            // that bar counts; acquisition charts are left out of this check.
            document.addCondition(chart.back().condition);
            QCOMPARE(document.view().rowCount(), chart.back().count);
            // Only one condition is set at a time, so index 0 removes it and restores the shown
            // rows.
            document.removeCondition(0);
        }
        for (const StatisticsEntry &entry : entries) {
            std::vector<quint32> expected;
            for (const quint32 record : shown) {
                // The expected rows are decided from the list's raw cell, independently of the
                // condition under test.
                if (countedIn(entries, entry, kind,
                              document.list().recordCell(record, kvtest::columnOf(kind)).toString()))
                    expected.push_back(record);
            }
            QCOMPARE(qsizetype(expected.size()), entry.count);
            document.addCondition(entry.condition);
            std::vector<quint32> got(document.view().records().begin(), document.view().records().end());
            // The view's order need not be record order, so both lists are sorted before
            // comparing.
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            QVERIFY2(got == expected, qPrintable(entry.condition.text()));
            document.removeCondition(0);
        }
    }
    // After every condition is removed, the view again holds all rows the filter text leaves.
    QCOMPARE(document.view().rowCount(), qsizetype(shown.size()));
}

void TestStatistics::ranksLabelsForTables_data()
{
    QTest::addColumn<StatisticsKind>("kind");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("byName");  // the labels of a table ordered by its first column

    // By count the order is 10, 9, 1; by name the numbers compare by value, and "brauerei 1" comes
    // first.
    QTest::addRow("numbers inside names by value")
        << StatisticsKind::Breweries << times({{u"Brauerei 10"_s, 3}, {u"Brauerei 9"_s, 2}, {u"brauerei 1"_s, 1}})
        << QStringList{u"brauerei 1"_s, u"Brauerei 9"_s, u"Brauerei 10"_s};
    // A country really named "Sonstige" ranks among the names, while the empty value ranks last
    // although "(" would sort before letters.
    QTest::addRow("no value of their own last")
        << StatisticsKind::Countries << times({{QString(), 3}, {u"Sonstige"_s, 2}, {u"Chile"_s, 1}})
        << QStringList{u"Chile"_s, u"Sonstige"_s, u"(ohne Angabe)"_s};
    // "x" is no date, and its entry ranks after the years.
    QTest::addRow("years, then no date") << StatisticsKind::Acquisitions
                                         << QStringList{u"x"_s, u"01.2001"_s, u"01.99"_s}
                                         << QStringList{u"1999"_s, u"2001"_s, u"ohne Datum"_s};
}

void TestStatistics::ranksLabelsForTables()
{
    QFETCH(StatisticsKind, kind);
    QFETCH(QStringList, values);
    QFETCH(QStringList, byName);
    const CanList list = listWith(kvtest::columnOf(kind), values);
    const CanStatistics statistics = countStatistics(list);
    const std::vector<StatisticsEntry> &entries = statistics.table(kind);
    QStringList got(qsizetype(entries.size()));
    for (const StatisticsEntry &e : entries)
        got[e.nameRank] = e.label;
    QCOMPARE(got, byName);
}

void TestStatistics::countsOnlyShownRowsNamedAfterFirstShown()
{
    CanList list;
    // Cells are caption, brewery, place and country; the spelling of brewery and country differs
    // by row.
    list.appendRecords(kvtest::listLines({{u"Zwickel"_s, u"brauhaus"_s, {}, u"irland"_s},
                                          {u"Bock"_s, u"Brauhaus"_s, {}, u"Irland"_s},
                                          {u"Ale"_s, u"BRAUHAUS"_s, {}, u"IRLAND"_s},
                                          {u"Dunkel"_s, u"Brauhaus"_s, {}, u"Chile"_s}}));
    list.sortByColumn(ColCaption);
    // Shown in caption order: Ale is left out, so Bock is the first shown.
    const std::vector<quint32> shown{1, 3, 0};
    const CanStatistics statistics = countStatistics(CanView(list, shown));
    QCOMPARE(statistics.shownRows, 3);
    QCOMPARE(statistics.allRows, 4);
    // Irland counts Zwickel and Bock, and is spelled as Bock's, the first shown, not as Zwickel's,
    // the first in the file.
    QCOMPARE(described(statistics.table(StatisticsKind::Countries)), (QStringList{u"Irland=2"_s, u"Chile=1"_s}));
    // All three shown rows fold into one brewery spelled as Bock's.
    QCOMPARE(described(statistics.table(StatisticsKind::Breweries)), QStringList{u"Brauhaus=3"_s});
}

void TestStatistics::agreesWithListDbCategories()
{
    QStringList countries = sixteenCountries();
    // Fifteen "land c" and one "LAND C" make 16, tying with "Land B"; the ties and the spelling
    // chosen must agree between the two outputs.
    countries.replaceInStrings(u"Land C"_s, u"land c"_s);
    countries.append(u"LAND C"_s);
    const CanList list = listWith(ColCountry, countries);
    const QByteArray file = listDbCsvFile(list, {});
    // The first line of the file, up to CRLF, is decoded and split at commas; from its fourth
    // field on, it must list the country labels in the table's order.
    const QStringList header = decodeAnsi(file.left(file.indexOf("\r\n"))).split(u',').mid(3);
    const CanStatistics statistics = countStatistics(list);
    QStringList labels;
    for (const StatisticsEntry &e : statistics.table(StatisticsKind::Countries))
        labels.append(e.label);
    QCOMPARE(labels, header);
}

void TestStatistics::countsCopyWhileOriginalChanges()
{
    CanList list = listWith(ColCountry, {u"Chile"_s, u"Irland"_s});
    // The copy is made before the list is cleared and refilled.
    const CanViewCopy copy{CanView(list)};
    list.clear();
    list.appendRecords(kvtest::listLines({{u"Neu"_s, {}, {}, u"Japan"_s}}));
    // The copy still counts Chile and Irland, not the new Japan row.
    QCOMPARE(described(countStatistics(copy.view()).table(StatisticsKind::Countries)),
             (QStringList{u"Chile=1"_s, u"Irland=1"_s}));
}

// The statistics are counted without widgets, so no QApplication with a GUI is needed.
QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
