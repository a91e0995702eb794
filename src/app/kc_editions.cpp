#include "kc_editions.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

size_t recordHash(const CanList::RecordCells &cells)
{
    size_t seed = 0;
    for (const QStringView cell : cells)
        seed = qHash(cell, seed) ^ (seed * 0x9E3779B97F4A7C15ull);
    return seed;
}

struct Entry
{
    size_t hash;
    quint32 record;
};

} // namespace

EditionComparison compareEditions(const CanList &current, const CanList &older)
{
    EditionComparison result;
    result.isNew.assign(size_t(current.recordCount()), 0);
    result.isGone.assign(size_t(older.recordCount()), 1);
    result.goneCount = older.recordCount();

    // The older rows by hash, equal hashes in file order: a current row takes
    // the first older row with equal values that no earlier row has taken.
    std::vector<Entry> byHash(size_t(older.recordCount()));
    for (quint32 record = 0; record < byHash.size(); ++record)
        byHash[record] = {recordHash(older.recordCells(record)), record};
    std::sort(byHash.begin(), byHash.end(), [](const Entry &a, const Entry &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.record < b.record;
    });
    // Per run of equal hashes, the first entry that may still be free: many
    // equal rows are then paired in one pass, not one scan each.
    std::vector<quint32> firstFree(byHash.size());
    for (quint32 i = 0; i < firstFree.size(); ++i)
        firstFree[i] = i;

    for (quint32 record = 0; record < quint32(current.recordCount()); ++record) {
        const CanList::RecordCells cells = current.recordCells(record);
        const size_t hash = recordHash(cells);
        const auto run = std::lower_bound(byHash.begin(), byHash.end(), hash,
                                          [](const Entry &e, size_t h) { return e.hash < h; });
        bool paired = false;
        if (run != byHash.end() && run->hash == hash) {
            const auto start = quint32(run - byHash.begin());
            quint32 i = firstFree[start];
            while (i < byHash.size() && byHash[i].hash == hash && !result.isGone[byHash[i].record])
                ++i;
            firstFree[start] = i;
            // Different values with the same hash are passed over, not taken.
            for (; i < byHash.size() && byHash[i].hash == hash; ++i) {
                const quint32 candidate = byHash[i].record;
                if (result.isGone[candidate] && older.recordCells(candidate) == cells) {
                    result.isGone[candidate] = 0;
                    --result.goneCount;
                    paired = true;
                    break;
                }
            }
        }
        if (!paired) {
            result.isNew[record] = 1;
            ++result.newCount;
        }
    }
    return result;
}
