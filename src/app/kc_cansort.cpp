#include "kc_cansort.h"

#include "kc_canlist.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace {

// Sorting a million texts by comparing them one unit at a time touches each
// text again and again, scattered over hundreds of megabytes. Instead every
// text gets an integer key of its first units: comparing keys agrees with
// compareCanText wherever the keys differ, and the texts themselves are read
// again only where the keys are equal.
//
// The key stores a unit not as its 16-bit code but as its rank among the
// folded units that occur in the column (a German list needs a few dozen), so
// that 128 bits hold 16 to 20 units: most values whole. Rank 0 marks the end
// of a shorter text, which thus comes first, as in compareCanText.
constexpr qsizetype kMaxKeyUnits = 20;
constexpr size_t kUnits = 0x10000;

struct Key
{
    quint64 high;
    quint64 low;
    quint32 number;
    bool whole;  // the key holds the whole text
};

class KeyMaker
{
public:
    // seen: which units occur among the first kMaxKeyUnits of the texts.
    explicit KeyMaker(const bool *seen)
        : m_rank(std::make_unique<quint16[]>(kUnits))
    {
        // The ranks go to the folded units; each unit then takes the rank of
        // its folded form, so that the key needs no folding of its own.
        for (size_t u = 0; u < kUnits; ++u)
            if (seen[u])
                m_rank[foldCanUnit(char16_t(u))] = 1;
        // Folding leaves no unit a-z, so the ranks fit in 16 bits.
        quint16 ranks = 0;
        for (size_t u = 0; u < kUnits; ++u)
            if (m_rank[u])
                m_rank[u] = ++ranks;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            m_rank[c] = m_rank[foldCanUnit(c)];
        // Units past kMaxKeyUnits have no rank, so they must stay out of the key.
        m_bits = std::bit_width(ranks);
        m_unitsPerWord = m_bits == 0 ? 0 : std::min<qsizetype>(64 / m_bits, kMaxKeyUnits / 2);
    }

    qsizetype keyUnits() const { return 2 * m_unitsPerWord; }

    Key make(QStringView text, quint32 number) const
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
            w = (w << m_bits) | m_rank[units[i]];
        // After the end of the text: rank 0.
        return w << ((from + m_unitsPerWord - to) * m_bits);
    }

    std::unique_ptr<quint16[]> m_rank;  // unit -> 1-based rank of its folded form
    int m_bits = 0;
    qsizetype m_unitsPerWord = 0;
};

// Sorts keys by distributing them into 256 buckets by the first eight bits in
// which they differ, then each bucket the same way, down to buckets small
// enough for std::sort or of one key value. Only the bits that differ count:
// a column where every value starts with "Brauerei " would otherwise land in
// one bucket. Distribution keeps the order within a bucket, and the keys come
// in number order, so equal keys stay in number order.
template <typename Less>
void sortKeys(Key *first, Key *last, Key *scratch, const Less &before)
{
    constexpr qsizetype kSmall = 64;
    if (last - first <= kSmall) {
        if (!std::is_sorted(first, last, before))
            std::sort(first, last, before);
        return;
    }
    quint64 differHigh = 0;
    quint64 differLow = 0;
    for (const Key *k = first; k != last; ++k) {
        differHigh |= k->high ^ first->high;
        differLow |= k->low ^ first->low;
    }
    if (differHigh == 0 && differLow == 0) {
        // One key value (a country, a storage place): in number order
        // already, unless texts longer than the key differ after it.
        if (!std::is_sorted(first, last, before))
            std::sort(first, last, before);
        return;
    }
    const bool byHigh = differHigh != 0;
    const int shift = std::max(0, int(std::bit_width(byHigh ? differHigh : differLow)) - 8);
    const auto digit = [byHigh, shift](const Key &key) { return size_t(((byHigh ? key.high : key.low) >> shift) & 0xFF); };

    std::array<qsizetype, 257> start{};
    for (const Key *k = first; k != last; ++k)
        ++start[digit(*k) + 1];
    for (size_t d = 1; d < start.size(); ++d)
        start[d] += start[d - 1];
    std::array<qsizetype, 256> next;
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (const Key *k = first; k != last; ++k)
        scratch[next[digit(*k)]++] = *k;
    std::copy(scratch, scratch + (last - first), first);
    for (size_t d = 0; d < 256; ++d)
        if (start[d + 1] - start[d] > 1)
            sortKeys(first + start[d], first + start[d + 1], scratch + start[d], before);
}

} // namespace

std::vector<quint32> orderByCanText(quint32 count, const std::function<QStringView(quint32)> &textOf)
{
    // One pass over the texts to learn which units they begin with, one to
    // make the keys. The texts are asked for again rather than kept: a view
    // per text would cost more memory than its key.
    const auto seen = std::make_unique<bool[]>(kUnits);
    for (quint32 i = 0; i < count; ++i) {
        const QStringView text = textOf(i);
        const char16_t *units = text.utf16();
        for (qsizetype u = 0, n = std::min(text.size(), kMaxKeyUnits); u < n; ++u)
            seen[units[u]] = true;
    }
    const KeyMaker maker(seen.get());
    std::vector<Key> keys;
    keys.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        keys.push_back(maker.make(textOf(i), i));

    const qsizetype keyUnits = maker.keyUnits();
    const auto before = [&](const Key &a, const Key &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // Equal keys: both texts share their first keyUnits units, so only
        // texts longer than that can still differ.
        if (!a.whole || !b.whole) {
            const int c = compareCanText(textOf(a.number).sliced(keyUnits), textOf(b.number).sliced(keyUnits));
            if (c != 0)
                return c < 0;
        }
        return a.number < b.number;
    };
    std::vector<Key> scratch(keys.size());
    sortKeys(keys.data(), keys.data() + keys.size(), scratch.data(), before);
    scratch = {};  // not held on top of the order below

    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const Key &key : keys)
        order.push_back(key.number);
    return order;
}
