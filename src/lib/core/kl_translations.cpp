#include "kl_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installQtGermanTranslations()
{
    // A program folder of its own (Windows) keeps Qt's texts in
    // "translations" beside the program; a system's Qt has them in its own
    // folder.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString beside = QCoreApplication::applicationDirPath() + u"/translations"_s;
    for (const QString &folder : {beside, QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QLocale(QLocale::German), u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}
