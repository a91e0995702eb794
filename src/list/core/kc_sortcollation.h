#pragma once

#include "kl_textview.h"

#include <QStringView>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

struct UCollator;

// No limit on the memory of collation keys.
inline constexpr qsizetype kUnlimitedKeyRoom = std::numeric_limits<qsizetype>::max();

// German collation ignoring case (accents count, letter case does not), the
// same whatever the user's locale: for each of the texts 0 .. count-1
// (textOf(number), asked from two threads at once) its rank, 0-based; texts
// that collate equal share a rank, and the ranks order like the texts.
// rankCount receives the number of ranks. The texts' collation keys take at
// most keyRoom bytes, or 17 bytes each where that is less: a text whose key
// is cut short is asked for again where the key does not settle its place.
// Throws KvError when the collation cannot be had.
std::vector<quint32> germanCollationRanks(quint32 count, const std::function<TextView(quint32)> &textOf,
                                          quint32 &rankCount, qsizetype keyRoom = kUnlimitedKeyRoom);

// The same German collation for comparing texts one pair at a time (the
// categories of the ListDB file, the statistics): letter case ignored,
// accents counted, identical on every machine and platform, whatever the
// user's locale. With DigitsByValue, a run of digits compares by its number
// ("Karton 2" before "Karton 10"). Copies share the collator; compare may be
// called from several threads at once. Throws KvError when the collation
// cannot be had.
class GermanCollator
{
public:
    enum Digits { DigitsAsText, DigitsByValue };
    explicit GermanCollator(Digits digits = DigitsAsText);

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(QStringView a, QStringView b) const;

private:
    std::shared_ptr<UCollator> m_collator;
};
