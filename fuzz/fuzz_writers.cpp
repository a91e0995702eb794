// The writers fed with the rows of an arbitrary list: the UTF-8 CSV
// files parse back to the cells, the ListDB file has exactly the cells the
// rows demand, and the list text reads back to the same lines.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kl_textcodec.h"
#include "kvwriters.h"

#include <QList>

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

// The cells of one line of a CSV file whose every cell is quoted, quotes
// inside doubled.
QStringList quotedCells(QStringView line, QChar separator)
{
    QStringList cells;
    qsizetype i = 0;
    while (true) {
        KV_FUZZ_CHECK(i < line.size() && line[i] == u'"');
        QString cell;
        for (++i;; ++i) {
            KV_FUZZ_CHECK(i < line.size());
            if (line[i] != u'"') {
                cell += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else {
                break;
            }
        }
        cells.append(cell);
        ++i;
        if (i == line.size())
            return cells;
        KV_FUZZ_CHECK(line[i] == separator);
        ++i;
    }
}

// What a cell becomes in the UTF-8 files: a lone surrogate, which UTF-8
// cannot hold, is written as U+FFFD.
QString throughUtf8(QStringView cell)
{
    QString out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c.isHighSurrogate() && i + 1 < cell.size() && cell[i + 1].isLowSurrogate()) {
            out += c;
            out += cell[++i];
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

// A cell of the spreadsheet file: what a spreadsheet would run as a formula
// behind an apostrophe.
QString spreadsheetCell(QStringView cell)
{
    const bool formula = cell.size() > 1 && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@');
    QString text = cell.toString();
    if (formula)
        text.prepend(u'\'');
    return text;
}

void checkCsv(const QByteArray &file, const CanList &rows, const QList<int> &columns, QChar separator = u',')
{
    KV_FUZZ_CHECK(file.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArrayView> lines = crlfLines(QByteArrayView(file).sliced(3));
    KV_FUZZ_CHECK(lines.size() == rows.rowCount() + 1);
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QStringList cells = quotedCells(QString::fromUtf8(lines[row + 1]), separator);
        KV_FUZZ_CHECK(cells.size() == columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            KV_FUZZ_CHECK(cells[c]
                          == throughUtf8(separator == u';' ? spreadsheetCell(rows.cell(row, columns[c]).toString())
                                                           : rows.cell(row, columns[c]).toString()));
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
        const QList<QByteArray> parts = lines[row + 1].toByteArray().split(',');
        KV_FUZZ_CHECK(parts[1] == encodeAnsi(ReplaceCommas(rows.cell(row, ColCaption).toString())));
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
        KV_FUZZ_CHECK(decodeTextFile(listTextFile(text)).lines == text.lines);
        if (text.lines.isAnsi())
            KV_FUZZ_CHECK(listTextFile(LoadedText{text.lines.toUtf16(), text.encoding, text.nulLine})
                          == listTextFile(text));
        return 0;
    }
    CanList rows;
    rows.appendRecords(text.lines);
    if (rows.rowCount() > 1)
        rows.sortByColumn(int(size / 5 % ColumnCount));

    // A list kept as the bytes of its file writes what the same list as
    // UTF-16 text writes.
    if (text.lines.isAnsi()) {
        const LoadedText asText{text.lines.toUtf16(), text.encoding, text.nulLine};
        CanList textRows;
        textRows.appendRecords(asText.lines);
        if (textRows.rowCount() > 1)
            textRows.sortByColumn(int(size / 5 % ColumnCount));
        switch (writer) {
        case 1:
            KV_FUZZ_CHECK(utf8CsvFile(textRows) == utf8CsvFile(rows));
            break;
        case 2:
            KV_FUZZ_CHECK(fullCsvFile(textRows) == fullCsvFile(rows));
            break;
        case 3:
            KV_FUZZ_CHECK(semicolonCsvFile(textRows) == semicolonCsvFile(rows));
            break;
        default:
            KV_FUZZ_CHECK(listDbCsvFile(textRows, {}) == listDbCsvFile(rows, {}));
            break;
        }
    }

    if (writer == 1) {
        checkCsv(utf8CsvFile(rows), rows, {ColCaption, ColBrewery, ColPlace, ColCountry});
    } else if (writer == 2 || writer == 3) {
        QList<int> all;
        for (int c = 0; c < ColumnCount; ++c)
            all.append(c);
        if (writer == 2)
            checkCsv(fullCsvFile(rows), rows, all);
        else
            checkCsv(semicolonCsvFile(rows), rows, all, u';');
    } else {
        checkListDb(listDbCsvFile(rows, {}), rows);
    }
    return 0;
}
