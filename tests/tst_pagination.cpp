/*
 * Checks how a can list is laid out for printing. printColumns scales the table's column widths to
 * a page width. Pagination splits the rows of a CanList, CanView or ViewSnapshot into pages of a
 * given row count. Each page is fetched by index with a CellFitter that cuts cells and header
 * captions to their column width, and comes back as a PrintPage holding header texts, footer, and
 * rows with view position and shading. The list builders give each record its number in caption
 * and country, so every check can tell which row landed where.
 */
#include "kc_printpages.h"
#include "kvtest.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One unit of width per character; what is longer loses its end to "…".
class CharFitter : public CellFitter
{
public:
    // The width is cut to whole characters. A text that fits comes back whole; a longer one keeps
    // room − 1 characters plus the ellipsis, so it is exactly room long. For example,
    // "Herkunftsland" (13) at width 8 gives "Herkunf…", and a width below 1 gives the ellipsis
    // alone.
    QString fit(QStringView text, double width) const override
    {
        const qsizetype room = qsizetype(width);
        return text.size() <= room ? text.toString() : text.first(std::max(room - 1, qsizetype(0))) + u'…';
    }
};

// A list of cans "Dose 1" … "Dose n" from "Land 1" … in file order.
CanList cans(int count)
{
    QList<QStringList> rows;
    // Fields are caption, brewery, place and country; record i gets "Dose i" as caption and "Land
    // i" as country.
    for (int i = 1; i <= count; ++i)
        rows.append({u"Dose %1"_s.arg(i), u"Brauerei %1"_s.arg(i), u"Ort"_s, u"Land %1"_s.arg(i)});
    CanList list;
    list.appendRecords(kvtest::listLines(rows));
    return list;
}

// Caption and country, wide enough for every cell of the fixtures.
std::vector<PrintColumn> captionAndCountry()
{
    // Equal table widths of 1 split the 40 units evenly, 20 each, which under CharFitter holds
    // "Bierbezeichnung" (15) and "Herkunftsland" (13) uncut.
    return printColumns({{ColCaption, 1}, {ColCountry, 1}}, 40);
}

// Takes the first cell of each row, which is the caption under captionAndCountry's layout.
QStringList captions(const PrintPage &page)
{
    QStringList texts;
    for (const PrintRow &row : page.rows)
        texts.append(row.cells.constFirst());
    return texts;
}

}  // namespace

class TestPagination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharesPageWidth_data();
    void sharesPageWidth();
    void breaksPages_data();
    void breaksPages();
    void printsEmptyListOnOnePage();
    void followsView();
    void keepsRowsTakenAtStart();
    void shadesEverySecondRowOfPage();
    void elidesLongValues();
};

// Each printed width is the column's share of the total table width times 600: 150, 100 and 50 of
// 300 give 300, 200 and 100. When all widths are 0 the page is split evenly; a single 0 among
// others stays 0 and the rest take the whole page.
void TestPagination::sharesPageWidth_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<double>>("tableWidths");
    QTest::addColumn<QList<double>>("printedWidths");

    QTest::addRow("in proportion") << QList<int>{ColCaption, ColBrewery, ColInvNo} << QList<double>{150, 100, 50}
                                   << QList<double>{300, 200, 100};
    QTest::addRow("a column left out") << QList<int>{ColCaption, ColCountry} << QList<double>{150, 150}
                                       << QList<double>{300, 300};
    QTest::addRow("one column takes the page") << QList<int>{ColExtra} << QList<double>{20} << QList<double>{600};
    QTest::addRow("all squeezed to nothing")
        << QList<int>{ColCaption, ColPlace} << QList<double>{0, 0} << QList<double>{300, 300};
    QTest::addRow("one squeezed to nothing")
        << QList<int>{ColCaption, ColPlace} << QList<double>{0, 30} << QList<double>{0, 600};
}

void TestPagination::sharesPageWidth()
{
    QFETCH(QList<int>, columns);
    QFETCH(QList<double>, tableWidths);
    QFETCH(QList<double>, printedWidths);
    std::vector<ShownColumn> shown;
    for (qsizetype i = 0; i < columns.size(); ++i)
        shown.push_back({columns[i], tableWidths[i]});

    // Each column must start where the one before ended, the first at 0.
    double left = 0;
    const std::vector<PrintColumn> printed = printColumns(shown, 600);
    QCOMPARE(qsizetype(printed.size()), columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QCOMPARE(printed[size_t(i)].column, columns[i]);
        QCOMPARE(printed[size_t(i)].left, left);
        QCOMPARE(printed[size_t(i)].width, printedWidths[i]);
        left += printedWidths[i];
    }
}

// Pages fill up to rowsPerPage in order, and only the last may be short. A limit of 0 still puts
// one row on each page, so 2 rows give two pages.
void TestPagination::breaksPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<QList<int>>("rowsOnPages");

    QTest::addRow("one short page") << 3 << 5 << QList<int>{3};
    QTest::addRow("one full page") << 5 << 5 << QList<int>{5};
    QTest::addRow("one row over") << 6 << 5 << QList<int>{5, 1};
    QTest::addRow("short last page") << 12 << 5 << QList<int>{5, 5, 2};
    QTest::addRow("full last page") << 10 << 5 << QList<int>{5, 5};
    QTest::addRow("a row a page") << 3 << 1 << QList<int>{1, 1, 1};
    QTest::addRow("no room still prints a row") << 2 << 0 << QList<int>{1, 1};
}

void TestPagination::breaksPages()
{
    QFETCH(int, rows);
    QFETCH(int, rowsPerPage);
    QFETCH(QList<int>, rowsOnPages);
    const CanList list = cans(rows);
    const Pagination pages(list, captionAndCountry(), rowsPerPage);
    const int pageCount = int(rowsOnPages.size());
    QCOMPARE(pages.pageCount(), pageCount);

    // Counts on across pages, so captions must continue from page to page without a gap or a
    // repeat.
    int next = 1;
    for (int index = 0; index < pageCount; ++index) {
        const PrintPage page = pages.page(index, CharFitter());
        QCOMPARE(page.foot, u"Seite %1 von %2"_s.arg(index + 1).arg(pageCount));
        QCOMPARE(page.header, (QStringList{u"Bierbezeichnung"_s, u"Herkunftsland"_s}));
        QStringList expected;
        for (int i = 0; i < rowsOnPages[index]; ++i)
            expected.append(u"Dose %1"_s.arg(next++));
        QCOMPARE(captions(page), expected);
        // viewRow counts from 0 over the whole view, not the page: page 2 of "one row over" starts
        // at viewRow 5, which holds "Land 6".
        QCOMPARE(page.rows.front().cells.constLast(), u"Land %1"_s.arg(page.rows.front().viewRow + 1));
    }
}

// An empty list still yields one page with header and footer but no rows.
void TestPagination::printsEmptyListOnOnePage()
{
    const CanList list;
    const Pagination pages(list, captionAndCountry(), 5);
    QCOMPARE(pages.pageCount(), 1);
    const PrintPage page = pages.page(0, CharFitter());
    QCOMPARE(page.foot, u"Seite 1 von 1"_s);
    QCOMPARE(page.header, (QStringList{u"Bierbezeichnung"_s, u"Herkunftsland"_s}));
    QVERIFY(page.rows.empty());
}

void TestPagination::followsView()
{
    // A part of the list in an order of its own, as a filter or a sort
    // leaves it: the rows print as the view shows them.
    const CanList list = cans(5);
    // Record indices count from 0, so 4, 1 and 3 are "Dose 5", "Dose 2" and "Dose 4".
    const std::vector<quint32> shown{4, 1, 3};
    const Pagination pages(CanView(list, shown), captionAndCountry(), 2);
    QCOMPARE(pages.pageCount(), 2);
    QCOMPARE(captions(pages.page(0, CharFitter())), (QStringList{u"Dose 5"_s, u"Dose 2"_s}));
    const PrintPage last = pages.page(1, CharFitter());
    QCOMPARE(captions(last), QStringList{u"Dose 4"_s});
    // viewRow follows the view (2), not the record index (3).
    QCOMPARE(last.rows.front().viewRow, 2);
}

void TestPagination::keepsRowsTakenAtStart()
{
    // The view's rows change while the pages are printed (a filter typed
    // just before): the print goes on with the rows it started with.
    const CanList list = cans(3);
    // The row order lives in a vector destroyed right after the snapshot is taken, so the page can
    // show 2, 0, 1 only if the snapshot holds that order itself.
    auto shown = std::make_unique<std::vector<quint32>>(std::vector<quint32>{2, 0, 1});
    const ViewSnapshot snapshot(CanView(list, *shown));
    shown.reset();
    const Pagination pages(snapshot.view(), captionAndCountry(), 5);
    QCOMPARE(captions(pages.page(0, CharFitter())), (QStringList{u"Dose 3"_s, u"Dose 1"_s, u"Dose 2"_s}));
}

void TestPagination::shadesEverySecondRowOfPage()
{
    const CanList list = cans(7);
    const Pagination pages(list, captionAndCountry(), 3);
    // Shading starts afresh on each page: 7 rows at 3 a page give pages of 3, 3 and 1, each
    // opening unshaded.
    const QList<QList<bool>> expected{{false, true, false}, {false, true, false}, {false}};
    for (int index = 0; index < pages.pageCount(); ++index) {
        QList<bool> shaded;
        for (const PrintRow &row : pages.page(index, CharFitter()).rows)
            shaded.append(row.shaded);
        QCOMPARE(shaded, expected[index]);
    }
}

void TestPagination::elidesLongValues()
{
    const QString longCaption = u"Spezialbier aus der kleinsten Brauerei des Landes"_s;
    CanList list;
    list.appendRecords(kvtest::listLines({{longCaption, u"B"_s, u"O"_s, u"Deutschland"_s}}));
    // The widths 12 and 8 already sum to the page width of 20, so they print unchanged. Headers
    // are cut like values, so "Bierbezeichnung" (15) becomes 11 characters plus "…".
    const Pagination pages(list, printColumns({{ColCaption, 12}, {ColCountry, 8}}, 20), 5);
    const PrintPage page = pages.page(0, CharFitter());
    QCOMPARE(page.header, (QStringList{u"Bierbezeich…"_s, u"Herkunf…"_s}));
    QCOMPARE(page.rows.front().cells, (QStringList{u"Spezialbier…"_s, u"Deutsch…"_s}));
}

QTEST_GUILESS_MAIN(TestPagination)
#include "tst_pagination.moc"
