/*
 * Builds the record numbers of a selection: each range is clipped to the view's rows, empty ones
 * are dropped, the rest are sorted by first row and read in view order.
 */
#include "kc_rowselection.h"

#include <algorithm>

RowSelection::RowSelection(const CanView &view, std::span<const RowRange> ranges) : m_list(&view.list())
{
    std::vector<RowRange> sorted;
    sorted.reserve(ranges.size());
    const qsizetype rows = view.rowCount();
    for (const RowRange &range : ranges) {
        // In a 10-row view, 5..99 becomes 5..9; 12..15 becomes 12..9, so first > last and it is
        // dropped.
        const RowRange clipped{std::max<qsizetype>(range.first, 0), std::min(range.last, rows - 1)};
        if (clipped.first <= clipped.last)
            sorted.push_back(clipped);
    }
    std::sort(sorted.begin(), sorted.end(), [](const RowRange &a, const RowRange &b) { return a.first < b.first; });
    // A row is taken once, where the ranges that hold it overlap or not.
    qsizetype next = 0;
    for (const RowRange &range : sorted) {
        for (qsizetype row = std::max(range.first, next); row <= range.last; ++row)
            m_records.push_back(view.recordAt(row));
        next = std::max(next, range.last + 1);
    }
}
