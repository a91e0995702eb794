#include "kc_marksattach.h"

#include <algorithm>

namespace {

// The store keeps these fingerprints with the marks: making them otherwise
// needs a new version of its schema that makes them anew.
class Fingerprint
{
public:
    void add(TextView text)
    {
        const TextView trimmed = trimBlanks(text);
        forEachUnitWord(trimmed, [this](quint64 word) { mix(word); });
        // The length ends the value, so that "ab","c" and "a","bc" differ.
        mix(quint64(trimmed.size()) + 1);
    }
    quint64 value() const
    {
        // Never 0, which stands for "no inventory number".
        quint64 h = m_hash;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h | 1;
    }

private:
    void mix(quint64 word)
    {
        m_hash ^= word * 0x9E3779B97F4A7C15ull;
        m_hash = ((m_hash << 27) | (m_hash >> 37)) * 0xC2B2AE3D27D4EB4Full;
    }
    quint64 m_hash = 0x243F6A8885A308D3ull;
};

// The fingerprint of all ten values, alone: the first step needs no more.
template <typename Cell>
quint64 valuesKeyOf(Cell &&cell)
{
    Fingerprint all;
    for (int column = 0; column < ColumnCount; ++column)
        all.add(cell(column));
    return all.value();
}

template <typename Cell>
quint64 invNoKeyOf(Cell &&cell)
{
    if (trimBlanks(cell(ColInvNo)).isEmpty())
        return 0;
    Fingerprint inv;
    inv.add(cell(ColInvNo));
    return inv.value();
}

template <typename Cell>
quint64 nameKeyOf(Cell &&cell)
{
    Fingerprint name;
    name.add(cell(ColCaption));
    name.add(cell(ColBrewery));
    name.add(cell(ColCountry));
    return name.value();
}

template <typename Cell>
MarkKeys keysOf(Cell &&cell)
{
    return {valuesKeyOf(cell), invNoKeyOf(cell), nameKeyOf(cell)};
}

struct Keyed
{
    quint64 key;
    qint32 index;
    bool operator<(const Keyed &other) const { return key != other.key ? key < other.key : index < other.index; }
};

// Pairs the marks left with the records left of equal key: the n-th with
// the n-th, or only where each side holds the key once.
template <typename MarkKey, typename RecordKey>
void pairLeft(Attachment &result, const std::vector<MarkKeys> &marks, MarkKey markKey, size_t records,
              RecordKey recordKey, bool onlyUnique, bool changed)
{
    std::vector<Keyed> markSide;
    for (size_t m = 0; m < marks.size(); ++m)
        if (result.recordOfMark[m] == Attachment::kNone && markKey(marks[m]) != 0)
            markSide.push_back({markKey(marks[m]), qint32(m)});
    if (markSide.empty())
        return;
    std::vector<Keyed> recordSide;
    for (size_t r = 0; r < records; ++r) {
        if (result.markOfRecord[r] != Attachment::kNone)
            continue;
        const quint64 k = recordKey(r);
        if (k != 0)
            recordSide.push_back({k, qint32(r)});
    }
    std::sort(markSide.begin(), markSide.end());
    std::sort(recordSide.begin(), recordSide.end());
    auto m = markSide.cbegin();
    auto r = recordSide.cbegin();
    while (m != markSide.cend() && r != recordSide.cend()) {
        if (m->key != r->key) {
            if (m->key < r->key)
                ++m;
            else
                ++r;
            continue;
        }
        const quint64 k = m->key;
        const auto mEnd = std::find_if(m, markSide.cend(), [k](const Keyed &e) { return e.key != k; });
        const auto rEnd = std::find_if(r, recordSide.cend(), [k](const Keyed &e) { return e.key != k; });
        if (!onlyUnique || (mEnd - m == 1 && rEnd - r == 1)) {
            for (auto mi = m, ri = r; mi != mEnd && ri != rEnd; ++mi, ++ri) {
                result.recordOfMark[size_t(mi->index)] = ri->index;
                result.markOfRecord[size_t(ri->index)] = mi->index;
                result.changed[size_t(mi->index)] = quint8(changed);
            }
        }
        m = mEnd;
        r = rEnd;
    }
}

// The first step where it pairs each mark with the record it was stored at,
// as it does for the marks of a list opened again: every mark whose record
// there has its values takes it, unless a mark or record left over shares
// those values, which only the full step pairs right.
void pairInPlace(Attachment &result, const std::vector<MarkKeys> &marks, const std::vector<qint64> &places,
                 const std::vector<quint64> &recordValues)
{
    const size_t records = recordValues.size();
    size_t paired = 0;
    for (size_t m = 0; m < marks.size(); ++m) {
        const qint64 place = places[m];
        if (place < 0 || quint64(place) >= records || result.markOfRecord[size_t(place)] != Attachment::kNone
            || recordValues[size_t(place)] != marks[m].values)
            continue;
        result.recordOfMark[m] = qint32(place);
        result.markOfRecord[size_t(place)] = qint32(m);
        ++paired;
    }
    // An edition whose cans moved: the full step pairs them all, and
    // checking these first would only add to it.
    if (paired < marks.size() / 2) {
        for (size_t m = 0; m < marks.size(); ++m) {
            if (result.recordOfMark[m] != Attachment::kNone) {
                result.markOfRecord[size_t(result.recordOfMark[m])] = Attachment::kNone;
                result.recordOfMark[m] = Attachment::kNone;
            }
        }
        return;
    }
    std::vector<quint64> left;
    for (size_t m = 0; m < marks.size(); ++m)
        if (result.recordOfMark[m] == Attachment::kNone)
            left.push_back(marks[m].values);
    for (size_t r = 0; r < records; ++r)
        if (result.markOfRecord[r] == Attachment::kNone)
            left.push_back(recordValues[r]);
    if (left.empty())
        return;
    std::sort(left.begin(), left.end());
    for (size_t m = 0; m < marks.size(); ++m) {
        const qint32 record = result.recordOfMark[m];
        if (record != Attachment::kNone && std::binary_search(left.cbegin(), left.cend(), marks[m].values)) {
            result.recordOfMark[m] = Attachment::kNone;
            result.markOfRecord[size_t(record)] = Attachment::kNone;
        }
    }
}

}  // namespace

MarkKeys markKeys(const CanValues &values)
{
    return keysOf([&](int column) { return TextView(QStringView(values[size_t(column)])); });
}

MarkKeys markKeys(const std::array<QStringView, ColumnCount> &values)
{
    return keysOf([&](int column) { return TextView(values[size_t(column)]); });
}

MarkKeys canKeys(const CanList &list, quint32 record)
{
    return cellKeys(list.recordCells(record));
}

MarkKeys cellKeys(const CanList::RecordCells &cells)
{
    return keysOf([&](int column) { return cells[size_t(column)]; });
}

qsizetype Attachment::withoutCan() const
{
    return std::count(recordOfMark.cbegin(), recordOfMark.cend(), kNone);
}

namespace {

template <typename RecordKeys>
Attachment attach(const std::vector<MarkKeys> &marks, const std::vector<qint64> *places,
                  const std::vector<quint64> &recordValues, const RecordKeys &recordKeys)
{
    const size_t records = recordValues.size();
    Attachment result;
    result.recordOfMark.assign(marks.size(), Attachment::kNone);
    result.markOfRecord.assign(records, Attachment::kNone);
    result.changed.assign(marks.size(), 0);
    if (places)
        pairInPlace(result, marks, *places, recordValues);
    pairLeft(
        result, marks, [](const MarkKeys &k) { return k.values; }, records, [&](size_t r) { return recordValues[r]; },
        false, false);
    pairLeft(
        result, marks, [](const MarkKeys &k) { return k.invNo; }, records,
        [&](size_t r) { return recordKeys(r).invNo; }, true, true);
    pairLeft(
        result, marks, [](const MarkKeys &k) { return k.name; }, records, [&](size_t r) { return recordKeys(r).name; },
        true, true);
    return result;
}

}  // namespace

Attachment attachMarks(const std::vector<MarkKeys> &marks, const std::vector<MarkKeys> &records)
{
    std::vector<quint64> values(records.size());
    for (size_t r = 0; r < records.size(); ++r)
        values[r] = records[r].values;
    return attach(marks, nullptr, values, [&](size_t r) -> const MarkKeys & { return records[r]; });
}

Attachment attachMarks(const std::vector<MarkKeys> &marks, const CanList &list, const std::vector<qint64> *places)
{
    // Only the fingerprints of all values are kept, one per record, which
    // the first step needs of every record. The later steps make the others
    // only for the records left, and only while marks are left.
    if (marks.empty()) {
        Attachment result;
        result.markOfRecord.assign(size_t(list.recordCount()), Attachment::kNone);
        return result;
    }
    std::vector<quint64> values(size_t(list.recordCount()));
    for (size_t r = 0; r < values.size(); ++r) {
        const CanList::RecordCells cells = list.recordCells(quint32(r));
        values[r] = valuesKeyOf([&](int column) { return cells[size_t(column)]; });
    }
    return attach(marks, places, values, [&](size_t r) { return canKeys(list, quint32(r)); });
}
