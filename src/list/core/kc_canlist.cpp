#include "kc_canlist.h"

#include "kc_germannumber.h"
#include "kc_linefields.h"
#include "kc_sort.h"
#include "kc_sortvalue.h"
#include "kl_error.h"
#include "kl_utils.h"

#include <QCoreApplication>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kHeaderText = u"R U V ' S      B I E R";
constexpr qsizetype kHeaderStart = 34;
constexpr QStringView kEditionWord = u"Ausgabe";
constexpr qsizetype kEditionLength = 30;
static_assert(kRecordReach <= std::numeric_limits<quint8>::max());

// A column's field of a record line, without its padding blanks; a short
// line may end inside or before it.
TextView lineField(TextView line, int column)
{
    const FieldSpan span = kFieldSpans[size_t(column)];
    const qsizetype start = std::min(span.start, line.size());
    return trimRightBlanks(line.sliced(start, std::min(span.length, line.size() - start)));
}

// The cells of a record line in the 8-bit code page, cut all at once: one
// pass marks the bytes that are no blanks, sixteen at a time, and each field
// ends after the last marked byte within it. The writers cut every cell of a
// million lines, where trimming field by field would read each field twice.
void cutAnsiFields(QByteArrayView line, int columns, CanList::RecordCells &cells)
{
    LineBits marked{};
    const char *bytes = line.data();
    // Only as far as the columns asked for reach: the rest of the line may
    // not even be in the cache.
    const FieldSpan lastSpan = kFieldSpans[size_t(columns - 1)];
    const qsizetype n = std::min(line.size(), lastSpan.start + lastSpan.length);
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    for (; i + 16 <= n; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const auto other = quint64(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, blanks))) & 0xFFFFu);
        marked[size_t(i / 64)] |= other << (i % 64);
    }
#endif
    for (; i < n; ++i) {
        if (bytes[i] != ' ')
            marked[size_t(i / 64)] |= quint64(1) << (i % 64);
    }
    for (int column = 0; column < columns; ++column) {
        const FieldSpan span = kFieldSpans[size_t(column)];
        const qsizetype start = std::min(span.start, n);
        const qsizetype end = trimmedEnd(marked, start, std::min(span.start + span.length, n));
        cells[size_t(column)] = TextView::ansi(bytes + start, end - start);
    }
}

}  // namespace

QString columnHeader(int column)
{
    static const char *const headers[ColumnCount] = {
        QT_TRANSLATE_NOOP("CanColumns", "Bierbezeichnung"),
        QT_TRANSLATE_NOOP("CanColumns", "Brauerei"),
        QT_TRANSLATE_NOOP("CanColumns", "Herkunftsort"),
        QT_TRANSLATE_NOOP("CanColumns", "Herkunftsland"),
        QT_TRANSLATE_NOOP("CanColumns", "MHD"),
        QT_TRANSLATE_NOOP("CanColumns", "Anschaffung"),
        QT_TRANSLATE_NOOP("CanColumns", "Sponsor"),
        QT_TRANSLATE_NOOP("CanColumns", "Inv.Nr."),
        QT_TRANSLATE_NOOP("CanColumns", "Aufbewahrung"),
        QT_TRANSLATE_NOOP("CanColumns", "Zusatzinformationen"),
    };
    return QCoreApplication::translate("CanColumns", headers[column]);
}

bool hasListHeader(const ListLines &lines)
{
    if (lines.size() < 3)
        return false;
    const TextView line = lines.line(2);
    return line.size() >= kHeaderStart + kHeaderText.size()
        && line.sliced(kHeaderStart, kHeaderText.size()) == kHeaderText;
}

void CanList::clear()
{
    m_lines.clear();
    m_recordStart.clear();
    m_recordLength.clear();
    m_order.clear();
    m_captions.clear();
}

namespace {

// A record's start (4 bytes), length (1) and row (4), and what a sort by
// value holds of it at most at once (see orderByValue): its rows in text
// order and by rank, its rank, and its collation key's prefix and the room
// to sort that, 48 bytes together. 96 bytes leaves room, 32 of them for the
// first bytes of its collation key.
constexpr qsizetype kRecordBytes = 96;
constexpr qsizetype kRecordKeyBytes = 32;
constexpr qsizetype kAlwaysAllowed = qsizetype(64) << 20;

qsizetype memoryAllowance(qsizetype textUnits)
{
    return std::max(6 * textUnits, kAlwaysAllowed);
}

}  // namespace

bool CanList::fitsInMemory(qsizetype textUnits, qsizetype records)
{
    return 2 * textUnits + kRecordBytes * records <= memoryAllowance(textUnits);
}

qsizetype CanList::sortKeyRoom(qsizetype textUnits, qsizetype records)
{
    return memoryAllowance(textUnits) - 2 * textUnits - (kRecordBytes - kRecordKeyBytes) * records;
}

namespace {

// A line counts when it holds more than blanks. Looking from its start
// settles that within the first units of a record line instead of reading
// the whole line from its end: a million lines add up.
bool isBlankLine(TextView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u' ')
            return false;
    }
    return true;
}

bool isRecordLine(TextView line)
{
    return !isBlankLine(line) && line.front() != u'*';
}

KvError tooLargeError(const ListLines &lines)
{
    return KvError(QCoreApplication::translate("CanList",
                                               "Die Datei ist zu groß, um geöffnet zu werden: %1 Zeilen "
                                               "brauchen mehr Arbeitsspeicher, als vorgesehen ist.")
                       .arg(germanNumber(lines.size())));
}

}  // namespace

void CanList::checkRecordsFit(const ListLines &lines)
{
    const qsizetype units = lines.unitCount();
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw tooLargeError(lines);
    // Records are lines: where every line would fit as one, none is counted.
    if (fitsInMemory(units, lines.size()))
        return;
    qsizetype records = 0;
    lines.forEachLine([&](TextView line, qsizetype) { records += isRecordLine(line) ? 1 : 0; });
    if (!fitsInMemory(units, records))
        throw tooLargeError(lines);
}

QString CanList::appendRecords(const ListLines &lines)
{
    // A file's bytes become lines of their own when joined with others, at
    // other offsets: the records found so far are found again in them.
    const bool ownLines = !m_lines.isEmpty() && (m_lines.isFileBytes() || lines.isFileBytes());
    ListLines kept = ownLines ? m_lines.withOwnLines() : m_lines;
    const ListLines added = ownLines ? lines.withOwnLines() : lines;
    const qsizetype base = kept.unitCount();
    const qsizetype units = base + added.unitCount();
    const auto tooLarge = [&] { return tooLargeError(added); };
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw tooLarge();

    // Made aside: should memory run out, the list stays as it was. Room for
    // a record per line: the pages of those that blank or frame lines leave
    // unused are never written, and so never take memory.
    std::vector<quint32> start = m_recordStart;
    if (ownLines && m_lines.isFileBytes()) {
        start.clear();
        kept.forEachLine([&](TextView line, qsizetype offset) {
            if (isRecordLine(line))
                start.push_back(quint32(offset));
        });
    }
    std::vector<quint8> length = m_recordLength;
    std::vector<quint32> order = m_order;
    start.reserve(start.size() + size_t(added.size()));
    length.reserve(length.size() + size_t(added.size()));
    order.reserve(order.size() + size_t(added.size()));
    QString edition;
    added.forEachLine([&](TextView line, qsizetype offset) {
        if (isRecordLine(line)) {
            // Checked as the records grow, so that a file of tiny lines is
            // refused before they take more memory than allowed.
            if (!fitsInMemory(units, qsizetype(start.size()) + 1))
                throw tooLarge();
            order.push_back(quint32(start.size()));
            start.push_back(quint32(base + offset));
            length.push_back(quint8(std::min(line.size(), kRecordReach)));
        } else if (!isBlankLine(line) && line.front() == u'*') {
            // The word holds no blank, so it is never found among the
            // trailing blanks: the first hit is that of the trimmed line.
            const QString frame = line.toString();
            if (const qsizetype p = frame.indexOf(kEditionWord); p >= 0)
                edition = frame.mid(p, kEditionLength);
        }
    });
    // Shares the caller's lines instead of copying them where there are none
    // yet.
    kept.append(added);
    m_lines = std::move(kept);
    m_recordStart.swap(start);
    m_recordLength.swap(length);
    m_order.swap(order);
    return edition;
}

TextView CanList::recordCell(quint32 record, int column) const
{
    if (column == ColCaption) {
        if (const QString *caption = editedCaption(record))
            return *caption;
    }
    return lineField(recordLine(record), column);
}

const QString *CanList::editedCaption(quint32 record) const
{
    if (m_captions.isEmpty())
        return nullptr;
    const auto it = m_captions.constFind(record);
    return it != m_captions.cend() ? &*it : nullptr;
}

TextView CanList::cell(qsizetype row, int column) const
{
    return recordCell(m_order[size_t(row)], column);
}

CanList::RecordCells CanList::recordCells(quint32 record, int columns) const
{
    const TextView line = recordLine(record);
    RecordCells cells;
    if (line.isAnsi()) {
        cutAnsiFields(line.ansiBytes(), columns, cells);
    } else {
        for (int column = 0; column < columns; ++column)
            cells[size_t(column)] = lineField(line, column);
    }
    if (const QString *caption = editedCaption(record))
        cells[ColCaption] = *caption;
    return cells;
}

void CanList::setRecordCaption(quint32 record, const QString &caption)
{
    m_captions.insert(record, caption);
}

void CanList::sort(const SortOrder &order)
{
    if (m_order.empty())
        return;
    // A column the list does not hold is sorted by whoever holds it; until
    // then the rows stand in file order.
    if (order.column < 0 || order.column >= ColumnCount) {
        std::iota(m_order.begin(), m_order.end(), quint32(0));
        return;
    }
    // Records are numbered in file order, so equal rows keep their order in
    // the file, whatever the previous sort was. Each cell is trimmed once,
    // when the sort first asks for it in its first pass in that order; later
    // the sort asks for the texts as they are now, without trimming. In
    // every pass in file order (the first, and the one that makes the keys)
    // the field of a record some records ahead is asked for from memory
    // meanwhile: a list larger than the cache is read from memory again in
    // each. A byte per record: views of the cells would weigh as much as
    // the sort's keys.
    constexpr quint32 kAhead = 8;
    constexpr quint8 kUntrimmed = std::numeric_limits<quint8>::max();
    static_assert(kRecordReach < kUntrimmed);
    const quint32 count = quint32(m_recordStart.size());
    const FieldSpan span = kFieldSpans[size_t(order.column)];
    std::vector<quint8> cellLength(count, kUntrimmed);
    quint32 next = 0;  // the record after the one asked for last
    const auto textOf = [&](quint32 record) {
        if (record == next && record + kAhead < count)
            prefetchRecordCell(record + kAhead, order.column);
        next = record + 1;
        if (order.column == ColCaption) {
            if (const QString *caption = editedCaption(record))
                return TextView(*caption);
        }
        quint8 &length = cellLength[record];
        if (length == kUntrimmed)
            length = quint8(lineField(recordLine(record), order.column).size());
        // A short line may end before the field: an empty text at its end.
        return m_lines.text(qsizetype(m_recordStart[record]) + std::min<qsizetype>(span.start, m_recordLength[record]),
                            length);
    };
    // Texts asked for again out of file order find where they lie in
    // memory first: a record's start, its line's length and its cell's.
    const auto askAhead = [&](quint32 record) {
        prefetchRecordStart(record);
        Memory::prefetch(&cellLength[record]);
    };
    m_order = order.byValue
        ? orderByValue(count, order.column, textOf, order.descending, sortKeyRoom(m_lines.unitCount(), recordCount()))
        : orderByCanText(count, textOf, order.descending, nullptr, askAhead);
}
