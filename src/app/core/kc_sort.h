#pragma once

#include <QStringView>

#include <functional>
#include <vector>

// The one place where the list's text order folds case: ASCII letters become
// upper case, every other unit stays as it is.
inline char16_t foldCanUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// The numbers 0 .. count-1 ordered by compareCanText on their texts
// (textOf(number), each asked once), ascending or descending; numbers whose
// texts compare equal stay in ascending order either way. newText, when
// given, receives for each place of the order whether its text differs from
// the one before (true at the first).
std::vector<quint32> orderByCanText(quint32 count, const std::function<QStringView(quint32)> &textOf,
                                    bool descending = false, std::vector<bool> *newText = nullptr);
