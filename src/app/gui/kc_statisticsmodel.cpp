/*
 * Serves a statistic's entries to a table view, with three columns for acquisitions and two for
 * the other kinds. The model only points at the vector given to setEntries, so the owner must keep
 * that vector alive and call setEntries again, which resets the model, whenever it replaces the
 * contents. data gives text for display, a right alignment for numbers, SortRole values for a sort
 * proxy, and EntryRole, the source row, so a sorted view can still find its entry.
 */
#include "kc_statisticsmodel.h"

#include "kc_columns.h"
#include "kc_germannumber.h"

namespace {

enum StatisticsColumn { LabelColumn, CountColumn, TotalColumn };

}  // namespace

StatisticsModel::StatisticsModel(StatisticsKind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

void StatisticsModel::setEntries(const std::vector<StatisticsEntry> *entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int StatisticsModel::rowCount(const QModelIndex &parent) const
{
    // With no entries set the table is empty, and a valid parent gets no rows because the table is
    // flat.
    return parent.isValid() || !m_entries ? 0 : int(m_entries->size());
}

int StatisticsModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_kind == StatisticsKind::Acquisitions ? 3 : 2;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_entries)
        return {};
    const StatisticsEntry &entry = (*m_entries)[size_t(index.row())];
    // Every column but the count takes the running total, which only the acquisitions table shows
    // as its third column.
    const qsizetype number = index.column() == CountColumn ? entry.count : entry.runningTotal;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == LabelColumn)
            return entry.label;
        // The numbers as a German reader writes them, also when pasted into
        // a spreadsheet.
        return number < 0 ? QString() : germanNumber(number);
    case Qt::TextAlignmentRole:
        return index.column() == LabelColumn ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case SortRole:
        // Labels sort by nameRank rather than by their text, and numbers sort by value; both are
        // qlonglong, so the proxy compares them as numbers.
        return qlonglong(index.column() == LabelColumn ? entry.nameRank : number);
    case EntryRole:
        // The source row, which sorting by the proxy does not change, indexes m_entries directly.
        return index.row();
    default:
        return {};
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        // A first click on a number column puts the largest first.
        return section == LabelColumn ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LabelColumn:
        switch (m_kind) {
        case StatisticsKind::Countries:
            return columnHeader(ColCountry);
        case StatisticsKind::Breweries:
            return columnHeader(ColBrewery);
        case StatisticsKind::Storage:
            return columnHeader(ColStorage);
        case StatisticsKind::Acquisitions:
            return tr("Jahr");
        }
        // Reached only for a kind value not listed above.
        return {};
    case CountColumn:
        return tr("Dosen");
    case TotalColumn:
        return tr("Summe");
    default:
        return {};
    }
}
