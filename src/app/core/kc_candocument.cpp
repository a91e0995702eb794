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
    m_unsavedCaptions = false;
}

bool CanListDocument::loadFile(const QString &path)
{
    return load(readList(path));
}

bool CanListDocument::loadFileText(const QString &path)
{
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

bool CanListDocument::load(IncomingList incoming)
{
    if (!takes(incoming))
        return false;
    clearRows();
    m_unsavedCaptions = false;
    m_text = std::move(incoming.text);
    m_filePath = std::move(incoming.path);
    if (!incoming.listed)
        return false;
    std::swap(m_list, incoming.list);
    m_edition = std::move(incoming.edition);
    try {
        m_filter.recordsChanged(m_list);
        m_meetsConditions = meeting(m_conditions);
        updateView();
    } catch (...) {
        // Memory ran out after the old list was let go: no half-made list.
        clear();
        throw;
    }
    return true;
}

void CanListDocument::clearRows()
{
    m_list.clear();
    m_filter.recordsChanged(m_list);
    m_meetsConditions = meeting(m_conditions);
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
    // New records are shown until a filter says otherwise.
    if (!m_shown.empty())
        m_shown.resize(size_t(m_list.recordCount()), 1);
    setSortOrder(m_sortOrder);
    return true;
}

void CanListDocument::setSortOrder(const SortOrder &order)
{
    m_list.sort(order);
    m_sortOrder = order;
    updateView();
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
    m_unsavedCaptions = true;
    return true;
}

void CanListDocument::markWritten(FileType type)
{
    if (writesRows(type))
        m_unsavedCaptions = false;
}

void CanListDocument::setFilterText(const QString &text)
{
    if (text == m_filter.text())
        return;
    m_filter.setText(text, m_list);
    updateView();
}

void CanListDocument::addCondition(const ColumnCondition &condition)
{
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
    older->compare(m_list);
    m_older = std::move(older);
    updateView();
}

bool CanListDocument::compareAgain()
{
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
    if (!showsAll()) {
        const std::vector<quint8> &matching = m_filter.flags();
        for (const quint32 record : m_list.order()) {
            if ((m_shown.empty() || m_shown[record]) && (!m_onlyNew || m_older->isNew(record))
                && (matching.empty() || matching[record]) && (m_meetsConditions.empty() || m_meetsConditions[record]))
                view.push_back(record);
        }
    }
    m_view.swap(view);
}

QByteArray CanListDocument::fileBytes(FileType type, const QString &dbName) const
{
    return ::fileBytes(type, m_text, view(), dbName);
}

qsizetype CanListDocument::write(FileType type, ByteSink &out, const QString &dbName) const
{
    return writeFileOfType(type, m_text, view(), dbName, out);
}

qsizetype CanListDocument::writeFile(FileType type, const QString &path, const QString &dbName,
                                     const std::function<void()> &beforeCommit) const
{
    AtomicFileWriter file(path);
    const qsizetype replaced = write(type, file, dbName);
    if (beforeCommit)
        beforeCommit();
    file.commit();
    return replaced;
}
