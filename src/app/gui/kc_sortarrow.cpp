#include "kc_sortarrow.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionHeader>

namespace {

// The header view hands the style "SortDown" for an ascending column and
// "SortUp" for a descending one; styles differ in which way they draw these.
// The plain arrows have one meaning in every style.
class SortArrowStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (element != PE_IndicatorHeaderArrow || !header) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (header->sortIndicator == QStyleOptionHeader::None)
            return;
        QStyleOption arrow(*option);
        arrow.state &= ~(State_UpArrow | State_DownArrow);
        const bool descending = header->sortIndicator == QStyleOptionHeader::SortUp;
        QProxyStyle::drawPrimitive(descending ? PE_IndicatorArrowDown : PE_IndicatorArrowUp, &arrow, painter, widget);
    }
};

}  // namespace

void showSortArrows(QHeaderView *header)
{
    auto *style = new SortArrowStyle;
    style->setParent(header);
    header->setStyle(style);
    header->setSortIndicatorShown(true);
}

void setSortArrow(QHeaderView *header, const SortOrder &order)
{
    // The arrow follows the rows; nothing sorts because of it.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(order.column, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->viewport()->update();
}
