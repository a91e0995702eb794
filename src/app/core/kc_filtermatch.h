#pragma once

#include "kc_filterquery.h"
#include "kc_filterwords.h"

#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

// The terms of a filter prepared for the folded values of a record (the ten
// values, each closed by the byte kFilterValueEnd, as the filter's index
// keeps them; a record with umlauts has ten more, its values spelled out
// (foldSpelledOut), empty where the same: a word found in either form, and a
// column whose value is the text in either, match). What a row needs to match does not grow with repetition: a
// word given twice, or within another word of the text, is looked for once,
// and many words are looked for in one pass over a record.
class FilterMatcher
{
public:
    // longestRecord: the most bytes any record's folded values take; no
    // record holds a longer word, nor more different words than bytes.
    // sample: folded values of some records, to tell rare words from common
    // ones.
    FilterMatcher(const FilterTerms &terms, size_t longestRecord, std::string_view sample = {});

    // No record can match: matching is not worth a pass.
    bool findsNothing() const { return m_nothing; }
    // The word that every match holds and the sample holds least often (the
    // longest of those), to find candidates by; empty when the terms hold
    // none.
    std::string_view leadWord() const { return m_include.empty() ? std::string_view() : m_include.front(); }

    // The memory of one thread's passes.
    using Scratch = std::vector<quint32>;
    // Whether a record with these folded values matches; holdsLead tells
    // that it is known to hold leadWord().
    bool matches(std::string_view values, Scratch &scratch, bool holdsLead = false) const;

private:
    struct Value
    {
        int column;
        std::string_view text;
        std::optional<int> year;  // a year of four digits in a date column
    };

    // The values a column must not have: one look-up each however many.
    struct Excluded
    {
        int column;
        std::unordered_set<std::string_view> texts;
        std::unordered_set<int> years;
    };

    bool valueMatches(const Value &value, std::string_view values) const;
    bool excludedByValue(std::string_view values) const;

    bool m_nothing = false;
    std::vector<std::string_view> m_include;  // the rarest first
    std::vector<std::string_view> m_exclude;
    std::vector<Value> m_values;  // included
    std::vector<Excluded> m_excludedValues;
    // Past a few words, one pass over a record finds them all. Made when a
    // record first gets that far: where no record holds the lead word, the
    // tables of thousands of words would be made for nothing.
    void makeFinders() const;
    mutable std::once_flag m_findersMade;
    mutable std::optional<AllWordsFinder> m_allIncluded;
    mutable std::optional<AllWordsFinder> m_anyExcluded;
};

// Closes each folded value; no UTF-8 text holds this byte, nor any word.
inline constexpr char kFilterValueEnd = '\xFF';
