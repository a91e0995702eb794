#include "kc_writers.h"

#include "kc_categories.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Copies the bytes and returns the end of the copy. An empty view may have no
// data at all, which memcpy must not be given.
char *copyBytes(char *d, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(d, bytes.data(), size_t(bytes.size()));
    return d + bytes.size();
}

constexpr QByteArrayView kLineEnd = "\r\n";

// Bytes written through a raw cursor: a million rows of ten cells make tens
// of millions of small writes, too many for the checks of QByteArray's
// append on each.
class ByteBuffer
{
public:
    // The cursor, with room for at least n bytes behind it.
    char *room(qsizetype n)
    {
        if (m_end - m_cursor < n)
            grow(n);
        return m_cursor;
    }
    void advance(char *to) { m_cursor = to; }

    void append(QByteArrayView bytes)
    {
        m_cursor = copyBytes(room(bytes.size()), bytes);
    }

    qsizetype size() const { return m_cursor - m_begin; }
    const char *data() const { return m_begin; }

    QByteArray take()
    {
        m_bytes.truncate(size());
        m_begin = m_cursor = m_end = nullptr;
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = size();
        m_bytes.resize(std::max(2 * m_bytes.size(), used + n + 4096));
        m_begin = m_bytes.data();
        m_cursor = m_begin + used;
        m_end = m_begin + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_begin = nullptr;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
};

// The rows of a view visited in the order their records have in the file:
// the shown records ascending, each with the row that shows it.
struct FileOrder
{
    explicit FileOrder(const CanView &rows)
    {
        const std::vector<quint32> rowOf = rows.rowsOfRecords();
        records.reserve(size_t(rows.rowCount()));
        rowsOf.reserve(size_t(rows.rowCount()));
        for (quint32 record = 0; record < rowOf.size(); ++record) {
            if (rowOf[record] != CanView::kNotShown) {
                records.push_back(record);
                rowsOf.push_back(rowOf[record]);
            }
        }
    }

    std::vector<quint32> records;
    std::vector<quint32> rowsOf;
};

// The lines of the rows, one per row. Rows come in the order of the last
// sort, but their texts lie in memory in file order: visiting a million rows
// in sorted order spends most of its time waiting for memory. So the lines
// are built in file order and then copied into row order, which touches the
// memory of each finished line once.
class RowLines
{
public:
    // appendLine(lines, record) appends the line of a record without its
    // line end. Large lists are built in two halves at once, so appendLine
    // must not change shared state.
    template <typename AppendLine>
    RowLines(const FileOrder &order, AppendLine &&appendLine)
        : m_start(order.records.size() + 1), m_positionOfRow(order.records.size())
    {
        const auto build = [&](ByteBuffer &lines, size_t from, size_t to) {
            for (size_t position = from; position < to; ++position) {
                m_start[position] = lines.size();
                appendLine(lines, order.records[position]);
                lines.append(kLineEnd);
            }
        };
        // Below that a second thread costs more than it saves.
        constexpr size_t kHalvesFrom = 20'000;
        const size_t count = order.records.size();
        const size_t half = count >= kHalvesFrom ? count / 2 : count;
        auto secondHalf = std::async(half < count ? std::launch::async : std::launch::deferred,
                                     [&] { build(m_second, half, count); });
        build(m_first, 0, half);
        for (size_t position = 0; position < count; ++position)
            m_positionOfRow[order.rowsOf[position]] = quint32(position);
        secondHalf.get();
        // The second half's lines continue the first's offsets.
        for (size_t position = half; position < count; ++position)
            m_start[position] += m_first.size();
        m_start[count] = m_first.size() + m_second.size();
    }

    // Appends the lines in row order, each behind the bytes that
    // lineStart(row) gives.
    template <typename LineStart>
    void appendInRowOrder(ByteBuffer &out, LineStart &&lineStart) const
    {
        const qsizetype rows = qsizetype(m_positionOfRow.size());
        qsizetype size = m_start.back();
        for (qsizetype row = 0; row < rows; ++row)
            size += lineStart(row).size();
        char *d = out.room(size);
        // The lines are far apart in memory: ask for those of the rows
        // ahead, their starts first, while copying this one.
        constexpr qsizetype kAhead = 16;
        for (qsizetype row = 0; row < rows; ++row) {
            if (row + kAhead < rows) {
                prefetch(&m_start[m_positionOfRow[size_t(row + kAhead)]]);
                prefetch(lineAt(m_start[m_positionOfRow[size_t(row + kAhead / 2)]]));
            }
            const quint32 position = m_positionOfRow[size_t(row)];
            const QByteArrayView head = lineStart(row);
            const qsizetype length = m_start[position + 1] - m_start[position];
            d = copyBytes(copyBytes(d, head), QByteArrayView(lineAt(m_start[position]), length));
        }
        out.advance(d);
    }

private:
    static void prefetch(const void *address)
    {
#if defined(__GNUC__)
        __builtin_prefetch(address);
#else
        Q_UNUSED(address);
#endif
    }

    const char *lineAt(qsizetype offset) const
    {
        return offset < m_first.size() ? m_first.data() + offset : m_second.data() + (offset - m_first.size());
    }

    ByteBuffer m_first;
    ByteBuffer m_second;
    std::vector<qsizetype> m_start;        // per position in file order, and the end
    std::vector<quint32> m_positionOfRow;  // row -> position in file order
};

// The end of the run of non-ASCII units that starts at from. The cell
// writers below handle ASCII, the bulk of a list, unit by unit and hand such
// runs to the encoders whole, so that a surrogate pair stays together.
const char16_t *nonAsciiRunEnd(const char16_t *from, const char16_t *end)
{
    while (from != end && *from >= 0x80)
        ++from;
    return from;
}

// A CSV cell in UTF-8: the value in double quotes, a quote inside doubled.
void appendQuoted(ByteBuffer &out, QStringView value)
{
    // A quote becomes two bytes, any other unit at most three.
    char *d = out.room(3 * value.size() + 2);
    *d++ = '"';
    const char16_t *s = value.utf16();
    const char16_t *const end = s + value.size();
    while (s != end) {
        if (*s < 0x80) {
            if (*s == u'"')
                *d++ = '"';
            *d++ = char(*s++);
        } else {
            const char16_t *const run = nonAsciiRunEnd(s, end);
            d = writeUtf8(d, QStringView(s, run));
            s = run;
        }
    }
    *d++ = '"';
    out.advance(d);
}

// The cells of a CSV line, comma-separated, every cell quoted.
template <typename Cells>
void appendQuotedLine(ByteBuffer &out, const Cells &cells, qsizetype columns)
{
    for (qsizetype column = 0; column < columns; ++column) {
        if (column > 0)
            out.append(",");
        appendQuoted(out, cells[column]);
    }
}

// The list's first columns, one per header, every cell quoted.
QByteArray quotedCsvFile(const CanView &rows, const QStringList &headers)
{
    const qsizetype columns = headers.size();
    ByteBuffer out;
    out.append(encodingBom(TextEncoding::Utf8));
    appendQuotedLine(out, headers, columns);
    out.append(kLineEnd);
    const CanList &list = rows.list();
    const RowLines lines(FileOrder(rows), [&](ByteBuffer &line, quint32 record) {
        appendQuotedLine(line, list.recordCells(record), columns);
    });
    lines.appendInRowOrder(out, [](qsizetype) { return QByteArrayView(); });
    return out.take();
}

QByteArray unicodeTextFile(const QStringList &lines, TextEncoding encoding)
{
    ByteBuffer out;
    out.append(encodingBom(encoding));
    for (const QString &line : lines) {
        char *d = out.room(3 * line.size() + 2 * kLineEnd.size());
        for (const QStringView text : {QStringView(line), QStringView(u"\r\n")})
            d = encoding == TextEncoding::Utf8 ? writeUtf8(d, text)
                                               : writeUtf16(d, text, encoding == TextEncoding::Utf16BE);
        out.advance(d);
    }
    return out.take();
}

// Text in Windows-1252; a character the code page lacks becomes "?": the
// converter reads nothing but 8-bit text.
void appendListDbText(ByteBuffer &out, QStringView text)
{
    bool lost = false;
    out.advance(writeAnsi(out.room(text.size()), text, lost));
}

// An ASCII character of a ListDB value. The format knows no quoting: a comma
// would shift every later cell and becomes a semicolon, a line break would
// split the line and becomes a blank.
char listDbAscii(char16_t c)
{
    switch (c) {
    case u',':
        return ';';
    case u'\r':
    case u'\n':
        return ' ';
    default:
        return char(c);
    }
}

// A value of a ListDB file, its commas and line breaks replaced. The code
// page writes no other character as one of them, so only ASCII needs the
// replacement.
void appendListDbValue(ByteBuffer &out, QStringView value)
{
    char *d = out.room(value.size());
    bool lost = false;
    const char16_t *s = value.utf16();
    const char16_t *const end = s + value.size();
    while (s != end) {
        if (*s < 0x80) {
            *d++ = listDbAscii(*s);
            ++s;
        } else {
            const char16_t *const run = nonAsciiRunEnd(s, end);
            d = writeAnsi(d, QStringView(s, run), lost);
            s = run;
        }
    }
    out.advance(d);
}

// An optional cell of a ListDB record: left out when its value is empty.
void appendListDbCell(ByteBuffer &out, QByteArrayView prefix, QStringView value)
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
    if (text.encoding != TextEncoding::Ansi)
        return unicodeTextFile(text.lines, text.encoding);

    ByteBuffer out;
    bool lost = false;
    for (const QString &line : text.lines) {
        out.advance(writeAnsi(out.room(line.size()), line, lost));
        out.append(kLineEnd);
    }
    return lost ? unicodeTextFile(text.lines, TextEncoding::Utf8) : out.take();
}

QByteArray utf8CsvFile(const CanView &rows)
{
    // Caption, brewery, place and country: the list's first four columns.
    return quotedCsvFile(rows, {u"Bezeichnung"_s, u"Brauerei"_s, u"Ort"_s, u"Land"_s});
}

QByteArray fullCsvFile(const CanView &rows)
{
    QStringList headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers.append(columnHeader(column));
    return quotedCsvFile(rows, headers);
}

QByteArray listDbCsvFile(const CanView &rows, const QString &dbName)
{
    constexpr qsizetype kCategoryCells = 15;
    const CanList &list = rows.list();
    const FileOrder order(rows);
    ListDbCategories categories(categoryCollator());
    // A row's category depends on all rows: count first, in file order, and
    // put the categories in front of the lines when they are gathered.
    std::vector<quint32> countryOfRow(size_t(rows.rowCount()));
    for (size_t position = 0; position < order.records.size(); ++position) {
        const quint32 row = order.rowsOf[position];
        countryOfRow[row] = quint32(categories.count(list.recordCell(order.records[position], ColCountry), row));
    }
    categories.order();

    const RowLines lines(order, [&](ByteBuffer &line, quint32 record) {
        const CanList::RecordCells cells = list.recordCells(record);
        line.append(",");
        appendListDbValue(line, cells[ColCaption]);
        line.append(",");
        appendListDbValue(line, cells[ColBrewery]);
        appendListDbCell(line, ",", cells[ColPlace]);
        appendListDbCell(line, ",", cells[ColCountry]);
        // The converter's field order: inventory number before best-before.
        appendListDbCell(line, ",Inv.Nr.: ", cells[ColInvNo]);
        appendListDbCell(line, ",MHD: ", cells[ColBestBefore]);
        appendListDbCell(line, ",Anschaffung: ", cells[ColAcquired]);
        appendListDbCell(line, ",Sponsor: ", cells[ColSponsor]);
        appendListDbCell(line, ",Aufbew.: ", cells[ColStorage]);
        appendListDbCell(line, ",Zusatz: ", cells[ColExtra]);
    });

    ByteBuffer out;
    appendListDbValue(out, dbName.isEmpty() ? u"Ruv's Bierdosen"_s : dbName);
    out.append(",Dose,Brauerei");
    for (qsizetype n = 0; n < kCategoryCells; ++n) {
        out.append(",");
        if (n < categories.names().size())
            appendListDbText(out, ReplaceCommas(categories.names()[n]));
    }
    out.append(kLineEnd);

    std::vector<QByteArray> categoryCells(size_t(categories.textCount()));
    for (size_t text = 0; text < categoryCells.size(); ++text) {
        ByteBuffer cell;
        appendListDbText(cell, ReplaceCommas(categories.categoryOf(qsizetype(text))));
        categoryCells[text] = cell.take();
    }
    lines.appendInRowOrder(out, [&](qsizetype row) { return QByteArrayView(categoryCells[countryOfRow[size_t(row)]]); });
    return out.take();
}
