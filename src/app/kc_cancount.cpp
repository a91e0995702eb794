/*
 * Builds the German status text that counts the shown cans against the list's total, with numbers
 * grouped as in Germany.
 */
#include "kc_cancount.h"

#include "kc_candocument.h"

#include <QCoreApplication>
#include <QLocale>

QString shownCansText(const CanListDocument &document)
{
    // Without a loaded text the status is an empty string.
    if (!document.hasText())
        return {};
    const qint64 shown = document.view().rowCount();
    const qint64 total = document.list().recordCount();
    // For example 5 new of 1234 gives "5 neue von 1.234 Dosen".
    if (document.showsOnlyNew())
        return QCoreApplication::translate("kc_cancount", "%1 neue von %2")
            .arg(germanNumber(shown), cansCountText(total, total, true));
    return cansCountText(shown, total, document.showsAll());
}

QString germanNumber(qint64 number)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(number);
}

QString cansCountText(qint64 shown, qint64 total, bool allShown)
{
    // Only exactly one takes the singular; zero takes the plural.
    const QString all = total == 1 ? QCoreApplication::translate("kc_cancount", "%1 Dose").arg(germanNumber(1))
                                   : QCoreApplication::translate("kc_cancount", "%1 Dosen").arg(germanNumber(total));
    if (allShown)
        return all;
    // For example 3 of 10 gives "3 von 10 Dosen".
    return QCoreApplication::translate("kc_cancount", "%1 von %2").arg(germanNumber(shown), all);
}
