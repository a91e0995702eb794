#pragma once

#include <QObject>

class MainWindowParts;
class QAction;
class QActionGroup;
struct SortOrder;

// The sort in the menu "Ansicht": the sort column, chosen as with a header
// click, and the two choices of order, "Absteigend" and "Daten und Nummern
// nach Wert", remembered in the settings for the next start.
class ViewMenu : public QObject
{
    Q_OBJECT

public:
    explicit ViewMenu(MainWindowParts &parts);

private:
    void showSortOrder();
    void changeSortOrder(const SortOrder &order, const QString &key, bool on);

    MainWindowParts &m_parts;
    QActionGroup *m_columns;  // one radio item per column, in column order
    QAction *m_descending;
    QAction *m_byValue;
};
