#include "kc_writers.h"

#include "kc_blockwriter.h"
#include "kc_categories.h"
#include "kc_linefields.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";

// Rows are written in blocks of this many: large enough that a block costs
// little to hand over, small enough that a few blocks held at once are
// nothing beside the list.
constexpr qsizetype kRowsPerBlock = 4096;

// Passes the block on once it holds enough to be worth a write.
void flushFull(ByteBuffer &block, ByteSink &out)
{
    constexpr qsizetype kBlockBytes = qsizetype(1) << 20;
    if (block.size() >= kBlockBytes) {
        out.write(block.bytes());
        block.clear();
    }
}

// One line per row of the view, in row order, each made by
// appendRow(out, row) without its line end. Blocks of rows are made on two
// threads (see writeBlocksInOrder), so appendRow must not change shared
// state. columns: the first columns of the list that appendRow reads.
template <typename AppendRow>
void writeRowLines(const CanView &rows, int columns, ByteSink &out, const AppendRow &appendRow)
{
    // Rows in sorted order lie scattered over the whole text: the page of
    // nearly every line must be looked up in the page tables, and the
    // lookup stalls even a prefetch. The lines of a group of rows are asked
    // for together, so that their lookups overlap instead of stalling one
    // row after another, and have arrived when they are made; where the
    // lines start is asked for a group earlier.
    constexpr qsizetype kGroup = 64;
    const qsizetype count = rows.rowCount();
    const CanList &list = rows.list();
    const auto makeBlock = [&](qsizetype block, ByteBuffer &lines) {
        const qsizetype from = block * kRowsPerBlock;
        const qsizetype to = std::min(count, from + kRowsPerBlock);
        for (qsizetype group = from; group < to; group += kGroup) {
            const qsizetype groupEnd = std::min(to, group + kGroup);
            for (qsizetype row = groupEnd; row < std::min(to, groupEnd + kGroup); ++row)
                list.prefetchRecordStart(rows.recordAt(row));
            for (qsizetype row = group; row < groupEnd; ++row)
                list.prefetchRecordLine(rows.recordAt(row), columns);
            for (qsizetype row = group; row < groupEnd; ++row) {
                appendRow(lines, row);
                lines.append(kLineEnd);
            }
        }
    };
    writeBlocksInOrder((count + kRowsPerBlock - 1) / kRowsPerBlock, makeBlock, out);
}

// A CSV cell in UTF-8 from the bytes of the code page.
void appendQuotedAnsi(ByteBuffer &out, QByteArrayView value)
{
    // A quote becomes two bytes, any other byte at most three.
    char *d = out.room(3 * value.size() + 2);
    *d++ = '"';
    const char *s = value.data();
    const char *const end = s + value.size();
    while (s != end) {
        if (const qsizetype plain = copyPlain<NonAscii::Stops, Controls::Pass, '"'>(d, s, end - s)) {
            d += plain;
            s += plain;
            continue;
        }
        const auto b = uchar(*s++);
        if (b == '"')
            *d++ = '"';
        const Utf8Bytes &u = kAnsiUtf8[b];
        std::memcpy(d, u.bytes.data(), u.bytes.size());
        d += u.size;
    }
    *d++ = '"';
    out.advance(d);
}

// A CSV cell in UTF-8: the value in double quotes, a quote inside doubled.
void appendQuoted(ByteBuffer &out, TextView view)
{
    if (view.isAnsi()) {
        appendQuotedAnsi(out, view.ansiBytes());
        return;
    }
    const QStringView value = view.utf16();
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

// How the cells of a CSV file are written.
struct CsvStyle
{
    QByteArrayView separator = ",";
    // Spreadsheets take a cell that begins with "=", "+", "-" or "@" for a
    // formula and run it, so a list from elsewhere could run anything: such
    // a cell gets an apostrophe in front, which keeps it text. A lone "-"
    // or "+" is no formula and stays as it is.
    bool guardFormulas = false;
};

bool looksLikeFormula(TextView value)
{
    return value.size() > 1 && QStringView(u"=+-@").contains(QChar(value.front()));
}

// The cells of a CSV line, every cell quoted, separated as the style says.
template <typename Cells>
void appendQuotedLine(ByteBuffer &out, const Cells &cells, qsizetype columns, const CsvStyle &style)
{
    for (qsizetype column = 0; column < columns; ++column) {
        if (column > 0)
            out.append(style.separator);
        const TextView value = cells[column];
        if (style.guardFormulas && looksLikeFormula(value))
            appendQuoted(out, value.toString().prepend(u'\''));
        else
            appendQuoted(out, value);
    }
}

// A record line's bytes for CSV cells: a quote is doubled, the bytes beyond
// ASCII become UTF-8.
using CsvLine = MarkedLine<true, '"'>;

char *writeCsvByte(char *d, char c)
{
    if (c == '"') {
        d[0] = d[1] = '"';
        return d + 2;
    }
    const Utf8Bytes &u = kAnsiUtf8[uchar(c)];
    std::memcpy(d, u.bytes.data(), u.bytes.size());
    return d + u.size;
}

// The first columns of a record as appendQuotedLine writes its cells, but
// straight from the bytes of its line, read once: most cells are written in
// a copy or two. False, with nothing written, where the line holds UTF-16 or
// the caption was edited.
bool appendQuotedRecord(ByteBuffer &out, const CanList &list, quint32 record, int columns, const CsvStyle &style)
{
    const TextView text = list.recordLine(record);
    if (!text.isAnsi() || list.hasEditedCaption(record) || style.separator.size() != 1)
        return false;
    const char separator = style.separator.front();
    CsvLine line;
    line.read(text.ansiBytes().data(), text.size(), columns);
    // A byte becomes three at most; per cell two quotes, a separator and an
    // apostrophe; and what a run may write behind its end.
    char *d = out.room(3 * line.size() + 4 * columns + CsvLine::kOverrun);
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            *d++ = separator;
        const auto [start, end] = line.field(column);
        *d++ = '"';
        if (style.guardFormulas && end - start > 1 && QByteArrayView("=+-@").contains(line.at(start)))
            *d++ = '\'';
        d = line.write(d, start, end, writeCsvByte);
        *d++ = '"';
    }
    out.advance(d);
    return true;
}

// The list's first columns, one per header, every cell quoted. Only the
// cells written are cut from their lines.
void writeQuotedCsvFile(const CanView &rows, const QStringList &headers, ByteSink &out, const CsvStyle &style = {},
                        const ExtraColumns &extra = {})
{
    const auto columns = int(headers.size());
    const qsizetype extras = extra.headers.size();
    ByteBuffer head;
    head.append(encodingBom(TextEncoding::Utf8));
    appendQuotedLine(head, headers + extra.headers, columns + extras, style);
    head.append(kLineEnd);
    out.write(head.bytes());
    const CanList &list = rows.list();
    writeRowLines(rows, columns, out, [&](ByteBuffer &line, qsizetype row) {
        const quint32 record = rows.recordAt(row);
        if (!appendQuotedRecord(line, list, record, columns, style))
            appendQuotedLine(line, list.recordCells(record, columns), columns, style);
        if (extras == 0)
            return;
        QStringList cells;
        for (qsizetype column = 0; column < extras; ++column) {
            const size_t cell = size_t(record * extras + column);
            cells.append(cell < extra.cells.size() ? extra.texts.value(qsizetype(extra.cells[cell])) : QString());
        }
        line.append(style.separator);
        appendQuotedLine(line, cells, extras, style);
    });
}

QStringList allColumnHeaders()
{
    QStringList headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers.append(columnHeader(column));
    return headers;
}

// The lines in UTF-8 or UTF-16, each with CR LF, in blocks.
void writeUnicodeTextFile(const TextLines &lines, TextEncoding encoding, ByteSink &out)
{
    ByteBuffer block;
    block.append(encodingBom(encoding));
    for (const QStringView line : lines) {
        char *d = block.room(3 * line.size() + 2 * kLineEnd.size());
        for (const QStringView part : {line, QStringView(u"\r\n")})
            d = encoding == TextEncoding::Utf8 ? writeUtf8(d, part)
                                               : writeUtf16(d, part, encoding == TextEncoding::Utf16BE);
        block.advance(d);
        flushFull(block, out);
    }
    out.write(block.bytes());
}

// Text in Windows-1252; a character the code page lacks becomes "?": the
// converter reads nothing but 8-bit text.
void appendListDbText(ByteBuffer &out, QStringView text, qsizetype &replaced)
{
    out.advance(writeAnsi(out.room(text.size()), text, replaced));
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
// replacement. Bytes of the code page are written as they are.
void appendListDbValue(ByteBuffer &out, TextView view, qsizetype &replaced)
{
    if (view.isAnsi()) {
        char *d = out.room(view.size());
        const char *s = view.ansiBytes().data();
        const char *const end = s + view.size();
        while (s != end) {
            // Bytes of the code page are written as they are.
            if (const qsizetype plain = copyPlain<NonAscii::Passes, Controls::Pass, ',', '\r', '\n'>(d, s, end - s)) {
                d += plain;
                s += plain;
                continue;
            }
            const char c = *s++;
            *d++ = uchar(c) < 0x80 ? listDbAscii(c) : c;
        }
        out.advance(d);
        return;
    }
    const QStringView value = view.utf16();
    char *d = out.room(value.size());
    const char16_t *s = value.utf16();
    const char16_t *const end = s + value.size();
    while (s != end) {
        if (*s < 0x80) {
            *d++ = listDbAscii(*s);
            ++s;
        } else {
            const char16_t *const run = nonAsciiRunEnd(s, end);
            d = writeAnsi(d, QStringView(s, run), replaced);
            s = run;
        }
    }
    out.advance(d);
}

// A record line's bytes for ListDB values: only the ASCII that
// listDbAscii replaces needs more than a copy.
using ListDbLine = MarkedLine<false, ',', '\r', '\n'>;

char *writeListDbByte(char *d, char c)
{
    *d = listDbAscii(char16_t(uchar(c)));
    return d + 1;
}

// The values of a record as the ListDB writer's row writes them from its
// cells, but straight from the bytes of its line, read once. False, with
// nothing written, where the line holds UTF-16 or the caption was edited.
bool appendListDbRecord(ByteBuffer &out, const CanList &list, quint32 record)
{
    const TextView text = list.recordLine(record);
    if (!text.isAnsi() || list.hasEditedCaption(record))
        return false;
    ListDbLine line;
    line.read(text.ansiBytes().data(), text.size());
    const auto value = [&line](char *d, int column) {
        const auto [start, end] = line.field(column);
        return line.write(d, start, end, writeListDbByte);
    };
    // The prefix a literal: copied in a size known when compiled.
    const auto optional = [&line](char *d, const auto &prefix, int column) {
        const auto [start, end] = line.field(column);
        if (start == end)
            return d;
        std::memcpy(d, prefix, sizeof prefix - 1);
        return line.write(d + sizeof prefix - 1, start, end, writeListDbByte);
    };
    // The bytes, the cells' prefixes, and what a run may write behind its end.
    char *d = out.room(line.size() + 96 + ListDbLine::kOverrun);
    *d++ = ',';
    d = value(d, ColCaption);
    *d++ = ',';
    d = value(d, ColBrewery);
    d = optional(d, ",", ColPlace);
    d = optional(d, ",", ColCountry);
    // The converter's field order: inventory number before best-before.
    d = optional(d, ",Inv.Nr.: ", ColInvNo);
    d = optional(d, ",MHD: ", ColBestBefore);
    d = optional(d, ",Anschaffung: ", ColAcquired);
    d = optional(d, ",Sponsor: ", ColSponsor);
    d = optional(d, ",Aufbew.: ", ColStorage);
    d = optional(d, ",Zusatz: ", ColExtra);
    out.advance(d);
    return true;
}

// An optional cell of a ListDB record: left out when its value is empty.
void appendListDbCell(ByteBuffer &out, QByteArrayView prefix, TextView value, qsizetype &replaced)
{
    if (value.isEmpty())
        return;
    out.append(prefix);
    appendListDbValue(out, value, replaced);
}

}  // namespace

QString ReplaceCommas(QStringView Text)
{
    QString result = Text.toString();
    result.replace(u',', u';');
    return result;
}

// A file's bytes as they lie, each line with CR LF: where the lines end in
// CR LF already, in runs straight from the file's bytes.
void writeFileBytesText(const ListLines &lines, ByteSink &out)
{
    constexpr qsizetype kRunBytes = qsizetype(1) << 20;
    const char *const text = static_cast<const char *>(lines.address(0));
    const char *const end = text + lines.unitCount();
    const char *run = text;  // the bytes from run to runEnd are due as they are
    const char *runEnd = text;
    lines.forEachLine([&](TextView line, qsizetype offset) {
        const char *const lineEnd = text + offset + line.size();
        if (end - lineEnd >= 2 && lineEnd[0] == '\r' && lineEnd[1] == '\n') {
            runEnd = lineEnd + 2;
            if (runEnd - run >= kRunBytes) {
                out.write(QByteArrayView(run, runEnd - run));
                run = runEnd;
            }
            return;
        }
        out.write(QByteArrayView(run, lineEnd - run));
        out.write(kLineEnd);
        // A lone LF or CR, or none after the last line.
        run = runEnd = lineEnd == end ? end : lineEnd + 1;
    });
    out.write(QByteArrayView(run, runEnd - run));
}

void writeListTextFile(const LoadedText &text, ByteSink &out)
{
    if (text.lines.isFileBytes() && text.encoding == TextEncoding::Ansi) {
        writeFileBytesText(text.lines, out);
        return;
    }
    if (text.lines.isAnsi() && text.encoding == TextEncoding::Ansi) {
        // The bytes as read, each line with CR LF.
        ByteBuffer block;
        for (const QByteArrayView line : text.lines.ansi()) {
            block.append(line);
            block.append(kLineEnd);
            flushFull(block, out);
        }
        out.write(block.bytes());
        return;
    }
    const TextLines lines = text.lines.toUtf16();
    // The line ends between the lines are LF, which the code page holds: the
    // text is checked in one piece.
    const bool ansi =
        text.encoding == TextEncoding::Ansi && encodesInAnsi(QStringView(lines.units(), lines.unitCount()));
    if (!ansi) {
        writeUnicodeTextFile(lines, text.encoding == TextEncoding::Ansi ? TextEncoding::Utf8 : text.encoding, out);
        return;
    }
    ByteBuffer block;
    qsizetype replaced = 0;
    for (const QStringView line : lines) {
        block.advance(writeAnsi(block.room(line.size()), line, replaced));
        block.append(kLineEnd);
        flushFull(block, out);
    }
    out.write(block.bytes());
}

void writeUtf8CsvFile(const CanView &rows, ByteSink &out)
{
    // Caption, brewery, place and country: the list's first four columns.
    writeQuotedCsvFile(rows, {u"Bezeichnung"_s, u"Brauerei"_s, u"Ort"_s, u"Land"_s}, out);
}

void writeFullCsvFile(const CanView &rows, ByteSink &out)
{
    writeQuotedCsvFile(rows, allColumnHeaders(), out);
}

void writeFullCsvFileWith(const CanView &rows, const ExtraColumns &extra, ByteSink &out)
{
    writeQuotedCsvFile(rows, allColumnHeaders(), out, {}, extra);
}

void writeSemicolonCsvFile(const CanView &rows, ByteSink &out)
{
    writeQuotedCsvFile(rows, allColumnHeaders(), out, {";", true});
}

void writeSemicolonCsvFileWith(const CanView &rows, const ExtraColumns &extra, ByteSink &out)
{
    writeQuotedCsvFile(rows, allColumnHeaders(), out, {";", true}, extra);
}

qsizetype writeListDbCsvFile(const CanView &rows, const QString &dbName, ByteSink &out)
{
    constexpr qsizetype kCategoryCells = 15;
    const CanList &list = rows.list();
    ListDbCategories categories(categoryCollator());
    // A row's category depends on all rows: count first, in file order
    // (memory order of the records), and put the categories in front of the
    // lines when they are made. Counting a country takes less than the
    // memory takes to bring it: its field is asked for many records ahead.
    std::vector<quint32> countryOfRow(size_t(rows.rowCount()));
    const std::vector<quint32> rowOf = rows.rowsOfRecords();
    for (quint32 record = 0; record < rowOf.size(); ++record) {
        if (constexpr quint32 kAhead = 32; record + kAhead < rowOf.size())
            list.prefetchRecordCell(record + kAhead, ColCountry);
        if (const quint32 row = rowOf[record]; row != CanView::kNotShown)
            countryOfRow[row] = quint32(categories.count(list.recordCell(record, ColCountry), row));
    }
    categories.order();

    std::atomic<qsizetype> replaced = 0;
    ByteBuffer head;
    qsizetype headReplaced = 0;
    appendListDbValue(head, dbName.isEmpty() ? u"Ruv's Bierdosen"_s : dbName, headReplaced);
    head.append(",Dose,Brauerei");
    for (qsizetype n = 0; n < kCategoryCells; ++n) {
        head.append(",");
        if (n < categories.names().size())
            appendListDbText(head, ReplaceCommas(categories.names()[n]), headReplaced);
    }
    head.append(kLineEnd);
    out.write(head.bytes());

    // The category cell of each text, made once; the lost characters of a
    // category count on every row that shows it.
    struct CategoryCell
    {
        QByteArray bytes;
        qsizetype replaced = 0;
    };
    std::vector<CategoryCell> categoryCells(size_t(categories.textCount()));
    for (size_t text = 0; text < categoryCells.size(); ++text) {
        ByteBuffer cell;
        appendListDbText(cell, ReplaceCommas(categories.categoryOf(qsizetype(text))), categoryCells[text].replaced);
        categoryCells[text].bytes = cell.bytes().toByteArray();
    }

    writeRowLines(rows, ColumnCount, out, [&](ByteBuffer &line, qsizetype row) {
        const CategoryCell &category = categoryCells[countryOfRow[size_t(row)]];
        line.append(category.bytes);
        qsizetype lost = category.replaced;
        const quint32 record = rows.recordAt(row);
        if (appendListDbRecord(line, list, record)) {
            if (lost)
                replaced += lost;
            return;
        }
        const CanList::RecordCells cells = list.recordCells(record);
        line.append(",");
        appendListDbValue(line, cells[ColCaption], lost);
        line.append(",");
        appendListDbValue(line, cells[ColBrewery], lost);
        appendListDbCell(line, ",", cells[ColPlace], lost);
        appendListDbCell(line, ",", cells[ColCountry], lost);
        // The converter's field order: inventory number before best-before.
        appendListDbCell(line, ",Inv.Nr.: ", cells[ColInvNo], lost);
        appendListDbCell(line, ",MHD: ", cells[ColBestBefore], lost);
        appendListDbCell(line, ",Anschaffung: ", cells[ColAcquired], lost);
        appendListDbCell(line, ",Sponsor: ", cells[ColSponsor], lost);
        appendListDbCell(line, ",Aufbew.: ", cells[ColStorage], lost);
        appendListDbCell(line, ",Zusatz: ", cells[ColExtra], lost);
        if (lost)
            replaced += lost;
    });
    return headReplaced + replaced;
}
