#pragma once

#include <QStringView>

#include <optional>

// A date as the list writes best-before and acquisition dates: day and month
// or month alone, with a year.
struct CanDate
{
    int year = 0;
    int month = 0;
    int day = 0;  // 0 when only month and year are given
};

// The date a value stands for: without the blanks at its ends, D.M.Y or M.Y
// with one or two ASCII digits for D and M and two or four for Y; the day
// 1 to 31, the month 1 to 12. A two-digit year yy is 20yy up to 69 and 19yy
// from 70. Anything else is no date.
std::optional<CanDate> parseCanDate(QStringView value);
