#pragma once

#include "kc_statistics.h"

#include <QWidget>

#include <vector>

class QChartView;
class QModelIndex;
class QSortFilterProxyModel;
class QTableView;
class StatisticsChart;
class StatisticsModel;

// One page of the statistics window: the chart of a statistic and the table
// of its numbers beside it. The table sorts by a click on its header and
// copies its rows with Ctrl+C. A click on a bar, or Enter or a double click
// on a row, asks the main window to show exactly the cans the entry counted;
// a single click on a row only selects it.
class StatisticsTab : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsTab(StatisticsKind kind, QWidget *parent = nullptr);

    static QString title(StatisticsKind kind);

    void setEntries(std::vector<StatisticsEntry> entries);

    StatisticsChart *chart() const;
    // The chart at its full size, as a picture shows it.
    QWidget *chartWidget() const;
    QTableView *table() const { return m_table; }

    // The selected rows as tab-separated lines in the order shown; every row,
    // under a line of the column headers, when none is selected.
    QString copiedText() const;

Q_SIGNALS:
    void conditionRequested(const ColumnCondition &condition);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTable();
    void showChart();
    void requestCondition(qsizetype entry);
    void requestEntryCondition(const StatisticsEntry &entry);

    StatisticsKind m_kind;
    std::vector<StatisticsEntry> m_entries;
    bool m_chartStale = false;  // drawn when the tab is shown, not while it is hidden
    QChartView *m_chartView;
    QTableView *m_table;
    StatisticsModel *m_model;
    QSortFilterProxyModel *m_sorted;
};
