#pragma once

#include <QObject>

class ColumnCondition;
class FilterBar;
class MainWindowParts;

// The quick filter of the main window: the bar between the menu and the
// list, "Bearbeiten" > "Filtern", the exact conditions on columns that the
// statistics set, and the count of the cans shown.
class ListFilter : public QObject
{
    Q_OBJECT

public:
    explicit ListFilter(MainWindowParts &parts);

    FilterBar &bar() const { return *m_bar; }
    // The filter's text, as if typed into the field; applied at once.
    void setText(const QString &text);
    // Adds an exact condition (replacing one on the same column), shown as a
    // button beside the field that removes it again.
    void addCondition(const ColumnCondition &condition);
    void removeCondition(int index);

private:
    void showConditions();

    MainWindowParts &m_parts;
    FilterBar *m_bar;
};
