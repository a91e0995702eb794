#pragma once

#include "kc_canlist.h"

#include <QString>

#include <vector>

// A can of the older edition that the current list no longer has and a new
// one of the current list that stands for it, changed: the two share the
// inventory number, or else caption, brewery and country all together. A
// comparison counts such a can as one gone and one new row; this pairs
// them, so that the window can say how many of them only changed.
struct ChangedCan
{
    quint32 older;             // record of the older list
    quint32 current;           // record of the current list
    std::vector<int> columns;  // the columns whose values differ, ascending
};

// Pairs the gone records of the older list with the new ones of the current
// list (one flag per record each, as the comparison marks them). The
// inventory numbers pair first, then caption, brewery and country; values
// count without the blanks at their ends, and an empty inventory number (or
// all three empty) pairs nothing. Where several share a key, they pair in
// file order; each can pairs once. In the order of the current records.
std::vector<ChangedCan> pairChangedCans(const CanList &current, const std::vector<quint8> &isNew, const CanList &older,
                                        const std::vector<quint8> &isGone);

// One changed value of a changed can, as the window lists them: the can by
// its inventory number and its new caption, the column, old value beside new.
struct ChangedValue
{
    QString invNo;
    QString caption;
    QString column;
    QString oldValue;
    QString newValue;
};

std::vector<ChangedValue> changedValues(const std::vector<ChangedCan> &changed, const CanList &current,
                                        const CanList &older);

// What the comparison found, for the bar above the list: "280 neu · 95 nicht
// mehr da · davon 80 geändert" (the last part only where cans changed).
QString comparisonCountsText(qsizetype newCount, qsizetype goneCount, qsizetype changedCount);
