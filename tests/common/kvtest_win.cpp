/*
 * Gives the Windows answers to the same platform questions: no privileged rerun, Wine detection
 * through ntdll, APPDATA-based settings, Windows file name rules and devices, and process checks
 * through process handles. The script writers produce konverter.cmd files for cmd.exe, encoded in
 * the local 8-bit code page with CR LF line ends.
 */
#include "kvtest.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace kvtest {

// Windows has no user who may write everywhere: the test runs its checks as
// the user it is.
bool isRoot()
{
    return false;
}

int rerunUnprivileged(const char *, QString *, const QStringList &)
{
    // -1 tells callers such as UnwritableTarget::ranUnprivileged to run the check themselves.
    return -1;
}

bool runsUnderWine()
{
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

QString userSettingsFolder()
{
    // APPDATA is turned to forward slashes before the application name is appended.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + u'/' + QCoreApplication::applicationName();
}

bool fileNamesMayHold(QChar c)
{
    // Control characters below 32 and the nine reserved characters are refused.
    return c >= QChar(32) && !QStringView(u"<>:\"/\\|?*").contains(c);
}

QString markupFileName()
{
    // Angle brackets are not allowed in Windows file names, so the name carries entities, which a
    // label that takes it for rich text turns into characters.
    return u"liste &amp; &lt;dosen&gt;.txt"_s;
}

bool copiesCarryVersionResource()
{
    return true;
}

int crashedExitCode()
{
    // 3 is the exit code the C runtime gives for abort().
    return 3;
}

int terminatedExitCode()
{
    // What QProcess gives a process it kills, and the program gives the
    // processes of the converter's job.
    return 0xf291;
}

int killedExitCode()
{
    return 0xf291;
}

bool processEnded(qint64 pid)
{
    // SYNCHRONIZE access is enough to wait on the handle; a process that cannot be opened, for
    // example one that no longer exists, counts as ended.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return true;
    // A zero wait only polls: the handle is signaled once the process has exited.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void endProcess(qint64 pid)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        // The process gets exit code 1; one that cannot be opened is left alone.
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

QString writeChildStartingScript(const QString &folder, const QString &program, const QStringList &arguments,
                                 ScriptChild child)
{
    QString command = u'"' + QDir::toNativeSeparators(program) + u'"';
    for (const QString &argument : arguments)
        if (!argument.isEmpty())
            command += u" \""_s + argument + u'"';
    if (child == ScriptChild::Background)
        command = u"start \"\" /b "_s + command + u" >nul"_s;
    const QString script = folder + u"/konverter.cmd"_s;
    // Encoded in the local 8-bit code page that cmd.exe reads, with CR LF line ends.
    writeFile(script, (u"@echo off\r\n"_s + command + u"\r\necho fertig\r\n"_s).toLocal8Bit());
    return script;
}

QString nullDevice()
{
    return u"NUL"_s;
}

QString consoleDevice()
{
    return u"CON"_s;
}

QString writeArgumentPassingScript(const QString &folder, const QString &program, const QString &first)
{
    const QString script = folder + u"/konverter.cmd"_s;
    writeFile(script,
              (u"@\""_s + QDir::toNativeSeparators(program) + u"\" \""_s + first + u"\" %*\r\n"_s).toLocal8Bit());
    return script;
}

}  // namespace kvtest
