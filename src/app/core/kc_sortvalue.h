#pragma once

#include "kc_sortcollation.h"
#include "kl_textview.h"

#include <functional>
#include <optional>
#include <vector>

// The order of a column by the values its texts stand for, beside the list's
// text order: what a collector means by "sorted by best-before date".

// A text that, without blanks at its ends, is a date D.M.Y or M.Y (D and M of
// one or two digits, Y of two or four; day 1-31, month 1-12): its year, month
// and day as one number that orders like the dates, day 0 for M.Y. A year yy
// is 20yy up to 69, else 19yy.
std::optional<quint32> dateValue(TextView text);

// A text that, without blanks at its ends, holds ASCII digits only: those
// digits without leading zeros ("0" for zero), which order like the numbers
// when compared by length first.
std::optional<TextView> numberDigits(TextView text);

// The numbers 0 .. count-1 in the value order of the column's texts
// (textOf(number), each asked a few times), in three groups: first the dates
// of "MHD" and "Anschaffung" or the numbers of "Inv.Nr." by value; then the
// other non-empty texts, in text order in those three columns and by German
// collation ignoring case in every other; last the empty texts. The first two
// groups are ordered ascending or descending; equal values, and the empty
// texts, stay in ascending order of their numbers. The collation keys take
// at most keyRoom bytes (see germanCollationRanks).
std::vector<quint32> orderByValue(quint32 count, int column, const std::function<TextView(quint32)> &textOf,
                                  bool descending, qsizetype keyRoom = kUnlimitedKeyRoom);
