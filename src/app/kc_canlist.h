#pragma once

#include "kc_columns.h"
#include "kc_sortorder.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

// True when the lines have at least three and the third holds the list's
// header text at its fixed place.
bool hasListHeader(const QStringList &lines);

// The list's order of texts: ASCII letters compare without case, every other
// character by its UTF-16 code; a shorter text comes before its extensions.
// Independent of the user's locale. Negative, zero or positive.
int compareCanText(QStringView a, QStringView b);

// The can records of a list and their order. Records are numbered in file
// order and keep only the number of the line they came from; their cells are
// cut from that line when asked for, so a list of a million cans costs little
// more than its lines. The rows are all records in the order of the last sort.
class CanList
{
public:
    void clear();

    // Adds one record per record line, in line order (no header check) and
    // returns the edition text of the last frame line holding "Ausgabe", or
    // a null string when there is none.
    QString appendRecords(const QStringList &lines);

    qsizetype rowCount() const { return qsizetype(m_order.size()); }
    qsizetype recordCount() const { return qsizetype(m_recordLine.size()); }
    QStringView cell(qsizetype row, int column) const;

    // The cells of a record, as cell() gives them: for the writers, which
    // visit the records in file order. The ten together for those that read
    // every cell of every row.
    using RecordCells = std::array<QStringView, ColumnCount>;
    RecordCells recordCells(quint32 record) const;
    QStringView recordCell(quint32 record, int column) const;

    void setCaption(qsizetype row, const QString &caption) { setRecordCaption(recordAt(row), caption); }
    void setRecordCaption(quint32 record, const QString &caption);
    bool hasEditedCaptions() const { return !m_captions.isEmpty(); }

    // Orders the rows by the column in the order given; rows that compare
    // equal keep their order in the file, whatever the previous sort was.
    // Should the sort fail, the rows stay as they were.
    void sort(const SortOrder &order);
    // Ascending by compareCanText on the column.
    void sortByColumn(int column) { sort({column}); }

    // The record in a row, and all of them in row order.
    quint32 recordAt(qsizetype row) const { return m_order[size_t(row)]; }
    const std::vector<quint32> &order() const { return m_order; }

private:
    const QString *editedCaption(quint32 record) const;

    QStringList m_lines;
    std::vector<quint32> m_recordLine;   // record -> index into m_lines
    std::vector<quint32> m_order;        // row -> record
    QHash<quint32, QString> m_captions;  // record -> caption edited in place
};
