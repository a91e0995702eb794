#include "kc_statisticscounter.h"

#include "kc_candocument.h"
#include "kc_canviewcopy.h"
#include "kc_errordisplay.h"

#include <QtConcurrent/QtConcurrentRun>

StatisticsCounter::StatisticsCounter(std::function<const CanListDocument &()> document, QObject *parent)
    : QObject(parent), m_document(std::move(document))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &StatisticsCounter::countNow);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &StatisticsCounter::finished);
}

StatisticsCounter::~StatisticsCounter()
{
    // The count works on its own copy; nothing of this object is left to
    // wait for but the thread itself.
    m_watcher.waitForFinished();
}

void StatisticsCounter::rowsChanged()
{
    m_settle.start();
}

void StatisticsCounter::settleNow()
{
    if (m_settle.isActive())
        countNow();
}

void StatisticsCounter::countNow()
{
    m_settle.stop();
    if (m_counting) {
        m_again = true;
        return;
    }
    m_again = false;
    m_counting = true;
    // Copied here, on the window's thread, where the document changes.
    const CanListDocument &document = m_document();
    m_watcher.setFuture(QtConcurrent::run([copy = CanViewCopy(document.view()), onlyNew = document.showsOnlyNew()] {
        CanStatistics statistics = countStatistics(copy.view());
        statistics.onlyNew = onlyNew;
        return statistics;
    }));
}

void StatisticsCounter::finished()
{
    m_counting = false;
    if (m_again) {
        countNow();
        return;
    }
    // A count that failed (out of memory) rethrows here.
    runGuarded([this] { Q_EMIT counted(m_watcher.result()); });
}
