// The quick filter from arbitrary text over an arbitrary list. The input's
// first line is a filter text typed before, its second the filter text, the
// rest the list's lines. Whatever was typed before, the rows that match are
// exactly those that meet every condition of the text, checked value by
// value, also after a caption edit.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kc_columns.h"
#include "kc_filter.h"
#include "kc_filterfold.h"
#include "kc_filterquery.h"
#include "kc_sortvalue.h"
#include "kl_lines.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// Valid UTF-8 reaches characters beyond Latin-1; anything else is taken as
// Latin-1, which reaches every control character.
QString decodeInput(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

using Folded = std::array<QByteArray, ColumnCount>;

Folded foldedValues(const CanList &list, quint32 record)
{
    Folded values;
    for (int c = 0; c < ColumnCount; ++c)
        values[size_t(c)] = foldForFilter(list.recordCell(record, c).toString());
    return values;
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// A column condition: the value without blanks at its ends is the text, or,
// in a date column, a date of the year that four digits name.
bool meetsColumn(const FilterTerm &term, const Folded &values)
{
    const QByteArrayView own = trimBlanks(values[size_t(term.column)]);
    const QByteArrayView wanted = trimBlanks(term.text);
    if (own == wanted)
        return true;
    const bool dateColumn = term.column == ColBestBefore || term.column == ColAcquired;
    const bool year =
        wanted.size() == 4 && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!dateColumn || !year)
        return false;
    const bool ascii = std::all_of(own.begin(), own.end(), [](char c) { return quint8(c) < 0x80; });
    const std::optional<quint32> date = ascii ? dateValue(QString::fromLatin1(own)) : std::nullopt;
    return date && int(*date / 10000) == wanted.toInt();
}

// The rule itself, record by record: each condition holds (a word or phrase
// in one of the values, a column's value) or, for an exclusion, does not.
// Empty when the text has no conditions.
std::vector<quint8> expectedFlags(const std::vector<Folded> &records, const QString &text)
{
    const FilterTerms terms = parseFilterText(text);
    if (terms.empty())
        return {};
    std::vector<quint8> flags;
    for (const Folded &values : records) {
        flags.push_back(quint8(std::all_of(terms.begin(), terms.end(), [&](const FilterTerm &term) {
            const bool holds = term.column >= 0
                ? meetsColumn(term, values)
                : std::any_of(values.begin(), values.end(), [&](const QByteArray &v) { return v.contains(term.text); });
            return holds != term.exclude;
        })));
    }
    return flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines = splitLines(decodeInput(QByteArrayView(data, qsizetype(size)))).toStringList();
    const QString before = lines.value(0);
    const QString text = lines.value(1);
    lines = lines.mid(2);
    CanList list;
    list.appendRecords(lines);
    std::vector<Folded> records;
    for (quint32 record = 0; record < quint32(list.recordCount()); ++record)
        records.push_back(foldedValues(list, record));

    // The first text searches every record; the second, where it narrows the
    // first, only the previous result, and must find the same.
    CanFilter filter;
    filter.setText(before, list);
    KV_FUZZ_CHECK(filter.isActive() == !parseFilterText(before).empty());
    KV_FUZZ_CHECK(filter.flags() == expectedFlags(records, before));
    filter.setText(text, list);
    KV_FUZZ_CHECK(filter.flags() == expectedFlags(records, text));

    // A caption edited in place counts from the next filter text on.
    if (!records.empty()) {
        list.setRecordCaption(0, before);
        filter.recordEdited(list, 0);
        records[0] = foldedValues(list, 0);
        filter.setText(QString(), list);
        filter.setText(text, list);
        KV_FUZZ_CHECK(filter.flags() == expectedFlags(records, text));
    }
    return 0;
}
