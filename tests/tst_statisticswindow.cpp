/*
 * Tests the statistics window of the main window through its widgets: its title, its tabs with
 * table and chart, counting that follows the main window's list, filter and "Nur neue",
 * drill-down, sorting, copying and saving the chart as a picture. The Windows fixture shows the
 * main window, loads rows from a temporary file, opens the statistics through the View action and
 * waits for the count. Counting runs through a StatisticsCounter, so tests call waitForCount after
 * each change before reading results. tableRows and chartRows render the table model and the
 * chart's bar set, category axis and line series in one "label=count/total" form, so both can be
 * compared with one expected list. Drill-down is checked through the filter bar's condition
 * buttons and the rows the main document's view keeps.
 */
#include "kc_application.h"
#include "kc_columns.h"
#include "kc_filterbar.h"
#include "kc_main.h"
#include "kc_sortvalue.h"
#include "kc_statisticschart.h"
#include "kc_statisticscounter.h"
#include "kc_statisticstab.h"
#include "kc_statisticswindow.h"
#include "kvstatistics.h"
#include "kvtestgui.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

// Lets StatisticsKind serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StatisticsKind)

namespace {

// Caption, brewery, place, country, best-before, bought, sponsor, inventory
// number, storage.
const QList<QStringList> kRows{
    {u"Pils"_s, u"brauhaus Nord"_s, {}, u"Japan"_s, {}, u"07.12"_s, {}, u"1"_s, u"Karton 10"_s},
    {u"Lager"_s, u"Brauhaus Nord"_s, {}, u"Japan"_s, {}, u"1.13"_s, {}, u"2"_s, u"Karton 2"_s},
    {u"Stout"_s, u"Liffey"_s, {}, u"Irland"_s, {}, u"3.13"_s, {}, u"3"_s, u"Karton 2"_s},
    {u"Ale"_s, u"Kelterei"_s, {}, u"Chile"_s, {}, u"bald"_s, {}, u"4"_s, {}},
};

// The main window with the list loaded and the statistics window opened
// through its menu, counted.
class Windows
{
public:
    explicit Windows(const QList<QStringList> &rows = kRows) : main({})
    {
        main.show();
        // A constructor cannot use QVERIFY, so a window that never appears aborts the test run.
        if (!QTest::qWaitForWindowExposed(&main))
            qFatal("main window not shown");
        // The list is loaded before the statistics window opens, so its first count covers these
        // rows.
        load(rows);
        kvtest::action(main, "acViewStatistics")->trigger();
        statistics = main.findChild<TwStatistics *>();
        if (!statistics || !QTest::qWaitForWindowExposed(statistics))
            qFatal("statistics window not shown");
        waitForCount();
    }

    // Opens a list file as the Open command does: it replaces the list.
    void load(const QList<QStringList> &rows)
    {
        // Each call writes the same file name in the temporary folder and loads it, so the
        // previous list is replaced.
        main.LoadFromFile(kvtest::writeFile(m_dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(rows))));
    }

    // Waits for the count of the rows shown. A change that waits for the
    // rows to settle is counted at once: that pause is for typing, and
    // nobody types here.
    bool waitForCount() const
    {
        auto *counter = statistics->findChild<StatisticsCounter *>();
        // Cuts the counter's waiting pause short, so a pending count starts at once.
        counter->settleNow();
        if (!statistics->isCounting())
            return true;
        QSignalSpy counted(counter, &StatisticsCounter::counted);
        // The spy waits up to 30 seconds for the count to finish; a false return lets the test
        // fail instead of hanging.
        return counted.wait(30000);
    }

    StatisticsTab *showTab(StatisticsKind kind) const
    {
        // The tab index follows the order of StatisticsKind: Länder, Brauereien, Aufbewahrung,
        // Zugänge.
        statistics->nbStatistics->setCurrentIndex(int(kind));
        return statistics->tab(kind);
    }

    // Declared before the main window, so the folder is created first and removed last, after the
    // window that loaded a file from it.
    QTemporaryDir m_dir;
    TwKelvraCanMain main;
    TwStatistics *statistics = nullptr;
};

// A table's rows as "label=count" (and "/total" for years), top to bottom.
QStringList tableRows(const StatisticsTab *tab)
{
    const QAbstractItemModel *model = tab->table()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Column 0 holds the label and column 1 the count; a third column holds the running total,
        // which is empty for "ohne Datum".
        QString text = model->index(row, 0).data().toString() + u'=' + model->index(row, 1).data().toString();
        if (model->columnCount() > 2 && !model->index(row, 2).data().toString().isEmpty())
            text += u'/' + model->index(row, 2).data().toString();
        rows.append(text);
    }
    return rows;
}

QAbstractBarSeries *barSeries(const QChart *chart)
{
    // Takes the first bar series of the chart, or null if there is none.
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            return bars;
    }
    return nullptr;
}

QBarCategoryAxis *categoryAxis(const QChart *chart)
{
    // Takes the first category axis, which holds the bar labels.
    for (QAbstractAxis *axis : chart->axes()) {
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            return categories;
    }
    return nullptr;
}

// The numbers written beside the ticks of the chart's count axes, one list
// per axis, as the axes' format "%d" writes them.
QList<QStringList> countAxisLabels(const QChart *chart)
{
    QList<QStringList> axes;
    for (QAbstractAxis *axis : chart->axes()) {
        const auto *counts = qobject_cast<QValueAxis *>(axis);
        if (!counts)
            continue;
        QStringList labels;
        // Ticks are evenly spaced from min to max; an axis from 0 to 4 with five ticks has a step
        // of 1 and reads 0, 1, 2, 3, 4.
        const double step = (counts->max() - counts->min()) / (counts->tickCount() - 1);
        for (int tick = 0; tick < counts->tickCount(); ++tick) {
            const double value = counts->min() + tick * step;
            // A tick between two whole numbers would repeat one of them.
            labels.append(std::abs(value - std::round(value)) < 1e-9 ? QString::number(qlonglong(std::round(value)))
                                                                     : u"~%1"_s.arg(value));
        }
        axes.append(labels);
    }
    return axes;
}

// What the chart draws, in the same form and reading from the top (bars
// across) or from the left (years).
QStringList chartRows(const StatisticsChart *chart)
{
    const QBarSet *set = barSeries(chart)->barSets().constFirst();
    const QStringList categories = categoryAxis(chart)->categories();
    const QLineSeries *line = nullptr;
    // Keeps the first line series, which draws the running total of years.
    for (QAbstractSeries *series : chart->series())
        line = line ? line : qobject_cast<QLineSeries *>(series);
    QStringList rows;
    for (int i = 0; i < set->count(); ++i) {
        // Zero-width spaces in the category labels are removed, and counts are written with German
        // digit grouping, so the chart's text can equal the table's.
        QString text = QString(categories[i]).remove(QChar(0x200B)) + u'='
            + QLocale(QLocale::German).toString(qlonglong(set->at(i)));
        // Each point of the line gives the running total of the bar at the same index.
        if (line && i < line->count())
            text += u'/' + QLocale(QLocale::German).toString(qlonglong(line->at(i).y()));
        rows.append(text);
    }
    if (chart->barsAcross())
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Rows with every kind of bar: more than fourteen countries (some fall into
// "Sonstige"), names that differ only in case (one bar) or in an accent (two),
// empty values, dates of two and four digits and texts that are no date, and
// a storage place's name in other columns too, where a free text would find
// it.
QList<QStringList> everyKindOfBar()
{
    // Eighteen countries, more than fourteen, so the chart needs a "Sonstige" bar.
    const QStringList countries{u"Land A"_s, u"land a"_s, u"Land B"_s, u"Land C"_s, u"Land D"_s, u"Land E"_s,
                                u"Land F"_s, u"Land G"_s, u"Land H"_s, u"Land I"_s, u"Land J"_s, u"Land K"_s,
                                u"Land L"_s, u"Land M"_s, u"Land N"_s, u"Land O"_s, u"Land P"_s, QString()};
    // Only six breweries, so no brewery bar is named "Sonstige".
    const QStringList breweries{
        u"Brauerei Höller"_s, u"brauerei höller"_s, u"Brauerei Holler"_s, u"Höller Bräu"_s, QString(), u"Adler"_s};
    const QStringList places{u"Büro 1"_s, u"büro 1"_s, u"Büro 10"_s, u"Buro 1"_s, QString(), u"Karton 2"_s};
    const QStringList dates{u"07.12"_s, u"1.2013"_s, u"15.3.13"_s,  u"12.1999"_s, u"01.99"_s,
                            u"bald"_s,  QString(),   u"32.01.20"_s, u"2013"_s};
    QList<QStringList> rows;
    for (int i = 0; i < 160; ++i) {
        QStringList cells(ColumnCount);
        // Captions and sponsors repeat "Büro 1", a storage value, so a bar that searched free text
        // would leave rows from other columns.
        cells[ColCaption] = i % 5 == 0 ? u"Büro 1 Spezial"_s : u"Dose %1"_s.arg(i);
        // Uneven, so that the countries rank by count.
        cells[ColCountry] = countries[(i * i + i / 3) % countries.size()];
        cells[ColBrewery] = breweries[(i * 7) % breweries.size()];
        cells[ColAcquired] = dates[(i * 3 + i / 7) % dates.size()];
        cells[ColSponsor] = i % 4 == 0 ? u"Büro 1"_s : QString();
        cells[ColInvNo] = QString::number(i + 1);
        cells[ColStorage] = places[(i * 5 + i / 11) % places.size()];
        rows.append(cells);
    }
    return rows;
}

// Whether a bar with this label names the value, as a user reads the
// chart: letter case does not tell names apart, a year holds the dates that
// the value sort reads in it, "Sonstige" the countries no other bar names.
bool barNames(StatisticsKind kind, const QString &label, const QStringList &otherLabels, const QString &value)
{
    if (kind == StatisticsKind::Acquisitions) {
        const std::optional<quint32> date = dateValue(value);
        // The decimal digits of the date value above the last four are read as the bar's year;
        // values that give no date belong to "ohne Datum".
        return label == u"ohne Datum"_s ? !date : date && int(*date / 10000) == label.toInt();
    }
    const auto names = [&](const QString &name) {
        // "(ohne Angabe)" names the empty values; any other label names values equal to it
        // ignoring case.
        return name == u"(ohne Angabe)"_s ? value.isEmpty() : value.compare(name, Qt::CaseInsensitive) == 0;
    };
    // Only the countries chart has a catch-all "Sonstige": it holds the values that no other bar
    // names.
    if (kind == StatisticsKind::Countries && label == u"Sonstige"_s)
        return std::none_of(otherLabels.begin(), otherLabels.end(), names);
    return names(label);
}

void clickBar(const StatisticsTab *tab, int bar)
{
    StatisticsChart *chart = tab->chart();
    QAbstractBarSeries *series = barSeries(chart);
    // Half the bar's length, at the bar's category index, is the middle of the bar in the chart's
    // value coordinates.
    const double half = series->barSets().constFirst()->at(bar) / 2;
    // With bars across, the value runs along x and the category along y, so the coordinates swap.
    const QPointF inChart = chart->mapToPosition(chart->barsAcross() ? QPointF(half, bar) : QPointF(bar, half), series);
    auto *view = static_cast<QChartView *>(tab->chartWidget());
    // The point goes from chart coordinates to the scene, then to the view's viewport, where the
    // click is delivered.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(chart->mapToScene(inChart)));
}

}  // namespace

class TestStatisticsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication();
        // A message box not answered in advance makes the test fail instead of waiting for a user.
        MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    }
    void opensFromViewMenu();
    void titlesTheCount_data();
    void titlesTheCount();
    void showsEachTab_data();
    void showsEachTab();
    void countAxesMarkWholeNumbers_data();
    void countAxesMarkWholeNumbers();
    void chartsTheFirstOfManyPlaces();
    void followsTheMainWindow();
    void countsWhenShownAgain();
    void drillsDownToTheCansCounted_data();
    void drillsDownToTheCansCounted();
    void everyBarDrillsDownToItsCans_data();
    void everyBarDrillsDownToItsCans();
    void followsTheFilterOnceSettled();
    void countsOnlyTheNewCans();
    void sortsTableByHeader();
    void copiesTabSeparated();
    void savesPicture_data();
    void savesPicture();
    void reportsPictureThatCannotBeWritten();
};

void TestStatisticsWindow::opensFromViewMenu()
{
    TwKelvraCanMain main({});
    QVERIFY(kvtest::child<QMenu>(main, "miView")->actions().contains(kvtest::action(main, "acViewStatistics")));
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // F9 must reach the same action that the View menu lists.
    QTest::keyClick(&main, Qt::Key_F9);
    TwStatistics *statistics = nullptr;
    QTRY_VERIFY((statistics = main.findChild<TwStatistics *>()) && statistics->isVisible());
    QVERIFY(statistics->isWindow());
    // The statistics window is a separate window that blocks nothing: no modal widget is active.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(statistics->windowTitle(), u"Statistik"_s);
    QStringList tabs;
    for (int i = 0; i < statistics->nbStatistics->count(); ++i)
        tabs.append(statistics->nbStatistics->tabText(i));
    QCOMPARE(tabs, (QStringList{u"Länder"_s, u"Brauereien"_s, u"Aufbewahrung"_s, u"Zugänge"_s}));

    // A second time brings the same window back.
    statistics->close();
    kvtest::action(main, "acViewStatistics")->trigger();
    // Triggering again reuses the closed window; no second one is created.
    QCOMPARE(main.findChildren<TwStatistics *>().size(), 1);
    QVERIFY(statistics->isVisible());
}

void TestStatisticsWindow::titlesTheCount_data()
{
    QTest::addColumn<qsizetype>("shown");
    QTest::addColumn<qsizetype>("all");
    QTest::addColumn<bool>("onlyNew");
    QTest::addColumn<QString>("title");
    QTest::addRow("no list") << qsizetype(0) << qsizetype(0) << false << u"Statistik"_s;
    // Counts use German digit grouping, and the title joins with an en dash.
    QTest::addRow("all shown") << qsizetype(50000) << qsizetype(50000) << false << u"Statistik – 50.000 Dosen"_s;
    QTest::addRow("part shown") << qsizetype(1234) << qsizetype(50000) << false
                                << u"Statistik – 1.234 von 50.000 Dosen"_s;
    // Fewer shown than in the list reads "x von y", even when none is shown.
    QTest::addRow("none shown") << qsizetype(0) << qsizetype(7) << false << u"Statistik – 0 von 7 Dosen"_s;
    // A single can is written in the singular, "Dose".
    QTest::addRow("one can") << qsizetype(1) << qsizetype(1) << false << u"Statistik – 1 Dose"_s;
    QTest::addRow("only new") << qsizetype(37) << qsizetype(50000) << true << u"Statistik – 37 neue von 50.000 Dosen"_s;
    // With "Nur neue" the title says "neue von" even when every can is new.
    QTest::addRow("every can new") << qsizetype(3) << qsizetype(3) << true << u"Statistik – 3 neue von 3 Dosen"_s;
}

void TestStatisticsWindow::titlesTheCount()
{
    QFETCH(qsizetype, shown);
    QFETCH(qsizetype, all);
    QFETCH(bool, onlyNew);
    QFETCH(QString, title);
    QCOMPARE(TwStatistics::titleFor(shown, all, onlyNew), title);
}

void TestStatisticsWindow::showsEachTab_data()
{
    QTest::addColumn<StatisticsKind>("kind");
    QTest::addColumn<QStringList>("rows");
    // Japan has two cans; Chile and Irland tie at one and follow by name.
    QTest::addRow("Länder") << StatisticsKind::Countries << QStringList{u"Japan=2"_s, u"Chile=1"_s, u"Irland=1"_s};
    // "brauhaus Nord" and "Brauhaus Nord" fold into one row of 2.
    QTest::addRow("Brauereien") << StatisticsKind::Breweries
                                << QStringList{u"Brauhaus Nord=2"_s, u"Kelterei=1"_s, u"Liffey=1"_s};
    QTest::addRow("Aufbewahrung") << StatisticsKind::Storage
                                  << QStringList{u"Karton 2=2"_s, u"Karton 10=1"_s, u"(ohne Angabe)=1"_s};
    // "07.12" counts for 2012; "1.13" and "3.13" for 2013, bringing the total to 3; "bald" has no
    // date.
    QTest::addRow("Zugänge") << StatisticsKind::Acquisitions
                             << QStringList{u"2012=1/1"_s, u"2013=2/3"_s, u"ohne Datum=1"_s};
}

void TestStatisticsWindow::showsEachTab()
{
    QFETCH(StatisticsKind, kind);
    QFETCH(QStringList, rows);
    Windows w;
    QCOMPARE(w.statistics->windowTitle(), u"Statistik – 4 Dosen"_s);
    const StatisticsTab *tab = w.showTab(kind);
    QCOMPARE(tableRows(tab), rows);
    // The chart must show exactly what the table lists.
    QCOMPARE(chartRows(tab->chart()), rows);
}

// A count axis marks whole numbers, each once: with one can a year the
// "Zugänge" chart read "0 0 1 1".
void TestStatisticsWindow::countAxesMarkWholeNumbers_data()
{
    QTest::addColumn<int>("perYear");
    QTest::addColumn<QStringList>("counts");  // the bars' axis
    QTest::addColumn<QStringList>("totals");  // the running total's axis
    QTest::addRow("one") << 1 << QStringList{u"0"_s, u"1"_s, u"2"_s}
                         << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::addRow("two") << 2 << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}
                         << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    QTest::addRow("seven") << 7 << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}
                           << QStringList{u"0"_s, u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s};
    QTest::addRow("hundreds") << 400 << QStringList{u"0"_s, u"100"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s}
                              << QStringList{u"0"_s,   u"200"_s,  u"400"_s,  u"600"_s,
                                             u"800"_s, u"1000"_s, u"1200"_s, u"1400"_s};
}

void TestStatisticsWindow::countAxesMarkWholeNumbers()
{
    QFETCH(int, perYear);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, totals);
    QList<QStringList> rows;
    // Three years with perYear cans each, all dated in January.
    for (const QString &year : {u"2012"_s, u"2013"_s, u"2014"_s})
        for (int can = 0; can < perYear; ++can)
            rows.append({u"Dose"_s, {}, {}, {}, {}, u"01."_s + year});
    Windows w(rows);
    const QList<QStringList> axes = countAxisLabels(w.showTab(StatisticsKind::Acquisitions)->chart());
    // The bars' count axis comes first, then the running total's; with seven a year the total
    // reaches 21 and its axis ends at 25.
    QCOMPARE(axes, (QList<QStringList>{counts, totals}));
    // The other charts count the same way: all cans in one bar.
    QCOMPARE(countAxisLabels(w.showTab(StatisticsKind::Countries)->chart()).constFirst().constLast().toInt(),
             totals.constLast().toInt());
}

void TestStatisticsWindow::chartsTheFirstOfManyPlaces()
{
    QList<QStringList> rows;
    // 205 places, each with one can.
    for (int place = 1; place <= 205; ++place)
        rows.append({u"Dose"_s, {}, {}, {}, {}, {}, {}, {}, u"Karton %1"_s.arg(place)});
    Windows w(rows);
    const StatisticsTab *tab = w.showTab(StatisticsKind::Storage);
    QCOMPARE(tab->table()->model()->rowCount(), 205);
    // The chart adds up as the table does: the places beyond the first 199
    // in one bar.
    const QStringList charted = chartRows(tab->chart());
    // 205 - 199 = 6 places go into "Sonstige", so the chart still adds up to 205.
    QCOMPARE(charted, tableRows(tab).first(199) + QStringList{u"Sonstige=6"_s});
    QCOMPARE(tab->chart()->title(),
             u"Dosen je Aufbewahrungsort\ndie ersten 199 von 205, die übrigen als „Sonstige“, alle in der Tabelle"_s);
}

void TestStatisticsWindow::followsTheMainWindow()
{
    Windows w;
    w.load({{u"Neu"_s, u"Brauerei N"_s, {}, u"Peru"_s}});
    // Loading a new list starts a count at once.
    QVERIFY(w.statistics->isCounting());
    QVERIFY(w.waitForCount());
    QCOMPARE(w.statistics->windowTitle(), u"Statistik – 1 Dose"_s);
    QCOMPARE(tableRows(w.statistics->tab(StatisticsKind::Countries)), QStringList{u"Peru=1"_s});
    QCOMPARE(chartRows(w.statistics->tab(StatisticsKind::Countries)->chart()), QStringList{u"Peru=1"_s});
}

void TestStatisticsWindow::countsWhenShownAgain()
{
    Windows w;
    w.statistics->close();
    w.load({{u"Neu"_s, {}, {}, u"Peru"_s}});
    // A closed window does not count when the list changes.
    QVERIFY(!w.statistics->isCounting());
    kvtest::action(w.main, "acViewStatistics")->trigger();
    // Opening it again starts the count it skipped.
    QVERIFY(w.waitForCount());
    QCOMPARE(tableRows(w.statistics->tab(StatisticsKind::Countries)), QStringList{u"Peru=1"_s});
}

void TestStatisticsWindow::drillsDownToTheCansCounted_data()
{
    QTest::addColumn<StatisticsKind>("kind");
    QTest::addColumn<int>("row");  // of the table, and the bar that shows it
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("shown");
    QTest::addRow("a country") << StatisticsKind::Countries << 0 << u"Länder: Japan"_s << 2;
    QTest::addRow("a brewery, named after its first row")
        << StatisticsKind::Breweries << 0 << u"Brauereien: Brauhaus Nord"_s << 2;
    // The free text "Karton 10" would find the can in "Karton 2" with the
    // Inv.Nr. 1 as well.
    QTest::addRow("a storage place") << StatisticsKind::Storage << 1 << u"Aufbewahrung: Karton 10"_s << 1;
    QTest::addRow("a year") << StatisticsKind::Acquisitions << 1 << u"Zugänge: 2013"_s << 2;
    QTest::addRow("no place") << StatisticsKind::Storage << 2 << u"Aufbewahrung: (ohne Angabe)"_s << 1;
    QTest::addRow("no date") << StatisticsKind::Acquisitions << 2 << u"Zugänge: ohne Datum"_s << 1;
}

void TestStatisticsWindow::drillsDownToTheCansCounted()
{
    QFETCH(StatisticsKind, kind);
    QFETCH(int, row);
    QFETCH(QString, condition);
    QFETCH(int, shown);
    Windows w;
    const StatisticsTab *tab = w.showTab(kind);
    QTableView *table = tab->table();
    FilterBar *bar = w.main.findChild<FilterBar *>();
    // The middle of the row's first cell, in viewport coordinates.
    const auto rowCenter = [&] { return table->visualRect(table->model()->index(row, 0)).center(); };
    // The condition shown beside the filter field, and the rows it leaves.
    const auto drilledDown = [&] {
        // Exactly one condition button and exactly the expected number of rows.
        if (bar->conditionButtons().size() != 1 || w.main.document().view().rowCount() != shown)
            return false;
        const QToolButton *button = bar->conditionButtons().constFirst();
        // The button shows the condition with a close mark and is named for screen readers as the
        // action that removes it.
        return button->text() == condition + u" ✕"_s && button->isVisible()
            && button->accessibleName() == u"Bedingung „%1“ entfernen"_s.arg(condition);
    };
    const auto removeCondition = [&] {
        // Clicking the condition button removes it; all four cans return, and the recount is
        // waited for before the next step.
        QTest::mouseClick(bar->conditionButtons().constFirst(), Qt::LeftButton);
        QTRY_VERIFY(bar->conditionButtons().isEmpty());
        QCOMPARE(w.main.document().view().rowCount(), 4);
        QVERIFY(w.waitForCount());
    };

    // A click selects, to copy or to look at; it does not filter.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QVERIFY(w.main.document().conditions().empty());
    QCOMPARE(w.main.document().view().rowCount(), 4);

    // The statistics window must be active so that Return reaches the table.
    w.statistics->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.statistics));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(drilledDown());
    QVERIFY(w.waitForCount());
    // The drilled-down view is counted again, and the title says "x von 4".
    QCOMPARE(w.statistics->windowTitle(), u"Statistik – %1 von 4 Dosen"_s.arg(shown));
    removeCondition();

    // The widget's double click is its second press; the first comes before.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter());
    QVERIFY(w.main.document().conditions().empty());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowCenter());
    QVERIFY(drilledDown());
    QVERIFY(w.waitForCount());
    removeCondition();

    // With bars across, table row r is drawn as bar count - 1 - r, matching the reversal in
    // chartRows.
    clickBar(tab, tab->chart()->barsAcross() ? int(tab->chart()->barCount()) - 1 - row : row);
    QVERIFY(drilledDown());
    // Beside the filter text, not in it.
    QVERIFY(w.main.document().filterText().isEmpty());
}

void TestStatisticsWindow::everyBarDrillsDownToItsCans_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addRow("all cans") << QString();
    // The statistics count the rows shown; a click narrows them further.
    QTest::addRow("the cans a filter text leaves") << u"-7"_s;
}

// Each bar of each chart, clicked, leaves exactly the cans it counted: as
// many as the bar is long, each one named by the bar, no can under two bars
// of a chart, and together every can shown before the click.
void TestStatisticsWindow::everyBarDrillsDownToItsCans()
{
    QFETCH(QString, filter);
    const QList<QStringList> rows = everyKindOfBar();
    Windows w(rows);
    // A filter is set first, so the bars count only the rows it leaves.
    kvtest::setFilter(w.main, filter);
    QVERIFY(w.waitForCount());
    const CanListDocument &document = w.main.document();
    const std::vector<quint32> shown(document.view().records().begin(), document.view().records().end());
    // Only a non-empty filter text leaves fewer rows than the list has.
    QCOMPARE(shown.size() < size_t(rows.size()), !filter.isEmpty());
    QVERIFY(!shown.empty());
    FilterBar *filterBar = w.main.findChild<FilterBar *>();

    for (int k = 0; k < kStatisticsKinds; ++k) {
        const auto kind = StatisticsKind(k);
        const StatisticsTab *tab = w.showTab(kind);
        // The chart is drawn anew at each count: its bars are read first.
        const QBarSet *set = barSeries(tab->chart())->barSets().constFirst();
        // Lengths and labels are read before the first click, because each click recounts and
        // redraws the chart.
        std::vector<qsizetype> lengths;
        for (int bar = 0; bar < set->count(); ++bar)
            lengths.push_back(qsizetype(set->at(bar)));
        QStringList labels = categoryAxis(tab->chart())->categories();
        for (QString &label : labels)
            label.remove(QChar(0x200B));
        // The fixture shows what it is made for.
        QVERIFY(labels.contains(kind == StatisticsKind::Countries          ? u"Sonstige"_s
                                    : kind == StatisticsKind::Acquisitions ? u"ohne Datum"_s
                                                                           : u"(ohne Angabe)"_s));
        // Records already found under a bar; a second insert of the same record fails the test.
        std::set<quint32> counted;
        for (int bar = 0; bar < int(lengths.size()); ++bar) {
            const QString label = labels[bar];
            const qsizetype length = lengths[size_t(bar)];
            clickBar(tab, bar);
            // Waits for the condition button the click adds.
            QTRY_COMPARE(filterBar->conditionButtons().size(), 1);
            QCOMPARE(document.view().rowCount(), length);
            // The other labels tell "Sonstige" which values other bars claim.
            QStringList others = labels;
            others.removeAt(bar);
            for (const quint32 record : document.view().records()) {
                const QString value = document.list().recordCell(record, kvtest::columnOf(kind)).toString();
                QVERIFY2(barNames(kind, label, others, value), qPrintable(label + u" / "_s + value));
                QVERIFY2(counted.insert(record).second, qPrintable(label + u" / "_s + value));
            }
            // Removing the condition restores the shown rows; the recount is waited for before the
            // next bar is clicked.
            QTest::mouseClick(filterBar->conditionButtons().constFirst(), Qt::LeftButton);
            QTRY_VERIFY(filterBar->conditionButtons().isEmpty());
            QVERIFY(w.waitForCount());
        }
        // Together the bars hold every shown can, and each only once.
        QCOMPARE(counted, std::set<quint32>(shown.begin(), shown.end()));
    }
}

void TestStatisticsWindow::followsTheFilterOnceSettled()
{
    Windows w;
    auto *counter = w.statistics->findChild<StatisticsCounter *>();
    int counts = 0;
    // Counts every finished count from here on, so a count per typed letter would show.
    QObject::connect(counter, &StatisticsCounter::counted, [&counts] { ++counts; });
    w.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    // The filter action puts the focus in the filter field.
    kvtest::action(w.main, "acEditFilter")->trigger();
    QLineEdit *field = w.main.findChild<FilterBar *>()->field();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, u"japan"_s);
    // The filter's own typing pause is ended, so the view narrows at once; the counter's pause
    // still runs.
    kvtest::endFilterPause(w.main);
    QCOMPARE(w.main.document().view().rowCount(), 2);
    // Not before the rows have settled, and then by itself.
    QVERIFY(counter->isSettling());
    QCOMPARE(counts, 0);
    QSignalSpy counted(counter, &StatisticsCounter::counted);
    QVERIFY(counted.wait());
    // Counted once the typing stopped, not once per letter.
    QCOMPARE(counts, 1);
    QCOMPARE(w.statistics->windowTitle(), u"Statistik – 2 von 4 Dosen"_s);
    QCOMPARE(tableRows(w.statistics->tab(StatisticsKind::Countries)), QStringList{u"Japan=2"_s});
    // Ale's empty place is no longer shown, so only Pils's and Lager's places remain, "Karton 2"
    // before "Karton 10".
    QCOMPARE(tableRows(w.statistics->tab(StatisticsKind::Storage)), (QStringList{u"Karton 2=1"_s, u"Karton 10=1"_s}));
}

// With "Nur neue" the window counts the new cans and its title says so, as
// the count beside the filter field does.
void TestStatisticsWindow::countsOnlyTheNewCans()
{
    Windows w;
    // The comparison list holds the first three rows, so only Ale is new.
    kvtest::compareWith(
        w.main, kvtest::writeFile(w.m_dir.filePath(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines(kRows.first(3)))));
    // "Nur neue" leaves the one new can.
    w.main.findChild<QCheckBox *>(u"cbNewOnly"_s)->click();
    QCOMPARE(w.main.document().view().rowCount(), 1);
    QVERIFY(w.waitForCount());
    QCOMPARE(w.statistics->windowTitle(), u"Statistik – 1 neue von 4 Dosen"_s);
    QCOMPARE(tableRows(w.statistics->tab(StatisticsKind::Countries)), QStringList{u"Chile=1"_s});
}

void TestStatisticsWindow::sortsTableByHeader()
{
    Windows w;
    const StatisticsTab *tab = w.showTab(StatisticsKind::Storage);
    QHeaderView *header = tab->table()->horizontalHeader();
    const auto clickHeader = [header](int section) {
        // Clicks 5 pixels inside the section's left edge, at half the header's height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // Numbers first from the largest, names from A.
    clickHeader(1);
    // The first click on the count column sorts from the largest count.
    QCOMPARE(tableRows(tab), (QStringList{u"Karton 2=2"_s, u"Karton 10=1"_s, u"(ohne Angabe)=1"_s}));
    clickHeader(1);
    // A second click reverses it, so the rows with one can come first.
    QCOMPARE(tableRows(tab), (QStringList{u"Karton 10=1"_s, u"(ohne Angabe)=1"_s, u"Karton 2=2"_s}));
    clickHeader(0);
    // The first click on the name column sorts in natural order, with the empty place last.
    QCOMPARE(tableRows(tab), (QStringList{u"Karton 2=2"_s, u"Karton 10=1"_s, u"(ohne Angabe)=1"_s}));
    clickHeader(0);
    // A second click reverses it, so the empty place comes first.
    QCOMPARE(tableRows(tab), (QStringList{u"(ohne Angabe)=1"_s, u"Karton 10=1"_s, u"Karton 2=2"_s}));
    // The order holds when the rows are counted again.
    w.load(kRows);
    QVERIFY(w.waitForCount());
    // Recounting keeps the order chosen through the header.
    QCOMPARE(tableRows(tab), (QStringList{u"(ohne Angabe)=1"_s, u"Karton 10=1"_s, u"Karton 2=2"_s}));
}

void TestStatisticsWindow::copiesTabSeparated()
{
    Windows w;
    QTableView *table = w.showTab(StatisticsKind::Acquisitions)->table();
    w.statistics->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.statistics));
    table->setFocus();
    // With no selection, the whole table is copied, header included.
    table->clearSelection();
    QTest::keySequence(table, QKeySequence::Copy);
    // Columns are separated by tabs and rows end in a newline; "ohne Datum" has an empty total.
    QCOMPARE(QApplication::clipboard()->text(), u"Jahr\tDosen\tSumme\n2012\t1\t1\n2013\t2\t3\nohne Datum\t1\t\n"_s);

    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keySequence(table, QKeySequence::Copy);
    // Selected rows are copied in table order, without the header, whatever the order of
    // selection.
    QCOMPARE(QApplication::clipboard()->text(), u"2012\t1\t1\nohne Datum\t1\t\n"_s);
}

void TestStatisticsWindow::savesPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    QTest::addRow("PNG") << u"bild.png"_s << u"PNG-Bild (*.png)"_s << u"bild.png"_s << "\x89PNG"_ba;
    QTest::addRow("SVG") << u"bild.svg"_s << u"SVG-Grafik (*.svg)"_s << u"bild.svg"_s << "<?xml"_ba;
    // A name without an extension gets the one of the chosen type.
    QTest::addRow("no extension: the chosen type's")
        << u"bild"_s << u"SVG-Grafik (*.svg)"_s << u"bild.svg"_s << "<?xml"_ba;
    // An extension typed into the name decides the format, even against the chosen type.
    QTest::addRow("the extension typed wins") << u"bild.svg"_s << u"PNG-Bild (*.png)"_s << u"bild.svg"_s << "<?xml"_ba;
}

void TestStatisticsWindow::savesPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    Windows w;
    w.showTab(StatisticsKind::Acquisitions);
    // Prepares the file dialog's answer: the path and the type chosen.
    FileChooser::setNextAnswer(dir.filePath(name), filter);
    QTest::mouseClick(w.statistics->btSavePicture, Qt::LeftButton);
    // A successful save asks no questions and uses the prepared answer.
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    QCOMPARE(FileChooser::discardAnswers(), 0);
    const QByteArray bytes = kvtest::readFile(dir.filePath(written));
    QVERIFY2(bytes.startsWith(start), bytes.left(20).constData());
    // The SVG holds the title of the acquisitions chart, the tab shown; the PNG must decode into
    // an image.
    if (start == "<?xml")
        QVERIFY(bytes.contains("Zugänge je Jahr"));
    else
        QVERIFY(!QImage::fromData(bytes).isNull());
}

void TestStatisticsWindow::reportsPictureThatCannotBeWritten()
{
    QTemporaryDir dir;
    Windows w;
    // The folder "fehlt" is never created, so the file cannot be written.
    const QString target = dir.filePath(u"fehlt/bild.png"_s);
    FileChooser::setNextAnswer(target, u"PNG-Bild (*.png)"_s);
    // Answers the one message box the failed save shows.
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    QTest::mouseClick(w.statistics->btSavePicture, Qt::LeftButton);
    const QStringList boxes = kvtest::boxesAnswered();
    QCOMPARE(boxes.size(), 1);
    // The message names the path with the platform's separators.
    QVERIFY2(
        boxes.first().contains(u"Datei \"%1\" kann nicht erstellt werden."_s.arg(QDir::toNativeSeparators(target))),
        qPrintable(boxes.first()));
    // The window stays open after the error.
    QVERIFY(w.statistics->isVisible());
}

// The windows under test need a QApplication with a GUI.
QTEST_MAIN(TestStatisticsWindow)
#include "tst_statisticswindow.moc"
