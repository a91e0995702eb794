/*
 * Builds the count text beside the filter field from a document's shown and total rows, in one of
 * three wordings. shownCansText reads the counts and flags from the document, and cansCountText
 * picks the wording from plain numbers.
 */
#include "kc_cancount.h"

#include "kc_candocument.h"
#include "kc_germannumber.h"

#include <QCoreApplication>

QString shownCansText(const CanListDocument &document)
{
    if (!document.hasText())
        return {};
    return cansCountText(document.view().rowCount(), document.list().recordCount(), document.showsAll(),
                         document.showsOnlyNew());
}

QString cansCountText(qint64 shown, qint64 total, bool allShown, bool onlyNew)
{
    // A total of exactly one takes the singular. For shown 12, total 50 and neither flag, the
    // result is "12 von 50 Dosen".
    const QString all = total == 1 ? QCoreApplication::translate("kc_cancount", "%1 Dose").arg(germanNumber(1))
                                   : QCoreApplication::translate("kc_cancount", "%1 Dosen").arg(germanNumber(total));
    if (onlyNew)
        return QCoreApplication::translate("kc_cancount", "%1 neue von %2").arg(germanNumber(shown), all);
    if (allShown)
        return all;
    return QCoreApplication::translate("kc_cancount", "%1 von %2").arg(germanNumber(shown), all);
}
