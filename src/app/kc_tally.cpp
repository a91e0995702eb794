/*
 * Counts how often each text occurs and folds the counts by a collator. add looks a text up in a
 * hash index: a new text gets the next index with a count of 1; a text seen before gets its count
 * raised and keeps the smallest row. foldTally merges texts that collate equal into groups, each
 * named by its earliest-row text. It also maps every text to its group. rankByCount orders the
 * groups by falling count.
 */
#include "kc_tally.h"

#include <algorithm>
#include <numeric>

size_t TextTally::ViewHash::operator()(QStringView s) const noexcept
{
    // Each UTF-16 code unit is XORed in and the value is then multiplied, so equal texts hash
    // equal wherever they are stored.
    quint64 h = 14695981039346656037ull;
    for (const QChar c : s)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return size_t(h);
}

qsizetype TextTally::add(QStringView text, qsizetype row)
{
    // The index a new text gets is the tally's size before the insert. Example: "a" at row 5 gets
    // 0 and "b" gets 1; "a" again at row 2 returns 0 with count 2 and firstRow 2.
    const auto [it, added] = m_index.try_emplace(text, qsizetype(m_texts.size()));
    if (added) {
        m_texts.push_back({text, 1, row});
    } else {
        Text &known = m_texts[size_t(it->second)];
        ++known.count;
        known.firstRow = std::min(known.firstRow, row);
    }
    return it->second;
}

FoldedTally foldTally(const TextTally &tally, const QCollator &collator)
{
    // Texts that collate equal end up side by side, the one of the earliest
    // row in front, and it names the group.
    const std::vector<TextTally::Text> &texts = tally.texts();
    std::vector<size_t> byName(texts.size());
    std::iota(byName.begin(), byName.end(), size_t(0));
    // Ties between equal-collating texts fall to the earlier first row.
    std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) {
        const int c = collator.compare(texts[a].text, texts[b].text);
        return c != 0 ? c < 0 : texts[a].firstRow < texts[b].firstRow;
    });
    FoldedTally folded;
    folded.groupOfText.resize(texts.size());
    for (const size_t t : byName) {
        // A new group starts only when the text differs from the last group's name. Example, with
        // a collator that ignores case: "bier" (row 1, count 1) and "Bier" (row 3, count 2) form
        // one group named "bier" with count 3.
        if (folded.groups.empty() || collator.compare(folded.groups.back().name, texts[t].text) != 0)
            folded.groups.push_back({texts[t].text, 0, texts[t].firstRow});
        folded.groups.back().count += texts[t].count;
        // groupOfText is indexed like tally.texts(), not in the sorted order.
        folded.groupOfText[t] = folded.groups.size() - 1;
    }
    return folded;
}

std::vector<size_t> rankByCount(const std::vector<TallyGroup> &groups, const QCollator &collator)
{
    // Names of different groups never collate equal, so the order is total,
    // whatever the counts.
    std::vector<size_t> ranked(groups.size());
    std::iota(ranked.begin(), ranked.end(), size_t(0));
    std::sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
        if (groups[a].count != groups[b].count)
            return groups[a].count > groups[b].count;
        // Groups with equal counts are ordered by name.
        return collator.compare(groups[a].name, groups[b].name) < 0;
    });
    return ranked;
}
