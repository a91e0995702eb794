#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

// Sorting a million values by comparing them whole touches each value again
// and again, scattered over hundreds of megabytes. Instead each value gets a
// key of 96 bits that orders like its beginning; the values themselves are
// compared only where the keys are equal. Sixteen bytes a key: a million
// keys and the room to sort them weigh little beside the list.
struct PrefixKey
{
    // At most this many values: the top bit of a number tells whether the
    // key holds the whole value.
    static constexpr quint32 kMaxNumbers = quint32(1) << 31;

    quint64 high;
    quint32 low;
    quint32 numberAndWhole;

    static PrefixKey make(quint64 high, quint32 low, quint32 number, bool whole)
    {
        return {high, low, number | (whole ? kMaxNumbers : 0)};
    }
    // Which value.
    quint32 number() const { return numberAndWhole & (kMaxNumbers - 1); }
    // The key holds the whole value.
    bool whole() const { return (numberAndWhole & kMaxNumbers) != 0; }
};

namespace detail {

template <typename Less>
void sortKeyRange(PrefixKey *first, PrefixKey *last, PrefixKey *scratch, const Less &before)
{
    constexpr qsizetype kSmall = 64;
    if (last - first <= kSmall) {
        if (!std::is_sorted(first, last, before))
            std::sort(first, last, before);
        return;
    }
    quint64 differHigh = 0;
    quint32 differLow = 0;
    for (const PrefixKey *k = first; k != last; ++k) {
        differHigh |= k->high ^ first->high;
        differLow |= k->low ^ first->low;
    }
    if (differHigh == 0 && differLow == 0) {
        // One key value (a country, a storage place): in number order
        // already, unless values longer than the key differ after it.
        if (!std::is_sorted(first, last, before))
            std::sort(first, last, before);
        return;
    }
    const bool byHigh = differHigh != 0;
    const int shift = std::max(0, int(byHigh ? std::bit_width(differHigh) : std::bit_width(differLow)) - 8);
    const auto digit = [byHigh, shift](const PrefixKey &key) {
        return size_t(((byHigh ? key.high : quint64(key.low)) >> shift) & 0xFF);
    };

    std::array<qsizetype, 257> start{};
    for (const PrefixKey *k = first; k != last; ++k)
        ++start[digit(*k) + 1];
    for (size_t d = 1; d < start.size(); ++d)
        start[d] += start[d - 1];
    std::array<qsizetype, 256> next;
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (const PrefixKey *k = first; k != last; ++k)
        scratch[next[digit(*k)]++] = *k;
    std::copy(scratch, scratch + (last - first), first);
    for (size_t d = 0; d < 256; ++d)
        if (start[d + 1] - start[d] > 1)
            sortKeyRange(first + start[d], first + start[d + 1], scratch + start[d], before);
}

}  // namespace detail

// Negative, zero or positive as the values of two keys compare: by the
// keys, and where they are equal and a value goes on beyond its key, by
// rest(a, b), which compares what follows.
template <typename Rest>
int comparePrefixKeys(const PrefixKey &a, const PrefixKey &b, const Rest &rest)
{
    if (a.high != b.high)
        return a.high < b.high ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    return a.whole() && b.whole() ? 0 : rest(a, b);
}

// Sorts the keys, which come in ascending order of their numbers, by compare
// (negative, zero or positive), keys of equal values in number order:
// distributed into 256 buckets by the first eight bits in which they differ,
// then each bucket the same way, down to buckets small enough for std::sort
// or of one key value. Only the bits that differ count: a column where every
// value starts with "Brauerei " would otherwise land in one bucket.
// compare must order by high, then low, like the unsigned numbers, ascending.
//
// A large range is sorted as two halves, one after the other, which are then
// merged: the room to distribute keys into is that of half of them.
template <typename Compare>
void sortPrefixKeys(std::vector<PrefixKey> &keys, const Compare &compare)
{
    const auto before = [&](const PrefixKey &a, const PrefixKey &b) {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : a.number() < b.number();
    };
    constexpr size_t kHalvedFrom = size_t(1) << 16;
    PrefixKey *const first = keys.data();
    const size_t count = keys.size();
    if (count < kHalvedFrom) {
        std::vector<PrefixKey> scratch(count);
        detail::sortKeyRange(first, first + count, scratch.data(), before);
        return;
    }
    const size_t half = count / 2;
    std::vector<PrefixKey> scratch(count - half);
    detail::sortKeyRange(first, first + half, scratch.data(), before);
    detail::sortKeyRange(first + half, first + count, scratch.data(), before);
    // The first half moves aside and both are merged from the front: the
    // place written never overtakes the second half's next key.
    std::copy(first, first + half, scratch.data());
    const PrefixKey *a = scratch.data();
    const PrefixKey *const aEnd = a + half;
    const PrefixKey *b = first + half;
    const PrefixKey *const bEnd = first + count;
    PrefixKey *out = first;
    while (a != aEnd && b != bEnd)
        *out++ = before(*b, *a) ? *b++ : *a++;
    std::copy(a, aEnd, out);
}
