#include "kc_writers.h"

#include "kc_categories.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";
const QByteArray kUtf8Bom = encodingBom(TextEncoding::Utf8);

// The row that shows each record. Records are numbered in file order, the
// order in which their lines lie in memory.
std::vector<quint32> rowOfRecord(const CanList &rows)
{
    std::vector<quint32> rowOf(size_t(rows.rowCount()));
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        rowOf[rows.recordAt(row)] = quint32(row);
    return rowOf;
}

// Appends one line per row, in row order. Rows come in the order of the last
// sort, but their texts lie in memory in file order: visiting a million rows
// in sorted order spends most of its time waiting for memory. So the lines
// are built in file order and then copied into row order, which touches the
// memory of each finished line once.
template <typename AppendLine>
void appendRowLines(QByteArray &out, const CanList &rows, const std::vector<quint32> &rowOf,
                    AppendLine &&appendLine)
{
    const size_t records = rowOf.size();
    QByteArray lines;
    std::vector<qsizetype> start(records + 1);
    for (size_t record = 0; record < records; ++record) {
        start[record] = lines.size();
        appendLine(lines, qsizetype(rowOf[record]), record);
        lines.append(kLineEnd);
    }
    start[records] = lines.size();

    const qsizetype used = out.size();
    out.resize(used + lines.size());
    char *d = out.data() + used;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const quint32 record = rows.recordAt(row);
        const qsizetype length = start[record + 1] - start[record];
        std::memcpy(d, lines.constData() + start[record], size_t(length));
        d += length;
    }
}

// A CSV cell: the value in double quotes, a quote inside doubled.
void appendQuoted(QByteArray &out, QStringView value)
{
    out.append('"');
    qsizetype from = 0;
    for (qsizetype quote = value.indexOf(u'"'); quote >= 0; quote = value.indexOf(u'"', from)) {
        appendUtf8(out, value.mid(from, quote + 1 - from));
        out.append('"');
        from = quote + 1;
    }
    appendUtf8(out, value.mid(from));
    out.append('"');
}

// The list's first columns, one per header, every cell quoted.
QByteArray quotedCsvFile(const CanList &rows, const QStringList &headers)
{
    const auto columns = int(headers.size());
    const auto appendLine = [columns](QByteArray &out, auto &&cellText) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out.append(',');
            appendQuoted(out, cellText(column));
        }
    };
    QByteArray out = kUtf8Bom;
    appendLine(out, [&](int column) { return QStringView(headers[column]); });
    out.append(kLineEnd);
    appendRowLines(out, rows, rowOfRecord(rows), [&](QByteArray &lines, qsizetype row, size_t) {
        appendLine(lines, [&](int column) { return rows.cell(row, column); });
    });
    return out;
}

QByteArray unicodeTextFile(const QStringList &lines, TextEncoding encoding, qsizetype chars)
{
    QByteArray out = encodingBom(encoding);
    const bool utf8 = encoding == TextEncoding::Utf8;
    const QStringView lineEnd = u"\r\n";
    out.reserve(out.size() + (utf8 ? chars + chars / 16 : chars * 2));
    for (const QString &line : lines) {
        for (const QStringView text : {QStringView(line), lineEnd}) {
            if (utf8)
                appendUtf8(out, text);
            else
                appendUtf16(out, text, encoding == TextEncoding::Utf16BE);
        }
    }
    return out;
}

// Appends a value in Windows-1252 with its commas replaced: the ListDB
// format knows no quoting, and a comma would shift every later cell. The code
// page writes a comma as the byte 2C and nothing else as it, so the bytes can
// be replaced after encoding.
void appendListDbValue(QByteArray &out, QStringView value)
{
    const qsizetype from = out.size();
    appendAnsi(out, value);
    char *end = out.data() + out.size();
    std::replace(end - (out.size() - from), end, ',', ';');
}

// An optional cell of a ListDB record: left out when its value is empty.
void appendListDbCell(QByteArray &out, QByteArrayView prefix, QStringView value)
{
    if (value.isEmpty())
        return;
    out.append(prefix);
    appendListDbValue(out, value);
}

} // namespace

QString ReplaceCommas(QStringView Text)
{
    QString result = Text.toString();
    result.replace(u',', u';');
    return result;
}

QByteArray listTextFile(const LoadedText &text)
{
    qsizetype chars = 0;
    for (const QString &line : text.lines)
        chars += line.size() + kLineEnd.size();
    if (text.encoding != TextEncoding::Ansi)
        return unicodeTextFile(text.lines, text.encoding, chars);

    QByteArray out;
    out.reserve(chars);
    for (const QString &line : text.lines) {
        if (appendAnsi(out, line))
            return unicodeTextFile(text.lines, TextEncoding::Utf8, chars);
        out.append(kLineEnd);
    }
    return out;
}

QByteArray utf8CsvFile(const CanList &rows)
{
    // Caption, brewery, place and country: the list's first four columns.
    return quotedCsvFile(rows, {u"Bezeichnung"_s, u"Brauerei"_s, u"Ort"_s, u"Land"_s});
}

QByteArray fullCsvFile(const CanList &rows)
{
    QStringList headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers.append(columnHeader(column));
    return quotedCsvFile(rows, headers);
}

QByteArray listDbCsvFile(const CanList &rows, const QString &dbName)
{
    constexpr qsizetype kCategoryCells = 15;
    const std::vector<quint32> rowOf = rowOfRecord(rows);
    ListDbCategories categories(categoryCollator());
    std::vector<qsizetype> countryOfRecord(rowOf.size());
    for (size_t record = 0; record < rowOf.size(); ++record)
        countryOfRecord[record] = categories.count(rows.cell(rowOf[record], ColCountry), rowOf[record]);
    categories.order();

    QByteArray out;
    appendAnsi(out, ReplaceCommas(dbName.isEmpty() ? u"Ruv's Bierdosen"_s : dbName));
    out.append(",Dose,Brauerei");
    for (qsizetype n = 0; n < kCategoryCells; ++n) {
        out.append(',');
        if (n < categories.names().size())
            appendListDbValue(out, categories.names()[n]);
    }
    out.append(kLineEnd);

    appendRowLines(out, rows, rowOf, [&](QByteArray &lines, qsizetype row, size_t record) {
        appendListDbValue(lines, categories.categoryOf(countryOfRecord[record]));
        lines.append(',');
        appendListDbValue(lines, rows.cell(row, ColCaption));
        lines.append(',');
        appendListDbValue(lines, rows.cell(row, ColBrewery));
        appendListDbCell(lines, ",", rows.cell(row, ColPlace));
        appendListDbCell(lines, ",", rows.cell(row, ColCountry));
        // The converter's field order: inventory number before best-before.
        appendListDbCell(lines, ",Inv.Nr.: ", rows.cell(row, ColInvNo));
        appendListDbCell(lines, ",MHD: ", rows.cell(row, ColBestBefore));
        appendListDbCell(lines, ",Anschaffung: ", rows.cell(row, ColAcquired));
        appendListDbCell(lines, ",Sponsor: ", rows.cell(row, ColSponsor));
        appendListDbCell(lines, ",Aufbew.: ", rows.cell(row, ColStorage));
        appendListDbCell(lines, ",Zusatz: ", rows.cell(row, ColExtra));
    });
    return out;
}
