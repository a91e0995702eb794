#pragma once

#include "kc_rowselection.h"

#include <QList>

class QAbstractItemView;
class QAction;

// The rows selected in a table that shows the view, in the order shown.
RowSelection tableSelection(const QAbstractItemView &table, const CanView &view);

// The rows to copy: those selected, else the current row (a table whose
// selection was cleared with Ctrl+Space still copies the row it is on).
RowSelection rowsToCopy(const QAbstractItemView &table, const CanView &view);

// Puts the rows on the clipboard as tab-separated text and as an HTML table;
// with headings, the column headings first.
void copyRowsToClipboard(const CanView &rows, bool withHeadings);

// Keeps the actions enabled while the table has rows selected (needs), or a
// row selected or current (copies).
enum class SelectionUse { Selected, SelectedOrCurrent };
void enableWithSelection(QAbstractItemView &table, const QList<QAction *> &actions, SelectionUse use);
