#include "kl_consolecommand.h"

#include <QProcess>

bool setConsoleCommand(QProcess &process, const QString &program, const QStringList &arguments, QString &)
{
    // Handed over as a list: no shell reads them.
    process.setProgram(program);
    process.setArguments(arguments);
    return true;
}

QString consoleOutputText(QByteArrayView bytes)
{
    return QString::fromLocal8Bit(bytes);
}
