#include "kc_cancount.h"

#include "kc_candocument.h"

#include <QCoreApplication>
#include <QLocale>

QString shownCansText(const CanListDocument &document)
{
    if (!document.hasText())
        return {};
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto total = qlonglong(document.list().recordCount());
    const QString all = total == 1 ? QCoreApplication::translate("kc_cancount", "%1 Dose").arg(german.toString(1))
                                   : QCoreApplication::translate("kc_cancount", "%1 Dosen").arg(german.toString(total));
    if (document.showsAll())
        return all;
    return QCoreApplication::translate("kc_cancount", "%1 von %2")
        .arg(german.toString(qlonglong(document.view().rowCount())), all);
}
