#pragma once

#include "kc_canlist.h"
#include "kc_filterquery.h"
#include "kc_marks.h"
#include "kc_markscsv.h"
#include "kc_marksstore.h"
#include "kc_writers.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <span>
#include <vector>

// The marks of the open list, read from the store and attached to its
// records; every change goes to the store first, in one transaction, and is
// taken here only once it is there. A million marks cost a few dozen bytes
// each: texts are kept once per different text, and the can's values of a
// mark are read from the list, except for the marks whose can changed or
// that have none.
class ListMarks
{
public:
    // What a command does to each of the records it is given.
    struct Edit
    {
        enum Kind { SetStatus, SetGrade, SetNote, Remove };
        Kind kind = SetStatus;
        MarkStatus status = MarkStatus::None;
        int count = 1;
        QString text;
    };

    // The marks of the list, read from the store and attached to the
    // records. False when the store could not be read (its problem() says
    // why): the list then has no marks.
    bool load(MarkStore &store, const QString &listKey, const CanList &list);
    void clear();

    const QString &listKey() const { return m_listKey; }
    // Whether load() was called since the last clear(), whatever it found.
    bool isLoaded() const { return m_loaded; }
    bool isEmpty() const { return m_entries.empty(); }
    qsizetype count() const { return qsizetype(m_entries.size()); }

    // The mark of a record, or null.
    bool isMarked(quint32 record) const { return markIndex(record) >= 0; }
    MarkStatus status(quint32 record) const;
    int doubleCount(quint32 record) const;
    QString statusText(quint32 record) const;
    const QString &grade(quint32 record) const;
    const QString &note(quint32 record) const;
    // The mark was attached by its inventory number or name: its can has
    // changed since, and the user has not confirmed the new values yet.
    bool canChanged(quint32 record) const;
    // The values the mark remembers of its can before it changed.
    CanValues rememberedValues(quint32 record) const;
    qsizetype changedCount() const;

    // Per record, whether its mark has the status.
    std::vector<quint8> recordsWithStatus(MarkStatus status, qsizetype records) const;
    // Per record, whether its mark meets all the filter's conditions on the
    // columns of the marks, by the rule of the other columns: the value,
    // folded and without blanks at its ends, is the one named ("status"
    // names "Habe", "Suche", "Doppelt"; "" a can without one), and "-"
    // leaves those out. Empty without such conditions.
    std::vector<quint8> matching(const FilterTerms &terms, qsizetype records) const;

    // The records in the order of a mark's column (ColStatus, ColGrade,
    // ColNote): the statuses as the menu names them, Doppelt by its number;
    // the grades in the hobby's order (kc_marksgrade.h); the notes in the
    // list's text order. Records without a value come last, in file order,
    // also in descending order; equal values keep their file order.
    std::vector<quint32> order(int column, bool descending, qsizetype records) const;

    // The marks without a can, in the order they were stored.
    const std::vector<Mark> &withoutCan() const { return m_withoutCan; }

    // The state of marks before a command, to undo it: per record its mark
    // as a few numbers, and the values of those whose can had changed.
    struct Undo
    {
        struct Before
        {
            qint64 id = 0;  // 0: it had no mark
            qint32 count = 1;
            quint32 grade = 0;
            quint32 note = 0;
            qint32 values = -1;  // in values: those it remembered; -1: the can's
            MarkStatus status = MarkStatus::None;
        };
        QString listKey;
        quint64 loaded = 0;  // which load of the marks the texts' numbers belong to
        std::vector<quint32> records;
        std::vector<Before> before;
        std::deque<CanValues> values;
        bool isEmpty() const { return records.empty(); }
    };

    // Applies the edit to the records, stores it and returns how to undo it.
    // Throws KvError, with nothing changed, when the store refuses.
    Undo apply(MarkStore &store, const CanList &list, std::span<const quint32> records, const Edit &edit);
    // Puts the marks back as they were before the command.
    void undo(MarkStore &store, const CanList &list, const Undo &undo);
    // Takes the can's values as they are now: the user saw the change.
    void confirmChange(MarkStore &store, const CanList &list, std::span<const quint32> records);
    // Gives a mark without a can to the record (replacing its mark), or
    // removes it.
    void assign(MarkStore &store, const CanList &list, qsizetype withoutCanIndex, quint32 record);
    void removeWithoutCan(MarkStore &store, qsizetype withoutCanIndex);

    // The marks of the CSV, attached to the list by the same three steps: a
    // mark replaces the mark of its can; those that find none are kept as
    // marks without a can (replacing one of equal values).
    struct Imported
    {
        qsizetype taken = 0;
        qsizetype withoutCan = 0;
    };
    Imported import(MarkStore &store, const CanList &list, const std::vector<MarksCsvRow> &rows);

    // The columns "Status", "Anzahl", "Zustand", "Notiz" of the files of all
    // columns, for a list of that many records.
    ExtraColumns fileColumns(qsizetype records) const;

    // The rows of the marks CSV: the marked records in file order, then the
    // marks without a can.
    std::vector<MarksCsvRow> csvRows(const CanList &list) const;

private:
    struct Entry
    {
        qint64 id = 0;
        quint32 record = 0;
        qint32 count = 1;
        quint32 grade = 0;  // in m_texts; 0: none
        quint32 note = 0;
        MarkStatus status = MarkStatus::None;
        bool changed = false;
    };

    // What a command leaves of a record's mark.
    struct State
    {
        qint64 id = 0;  // 0: a new mark
        qint32 count = 1;
        quint32 grade = 0;  // in m_texts
        quint32 note = 0;
        // The values it remembers; null: the can's.
        const CanValues *values = nullptr;
        MarkStatus status = MarkStatus::None;
        // The store holds them already.
        bool valuesStored = false;

        // A mark with no status, condition or note says nothing and is
        // removed.
        bool isEmpty() const { return status == MarkStatus::None && grade == 0 && note == 0; }
    };

    qint32 markIndex(quint32 record) const { return record < m_markOfRecord.size() ? m_markOfRecord[record] : -1; }
    quint32 textIndex(const QString &text);
    Mark markOf(const Entry &entry, const CanList &list, bool withValues = true) const;
    State stateOf(const Entry &entry) const;
    // Writes the states of the records (an empty one removes the record's
    // mark) together with the removals, and then takes them here.
    void commit(MarkStore &store, const CanList &list, std::span<const quint32> records,
                const std::vector<State> &states, std::vector<qint64> remove = {});
    void take(const CanList &list, quint32 record, const State &state, qint64 id);

    QString m_listKey;
    bool m_loaded = false;
    quint64 m_loadCount = 0;
    std::vector<Entry> m_entries;
    std::vector<qint32> m_markOfRecord;   // per record; -1: none
    QStringList m_texts{QString()};       // grades and notes, each once
    QHash<QString, quint32> m_textIndex;  // text -> its place in m_texts
    QHash<qint64, CanValues> m_before;    // id -> the values before the can changed
    std::vector<Mark> m_withoutCan;
};
