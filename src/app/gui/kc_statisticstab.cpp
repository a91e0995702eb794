/*
 * Builds one statistics page: a chart view in a scroll area beside a sortable table, both fed from
 * the m_entries vector the tab owns. setEntries replaces that vector, points the model at it again
 * and marks the chart stale; the chart is rebuilt at once when the tab is visible, and otherwise
 * on the next showEvent. Bar clicks, double clicks and the Enter action all end in
 * requestEntryCondition, which emits conditionRequested only for an entry with a valid condition.
 * copiedText turns the selection, or the whole table, into tab-separated text for the clipboard.
 */
#include "kc_statisticstab.h"

#include "kc_statisticschart.h"
#include "kc_statisticsmodel.h"

#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Room per bar and around the bars: names stay legible however many bars
// there are, and the chart scrolls instead.
constexpr int kBarExtent = 22;
constexpr int kChartFrame = 100;

// Tabs and line breaks inside a cell would split its column or row when pasted, so each one
// becomes a space.
QString cellText(const QModelIndex &index)
{
    QString text = index.data().toString();
    text.replace(u'\t', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

StatisticsTab::StatisticsTab(StatisticsKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *scroll = new QScrollArea(splitter);
    // The chart view grows to fill the area, and only the minimum size set in showChart makes it
    // scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_chartView = new QChartView;
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setAccessibleName(tr("Diagramm %1").arg(title(kind)));
    scroll->setWidget(m_chartView);

    m_model = new StatisticsModel(kind, this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // The proxy sorts by SortRole, so labels sort by rank and numbers by value, not by their
    // German-formatted text.
    m_sorted->setSortRole(StatisticsModel::SortRole);
    m_table = new QTableView(splitter);
    m_table->setObjectName(u"lvStatistics"_s);
    m_table->setAccessibleName(tr("Tabelle %1").arg(title(kind)));
    m_table->setModel(m_sorted);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same fixed height: one line of the table's font plus 6 pixels.
    rows->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 0, the label, takes whatever width the number columns leave over.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The order of the statistic until the user clicks a header.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);

    auto *copy = new QAction(tr("&Kopieren"), m_table);
    copy->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut, Ctrl+C copies only while the table itself has focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(copiedText()); });
    m_table->addAction(copy);
    // Not on activated: a style that activates on a single click would
    // filter where the user only meant to select.
    auto *show = new QAction(tr("In der &Liste zeigen"), m_table);
    show->setObjectName(u"acShowInList"_s);
    show->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    show->setShortcutContext(Qt::WidgetShortcut);
    connect(show, &QAction::triggered, this, [this] {
        const QModelIndex current = m_table->currentIndex();
        if (current.isValid())
            requestCondition(current.data(StatisticsModel::EntryRole).toInt());
    });
    m_table->addAction(show);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_table->setAccessibleDescription(tr("Eingabe oder ein Doppelklick zeigt in der Liste genau die Dosen der Zeile."));
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { requestCondition(index.data(StatisticsModel::EntryRole).toInt()); });

    // The chart is what the window is for; the table beside it needs room
    // for a name and two numbers.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({580, 300});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Before the first setEntries the model already points at the empty vector, so the table has
    // no rows and the first chart has no entries.
    m_model->setEntries(&m_entries);
    showChart();
}

QString StatisticsTab::title(StatisticsKind kind)
{
    return statisticsTitle(kind);
}

void StatisticsTab::setEntries(std::vector<StatisticsEntry> entries)
{
    m_entries = std::move(entries);
    m_model->setEntries(&m_entries);
    m_chartStale = true;
    if (isVisible())
        showChart();
}

void StatisticsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_chartStale)
        showChart();
}

StatisticsChart *StatisticsTab::chart() const
{
    return static_cast<StatisticsChart *>(m_chartView->chart());
}

QWidget *StatisticsTab::chartWidget() const
{
    return m_chartView;
}

void StatisticsTab::showChart()
{
    m_chartStale = false;
    auto *chart = new StatisticsChart(m_kind, m_entries);
    // The chart is captured because it reports indexes into its own shownEntries, which can differ
    // from m_entries when the rest are merged into one bar; the index is therefore checked against
    // that chart's list and looked up there.
    connect(chart, &StatisticsChart::entryClicked, this, [this, chart](qsizetype entry) {
        if (entry >= 0 && entry < qsizetype(chart->shownEntries().size()))
            requestEntryCondition(chart->shownEntries()[size_t(entry)]);
    });
    // The view gives up its old chart without deleting it.
    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
    // For example, 30 bars need 30 × 22 + 100 = 760 pixels: that is the height when the bars run
    // across and the width otherwise, and the scroll area scrolls beyond it.
    const int extent = int(chart->barCount()) * kBarExtent + kChartFrame;
    if (chart->barsAcross())
        m_chartView->setMinimumSize(0, extent);
    else
        m_chartView->setMinimumSize(extent, 0);
}

void StatisticsTab::requestCondition(qsizetype entry)
{
    // The index comes from EntryRole, a row of the unsorted model, so it indexes m_entries
    // directly; an index out of range is ignored.
    if (entry >= 0 && entry < qsizetype(m_entries.size()))
        requestEntryCondition(m_entries[size_t(entry)]);
}

void StatisticsTab::requestEntryCondition(const StatisticsEntry &entry)
{
    if (entry.condition.isValid())
        Q_EMIT conditionRequested(entry.condition);
}

QString StatisticsTab::copiedText() const
{
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // selectedRows comes back in selection order; sorting by proxy row gives the order the table
    // shows.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    // With nothing selected, a header line comes first and then every row in the order shown.
    if (rows.isEmpty()) {
        QStringList headers;
        for (int column = 0; column < m_sorted->columnCount(); ++column)
            headers.append(m_sorted->headerData(column, Qt::Horizontal).toString());
        lines.append(headers.join(u'\t'));
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            rows.append(m_sorted->index(row, 0));
    }
    for (const QModelIndex &row : rows) {
        QStringList cells;
        for (int column = 0; column < m_sorted->columnCount(); ++column)
            cells.append(cellText(row.siblingAtColumn(column)));
        lines.append(cells.join(u'\t'));
    }
    // Every line ends with a line break, the last one included.
    return lines.join(u'\n') + u'\n';
}
