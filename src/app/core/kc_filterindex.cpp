#include "kc_filterindex.h"

#include "kc_filterfold.h"
#include "kc_filtermatch.h"
#include "kc_twohalves.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The records lie in parts of this many at most, each folded into a text of
// its own: no text is copied to grow beyond a few megabytes, which keeps the
// peak memory of a million records close to what the folded values need.
constexpr size_t kPartRecords = 1 << 16;
// And a part ends early on this size, so that offsets within a part stay
// 32-bit whatever the captions edited into it.
constexpr size_t kPartBytes = size_t(1) << 28;

// A few hundred records tell the common words of a filter from the rare ones.
constexpr size_t kSampleBytes = size_t(1) << 16;

// The ten values folded; then, for a record with umlauts, the ten again
// spelled out, each left empty where it is the same (kc_filtermatch.h).
void appendValues(std::string &out, const CanList::RecordCells &cells)
{
    quint32 spelled = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        if (appendFolded(out, cells[c]))
            spelled |= quint32(1) << c;
        out.push_back(kFilterValueEnd);
    }
    if (spelled == 0)
        return;
    for (size_t c = 0; c < cells.size(); ++c) {
        if ((spelled & (quint32(1) << c)) != 0)
            appendFoldedSpelledOut(out, cells[c]);
        out.push_back(kFilterValueEnd);
    }
}

}  // namespace

FilterIndex::FilterIndex(const CanList &list)
{
    auto [first, second] = inTwoHalves(size_t(list.recordCount()),
                                       [&](size_t from, size_t to) { return fold(list, quint32(from), quint32(to)); });
    m_parts = std::move(first);
    std::move(second.begin(), second.end(), std::back_inserter(m_parts));
}

std::vector<FilterIndex::Part> FilterIndex::fold(const CanList &list, quint32 first, quint32 end)
{
    std::vector<Part> parts;
    for (quint32 record = first; record < end; ++record) {
        if (parts.empty() || parts.back().ends.size() == kPartRecords || parts.back().text.size() >= kPartBytes) {
            // The text grew by doubling: up to half of it would stay unused.
            if (!parts.empty())
                parts.back().text.shrink_to_fit();
            parts.emplace_back().first = record;
            parts.back().ends.reserve(std::min(kPartRecords, size_t(end - record)));
        }
        Part &part = parts.back();
        const size_t begin = part.text.size();
        appendValues(part.text, list.recordCells(record));
        part.ends.push_back(quint32(part.text.size()));
        part.longest = std::max(part.longest, part.text.size() - begin);
    }
    if (!parts.empty())
        parts.back().text.shrink_to_fit();
    return parts;
}

void FilterIndex::update(const CanList &list, quint32 record)
{
    std::string values;
    appendValues(values, list.recordCells(record));
    m_changed.insert(record, std::move(values));
}

void FilterIndex::match(const FilterTerms &terms, std::vector<quint8> &flags, bool narrow) const
{
    size_t longest = 0;
    for (const Part &part : m_parts)
        longest = std::max(longest, part.longest);
    for (const std::string &values : m_changed)
        longest = std::max(longest, values.size());
    const std::string_view sample =
        m_parts.empty() ? std::string_view() : std::string_view(m_parts.front().text).substr(0, kSampleBytes);
    const FilterMatcher matcher(terms, longest, sample);
    // Changed records are judged by their new values; the parts still hold
    // the old ones, so their verdict is put over the parts' afterwards.
    std::vector<std::pair<quint32, quint8>> changed;
    changed.reserve(size_t(m_changed.size()));
    FilterMatcher::Scratch scratch;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const bool look = !narrow || flags[it.key()];
        changed.emplace_back(it.key(), quint8(look && matcher.matches(it.value(), scratch)));
    }
    // Each part is large enough for a thread of its own.
    inTwoHalves(
        m_parts.size(),
        [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                matchPart(m_parts[i], matcher, flags.data() + m_parts[i].first, narrow);
        },
        2);
    for (const auto &[record, flag] : changed)
        flags[record] = flag;
}

void FilterIndex::matchPart(const Part &part, const FilterMatcher &matcher, quint8 *flags, bool narrow)
{
    const std::string_view text(part.text);
    const auto values = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : part.ends[i - 1];
        return text.substr(begin, part.ends[i] - begin);
    };
    const size_t count = part.ends.size();
    FilterMatcher::Scratch scratch;
    if (matcher.findsNothing()) {
        std::fill(flags, flags + count, quint8(0));
        return;
    }
    if (narrow) {
        for (size_t i = 0; i < count; ++i) {
            if (flags[i])
                flags[i] = quint8(matcher.matches(values(i), scratch));
        }
        return;
    }
    const std::string_view lead = matcher.leadWord();
    if (lead.empty()) {
        for (size_t i = 0; i < count; ++i)
            flags[i] = quint8(matcher.matches(values(i), scratch));
        return;
    }
    // The lead word is searched through the whole text, the rest only in the
    // records where it was found. A plain search (memchr for the first byte,
    // then a compare) beats skip tables on these short words and values.
    std::fill(flags, flags + count, quint8(0));
    size_t i = 0;
    for (size_t at = text.find(lead, 0); at != std::string_view::npos; at = text.find(lead, part.ends[i])) {
        i = size_t(std::upper_bound(part.ends.begin() + qsizetype(i), part.ends.end(), at) - part.ends.begin());
        flags[i] = quint8(matcher.matches(values(i), scratch, true));
    }
}
