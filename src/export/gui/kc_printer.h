#pragma once

#include "kc_printpages.h"

#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QPagedPaintDevice;

// What the head of every page shows.
struct PrintHead
{
    QString title;
    QString edition;
    QString date;
};

// Paints the rows of a view as a table on the pages of a printer or a PDF
// writer: a head, the header row and the rows, and the page number below.
// Everything is text, lines and filled rectangles in one font, so a PDF
// embeds one font and grows with the rows alone.
class ListPrinter
{
public:
    // The font the table shows a row in (the model's font role: rows it
    // marks, such as new ones); invalid for a plain row.
    using RowFont = std::function<QVariant(qsizetype viewRow)>;
    // The rows and their fonts are taken now; the list must outlive the
    // printer.
    ListPrinter(const CanView &view, std::vector<ShownColumn> columns, PrintHead head, const RowFont &rowFont = {});

    // A4 landscape with margins for the printer's grip.
    static QPageLayout defaultPageLayout();

    // Told after each page how many of how many are done; false stops.
    using Progress = std::function<bool(int done, int count)>;
    // Paints every page on the device, or stops early when progress says so;
    // false when stopped. Throws KvError when the device cannot be painted on.
    bool print(QPagedPaintDevice &device, const Progress &progress) const;

private:
    ViewSnapshot m_rows;
    std::vector<ShownColumn> m_columns;
    PrintHead m_head;
    QHash<qsizetype, QFont> m_marked;  // view row -> the font the table shows it in
};
