#include "kc_main.h"

#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_rowmenu.h"
#include "kc_rowtext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

void TwKelvraCanMain::createTableCommands()
{
    acEditCopy = addAction(editMenu(), "acEditCopy", tr("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C),
                           &TwKelvraCanMain::acEditCopyExecute);
    acEditCopyWithHeadings =
        addAction(editMenu(), "acEditCopyWithHeadings", tr("Kopieren mit &Überschriften"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TwKelvraCanMain::acEditCopyWithHeadingsExecute);
    acEditCaption = addAction(editMenu(), "acEditCaption", tr("Bezeichnung &bearbeiten"), QKeySequence(Qt::Key_F2),
                              &TwKelvraCanMain::acEditCaptionExecute);
    // They act on the table's current row, so their keys work where the
    // table has the focus; elsewhere (a text field) the keys keep their
    // usual meaning.
    for (QAction *action : {acEditCopy, acEditCopyWithHeadings, acEditCaption}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lvDosen->addAction(action);
    }
    connect(lvDosen, &QAbstractItemView::doubleClicked, this, &TwKelvraCanMain::editCaption);
    connect(lvDosen->selectionModel(), &QItemSelectionModel::currentChanged, this, &TwKelvraCanMain::updateRowCommands);
    // A new list leaves no current row, and the selection model says nothing.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TwKelvraCanMain::updateRowCommands);
    updateRowCommands();

    pmRow = new RowMenu(
        lvDosen, {acEditCopy, acEditCopyWithHeadings, acEditCaption},
        [this](const QString &value) { setFilterText(value); }, this);
    pmColumns = new ColumnMenu(lvDosen, this);
    viewMenu()->addMenu(pmColumns);
}

void TwKelvraCanMain::updateRowCommands()
{
    const bool onRow = lvDosen->currentIndex().isValid();
    for (QAction *action : {acEditCopy, acEditCopyWithHeadings, acEditCaption})
        action->setEnabled(onRow);
}

void TwKelvraCanMain::editCaption(const QModelIndex &cell)
{
    const QModelIndex caption = cell.siblingAtColumn(ColCaption);
    if (!caption.isValid())
        return;
    lvDosen->setCurrentIndex(caption);
    lvDosen->edit(caption);
}

void TwKelvraCanMain::copyCurrentRow(bool withHeadings)
{
    const QModelIndex current = lvDosen->currentIndex();
    if (current.isValid())
        QGuiApplication::clipboard()->setText(rowClipboardText(rows(), current.row(), withHeadings));
}

void TwKelvraCanMain::acEditCopyExecute()
{
    copyCurrentRow(false);
}

void TwKelvraCanMain::acEditCopyWithHeadingsExecute()
{
    copyCurrentRow(true);
}

void TwKelvraCanMain::acEditCaptionExecute()
{
    editCaption(lvDosen->currentIndex());
}
