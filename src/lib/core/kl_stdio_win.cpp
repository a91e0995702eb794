#include "kl_stdio.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

void prepareStandardStreams()
{
    // The C runtime's text mode would turn every LF of a written file into
    // CR LF, and the files already end their lines with CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void printText(std::FILE *stream, const QString &text)
{
    // A console shows UTF-16 as it is, whatever its code page; anything else
    // (a file, a pipe) gets UTF-8.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
}
