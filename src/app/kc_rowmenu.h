#pragma once

#include <QMenu>

class QTreeView;

// The context menu of the table's rows, opened by the right mouse button on
// a row or by the menu key for the current row. That row becomes the
// current one first, so that the commands in the menu act on it.
class RowMenu : public QMenu
{
    Q_OBJECT

public:
    // rowActions: the window's commands on the current row.
    RowMenu(QTreeView *view, const QList<QAction *> &rowActions, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openOn(const QModelIndex &cell, const QPoint &globalPos);

    QTreeView *m_view;
};
