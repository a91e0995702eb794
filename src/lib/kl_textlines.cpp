/*
 * TextLines keeps every line in one UTF-16 buffer, each followed by an LF, and counts them in
 * m_count; line, lineAt and the const_iterator find where a line ends with findLineFeed, so lines
 * are views into the buffer and are copied only by toStringList.
 */
#include "kl_textlines.h"

#include <cstring>

const char16_t *findLineFeed(const char16_t *from, const char16_t *end)
{
    // An LF unit becomes zero after the XOR; then the usual test for a zero
    // 16-bit lane, which never reports one where there is none.
    constexpr quint64 kLineFeeds = 0x000A'000A'000A'000Aull;
    constexpr quint64 kOnes = 0x0001'0001'0001'0001ull;
    constexpr quint64 kHighs = 0x8000'8000'8000'8000ull;
    // Four units per 64-bit word; the loop stops at the first word holding an LF, and the loop
    // below finds its unit and checks the last one to three units.
    for (; end - from >= 4; from += 4) {
        quint64 four;
        std::memcpy(&four, from, sizeof four);
        const quint64 t = four ^ kLineFeeds;
        if ((t - kOnes) & ~t & kHighs)
            break;
    }
    while (from != end && *from != u'\n')
        ++from;
    return from;
}

TextLines::TextLines(const QStringList &lines)
{
    qsizetype units = 0;
    for (const QString &line : lines)
        units += line.size() + 1;
    reserve(units);
    for (const QString &line : lines)
        append(line);
}

QStringView TextLines::line(qsizetype number) const
{
    auto it = begin();
    std::advance(it, number);
    return *it;
}

QStringList TextLines::toStringList() const
{
    QStringList lines;
    lines.reserve(m_count);
    for (const QStringView line : *this)
        lines.append(line.toString());
    return lines;
}

void TextLines::clear()
{
    m_units.clear();
    m_count = 0;
}

void TextLines::append(QStringView line)
{
    m_units.append(line);
    m_units.append(u'\n');
    ++m_count;
}

void TextLines::append(const TextLines &lines)
{
    m_units.append(lines.m_units);
    m_count += lines.m_count;
}

QStringView TextLines::lineAt(qsizetype offset) const
{
    const char16_t *start = units() + offset;
    return QStringView(start, findLineFeed(start, units() + unitCount()));
}

void TextLines::const_iterator::findEnd()
{
    m_lineEnd = m_at == m_end ? m_end : findLineFeed(m_at, m_end);
}
