#pragma once

#include "kc_canview.h"

#include <QString>

// A row of the view as text for the clipboard: its ten values as the table
// shows them, separated by tabs, so that a spreadsheet pastes one value per
// cell; with headings, the column headings as a line before it. A tab or a
// line break inside a value becomes a blank, so it cannot split the row.
QString rowClipboardText(const CanView &view, qsizetype row, bool withHeadings);
