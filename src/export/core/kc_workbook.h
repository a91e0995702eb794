#pragma once

#include "kc_canview.h"
#include "kl_bytesink.h"

#include <QString>

// The workbook for spreadsheets (Excel, LibreOffice): one sheet "Dosen" with
// the ten column headers in bold in its first row, frozen there, and an
// autofilter over them; then one row per row of the view, in the view's
// order. Every value is a text cell exactly as the list holds it, so that
// no spreadsheet makes a number of an inventory number, a date of a best-
// before date or a formula of a caption; empty values stay empty cells. The
// columns are as wide as their longest value. The document's properties name
// the list and, as its subject, the edition; its creation date is the
// edition's date, so the same list gives the same bytes. It prints on A4
// landscape, the columns on the width of a page, the headers on each.
//
// The workbook is made in a folder for temporary files and then passed to
// the sink. Throws KvError when it cannot be made there (the reason named)
// or when the view has more rows than a sheet holds.
void writeWorkbookFile(const CanView &rows, const QString &edition, ByteSink &out);

// The most cans a sheet holds below its header row.
constexpr qsizetype kWorkbookMaxRows = 1048575;
