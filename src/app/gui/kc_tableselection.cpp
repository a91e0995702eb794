/*
 * Turns a table's selection into a RowSelection over the shown CanView, falls back to the current
 * row when copying, puts rows on the clipboard and keeps actions enabled to match. Each function
 * asks the table's selection model afresh, so callers need not track the selection themselves.
 */
#include "kc_tableselection.h"

#include "kc_busycursor.h"
#include "kc_rowtext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <vector>

RowSelection tableSelection(const QAbstractItemView &table, const CanView &view)
{
    std::vector<RowRange> ranges;
    // A table without a selection model gives no ranges, hence an empty selection.
    if (const QItemSelectionModel *model = table.selectionModel()) {
        for (const QItemSelectionRange &range : model->selection())
            ranges.push_back({range.top(), range.bottom()});
    }
    return RowSelection(view, ranges);
}

RowSelection rowsToCopy(const QAbstractItemView &table, const CanView &view)
{
    RowSelection selected = tableSelection(table, view);
    // A non-empty selection wins; with nothing selected and no current row the empty selection is
    // returned.
    if (!selected.isEmpty() || !table.currentIndex().isValid())
        return selected;
    const qsizetype current = table.currentIndex().row();
    const RowRange row{current, current};
    // A one-row range holding only the current row.
    return RowSelection(view, std::span(&row, 1));
}

void copyRowsToClipboard(const CanView &rows, bool withHeadings)
{
    const BusyCursor busy;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(rowsClipboardText(rows, withHeadings));
    data->setHtml(rowsClipboardHtml(rows, withHeadings));
    QGuiApplication::clipboard()->setMimeData(data);
}

void enableWithSelection(QAbstractItemView &table, const QList<QAction *> &actions, SelectionUse use)
{
    // The table is captured by reference and the action list by copy, so the lambda outlives the
    // caller's list.
    const auto update = [&table, actions, use] {
        const QItemSelectionModel *model = table.selectionModel();
        const bool enabled = (model && model->hasSelection())
            || (use == SelectionUse::SelectedOrCurrent && table.currentIndex().isValid());
        for (QAction *action : actions)
            action->setEnabled(enabled);
    };
    QItemSelectionModel *model = table.selectionModel();
    // The first action is the context object, so the updates stop once it is destroyed; the list
    // must not be empty.
    QObject::connect(model, &QItemSelectionModel::selectionChanged, actions.constFirst(), update);
    QObject::connect(model, &QItemSelectionModel::currentChanged, actions.constFirst(), update);
    // A reset leaves no selection and no current row, and the selection model
    // does not say so.
    QObject::connect(table.model(), &QAbstractItemModel::modelReset, actions.constFirst(), update);
    // Also after a sort, which reorders rows without a reset.
    QObject::connect(table.model(), &QAbstractItemModel::layoutChanged, actions.constFirst(), update);
    update();
}
