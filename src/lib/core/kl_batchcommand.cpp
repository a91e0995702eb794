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

// Quoted, with every % made one that cmd.exe expands to itself: inside
// quotes & | < > ^ are plain characters, but %NAME% would still be replaced
// by the variable. "%%cd:~,%" reads as a % followed by an empty piece of the
// variable CD, so no name between two percent signs is ever looked up.
QString quoted(const QString &argument)
{
    QString out = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'%')
            out += u"%%cd:~,"_s;
        out += c;
    }
    return out + u'"';
}

// What cmd.exe cannot be given inside quotes: a quote ends them, and a line
// break or NUL ends the command.
bool passesThroughCmd(const QString &text)
{
    return !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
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
    // /d: no AutoRun commands of the registry run first; /e:on for the
    // substring that keeps a % as it is; /v:off, so that ! stays a plain
    // character; /s /c: the outer quotes go, the rest is taken as it is.
    QString line = u"/d /e:on /v:off /s /c \""_s + quoted(name);
    for (const QString &argument : arguments) {
        if (!passesThroughCmd(argument))
            return {{},
                    tr("Ein Stapelverarbeitungs-Konverter (.bat, .cmd) bekäme das Argument %1 verändert: "
                       "Anführungszeichen und Zeilenumbrüche gehen durch cmd.exe nicht unverändert.")
                        .arg(argument)};
        line += u' ' + quoted(argument);
    }
    return {line + u'"', {}};
}
