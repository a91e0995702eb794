// Paints the program's pictures into the folder named as the argument:
// banner.png (440 x 83, the about box's banner), kvcan.png (128 x 128, the
// program icon) and the icon in the other sizes a desktop asks for,
// kvcan-48.png and kvcan-256.png, and kvcan.ico, the Windows icon of the
// program and its installer (16, 32, 48 and 256 pixels). All are 24-bit
// pictures without transparency.
//
//   cmake --build build --target kvpaintpictures
//   QT_QPA_PLATFORM=offscreen build/data/kvpaintpictures data

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kOrange(255, 166, 0);

// A can standing on the banner's floor: a metal body with a coloured band.
void paintCan(QPainter &p, const QRectF &body, const QColor &band)
{
    QLinearGradient metal(body.topLeft(), body.topRight());
    metal.setColorAt(0.0, QColor(90, 96, 108));
    metal.setColorAt(0.35, QColor(214, 219, 226));
    metal.setColorAt(0.55, QColor(245, 247, 250));
    metal.setColorAt(1.0, QColor(78, 84, 96));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawRoundedRect(body, body.width() * 0.12, body.width() * 0.12);

    const QRectF bandRect(body.left(), body.top() + body.height() * 0.3, body.width(), body.height() * 0.42);
    QLinearGradient bandShade(bandRect.topLeft(), bandRect.topRight());
    bandShade.setColorAt(0.0, band.darker(170));
    bandShade.setColorAt(0.45, band.lighter(120));
    bandShade.setColorAt(1.0, band.darker(190));
    p.setBrush(bandShade);
    p.drawRect(bandRect);

    p.setBrush(QColor(60, 64, 72));
    p.drawEllipse(QRectF(body.left() + 1, body.top() - 2, body.width() - 2, 5));
}

QImage paintBanner()
{
    QImage image(440, 83, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 83);
    sky.setColorAt(0.0, QColor(52, 58, 72));
    sky.setColorAt(1.0, QColor(22, 25, 33));
    p.fillRect(image.rect(), sky);

    // A warm glow behind the cans, fading out before the name.
    QRadialGradient glow(QPointF(370, 60), 140);
    glow.setColorAt(0.0, QColor(255, 166, 0, 90));
    glow.setColorAt(1.0, QColor(255, 166, 0, 0));
    p.fillRect(QRectF(220, 0, 220, 83), glow);

    const QColor bands[] = {QColor(200, 40, 40), kOrange, QColor(30, 110, 60), QColor(40, 80, 170)};
    for (int i = 0; i < 4; ++i)
        paintCan(p, QRectF(292 + i * 34, 26 + (i % 2) * 6, 26, 48 - (i % 2) * 6), bands[i]);

    // Rising bubbles.
    p.setPen(QPen(QColor(255, 210, 120, 150), 1));
    p.setBrush(Qt::NoBrush);
    const QPointF bubbles[] = {{270, 60}, {276, 44}, {268, 30}, {280, 18}, {424, 40}, {432, 24}, {426, 10}};
    for (int i = 0; i < int(std::size(bubbles)); ++i)
        p.drawEllipse(bubbles[i], 2 + i % 3, 2 + i % 3);

    p.fillRect(QRectF(0, 80, 440, 3), kOrange);
    return image;
}

// The icon is drawn on a 128-unit square; other sizes are painted, not
// scaled from the pixels, so that they stay sharp.
QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);

    // Shadow on the ground, then the can.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(30, 108, 72, 14));
    paintCan(p, QRectF(36, 14, 56, 100), kOrange);

    // The brand's grey stripe across the band and a ring pull on the lid.
    p.setBrush(QColor(204, 204, 204));
    p.drawRect(QRectF(36, 60, 56, 6));
    p.setPen(QPen(QColor(150, 155, 165), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(58, 11, 12, 6));

    p.setPen(QPen(QColor(255, 255, 255, 160), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 22), QPointF(50, 104));
    return image;
}

// A Windows icon file of PNG pictures: the header, one directory entry per
// picture, then the pictures.
bool saveIco(const QString &path, const QList<int> &sizes)
{
    QList<QByteArray> pngs;
    for (int size : sizes) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!paintIcon(size).save(&buffer, "PNG"))
            return false;
        pngs.append(buffer.data());
    }
    const auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, quint16(v & 0xffff));
        le16(out, quint16(v >> 16));
    };
    QByteArray ico;
    le16(ico, 0);  // reserved
    le16(ico, 1);  // an icon, not a cursor
    le16(ico, quint16(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // 256 is written as 0.
        ico.append(char(sizes[i] & 0xff)).append(char(sizes[i] & 0xff));
        ico.append(char(0)).append(char(0));  // no palette, reserved
        le16(ico, 1);                         // colour planes
        le16(ico, 32);                        // bits per pixel
        le32(ico, quint32(pngs[i].size()));
        le32(ico, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        ico.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size();
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvpaintpictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = paintBanner().save(folder.filePath(QStringLiteral("banner.png")))
        && paintIcon(128).save(folder.filePath(QStringLiteral("kvcan.png")))
        && paintIcon(48).save(folder.filePath(QStringLiteral("kvcan-48.png")))
        && paintIcon(256).save(folder.filePath(QStringLiteral("kvcan-256.png")))
        && saveIco(folder.filePath(QStringLiteral("kvcan.ico")), {16, 32, 48, 256});
    if (!ok)
        std::fprintf(stderr, "kvpaintpictures: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
