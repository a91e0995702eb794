/*
 * Checks the font database for a family, letter case ignored, and falls back to the application's
 * font at the requested pixel size when it is missing.
 */
#include "kl_fonts.h"

#include <QApplication>
#include <QFontDatabase>

bool isFontInstalled(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QFont fontOrDefault(const QString &family, int pixelSize)
{
    QFont font = isFontInstalled(family) ? QFont(family) : QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}
