#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

enum class PictureFormat { Png, Svg };

// The picture format a chosen file name asks for: its extension, else the
// type chosen in the dialog.
PictureFormat pictureFormatFor(const QString &path, PictureFormat chosen);

// The widget drawn as it looks, at its full size, as a PNG file's or an SVG
// file's bytes; title names the SVG document.
QByteArray widgetPicture(QWidget *widget, PictureFormat format, const QString &title);
