#pragma once

#include <QMenu>

#include <functional>

class QTreeView;

// The context menu of the table's rows, opened by the right mouse button on
// a row or by the menu key for the current row. That row becomes the
// current one first, so that the commands in the menu act on it (and on the
// other rows selected with it).
class RowMenu : public QMenu
{
    Q_OBJECT

public:
    // rowActions: the window's commands on the current row; filterBy shows
    // only the cans with the clicked cell's value in its column.
    RowMenu(QTreeView *view, const QList<QAction *> &rowActions,
            std::function<void(int column, const QString &value)> filterBy, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openOn(const QModelIndex &cell, const QPoint &globalPos);

    QTreeView *m_view;
    QAction *m_filterBy;
    int m_column = -1;
    QString m_value;
};
