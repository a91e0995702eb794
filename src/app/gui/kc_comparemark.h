#pragma once

#include <QSize>
#include <QStyledItemDelegate>
#include <QVariant>

// How a row that is new since an older edition looks: bold throughout, and a
// "neu" sign before its first column shown (withSign), so that the mark does not rest on
// colour or weight alone, and screen readers say it too.
QVariant newRowMark(int role, bool withSign);
// The room the sign takes; the list shows its icons at this size.
QSize newRowSignSize();

// What the delegate asks the model beside Qt's own roles, on any index of
// the list: whether any row is marked new (ListHasNewRowsRole), and whether
// the index's column carries the sign (SignColumnRole).
enum MarkedRowRole { ListHasNewRowsRole = Qt::UserRole + 1, SignColumnRole };

// Draws the list's rows as any delegate does, and measures them, while some
// rows are marked new, as a marked row is shown: bold, with the sign in its
// column. The list measures only the rows around those on screen to fit a
// column, so a bold row further down would otherwise be cut where the same
// text in the normal weight fits.
class MarkedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
