#include "kl_consolecommand.h"

#include "kl_batchcommand.h"

#include <QDir>
#include <QProcess>

#include <windows.h>

#include <string>

namespace {

// The system's own cmd.exe, never one found through PATH or the working
// folder.
QString systemCommandInterpreter()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QStringLiteral("C:\\Windows\\System32\\cmd.exe");
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\cmd.exe");
}

}  // namespace

bool setConsoleCommand(QProcess &process, const QString &program, const QStringList &arguments, QString &refusal)
{
    if (!isBatchFile(program)) {
        // QProcess quotes each argument as the C runtime of the program
        // reads them back.
        process.setProgram(program);
        process.setArguments(arguments);
        return true;
    }
    // Windows would run the script through cmd.exe with QProcess's quoting,
    // which knows nothing of & | < > ^ %: the whole command line is made
    // for cmd.exe here instead.
    const BatchCommand command = batchCommandLine(program, arguments);
    if (!command.refusal.isEmpty()) {
        refusal = command.refusal;
        return false;
    }
    process.setProgram(systemCommandInterpreter());
    process.setArguments({});
    process.setNativeArguments(command.arguments);
    return true;
}

QString consoleOutputText(QByteArrayView bytes)
{
    // A console program writes its umlauts in the console's code page (850
    // in Germany), not in the ANSI one of the windows (1252).
    if (bytes.isEmpty())
        return {};
    const int size = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(size), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), text.data(), size);
    return QString::fromStdWString(text);
}
