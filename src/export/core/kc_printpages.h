#pragma once

#include "kc_canview.h"

#include <QString>
#include <QStringList>

#include <vector>

// A column as the table shows it: which column of the list, and how wide it
// is there (in any unit; only the proportions count).
struct ShownColumn
{
    int column;
    double width;
};

// A column as it is printed: its place across the page.
struct PrintColumn
{
    int column;
    double left;
    double width;
};

// Shares the page width among the columns in the order given, each in the
// proportion of its width in the table.
std::vector<PrintColumn> printColumns(const std::vector<ShownColumn> &shown, double pageWidth);

// Fits a text into a cell of the given width. Only the painter can measure
// text in the font of the page, so it gives the fitter; it elides what does
// not fit, so that nothing overprints the next cell.
class CellFitter
{
public:
    virtual ~CellFitter() = default;
    virtual QString fit(QStringView text, double width) const = 0;
};

// One row of the list on a page: the row of the view, its cells fitted in
// the order of the columns, and whether it is shaded (every second row of a
// page, so the eye keeps to a row across the wide page).
struct PrintRow
{
    qsizetype viewRow;
    QStringList cells;
    bool shaded;
};

// What one page holds between its head and its foot: the header row, which
// every page repeats, and its rows.
struct PrintPage
{
    QString foot;
    QStringList header;
    std::vector<PrintRow> rows;
};

// The rows of a view as they were when it was made. A print runs while events
// are handled, and a filter that changes the view meanwhile must not change
// the rows under it. The list itself must outlive it.
class ViewSnapshot
{
public:
    explicit ViewSnapshot(const CanView &view)
        : m_list(&view.list()), m_rows(view.records().begin(), view.records().end())
    {
    }
    CanView view() const { return CanView(*m_list, m_rows); }

private:
    const CanList *m_list;
    std::vector<quint32> m_rows;
};

// Which rows of a view go on which page; the view must outlive it.
class Pagination
{
public:
    Pagination(const CanView &view, std::vector<PrintColumn> columns, int rowsPerPage);

    // An empty list still prints one page, with the header row.
    int pageCount() const { return m_pageCount; }
    const std::vector<PrintColumn> &columns() const { return m_columns; }

    // The page of the index (from 0), its cells fitted by the fitter.
    PrintPage page(int index, const CellFitter &fitter) const;

private:
    CanView m_view;
    std::vector<PrintColumn> m_columns;
    int m_rowsPerPage;
    int m_pageCount;
};

// The foot of a page: "Seite n von m".
QString pageFoot(int number, int pageCount);
