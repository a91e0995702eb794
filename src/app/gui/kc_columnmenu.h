#pragma once

#include <QMenu>

class QHeaderView;
class QTreeView;

// The table as designed: every column of the list shown at its designed
// width (the marks' columns stay as they are).
void showDesignedColumns(QHeaderView *header);
// The column shown leftmost (the last column shown cannot be hidden).
int firstShownColumn(const QHeaderView *header);

// The marks' columns after the ten, shown or hidden together; a column
// first shown gets room for its values.
void showMarkColumns(QHeaderView *header, bool shown);
bool showsMarkColumns(const QHeaderView *header);

// The columns of the table: one check item per column to show or hide it
// (the last column shown cannot be hidden; the marks' columns are offered
// while the list has marks), "Spaltenbreiten anpassen" and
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
    QAction *m_markSeparator = nullptr;
};
