#pragma once

#include "kc_printpages.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

class CanListDocument;
class QPagedPaintDevice;

// What the head of every page shows.
struct PrintHead
{
    QString title;
    QString edition;
    QString date;
};

// Paints the rows a document shows as a table on the pages of a printer or
// a PDF writer: a head, the header row and the rows, and the page number
// below. Everything is text, lines and filled rectangles in one family, so a
// PDF embeds one font and grows with the rows alone; the rows that are new
// since an older edition are bold, as the table shows them.
class ListPrinter
{
public:
    // The rows, and which of them are new, are taken now; the document's
    // list must outlive the printer.
    ListPrinter(const CanListDocument &document, std::vector<ShownColumn> columns, PrintHead head);
    // Only those rows of the document's list (a selection), in their order.
    ListPrinter(const CanListDocument &document, const CanView &rows, std::vector<ShownColumn> columns, PrintHead head);

    // A4 landscape with margins for the printer's grip.
    static QPageLayout defaultPageLayout();

    // How many pages print() would paint on the device, found without
    // painting any.
    int pageCount(QPagedPaintDevice &device) const;

    // Told after each page how many of how many are done; false stops.
    using Progress = std::function<bool(int done, int count)>;
    // Paints every page on the device, or stops early when progress says so;
    // false when stopped. Throws KvError when the device cannot be painted on.
    bool print(QPagedPaintDevice &device, const Progress &progress) const;

private:
    ViewSnapshot m_rows;
    std::vector<ShownColumn> m_columns;
    PrintHead m_head;
    std::vector<bool> m_new;  // per row shown; empty when none is new
};
