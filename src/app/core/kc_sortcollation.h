#pragma once

#include <QStringView>

#include <vector>

// German collation ignoring case (accents count, letter case does not), the
// same whatever the user's locale: for each text its rank, 0-based; texts
// that collate equal share a rank, and the ranks order like the texts.
// rankCount receives the number of ranks. Throws KvError when the collation
// cannot be had.
std::vector<quint32> germanCollationRanks(const std::vector<QStringView> &texts, quint32 &rankCount);
