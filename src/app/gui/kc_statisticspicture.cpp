/*
 * Renders a widget into the bytes of a PNG or SVG file and picks the format from a file name. The
 * extension, compared without regard to case, wins over the filter chosen in the dialog; any other
 * extension, or none, keeps the chosen format.
 */
#include "kc_statisticspicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

using namespace Qt::StringLiterals;

PictureFormat pictureFormatFor(const QString &path, PictureFormat chosen)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(u"svg"_s, Qt::CaseInsensitive) == 0)
        return PictureFormat::Svg;
    if (suffix.compare(u"png"_s, Qt::CaseInsensitive) == 0)
        return PictureFormat::Png;
    return chosen;
}

QByteArray widgetPicture(QWidget *widget, PictureFormat format, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = widget->size();
    if (format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        QPainter painter(&svg);
        widget->render(&painter);
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, so white gives the picture a background
        // wherever the widget paints none.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            widget->render(&painter);
        }
        image.save(&buffer, "PNG");
    }
    return bytes;
}
