#include "kc_sort.h"

#include "kc_sortprefixkey.h"
#include "kl_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

int compareCanText(TextView a, TextView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = foldCanUnit(a[i]);
        const char16_t fb = foldCanUnit(b[i]);
        if (fa != fb)
            return int(fa) - int(fb);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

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

// The different units of the texts, in either form: bytes of the 8-bit code
// page are gathered as bytes and count with their units. Every unit of a text
// has a rank, so that texts whose keys are equal get keys of their next units.
class UnitsSeen
{
public:
    // A German list's column begins with a few dozen: room made once.
    UnitsSeen() { m_different.reserve(kBytes); }

    void add(TextView text)
    {
        const qsizetype n = text.size();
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
    // units: the different units of the texts; bytes: the bytes among them;
    // table: marks the units, and takes their ranks.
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
        // A key reads only the bytes the texts hold; asking for the rank of
        // any other would make blocks of the table for nothing.
        for (const quint8 b : bytes)
            m_byteRank[b] = m_rank.at(kAnsiUnits[b]);
        // Folding leaves no unit a-z, so the ranks fit in 16 bits.
        const auto ranks = quint16(folded.size());
        m_bits = std::bit_width(ranks);
        m_highUnits = m_bits == 0 ? 0 : std::min<qsizetype>(64 / m_bits, kMaxHighUnits);
        m_lowUnits = m_bits == 0 ? 0 : std::min<qsizetype>(32 / m_bits, kMaxLowUnits);
    }

    qsizetype keyUnits() const { return m_highUnits + m_lowUnits; }

    // The key of the text's units from the offset on.
    PrefixKey make(TextView text, quint32 number, qsizetype offset = 0) const
    {
        text = text.sliced(std::min(offset, text.size()));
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

// Sorts keys by their value, equal ones in number order.
void sortKeysOnly(PrefixKey *first, PrefixKey *last, std::vector<PrefixKey> &scratch)
{
    const auto before = [](const PrefixKey &a, const PrefixKey &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return a.number() < b.number();
    };
    scratch.resize(size_t(last - first));
    detail::sortKeyRange(first, last, scratch.data(), before);
}

// Texts by their keys, level after level: keys of the first units sort all
// texts, and the texts whose keys are equal and go on beyond them get keys of
// their next units, and so on. Each text is read once per level it reaches,
// in a pass over the few that reach it, instead of once per comparison.
class TextSorter
{
public:
    TextSorter(const std::function<TextView(quint32)> &textOf, const std::function<void(quint32)> &askAhead,
               const KeyMaker &maker, bool descending, std::vector<bool> *newText)
        : m_textOf(textOf), m_askAhead(askAhead), m_maker(maker), m_descending(descending), m_newText(newText)
    {
    }

    PrefixKey key(quint32 number, qsizetype offset) const { return key(m_textOf(number), number, offset); }

    // The keys of [first, last), whose texts share their first offset units,
    // are sorted already by those of the units from offset on; orders the
    // runs of equal keys. at: the place of first in the order.
    void orderRuns(PrefixKey *first, PrefixKey *last, size_t at, qsizetype offset)
    {
        // The runs whose texts go on beyond their keys, each with the keys of
        // its next units: made in one pass over all of them, so that their
        // texts, scattered over the list, are asked for from memory some
        // texts ahead instead of one after another.
        std::vector<Range> longer;
        for (PrefixKey *run = first; run != last;) {
            PrefixKey *runEnd = run + 1;
            bool allWhole = run->whole();
            while (runEnd != last && runEnd->high == run->high && runEnd->low == run->low) {
                allWhole = allWhole && runEnd->whole();
                ++runEnd;
            }
            mark(at + size_t(run - first));
            if (runEnd - run > 1 && !allWhole) {
                if (const Range range = splitLonger(run, runEnd, at + size_t(run - first)); range.size() > 1)
                    longer.push_back(range);
            }
            run = runEnd;
        }
        if (longer.empty())
            return;
        const qsizetype next = offset + m_maker.keyUnits();
        rekey(longer, next);
        for (const Range &range : longer) {
            sortKeysOnly(range.first, range.last, m_scratch);
            orderRuns(range.first, range.last, range.at, next);
        }
    }

private:
    struct Range
    {
        PrefixKey *first;
        PrefixKey *last;
        size_t at;
        qsizetype size() const { return last - first; }
    };

    PrefixKey key(TextView text, quint32 number, qsizetype offset) const
    {
        PrefixKey key = m_maker.make(text, number, offset);
        // Complemented keys sort in the reverse order, the end of a shorter
        // text included; the numbers stay as they are, so ties keep theirs.
        if (m_descending) {
            key.high = ~key.high;
            key.low = ~key.low;
        }
        return key;
    }

    void mark(size_t place)
    {
        if (m_newText)
            (*m_newText)[place] = true;
    }

    // A run of equal keys, some of whose texts go on beyond them: the texts
    // that end with the key equal each other and are a beginning of the
    // others, so they come first (last when descending). Returns the others,
    // which go on with the keys of their next units.
    Range splitLonger(PrefixKey *first, PrefixKey *last, size_t at)
    {
        const auto whole = [](const PrefixKey &k) { return k.whole(); };
        PrefixKey *const split = m_descending ? std::stable_partition(first, last, std::not_fn(whole))
                                              : std::stable_partition(first, last, whole);
        if (split != first && split != last)
            mark(at + size_t(split - first));
        return m_descending ? Range{first, split, at} : Range{split, last, at + size_t(split - first)};
    }

    // Gives every key of the ranges the key of its text's units from offset
    // on, asking for the texts a few keys ahead.
    void rekey(const std::vector<Range> &ranges, qsizetype offset)
    {
        struct Cursor
        {
            size_t range = 0;
            PrefixKey *key = nullptr;
        };
        const auto advance = [&](Cursor &c) {
            if (++c.key == ranges[c.range].last)
                c.key = ++c.range < ranges.size() ? ranges[c.range].first : nullptr;
        };
        constexpr size_t kAhead = 16;
        std::array<TextView, kAhead> texts;
        const auto ask = [&](TextView &slot, const PrefixKey &k) {
            slot = m_textOf(k.number());
            Memory::prefetch(slot.sliced(std::min(offset, slot.size())).data());
        };
        // What leads to a text is asked for another kAhead keys earlier.
        Cursor early{0, ranges.front().first};
        const auto askEarly = [&] {
            if (!early.key || !m_askAhead)
                return;
            m_askAhead(early.key->number());
            advance(early);
        };
        for (size_t i = 0; i < kAhead; ++i)
            askEarly();
        Cursor ahead{0, ranges.front().first};
        Cursor current = ahead;
        size_t asked = 0;
        for (; ahead.key && asked < kAhead; advance(ahead), ++asked) {
            askEarly();
            ask(texts[asked], *ahead.key);
        }
        for (size_t i = 0; current.key; advance(current), ++i) {
            const TextView text = texts[i % kAhead];
            if (ahead.key) {
                askEarly();
                ask(texts[i % kAhead], *ahead.key);
                advance(ahead);
            }
            *current.key = key(text, current.key->number(), offset);
        }
    }

    const std::function<TextView(quint32)> &m_textOf;
    const std::function<void(quint32)> &m_askAhead;
    const KeyMaker &m_maker;
    bool m_descending;
    std::vector<bool> *m_newText;
    std::vector<PrefixKey> m_scratch;
};

}  // namespace

std::vector<quint32> orderByCanText(quint32 count, const std::function<TextView(quint32)> &textOf, bool descending,
                                    std::vector<bool> *newText, const std::function<void(quint32)> &askAhead)
{
    Q_ASSERT(count <= PrefixKey::kMaxNumbers);
    // One pass over the texts to learn which units they hold, one to make the
    // keys: each pass reads every text once, from far memory. The texts are
    // not kept: a million views would weigh as much as the keys.
    UnitsSeen seen;
    for (quint32 i = 0; i < count; ++i)
        seen.add(textOf(i));
    UnitTable &table = seen.finish();
    const KeyMaker maker(seen.different(), seen.bytes(), table);
    if (newText)
        newText->assign(count, false);
    if (count == 0)
        return {};
    TextSorter sorter(textOf, askAhead, maker, descending, newText);
    std::vector<PrefixKey> keys;
    keys.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        keys.push_back(sorter.key(i, 0));
    // The first level by keys alone; equal keys stay in number order.
    sortPrefixKeys(keys, [](const PrefixKey &a, const PrefixKey &b) {
        return comparePrefixKeys(a, b, [](const PrefixKey &, const PrefixKey &) { return 0; });
    });
    sorter.orderRuns(keys.data(), keys.data() + count, 0, 0);

    std::vector<quint32> order;
    order.reserve(keys.size());
    for (const PrefixKey &key : keys)
        order.push_back(key.number());
    return order;
}
