#include "kc_main.h"

#include "kc_statisticswindow.h"

// Made on first use and kept: the window remembers its tab and size, and a
// hidden window does not count.
void TwKelvraCanMain::acViewStatisticsExecute()
{
    if (!m_statistics)
        m_statistics = new TwStatistics(this);
    m_statistics->show();
    m_statistics->raise();
    m_statistics->activateWindow();
}
