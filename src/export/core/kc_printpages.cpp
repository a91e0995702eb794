/*
 * Turns a view into printable pages: printColumns places the table's columns across the page
 * width, Pagination takes those columns and splits the view's rows into pages, and each call to
 * page builds one page, with every cell cut to its column by the painter's fitter and a foot from
 * pageFoot.
 */
#include "kc_printpages.h"

#include <QCoreApplication>

#include <algorithm>

std::vector<PrintColumn> printColumns(const std::vector<ShownColumn> &shown, double pageWidth)
{
    double total = 0;
    for (const ShownColumn &c : shown)
        total += std::max(c.width, 0.0);
    std::vector<PrintColumn> columns;
    columns.reserve(shown.size());
    double left = 0;
    for (const ShownColumn &c : shown) {
        // Columns squeezed to nothing in the table all together still print
        // side by side rather than on top of each other.
        const double share = total > 0 ? std::max(c.width, 0.0) / total : 1.0 / double(shown.size());
        // Example: widths 2 and 6 on a page 800 wide give 200 at 0 and 600 at 200; four columns
        // all of width 0 get 200 each.
        columns.push_back({c.column, left, share * pageWidth});
        left += share * pageWidth;
    }
    return columns;
}

// The page count rounds up and is at least 1: 101 rows at 50 per page give 3 pages.
Pagination::Pagination(const CanView &view, std::vector<PrintColumn> columns, int rowsPerPage)
    : m_view(view), m_columns(std::move(columns)), m_rowsPerPage(std::max(rowsPerPage, 1)),
      m_pageCount(std::max(1, int((m_view.rowCount() + m_rowsPerPage - 1) / m_rowsPerPage)))
{
}

PrintPage Pagination::page(int index, const CellFitter &fitter) const
{
    PrintPage page{pageFoot(index + 1, m_pageCount), {}, {}};
    page.header.reserve(qsizetype(m_columns.size()));
    for (const PrintColumn &c : m_columns)
        page.header.append(fitter.fit(columnHeader(c.column), c.width));

    const qsizetype first = qsizetype(index) * m_rowsPerPage;
    // The last page may be short; an index past the last page gives no rows.
    const qsizetype end = std::min(first + m_rowsPerPage, m_view.rowCount());
    page.rows.reserve(size_t(std::max(end - first, qsizetype(0))));
    for (qsizetype row = first; row < end; ++row) {
        // Shading counts from the page's first row, so every page starts with an unshaded row.
        PrintRow printed{row, {}, (row - first) % 2 == 1};
        printed.cells.reserve(qsizetype(m_columns.size()));
        for (const PrintColumn &c : m_columns)
            printed.cells.append(fitter.fit(m_view.cell(row, c.column).toString(), c.width));
        page.rows.push_back(std::move(printed));
    }
    return page;
}

QString pageFoot(int number, int pageCount)
{
    return QCoreApplication::translate("Pagination", "Seite %1 von %2").arg(number).arg(pageCount);
}
