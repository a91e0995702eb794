#include "kc_filtermatch.h"

#include "kc_columns.h"
#include "kc_sortvalue.h"

#include <algorithm>
#include <array>

namespace {

// Up to this many words, looking for each in turn (memchr for its first
// byte, then a compare) beats a pass of the automaton over the record.
constexpr size_t kFewWords = 16;

// Of a text of many words only so many are counted in the sample: the
// rarest of them is rare enough.
constexpr size_t kMostWordsCounted = 64;

// A value of a date column is at most this long (the list's field is 12
// characters wide); longer ones are no date.
constexpr size_t kLongestDate = 32;

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<int> yearOf(int column, std::string_view text)
{
    if ((column != ColBestBefore && column != ColAcquired) || text.size() != 4
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(text));
}

// The folded value of a column among a record's folded values.
std::string_view valueOf(std::string_view values, int column)
{
    size_t start = 0;
    for (int c = 0; c < column; ++c) {
        const size_t end = values.find(kFilterValueEnd, start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    const size_t end = values.find(kFilterValueEnd, start);
    return values.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The column's folded value without blanks at its ends, and spelled out
// where that differs (else empty).
std::pair<std::string_view, std::string_view> columnValue(std::string_view values, int column)
{
    return {trimBlanks(valueOf(values, column)), trimBlanks(valueOf(values, column + ColumnCount))};
}

// The date of a folded value by the rule of the value sort; folding leaves
// the digits and dots of a date as they were.
std::optional<quint32> foldedDate(std::string_view value)
{
    if (value.size() > kLongestDate)
        return std::nullopt;
    std::array<char16_t, kLongestDate> units{};
    for (size_t i = 0; i < value.size(); ++i) {
        if (quint8(value[i]) >= 0x80)
            return std::nullopt;
        units[i] = char16_t(value[i]);
    }
    return dateValue(QStringView(units.data(), qsizetype(value.size())));
}

size_t occurrences(std::string_view text, std::string_view word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

bool holdsAll(std::string_view values, const std::vector<std::string_view> &words, size_t from)
{
    return std::all_of(words.begin() + qsizetype(from), words.end(),
                       [&](std::string_view word) { return values.find(word) != std::string_view::npos; });
}

bool holdsAny(std::string_view values, const std::vector<std::string_view> &words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return values.find(word) != std::string_view::npos; });
}

}  // namespace

FilterMatcher::FilterMatcher(const FilterTerms &terms, size_t longestRecord, std::string_view sample)
{
    std::vector<std::string_view> include;
    std::vector<std::string_view> exclude;
    for (const FilterTerm &term : terms) {
        const std::string_view text = view(term.text);
        if (term.column >= 0 && term.exclude) {
            auto excluded = std::find_if(m_excludedValues.begin(), m_excludedValues.end(),
                                         [&](const Excluded &e) { return e.column == term.column; });
            if (excluded == m_excludedValues.end())
                excluded = m_excludedValues.insert(m_excludedValues.end(), Excluded{term.column, {}, {}});
            const std::string_view value = trimBlanks(text);
            excluded->texts.insert(value);
            if (const std::optional<int> year = yearOf(term.column, value))
                excluded->years.insert(*year);
        } else if (term.column >= 0) {
            const std::string_view value = trimBlanks(text);
            m_values.push_back({term.column, value, yearOf(term.column, value)});
        } else if (text.size() > longestRecord) {
            // No record holds it: it excludes none, and no record has it.
            m_nothing = m_nothing || !term.exclude;
        } else {
            (term.exclude ? exclude : include).push_back(text);
        }
    }
    if (m_nothing)
        return;
    m_include = reducedWords(include, WordsKept::Outermost);
    m_exclude = reducedWords(exclude, WordsKept::Innermost);
    // No word of the text holds another now, so no two end at the same byte
    // of a record: a record holds at most as many of them as it has bytes.
    if (m_include.size() > longestRecord) {
        m_nothing = true;
        return;
    }
    // The lead word is searched through every record and the others only
    // where it was found; each record is given up at the first word it
    // lacks. So the rarest go first: the longest, and among the longest
    // those the sample holds least often.
    std::stable_sort(m_include.begin(), m_include.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    if (!sample.empty() && m_include.size() > 1) {
        const size_t counted = std::min(m_include.size(), kMostWordsCounted);
        std::vector<std::pair<size_t, std::string_view>> byCount;
        for (size_t i = 0; i < counted; ++i)
            byCount.emplace_back(occurrences(sample, m_include[i]), m_include[i]);
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < counted; ++i)
            m_include[i] = byCount[i].second;
    }
}

void FilterMatcher::makeFinders() const
{
    if (m_include.size() > kFewWords)
        m_allIncluded.emplace(m_include);
    if (m_exclude.size() > kFewWords)
        m_anyExcluded.emplace(m_exclude);
}

bool FilterMatcher::valueMatches(const Value &value, std::string_view values) const
{
    const auto [own, spelled] = columnValue(values, value.column);
    if (own == value.text || (!spelled.empty() && spelled == value.text))
        return true;
    if (!value.year)
        return false;
    const std::optional<quint32> date = foldedDate(own);
    return date && int(*date / 10000) == *value.year;
}

bool FilterMatcher::excludedByValue(std::string_view values) const
{
    for (const Excluded &excluded : m_excludedValues) {
        const auto [own, spelled] = columnValue(values, excluded.column);
        if (excluded.texts.contains(own) || (!spelled.empty() && excluded.texts.contains(spelled)))
            return true;
        if (!excluded.years.empty()) {
            const std::optional<quint32> date = foldedDate(own);
            if (date && excluded.years.contains(int(*date / 10000)))
                return true;
        }
    }
    return false;
}

bool FilterMatcher::matches(std::string_view values, Scratch &scratch, bool holdsLead) const
{
    if (m_nothing)
        return false;
    // A value equals at most one text and lies in at most one year: a record
    // fails by the third condition on a column, however many are typed.
    for (const Value &value : m_values) {
        if (!valueMatches(value, values))
            return false;
    }
    if (excludedByValue(values))
        return false;
    if (m_include.size() > kFewWords || m_exclude.size() > kFewWords)
        std::call_once(m_findersMade, [this] { makeFinders(); });
    if (m_allIncluded ? !m_allIncluded->allIn(values, scratch) : !holdsAll(values, m_include, holdsLead ? 1 : 0))
        return false;
    return m_anyExcluded ? !m_anyExcluded->anyIn(values) : !holdsAny(values, m_exclude);
}
