#include "kl_listlines.h"

#include "kl_textcodec.h"

TextView ListLines::line(qsizetype number) const
{
    return m_isAnsi ? TextView::ansi(m_ansi.line(number)) : TextView(m_utf16.line(number));
}

TextView ListLines::lineAt(qsizetype offset) const
{
    return m_isAnsi ? TextView::ansi(m_ansi.lineAt(offset)) : TextView(m_utf16.lineAt(offset));
}

QStringList ListLines::toStringList() const
{
    return m_isAnsi ? m_ansi.toStringList() : m_utf16.toStringList();
}

TextLines ListLines::toUtf16() const
{
    if (!m_isAnsi)
        return m_utf16;
    // Every byte is one unit and the line ends stay where they were.
    TextLines lines;
    lines.reserve(m_ansi.unitCount());
    for (const QByteArrayView line : m_ansi)
        lines.appendWritten(line.size(), [&](char16_t *out) { return writeAnsiUnits(out, line); });
    return lines;
}

void ListLines::clear()
{
    m_ansi.clear();
    m_utf16.clear();
    m_isAnsi = false;
}

void ListLines::append(const ListLines &lines)
{
    if (isEmpty()) {
        *this = lines;
    } else if (m_isAnsi && lines.m_isAnsi) {
        m_ansi.append(lines.m_ansi);
    } else {
        if (m_isAnsi)
            *this = toUtf16();
        m_utf16.append(lines.toUtf16());
    }
}

bool operator==(const ListLines &a, const ListLines &b)
{
    if (a.m_isAnsi == b.m_isAnsi)
        return a.m_isAnsi ? a.m_ansi == b.m_ansi : a.m_utf16 == b.m_utf16;
    if (a.size() != b.size() || a.unitCount() != b.unitCount())
        return false;
    // The same text puts its line ends at the same offsets in either form.
    const ListLines &ansi = a.m_isAnsi ? a : b;
    const ListLines &utf16 = a.m_isAnsi ? b : a;
    return ansi.text(0, ansi.unitCount()) == utf16.text(0, utf16.unitCount());
}
