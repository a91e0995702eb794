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

// Whether a NUL at the unit at stands inside a line, in a text that starts
// at begin with the start of a line: not at the start of one.
template <typename Unit>
bool nulInLine(const Unit *begin, const Unit *at)
{
    return at != begin && at[-1] != Unit('\n') && at[-1] != Unit('\r');
}

// The one place of the rules by which every text is split into lines: a
// line ends at CR LF, a lone LF or a lone CR (so LF CR is two line ends); a
// final line without a line end is a line; a line end at the very end adds
// no empty line. A NUL character ends the text (see findLines).
//
// Calls line(start, length) for each complete line at the start of a piece
// of text that holds no NUL; with last set no more follows, and the final
// line is complete too. Returns the units at the start of the piece that
// made lines; the caller passes the rest again, followed by the next piece.
// Unit is a byte of an 8-bit or UTF-8 text (in which CR, LF and NUL are never
// part of another character, so that each line decodes on its own) or a
// UTF-16 unit.
template <typename Unit, typename Line>
qsizetype findLineEnds(const Unit *units, qsizetype size, bool last, Line &&line)
{
    const Unit *const end = units + size;
    const Unit *pos = units;
    while (pos < end) {
        const Unit *const lineEnd = findLineBreak(pos, end);
        const Unit *next = lineEnd;
        if (lineEnd == end) {
            if (!last)
                break;  // the line goes on in the next piece
        } else if (++next == end) {
            if (*lineEnd == Unit('\r') && !last)
                break;  // an LF in the next piece would belong to this line end
        } else if (*lineEnd == Unit('\r') && *next == Unit('\n')) {
            ++next;
        }
        line(pos, lineEnd - pos);
        pos = next;
    }
    return pos - units;
}

// The same for a piece that may hold a NUL, which ends the text there.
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
        found.nulInLine = nulInLine(begin, nul);
    }
    const qsizetype used = findLineEnds(begin, end - begin, last, line);
    found.used = found.nul ? size : used;
    return found;
}

// The text of a whole file of bytes, up to its first NUL, and the number of
// lines findLines makes of it: its line ends (CR LF counts once) and a last
// line that has none. Counted sixteen bytes at a time where the processor
// offers it, in a fraction of the time splitting the text takes, and in the
// same pass as the NUL is looked for.
struct LineCount
{
    qsizetype textSize = 0;  // the bytes before the first NUL, all where none
    qsizetype lines = 0;
};
LineCount countLines(const char *bytes, qsizetype size);

// The lines of a whole text. nulLine, where given, is set to the line
// (counted from 1) in which a NUL ended the text, or 0 when none did.
TextLines splitLines(QStringView text, qsizetype *nulLine = nullptr);
