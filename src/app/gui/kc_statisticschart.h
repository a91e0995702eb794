#pragma once

#include "kc_statistics.h"

#include <QChart>

#include <vector>

// The chart of one statistic: a bar per entry (beyond kMaxBars, the rest
// as one bar "Sonstige"), across for names and upright over the years, where
// the running total is drawn as a line as well. Reports the entry of a
// clicked bar, among shownEntries().
class StatisticsChart : public QChart
{
    Q_OBJECT

public:
    // A chart of thousands of bars says nothing and takes long to draw; the
    // table holds every entry.
    static constexpr qsizetype kMaxBars = 200;

    StatisticsChart(StatisticsKind kind, const std::vector<StatisticsEntry> &entries);

    qsizetype barCount() const { return qsizetype(m_entryOfBar.size()); }
    // The entries of the bars, in the order of the table.
    const std::vector<StatisticsEntry> &shownEntries() const { return m_shown; }
    // Whether the bars run across, one under the other.
    bool barsAcross() const { return m_across; }

Q_SIGNALS:
    void entryClicked(qsizetype entry);

private:
    void addBars(StatisticsKind kind, const std::vector<StatisticsEntry> &entries);
    void addRunningTotal(const std::vector<StatisticsEntry> &entries);

    bool m_across;
    std::vector<StatisticsEntry> m_shown;
    std::vector<qsizetype> m_entryOfBar;
};
