#include "kc_sort.h"

#include "kc_canlist.h"
#include "kc_sortprefixkey.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace {

// Every text gets a prefix key of its first units: comparing keys agrees
// with compareCanText wherever the keys differ.
//
// The key stores a unit not as its 16-bit code but as its rank among the
// folded units that occur in the column (a German list needs a few dozen), so
// that 128 bits hold 16 to 20 units: most values whole. Rank 0 marks the end
// of a shorter text, which thus comes first, as in compareCanText.
constexpr qsizetype kMaxKeyUnits = 20;

// A number per UTF-16 unit, zero until set. A column's texts use a few
// blocks of 256 units, so only those blocks are ever made: a table of every
// unit would cost more to clear than sorting a short list.
class UnitTable
{
public:
    quint16 &operator[](char16_t unit)
    {
        std::unique_ptr<quint16[]> &block = m_blocks[unit >> 8];
        if (!block)
            block = std::make_unique<quint16[]>(256);
        return block[unit & 0xFF];
    }
    // Only for units set before.
    quint16 at(char16_t unit) const { return m_blocks[unit >> 8][unit & 0xFF]; }

private:
    std::array<std::unique_ptr<quint16[]>, 256> m_blocks;
};

class KeyMaker
{
public:
    // units: the different units among the first kMaxKeyUnits of the texts;
    // table: marks them, and takes their ranks.
    KeyMaker(const std::vector<char16_t> &units, UnitTable &table) : m_rank(table)
    {
        // The ranks go to the folded units; each unit takes the rank of its
        // folded form, so that the key needs no folding of its own.
        std::vector<char16_t> folded;
        folded.reserve(units.size());
        for (const char16_t u : units)
            folded.push_back(foldCanUnit(u));
        std::sort(folded.begin(), folded.end());
        folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
        for (const char16_t u : units)
            m_rank[u] = quint16(std::lower_bound(folded.begin(), folded.end(), foldCanUnit(u)) - folded.begin() + 1);
        // Folding leaves no unit a-z, so the ranks fit in 16 bits.
        const auto ranks = quint16(folded.size());
        // Units past kMaxKeyUnits have no rank, so they must stay out of the key.
        m_bits = std::bit_width(ranks);
        m_unitsPerWord = m_bits == 0 ? 0 : std::min<qsizetype>(64 / m_bits, kMaxKeyUnits / 2);
    }

    qsizetype keyUnits() const { return 2 * m_unitsPerWord; }

    PrefixKey make(QStringView text, quint32 number) const
    {
        return {word(text, 0), word(text, m_unitsPerWord), number, text.size() <= keyUnits()};
    }

private:
    quint64 word(QStringView text, qsizetype from) const
    {
        const qsizetype to = std::clamp(text.size(), from, from + m_unitsPerWord);
        if (to == from)
            return 0;
        const char16_t *units = text.utf16();
        quint64 w = 0;
        for (qsizetype i = from; i < to; ++i)
            w = (w << m_bits) | m_rank.at(units[i]);
        // After the end of the text: rank 0.
        return w << ((from + m_unitsPerWord - to) * m_bits);
    }

    UnitTable &m_rank;  // unit -> 1-based rank of its folded form
    int m_bits = 0;
    qsizetype m_unitsPerWord = 0;
};

}  // namespace

std::vector<quint32> orderByCanText(quint32 count, const std::function<QStringView(quint32)> &textOf, bool descending,
                                    std::vector<bool> *newText)
{
    // One pass over the texts to learn which units they begin with, one to
    // make the keys: each pass reads every text once, from far memory.
    std::vector<QStringView> texts(count);
    UnitTable table;
    std::vector<char16_t> different;
    for (quint32 i = 0; i < count; ++i) {
        const QStringView text = texts[i] = textOf(i);
        const char16_t *units = text.utf16();
        for (qsizetype u = 0, n = std::min(text.size(), kMaxKeyUnits); u < n; ++u) {
            quint16 &seen = table[units[u]];
            if (!seen) {
                seen = 1;
                different.push_back(units[u]);
            }
        }
    }
    const KeyMaker maker(different, table);
    std::vector<PrefixKey> keys;
    keys.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        PrefixKey key = maker.make(texts[i], i);
        // Complemented keys sort in the reverse order, the end of a shorter
        // text included; the numbers stay as they are, so ties keep theirs.
        if (descending) {
            key.high = ~key.high;
            key.low = ~key.low;
        }
        keys.push_back(key);
    }

    const qsizetype keyUnits = maker.keyUnits();
    // Equal keys: both texts share their first keyUnits units, and the rest
    // decides.
    const auto rest = [&](const PrefixKey &a, const PrefixKey &b) {
        const int c = compareCanText(texts[a.number].sliced(keyUnits), texts[b.number].sliced(keyUnits));
        return descending ? -c : c;
    };
    const auto compare = [&](const PrefixKey &a, const PrefixKey &b) { return comparePrefixKeys(a, b, rest); };
    sortPrefixKeys(keys, compare);

    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const PrefixKey &key : keys)
        order.push_back(key.number);
    if (newText) {
        newText->assign(keys.size(), false);
        for (size_t i = 0; i < keys.size(); ++i)
            (*newText)[i] = i == 0 || compare(keys[i - 1], keys[i]) != 0;
    }
    return order;
}
