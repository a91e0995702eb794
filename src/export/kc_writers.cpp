#include "kc_writers.h"

#include "kc_categories.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";

// Collects text and encodes it block by block straight into the file's
// bytes: no line is converted on its own, and a million lines are never
// held a second time as UTF-16.
class EncodingSink
{
public:
    EncodingSink(TextEncoding encoding, qsizetype expectedChars)
        : m_encoder(encoding == TextEncoding::Utf16LE   ? QStringConverter::Utf16LE
                    : encoding == TextEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                        : QStringConverter::Utf8)
    {
        const QByteArray bom = encodingBom(encoding);
        const qsizetype bytesPerChar = encoding == TextEncoding::Utf8 ? 1 : 2;
        m_out.reserve(bom.size() + expectedChars * bytesPerChar + expectedChars / 16);
        m_out.append(bom);
        m_buffer.reserve(kBlock + 1024);
    }

    void append(QStringView text) { m_buffer.append(text); }
    void append(char16_t c) { m_buffer.append(QChar(c)); }

    // Only whole lines are encoded, so a block never ends inside a
    // surrogate pair.
    void endLine()
    {
        m_buffer.append(u"\r\n");
        if (m_buffer.size() >= kBlock)
            flush();
    }

    QByteArray finish()
    {
        flush();
        return std::move(m_out);
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;

    void flush()
    {
        const qsizetype used = m_out.size();
        m_out.resize(used + m_encoder.requiredSpace(m_buffer.size()));
        char *end = m_encoder.appendToBuffer(m_out.data() + used, m_buffer);
        m_out.truncate(end - m_out.constData());
        m_buffer.truncate(0);
    }

    QStringEncoder m_encoder;
    QString m_buffer;
    QByteArray m_out;
};

// A CSV cell: the value in double quotes, a quote inside doubled.
void appendQuoted(EncodingSink &sink, QStringView value)
{
    sink.append(u'"');
    qsizetype from = 0;
    for (qsizetype quote = value.indexOf(u'"'); quote >= 0; quote = value.indexOf(u'"', from)) {
        sink.append(value.mid(from, quote + 1 - from));
        sink.append(u'"');
        from = quote + 1;
    }
    sink.append(value.mid(from));
    sink.append(u'"');
}

// The list's first columns, one per header, every cell quoted.
QByteArray quotedCsvFile(const CanList &rows, const QStringList &headers)
{
    const auto columns = int(headers.size());
    EncodingSink sink(TextEncoding::Utf8, (rows.rowCount() + 1) * columns * 16);
    const auto line = [&](auto &&cellText) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                sink.append(u',');
            appendQuoted(sink, cellText(column));
        }
        sink.endLine();
    };
    line([&](int column) { return QStringView(headers[column]); });
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        line([&](int column) { return rows.cell(row, column); });
    return sink.finish();
}

QByteArray unicodeTextFile(const QStringList &lines, TextEncoding encoding, qsizetype chars)
{
    EncodingSink sink(encoding, chars);
    for (const QString &line : lines) {
        sink.append(line);
        sink.endLine();
    }
    return sink.finish();
}

// Appends a value in Windows-1252 with its commas replaced: the ListDB
// format knows no quoting, and a comma would shift every later cell.
void appendListDbValue(QByteArray &out, QStringView value)
{
    if (value.contains(u','))
        appendAnsi(out, ReplaceCommas(value));
    else
        appendAnsi(out, value);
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
    const ListDbCategories categories(rows, categoryCollator());

    QByteArray out;
    out.reserve(256 + rows.rowCount() * 128);
    appendListDbValue(out, dbName.isEmpty() ? u"Ruv's Bierdosen"_s : dbName);
    out.append(",Dose,Brauerei");
    for (qsizetype n = 0; n < kCategoryCells; ++n) {
        out.append(',');
        if (n < categories.names().size())
            appendListDbValue(out, categories.names()[n]);
    }
    out.append(kLineEnd);

    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QStringView country = rows.cell(row, ColCountry);
        appendListDbValue(out, categories.categoryOf(country));
        out.append(',');
        appendListDbValue(out, rows.cell(row, ColCaption));
        out.append(',');
        appendListDbValue(out, rows.cell(row, ColBrewery));
        appendListDbCell(out, ",", rows.cell(row, ColPlace));
        appendListDbCell(out, ",", country);
        // The converter's field order: inventory number before best-before.
        appendListDbCell(out, ",Inv.Nr.: ", rows.cell(row, ColInvNo));
        appendListDbCell(out, ",MHD: ", rows.cell(row, ColBestBefore));
        appendListDbCell(out, ",Anschaffung: ", rows.cell(row, ColAcquired));
        appendListDbCell(out, ",Sponsor: ", rows.cell(row, ColSponsor));
        appendListDbCell(out, ",Aufbew.: ", rows.cell(row, ColStorage));
        appendListDbCell(out, ",Zusatz: ", rows.cell(row, ColExtra));
        out.append(kLineEnd);
    }
    return out;
}
