// The writers fed with the rows of an arbitrary list: the UTF-8 CSV
// files parse back to the cells, the ListDB file has exactly the cells the
// rows demand, and the list text reads back to the same lines.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kc_columns.h"
#include "kl_textcodec.h"
#include "kvwriters.h"

#include <QList>
#include <QStringDecoder>
#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace {

// Splits a file of CR LF ended lines; every line must end so.
QList<QByteArrayView> crlfLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf("\r\n");
        KV_FUZZ_CHECK(end >= 0);
        lines.append(bytes.first(end));
        bytes = bytes.sliced(end + 2);
    }
    return lines;
}

// The cells of one line of a CSV file whose every cell is quoted: each as
// it stands between its quotes, quotes inside still doubled.
QVarLengthArray<QStringView, ColumnCount> quotedCells(QStringView line, QChar separator)
{
    QVarLengthArray<QStringView, ColumnCount> cells;
    qsizetype i = 0;
    while (true) {
        KV_FUZZ_CHECK(i < line.size() && line[i] == u'"');
        const qsizetype start = ++i;
        for (;;) {
            const qsizetype quote = line.indexOf(u'"', i);
            KV_FUZZ_CHECK(quote >= 0);
            i = quote + 1;
            if (i == line.size() || line[i] != u'"')
                break;
            ++i;
        }
        cells.append(line.sliced(start, i - 1 - start));
        if (i == line.size())
            return cells;
        KV_FUZZ_CHECK(line[i] == separator);
        ++i;
    }
}

// Whether a quoted cell of a UTF-8 file holds the cell: its quotes doubled,
// a lone surrogate (which UTF-8 cannot hold) as U+FFFD, and in the
// spreadsheet file what a spreadsheet would run as a formula behind an
// apostrophe.
bool holdsCell(QStringView quoted, TextView cell, bool spreadsheet)
{
    qsizetype at = 0;
    const auto next = [&](char16_t unit) { return at < quoted.size() && quoted[at++] == unit; };
    const bool formula =
        spreadsheet && cell.size() > 1 && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@');
    if (formula && !next(u'\''))
        return false;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t unit = cell[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < cell.size() && QChar::isLowSurrogate(cell[i + 1])) {
            if (!next(unit) || !next(cell[++i]))
                return false;
        } else if (!next(QChar::isSurrogate(unit) ? char16_t(QChar::ReplacementCharacter) : unit)
                   || (unit == u'"' && !next(u'"'))) {
            return false;
        }
    }
    return at == quoted.size();
}

void checkCsv(const QByteArray &file, const CanList &rows, const QList<int> &columns, QChar separator = u',')
{
    KV_FUZZ_CHECK(file.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArrayView> lines = crlfLines(QByteArrayView(file).sliced(3));
    KV_FUZZ_CHECK(lines.size() == rows.rowCount() + 1);
    // Each line is decoded into the same buffer: none has more UTF-16 units
    // than bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString buffer(file.size(), Qt::Uninitialized);
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QChar *end = utf8.appendToBuffer(buffer.data(), lines[row + 1]);
        const auto cells = quotedCells(QStringView(buffer.constData(), end), separator);
        KV_FUZZ_CHECK(cells.size() == columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            KV_FUZZ_CHECK(holdsCell(cells[c], rows.cell(row, columns[c]), separator == u';'));
    }
}

void checkListDb(const QByteArray &file, const CanList &rows)
{
    const QList<QByteArrayView> lines = crlfLines(file);
    KV_FUZZ_CHECK(lines.size() == rows.rowCount() + 1);
    KV_FUZZ_CHECK(lines[0].count(',') == 17);
    static constexpr int kOptional[] = {ColPlace,    ColCountry, ColInvNo,   ColBestBefore,
                                        ColAcquired, ColSponsor, ColStorage, ColExtra};
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        qsizetype cells = 3;
        for (const int column : kOptional)
            cells += rows.cell(row, column).isEmpty() ? 0 : 1;
        // No value keeps a comma, so the commas are exactly the separators.
        KV_FUZZ_CHECK(lines[row + 1].count(',') == cells - 1);
        // The caption is the second value, between the first two commas.
        const QByteArrayView line = lines[row + 1];
        const qsizetype start = line.indexOf(',') + 1;
        const qsizetype end = line.indexOf(',', start);
        KV_FUZZ_CHECK(start > 0 && end >= start);
        KV_FUZZ_CHECK(line.sliced(start, end - start)
                      == encodeAnsi(ReplaceCommas(rows.cell(row, ColCaption).toString())));
    }
}

// The file the writer writes of the rows.
QByteArray writtenFile(size_t writer, const CanList &rows)
{
    switch (writer) {
    case 1:
        return utf8CsvFile(rows);
    case 2:
        return fullCsvFile(rows);
    case 3:
        return semicolonCsvFile(rows);
    default:
        return listDbCsvFile(rows, {});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One writer per input and one sort column, chosen by its size: all
    // five writers for every input would leave the fuzzer a fifth of the
    // inputs to try.
    const LoadedText text = decodeTextFile(QByteArrayView(data, qsizetype(size)));
    const size_t writer = size % 5;
    if (writer == 0) {
        const QByteArray file = listTextFile(text);
        KV_FUZZ_CHECK(decodeTextFile(file).lines == text.lines);
        if (text.lines.isAnsi())
            KV_FUZZ_CHECK(listTextFile(LoadedText{text.lines.toUtf16(), text.encoding, text.nulLine}) == file);
        return 0;
    }
    CanList rows;
    rows.appendRecords(text.lines);
    if (rows.rowCount() > 1)
        rows.sortByColumn(int(size / 5 % ColumnCount));
    const QByteArray file = writtenFile(writer, rows);

    // A list kept as the bytes of its file writes what the same list as
    // UTF-16 text writes.
    if (text.lines.isAnsi()) {
        CanList textRows;
        textRows.appendRecords(text.lines.toUtf16());
        if (textRows.rowCount() > 1)
            textRows.sortByColumn(int(size / 5 % ColumnCount));
        KV_FUZZ_CHECK(writtenFile(writer, textRows) == file);
    }

    if (writer == 1) {
        checkCsv(file, rows, {ColCaption, ColBrewery, ColPlace, ColCountry});
    } else if (writer == 2 || writer == 3) {
        static const QList<int> all = [] {
            QList<int> columns;
            for (int c = 0; c < ColumnCount; ++c)
                columns.append(c);
            return columns;
        }();
        checkCsv(file, rows, all, writer == 2 ? u',' : u';');
    } else {
        checkListDb(file, rows);
    }
    return 0;
}
