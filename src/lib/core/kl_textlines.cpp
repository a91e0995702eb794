#include "kl_textlines.h"

#include "kl_lines.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

// Asks the system to back the memory with large pages where it can. The
// writers and the sort visit the lines of a large list in sorted order,
// scattered over hundreds of megabytes: with small pages nearly every line
// costs a miss of the processor's page table cache besides the one of its
// data, which prefetching cannot hide. Only whole pages inside the range
// are advised; the advice is a hint, and refusing it changes nothing.
void adviseLargePages(void *data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kPage = 4096;
    const quintptr begin = (quintptr(data) + kPage - 1) & ~(kPage - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(kPage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

}  // namespace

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

void TextLines::reserve(qsizetype units)
{
    // Below a few large pages the advice is not worth a system call.
    constexpr qsizetype kAdvisedFrom = qsizetype(8) << 20;
    m_units.reserve(units);
    if (2 * units >= kAdvisedFrom)
        adviseLargePages(m_units.data(), 2 * m_units.capacity());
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
    return QStringView(start, findUnit(start, units() + unitCount(), u'\n'));
}

void TextLines::const_iterator::findEnd()
{
    m_lineEnd = m_at == m_end ? m_end : findUnit(m_at, m_end, u'\n');
}
