#pragma once

#include "kc_filterindex.h"
#include "kc_filterquery.h"

#include <QString>

#include <memory>
#include <vector>

// The quick filter of a list: its text and which records match it. The
// folded values are made on the first filter and kept until the records
// change; a text that only narrows the previous one (a word typed longer, a
// word added) searches the previous result instead of the whole list. The
// text's conditions are those of kc_filterquery.h.
class CanFilter
{
public:
    CanFilter() = default;
    // A copy has the folded values of its own, so that it filters the same
    // list without folding it again and an edit in one reaches not the other.
    CanFilter(const CanFilter &other);
    CanFilter &operator=(const CanFilter &other);
    CanFilter(CanFilter &&) noexcept = default;
    CanFilter &operator=(CanFilter &&) noexcept = default;
    ~CanFilter() = default;

    const QString &text() const { return m_text; }
    // False when the text has no conditions: every record matches.
    bool isActive() const { return !m_terms.empty(); }
    // Per record of the list, whether it matches the conditions on the
    // list's values; empty when there are none.
    const std::vector<quint8> &flags() const { return m_flags; }
    // The conditions on the columns of the marks, which the marks decide.
    FilterTerms markTerms() const;

    // False until a filter of the list folded its values, which takes a
    // moment on a large list.
    bool isFolded() const { return m_index != nullptr; }

    // Takes the text and matches the records against it.
    void setText(const QString &text, const CanList &list);
    // The list got other records: matches all of them again.
    void recordsChanged(const CanList &list);
    // A record's values changed in place. Its flag stays as it is until the
    // text changes, so that an edited row does not vanish under the cursor.
    void recordEdited(const CanList &list, quint32 record);

private:
    // The flags for the terms; narrow looks only at the records that match
    // now. Builds the folded values when there are none.
    std::vector<quint8> matching(const CanList &list, const FilterTerms &terms, bool narrow);

    QString m_text;
    FilterTerms m_terms;
    std::vector<quint8> m_flags;
    std::unique_ptr<FilterIndex> m_index;  // made on the first filter
};
