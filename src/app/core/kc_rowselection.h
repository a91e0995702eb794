#pragma once

#include "kc_canview.h"

#include <span>
#include <vector>

// Rows of a view from first to last, both included, as a table's selection
// names them.
struct RowRange
{
    qsizetype first;
    qsizetype last;
};

// The rows a user picked in a table (with Shift, Ctrl or Ctrl+A), in the
// order the table shows them, whatever order they were picked in. What is
// copied, saved or printed of a selection is read through its view, so the
// writers and the printer need not know about selections. The list must
// outlive the selection; the view it was made of need not.
class RowSelection
{
public:
    // The ranges may come in any order and overlap; rows outside the view
    // are left out, each row is taken once.
    RowSelection(const CanView &view, std::span<const RowRange> ranges);

    bool isEmpty() const { return m_records.empty(); }
    qsizetype count() const { return qsizetype(m_records.size()); }
    // The rows picked, as a view of their own.
    CanView view() const { return CanView(*m_list, m_records); }

private:
    const CanList *m_list;
    std::vector<quint32> m_records;
};
