#include "kc_main.h"

#include "kc_errordisplay.h"
#include "kc_statisticswindow.h"

// Made on first use and kept: the window remembers its tab and size, and a
// hidden window does not count.
void TwKelvraCanMain::acViewStatisticsExecute()
{
    if (!m_statistics) {
        m_statistics = new TwStatistics(this);
        connect(m_statistics, &TwStatistics::filterRequested, this,
                [this](const QString &text) { runGuarded([&] { setFilterText(text); }); });
    }
    m_statistics->show();
    m_statistics->raise();
    m_statistics->activateWindow();
}
