/*
 * Counts how often each exact text of a column occurs, then folds texts that collate equal into
 * groups and ranks those groups. TextTally keeps its texts in the order they were first added and
 * finds them through a slot table of hashes and text numbers. The table is probed linearly and
 * doubled by grow() once it is more than half full. merge() replays another tally's texts through
 * the same addCount path. foldTally sorts the distinct texts by collation and then by first row,
 * so each group is named after its earliest text, and rankByCount orders the groups by count with
 * the name breaking ties.
 */
#include "kc_statisticstally.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Mixes the text's units four at a time.
quint32 hashText(TextView s)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(s.size());
    forEachUnitWord(s, [&h](quint64 word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    });
    // Only the low 32 bits are kept; the shift by 32 in each step has already folded the high half
    // into them.
    return quint32(h);
}

}  // namespace

qsizetype TextTally::addCount(TextView text, qsizetype count, qsizetype firstRow)
{
    // The table is made on the first add: 64 empty slots, a power of two, so that hash & mask
    // picks a slot.
    if (m_slots.empty())
        m_slots.assign(64, Slot{0, -1});
    const quint32 hash = hashText(text);
    const size_t mask = m_slots.size() - 1;
    // The loop always ends: grow() keeps the table at most half full, so an empty slot is always
    // reached. For example, with 64 slots a hash of 130 starts at slot 2 and steps to 3, 4, and so
    // on, wrapping from 63 to 0.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.text < 0) {
            slot = {hash, qint32(m_texts.size())};
            m_texts.push_back({text, count, firstRow});
            // The 33rd text in 64 slots (66 > 64) doubles the table to 128 slots.
            if (m_texts.size() * 2 > m_slots.size())
                grow();
            return qsizetype(m_texts.size() - 1);
        }
        if (slot.hash == hash && m_texts[size_t(slot.text)].text == text) {
            Text &known = m_texts[size_t(slot.text)];
            known.count += count;
            // Keeping the smallest row makes firstRow independent of the order in which rows and
            // merges arrive.
            known.firstRow = std::min(known.firstRow, firstRow);
            return slot.text;
        }
    }
}

void TextTally::grow()
{
    // Slots keep their full hash, so rehashing needs no text, and text numbers stay the same, so
    // numbers returned by earlier adds remain valid.
    std::vector<Slot> slots(m_slots.size() * 2, Slot{0, -1});
    const size_t mask = slots.size() - 1;
    for (const Slot &slot : m_slots) {
        if (slot.text < 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots[i].text >= 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots.swap(slots);
}

void TextTally::merge(const TextTally &other)
{
    // The other tally's text numbers are not carried over: the same text may get a different
    // number here.
    for (const Text &text : other.m_texts)
        addCount(text.text, text.count, text.firstRow);
}

FoldedTally foldTally(const TextTally &tally, const GermanCollator &collator)
{
    // Texts that collate equal end up side by side, the one of the earliest
    // row in front, and it names the group. A column has few different
    // texts: each is converted once for the collator.
    const std::vector<TextTally::Text> &texts = tally.texts();
    std::vector<QString> names;
    names.reserve(texts.size());
    for (const TextTally::Text &text : texts)
        names.push_back(text.text.toString());
    std::vector<size_t> byName(texts.size());
    std::iota(byName.begin(), byName.end(), size_t(0));
    std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) {
        const int c = collator.compare(names[a], names[b]);
        return c != 0 ? c < 0 : texts[a].firstRow < texts[b].firstRow;
    });
    FoldedTally folded;
    folded.groupOfText.resize(texts.size());
    for (const size_t t : byName) {
        // The sort has placed equal texts together, so comparing with the last group alone is
        // enough, and a closed group never reopens.
        if (folded.groups.empty() || collator.compare(folded.groups.back().name, names[t]) != 0)
            folded.groups.push_back({names[t], 0});
        folded.groups.back().count += texts[t].count;
        // Indexed by the text's number in the tally, not by its place in the sorted order.
        folded.groupOfText[t] = folded.groups.size() - 1;
    }
    return folded;
}

std::vector<size_t> rankByCount(const std::vector<TallyGroup> &groups, const GermanCollator &collator)
{
    // Names of different groups never collate equal, so the order is total,
    // whatever the counts.
    std::vector<size_t> ranked(groups.size());
    std::iota(ranked.begin(), ranked.end(), size_t(0));
    std::sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
        if (groups[a].count != groups[b].count)
            return groups[a].count > groups[b].count;
        return collator.compare(groups[a].name, groups[b].name) < 0;
    });
    return ranked;
}
