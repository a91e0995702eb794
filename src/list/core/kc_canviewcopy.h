#pragma once

#include "kc_canview.h"

#include <vector>

// A view with its own copy of the list and the rows, for work on another
// thread while the document goes on changing. The lines themselves are
// shared, not copied: Qt's implicit sharing lets both threads read them.
class CanViewCopy
{
public:
    explicit CanViewCopy(const CanView &view)
        : m_list(view.list()), m_rows(view.records().begin(), view.records().end())
    {
    }

    CanView view() const { return CanView(m_list, m_rows); }

private:
    CanList m_list;
    std::vector<quint32> m_rows;
};
