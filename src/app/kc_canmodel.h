#pragma once

#include "kc_canlist.h"

#include <QAbstractTableModel>

// Shows the rows of a CanList to a view, on demand: no widget item and no
// copied text per row. Only the caption column is editable.
class CanListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    const CanList &list() const { return m_list; }

    void clear();
    QString appendRecords(const QStringList &lines);
    void sortByColumn(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CanList m_list;
};
