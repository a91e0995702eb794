#include "kc_main.h"

void TwKelvraCanMain::acFileSaveExecute()
{
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    Q_UNUSED(Filename);
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    Q_UNUSED(Filename);
    Q_UNUSED(DBName);
}
