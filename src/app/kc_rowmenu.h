#pragma once

#include <QMenu>
#include <QModelIndex>

class QTreeView;

// The context menu of the table's rows, opened by the right mouse button on
// a row or by the menu key for the current row. That row becomes the
// current one first, so that the commands in the menu act on it. The last
// entry, "Filtern nach „<value>“", offers the value of the clicked cell.
class RowMenu : public QMenu
{
    Q_OBJECT

public:
    // rowActions: the window's commands on the current row.
    RowMenu(QTreeView *view, const QList<QAction *> &rowActions, QWidget *parent);

    // The cell the menu was last opened on.
    QModelIndex cell() const { return m_cell; }

Q_SIGNALS:
    void filterRequested(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openOn(const QModelIndex &cell, const QPoint &globalPos);

    QTreeView *m_view;
    QAction *m_filter;
    QPersistentModelIndex m_cell;
};
