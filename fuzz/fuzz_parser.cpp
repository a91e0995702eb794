// Parsing a can list from arbitrary lines: the header check, the records and
// their cells, the edition text, and the sort by every column.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kc_columns.h"
#include "kl_textcodec.h"

#include <QStringDecoder>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kHeaderText = u"R U V ' S      B I E R";

using Cells = std::array<QString, ColumnCount>;

// Valid UTF-8 reaches characters beyond Latin-1, surrogate pairs included;
// anything else is taken as Latin-1, which reaches every control character.
QString decodeInput(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Record lines by the format's rule: not empty after removing the blanks at
// the end, and not beginning with "*".
std::vector<qsizetype> recordLines(const QStringList &lines)
{
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView t = lines[i];
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        if (!t.isEmpty() && t.front() != u'*')
            out.push_back(i);
    }
    return out;
}

// Every cell is the start of its field in the line it came from, never longer
// than the field and never ending with a blank.
Cells checkedCells(const CanList &list, qsizetype row, QStringView line)
{
    Cells cells;
    for (int c = 0; c < ColumnCount; ++c) {
        const QStringView cell = list.cell(row, c);
        const FieldSpan span = kFieldSpans[size_t(c)];
        KV_FUZZ_CHECK(cell.size() <= span.length);
        KV_FUZZ_CHECK(cell.isEmpty() || cell.back() != u' ');
        // (Qt's startsWith finds no empty text in a null view: a field past
        // the end of the line is empty, whichever way it is made.)
        KV_FUZZ_CHECK(cell.isEmpty() || line.mid(span.start).startsWith(cell));
        cells[size_t(c)] = cell.toString();
    }
    return cells;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// After sorting by a column the rows are a permutation of the records, each
// showing its record's text, ordered by compareCanText, equal texts in
// record (file) order.
void checkSorted(const CanList &list, int column, const std::vector<Cells> &records)
{
    std::vector<bool> seen(records.size(), false);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        const quint32 record = list.recordAt(row);
        KV_FUZZ_CHECK(record < records.size() && !seen[record]);
        seen[record] = true;
        KV_FUZZ_CHECK(list.cell(row, column) == records[record][size_t(column)]);
        if (row == 0)
            continue;
        const QStringView prev = list.cell(row - 1, column);
        const QStringView cur = list.cell(row, column);
        const int order = compareCanText(prev, cur);
        KV_FUZZ_CHECK(sign(order) == -sign(compareCanText(cur, prev)));
        KV_FUZZ_CHECK(order < 0 || (order == 0 && list.recordAt(row - 1) < record));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = splitLines(decodeInput(QByteArrayView(data, qsizetype(size))));

    if (hasListHeader(lines))
        KV_FUZZ_CHECK(lines[2].size() >= 56 && QStringView(lines[2]).sliced(34, 22) == kHeaderText);

    CanList list;
    const QString edition = list.appendRecords(lines);
    if (!edition.isNull())
        KV_FUZZ_CHECK(edition.startsWith(u"Ausgabe"_s) && edition.size() <= 30);

    const std::vector<qsizetype> sourceLines = recordLines(lines);
    KV_FUZZ_CHECK(list.rowCount() == qsizetype(sourceLines.size()));
    std::vector<Cells> records;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        KV_FUZZ_CHECK(list.recordAt(row) == quint32(row));
        records.push_back(checkedCells(list, row, lines[sourceLines[size_t(row)]]));
    }

    // Appending the lines in two parts gives the same records as in one.
    CanList parts;
    const qsizetype half = lines.size() / 2;
    parts.appendRecords(lines.first(half));
    parts.appendRecords(lines.sliced(half));
    KV_FUZZ_CHECK(parts.rowCount() == list.rowCount());
    for (qsizetype row = 0; row < parts.rowCount(); ++row)
        for (int c = 0; c < ColumnCount; ++c)
            KV_FUZZ_CHECK(parts.cell(row, c) == records[size_t(row)][size_t(c)]);

    for (int c = 0; c < ColumnCount; ++c) {
        list.sortByColumn(c);
        checkSorted(list, c, records);
    }
    return 0;
}
