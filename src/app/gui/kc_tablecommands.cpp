#include "kc_tablecommands.h"

#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_errordisplay.h"
#include "kc_filtercmd.h"
#include "kc_filtercondition.h"
#include "kc_mainparts.h"
#include "kc_rowmenu.h"
#include "kc_tableselection.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTreeView>

using namespace Qt::StringLiterals;

TableCommands::TableCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"tableCommands"_s);
    QMenu &edit = parts.editMenu();
    QTreeView &table = parts.table();
    m_copy = parts.addAction(edit, "acEditCopy", tr("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C),
                             [this] { copyRows(false); });
    m_copyWithHeadings = parts.addAction(edit, "acEditCopyWithHeadings", tr("Kopieren mit &Überschriften"),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copyRows(true); });
    m_editCaption = parts.addAction(edit, "acEditCaption", tr("Bezeichnung &bearbeiten"), QKeySequence(Qt::Key_F2),
                                    [this] { editCaption(m_parts.table().currentIndex()); });
    // They act on the table's rows, so their keys work where the table has
    // the focus; elsewhere (a text field) the keys keep their usual meaning.
    for (QAction *action : {m_copy, m_copyWithHeadings, m_editCaption}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        table.addAction(action);
    }
    connect(&table, &QAbstractItemView::doubleClicked, this, &TableCommands::editCaption);
    enableWithSelection(table, {m_copy, m_copyWithHeadings}, SelectionUse::SelectedOrCurrent);
    connect(table.selectionModel(), &QItemSelectionModel::currentChanged, this, &TableCommands::updateRowCommands);
    // A new list leaves no current row, and the selection model says nothing.
    connect(&parts.model(), &QAbstractItemModel::modelReset, this, &TableCommands::updateRowCommands);
    updateRowCommands();

    // The exact condition a click in the statistics makes: loose words would
    // find the value in other columns and inside longer values too.
    new RowMenu(
        &table, {m_copy, m_copyWithHeadings, m_editCaption},
        [this](int column, const QString &value) {
            runGuarded([&] { m_parts.filter().addCondition(ColumnCondition::ofValue(column, value)); });
        },
        &parts.window());
    parts.viewMenu().addMenu(new ColumnMenu(&table, &parts.window()));
}

void TableCommands::updateRowCommands()
{
    m_editCaption->setEnabled(m_parts.table().currentIndex().isValid());
}

// On the current row only, however many rows are selected; the selection
// stays, so that the rows can be copied or saved after the edit.
void TableCommands::editCaption(const QModelIndex &cell)
{
    const QModelIndex caption = cell.siblingAtColumn(ColCaption);
    if (!caption.isValid())
        return;
    QTreeView &table = m_parts.table();
    QItemSelectionModel *selection = table.selectionModel();
    if (selection->isSelected(caption))
        selection->setCurrentIndex(caption, QItemSelectionModel::NoUpdate);
    else
        table.setCurrentIndex(caption);
    table.edit(caption);
}

void TableCommands::copyRows(bool withHeadings)
{
    const CanView shown = m_parts.document().view();
    const RowSelection rows = rowsToCopy(m_parts.table(), shown);
    if (!rows.isEmpty())
        copyRowsToClipboard(rows.view(), withHeadings);
}
