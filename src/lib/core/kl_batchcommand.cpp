#include "kl_batchcommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ConsoleRun", text);
}

// Quoted: inside quotes cmd.exe takes & | < > ^ as plain characters.
QString quoted(const QString &argument)
{
    return u'"' + argument + u'"';
}

// What cmd.exe cannot be given inside quotes: a quote ends them, a line
// break or NUL ends the command, and %NAME% is replaced by the variable
// even there (the tricks that keep a % differ between cmd.exe's versions).
bool passesThroughCmd(const QString &text)
{
    return !text.contains(u'"') && !text.contains(u'%') && !text.contains(u'\r') && !text.contains(u'\n')
        && !text.contains(QChar(0));
}

}  // namespace

bool isBatchFile(const QString &program)
{
    const QString suffix = QFileInfo(program).suffix();
    return suffix.compare(u"bat"_s, Qt::CaseInsensitive) == 0 || suffix.compare(u"cmd"_s, Qt::CaseInsensitive) == 0;
}

BatchCommand batchCommandLine(const QString &script, const QStringList &arguments)
{
    const QString name = QDir::toNativeSeparators(script);
    if (!passesThroughCmd(name))
        return {{}, tr("Der Name des Konverters %1 kann cmd.exe nicht übergeben werden.").arg(name)};
    // /d: no AutoRun commands of the registry run first; /v:off, so that !
    // stays a plain character; /s /c: the outer quotes go, the rest is
    // taken as it is.
    QString line = u"/d /v:off /s /c \""_s + quoted(name);
    for (const QString &argument : arguments) {
        if (!passesThroughCmd(argument))
            return {{},
                    tr("Ein Stapelverarbeitungs-Konverter (.bat, .cmd) bekäme das Argument %1 verändert: "
                       "Anführungszeichen, Prozentzeichen und Zeilenumbrüche gehen durch cmd.exe nicht "
                       "unverändert.")
                        .arg(argument)};
        line += u' ' + quoted(argument);
    }
    return {line + u'"', {}};
}
