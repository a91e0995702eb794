#pragma once

#include "kc_statistics.h"

class CanListDocument;

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

// Counts the statistics of the rows shown without ever holding up the
// window: after the rows have settled (no change for a moment, so typing a
// filter word counts once, not per letter), on a second thread, on a copy
// of the rows. A change while counting counts again when that ends; only
// the count of the latest rows is reported.
class StatisticsCounter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 150;

    StatisticsCounter(std::function<const CanListDocument &()> document, QObject *parent = nullptr);
    ~StatisticsCounter() override;

    // The rows changed: counts once they have settled.
    void rowsChanged();
    // Counts at once.
    void countNow();
    // Ends the wait for the rows to settle now, as if it had run out: counts
    // at once if a change waits for it, else does nothing.
    void settleNow();

    bool isSettling() const { return m_settle.isActive(); }
    bool isBusy() const { return m_settle.isActive() || m_counting; }

Q_SIGNALS:
    void counted(const CanStatistics &statistics);

private:
    void finished();

    std::function<const CanListDocument &()> m_document;
    QTimer m_settle;
    QFutureWatcher<CanStatistics> m_watcher;
    bool m_counting = false;  // until the count is reported
    bool m_again = false;
};
