/*
 * Paints the message dialog's seven 32 x 32 images with an antialiased QPainter instead of loading
 * files. Most come from badge, which fills a disc with a darker rim and then hands the painter,
 * already holding a thick white round-capped pen, to a symbol function; the triangle and padlock
 * paint their own shapes. The list order is the index order the header gives.
 */
#include "kl_msgicons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 32;

QPixmap blankIcon()
{
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
}

// A round badge in `fill` with a darker rim; `symbol` draws on it in white.
template <typename Symbol>
QPixmap badge(const QColor &fill, Symbol symbol)
{
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    prepare(painter);
    painter.setPen(QPen(fill.darker(140), 1.5));
    painter.setBrush(fill);
    // The inset of 1.5 keeps the 1.5-wide rim, centred on the edge, between 0.75 and 31.25, inside
    // the 32-pixel image.
    painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::white);
    // Because of the round cap, a drawPoint in the symbol gives a white dot 4 pixels across.
    symbol(painter);
    return pixmap;
}

// The letters are drawn as strokes, not text: a system without the font
// would otherwise show the information and the question badge alike.
void information(QPainter &painter)
{
    painter.drawPoint(QPointF(16, 9.5));
    painter.drawLine(QPointF(16, 15), QPointF(16, 23.5));
}

void question(QPainter &painter)
{
    QPainterPath hook;
    hook.moveTo(11.5, 11.5);
    // From the circle's left point (11.5, 11.5), a sweep of -270 degrees runs clockwise over the
    // top and right to the bottom point (16, 16), where the line to 18.5 makes the stem.
    hook.arcTo(QRectF(11.5, 7, 9, 9), 180, -270);
    hook.lineTo(16, 18.5);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hook);
    painter.drawPoint(QPointF(16, 24));
}

QPixmap warningTriangle()
{
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    prepare(painter);
    QPainterPath triangle;
    triangle.moveTo(16, 2);
    triangle.lineTo(30.5, 29);
    triangle.lineTo(1.5, 29);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xff, 0xd7, 0x00));
    painter.drawPath(triangle);
    painter.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 11), QPointF(16, 19.5));
    painter.drawPoint(QPointF(16, 24.5));
    return pixmap;
}

QPixmap padlock()
{
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    prepare(painter);
    const QColor gold(0xd4, 0xa0, 0x17);
    painter.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 3.5));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half; its ends at y 12
    // continue down into the body drawn next.
    painter.drawArc(QRectF(9, 3, 14, 18), 0, 180 * 16);
    painter.drawLine(QPointF(9, 12), QPointF(9, 15));
    painter.drawLine(QPointF(23, 12), QPointF(23, 15));
    painter.setPen(QPen(gold.darker(150), 1.5));
    painter.setBrush(gold);
    painter.drawRoundedRect(QRectF(4.5, 14.5, 23, 16), 2.5, 2.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold.darker(200));
    painter.drawEllipse(QRectF(14, 19, 4, 4));
    painter.drawRect(QRectF(15, 22, 2, 5));
    return pixmap;
}

}  // namespace

QList<QPixmap> makeMessageIcons()
{
    const QColor red(0xd0, 0x20, 0x20);
    const QColor blue(0x1e, 0x64, 0xc8);
    return {
        warningTriangle(),
        badge(red,
              [](QPainter &painter) {
                  painter.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
                  painter.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
              }),
        badge(blue, information),
        badge(blue, question),
        padlock(),
        badge(QColor(0x2e, 0x9e, 0x3a),
              [](QPainter &painter) {
                  painter.drawLine(QPointF(16, 9), QPointF(16, 23));
                  painter.drawLine(QPointF(9, 16), QPointF(23, 16));
              }),
        badge(red, [](QPainter &painter) { painter.drawLine(QPointF(9, 16), QPointF(23, 16)); }),
    };
}
