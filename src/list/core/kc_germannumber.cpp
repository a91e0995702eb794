/*
 * Formats through a fixed German locale, whatever the system locale.
 */
#include "kc_germannumber.h"

#include <QLocale>

QString germanNumber(qint64 number)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(number);
}
