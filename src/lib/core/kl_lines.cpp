#include "kl_lines.h"

TextLines splitLines(QStringView text, qsizetype *nulLine)
{
    TextLines lines;
    lines.reserve(text.size() + 1);
    const LinesFound found = findLines(text.utf16(), text.size(), true, [&](const char16_t *start, qsizetype length) {
        lines.append(QStringView(start, length));
    });
    if (nulLine)
        *nulLine = found.nulLine(lines.size());
    return lines;
}
