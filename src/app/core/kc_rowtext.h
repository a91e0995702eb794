#pragma once

#include "kc_canview.h"

#include <QString>

// Rows of a view for the clipboard, in the order of the view, with their ten
// values as the table shows them; with headings, the column headings first.

// As text: a line per row, the values separated by tabs, so that a
// spreadsheet pastes one value per cell and a text editor shows one can per
// line. A tab or a line break inside a value becomes a blank, so it cannot
// split the row.
QString rowsClipboardText(const CanView &rows, bool withHeadings);

// As an HTML table, which word processors, mail programs and spreadsheets
// paste as a table; the headings as its header row. The values are escaped:
// a list's text is never taken as markup. Each cell is marked as text for
// spreadsheets, which keep it as it is instead of reading a number, a date or
// a formula into it.
QString rowsClipboardHtml(const CanView &rows, bool withHeadings);
