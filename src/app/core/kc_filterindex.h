#pragma once

#include "kc_canlist.h"
#include "kc_filterquery.h"

#include <QHash>

#include <string>
#include <vector>

class FilterMatcher;

// The folded values of every record of a list, made once for the quick
// filter, so that typing searches bytes instead of folding a million records
// for each key. The records lie in parts (searched in two halves at once),
// each value closed by a byte that UTF-8 never holds, so that no word is
// found across two values.
class FilterIndex
{
public:
    // Folds the ten values of every record of the list.
    explicit FilterIndex(const CanList &list);

    // Folds the record's values again, after a caption was edited in place.
    void update(const CanList &list, quint32 record);

    // Sets the flag of each record (one per record of the list) to whether
    // it matches the terms (at least one). When narrow, only the records
    // whose flag is set are looked at; the others stay unset.
    void match(const FilterTerms &terms, std::vector<quint8> &flags, bool narrow) const;

private:
    struct Part
    {
        quint32 first = 0;          // the part's first record
        std::string text;           // the folded values of its records
        std::vector<quint32> ends;  // per record of the part: where its values end in text
        size_t longest = 0;         // the most bytes of one record
    };

    static std::vector<Part> fold(const CanList &list, quint32 first, quint32 end);
    static void matchPart(const Part &part, const FilterMatcher &matcher, quint8 *flags, bool narrow);

    std::vector<Part> m_parts;
    QHash<quint32, std::string> m_changed;  // record -> folded values since an edit
};
