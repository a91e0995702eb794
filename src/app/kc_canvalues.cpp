#include "kc_canvalues.h"

#include <array>

namespace {

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.sliced(1);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

// The value of a run of ASCII digits, or -1 when it is empty or holds
// anything else. Runs are at most four digits long here.
int digitsValue(QStringView s)
{
    if (s.isEmpty())
        return -1;
    int value = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<CanDate> parseCanDate(QStringView value)
{
    value = trimBlanks(value);
    // The longest date, "31.12.2013", has ten units: a longer value is none,
    // and a long text is never split.
    if (value.size() > 10)
        return std::nullopt;
    std::array<QStringView, 3> parts;
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] != u'.')
            continue;
        if (count == qsizetype(parts.size()))
            return std::nullopt;
        parts[size_t(count++)] = value.sliced(start, i - start);
        start = i + 1;
    }
    if (count < 2)
        return std::nullopt;

    const QStringView yearText = parts[size_t(count - 1)];
    const QStringView monthText = parts[size_t(count - 2)];
    const QStringView dayText = count == 3 ? parts[0] : QStringView();
    if (yearText.size() != 2 && yearText.size() != 4)
        return std::nullopt;
    if (monthText.size() > 2 || dayText.size() > 2 || (count == 3 && dayText.isEmpty()))
        return std::nullopt;

    CanDate date;
    date.year = digitsValue(yearText);
    date.month = digitsValue(monthText);
    date.day = count == 3 ? digitsValue(dayText) : 0;
    if (date.year < 0 || date.month < 1 || date.month > 12)
        return std::nullopt;
    if (count == 3 && (date.day < 1 || date.day > 31))
        return std::nullopt;
    if (yearText.size() == 2)
        date.year += date.year <= 69 ? 2000 : 1900;
    return date;
}
