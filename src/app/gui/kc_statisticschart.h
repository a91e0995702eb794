#pragma once

#include "kc_statistics.h"

#include <QChart>

#include <vector>

// The chart of one statistic: a bar per entry (the first kMaxBars), across
// for names and upright over the years, where the running total is drawn as
// a line as well. Reports the entry of a clicked bar.
class StatisticsChart : public QChart
{
    Q_OBJECT

public:
    // A chart of thousands of bars says nothing and takes long to draw; the
    // table holds every entry.
    static constexpr qsizetype kMaxBars = 200;

    StatisticsChart(StatisticsKind kind, const std::vector<StatisticsEntry> &entries);

    qsizetype barCount() const { return qsizetype(m_entryOfBar.size()); }
    // Whether the bars run across, one under the other.
    bool barsAcross() const { return m_across; }

Q_SIGNALS:
    void entryClicked(qsizetype entry);

private:
    void addBars(StatisticsKind kind, const std::vector<StatisticsEntry> &entries);
    void addRunningTotal(const std::vector<StatisticsEntry> &entries);

    bool m_across;
    std::vector<qsizetype> m_entryOfBar;
};
