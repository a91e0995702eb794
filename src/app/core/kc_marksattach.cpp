#include "kc_marksattach.h"

#include <algorithm>

namespace {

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

template <typename Cell>
MarkKeys keysOf(Cell &&cell)
{
    Fingerprint all;
    for (int column = 0; column < ColumnCount; ++column)
        all.add(cell(column));
    Fingerprint name;
    name.add(cell(ColCaption));
    name.add(cell(ColBrewery));
    name.add(cell(ColCountry));
    MarkKeys keys;
    keys.values = all.value();
    keys.name = name.value();
    if (!trimBlanks(cell(ColInvNo)).isEmpty()) {
        Fingerprint inv;
        inv.add(cell(ColInvNo));
        keys.invNo = inv.value();
    }
    return keys;
}

struct Keyed
{
    quint64 key;
    qint32 index;
    bool operator<(const Keyed &other) const { return key != other.key ? key < other.key : index < other.index; }
};

// Pairs the marks left with the records left of equal key: the n-th with
// the n-th, or only where each side holds the key once.
template <typename Key, typename RecordKeys>
void pairLeft(Attachment &result, const std::vector<MarkKeys> &marks, size_t records, const RecordKeys &recordKeys,
              Key key, bool onlyUnique, bool changed)
{
    std::vector<Keyed> markSide;
    for (size_t m = 0; m < marks.size(); ++m)
        if (result.recordOfMark[m] == Attachment::kNone && key(marks[m]) != 0)
            markSide.push_back({key(marks[m]), qint32(m)});
    if (markSide.empty())
        return;
    std::vector<Keyed> recordSide;
    for (size_t r = 0; r < records; ++r) {
        if (result.markOfRecord[r] != Attachment::kNone)
            continue;
        const quint64 k = key(recordKeys(r));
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
    const CanList::RecordCells cells = list.recordCells(record);
    return keysOf([&](int column) { return cells[size_t(column)]; });
}

qsizetype Attachment::withoutCan() const
{
    return std::count(recordOfMark.cbegin(), recordOfMark.cend(), kNone);
}

namespace {

template <typename RecordKeys>
Attachment attach(const std::vector<MarkKeys> &marks, size_t records, const RecordKeys &recordKeys)
{
    Attachment result;
    result.recordOfMark.assign(marks.size(), Attachment::kNone);
    result.markOfRecord.assign(records, Attachment::kNone);
    result.changed.assign(marks.size(), 0);
    pairLeft(
        result, marks, records, recordKeys, [](const MarkKeys &k) { return k.values; }, false, false);
    pairLeft(
        result, marks, records, recordKeys, [](const MarkKeys &k) { return k.invNo; }, true, true);
    pairLeft(
        result, marks, records, recordKeys, [](const MarkKeys &k) { return k.name; }, true, true);
    return result;
}

}  // namespace

Attachment attachMarks(const std::vector<MarkKeys> &marks, const std::vector<MarkKeys> &records)
{
    return attach(marks, records.size(), [&](size_t r) -> const MarkKeys & { return records[r]; });
}

Attachment attachMarks(const std::vector<MarkKeys> &marks, const CanList &list)
{
    // The records' keys are made as each step needs them, not kept: a
    // million of them would cost as much as the marks. The later steps
    // make them only for the records left, and only while marks are left.
    if (marks.empty()) {
        Attachment result;
        result.markOfRecord.assign(size_t(list.recordCount()), Attachment::kNone);
        return result;
    }
    return attach(marks, size_t(list.recordCount()), [&](size_t r) { return canKeys(list, quint32(r)); });
}
