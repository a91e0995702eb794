#pragma once

#include <QObject>

class MainWindowParts;
class TwStatistics;

// "Ansicht" > "Statistik...": opens the statistics window beside the list.
class StatisticsCommand : public QObject
{
    Q_OBJECT

public:
    explicit StatisticsCommand(MainWindowParts &parts);

private:
    void acViewStatisticsExecute();

    MainWindowParts &m_parts;
    TwStatistics *m_window = nullptr;
};
