#pragma once

#include "kc_canlist.h"
#include "kc_marks.h"

#include <vector>

// What finds a can again in another edition, kept as fingerprints of 64
// bits so that a million marks cost little: the ten values, the inventory
// number, and caption, brewery and country together. Blanks at the ends of
// a value do not count.
struct MarkKeys
{
    quint64 values = 0;
    quint64 invNo = 0;  // 0: no inventory number
    quint64 name = 0;

    bool operator==(const MarkKeys &other) const = default;
};

MarkKeys markKeys(const CanValues &values);
MarkKeys markKeys(const std::array<QStringView, ColumnCount> &values);
MarkKeys canKeys(const CanList &list, quint32 record);
MarkKeys cellKeys(const CanList::RecordCells &cells);

// Where the marks of a list went among its cans.
struct Attachment
{
    static constexpr qint32 kNone = -1;
    std::vector<qint32> recordOfMark;  // per mark: its record, or kNone (a mark without a can)
    std::vector<qint32> markOfRecord;  // per record: its mark, or kNone
    // Per mark: found in the second or third step, so its can has changed
    // since it was stored.
    std::vector<quint8> changed;

    qsizetype withoutCan() const;
};

// Attaches marks, given in the order they were stored, to the records of
// the list in three steps, each over what the one before left:
// 1. the ten values equal: the n-th mark of those values goes to the n-th
//    record with them, in file order;
// 2. the inventory number, held by exactly one mark and one record left;
// 3. caption, brewery and country, held by exactly one mark and one record
//    left.
// A record takes at most one mark; the marks left over have no can.
// places: where each mark was stored, if known; the marks of a list opened
// again are then mostly paired without sorting, to the same result.
Attachment attachMarks(const std::vector<MarkKeys> &marks, const CanList &list,
                       const std::vector<qint64> *places = nullptr);
// The same with the records' keys already made, one per record.
Attachment attachMarks(const std::vector<MarkKeys> &marks, const std::vector<MarkKeys> &records);
