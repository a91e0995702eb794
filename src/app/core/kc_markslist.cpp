/*
 * Keeps one list's marks in memory, mirroring the MarkStore. m_entries holds a compact Entry for
 * each mark attached to a record, and m_markOfRecord maps each record to its entry index or -1.
 * Grades and notes are interned in m_texts, where index 0 is the empty text. m_before holds the
 * remembered values of marks whose can changed, and m_withoutCan holds whole marks that have no
 * record. load fills all of these; apply, undo, confirmChange and assign go through commit, which
 * writes the store first and then takes each state into memory, while import writes and takes
 * directly.
 */
#include "kc_markslist.h"

#include "kc_filterfold.h"
#include "kc_marksattach.h"
#include "kc_marksgrade.h"
#include "kc_sort.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// Whether the values are the record's as they are: what nearly every mark
// written holds, found without making the fingerprints of both.
bool sameValues(const CanValues &values, const CanList &list, quint32 record)
{
    // A cheap cell-by-cell check; take only compares the keys when this finds a difference.
    const CanList::RecordCells cells = list.recordCells(record);
    for (size_t column = 0; column < size_t(ColumnCount); ++column)
        if (!(cells[column] == values[column]))
            return false;
    return true;
}

}  // namespace

void ListMarks::clear()
{
    // Raising the load count makes every Undo made before this point refused by undo().
    ++m_loadCount;
    m_loaded = false;
    m_listKey.clear();
    m_entries.clear();
    m_markOfRecord.clear();
    // Index 0 must always be the empty text, since textIndex returns 0 for an empty text and the
    // accessors read index 0 for a record without a mark.
    m_texts = QStringList{QString()};
    m_textIndex.clear();
    m_before.clear();
    m_withoutCan.clear();
}

// Interns a text: equal texts share one index, and texts are only dropped by clear, so indices
// kept in entries and undos stay valid until then. Example: on a fresh list the first "2-" gets
// index 1.
quint32 ListMarks::textIndex(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const auto found = m_textIndex.constFind(text);
    if (found != m_textIndex.cend())
        return *found;
    const quint32 index = quint32(m_texts.size());
    m_texts.append(text);
    m_textIndex.insert(text, index);
    return index;
}

bool ListMarks::load(MarkStore &store, const QString &listKey, const CanList &list)
{
    clear();
    m_loaded = true;
    m_listKey = listKey;
    std::vector<MarkKeys> keys;
    std::vector<qint64> places;
    std::vector<Entry> stored;
    // The first pass reads keys only and keeps, for each mark, its keys, its stored place and a
    // compact entry.
    const bool read = store.read(
        listKey,
        [&](const MarkStore::Stored &s) {
            keys.push_back(s.keys);
            places.push_back(s.place);
            Entry entry;
            entry.id = s.mark.id;
            entry.count = s.mark.count;
            entry.grade = textIndex(s.mark.grade);
            entry.note = textIndex(s.mark.note);
            entry.status = s.mark.status;
            stored.push_back(entry);
        },
        MarkStore::Values::KeysOnly);
    // On failure the list stays loaded and empty under this key, so later edits are still written
    // for this list.
    if (!read) {
        clear();
        m_loaded = true;
        m_listKey = listKey;
        return false;
    }
    if (stored.empty())
        return true;
    // For each mark, gives the record it belongs to (or kNone) and whether that record's can
    // differs from the mark's values.
    const Attachment attachment = attachMarks(keys, list, &places);
    // The keys and places are freed before the second read.
    keys = {};
    places = {};
    m_markOfRecord.assign(size_t(list.recordCount()), -1);
    // The values of the marks whose can changed or that have none are read
    // then, only theirs: keeping every mark's values would cost more than
    // the list.
    QSet<qint64> changed;
    QSet<qint64> withoutCan;
    std::vector<qint64> valuesOf;
    // The marks with a can stay where they were read, in place.
    size_t kept = 0;
    // Compaction in place: kept never passes mark, so writing stored[kept] never overwrites an
    // entry not yet read.
    for (size_t mark = 0; mark < stored.size(); ++mark) {
        const qint32 record = attachment.recordOfMark[mark];
        if (record == Attachment::kNone) {
            withoutCan.insert(stored[mark].id);
            valuesOf.push_back(stored[mark].id);
            continue;
        }
        Entry entry = stored[mark];
        entry.record = quint32(record);
        entry.changed = attachment.changed[mark] != 0;
        if (entry.changed) {
            changed.insert(entry.id);
            valuesOf.push_back(entry.id);
        }
        m_markOfRecord[size_t(record)] = qint32(kept);
        stored[kept++] = entry;
    }
    stored.resize(kept);
    m_entries = std::move(stored);
    // The second read asks only for the ids in valuesOf and converts their viewed values to
    // strings.
    if (!valuesOf.empty()) {
        const auto values = [](const MarkStore::Stored &s) {
            CanValues v;
            for (size_t column = 0; column < size_t(ColumnCount); ++column)
                v[column] = s.views[column].toString();
            return v;
        };
        store.read(
            listKey,
            [&](const MarkStore::Stored &s) {
                if (changed.contains(s.mark.id)) {
                    m_before.insert(s.mark.id, values(s));
                } else if (withoutCan.contains(s.mark.id)) {
                    Mark mark = s.mark;
                    mark.values = values(s);
                    m_withoutCan.push_back(std::move(mark));
                }
            },
            MarkStore::Values::Viewed, &valuesOf);
    }
    return true;
}

MarkStatus ListMarks::status(quint32 record) const
{
    // Each accessor below goes through markIndex; an unmarked record gives None, a count of 0, or
    // the empty text at index 0.
    const qint32 index = markIndex(record);
    return index < 0 ? MarkStatus::None : m_entries[size_t(index)].status;
}

int ListMarks::doubleCount(quint32 record) const
{
    const qint32 index = markIndex(record);
    return index < 0 ? 0 : m_entries[size_t(index)].count;
}

QString ListMarks::statusText(quint32 record) const
{
    const qint32 index = markIndex(record);
    return index < 0 ? QString() : ::statusText(m_entries[size_t(index)].status, m_entries[size_t(index)].count);
}

const QString &ListMarks::grade(quint32 record) const
{
    const qint32 index = markIndex(record);
    return m_texts[index < 0 ? 0 : qsizetype(m_entries[size_t(index)].grade)];
}

const QString &ListMarks::note(quint32 record) const
{
    const qint32 index = markIndex(record);
    return m_texts[index < 0 ? 0 : qsizetype(m_entries[size_t(index)].note)];
}

bool ListMarks::canChanged(quint32 record) const
{
    const qint32 index = markIndex(record);
    return index >= 0 && m_entries[size_t(index)].changed;
}

CanValues ListMarks::rememberedValues(quint32 record) const
{
    const qint32 index = markIndex(record);
    // Only marks whose can changed have an entry in m_before; QHash::value gives empty values for
    // the rest.
    return index < 0 ? CanValues() : m_before.value(m_entries[size_t(index)].id);
}

qsizetype ListMarks::changedCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return e.changed; });
}

std::vector<quint8> ListMarks::recordsWithStatus(MarkStatus status, qsizetype records) const
{
    // Unmarked records count as None, so the flags start at 1 only when None is asked for.
    // Example: asking for None, a record marked Have becomes 0.
    std::vector<quint8> flags(size_t(records), status == MarkStatus::None ? 1 : 0);
    for (const Entry &entry : m_entries)
        if (entry.record < flags.size())
            flags[entry.record] = quint8(entry.status == status);
    return flags;
}

std::vector<quint8> ListMarks::matching(const FilterTerms &terms, qsizetype records) const
{
    // No terms, and no terms about the mark columns, both give an empty vector.
    if (terms.empty())
        return {};
    const auto folded = [](const QString &text) { return foldForFilter(QStringView(text).trimmed()); };
    // Each term judged once per different text and status, then each
    // record by look-ups.
    struct Judged
    {
        int column;
        bool exclude;
        std::vector<quint8> texts;         // per text of m_texts
        std::array<quint8, 4> statuses{};  // per status
    };
    std::vector<Judged> judged;
    for (const FilterTerm &term : terms) {
        // Only the columns from ColStatus up to MarkColumnEnd are judged here; other terms are
        // skipped.
        if (term.column < ColStatus || term.column >= MarkColumnEnd)
            continue;
        Judged j{term.column, term.exclude, {}, {}};
        if (term.column == ColStatus) {
            for (const MarkStatus status : {MarkStatus::None, MarkStatus::Have, MarkStatus::Want, MarkStatus::Double})
                j.statuses[size_t(status)] = quint8(folded(statusName(status)) == term.text);
        } else {
            j.texts.reserve(size_t(m_texts.size()));
            // One flag per interned text, so each record is then judged by its grade or note index
            // alone.
            for (const QString &text : m_texts)
                j.texts.push_back(quint8(folded(text) == term.text));
        }
        judged.push_back(std::move(j));
    }
    if (judged.empty())
        return {};
    // Every term must hold: a term is failed when whether its value was found equals exclude.
    // Example: an exclude term whose text is found rejects the record.
    const auto meets = [&](const Entry *entry) {
        for (const Judged &j : judged) {
            bool found = false;
            switch (j.column) {
            case ColStatus:
                // A null entry stands for an unmarked record: status None, and index 0 for grade
                // and note.
                found = j.statuses[size_t(entry ? entry->status : MarkStatus::None)];
                break;
            case ColGrade:
                found = j.texts[entry ? entry->grade : 0];
                break;
            default:
                found = j.texts[entry ? entry->note : 0];
                break;
            }
            if (found == j.exclude)
                return false;
        }
        return true;
    };
    // Every record starts with the unmarked result, and marked records are then judged one by one.
    std::vector<quint8> flags(size_t(records), quint8(meets(nullptr)));
    for (const Entry &entry : m_entries)
        if (entry.record < flags.size())
            flags[entry.record] = quint8(meets(&entry));
    return flags;
}

Mark ListMarks::markOf(const Entry &entry, const CanList &list, bool withValues) const
{
    Mark mark;
    mark.id = entry.id;
    mark.status = entry.status;
    mark.count = entry.count;
    mark.grade = m_texts[qsizetype(entry.grade)];
    mark.note = m_texts[qsizetype(entry.note)];
    // Values come from m_before for a changed can; otherwise they are the list's only when
    // withValues is set, and stay empty if not.
    if (entry.changed)
        mark.values = m_before.value(entry.id);
    else if (withValues)
        mark.values = canValues(list, entry.record);
    return mark;
}

ListMarks::State ListMarks::stateOf(const Entry &entry) const
{
    State state;
    state.id = entry.id;
    state.count = entry.count;
    state.grade = entry.grade;
    state.note = entry.note;
    state.status = entry.status;
    return state;
}

void ListMarks::take(const CanList &list, quint32 record, const State &state, qint64 id)
{
    // The record map is sized here when nothing was loaded before.
    if (m_markOfRecord.empty())
        m_markOfRecord.assign(size_t(list.recordCount()), -1);
    const qint32 index = markIndex(record);
    // Removal swaps the last entry into the freed slot. Example: with entries A(r3), B(r7), C(r9),
    // removing A moves C to slot 0, sets record 9 to 0 and record 3 to -1.
    if (state.isEmpty()) {
        if (index < 0)
            return;
        m_before.remove(m_entries[size_t(index)].id);
        const size_t last = m_entries.size() - 1;
        if (size_t(index) != last) {
            m_entries[size_t(index)] = m_entries[last];
            m_markOfRecord[m_entries[size_t(index)].record] = index;
        }
        m_entries.pop_back();
        m_markOfRecord[record] = -1;
        return;
    }
    Entry entry;
    entry.id = id;
    entry.record = record;
    entry.count = state.count;
    entry.grade = state.grade;
    entry.note = state.note;
    entry.status = state.status;
    // A mark counts as changed only when values are given and they differ from the record both
    // cell by cell and by markKeys against canKeys.
    entry.changed = state.values && !sameValues(*state.values, list, record)
        && markKeys(*state.values).values != canKeys(list, record).values;
    // The values may be those kept here: copied before the keeping changes.
    const CanValues remembered = entry.changed ? *state.values : CanValues();
    // When another mark replaces this one on the record, the old mark's remembered values go.
    if (index >= 0 && m_entries[size_t(index)].id != id)
        m_before.remove(m_entries[size_t(index)].id);
    if (entry.changed)
        m_before.insert(id, remembered);
    else if (!m_before.isEmpty())
        m_before.remove(id);
    if (index >= 0) {
        m_entries[size_t(index)] = entry;
    } else {
        m_markOfRecord[record] = qint32(m_entries.size());
        m_entries.push_back(entry);
    }
}

// Writes the store first, with every row and removal in one call, and only then takes each state
// into memory. rowOf links each record to its row, or to size_t(-1) for a removal. remove is taken
// by value, so the ids added here do not reach the caller.
void ListMarks::commit(MarkStore &store, const CanList &list, std::span<const quint32> records,
                       const std::vector<State> &states, std::vector<qint64> remove)
{
    std::vector<MarkStore::Row> rows;
    rows.reserve(records.size());
    std::vector<size_t> rowOf(records.size(), size_t(-1));
    for (size_t i = 0; i < records.size(); ++i) {
        const qint32 index = markIndex(records[i]);
        const qint64 old = index < 0 ? 0 : m_entries[size_t(index)].id;
        const State &state = states[i];
        if (state.isEmpty()) {
            if (old != 0)
                remove.push_back(old);
            continue;
        }
        // A new id on a record that already had a mark removes the old row.
        if (old != 0 && state.id != old)
            remove.push_back(old);
        MarkStore::Row row;
        row.id = state.id;
        row.place = qint64(records[i]);
        // std::as_const reads m_texts without a detach, and these pointers must stay valid until
        // the write returns.
        row.grade = &std::as_const(m_texts)[qsizetype(state.grade)];
        row.note = &std::as_const(m_texts)[qsizetype(state.note)];
        row.values = state.values;
        row.valuesOf = &list;
        row.count = state.count;
        row.status = state.status;
        row.valuesStored = state.valuesStored;
        rowOf[i] = rows.size();
        rows.push_back(row);
    }
    store.write(m_listKey, rows, remove);
    // The id taken into memory is the row's id as it stands after the write.
    for (size_t i = 0; i < records.size(); ++i)
        take(list, records[i], rowOf[i] == size_t(-1) ? State() : states[i],
             rowOf[i] == size_t(-1) ? 0 : rows[rowOf[i]].id);
}

ListMarks::Undo ListMarks::apply(MarkStore &store, const CanList &list, std::span<const quint32> records,
                                 const Edit &edit)
{
    Undo undo;
    undo.listKey = m_listKey;
    undo.loaded = m_loadCount;
    undo.records.assign(records.begin(), records.end());
    undo.before.reserve(records.size());
    // The edit's text is interned once, and that index is used for every record.
    const quint32 text = edit.kind == Edit::SetGrade || edit.kind == Edit::SetNote ? textIndex(edit.text) : 0;
    std::vector<State> after;
    after.reserve(records.size());
    for (const quint32 record : records) {
        const qint32 index = markIndex(record);
        State state = index < 0 ? State() : stateOf(m_entries[size_t(index)]);
        // A mark keeps the values it holds; only those of a changed can are
        // its own, which the undo keeps as well.
        state.valuesStored = index >= 0;
        Undo::Before before{state.id, state.count, state.grade, state.note, -1, state.status};
        if (index >= 0 && m_entries[size_t(index)].changed) {
            before.values = qint32(undo.values.size());
            undo.values.push_back(m_before.value(state.id));
            // A changed mark carries its remembered values, pointing at the copy kept in the undo.
            state.values = &undo.values.back();
        }
        undo.before.push_back(before);
        switch (edit.kind) {
        case Edit::SetStatus:
            state.status = edit.status;
            // Example: Double with a count of 0 stores 1; every other status stores 1.
            state.count = edit.status == MarkStatus::Double ? std::max(1, edit.count) : 1;
            break;
        case Edit::SetGrade:
            state.grade = text;
            break;
        case Edit::SetNote:
            state.note = text;
            break;
        case Edit::Remove:
            // An empty state makes commit delete the record's mark.
            state = State();
            break;
        }
        after.push_back(state);
    }
    commit(store, list, records, after);
    return undo;
}

void ListMarks::undo(MarkStore &store, const CanList &list, const Undo &undo)
{
    // An undo is refused when it belongs to another list, to a load before the last clear, or has
    // nothing in it.
    if (undo.listKey != m_listKey || undo.loaded != m_loadCount || undo.isEmpty())
        return;
    std::vector<State> before;
    before.reserve(undo.before.size());
    for (const Undo::Before &b : undo.before) {
        State state;
        state.id = b.id;
        state.count = b.count;
        state.grade = b.grade;
        state.note = b.note;
        state.status = b.status;
        state.values = b.values < 0 ? nullptr : &undo.values[size_t(b.values)];
        state.valuesStored = true;
        before.push_back(state);
    }
    commit(store, list, undo.records, before);
}

// Rewrites changed marks with states that hold no values, so take sees them as unchanged and drops
// their remembered values.
void ListMarks::confirmChange(MarkStore &store, const CanList &list, std::span<const quint32> records)
{
    std::vector<quint32> changed;
    std::vector<State> states;
    for (const quint32 record : records) {
        const qint32 index = markIndex(record);
        if (index < 0 || !m_entries[size_t(index)].changed)
            continue;
        changed.push_back(record);
        states.push_back(stateOf(m_entries[size_t(index)]));
    }
    if (!changed.empty())
        commit(store, list, changed, states);
}

// The moved mark has no values in its state, so it is taken as matching the record's can. A mark
// already on that record with a different id is removed by commit.
void ListMarks::assign(MarkStore &store, const CanList &list, qsizetype withoutCanIndex, quint32 record)
{
    const Mark &mark = m_withoutCan.at(size_t(withoutCanIndex));
    State state;
    state.id = mark.id;
    state.count = mark.count;
    state.grade = textIndex(mark.grade);
    state.note = textIndex(mark.note);
    state.status = mark.status;
    const quint32 records[] = {record};
    commit(store, list, records, {state});
    m_withoutCan.erase(m_withoutCan.begin() + withoutCanIndex);
}

// Deletes the mark from the store by its id, then drops it from memory.
void ListMarks::removeWithoutCan(MarkStore &store, qsizetype withoutCanIndex)
{
    std::vector<MarkStore::Stored> none;
    store.write(m_listKey, none, {m_withoutCan.at(size_t(withoutCanIndex)).id});
    m_withoutCan.erase(m_withoutCan.begin() + withoutCanIndex);
}

ListMarks::Imported ListMarks::import(MarkStore &store, const CanList &list, const std::vector<MarksCsvRow> &rows)
{
    std::vector<MarkKeys> keys;
    keys.reserve(rows.size());
    for (const MarksCsvRow &row : rows)
        keys.push_back(markKeys(row.mark.values));
    const Attachment attachment = attachMarks(keys, list);
    // One command: the marks of the cans and those without one together,
    // each row referring to the file's mark instead of copying it.
    std::vector<MarkStore::Row> put;
    put.reserve(rows.size());
    std::vector<size_t> fromRow;  // per row put: its row of the file
    fromRow.reserve(rows.size());
    std::vector<qint64> replacedOrphans;
    Imported result;
    // The rows point into the file's marks rather than copying them, so rows must outlive the
    // write.
    const auto rowOf = [&](const Mark &mark, qint64 id, qint64 place, const CanValues *values) {
        MarkStore::Row row;
        row.id = id;
        row.place = place;
        row.grade = &mark.grade;
        row.note = &mark.note;
        row.values = values;
        row.valuesOf = &list;
        row.count = mark.count;
        row.status = mark.status;
        return row;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Mark &mark = rows[i].mark;
        const qint32 record = attachment.recordOfMark[i];
        if (record == Attachment::kNone)
            continue;
        const qint32 index = markIndex(quint32(record));
        // A can as it is gives its values; one that changed keeps the file's.
        put.push_back(rowOf(mark, index < 0 ? 0 : m_entries[size_t(index)].id, record,
                            attachment.changed[i] ? &mark.values : nullptr));
        fromRow.push_back(i);
        ++result.taken;
    }
    // Rows before this index are attached to records, and the rest are marks without a can.
    const size_t firstOrphan = put.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (attachment.recordOfMark[i] != Attachment::kNone)
            continue;
        // A file row matches a mark without a can that has the same key, each at most once.
        // Example: two file rows with one matching mark, so the first reuses its id and the second
        // gets 0.
        qint64 id = 0;
        const quint64 key = keys[i].values;
        for (const Mark &orphan : m_withoutCan)
            if (markKeys(orphan.values).values == key
                && std::find(replacedOrphans.cbegin(), replacedOrphans.cend(), orphan.id) == replacedOrphans.cend()) {
                id = orphan.id;
                replacedOrphans.push_back(orphan.id);
                break;
            }
        // One past the last record is the place given to a mark without a can.
        put.push_back(rowOf(rows[i].mark, id, list.recordCount(), &rows[i].mark.values));
        fromRow.push_back(i);
        ++result.withoutCan;
    }
    store.write(m_listKey, put, {});
    // The attached rows pass their values as written, so take decides again whether each can
    // changed.
    for (size_t k = 0; k < firstOrphan; ++k) {
        const Mark &mark = rows[fromRow[k]].mark;
        State state;
        state.count = mark.count;
        state.grade = textIndex(mark.grade);
        state.note = textIndex(mark.note);
        state.status = mark.status;
        state.values = put[k].values;
        take(list, quint32(put[k].place), state, put[k].id);
    }
    // Marks without a can replace the held mark of the same id, or are appended.
    for (size_t k = firstOrphan; k < put.size(); ++k) {
        Mark mark = rows[fromRow[k]].mark;
        mark.id = put[k].id;
        const auto same =
            std::find_if(m_withoutCan.begin(), m_withoutCan.end(), [&](const Mark &m) { return m.id == mark.id; });
        if (same != m_withoutCan.end())
            *same = std::move(mark);
        else
            m_withoutCan.push_back(std::move(mark));
    }
    return result;
}

std::vector<MarksCsvRow> ListMarks::csvRows(const CanList &list) const
{
    std::vector<MarksCsvRow> rows;
    rows.reserve(m_entries.size() + m_withoutCan.size());
    // Rows come in record order, each with the current can's values in place of any remembered
    // ones, then the marks without a can.
    for (size_t record = 0; record < m_markOfRecord.size(); ++record) {
        const qint32 index = m_markOfRecord[record];
        if (index < 0)
            continue;
        Mark mark = markOf(m_entries[size_t(index)], list);
        mark.values = canValues(list, quint32(record));
        rows.push_back({std::move(mark), false});
    }
    for (const Mark &mark : m_withoutCan)
        rows.push_back({mark, true});
    return rows;
}

// Four cells per record (status, count, grade, note), each an index into texts, where 0 is empty.
ExtraColumns ListMarks::fileColumns(qsizetype records) const
{
    ExtraColumns columns;
    columns.headers = QStringList{markColumnHeader(ColStatus), QCoreApplication::translate("MarksCsv", "Anzahl"),
                                  markColumnHeader(ColGrade), markColumnHeader(ColNote)};
    // The grades and notes keep their numbers; the statuses and numbers
    // follow them.
    columns.texts = m_texts;
    const auto statusText = [&](MarkStatus status) {
        // Maps a status to m_texts.size() + its value - 1, lining up with the three names appended
        // next in the order Have, Want, Double.
        return quint32(status == MarkStatus::None ? 0 : m_texts.size() + qsizetype(status) - 1);
    };
    for (const MarkStatus status : {MarkStatus::Have, MarkStatus::Want, MarkStatus::Double})
        columns.texts.append(statusName(status));
    // Each count is interned by number, so equal counts share one text; only Double fills the
    // count cell.
    QHash<int, quint32> countText;
    columns.cells.assign(size_t(records) * 4, 0);
    for (const Entry &entry : m_entries) {
        if (entry.record >= quint32(records))
            continue;
        quint32 *cell = &columns.cells[size_t(entry.record) * 4];
        cell[0] = statusText(entry.status);
        if (entry.status == MarkStatus::Double) {
            auto found = countText.find(entry.count);
            if (found == countText.end()) {
                found = countText.insert(entry.count, quint32(columns.texts.size()));
                columns.texts.append(QString::number(entry.count));
            }
            cell[1] = *found;
        }
        cell[2] = entry.grade;
        cell[3] = entry.note;
    }
    return columns;
}

// Records with a value in the column come first, sorted; all the others follow in ascending record
// order, even when descending.
std::vector<quint32> ListMarks::order(int column, bool descending, qsizetype records) const
{
    std::vector<const Entry *> valued;
    valued.reserve(m_entries.size());
    const auto hasValue = [column](const Entry &entry) {
        switch (column) {
        case ColStatus:
            return entry.status != MarkStatus::None;
        case ColGrade:
            return entry.grade != 0;
        case ColNote:
            return entry.note != 0;
        default:
            return false;
        }
    };
    for (const Entry &entry : m_entries) {
        if (entry.record < quint32(records) && hasValue(entry))
            valued.push_back(&entry);
    }
    // Sorting by record first and then with stable_sort keeps ties in record order; descending
    // swaps the arguments, so ties stay ascending.
    std::sort(valued.begin(), valued.end(), [](const Entry *a, const Entry *b) { return a->record < b->record; });
    const auto compare = [&](const Entry *a, const Entry *b) {
        switch (column) {
        case ColStatus:
            if (a->status != b->status)
                return int(a->status) - int(b->status);
            // Equal statuses are ordered by count.
            return a->count - b->count;
        case ColGrade:
            return compareGrades(m_texts[a->grade], m_texts[b->grade]);
        default:
            return compareCanText(m_texts[a->note], m_texts[b->note]);
        }
    };
    std::stable_sort(valued.begin(), valued.end(), [&](const Entry *a, const Entry *b) {
        return descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
    std::vector<quint32> rows;
    rows.reserve(size_t(records));
    std::vector<quint8> placed(size_t(records), 0);
    for (const Entry *entry : valued) {
        rows.push_back(entry->record);
        placed[entry->record] = 1;
    }
    for (quint32 record = 0; record < quint32(records); ++record) {
        if (!placed[record])
            rows.push_back(record);
    }
    return rows;
}
