/*
 * Each method dispatches on the form: the Ansi and Utf16 forms hand the work to their AnsiLines or
 * TextLines, while the FileBytes form keeps no line index, only the bytes and their line count, so
 * it scans the bytes with findLineEnds whenever a line is asked for. Conversions go through
 * forEachLine, and append and operator== first turn a file's bytes into lines of their own.
 */
#include "kl_listlines.h"

#include "kl_codepage.h"
#include "kl_findunit.h"

#include <algorithm>

// The bytes are not copied; count is stored as given and size() returns it without scanning.
ListLines ListLines::fileBytes(std::shared_ptr<const LinesSource> source, QByteArrayView text, qsizetype count)
{
    ListLines lines;
    lines.m_source = std::move(source);
    lines.m_file = text;
    lines.m_fileLines = count;
    lines.m_form = Form::FileBytes;
    return lines;
}

qsizetype ListLines::size() const
{
    switch (m_form) {
    case Form::Ansi:
        return m_ansi.size();
    case Form::Utf16:
        return m_utf16.size();
    case Form::FileBytes:
        return m_fileLines;
    }
    // Reached only by a Form value outside the enum's cases; it keeps a return on every path.
    return 0;
}

qsizetype ListLines::unitCount() const
{
    switch (m_form) {
    case Form::Ansi:
        return m_ansi.unitCount();
    case Form::Utf16:
        return m_utf16.unitCount();
    case Form::FileBytes:
        return m_file.size();
    }
    return 0;
}

TextView ListLines::line(qsizetype number) const
{
    switch (m_form) {
    case Form::Ansi:
        return TextView::ansi(m_ansi.line(number));
    case Form::Utf16:
        return TextView(m_utf16.line(number));
    case Form::FileBytes:
        break;
    }
    // Split piece by piece, so that a line at the top costs no pass over
    // the whole file.
    TextView found;
    qsizetype seen = 0;
    const char *at = m_file.data();
    const char *const end = at + m_file.size();
    qsizetype piece = 4096;
    while (seen <= number && at != end) {
        const qsizetype size = std::min<qsizetype>(piece, end - at);
        // Only when the piece reaches the end does a final line without a line end count as a
        // line.
        const bool last = size == end - at;
        const qsizetype used = findLineEnds(at, size, last, [&](const char *start, qsizetype length) {
            if (seen++ == number)
                found = TextView::ansi(start, length);
        });
        // A line with no end inside the piece makes nothing; doubling repeats until the piece
        // holds the whole line.
        if (used == 0 && !last)
            piece *= 2;  // a line longer than the piece
        at += used;
    }
    return found;
}

TextView ListLines::lineAt(qsizetype offset) const
{
    switch (m_form) {
    case Form::Ansi:
        return TextView::ansi(m_ansi.lineAt(offset));
    case Form::Utf16:
        return TextView(m_utf16.lineAt(offset));
    case Form::FileBytes:
        break;
    }
    const char *const start = m_file.data() + offset;
    const char *const end = m_file.data() + m_file.size();
    // The offset must be the start of a line; the line runs to the next CR or LF, or to the end of
    // the bytes.
    return TextView::ansi(start, findLineBreak(start, end) - start);
}

QStringList ListLines::toStringList() const
{
    switch (m_form) {
    case Form::Ansi:
        return m_ansi.toStringList();
    case Form::Utf16:
        return m_utf16.toStringList();
    case Form::FileBytes:
        break;
    }
    QStringList lines;
    lines.reserve(m_fileLines);
    forEachLine([&](TextView line, qsizetype) { lines.append(line.toString()); });
    return lines;
}

TextLines ListLines::toUtf16() const
{
    if (m_form == Form::Utf16)
        return m_utf16;
    // Every byte is one unit and the line ends stay where they were.
    TextLines lines;
    // A CR LF shrinks to one LF and a final line without an end gains one, so there is at most one
    // unit more than bytes: "a" becomes "a\n", 2 units.
    lines.reserve(m_form == Form::Ansi ? m_ansi.unitCount() : m_file.size() + 1);
    forEachLine([&](TextView line, qsizetype) {
        const QByteArrayView bytes = line.ansiBytes();
        lines.appendWritten(bytes.size(), [&](char16_t *out) { return writeAnsiUnits(out, bytes); });
    });
    return lines;
}

ListLines ListLines::withOwnLines() const
{
    if (m_form != Form::FileBytes)
        return *this;
    AnsiLines lines;
    lines.reserve(m_file.size() + 1);
    forEachLine([&](TextView line, qsizetype) { lines.append(line.ansiBytes()); });
    return lines;
}

void ListLines::checkSourceUnchanged() const
{
    // Only fileBytes sets a source; the other forms have none and pass unchecked.
    if (m_source)
        m_source->checkUnchanged();
}

void ListLines::clear()
{
    *this = ListLines();
}

void ListLines::append(const ListLines &lines)
{
    // Taken as they are, even a file's bytes, which keep sharing their source.
    if (isEmpty()) {
        *this = lines;
    } else if (m_form == Form::FileBytes || lines.m_form == Form::FileBytes) {
        *this = withOwnLines();
        // Both sides now own their lines, so this call ends in one of the branches below.
        append(lines.withOwnLines());
    } else if (m_form == Form::Ansi && lines.m_form == Form::Ansi) {
        m_ansi.append(lines.m_ansi);
    } else {
        // Decoding keeps every line at its offset, so the UTF-16 lines can simply follow.
        if (m_form == Form::Ansi)
            *this = toUtf16();
        m_utf16.append(lines.toUtf16());
    }
}

bool operator==(const ListLines &a, const ListLines &b)
{
    // Cheap in every form: for a file's bytes it is the stored count.
    if (a.size() != b.size())
        return false;
    if (a.isFileBytes() || b.isFileBytes())
        return a.withOwnLines() == b.withOwnLines();
    if (a.m_form == b.m_form)
        return a.isAnsi() ? a.m_ansi == b.m_ansi : a.m_utf16 == b.m_utf16;
    // Both forms hold one unit per character, so differing counts mean differing text.
    if (a.unitCount() != b.unitCount())
        return false;
    // The same text puts its line ends at the same offsets in either form.
    const ListLines &ansi = a.isAnsi() ? a : b;
    const ListLines &utf16 = a.isAnsi() ? b : a;
    return ansi.text(0, ansi.unitCount()) == utf16.text(0, utf16.unitCount());
}
