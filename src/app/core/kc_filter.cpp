/*
 * Keeps a quick filter's terms and per-record flags in step with its list. setText parses and
 * matches before it stores anything, recordsChanged drops the index and matches every record
 * again, and recordEdited only refreshes the index.
 */
#include "kc_filter.h"

// Deep-copies the index, so the two filters never share one.
CanFilter::CanFilter(const CanFilter &other)
    : m_text(other.m_text), m_terms(other.m_terms), m_flags(other.m_flags),
      m_index(other.m_index ? std::make_unique<FilterIndex>(*other.m_index) : nullptr)
{
}

CanFilter &CanFilter::operator=(const CanFilter &other)
{
    // Builds a copy and moves it in, reusing the copy constructor's deep copy.
    if (this != &other)
        *this = CanFilter(other);
    return *this;
}

void CanFilter::setText(const QString &text, const CanList &list)
{
    FilterTerms terms = parseFilterText(text);
    std::vector<quint8> flags = matching(list, terms, narrowsFilter(terms, m_terms));
    // Taken only now, so that a failure leaves the previous filter whole.
    m_text = text;
    m_terms = std::move(terms);
    m_flags = std::move(flags);
}

void CanFilter::recordsChanged(const CanList &list)
{
    m_index.reset();
    // Narrowing is off here, because the old flags belonged to other records.
    m_flags = matching(list, m_terms, false);
}

void CanFilter::recordEdited(const CanList &list, quint32 record)
{
    // Without an index there is nothing to update; the next matching builds it from the current
    // list.
    if (m_index)
        m_index->update(list, record);
}

FilterTerms CanFilter::markTerms() const
{
    FilterTerms marks;
    for (const FilterTerm &term : m_terms)
        if (term.column >= ColumnCount)
            marks.push_back(term);
    return marks;
}

std::vector<quint8> CanFilter::matching(const CanList &list, const FilterTerms &allTerms, bool narrow)
{
    FilterTerms terms;
    // Conditions on the marks (column at or past ColumnCount) are left out here and kept in
    // m_terms for markTerms.
    for (const FilterTerm &term : allTerms)
        if (term.column < ColumnCount)
            terms.push_back(term);
    if (terms.empty())
        return {};
    // The previous text may have had conditions on the marks alone.
    if (m_flags.empty())
        narrow = false;
    if (!m_index)
        m_index = std::make_unique<FilterIndex>(list);
    // Narrowing starts from a copy of the current flags; otherwise every record starts unmatched.
    std::vector<quint8> flags = narrow ? m_flags : std::vector<quint8>(size_t(list.recordCount()));
    m_index->match(terms, flags, narrow);
    return flags;
}
