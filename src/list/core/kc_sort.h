#pragma once

#include "kl_textview.h"

#include <functional>
#include <vector>

// The one place where the list's text order folds case: ASCII letters become
// upper case, every other unit stays as it is.
inline char16_t foldCanUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// The list's order of texts: ASCII letters compare without case, every other
// character by its UTF-16 code; a shorter text comes before its extensions.
// Independent of the user's locale. Negative, zero or positive.
int compareCanText(TextView a, TextView b);

// The numbers 0 .. count-1 ordered by compareCanText on their texts
// (textOf(number), asked twice, and again for the texts whose first units
// equal those of others, once for each further key of units they need),
// ascending or descending; numbers whose texts compare equal stay in
// ascending order either way. newText, when given, receives for each place
// of the order whether its text differs from the one before (true at the
// first). At most PrefixKey::kMaxNumbers numbers. askAhead, when given, asks
// the processor for what textOf(number) will read, without waiting for it:
// the texts whose first units are equal are asked for again in the order of
// their keys, scattered over the list, and what leads to a text is best
// fetched a few texts before the text itself.
std::vector<quint32> orderByCanText(quint32 count, const std::function<TextView(quint32)> &textOf,
                                    bool descending = false, std::vector<bool> *newText = nullptr,
                                    const std::function<void(quint32)> &askAhead = {});
