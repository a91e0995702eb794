/*
 * Gives the Unix answers to the platform questions of the test helpers: root detection by
 * effective user id, Unix file name rules and devices, shell-convention exit codes, and process
 * checks through /proc and signals. rerunUnprivileged copies the running test executable and any
 * companion programs into a temporary folder that others can enter, and starts the copy through
 * setpriv with user and group id 65534. The two script writers produce owner-only executable sh
 * scripts named konverter in the given folder.
 */
#include "kvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvtest {

bool isRoot()
{
    return geteuid() == 0;
}

bool runsUnderWine()
{
    return false;
}

QString userSettingsFolder()
{
    // The per-user configuration location of this application, as Qt's standard paths give it.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

bool fileNamesMayHold(QChar c)
{
    // Only the slash and the null character are refused; everything else may appear in a Unix file
    // name.
    return c != u'/' && c != QChar();
}

QString markupFileName()
{
    // Tags and the ampersand are all allowed in a Unix file name, so they appear literally.
    return u"<b>liste & <i>dosen.txt"_s;
}

bool copiesCarryVersionResource()
{
    return false;
}

int crashedExitCode()
{
    return 128 + SIGKILL;
}

int terminatedExitCode()
{
    // Exit codes follow the shell convention of 128 plus the signal number.
    return 128 + SIGTERM;
}

int killedExitCode()
{
    return 128 + SIGKILL;
}

int rerunUnprivileged(const char *testFunction, QString *output, const QStringList &companions)
{
    if (!isRoot())
        return -1;
    // The build folder may not be reachable for "nobody": run a copy.
    QTemporaryDir dir;
    // The owner has full rights, while group and others may only read and enter, so the
    // unprivileged user can run the copy from here.
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                              | QFile::ReadGroup | QFile::ExeGroup);
    const QString copy = dir.filePath(u"unprivileged-test"_s);
    // The copy lives in the temporary folder, which is removed with its contents when dir goes out
    // of scope at return.
    QFile::copy(QCoreApplication::applicationFilePath(), copy);
    for (const QString &program : companions)
        QFile::copy(program, dir.filePath(QFileInfo(program).fileName()));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir.path());
    // setpriv sets real and effective user and group ids to 65534 and drops supplementary groups,
    // then executes the copy with the test function name as its only argument.
    process.start(u"setpriv"_s,
                  {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, copy,
                   QString::fromLatin1(testFunction)});
    // Waits at most two minutes; standard error is merged into the output read below.
    process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // An abnormal end is reported as 255, not a negative value, so callers do not take it for the
    // not-root case.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 255;
}

bool processEnded(qint64 pid)
{
    const QByteArray stat = readFile(u"/proc/%1/stat"_s.arg(pid));
    // The state letter follows the last ')' and a space, since the command name in parentheses may
    // itself hold ')'; for "42 (sh) Z 1" the ')' is at 6 and the letter at 8 is Z, a zombie. An
    // empty read means the process is gone.
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// SIGKILL cannot be caught or ignored, so the process ends without running any cleanup.
void endProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGKILL);
}

QString writeChildStartingScript(const QString &folder, const QString &program, const QStringList &arguments,
                                 ScriptChild child)
{
    QString command = u'"' + program + u'"';
    // Empty arguments are left out; the others are wrapped in double quotes without escaping.
    for (const QString &argument : arguments)
        if (!argument.isEmpty())
            command += u" \""_s + argument + u'"';
    if (child == ScriptChild::Background)
        command += u" >/dev/null &"_s;
    const QString script = folder + u"/konverter"_s;
    writeFile(script, (u"#!/bin/sh\n"_s + command + u"\necho fertig\n"_s).toUtf8());
    // Owner-only read, write and execute rights make the script runnable.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

QString nullDevice()
{
    return u"/dev/null"_s;
}

QString consoleDevice()
{
    return u"/dev/stdout"_s;
}

QString writeArgumentPassingScript(const QString &folder, const QString &program, const QString &first)
{
    const QString script = folder + u"/konverter"_s;
    // exec replaces the shell with the program, so the program keeps the script's process and its
    // exit code becomes the script's; "$@" forwards every further argument unchanged after the
    // first.
    writeFile(script, (u"#!/bin/sh\nexec \""_s + program + u"\" \""_s + first + u"\" \"$@\"\n"_s).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

}  // namespace kvtest
