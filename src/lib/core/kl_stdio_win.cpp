#include "kl_stdio.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

void prepareStandardStreams()
{
    // The C runtime's text mode would turn every LF of a written file into
    // CR LF, and the files already end their lines with CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

HANDLE handleOf(std::FILE *stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

bool isConsoleWindow(std::FILE *stream)
{
    DWORD mode = 0;
    const HANDLE handle = handleOf(stream);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool namesConsoleWindow(const QString &path)
{
    if (QString::compare(path, QStringLiteral("CONOUT$"), Qt::CaseInsensitive) == 0)
        return true;
    // CON is the console in every folder ("C:\Daten\con" as well):
    // Windows gives such a name the full path of the device.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    wchar_t full[64];
    const DWORD length = GetFullPathNameW(name.c_str(), 64, full, nullptr);
    return length > 0 && length < 64
        && QString::fromWCharArray(full, int(length)).compare(QStringLiteral("\\\\.\\CON"), Qt::CaseInsensitive) == 0;
}

void printText(std::FILE *stream, const QString &text)
{
    // A console shows UTF-16 as it is, whatever its code page; anything else
    // (a file, a pipe) gets UTF-8.
    const HANDLE handle = handleOf(stream);
    if (isConsoleWindow(stream)) {
        std::fflush(stream);
        // In pieces: older consoles refuse one call of many kilobytes.
        constexpr qsizetype kPiece = 8192;
        for (qsizetype done = 0; done < text.size(); done += kPiece) {
            DWORD written = 0;
            const qsizetype piece = std::min(kPiece, text.size() - done);
            WriteConsoleW(handle, text.utf16() + done, DWORD(piece), &written, nullptr);
        }
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
}
