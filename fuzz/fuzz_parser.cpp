// Parsing a can list from arbitrary lines: the header check, the records and
// their cells, the edition text, and the sort by a column in an order.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kc_columns.h"
#include "kc_sort.h"
#include "kc_sortcollation.h"
#include "kc_sortvalue.h"
#include "kl_textcodec.h"

#include <QStringDecoder>

#include <array>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kHeaderText = u"R U V ' S      B I E R";

// A record's cells, each a view of the line it came from.
using Cells = std::array<QStringView, ColumnCount>;

// Valid UTF-8 reaches characters beyond Windows-1252, surrogate pairs
// included; anything else is taken as Windows-1252, as a list file without a
// byte-order mark is, and its lines are kept as their bytes.
struct Input
{
    TextLines text;                  // the lines as UTF-16 text
    std::vector<QStringView> lines;  // each line of text
    ListLines kept;
};

Input readInput(QByteArrayView bytes)
{
    Input input;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError();
    input.text = splitLines(isUtf8 ? decoded : decodeAnsi(bytes));
    input.lines.reserve(size_t(input.text.size()));
    for (const QStringView line : input.text)
        input.lines.push_back(line);
    if (isUtf8) {
        input.kept = input.text;
        return input;
    }
    AnsiLines kept;
    kept.reserve(input.text.unitCount());
    for (const QStringView line : input.lines) {
        kept.appendWritten(line.size(), [&](char *out) {
            qsizetype replaced = 0;
            char *end = writeAnsi(out, line, replaced);
            KV_FUZZ_CHECK(replaced == 0);
            return end;
        });
    }
    input.kept = kept;
    return input;
}

// Record lines by the format's rule: not empty after removing the blanks at
// the end, and not beginning with "*".
std::vector<qsizetype> recordLines(const std::vector<QStringView> &lines)
{
    std::vector<qsizetype> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        QStringView t = lines[i];
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        if (!t.isEmpty() && t.front() != u'*')
            out.push_back(qsizetype(i));
    }
    return out;
}

// Every cell is the start of its field in the line it came from, never longer
// than the field and never ending with a blank. (The record's cells are
// read all at once here, as the writers read them, and one by one where
// the list read in two parts is compared with them.)
Cells checkedCells(const CanList &list, quint32 record, QStringView line)
{
    const CanList::RecordCells read = list.recordCells(record);
    Cells cells;
    for (int c = 0; c < ColumnCount; ++c) {
        const TextView cell = read[size_t(c)];
        const FieldSpan span = kFieldSpans[size_t(c)];
        KV_FUZZ_CHECK(cell.size() <= span.length);
        KV_FUZZ_CHECK(cell.isEmpty() || cell.back() != u' ');
        KV_FUZZ_CHECK(cell.isEmpty() || span.start + cell.size() <= line.size());
        if (cell.isEmpty())
            continue;
        const QStringView own = line.sliced(span.start, cell.size());
        KV_FUZZ_CHECK(cell == own);
        cells[size_t(c)] = own;
    }
    return cells;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

bool isValueColumn(int column)
{
    return column == ColBestBefore || column == ColAcquired || column == ColInvNo;
}

// The value order's groups: dates or numbers, other texts, empty texts.
int valueGroup(int column, QStringView text)
{
    if (text.isEmpty())
        return 2;
    if (!isValueColumn(column))
        return 1;
    return (column == ColInvNo ? numberDigits(text).has_value() : dateValue(text).has_value()) ? 0 : 1;
}

// Compares two texts of a group as the order does; empty texts compare equal.
int compareInOrder(const SortOrder &order, int group, QStringView a, QStringView b)
{
    int c = 0;
    if (!order.byValue || (group == 1 && isValueColumn(order.column))) {
        c = sign(compareCanText(a, b));
    } else if (group == 1) {
        static const GermanCollator collator;
        c = sign(collator.compare(a, b));
    } else if (group == 0 && order.column == ColInvNo) {
        const QString da = numberDigits(a)->toString();
        const QString db = numberDigits(b)->toString();
        c = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : sign(da.compare(db));
    } else if (group == 0) {
        const quint32 va = *dateValue(a);
        const quint32 vb = *dateValue(b);
        c = (va > vb) - (va < vb);
    }
    return order.descending ? -c : c;
}

// After a sort the rows are a permutation of the records, each showing its
// record's text, in the order: the value order's groups one after the other,
// each ordered as chosen, equal texts in record (file) order.
void checkSorted(const CanList &list, const SortOrder &order, const std::vector<Cells> &records)
{
    const int column = order.column;
    std::vector<bool> seen(records.size(), false);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        const quint32 record = list.recordAt(row);
        KV_FUZZ_CHECK(record < records.size() && !seen[record]);
        seen[record] = true;
        KV_FUZZ_CHECK(list.cell(row, column) == records[record][size_t(column)]);
        if (row == 0)
            continue;
        // Each row's text was just checked to be its record's.
        const QStringView prev = records[list.recordAt(row - 1)][size_t(column)];
        const QStringView cur = records[record][size_t(column)];
        KV_FUZZ_CHECK(sign(compareCanText(prev, cur)) == -sign(compareCanText(cur, prev)));
        int group = 1;
        if (order.byValue) {
            group = valueGroup(column, cur);
            const int prevGroup = valueGroup(column, prev);
            KV_FUZZ_CHECK(prevGroup <= group);
            if (prevGroup < group)
                continue;
        }
        const int c = compareInOrder(order, group, prev, cur);
        KV_FUZZ_CHECK(c < 0 || (c == 0 && list.recordAt(row - 1) < record));
    }
}

// The first count lines, in the form they are kept in.
ListLines firstLines(const ListLines &lines, qsizetype count)
{
    const auto first = [count](const auto &all) {
        std::remove_cvref_t<decltype(all)> out;
        for (const auto line : all) {
            if (out.size() == count)
                break;
            out.append(line);
        }
        return out;
    };
    return lines.isAnsi() ? ListLines(first(lines.ansi())) : ListLines(first(lines.utf16()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Input input = readInput(QByteArrayView(data, qsizetype(size)));
    const std::vector<QStringView> &lines = input.lines;

    const bool header = hasListHeader(input.text);
    KV_FUZZ_CHECK(hasListHeader(input.kept) == header);
    if (header)
        KV_FUZZ_CHECK(lines[2].size() >= 56 && lines[2].sliced(34, 22) == kHeaderText);

    CanList list;
    const QString edition = list.appendRecords(input.kept);
    if (!edition.isNull())
        KV_FUZZ_CHECK(edition.startsWith(u"Ausgabe"_s) && edition.size() <= 30);

    const std::vector<qsizetype> sourceLines = recordLines(lines);
    KV_FUZZ_CHECK(list.rowCount() == qsizetype(sourceLines.size()));
    std::vector<Cells> records;
    records.reserve(sourceLines.size());
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        KV_FUZZ_CHECK(list.recordAt(row) == quint32(row));
        records.push_back(checkedCells(list, quint32(row), lines[sourceLines[size_t(row)]]));
    }

    // Appending the lines in two parts gives the same records as in one, the
    // first part kept as read and the second as UTF-16 text.
    CanList parts;
    const size_t half = lines.size() / 2;
    parts.appendRecords(firstLines(input.kept, qsizetype(half)));
    TextLines rest;
    rest.reserve(input.text.unitCount());
    for (size_t i = half; i < lines.size(); ++i)
        rest.append(lines[i]);
    parts.appendRecords(rest);
    KV_FUZZ_CHECK(parts.rowCount() == list.rowCount());
    for (qsizetype row = 0; row < parts.rowCount(); ++row)
        for (int c = 0; c < ColumnCount; ++c)
            KV_FUZZ_CHECK(parts.cell(row, c) == records[size_t(row)][size_t(c)]);

    // One order per input, chosen by its size: forty sorts of every input
    // would leave the fuzzer a fortieth of the inputs to try.
    const SortOrder order{int(size % ColumnCount), (size / ColumnCount) % 2 == 1, (size / (2 * ColumnCount)) % 2 == 1};
    list.sort(order);
    checkSorted(list, order, records);
    return 0;
}
