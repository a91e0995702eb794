#include "kc_compare.h"

#include "kc_twohalves.h"
#include "kl_threads.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ull;

quint64 mix(quint64 h, quint64 v)
{
    h = (h ^ v) * kMultiplier;
    return h ^ (h >> 32);
}

// A fast hash of the ten values: eight bytes at a time, multiplied and
// folded. Qt's string hash is keyed for hash tables facing untrusted keys
// and took most of the time here; a collision costs time, never a wrong
// result (see compareEditions).
quint64 fastHash(const CanList::RecordCells &cells)
{
    quint64 h = 0;
    for (const TextView cell : cells) {
        // The words of the units, so that a can hashes alike in a list kept
        // as bytes and in one kept as UTF-16.
        forEachUnitWord(cell, [&](quint64 word) { h = mix(h, word); });
        // The length ends the value, so that "ab","c" and "a","bc" differ.
        h = mix(h, quint64(cell.size()));
    }
    return h;
}

// How the comparison reads a can: the hash of its values and whether the
// values of two are equal. Where both lists' lines hold the values, the
// lines are read as they lie (CanList::recordValues) instead of cut into
// cells: a million cans of each edition are hashed and most of them
// compared once.
class CanValues
{
public:
    CanValues(const CanList &current, const CanList &older, RecordHash cellHash)
        : m_cellHash(cellHash), m_form(formOf(current, older, cellHash))
    {
    }

    quint64 hash(const CanList &list, quint32 record) const
    {
        switch (m_form) {
        case Form::LineBytes:
            return bytesHash(list.recordValues(record).ansiBytes());
        case Form::LineUnits:
            return unitsHash(list.recordValues(record));
        case Form::Cells:
            break;
        }
        return m_cellHash(list.recordCells(record));
    }

    bool equal(const CanList &a, quint32 recordA, const CanList &b, quint32 recordB) const
    {
        if (m_form == Form::Cells)
            return a.recordCells(recordA) == b.recordCells(recordB);
        return a.recordValues(recordA) == b.recordValues(recordB);
    }

private:
    // The lines' bytes where both lists keep bytes; their units where one
    // keeps UTF-16, so that a can hashes alike in either; the cells where a
    // caption was edited, or a hash of cells was asked for.
    enum class Form { LineBytes, LineUnits, Cells };

    static Form formOf(const CanList &current, const CanList &older, RecordHash cellHash)
    {
        if (cellHash != fastHash || !current.valuesInLines() || !older.valuesInLines())
            return Form::Cells;
        return current.keepsBytes() && older.keepsBytes() ? Form::LineBytes : Form::LineUnits;
    }

    static quint64 bytesHash(QByteArrayView bytes)
    {
        const char *const s = bytes.data();
        const qsizetype n = bytes.size();
        quint64 h = 0;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 word;
            std::memcpy(&word, s + i, sizeof word);
            h = mix(h, word);
        }
        quint64 rest = 0;
        if (i < n)
            std::memcpy(&rest, s + i, size_t(n - i));
        return mix(mix(h, rest), quint64(n));
    }

    static quint64 unitsHash(TextView text)
    {
        quint64 h = 0;
        forEachUnitWord(text, [&](quint64 word) { h = mix(h, word); });
        return mix(h, quint64(text.size()));
    }

    RecordHash m_cellHash;
    Form m_form;
};

struct Entry
{
    quint64 hash;
    quint32 record;
};

// The records by hash, equal hashes in file order.
std::vector<Entry> byHash(const CanList &list, const CanValues &values)
{
    std::vector<Entry> entries(size_t(list.recordCount()));
    for (quint32 record = 0; record < entries.size(); ++record)
        entries[record] = {values.hash(list, record), record};
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.hash != b.hash ? a.hash < b.hash : a.record < b.record; });
    return entries;
}

// The end of the run of equal hashes that starts at begin.
size_t runEnd(const std::vector<Entry> &entries, size_t begin)
{
    size_t end = begin;
    while (end < entries.size() && entries[end].hash == entries[begin].hash)
        ++end;
    return end;
}

// Calls pair(c, cEnd, o, oEnd) for each run of equal hashes among the
// current entries, [c, cEnd), with the run of that hash among the older ones,
// [o, oEnd), empty when they have none.
template <typename Pair>
void forEachRun(const std::vector<Entry> &currentEntries, const std::vector<Entry> &olderEntries, Pair pair)
{
    size_t o = 0;
    for (size_t c = 0; c < currentEntries.size();) {
        const quint64 hash = currentEntries[c].hash;
        const size_t cEnd = runEnd(currentEntries, c);
        while (o < olderEntries.size() && olderEntries[o].hash < hash)
            ++o;
        const size_t oEnd = o < olderEntries.size() && olderEntries[o].hash == hash ? runEnd(olderEntries, o) : o;
        pair(c, cEnd, o, oEnd);
        c = cEnd;
        o = oEnd;
    }
}

// The pairing by hash alone, the n-th current row of a run with the n-th
// older one, each side in file order; then every pair is checked in the
// current list's file order, which reads both lists nearly in order, since
// editions keep most of their order. False when a pair's values differ: two
// different cans with the same hash, which this pairing cannot sort out.
bool pairByHashes(const CanList &current, const CanList &older, const CanValues &values,
                  const std::vector<Entry> &currentEntries, const std::vector<Entry> &olderEntries,
                  EditionComparison &result)
{
    constexpr quint32 kNone = ~quint32(0);
    std::vector<quint32> partner;
    partner.resize(currentEntries.size(), kNone);
    forEachRun(currentEntries, olderEntries, [&](size_t c, size_t cEnd, size_t o, size_t oEnd) {
        for (; c < cEnd && o < oEnd; ++c, ++o)
            partner[currentEntries[c].record] = olderEntries[o].record;
    });
    // Half the rows each on two cores; each row's flags are its own bytes.
    const auto check = [&](quint32 begin, quint32 end) {
        for (quint32 record = begin; record < end; ++record) {
            if (partner[record] == kNone)
                continue;
            if (!values.equal(current, record, older, partner[record]))
                return false;
            result.isNew[record] = 0;
            result.isGone[partner[record]] = 0;
        }
        return true;
    };
    const auto [firstOk, secondOk] =
        inTwoHalves(partner.size(), [&](size_t from, size_t to) { return check(quint32(from), quint32(to)); });
    return firstOk && secondOk;
}

// The pairing within runs of equal hashes, values compared: exact whatever
// the hashes, but it visits the rows in hash order, all over the memory.
void pairByValues(const CanList &current, const CanList &older, const CanValues &values,
                  const std::vector<Entry> &currentEntries, const std::vector<Entry> &olderEntries,
                  EditionComparison &result)
{
    forEachRun(currentEntries, olderEntries, [&](size_t c, size_t cEnd, size_t o, size_t oEnd) {
        // Usually a run holds equal values only; then each older row is
        // looked at once. Different values with the same hash are passed over.
        size_t firstFree = o;
        for (; c < cEnd; ++c) {
            const quint32 record = currentEntries[c].record;
            while (firstFree < oEnd && !result.isGone[olderEntries[firstFree].record])
                ++firstFree;
            for (size_t i = firstFree; i < oEnd; ++i) {
                const quint32 candidate = olderEntries[i].record;
                if (result.isGone[candidate] && values.equal(older, candidate, current, record)) {
                    result.isGone[candidate] = 0;
                    result.isNew[record] = 0;
                    break;
                }
            }
        }
    });
}

}  // namespace

EditionComparison compareEditions(const CanList &current, const CanList &older)
{
    return compareEditions(current, older, fastHash);
}

EditionComparison compareEditions(const CanList &current, const CanList &older, RecordHash hash)
{
    // Both sides sorted by hash, each on a core of its own where two can be had, and walked side by
    // side: a run of equal hashes on both sides holds every pair there is.
    const CanValues values(current, older, hash);
    auto olderSide = runAside([&] { return byHash(older, values); });
    const std::vector<Entry> currentEntries = byHash(current, values);
    const std::vector<Entry> olderEntries = olderSide.get();
    const auto fresh = [&] {
        EditionComparison result;
        result.isNew.assign(size_t(current.recordCount()), 1);
        result.isGone.assign(size_t(older.recordCount()), 1);
        return result;
    };
    // The quick pairing holds unless two different cans share a hash, which
    // a list would have to be made for; then the exact one decides.
    EditionComparison result = fresh();
    if (!pairByHashes(current, older, values, currentEntries, olderEntries, result)) {
        result = fresh();
        pairByValues(current, older, values, currentEntries, olderEntries, result);
    }
    result.newCount = std::ranges::count(result.isNew, 1);
    result.goneCount = std::ranges::count(result.isGone, 1);
    return result;
}
