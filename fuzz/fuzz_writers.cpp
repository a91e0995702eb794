// The writers fed with the rows of an arbitrary list: the UTF-8 CSV
// files parse back to the cells, the ListDB file has exactly the cells the
// rows demand, and the list text reads back to the same lines.

#include "fuzzcheck.h"
#include "kc_canlist.h"
#include "kl_textcodec.h"
#include "kvwriters.h"

#include <QList>

#include <algorithm>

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
        for (++i;;) {
            const qsizetype quote = line.indexOf(u'"', i);
            KV_FUZZ_CHECK(quote >= 0);
            cell += line.sliced(i, quote - i);
            i = quote + 1;
            if (i == line.size() || line[i] != u'"')
                break;
            cell += u'"';
            ++i;
        }
        cells.append(cell);
        if (i == line.size())
            return cells;
        KV_FUZZ_CHECK(line[i] == separator);
        ++i;
    }
}

// What a cell becomes in the UTF-8 files: a lone surrogate, which UTF-8
// cannot hold, is written as U+FFFD.
QString throughUtf8(const QString &cell)
{
    if (std::none_of(cell.begin(), cell.end(), [](QChar c) { return c.isSurrogate(); }))
        return cell;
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
