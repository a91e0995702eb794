#pragma once

#include "kc_candocument.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <utility>

// Holds the document of the list and shows the rows of its view to a view
// widget, on demand: no widget item and no copied text per row. Only the
// caption column is editable. After the ten columns come the marks'
// (kc_marks.h), which edit nothing. Every change of the rows goes through the
// model, so the view is told; and the document lives as long as any view
// can ask for its rows.
class CanListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A document of its own, empty.
    explicit CanListModel(QObject *parent = nullptr);
    // A document that others hold too (the older edition of a comparison);
    // its rows change only through this model.
    CanListModel(std::shared_ptr<CanListDocument> document, QObject *parent);

    const CanListDocument &document() const { return *m_document; }

    // Runs change(document) between the begin and the end of a model reset;
    // the end is reached on every path, also when change throws, so the view
    // never stays in the middle of a reset.
    template <typename Change>
    decltype(auto) reset(Change &&change)
    {
        beginResetModel();
        const ResetEnd end{this};
        return std::forward<Change>(change)(*m_document);
    }

    // Changes which rows are shown, their order or their marks, without a
    // reset: the selection and the current row stay on their records while
    // these are shown.
    void relayout(const std::function<void(CanListDocument &)> &change);
    // Sort the rows through the document; selections and other persistent
    // indexes move with their rows.
    void setSortOrder(const SortOrder &order);
    void sortByColumn(int column);
    // The rows stay as they are; only whether the captions are saved changes.
    void markWritten(FileType type) { m_document->markWritten(type); }
    void markWritten(FileType type, const CanView &rows) { m_document->markWritten(type, rows); }
    // Compares the list again with its older edition, as after a caption
    // was edited: the marks change in place, the rows only while just the
    // new ones are shown.
    void compareAgain();
    // The column in which a new row shows its sign: the first one shown.
    void setSignColumn(int column);
    int signColumn() const { return m_signColumn; }
    // Whether any record of the list is marked new, shown or not.
    bool hasNewRows() const;
    // Whether the files of all columns carry the marks' columns: while the
    // table shows them.
    void setWritesMarks(bool writes) { m_document->setWritesMarks(writes); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // After every sort, also when the order stayed the same.
    void sortOrderChanged();

private:
    void sortRows(const SortOrder &order);
    // A mark's value of the row, as the columns after the ten show it.
    QString markCell(int row, int column) const;

    struct ResetEnd
    {
        CanListModel *model;
        ~ResetEnd() { model->endResetModel(); }
    };

    std::shared_ptr<CanListDocument> m_document;
    int m_signColumn = 0;
};
