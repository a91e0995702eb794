/*
 * Unix needs no stream setup: text is written as UTF-8, and there is no console window.
 */
#include "kl_stdio.h"

void prepareStandardStreams() {}

void printText(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

bool isConsoleWindow(std::FILE *)
{
    return false;
}

bool namesConsoleWindow(const QString &)
{
    return false;
}
