#include "kc_cancount.h"

#include "kc_candocument.h"

#include <QCoreApplication>
#include <QLocale>

QString shownCansText(const CanListDocument &document)
{
    if (!document.hasText())
        return {};
    return cansCountText(document.view().rowCount(), document.list().recordCount(), document.showsAll());
}

QString cansCountText(qint64 shown, qint64 total, bool allShown)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString all = total == 1 ? QCoreApplication::translate("kc_cancount", "%1 Dose").arg(german.toString(1))
                                   : QCoreApplication::translate("kc_cancount", "%1 Dosen").arg(german.toString(total));
    if (allShown)
        return all;
    return QCoreApplication::translate("kc_cancount", "%1 von %2").arg(german.toString(shown), all);
}
