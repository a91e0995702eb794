#pragma once

#include "kc_columns.h"
#include "kc_sortorder.h"
#include "kl_listlines.h"
#include "kl_memory.h"
#include "kl_textview.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// True when the lines have at least three and the third holds the list's
// header text at its fixed place.
bool hasListHeader(const ListLines &lines);

// The can records of a list and their order. Records are numbered in file
// order and keep only where their line starts among the lines (which they
// share with the document) and how far their fields reach; their cells are
// cut from that line when asked for, in the form the lines are kept in, so a
// list of a million cans costs little more than its lines. The rows are all
// records in the order of the last sort.
class CanList
{
public:
    void clear();

    // Adds one record per record line, in line order (no header check) and
    // returns the edition text of the last frame line holding "Ausgabe", or
    // a null string when there is none. Throws KvError "Die Datei ist zu
    // groß …", with nothing changed, when the records would take more memory
    // than fitsInMemory allows.
    QString appendRecords(const ListLines &lines);

    // Whether a list of that many units of text (lines and their ends) and
    // records may be loaded: the text, the records and a sort of them take at
    // most six times the memory of the text's units (as a file in the 8-bit
    // code page has as many bytes), or a small amount, whichever is more.
    // Lines of a few characters each cost more as records than in the file.
    static bool fitsInMemory(qsizetype textUnits, qsizetype records);
    // Throws what appendRecords would throw for the lines, with no list of
    // records open, when their records do not fit in memory; makes none.
    static void checkRecordsFit(const ListLines &lines);
    // What that allowance leaves a sort by value for the collation keys of
    // the texts: the keys count against it like the records.
    static qsizetype sortKeyRoom(qsizetype textUnits, qsizetype records);

    qsizetype rowCount() const { return qsizetype(m_order.size()); }
    qsizetype recordCount() const { return qsizetype(m_recordStart.size()); }
    TextView cell(qsizetype row, int column) const;

    // The cells of a record, as cell() gives them: for the writers, which
    // visit the records in file order. The first columns together for those
    // that read them of every row; the others stay empty.
    using RecordCells = std::array<TextView, ColumnCount>;
    RecordCells recordCells(quint32 record, int columns = ColumnCount) const;
    TextView recordCell(quint32 record, int column) const;

    // Ask the processor for what recordCells(record, columns) will read,
    // without waiting for it: where the line of the record starts, then the
    // line. Rows in sorted order lie scattered over the whole text, and a
    // writer that asks some rows ahead finds each line in the cache. Always
    // inlined: a function of nothing but prefetches has no effect the
    // compiler can see, and it drops every call of one.
    Q_ALWAYS_INLINE void prefetchRecordStart(quint32 record) const
    {
        Memory::prefetch(&m_recordStart[record]);
        Memory::prefetch(&m_recordLength[record]);
    }
    Q_ALWAYS_INLINE void prefetchRecordLine(quint32 record, int columns = ColumnCount) const
    {
        const FieldSpan last = kFieldSpans[size_t(columns - 1)];
        prefetchUnits(m_lines.address(m_recordStart[record]),
                      std::min<qsizetype>(m_recordLength[record], last.start + last.length));
    }

    // The same for the field of one column, for a pass over the records in
    // file order that reads one cell of each.
    Q_ALWAYS_INLINE void prefetchRecordCell(quint32 record, int column) const
    {
        const FieldSpan span = kFieldSpans[size_t(column)];
        prefetchUnits(m_lines.address(m_recordStart[record] + span.start), span.length);
    }

    // A record's ten values as its line holds them: the line from the first
    // field on, without the blanks at its end. Each field lies at its place,
    // filled up with blanks, so two such texts are equal exactly when all
    // ten values are, and a comparison of editions tells cans apart by them
    // without cutting their cells. Only while valuesInLines().
    TextView recordValues(quint32 record) const
    {
        const TextView line = recordLine(record);
        return trimRightBlanks(line.sliced(std::min(kFieldSpans[0].start, line.size())));
    }
    // A record's line up to the end of its last field, as recordCells cuts
    // it: for a writer that writes the fields straight from it where no
    // caption was edited.
    TextView recordLine(quint32 record) const { return m_lines.text(m_recordStart[record], m_recordLength[record]); }
    bool hasEditedCaption(quint32 record) const { return editedCaption(record) != nullptr; }
    // Whether every record's line holds its values: no caption was edited.
    bool valuesInLines() const { return m_captions.isEmpty(); }
    // Whether the lines are bytes of the 8-bit code page (else UTF-16).
    bool keepsBytes() const { return m_lines.isAnsi() || m_lines.isFileBytes(); }

    void setCaption(qsizetype row, const QString &caption) { setRecordCaption(recordAt(row), caption); }
    void setRecordCaption(quint32 record, const QString &caption);
    bool hasEditedCaptions() const { return !m_captions.isEmpty(); }
    // How many records have a caption edited since they were read.
    qsizetype editedCaptionCount() const { return m_captions.size(); }

    // Orders the rows by the column in the order given; rows that compare
    // equal keep their order in the file, whatever the previous sort was.
    // Should the sort fail, the rows stay as they were.
    void sort(const SortOrder &order);
    // Ascending by compareCanText on the column.
    void sortByColumn(int column) { sort({column}); }
    // Orders the rows as given from above (by what the list does not hold,
    // as the collector's marks): every record once.
    void setOrder(std::vector<quint32> order) { m_order = std::move(order); }

    // The record in a row, and all of them in row order.
    quint32 recordAt(qsizetype row) const { return m_order[size_t(row)]; }
    const std::vector<quint32> &order() const { return m_order; }

private:
    // Every cache line the units touch: a line seldom starts at the start of
    // one, and the trimming of a field reads its end first. One address a
    // cache line apart from the first unit on, and the last byte, which may
    // lie in one more; all inside the units. Written out: the compiler drops
    // a loop of nothing but prefetches, too.
    Q_ALWAYS_INLINE void prefetchUnits(const void *units, qsizetype count) const
    {
        constexpr qsizetype kCacheLine = 64;
        const auto *const first = static_cast<const char *>(units);
        const qsizetype bytes = count * m_lines.unitBytes();
        static_assert((2 * kRecordReach + kCacheLine - 1) / kCacheLine <= 7);
        if (bytes <= 0)
            return;
        Memory::prefetch(first);
        if (bytes > kCacheLine)
            Memory::prefetch(first + kCacheLine);
        if (bytes > 2 * kCacheLine)
            Memory::prefetch(first + 2 * kCacheLine);
        if (bytes > 3 * kCacheLine)
            Memory::prefetch(first + 3 * kCacheLine);
        if (bytes > 4 * kCacheLine)
            Memory::prefetch(first + 4 * kCacheLine);
        if (bytes > 5 * kCacheLine)
            Memory::prefetch(first + 5 * kCacheLine);
        if (bytes > 6 * kCacheLine)
            Memory::prefetch(first + 6 * kCacheLine);
        Memory::prefetch(first + bytes - 1);
    }

    const QString *editedCaption(quint32 record) const;

    ListLines m_lines;
    std::vector<quint32> m_recordStart;  // record -> offset of its line in m_lines
    std::vector<quint8> m_recordLength;  // record -> its line's length, up to the end of the last field
    std::vector<quint32> m_order;        // row -> record
    QHash<quint32, QString> m_captions;  // record -> caption edited in place
};
