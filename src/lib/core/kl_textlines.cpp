/*
 * Defines the scanning and appending members of the LF-separated line buffer and instantiates them
 * for both UTF-16 units and code-page bytes. Every line is found by searching the buffer for the
 * next LF, so each member that appends keeps the rule that each line is followed by exactly one.
 */
#include "kl_textlines.h"

#include "kl_codepage.h"
#include "kl_findunit.h"
#include "kl_memory.h"

template <typename Unit>
auto BasicTextLines<Unit>::line(qsizetype number) const -> View
{
    // Number 0 is the first line; each step of advance scans one line's units for its LF.
    auto it = begin();
    std::advance(it, number);
    return *it;
}

template <typename Unit>
QStringList BasicTextLines<Unit>::toStringList() const
{
    QStringList lines;
    lines.reserve(m_count);
    for (const View line : *this) {
        if constexpr (kUtf16)
            lines.append(line.toString());
        else
            lines.append(decodeAnsi(line));
    }
    return lines;
}

template <typename Unit>
void BasicTextLines<Unit>::reserve(qsizetype units)
{
    // Below a few large pages the advice is not worth a system call.
    constexpr qsizetype kAdvisedFrom = qsizetype(8) << 20;
    // The buffer may get more room than asked; the advice below covers its whole capacity, and 8
    // MiB means 4 Mi units of UTF-16 or 8 Mi bytes.
    m_units.reserve(units);
    if (qsizetype(sizeof(Unit)) * units >= kAdvisedFrom)
        Memory::adviseLargePages(m_units.data(), qsizetype(sizeof(Unit)) * m_units.capacity());
}

template <typename Unit>
void BasicTextLines<Unit>::clear()
{
    m_units.clear();
    m_count = 0;
}

template <typename Unit>
void BasicTextLines<Unit>::append(View line)
{
    m_units.append(line);
    // This LF is what the iterator and lineAt search for; without it the line would merge with the
    // next.
    m_units.append(Unit('\n'));
    ++m_count;
}

template <typename Unit>
void BasicTextLines<Unit>::append(const BasicTextLines &lines)
{
    // The other buffer already ends each line with its LF, so its units join as they are and the
    // counts add.
    m_units.append(lines.m_units);
    m_count += lines.m_count;
}

template <typename Unit>
auto BasicTextLines<Unit>::lineAt(qsizetype offset) const -> View
{
    const Unit *start = units() + offset;
    // The offset must be a line's start; the scan stops at that line's LF.
    return View(start, findUnit(start, units() + unitCount(), Unit('\n')) - start);
}

template <typename Unit>
void BasicTextLines<Unit>::const_iterator::findEnd()
{
    // At the buffer's end the line end is the end itself, so the end iterator reads as an empty
    // line.
    m_lineEnd = m_at == m_end ? m_end : findUnit(m_at, m_end, Unit('\n'));
}

template class BasicTextLines<char16_t>;
template class BasicTextLines<char>;
