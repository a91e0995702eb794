#include "kc_cansort.h"

#include "kc_canlist.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <memory>

namespace {

// Sorting a million texts by comparing them one unit at a time touches each
// text again and again, scattered over hundreds of megabytes. Instead every
// text gets an integer key of its first units, built in one pass: comparing
// keys agrees with compareCanText wherever the keys differ, and the texts
// themselves are read again only where the keys are equal.
//
// The key stores a unit not as its 16-bit code but as its rank among the
// folded units that occur in the column (a German list needs a few dozen), so
// that 128 bits hold 16 to 20 units: most values whole. Rank 0 marks the end
// of a shorter text, which thus comes first, as in compareCanText.
constexpr qsizetype kMaxKeyUnits = 20;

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
    explicit KeyMaker(const std::vector<QStringView> &texts)
        : m_rank(std::make_unique<quint16[]>(kUnits))
    {
        auto seen = std::make_unique<std::bitset<kUnits>>();
        for (QStringView text : texts)
            for (qsizetype i = 0, n = std::min(text.size(), kMaxKeyUnits); i < n; ++i)
                seen->set(foldCanUnit(text[i].unicode()));
        // Folding leaves no unit a-z, so the ranks fit in 16 bits.
        quint16 ranks = 0;
        for (size_t u = 0; u < kUnits; ++u)
            if (seen->test(u))
                m_rank[u] = ++ranks;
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
    static constexpr size_t kUnits = 0x10000;

    quint64 word(QStringView text, qsizetype from) const
    {
        quint64 w = 0;
        for (qsizetype i = from; i < from + m_unitsPerWord; ++i)
            w = (w << m_bits) | (i < text.size() ? m_rank[foldCanUnit(text[i].unicode())] : quint16(0));
        return w;
    }

    std::unique_ptr<quint16[]> m_rank;  // folded unit -> 1-based rank
    int m_bits = 0;
    qsizetype m_unitsPerWord = 0;
};

} // namespace

std::vector<quint32> orderByCanText(const std::vector<QStringView> &texts)
{
    const KeyMaker maker(texts);
    const qsizetype keyUnits = maker.keyUnits();
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        keys.push_back(maker.make(texts[i], quint32(i)));

    std::sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // Equal keys: both texts share their first keyUnits units, so only
        // texts longer than that can still differ.
        if (!a.whole || !b.whole) {
            const int c = compareCanText(texts[a.number].sliced(keyUnits), texts[b.number].sliced(keyUnits));
            if (c != 0)
                return c < 0;
        }
        return a.number < b.number;
    });

    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const Key &key : keys)
        order.push_back(key.number);
    return order;
}
