/*
 * Provides the look of a row that is new since an older edition. newRowMark answers the model's
 * roles for such a row: a bold font, the painted "neu" sign as decoration when withSign is set,
 * and a tooltip and accessible description; any other role gets an empty variant. The sign is
 * painted once, and newRowSignSize works out its size from the same font and text.
 * MarkedRowDelegate measures cells as bold, with the sign where the model asks for it, whenever
 * the model reports that some row is new.
 */
#include "kc_comparemark.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

QString signText()
{
    return QCoreApplication::translate("kc_newmark", "neu");
}

QFont signFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

QIcon paintSign()
{
    const QSize size = newRowSignSize();
    // Painted at twice the size, so that it stays sharp on a high-resolution
    // screen.
    QPixmap pixmap(size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dark on light yellow reads in every colour vision and on light and dark
    // rows alike.
    painter.setPen(QPen(QColor(0x5c, 0x4a, 0x00), 1));
    painter.setBrush(QColor(0xff, 0xe0, 0x66));
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    painter.setFont(signFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, signText());
    return QIcon(pixmap);
}

}  // namespace

QSize newRowSignSize()
{
    const QFontMetrics metrics(signFont());
    // The width is the text's advance plus 6 pixels and the height is the line height plus 2,
    // which leaves room for the rounded border around the word.
    return {metrics.horizontalAdvance(signText()) + 6, metrics.height() + 2};
}

QVariant newRowMark(int role, bool withSign)
{
    switch (role) {
    case Qt::FontRole: {
        // Only the weight is set, so the list's own family and size stay.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::DecorationRole:
        if (withSign) {
            // Painted on the first request and then reused; the word is translated at that moment.
            static const QIcon sign = paintSign();
            return sign;
        }
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return QCoreApplication::translate("kc_newmark", "Neu in dieser Ausgabe");
    default:
        return {};
    }
}

QSize MarkedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // While no row is marked, cells are measured as usual.
    if (!index.data(ListHasNewRowsRole).toBool())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem marked = option;
    initStyleOption(&marked, index);
    marked.font.setBold(true);
    marked.fontMetrics = QFontMetrics(marked.font);
    if (index.data(SignColumnRole).toBool()) {
        // Setting the decoration feature makes the style add room for the icon beside the text.
        marked.features |= QStyleOptionViewItem::HasDecoration;
        marked.icon = newRowMark(Qt::DecorationRole, true).value<QIcon>();
    }
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : nullptr;
    // Without a widget, there is no style to ask, so the base delegate measures the bolded option
    // instead.
    return style ? style->sizeFromContents(QStyle::CT_ItemViewItem, &marked, QSize(), widget)
                 : QStyledItemDelegate::sizeHint(marked, index);
}
