/*
 * Pairs the gone records of an older list with the new records of the current one and reports what
 * differs. The flag vectors become lists of records, then pairBy runs twice, first keyed by
 * inventory number and then by caption, brewery and country. Each pass removes what it paired from
 * both lists, so the second only sees what the first left. The pairs, sorted by current record,
 * each get the columns whose texts differ; changedValues flattens these into one row per value and
 * comparisonCountsText sums them up for the bar.
 */
#include "kc_comparechanged.h"

#include "kc_cancount.h"
#include "kc_columns.h"
#include "kc_germannumber.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <deque>

namespace {

QString trimmedCell(const CanList &list, quint32 record, int column)
{
    return list.recordCell(record, column).toString().trimmed();
}

QString inventoryKey(const CanList &list, quint32 record)
{
    return trimmedCell(list, record, ColInvNo);
}

// Each value led by its length, so that no value, whatever it holds, runs
// into the next.
QString nameKey(const CanList &list, quint32 record)
{
    QString key;
    bool empty = true;
    for (const int column : {ColCaption, ColBrewery, ColCountry}) {
        const QString value = trimmedCell(list, record, column);
        empty = empty && value.isEmpty();
        // For caption "Ab", an empty brewery and country "DE", the key is "2:Ab0:2:DE".
        key += QString::number(value.size()) + u':' + value;
    }
    // All three empty gives an empty key, which pairBy never files, so such a record stays
    // unpaired by name.
    return empty ? QString() : key;
}

using KeyOf = QString (*)(const CanList &, quint32);

// Pairs each unpaired new record with the first unpaired gone record of the
// same key, in file order.
void pairBy(KeyOf key, const CanList &current, std::vector<quint32> &newLeft, const CanList &older,
            std::vector<quint32> &goneLeft, std::vector<std::pair<quint32, quint32>> &pairs)
{
    QHash<QString, std::deque<quint32>> gone;
    for (const quint32 record : goneLeft) {
        QString k = key(older, record);
        if (!k.isEmpty())
            gone[k].push_back(record);
    }
    if (gone.isEmpty())
        return;
    std::vector<quint32> stillNew;
    // These are the records taken in this pass. They are dropped from goneLeft at the end, so the
    // next pass cannot pair them again.
    QHash<quint32, bool> taken;
    for (const quint32 record : newLeft) {
        const auto at = gone.find(key(current, record));
        // A key's deque runs empty once all its gone records are taken; the new record then stays
        // unpaired for the next pass.
        if (at == gone.end() || at->empty()) {
            stillNew.push_back(record);
            continue;
        }
        pairs.emplace_back(at->front(), record);
        taken.insert(at->front(), true);
        at->pop_front();
    }
    newLeft.swap(stillNew);
    std::erase_if(goneLeft, [&](quint32 record) { return taken.contains(record); });
}

std::vector<quint32> flaggedRecords(const std::vector<quint8> &flags)
{
    std::vector<quint32> records;
    for (size_t record = 0; record < flags.size(); ++record) {
        if (flags[record])
            records.push_back(quint32(record));
    }
    return records;
}

}  // namespace

std::vector<ChangedCan> pairChangedCans(const CanList &current, const std::vector<quint8> &isNew, const CanList &older,
                                        const std::vector<quint8> &isGone)
{
    std::vector<quint32> newLeft = flaggedRecords(isNew);
    std::vector<quint32> goneLeft = flaggedRecords(isGone);
    std::vector<std::pair<quint32, quint32>> pairs;
    // Without records on both sides, neither pass can pair anything.
    if (!newLeft.empty() && !goneLeft.empty()) {
        pairBy(inventoryKey, current, newLeft, older, goneLeft, pairs);
        pairBy(nameKey, current, newLeft, older, goneLeft, pairs);
    }
    // Each new record pairs at most once, so sorting on the current record alone gives one order
    // and interleaves the two passes' pairs.
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    std::vector<ChangedCan> changed;
    changed.reserve(pairs.size());
    for (const auto &[was, now] : pairs) {
        ChangedCan can{was, now, {}};
        for (int column = 0; column < ColumnCount; ++column) {
            // Compared untrimmed, so a value that differs only in blanks at its ends lists its
            // column, although pairing ignored those blanks.
            if (older.recordCell(was, column).toString() != current.recordCell(now, column).toString())
                can.columns.push_back(column);
        }
        changed.push_back(std::move(can));
    }
    return changed;
}

std::vector<ChangedValue> changedValues(const std::vector<ChangedCan> &changed, const CanList &current,
                                        const CanList &older)
{
    std::vector<ChangedValue> values;
    for (const ChangedCan &can : changed) {
        for (const int column : can.columns) {
            values.push_back({current.recordCell(can.current, ColInvNo).toString(),
                              current.recordCell(can.current, ColCaption).toString(), columnHeader(column),
                              older.recordCell(can.older, column).toString(),
                              current.recordCell(can.current, column).toString()});
        }
    }
    return values;
}

QString comparisonCountsText(qsizetype newCount, qsizetype goneCount, qsizetype changedCount)
{
    QString text = QCoreApplication::translate("ChangedCans", "%1 neu · %2 nicht mehr da")
                       .arg(germanNumber(newCount), germanNumber(goneCount));
    if (changedCount > 0)
        text += QCoreApplication::translate("ChangedCans", " · davon %1 geändert").arg(germanNumber(changedCount));
    return text;
}
