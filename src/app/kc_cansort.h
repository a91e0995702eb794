#pragma once

#include <QStringView>

#include <vector>

// The one place where the list's text order folds case: ASCII letters become
// upper case, every other unit stays as it is.
inline char16_t foldCanUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// The numbers 0 .. texts.size()-1 ordered ascending by compareCanText on
// their texts; numbers whose texts compare equal stay in ascending order.
std::vector<quint32> orderByCanText(const std::vector<QStringView> &texts);
