/*
 * Holds one list with the per-record state derived from it, and rebuilds the shown rows whenever
 * any of that state changes. Reading goes through makeList, which builds an IncomingList beside
 * the open list without touching it. load then swaps it in and recomputes the filter, condition
 * and mark flags for the new record count. updateView intersects the per-record flag vectors in
 * the list's sort order, and an empty vector lets every record through. Writing passes view() and
 * listFileInfo to the file writers.
 */
#include "kc_candocument.h"

#include "kc_compareolder.h"
#include "kl_fileio.h"

#include <algorithm>
#include <functional>

void CanListDocument::clear()
{
    clearRows();
    m_text.lines.clear();
    m_text.nulLine = 0;
    m_filePath.clear();
    m_unsavedRecords.clear();
}

bool CanListDocument::loadFile(const QString &path)
{
    return load(readList(path));
}

bool CanListDocument::loadFileText(const QString &path)
{
    // Records::Left has the header and size checked but makes no records, so the loaded document
    // has lines and no rows.
    return load(makeList(readTextFile(path), path, Records::Left));
}

bool CanListDocument::loadLines(TextLines lines)
{
    return load(listOfLines(std::move(lines)));
}

CanListDocument::IncomingList CanListDocument::readList(const QString &path) const
{
    LoadedText text = readTextFile(path);
    return makeList(std::move(text), path);
}

CanListDocument::IncomingList CanListDocument::listOfLines(TextLines lines) const
{
    // A download has no encoding of its own: the plain-text save keeps that
    // of the last file read.
    return makeList({std::move(lines), m_text.encoding, 0}, {});
}

// The records are sorted in the document's current order here, so load swaps in a list that needs
// no sort.
CanListDocument::IncomingList CanListDocument::makeList(LoadedText text, const QString &path, Records records) const
{
    IncomingList incoming;
    incoming.listed = hasListHeader(text.lines);
    if (incoming.listed && records == Records::Left) {
        CanList::checkRecordsFit(text.lines);
    } else if (incoming.listed) {
        incoming.edition = incoming.list.appendRecords(text.lines);
        incoming.list.sort(m_sortOrder);
    }
    incoming.text = std::move(text);
    incoming.path = path;
    return incoming;
}

// Each per-record vector is sized to the old list, so all of them are rebuilt after the swap,
// before the view.
bool CanListDocument::load(IncomingList incoming)
{
    if (!takes(incoming))
        return false;
    clearRows();
    m_unsavedRecords.clear();
    m_text = std::move(incoming.text);
    m_filePath = std::move(incoming.path);
    // Rejected lines are taken only while no list was open, as takes() allows. The text stays
    // without rows, so Save can write it back.
    if (!incoming.listed)
        return false;
    // clearRows emptied m_list, so the swap leaves only an empty list in incoming.
    std::swap(m_list, incoming.list);
    m_edition = std::move(incoming.edition);
    try {
        m_filter.recordsChanged(m_list);
        m_meetsConditions = meeting(m_conditions);
        matchMarks();
        updateView();
    } catch (...) {
        // Memory ran out after the old list was let go: no half-made list.
        clear();
        throw;
    }
    return true;
}

// The condition flags are recomputed against the empty list instead of cleared, because the
// conditions themselves stay.
void CanListDocument::clearRows()
{
    m_list.clear();
    m_filter.recordsChanged(m_list);
    m_meetsConditions = meeting(m_conditions);
    m_marks.clear();
    m_meetsMarkTerms.clear();
    m_view.clear();
    m_shown.clear();
    m_edition.clear();
    forgetComparison();
}

void CanListDocument::forgetComparison()
{
    m_older.reset();
    m_onlyNew = false;
}

void CanListDocument::endComparison()
{
    // The shown rows depend on the comparison only while "only new" is on, so only then is the
    // view rebuilt.
    const bool viewChanges = m_onlyNew;
    forgetComparison();
    if (viewChanges)
        updateView();
}

bool CanListDocument::appendRecords(const ListLines &lines)
{
    if (!hasListHeader(lines))
        return false;
    // Marks made for fewer records would not say which of these are new;
    // the view is made anew below.
    forgetComparison();
    m_edition = m_list.appendRecords(lines);
    m_filter.recordsChanged(m_list);
    m_meetsConditions = meeting(m_conditions);
    // The marks were made for the old record set. They are dropped, and the front end reads them
    // again.
    m_marks.clear();
    matchMarks();
    // New records are shown until a filter says otherwise.
    if (!m_shown.empty())
        m_shown.resize(size_t(m_list.recordCount()), 1);
    // This sorts the whole list, old and new records, and rebuilds the view.
    setSortOrder(m_sortOrder);
    return true;
}

void CanListDocument::setSortOrder(const SortOrder &order)
{
    // The list is sorted before the order is stored, so a sort that throws leaves both as they
    // were.
    sortList(order);
    m_sortOrder = order;
    updateView();
}

void CanListDocument::sortList(const SortOrder &order)
{
    // Columns from ColumnCount up to MarkColumnEnd are the marks' columns, and their row order
    // comes from the marks.
    if (order.column >= ColumnCount && order.column < MarkColumnEnd)
        m_list.setOrder(m_marks.order(order.column, order.descending, m_list.recordCount()));
    else
        m_list.sort(order);
}

void CanListDocument::sortByColumn(int column)
{
    SortOrder order = m_sortOrder;
    order.column = column;
    setSortOrder(order);
}

bool CanListDocument::setCaption(qsizetype viewRow, const QString &caption)
{
    if (view().cell(viewRow, ColCaption) == caption)
        return false;
    const quint32 record = view().recordAt(viewRow);
    m_list.setRecordCaption(record, caption);
    m_filter.recordEdited(m_list, record);
    // m_unsavedRecords stays ascending and free of duplicates. The insert point comes from a
    // binary search, and a record already there is skipped.
    const auto at = std::lower_bound(m_unsavedRecords.begin(), m_unsavedRecords.end(), record);
    if (at == m_unsavedRecords.end() || *at != record)
        m_unsavedRecords.insert(at, record);
    return true;
}

void CanListDocument::markWritten(FileType type, const CanView &rows)
{
    // Only a file type that writes rows, made from this document's own list, can save edited
    // captions.
    if (!writesRows(type) || &rows.list() != &m_list || m_unsavedRecords.empty())
        return;
    // A view as long as the list covers every record, so every edit has been written.
    if (rows.rowCount() == m_list.recordCount()) {
        m_unsavedRecords.clear();
        return;
    }
    // Few captions are edited, and many rows may be written: each written
    // row is looked up among the edited ones.
    std::vector<quint8> written(m_unsavedRecords.size(), 0);
    for (const quint32 record : rows.records()) {
        const auto at = std::lower_bound(m_unsavedRecords.cbegin(), m_unsavedRecords.cend(), record);
        if (at != m_unsavedRecords.cend() && *at == record)
            written[size_t(at - m_unsavedRecords.cbegin())] = 1;
    }
    // Rebuilt in index order, so the remaining records stay ascending.
    std::vector<quint32> left;
    for (size_t i = 0; i < m_unsavedRecords.size(); ++i) {
        if (!written[i])
            left.push_back(m_unsavedRecords[i]);
    }
    m_unsavedRecords.swap(left);
}

void CanListDocument::setFilterText(const QString &text)
{
    if (text == m_filter.text())
        return;
    m_filter.setText(text, m_list);
    // The mark terms come from the filter text, so they are matched again after it changes.
    matchMarks();
    updateView();
}

bool CanListDocument::loadMarks(MarkStore &store)
{
    const bool read = m_marks.load(store, listKey(), m_list);
    // This runs even when the read fails, so the sort and view follow the emptied marks.
    marksChanged();
    return read;
}

void CanListDocument::marksChanged()
{
    // Rows sorted by a mark's column move with their marks.
    if (m_sortOrder.column >= ColumnCount)
        sortList(m_sortOrder);
    matchMarks();
    updateView();
}

ExtraColumns CanListDocument::extraColumns() const
{
    return m_writesMarks ? m_marks.fileColumns(m_list.recordCount()) : ExtraColumns();
}

void CanListDocument::matchMarks()
{
    m_meetsMarkTerms = m_marks.matching(m_filter.markTerms(), m_list.recordCount());
}

void CanListDocument::addCondition(const ColumnCondition &condition)
{
    // Changes are made on a copy, so setConditions can judge them before anything is replaced.
    std::vector<ColumnCondition> conditions = m_conditions;
    const auto same = std::find_if(conditions.begin(), conditions.end(),
                                   [&](const ColumnCondition &c) { return c.column() == condition.column(); });
    if (same != conditions.end())
        *same = condition;
    else
        conditions.push_back(condition);
    setConditions(std::move(conditions));
}

void CanListDocument::removeCondition(qsizetype index)
{
    // An index outside the conditions changes nothing.
    if (index < 0 || index >= qsizetype(m_conditions.size()))
        return;
    std::vector<ColumnCondition> conditions = m_conditions;
    conditions.erase(conditions.begin() + index);
    setConditions(std::move(conditions));
}

void CanListDocument::setConditions(std::vector<ColumnCondition> conditions)
{
    // Judged aside, so that a failure leaves the conditions as they were.
    std::vector<quint8> meets = meeting(conditions);
    m_conditions = std::move(conditions);
    m_meetsConditions = std::move(meets);
    updateView();
}

// Each condition's flags are combined with AND, record by record. For example, flags 1,0,1 and
// 1,1,0 give 1,0,0. With no conditions the result is empty, which lets all records through.
std::vector<quint8> CanListDocument::meeting(const std::vector<ColumnCondition> &conditions) const
{
    std::vector<quint8> meets;
    for (const ColumnCondition &condition : conditions) {
        const std::vector<quint8> one = condition.matchingRecords(m_list);
        if (meets.empty()) {
            meets = one;
            continue;
        }
        for (size_t record = 0; record < meets.size(); ++record)
            meets[record] = quint8(meets[record] && one[record]);
    }
    return meets;
}

void CanListDocument::setShownRecords(std::vector<quint8> shown)
{
    m_shown = std::move(shown);
    updateView();
}

void CanListDocument::compareWith(std::shared_ptr<OlderEdition> older)
{
    // The records are compared before the edition is stored, so a throwing compare leaves any
    // earlier comparison in place.
    older->compare(m_list);
    m_older = std::move(older);
    updateView();
}

bool CanListDocument::compareAgain()
{
    // Needs a comparison in place, as m_older is dereferenced. A copy of the new-record flags is
    // kept to tell whether the view needs rebuilding.
    const std::vector<quint8> before = m_older->newRecords();
    m_older->compare(m_list);
    if (m_older->newRecords() == before)
        return false;
    updateView();
    return true;
}

bool CanListDocument::isNewRecord(quint32 record) const
{
    return m_older && m_older->isNew(record);
}

void CanListDocument::setShowsOnlyNew(bool onlyNew)
{
    // "Only new" cannot be switched on without a comparison.
    onlyNew = onlyNew && isCompared();
    if (onlyNew == m_onlyNew)
        return;
    m_onlyNew = onlyNew;
    updateView();
}

void CanListDocument::updateView()
{
    // Made aside and swapped in, so that a failure leaves the old view whole.
    std::vector<quint32> view;
    // When nothing is left out, m_view is emptied and view() shows the whole list. m_older is read
    // only under m_onlyNew, which is set only while a comparison is held and is cleared together
    // with it.
    if (!showsAll()) {
        const std::vector<quint8> &matching = m_filter.flags();
        for (const quint32 record : m_list.order()) {
            if ((m_shown.empty() || m_shown[record]) && (!m_onlyNew || m_older->isNew(record))
                && (matching.empty() || matching[record]) && (m_meetsConditions.empty() || m_meetsConditions[record])
                && (m_meetsMarkTerms.empty() || m_meetsMarkTerms[record]))
                view.push_back(record);
        }
    }
    m_view.swap(view);
}

ListFileInfo CanListDocument::listFileInfo(FileType type) const
{
    ListFileInfo info;
    info.edition = m_edition;
    info.extra = extraColumns();
    // Only the phone list shows when it was written and what is new.
    if (type != FileType::PhoneList)
        return info;
    info.written = QDateTime::currentDateTime();
    if (!m_marks.isEmpty()) {
        info.marks = m_marks.fileColumns(m_list.recordCount());
        info.wantStatus = statusName(MarkStatus::Want);
    }
    if (m_older) {
        // One flag per record, in file order, telling whether it is new.
        info.newRecords.resize(size_t(m_list.recordCount()));
        for (quint32 record = 0; record < quint32(info.newRecords.size()); ++record)
            info.newRecords[record] = quint8(m_older->isNew(record));
    }
    return info;
}

QByteArray CanListDocument::fileBytes(FileType type, const QString &dbName) const
{
    ByteArraySink out;
    write(type, out, dbName);
    return out.take();
}

qsizetype CanListDocument::write(FileType type, ByteSink &out, const QString &dbName) const
{
    return writeFileOfType(type, m_text, view(), dbName, out, listFileInfo(type));
}

qsizetype CanListDocument::writeFile(FileType type, const QString &path, const QString &dbName,
                                     const std::function<void()> &beforeCommit) const
{
    // All bytes are written before beforeCommit runs, and the file is committed only after it
    // returns. If it throws, there is no commit.
    AtomicFileWriter file(path);
    const qsizetype replaced = write(type, file, dbName);
    if (beforeCommit)
        beforeCommit();
    file.commit();
    return replaced;
}
