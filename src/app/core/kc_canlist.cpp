#include "kc_canlist.h"

#include "kc_cancount.h"
#include "kc_sort.h"
#include "kc_sortvalue.h"
#include "kl_error.h"
#include "kl_utils.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kHeaderText = u"R U V ' S      B I E R";
constexpr qsizetype kHeaderStart = 34;
constexpr QStringView kEditionWord = u"Ausgabe";
constexpr qsizetype kEditionLength = 30;
// Where the last field of a record line ends: a record keeps its line's
// length only up to there.
constexpr qsizetype kRecordReach = kFieldSpans.back().start + kFieldSpans.back().length;
static_assert(kRecordReach <= std::numeric_limits<quint8>::max());

// A column's field of a record line, without its padding blanks; a short
// line may end inside or before it.
QStringView lineField(QStringView line, int column)
{
    const FieldSpan span = kFieldSpans[size_t(column)];
    const qsizetype start = std::min(span.start, line.size());
    return TrimRightSpaces(line.sliced(start, std::min(span.length, line.size() - start)));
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

bool hasListHeader(const TextLines &lines)
{
    return lines.size() >= 3 && lines.line(2).mid(kHeaderStart, kHeaderText.size()) == kHeaderText;
}

int compareCanText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = foldCanUnit(a[i].unicode());
        const char16_t fb = foldCanUnit(b[i].unicode());
        if (fa != fb)
            return int(fa) - int(fb);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void CanList::clear()
{
    m_lines.clear();
    m_recordStart.clear();
    m_recordLength.clear();
    m_order.clear();
    m_captions.clear();
}

bool CanList::fitsInMemory(qsizetype textUnits, qsizetype records)
{
    // A record's start (4 bytes), length (1) and row (4), and while it is
    // sorted a view of its text (16), its key and a copy of that (2 x 24, see
    // orderByCanText): 96 bytes leaves room.
    constexpr qsizetype kRecordBytes = 96;
    constexpr qsizetype kAlwaysAllowed = qsizetype(64) << 20;
    const qsizetype needed = 2 * textUnits + kRecordBytes * records;
    return needed <= std::max(6 * textUnits, kAlwaysAllowed);
}

QString CanList::appendRecords(const TextLines &lines)
{
    // A line counts when it holds more than blanks. Looking from its start
    // settles that within the first units of a record line instead of
    // reading the whole line from its end: a million lines add up.
    const auto isBlank = [](QStringView line) {
        return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' '; });
    };
    const auto isRecord = [&](QStringView line) { return !isBlank(line) && line.front() != u'*'; };

    const qsizetype base = m_lines.unitCount();
    const qsizetype units = base + lines.unitCount();
    const auto tooLarge = [&] {
        return KvError(QCoreApplication::translate("CanList",
                                                   "Die Datei ist zu groß, um geöffnet zu werden: %1 Zeilen "
                                                   "brauchen mehr Arbeitsspeicher, als vorgesehen ist.")
                           .arg(germanNumber(lines.size())));
    };
    if (units > qsizetype(std::numeric_limits<quint32>::max()))
        throw tooLarge();

    // Made aside: should memory run out, the list stays as it was. Room for
    // a record per line: the pages of those that blank or frame lines leave
    // unused are never written, and so never take memory.
    std::vector<quint32> start = m_recordStart;
    std::vector<quint8> length = m_recordLength;
    std::vector<quint32> order = m_order;
    start.reserve(start.size() + size_t(lines.size()));
    length.reserve(length.size() + size_t(lines.size()));
    order.reserve(order.size() + size_t(lines.size()));
    QString edition;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const QStringView line = *it;
        if (isRecord(line)) {
            // Checked as the records grow, so that a file of tiny lines is
            // refused before they take more memory than allowed.
            if (!fitsInMemory(units, qsizetype(start.size()) + 1))
                throw tooLarge();
            order.push_back(quint32(start.size()));
            start.push_back(quint32(base + (it.position() - lines.units())));
            length.push_back(quint8(std::min(line.size(), kRecordReach)));
        } else if (!isBlank(line) && line.front() == u'*') {
            // The word holds no blank, so it is never found among the
            // trailing blanks: the first hit is that of the trimmed line.
            if (const qsizetype p = line.indexOf(kEditionWord); p >= 0)
                edition = line.mid(p, kEditionLength).toString();
        }
    }
    if (base == 0)
        m_lines = lines;  // shares the caller's lines instead of copying them
    else
        m_lines.append(lines);
    m_recordStart.swap(start);
    m_recordLength.swap(length);
    m_order.swap(order);
    return edition;
}

QStringView CanList::recordCell(quint32 record, int column) const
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

QStringView CanList::cell(qsizetype row, int column) const
{
    return recordCell(m_order[size_t(row)], column);
}

CanList::RecordCells CanList::recordCells(quint32 record) const
{
    const QStringView line = recordLine(record);
    RecordCells cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells[size_t(column)] = lineField(line, column);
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
    // Records are numbered in file order, so equal rows keep their order in
    // the file, whatever the previous sort was. The sort asks for the texts
    // in that order, pass by pass: the field of a record some records ahead
    // is asked for from memory meanwhile.
    constexpr quint32 kAhead = 8;
    const quint32 count = quint32(m_recordStart.size());
    const auto textOf = [&](quint32 record) {
        if (record + kAhead < count)
            prefetchRecordCell(record + kAhead, order.column);
        return recordCell(record, order.column);
    };
    m_order = order.byValue ? orderByValue(count, order.column, textOf, order.descending)
                            : orderByCanText(count, textOf, order.descending);
}
