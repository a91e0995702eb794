#pragma once

#include <QObject>

class MainWindowParts;
class QAction;
class QModelIndex;

// The commands on the table's rows ("Kopieren" and "Kopieren mit
// Überschriften" of the rows selected, "Bezeichnung bearbeiten" of the
// current row, in "Bearbeiten" and the rows' context menu) and the columns'
// menu ("Ansicht" > "Spalten" and the header's context menu).
class TableCommands : public QObject
{
    Q_OBJECT

public:
    explicit TableCommands(MainWindowParts &parts);

private:
    void updateRowCommands();
    void editCaption(const QModelIndex &cell);
    void copyRows(bool withHeadings);

    MainWindowParts &m_parts;
    QAction *m_copy;
    QAction *m_copyWithHeadings;
    QAction *m_editCaption;
};
