/*
 * Opens the table's row menu from context-menu events, caught by filtering both the view and its
 * viewport. openOn() makes the cell current, keeps its column and value for the filter action, and
 * runs the menu modally at the given point. The filter action's callback reads m_column and
 * m_value, so they always hold the cell the menu was last opened on.
 */
#include "kc_rowmenu.h"

#include <QContextMenuEvent>
#include <QTreeView>

using namespace Qt::StringLiterals;

RowMenu::RowMenu(QTreeView *view, const QList<QAction *> &rowActions,
                 std::function<void(int column, const QString &value)> filterBy, QWidget *parent)
    : QMenu(parent), m_view(view)
{
    setObjectName(u"pmRow"_s);
    addActions(rowActions);
    addSeparator();
    m_filterBy = addAction(QString());
    m_filterBy->setObjectName(u"acRowFilterBy"_s);
    connect(m_filterBy, &QAction::triggered, this,
            [this, filterBy = std::move(filterBy)] { filterBy(m_column, m_value); });
    view->installEventFilter(this);
    // The viewport receives the mouse's context events and the view the keyboard's; filtering both
    // catches either.
    view->viewport()->installEventFilter(this);
}

bool RowMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return QMenu::eventFilter(watched, event);
    auto *request = static_cast<QContextMenuEvent *>(event);
    // Mouse positions are in viewport coordinates, as indexAt() expects; a right click below the
    // last row opens no menu.
    if (request->reason() == QContextMenuEvent::Mouse && watched == m_view->viewport()) {
        const QModelIndex cell = m_view->indexAt(request->pos());
        if (cell.isValid())
            openOn(cell, request->globalPos());
    } else if (request->reason() != QContextMenuEvent::Mouse && m_view->currentIndex().isValid()) {
        const QRect at = m_view->visualRect(m_view->currentIndex());
        openOn(m_view->currentIndex(), m_view->viewport()->mapToGlobal(at.bottomLeft()));
    }
    // Every context-menu event is consumed, even when no menu opens, so the view never handles it
    // itself.
    return true;
}

void RowMenu::openOn(const QModelIndex &cell, const QPoint &globalPos)
{
    // On a selected row the selection stays, for the commands on the
    // selected rows; another row becomes the only one selected.
    QItemSelectionModel *selection = m_view->selectionModel();
    if (selection->isSelected(cell))
        selection->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    else
        m_view->setCurrentIndex(cell);
    // The value as the list holds it; an empty cell has nothing to filter by.
    m_column = cell.column();
    m_value = cell.data(Qt::EditRole).toString();
    QString shown = m_value.trimmed();
    // A blank or whitespace-only cell hides the filter action.
    m_filterBy->setVisible(!shown.isEmpty());
    m_filterBy->setText(tr("Filtern nach „%1“").arg(shown.replace(u'&', u"&&"_s)));
    exec(globalPos);
}
