/*
 * Reads a workbook's zip container and XML back into plain values for tests. unzip splits the
 * container into named files through its central directory and inflates compressed entries with
 * zlib. readWorkbook first builds the shared strings, the cell styles and the sheet names. It then
 * walks the first sheet, turning each c element into a WorkbookCell at its place, resolving
 * shared-string and style indexes through those lists, and finally collects the core properties. A
 * missing part yields empty values rather than an error; only the first sheet's XML decides
 * Workbook::read.
 */
#include "kvworkbook.h"

#include <QXmlStreamReader>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace kvtest {

namespace {

// Reads size bytes starting at at as a little-endian number, the last byte most significant: bytes
// 0x34 0x12 give 0x1234. The caller must keep at + size inside bytes.
quint32 little(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Inflates raw deflate data, with no zlib or gzip header (hence the negative window bits), into
// exactly size bytes in one call. A stream that does not end, or that ends at a different length,
// gives an empty array.
QByteArray inflateRaw(QByteArrayView packed, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.total_out == uLong(size) ? out : QByteArray();
}

// "B12" -> column 1, row 11.
std::pair<int, int> cellPosition(QStringView reference)
{
    // Letters count as base-26 digits with A as 1, so "AA" gives 27, which is column 26
    // zero-based; the digits after them are the 1-based row.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isUpper(); ++i)
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
    // A reference without digits gives row -1, because an empty number reads as 0.
    return {column - 1, reference.mid(i).toInt() - 1};
}

// The text of the element the reader is on, its runs joined.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    // The name is copied because xml.name() changes with every read; the loop gathers every t
    // below the element up to its own end tag, so rich-text runs r/t, r/t come out joined.
    const QString endName = xml.name().toString();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == endName)
            break;
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
    }
    return text;
}

// Returns the si entries in document order, so a cell's shared-string index is its place in this
// list.
QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(elementText(xml));
    return strings;
}

// What a cell takes from its cellXfs entry.
struct Style
{
    bool textFormat = false;
    bool bold = false;
};

// Builds one Style per xf under cellXfs, in order, so a cell's s attribute indexes the result.
// Number formats come from numFmt elements on top of the built-in id 49 as "@". Fonts become bold
// flags in fonts order. section remembers which of fonts, cellXfs or cellStyleXfs was entered
// last, so an xf under cellStyleXfs adds no style.
QList<Style> cellStyles(const QByteArray &bytes)
{
    QHash<int, QString> formats{{49, u"@"_s}};
    QList<bool> boldFonts;
    QList<Style> styles;
    QXmlStreamReader xml(bytes);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            formats.insert(attributes.value(u"numFmtId"_s).toInt(), attributes.value(u"formatCode"_s).toString());
        } else if (xml.name() == u"fonts" || xml.name() == u"cellXfs" || xml.name() == u"cellStyleXfs") {
            section = xml.name().toString();
        } else if (xml.name() == u"font" && section == u"fonts") {
            boldFonts.append(false);
        } else if (xml.name() == u"b" && section == u"fonts" && !boldFonts.isEmpty()) {
            // A b element without val, or with any val other than "0", marks the latest font bold.
            boldFonts.last() = attributes.value(u"val"_s) != u"0";
        } else if (xml.name() == u"xf" && section == u"cellXfs") {
            // An unknown format id gives an empty code, so not text; an unknown font id gives
            // false.
            styles.append({formats.value(attributes.value(u"numFmtId"_s).toInt()) == u"@",
                           boldFonts.value(attributes.value(u"fontId"_s).toInt())});
        }
    }
    return styles;
}

}  // namespace

// Finds the end-of-central-directory record by its signature, searching from the back. It reads
// the entry count at offset 10 and the directory's start at offset 16, then walks each 46-byte
// central header together with its name, extra and comment fields. An entry's data begins after
// the 30-byte local header plus that header's own name and extra lengths, which may differ from
// the central ones. A bad header signature, or a local header past the end, empties the whole
// result.
QHash<QString, QByteArray> unzip(const QByteArray &archive)
{
    QHash<QString, QByteArray> files;
    const qsizetype end = archive.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    // A record cut short of its 22 fixed bytes gives no files.
    if (end < 0 || end + 22 > archive.size())
        return files;
    const quint32 entries = little(archive, end + 10, 2);
    qsizetype at = little(archive, end + 16, 4);
    for (quint32 entry = 0; entry < entries; ++entry) {
        if (at + 46 > archive.size() || little(archive, at, 4) != 0x02014b50)
            return {};
        const quint32 method = little(archive, at + 10, 2);
        const qsizetype packedSize = little(archive, at + 20, 4);
        const qsizetype size = little(archive, at + 24, 4);
        const qsizetype nameSize = little(archive, at + 28, 2);
        const qsizetype next = at + 46 + nameSize + little(archive, at + 30, 2) + little(archive, at + 32, 2);
        const QString name = QString::fromUtf8(archive.mid(at + 46, nameSize));
        const qsizetype local = little(archive, at + 42, 4);
        if (local + 30 > archive.size())
            return {};
        const qsizetype data = local + 30 + little(archive, local + 26, 2) + little(archive, local + 28, 2);
        // The length is clamped to what remains of the archive after the data start.
        const QByteArrayView packed = QByteArrayView(archive).sliced(data, std::min(packedSize, archive.size() - data));
        // Method 0 (stored) is copied as is; any other method goes through raw inflate. A later
        // entry with the same name replaces an earlier one.
        files.insert(name, method == 0 ? packed.toByteArray() : inflateRaw(packed, size));
        at = next;
    }
    return files;
}

// A row beyond those read gives an empty list; gaps inside a row come out as empty strings from
// default cells.
QStringList Workbook::values(qsizetype row) const
{
    QStringList texts;
    for (const WorkbookCell &cell : rows.value(row))
        texts.append(cell.value);
    return texts;
}

Workbook readWorkbook(const QByteArray &bytes)
{
    Workbook book;
    const QHash<QString, QByteArray> files = unzip(bytes);
    const QByteArray sheet = files.value(u"xl/worksheets/sheet1.xml"_s);
    // Without a first sheet nothing else is read, and read stays false.
    if (sheet.isEmpty())
        return book;
    const QStringList shared = sharedStrings(files.value(u"xl/sharedStrings.xml"_s));
    const QList<Style> styles = cellStyles(files.value(u"xl/styles.xml"_s));

    // Collects the name of every sheet element, in workbook order.
    QXmlStreamReader workbookXml(files.value(u"xl/workbook.xml"_s));
    while (!workbookXml.atEnd())
        if (workbookXml.readNext() == QXmlStreamReader::StartElement && workbookXml.name() == u"sheet")
            book.sheets.append(workbookXml.attributes().value(u"name"_s).toString());

    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // Only a frozen pane is noted; the topLeftCell of a split pane is ignored.
        if (xml.name() == u"pane" && attributes.value(u"state"_s) == u"frozen") {
            book.frozenAt = attributes.value(u"topLeftCell"_s).toString();
        } else if (xml.name() == u"autoFilter") {
            book.autoFilter = attributes.value(u"ref"_s).toString();
        } else if (xml.name() == u"col") {
            // Each col range min..max (1-based) sets every column it spans and pads with 0 before
            // it. For example, min 2, max 3 and width 12 give {0, 12, 12}.
            for (int column = attributes.value(u"min"_s).toInt(); column <= attributes.value(u"max"_s).toInt();
                 ++column) {
                while (book.columnWidths.size() < column)
                    book.columnWidths.append(0);
                book.columnWidths[column - 1] = attributes.value(u"width"_s).toDouble();
            }
        } else if (xml.name() == u"c") {
            const auto [column, row] = cellPosition(attributes.value(u"r"_s));
            const QString type = attributes.value(u"t"_s).toString();
            const Style style = styles.value(attributes.value(u"s"_s).toInt());
            WorkbookCell cell{{}, false, style.textFormat, style.bold};
            bool formula = false;
            QString value;
            // Reads the cell's children up to its own end tag. f marks a formula, v holds the
            // value (a shared-string index when t is "s"), and is holds an inline string.
            while (xml.readNext() != QXmlStreamReader::Invalid && !(xml.isEndElement() && xml.name() == u"c")) {
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"f")
                    formula = true;
                else if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    value = elementText(xml);
            }
            // Only shared and inline strings without a formula count as text; a formula's cached
            // string result does not.
            cell.text = !formula && (type == u"inlineStr" || type == u"s");
            // An index outside the shared strings gives an empty value.
            cell.value = type == u"s" ? shared.value(value.toInt()) : value;
            // Rows and cells are padded with empty entries so that each cell lands at its
            // zero-based row and column; a later cell at the same place replaces the earlier one.
            while (book.rows.size() <= row)
                book.rows.append(QList<WorkbookCell>());
            QList<WorkbookCell> &cells = book.rows[row];
            while (cells.size() <= column)
                cells.append(WorkbookCell());
            cells[column] = cell;
        }
    }
    // Reflects the sheet's XML only; errors in the other parts leave it true.
    book.read = !xml.hasError();

    QXmlStreamReader core(files.value(u"docProps/core.xml"_s));
    while (!core.atEnd()) {
        // Each element below the root of core.xml becomes a property keyed by its local name,
        // without prefix, so dc:title is stored as "title". When a name repeats, the last one
        // wins.
        if (core.readNext() == QXmlStreamReader::StartElement && core.name() != u"coreProperties") {
            const QString name = core.name().toString();
            book.properties.insert(name, core.readElementText());
        }
    }
    return book;
}

}  // namespace kvtest
