#pragma once

#include "kc_statistics.h"

#include <QWidget>

#include <array>

class QFileDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class StatisticsCounter;
class MainWindowParts;
class StatisticsTab;

// The statistics window: the rows the main window shows, counted four
// ways, a tab each. It stays open beside the main window and follows it
// when the rows shown change.
class TwStatistics : public QWidget
{
    Q_OBJECT

public:
    explicit TwStatistics(MainWindowParts &main);

    StatisticsTab *tab(StatisticsKind kind) const { return m_tabs[size_t(kind)]; }
    QTabWidget *nbStatistics = nullptr;
    QPushButton *btSavePicture = nullptr;
    QPushButton *btClose = nullptr;
    QFileDialog *dSavePicture = nullptr;
    // The rows shown by the status of their marks, while the list has marks.
    QLabel *lbStatuses = nullptr;

    // Whether a count of changed rows is still to come.
    bool isCounting() const;

    // The window's title for a count: the rows counted of all.
    static QString titleFor(qsizetype shown, qsizetype all, bool onlyNew = false);

Q_SIGNALS:
    // A bar or a table row was chosen: the main window should show the rows
    // that meet the condition, beside its other filters.
    void conditionRequested(const ColumnCondition &condition);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rowsChanged();
    void showStatistics(const CanStatistics &statistics);
    void btSavePictureClick();
    void showStatuses();

    MainWindowParts &m_main;
    StatisticsCounter *m_counter;
    std::array<StatisticsTab *, kStatisticsKinds> m_tabs{};
    bool m_stale = true;  // the rows changed while the window was hidden
};
