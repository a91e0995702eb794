#include "kc_sortvalue.h"

#include "kc_columns.h"
#include "kc_sort.h"
#include "kc_sortcollation.h"

#include <algorithm>

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiDigits(TextView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return false;
    }
    return !text.isEmpty();
}

// The value of ASCII digits, as many as a 64-bit number holds.
quint64 digitsValue(TextView digits)
{
    quint64 value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        value = value * 10 + (digits[i] - u'0');
    return value;
}

// Compares two numbers given by their digits without leading zeros.
int compareDigits(TextView a, TextView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

qsizetype indexOfDot(TextView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'.')
            return i;
    }
    return -1;
}

// The digits of the longest numbers do not fit into 64 bits: they all share
// this key, above every other, and are compared by their digits.
constexpr quint64 kLongNumber = ~quint64(0);
constexpr qsizetype kMaxKeyDigits = 19;

std::optional<quint64> numberKey(TextView text)
{
    const std::optional<TextView> digits = numberDigits(text);
    if (!digits)
        return std::nullopt;
    return digits->size() > kMaxKeyDigits ? kLongNumber : digitsValue(*digits);
}

// The numbers that have a rank, by rank: counted into their places in
// ascending order of the numbers, so that equal ranks keep that order.
std::vector<quint32> orderByRank(const std::vector<quint32> &rankOf, quint32 rankCount, quint32 unranked)
{
    std::vector<quint32> start(size_t(rankCount) + 1);
    for (const quint32 rank : rankOf)
        if (rank != unranked)
            ++start[rank + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<quint32> order(start.back());
    for (quint32 number = 0; number < rankOf.size(); ++number)
        if (rankOf[number] != unranked)
            order[start[rankOf[number]]++] = number;
    return order;
}

// German collation for the columns of names and places. Lists repeat their
// countries, places and breweries many times; each different text is
// collated once. The quick text order finds the different texts: texts equal
// in it differ at most in the case of ASCII letters, so they collate equal.
// Each different text is known by the number of one of its rows, which costs
// less than a view of it.
std::vector<quint32> orderByCollation(quint32 count, const std::function<TextView(quint32)> &textOf, bool descending,
                                      qsizetype keyRoom)
{
    std::vector<bool> newText;
    const std::vector<quint32> byText = orderByCanText(count, textOf, false, &newText);

    // The empty texts come first in the text order, in ascending order.
    const bool emptyFirst = count > 0 && textOf(byText[0]).isEmpty();
    size_t emptyCount = 0;
    while (emptyFirst && emptyCount < byText.size() && (emptyCount == 0 || !newText[emptyCount]))
        ++emptyCount;
    constexpr quint32 kEmpty = ~quint32(0);
    std::vector<quint32> rankOf(count, kEmpty);  // first the index into different
    std::vector<quint32> different;
    for (size_t i = emptyCount; i < byText.size(); ++i) {
        if (newText[i] || different.empty())
            different.push_back(byText[i]);
        rankOf[byText[i]] = quint32(different.size() - 1);
    }
    newText = {};

    quint32 rankCount = 0;
    const std::vector<quint32> differentRank = germanCollationRanks(
        quint32(different.size()), [&](quint32 i) { return textOf(different[i]); }, rankCount, keyRoom);
    different = {};
    for (quint32 &rank : rankOf) {
        if (rank != kEmpty)
            rank = descending ? rankCount - 1 - differentRank[rank] : differentRank[rank];
    }
    std::vector<quint32> order = orderByRank(rankOf, rankCount, kEmpty);
    order.insert(order.end(), byText.begin(), byText.begin() + qsizetype(emptyCount));
    return order;
}

}  // namespace

std::optional<quint32> dateValue(TextView text)
{
    text = trimBlanks(text);
    const qsizetype firstDot = indexOfDot(text, 0);
    if (firstDot < 0)
        return std::nullopt;
    const qsizetype secondDot = indexOfDot(text, firstDot + 1);
    TextView day;
    TextView month = text.first(firstDot);
    TextView year = text.sliced(firstDot + 1);
    if (secondDot >= 0) {
        day = month;
        month = text.sliced(firstDot + 1, secondDot - firstDot - 1);
        year = text.sliced(secondDot + 1);
    }
    const auto ofLength = [](TextView digits, qsizetype shortest, qsizetype longest) {
        return digits.size() >= shortest && digits.size() <= longest && isAsciiDigits(digits);
    };
    if ((secondDot >= 0 && !ofLength(day, 1, 2)) || !ofLength(month, 1, 2) || !(year.size() == 2 || year.size() == 4)
        || !isAsciiDigits(year))
        return std::nullopt;
    const auto d = secondDot >= 0 ? int(digitsValue(day)) : 0;
    const auto m = int(digitsValue(month));
    auto y = int(digitsValue(year));
    if ((secondDot >= 0 && (d < 1 || d > 31)) || m < 1 || m > 12)
        return std::nullopt;
    if (year.size() == 2)
        y += y <= 69 ? 2000 : 1900;
    return quint32(y * 10000 + m * 100 + d);
}

std::optional<TextView> numberDigits(TextView text)
{
    text = trimBlanks(text);
    if (!isAsciiDigits(text))
        return std::nullopt;
    while (text.size() > 1 && text.front() == u'0')
        text = text.sliced(1);
    return text;
}

std::vector<quint32> orderByValue(quint32 count, int column, const std::function<TextView(quint32)> &textOf,
                                  bool descending, qsizetype keyRoom)
{
    if (column != ColBestBefore && column != ColAcquired && column != ColInvNo)
        return orderByCollation(count, textOf, descending, keyRoom);

    struct Valued
    {
        quint64 key;
        quint32 number;
    };
    std::vector<Valued> valued;
    std::vector<quint32> others;
    std::vector<quint32> empty;
    for (quint32 number = 0; number < count; ++number) {
        const TextView text = textOf(number);
        const std::optional<quint64> key =
            column == ColInvNo ? numberKey(text) : std::optional<quint64>(dateValue(text));
        if (key)
            valued.push_back({*key, number});
        else if (text.isEmpty())
            empty.push_back(number);
        else
            others.push_back(number);
    }

    const auto ordered = [descending](int c) { return descending ? c > 0 : c < 0; };
    std::sort(valued.begin(), valued.end(), [&](const Valued &a, const Valued &b) {
        if (a.key != b.key)
            return ordered(a.key < b.key ? -1 : 1);
        if (a.key == kLongNumber) {
            if (const int c = compareDigits(*numberDigits(textOf(a.number)), *numberDigits(textOf(b.number))))
                return ordered(c);
        }
        return a.number < b.number;
    });

    std::vector<quint32> order;
    order.reserve(count);
    for (const Valued &v : valued)
        order.push_back(v.number);
    const std::vector<quint32> othersOrder = orderByCanText(
        quint32(others.size()), [&](quint32 i) { return textOf(others[i]); }, descending);
    for (const quint32 i : othersOrder)
        order.push_back(others[i]);
    order.insert(order.end(), empty.begin(), empty.end());
    return order;
}
