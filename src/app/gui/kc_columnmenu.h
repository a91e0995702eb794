#pragma once

#include <QMenu>

class QHeaderView;
class QTreeView;

// The table as designed: every column shown at its designed width.
void showDesignedColumns(QHeaderView *header);
// The column shown leftmost (the last column shown cannot be hidden).
int firstShownColumn(const QHeaderView *header);

// The columns of the table: one check item per column to show or hide it
// (the last column shown cannot be hidden), "Spaltenbreiten anpassen" and
// "Standardansicht". The header's context menu and, for the keyboard, a
// submenu of "Ansicht".
class ColumnMenu : public QMenu
{
    Q_OBJECT

public:
    ColumnMenu(QTreeView *view, QWidget *parent);

    // Fits the shown columns to their heading and the values around the
    // rows on screen; a sample of rows, so a list of a million takes no
    // longer than a short one.
    void fitColumnWidths();

private:
    void updateChecks();

    QTreeView *m_view;
    QList<QAction *> m_columns;
};
