/*
 * Sets the application's name, then installs the German translations for Qt's own dialogs.
 */
#include "kc_application.h"

#include "kl_translations.h"

#include <QApplication>

using namespace Qt::StringLiterals;

void setUpApplication()
{
    QApplication::setApplicationName(u"kelvraCan"_s);
    installQtGermanTranslations();
}
