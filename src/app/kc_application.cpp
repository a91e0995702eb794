/*
 * Names the application and installs Qt's own German translations when they are found.
 */
#include "kc_application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void setUpApplication()
{
    QApplication::setApplicationName(u"kelvraCan"_s);

    auto *qtTranslator = new QTranslator(qApp);
    // On a failed load the translator is deleted instead of staying attached to qApp.
    if (qtTranslator->load(QLocale(QLocale::German), u"qtbase"_s, u"_"_s,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTranslator);
    else
        delete qtTranslator;
}
