#include "kc_sort.h"

#include "kc_canlist.h"
#include "kc_sortprefixkey.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

namespace {

// Every text gets a prefix key of its first units: comparing keys agrees
// with compareCanText wherever the keys differ.
//
// The key stores a unit not as its 16-bit code but as its rank among the
// folded units that occur in the column (a German list needs a few dozen), so
// that 96 bits hold 13 to 20 units: most values whole. Rank 0 marks the end
// of a shorter text, which thus comes first, as in compareCanText.
constexpr qsizetype kMaxHighUnits = 13;
constexpr qsizetype kMaxLowUnits = 7;
constexpr qsizetype kMaxKeyUnits = kMaxHighUnits + kMaxLowUnits;
constexpr size_t kBytes = 0x100;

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

// The different units among the first kMaxKeyUnits of the texts, in either
// form: bytes of the 8-bit code page are gathered as bytes and count with
// their units.
class UnitsSeen
{
public:
    // A German list's column begins with a few dozen: room made once.
    UnitsSeen() { m_different.reserve(kBytes); }

    void add(TextView text)
    {
        const qsizetype n = std::min(text.size(), kMaxKeyUnits);
        if (text.isAnsi()) {
            const auto *bytes = reinterpret_cast<const uchar *>(text.ansiBytes().data());
            for (qsizetype i = 0; i < n; ++i)
                m_bytes[bytes[i]] = true;
            return;
        }
        const char16_t *units = text.utf16().utf16();
        for (qsizetype i = 0; i < n; ++i)
            mark(units[i]);
    }

    // Marks the units of the bytes seen too, and gives the table to the
    // key maker, which keeps the ranks in it.
    UnitTable &finish()
    {
        // Eight flags at a time: a short list has seen few bytes, and most
        // words of flags are empty.
        for (size_t b = 0; b < kBytes; b += 8) {
            quint64 eight = 0;
            std::memcpy(&eight, m_bytes.data() + b, sizeof eight);
            if (eight == 0)
                continue;
            for (size_t i = b; i < b + 8; ++i) {
                if (m_bytes[i]) {
                    m_seenBytes[m_seenCount++] = quint8(i);
                    mark(kAnsiUnits[i]);
                }
            }
        }
        return m_table;
    }

    const std::vector<char16_t> &different() const { return m_different; }
    // The bytes that texts of bytes began with, once finished.
    std::span<const quint8> bytes() const { return {m_seenBytes.data(), m_seenCount}; }

private:
    void mark(char16_t unit)
    {
        quint16 &seen = m_table[unit];
        if (!seen) {
            seen = 1;
            m_different.push_back(unit);
        }
    }

    std::array<bool, kBytes> m_bytes{};
    std::array<quint8, kBytes> m_seenBytes{};
    size_t m_seenCount = 0;
    UnitTable m_table;
    std::vector<char16_t> m_different;
};

class KeyMaker
{
public:
    // units: the different units among the first kMaxKeyUnits of the texts;
    // bytes: the bytes among them; table: marks the units, and takes their
    // ranks.
    KeyMaker(const std::vector<char16_t> &units, std::span<const quint8> bytes, UnitTable &table) : m_rank(table)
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
        // A key reads only the bytes the texts began with; asking for the
        // rank of any other would make blocks of the table for nothing.
        for (const quint8 b : bytes)
            m_byteRank[b] = m_rank.at(kAnsiUnits[b]);
        // Folding leaves no unit a-z, so the ranks fit in 16 bits.
        const auto ranks = quint16(folded.size());
        // Units past kMaxKeyUnits have no rank, so they must stay out of the key.
        m_bits = std::bit_width(ranks);
        m_highUnits = m_bits == 0 ? 0 : std::min<qsizetype>(64 / m_bits, kMaxHighUnits);
        m_lowUnits = m_bits == 0 ? 0 : std::min<qsizetype>(32 / m_bits, kMaxLowUnits);
    }

    qsizetype keyUnits() const { return m_highUnits + m_lowUnits; }

    PrefixKey make(TextView text, quint32 number) const
    {
        return PrefixKey::make(word(text, 0, m_highUnits), quint32(word(text, m_highUnits, m_lowUnits)), number,
                               text.size() <= keyUnits());
    }

private:
    // The ranks of the units [from, from + units) in a word of units * m_bits
    // bits.
    quint64 word(TextView text, qsizetype from, qsizetype units) const
    {
        const qsizetype to = std::clamp(text.size(), from, from + units);
        if (to == from)
            return 0;
        quint64 w = 0;
        if (text.isAnsi()) {
            const auto *bytes = reinterpret_cast<const uchar *>(text.ansiBytes().data());
            for (qsizetype i = from; i < to; ++i)
                w = (w << m_bits) | m_byteRank[bytes[i]];
        } else {
            const char16_t *chars = text.utf16().utf16();
            for (qsizetype i = from; i < to; ++i)
                w = (w << m_bits) | m_rank.at(chars[i]);
        }
        // After the end of the text: rank 0.
        return w << ((from + units - to) * m_bits);
    }

    UnitTable &m_rank;  // unit -> 1-based rank of its folded form
    std::array<quint16, kBytes> m_byteRank{};
    int m_bits = 0;
    qsizetype m_highUnits = 0;
    qsizetype m_lowUnits = 0;
};

// The folded unit of each byte of the code page, as compareCanText compares
// it.
constexpr std::array<char16_t, kBytes> kFoldedAnsiUnits = [] {
    std::array<char16_t, kBytes> folded{};
    for (size_t b = 0; b < kBytes; ++b)
        folded[b] = foldCanUnit(kAnsiUnits[b]);
    return folded;
}();

// compareCanText for what follows two equal keys: captions that share a
// brand share long beginnings. Two texts of bytes are compared byte by byte,
// eight at a time while they are the same, folded only where they differ.
int compareRest(TextView a, TextView b)
{
    if (!a.isAnsi() || !b.isAnsi())
        return compareCanText(a, b);
    const auto *x = reinterpret_cast<const uchar *>(a.ansiBytes().data());
    const auto *y = reinterpret_cast<const uchar *>(b.ansiBytes().data());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        for (; i + 8 <= n; i += 8) {
            quint64 u;
            quint64 v;
            std::memcpy(&u, x + i, sizeof u);
            std::memcpy(&v, y + i, sizeof v);
            if (u != v)
                break;
        }
        if (i == n)
            break;
        if (x[i] != y[i]) {
            const char16_t fx = kFoldedAnsiUnits[x[i]];
            const char16_t fy = kFoldedAnsiUnits[y[i]];
            if (fx != fy)
                return int(fx) - int(fy);
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

std::vector<TextView> textsOf(quint32 count, const std::function<TextView(quint32)> &textOf)
{
    std::vector<TextView> texts;
    texts.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        texts.push_back(textOf(i));
    return texts;
}

std::vector<quint32> orderByCanText(quint32 count, const std::function<TextView(quint32)> &textOf, bool descending,
                                    std::vector<bool> *newText)
{
    return orderByCanText(textsOf(count, textOf), descending, newText);
}

std::vector<quint32> orderByCanText(std::span<const TextView> texts, bool descending, std::vector<bool> *newText)
{
    const auto count = quint32(texts.size());
    Q_ASSERT(texts.size() <= PrefixKey::kMaxNumbers);
    // One pass over the texts to learn which units they begin with, one to
    // make the keys: each pass reads every text once, in the order of the
    // views, which is that of the lines.
    UnitsSeen seen;
    for (const TextView text : texts)
        seen.add(text);
    UnitTable &table = seen.finish();
    const KeyMaker maker(seen.different(), seen.bytes(), table);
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
        const int c = compareRest(texts[a.number()].sliced(keyUnits), texts[b.number()].sliced(keyUnits));
        return descending ? -c : c;
    };
    const auto compare = [&](const PrefixKey &a, const PrefixKey &b) { return comparePrefixKeys(a, b, rest); };
    sortPrefixKeys(keys, compare);

    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const PrefixKey &key : keys)
        order.push_back(key.number());
    if (newText) {
        newText->assign(keys.size(), false);
        for (size_t i = 0; i < keys.size(); ++i)
            (*newText)[i] = i == 0 || compare(keys[i - 1], keys[i]) != 0;
    }
    return order;
}
