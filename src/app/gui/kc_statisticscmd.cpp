#include "kc_statisticscmd.h"

#include "kc_errordisplay.h"
#include "kc_filtercmd.h"
#include "kc_mainparts.h"
#include "kc_statisticswindow.h"

#include <QMenu>

using namespace Qt::StringLiterals;

StatisticsCommand::StatisticsCommand(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"statisticsCommand"_s);
    parts.viewMenu().addSeparator();
    parts.addAction(parts.viewMenu(), "acViewStatistics", tr("&Statistik..."), QKeySequence(Qt::Key_F9),
                    [this] { acViewStatisticsExecute(); });
}

// Made on first use and kept: the window remembers its tab and size, and a
// hidden window does not count.
void StatisticsCommand::acViewStatisticsExecute()
{
    if (!m_window) {
        m_window = new TwStatistics(m_parts);
        connect(m_window, &TwStatistics::conditionRequested, this, [this](const ColumnCondition &condition) {
            runGuarded([&] { m_parts.filter().addCondition(condition); });
        });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
