#pragma once

#include "kc_statistics.h"

#include <QAbstractTableModel>

#include <vector>

// The numbers of one statistic as a table: the label, the cans and, for
// years, the running total. SortRole gives what the columns sort by (the
// labels in natural order, the numbers by value), EntryRole the entry.
class StatisticsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int EntryRole = Qt::UserRole + 2;

    explicit StatisticsModel(StatisticsKind kind, QObject *parent = nullptr);

    void setEntries(const std::vector<StatisticsEntry> *entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatisticsKind m_kind;
    const std::vector<StatisticsEntry> *m_entries = nullptr;
};
