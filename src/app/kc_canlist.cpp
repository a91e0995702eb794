#include "kc_canlist.h"

#include "kc_cansort.h"
#include "kc_valuesort.h"
#include "kl_utils.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kHeaderText = u"R U V ' S      B I E R";
constexpr qsizetype kHeaderStart = 34;
constexpr QStringView kEditionWord = u"Ausgabe";
constexpr qsizetype kEditionLength = 30;

// A column's field of a record line, without its padding blanks; a short
// line may end inside or before it.
QStringView lineField(QStringView line, int column)
{
    const FieldSpan span = kFieldSpans[size_t(column)];
    const qsizetype start = std::min(span.start, line.size());
    return TrimRightSpaces(line.sliced(start, std::min(span.length, line.size() - start)));
}

} // namespace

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

bool hasListHeader(const QStringList &lines)
{
    return lines.size() >= 3 && QStringView(lines[2]).mid(kHeaderStart, kHeaderText.size()) == kHeaderText;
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
    m_recordLine.clear();
    m_order.clear();
    m_captions.clear();
}

QString CanList::appendRecords(const QStringList &lines)
{
    const qsizetype base = m_lines.size();
    if (base == 0)
        m_lines = lines;  // shares the caller's lines instead of copying them
    else
        m_lines.append(lines);

    m_recordLine.reserve(m_recordLine.size() + size_t(lines.size()));
    m_order.reserve(m_order.size() + size_t(lines.size()));
    QString edition;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        // A line counts when it holds more than blanks. Looking from its start
        // settles that within the first units of a record line instead of
        // reading the whole line from its end: a million lines add up.
        if (std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' '; }))
            continue;
        if (line.front() != u'*') {
            const auto record = quint32(m_recordLine.size());
            m_recordLine.push_back(quint32(base + i));
            m_order.push_back(record);
        } else if (const qsizetype p = line.indexOf(kEditionWord); p >= 0) {
            // The word holds no blank, so it is never found among the
            // trailing blanks: the first hit is that of the trimmed line.
            edition = line.mid(p, kEditionLength).toString();
        }
    }
    return edition;
}

QStringView CanList::recordCell(quint32 record, int column) const
{
    if (column == ColCaption) {
        if (const QString *caption = editedCaption(record))
            return *caption;
    }
    return lineField(m_lines[m_recordLine[record]], column);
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
    const QStringView line = m_lines[m_recordLine[record]];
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
    // the file, whatever the previous sort was.
    const auto count = quint32(m_recordLine.size());
    const auto textOf = [&](quint32 record) { return recordCell(record, order.column); };
    m_order = order.byValue ? orderByValue(count, order.column, textOf, order.descending)
                            : orderByCanText(count, textOf, order.descending);
}
