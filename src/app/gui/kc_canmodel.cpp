#include "kc_canmodel.h"

#include "kc_comparemark.h"
#include "kc_compareolder.h"
#include "kc_marksign.h"

#include <QScopeGuard>

#include <utility>
#include <vector>

CanListModel::CanListModel(QObject *parent) : CanListModel(std::make_shared<CanListDocument>(), parent) {}

CanListModel::CanListModel(std::shared_ptr<CanListDocument> document, QObject *parent)
    : QAbstractTableModel(parent), m_document(std::move(document))
{
}

void CanListModel::setSortOrder(const SortOrder &order)
{
    sortRows(order);
    Q_EMIT sortOrderChanged();
}

void CanListModel::sortByColumn(int column)
{
    SortOrder order = m_document->sortOrder();
    order.column = column;
    setSortOrder(order);
}

void CanListModel::sortRows(const SortOrder &order)
{
    if (m_document->view().rowCount() == 0)
        m_document->setSortOrder(order);
    else
        relayout([&](CanListDocument &document) { document.setSortOrder(order); });
}

void CanListModel::relayout(const std::function<void(CanListDocument &)> &change)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view learns of the end on every path; should the change fail, the
    // rows stay as they were, and so do the indexes.
    const auto end = qScopeGuard([this] { Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint); });
    const QModelIndexList before = persistentIndexList();
    std::vector<quint32> records;
    records.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        records.push_back(m_document->view().recordAt(index.row()));

    change(*m_document);

    if (!before.isEmpty()) {
        // A record no longer shown gets an invalid index: its row is gone.
        const std::vector<quint32> rowOf = m_document->view().rowsOfRecords();
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(int(rowOf[records[size_t(i)]]), before[i].column()));
        changePersistentIndexList(before, after);
    }
}

void CanListModel::compareAgain()
{
    if (m_document->showsOnlyNew()) {
        relayout([](CanListDocument &document) { document.compareAgain(); });
        return;
    }
    if (m_document->compareAgain() && rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                           {Qt::FontRole, Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

// The list view asks for every row whenever it lays out the rows; this
// spares it the base class's two virtual calls per row.
QModelIndex CanListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= MarkColumnEnd || row >= m_document->view().rowCount())
        return {};
    return createIndex(row, column);
}

int CanListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_document->view().rowCount());
}

int CanListModel::columnCount(const QModelIndex &parent) const
{
    // The marks' columns are always there; the window hides them while the
    // list has no marks.
    return parent.isValid() ? 0 : MarkColumnEnd;
}

QString CanListModel::markCell(int row, int column) const
{
    const ListMarks &marks = m_document->marks();
    const quint32 record = m_document->view().recordAt(row);
    switch (column) {
    case ColStatus:
        return marks.statusText(record);
    case ColGrade:
        return marks.grade(record);
    default:
        return marks.note(record);
    }
}

QVariant CanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() >= ColumnCount)
            return markCell(index.row(), index.column());
        return m_document->view().cell(index.row(), index.column()).toString();
    case Qt::FontRole:
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (m_document->isNewRecord(m_document->view().recordAt(index.row())))
            return newRowMark(role, index.column() == m_signColumn);
        if (index.column() == m_signColumn && role != Qt::FontRole)
            return markSign(role, m_document->marks(), m_document->view().recordAt(index.row()));
        return {};
    case ListHasNewRowsRole:
        return hasNewRows();
    case SignColumnRole:
        return index.column() == m_signColumn;
    default:
        return {};
    }
}

void CanListModel::setSignColumn(int column)
{
    if (column == m_signColumn)
        return;
    const int before = std::exchange(m_signColumn, column);
    if (rowCount() == 0)
        return;
    for (const int changed : {before, column})
        Q_EMIT dataChanged(index(0, changed), index(rowCount() - 1, changed), {Qt::DecorationRole});
}

bool CanListModel::hasNewRows() const
{
    return m_document->isCompared() && m_document->olderEdition()->newCount() > 0;
}

bool CanListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ColCaption || role != Qt::EditRole)
        return false;
    // An unchanged caption changes nothing that depends on it (the filter,
    // the comparison).
    if (m_document->setCaption(index.row(), value.toString()))
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CanListModel::flags(const QModelIndex &index) const
{
    // The list view asks for every row whenever it lays out the rows: without
    // the base class's check of the index against the row count, showing a
    // million rows again after a filter costs a third less.
    if (!index.isValid())
        return {};
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == ColCaption)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return columnHeader(section);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= ColumnCount && section < MarkColumnEnd)
        return markColumnHeader(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
