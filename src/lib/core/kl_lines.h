#pragma once

#include "kl_findunit.h"
#include "kl_textlines.h"

#include <QStringView>

// What findLines found in a piece of text.
struct LinesFound
{
    // The units at the start of the piece that made lines; the caller passes
    // the rest again, followed by the next piece.
    qsizetype used = 0;
    // A NUL ended the text; then the whole piece counts as used.
    bool nul = false;
    // The NUL stood inside the last line made, not at the start of a line.
    bool nulInLine = false;

    // The line, counted from 1, in which the NUL stood when linesMade lines
    // were made in all; 0 when there was none.
    qsizetype nulLine(qsizetype linesMade) const { return nul ? linesMade + (nulInLine ? 0 : 1) : 0; }
};

// The one place of the rules by which every text is split into lines: a
// line ends at CR LF, a lone LF or a lone CR (so LF CR is two line ends); a
// final line without a line end is a line; a line end at the very end adds
// no empty line. A NUL character ends the text.
//
// Calls line(start, length) for each complete line at the start of the
// piece; with last set no more follows, and the final line is complete too.
// Unit is a byte of an 8-bit or UTF-8 text (in which CR, LF and NUL are never
// part of another character, so that each line decodes on its own) or a
// UTF-16 unit.
template <typename Unit, typename Line>
LinesFound findLines(const Unit *units, qsizetype size, bool last, Line &&line)
{
    const Unit *const begin = units;
    const Unit *end = units + size;
    LinesFound found;
    if (const Unit *nul = findUnit(begin, end, Unit(0)); nul != end) {
        end = nul;
        last = found.nul = true;
        // Every piece starts at the start of a line.
        found.nulInLine = nul != begin && nul[-1] != Unit('\n') && nul[-1] != Unit('\r');
    }
    const Unit *pos = begin;
    const Unit *lf = nullptr;  // the next LF at or after pos, else end
    while (pos < end) {
        if (!lf || lf < pos)
            lf = findUnit(pos, end, Unit('\n'));
        const Unit *lineEnd;
        const Unit *next;
        if (const Unit *cr = findUnit(pos, lf, Unit('\r')); cr != lf) {
            lineEnd = cr;
            next = cr + 1;
            if (next < end && *next == Unit('\n'))
                ++next;
            else if (next == end && !last)
                break;  // an LF in the next piece would belong to this line end
        } else if (lf < end) {
            lineEnd = lf;
            next = lf + 1;
        } else if (last) {
            lineEnd = next = end;
        } else {
            break;  // the line goes on in the next piece
        }
        line(pos, lineEnd - pos);
        pos = next;
    }
    found.used = found.nul ? size : pos - begin;
    return found;
}

// The number of lines findLines makes of a whole text of bytes without a
// NUL: its line ends (CR LF counts once) and a last line that has none.
// Counted sixteen bytes at a time where the processor offers it, in a
// fraction of the time splitting the text takes.
qsizetype countLines(const char *bytes, qsizetype size);

// The lines of a whole text. nulLine, where given, is set to the line
// (counted from 1) in which a NUL ended the text, or 0 when none did.
TextLines splitLines(QStringView text, qsizetype *nulLine = nullptr);
