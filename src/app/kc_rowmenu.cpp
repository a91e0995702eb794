/*
 * Opens a context menu on the rows of a tree view by watching the view's context-menu events
 * through an event filter. A mouse request on the viewport opens the menu on the cell under the
 * pointer; any other request opens it below the current cell. openOn makes that cell current,
 * labels and enables the filter entry from the cell's text, and shows the menu modally. Choosing
 * the entry emits filterRequested with the text of the cell the menu was opened on.
 */
#include "kc_rowmenu.h"

#include <QContextMenuEvent>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A longer value is cut to 39 characters plus "…", so the entry shows at most 40; a 50-character
// value shows its first 39 and the ellipsis.
constexpr qsizetype kShownValueLength = 40;

// The value as a menu entry shows it: "&" would mark a mnemonic, and a
// long value would make the menu as wide as the screen.
QString entryText(const QString &value)
{
    QString shown = value.size() > kShownValueLength ? value.left(kShownValueLength - 1) + u'…' : value;
    // The ampersands are doubled only after the cut, so the cut can never split a "&&" pair.
    return shown.replace(u'&', u"&&"_s);
}

} // namespace

RowMenu::RowMenu(QTreeView *view, const QList<QAction *> &rowActions, QWidget *parent)
    : QMenu(parent), m_view(view)
{
    setObjectName(u"pmRow"_s);
    addActions(rowActions);
    addSeparator();
    m_filter = addAction(QString());
    m_filter->setObjectName(u"acFilterByValue"_s);
    // m_cell is set by openOn before the menu runs, so the text emitted is always that of the cell
    // the menu was opened on.
    connect(m_filter, &QAction::triggered, this, [this] {
        if (m_cell.isValid())
            Q_EMIT filterRequested(m_cell.data().toString());
    });
    // Both the view and its viewport are watched: the mouse branch only opens on events from the
    // viewport, while the other branch accepts requests from either.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool RowMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return QMenu::eventFilter(watched, event);
    auto *request = static_cast<QContextMenuEvent *>(event);
    if (request->reason() == QContextMenuEvent::Mouse && watched == m_view->viewport()) {
        const QModelIndex cell = m_view->indexAt(request->pos());
        if (cell.isValid())
            openOn(cell, request->globalPos());
    } else if (request->reason() != QContextMenuEvent::Mouse && m_view->currentIndex().isValid()) {
        const QRect at = m_view->visualRect(m_view->currentIndex());
        openOn(m_view->currentIndex(), m_view->viewport()->mapToGlobal(at.bottomLeft()));
    }
    // Every context-menu event is consumed, even one that opened nothing (a click below the last
    // row), so the view never handles one itself.
    return true;
}

void RowMenu::openOn(const QModelIndex &cell, const QPoint &globalPos)
{
    m_cell = cell;
    m_view->setCurrentIndex(cell);
    const QString value = cell.data().toString();
    m_filter->setText(tr("Filtern nach „%1“").arg(entryText(value)));
    // A value of only whitespace leaves the entry visible but disabled.
    m_filter->setEnabled(!value.trimmed().isEmpty());
    exec(globalPos);
}
