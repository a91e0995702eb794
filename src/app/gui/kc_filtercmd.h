#pragma once

#include <QObject>

class FilterBar;
class MainWindowParts;

// The quick filter of the main window: the bar between the menu and the
// list, "Bearbeiten" > "Filtern", and the count of the cans shown.
class ListFilter : public QObject
{
    Q_OBJECT

public:
    explicit ListFilter(MainWindowParts &parts);

    FilterBar &bar() const { return *m_bar; }
    // The filter's text, as if typed into the field; applied at once.
    void setText(const QString &text);

private:
    MainWindowParts &m_parts;
    FilterBar *m_bar;
};
