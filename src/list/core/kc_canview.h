#pragma once

#include "kc_canlist.h"

#include <span>
#include <vector>

// The rows a user sees, in the order shown: all records of a list or a part
// of them (a filter, the new cans of an edition). The table, the writers and
// the statistics take a view and read the records through its list(). A
// view refers to the list and the row numbers; both must outlive it.
class CanView
{
public:
    // Every record, in the list's sorted order.
    CanView(const CanList &list) : CanView(list, list.order()) {}  // NOLINT(google-explicit-constructor)
    CanView(const CanList &list, std::span<const quint32> rows) : m_list(&list), m_rows(rows) {}

    const CanList &list() const { return *m_list; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    quint32 recordAt(qsizetype row) const { return m_rows[size_t(row)]; }
    TextView cell(qsizetype row, int column) const { return m_list->recordCell(recordAt(row), column); }
    std::span<const quint32> records() const { return m_rows; }

    // Per record of the list, the row that shows it; kNotShown for the
    // records the view leaves out.
    static constexpr quint32 kNotShown = ~quint32(0);
    std::vector<quint32> rowsOfRecords() const
    {
        std::vector<quint32> rowOf(size_t(m_list->recordCount()), kNotShown);
        for (size_t row = 0; row < m_rows.size(); ++row)
            rowOf[m_rows[row]] = quint32(row);
        return rowOf;
    }

private:
    const CanList *m_list;
    std::span<const quint32> m_rows;
};
