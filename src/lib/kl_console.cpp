#include "kl_utils.h"

#include <QEventLoop>
#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

int RunConsoleProgram(const QString &Program, const QStringList &Arguments, QString &Output)
{
    QProcess process;
    // One pipe for both channels keeps standard output and standard error in
    // the order the program wrote them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that asks for input gets end of file at once instead of
    // waiting for a keyboard nobody can reach.
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= CREATE_NO_WINDOW;
    });
#endif

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);

    process.start(Program, Arguments, QIODevice::ReadOnly);
    // A program that cannot be started never sends finished(); the failure
    // is known as soon as the start has been attempted.
    if (!process.waitForStarted(-1))
        return -1;
    // The windows keep painting and timers keep running while the program
    // works, but no key or click reaches the program's windows: no command
    // can start in the middle of this one.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Decoded in one piece, so a character split between two reads of the
    // pipe stays whole.
    Output += QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::CrashExit) {
#ifdef Q_OS_WIN
        return process.exitCode();
#else
        // Killed by a signal: the shell's convention, never mistaken for a
        // program that could not be started.
        return 128 + process.exitCode();
#endif
    }
    return process.exitCode();
}

QString CommandLineText(const QString &Program, const QStringList &Arguments)
{
    QStringList parts;
    for (const QString &part : QStringList{Program} + Arguments)
        parts.append(part.contains(u' ') ? u'"' + part + u'"' : part);
    return parts.join(u' ');
}
