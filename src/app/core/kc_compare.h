#pragma once

#include "kc_canlist.h"

#include <vector>

// What changed between an older edition of a list and the current one. A can
// is known by its ten values as the table shows them (an edited caption with
// its new text); rows are paired as a multiset: of k equal rows in the
// current list and j in the older one, the first min(k, j) of each side (in
// file order) are the same cans, the last k - j current ones are new and the
// last j - k older ones are gone. A changed can is thus one new and one gone
// row.
struct EditionComparison
{
    std::vector<quint8> isNew;   // per record of the current list
    std::vector<quint8> isGone;  // per record of the older list
    qsizetype newCount = 0;
    qsizetype goneCount = 0;
};

EditionComparison compareEditions(const CanList &current, const CanList &older);

// The same with another hash of the ten values, which decides the speed,
// never the result: the tests use one under which every can collides.
using RecordHash = quint64 (*)(const CanList::RecordCells &);
EditionComparison compareEditions(const CanList &current, const CanList &older, RecordHash hash);
