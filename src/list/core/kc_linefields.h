#pragma once

#include "kc_columns.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

// A flag per byte of a record line, in words of 64.
using LineBits = std::array<quint64, size_t((kRecordReach + 63) / 64)>;

// Where the bytes [start, end) of a line end without the blanks at their end:
// after the last byte within them that nonBlank marks, or at start. A field
// spans two words at most, so the search looks at those from the back.
inline qsizetype trimmedEnd(const LineBits &nonBlank, qsizetype start, qsizetype end)
{
    while (end > start) {
        const qsizetype word = (end - 1) / 64;
        const qsizetype from = std::max(start, word * 64);
        const quint64 below = end - word * 64 == 64 ? ~quint64(0) : (quint64(1) << (end - word * 64)) - 1;
        const quint64 within = nonBlank[size_t(word)] & below & ~((quint64(1) << (from - word * 64)) - 1);
        if (within)
            return word * 64 + 64 - std::countl_zero(within);
        end = from;
    }
    return start;
}

// Calls visit(place) for each byte within [start, end) that bits marks, in
// line order.
template <typename Visit>
Q_ALWAYS_INLINE void forEachMarked(const LineBits &bits, qsizetype start, qsizetype end, const Visit &visit)
{
    for (qsizetype word = start / 64; word * 64 < end; ++word) {
        quint64 within = bits[size_t(word)];
        if (start > word * 64)
            within &= ~quint64(0) << (start - word * 64);
        if (end < word * 64 + 64)
            within &= (quint64(1) << (end - word * 64)) - 1;
        for (; within; within &= within - 1)
            visit(word * 64 + std::countr_zero(within));
    }
}

// A record line of the 8-bit code page, copied aside and read once for the
// writers: which bytes are no blanks, where the fields end, and which bytes
// need more than a copy (those of the code page beyond ASCII when
// kNonAsciiSpecial, and the Special ones). A writer then writes each field
// in runs of plain bytes between the marked ones, copied sixteen at a time
// from the copy, whose room behind the line may be read: the line in the
// list may end at the end of the file.
template <bool kNonAsciiSpecial, char... Special>
class MarkedLine
{
public:
    // The line's bytes as far as the first columns reach, which is all a
    // writer of those columns reads: the rest may not even be in the cache.
    void read(const char *line, qsizetype size, int columns = ColumnCount)
    {
        const FieldSpan last = kFieldSpans[size_t(columns - 1)];
        const qsizetype n = std::min(size, last.start + last.length);
        m_size = n;
        m_nonBlank = {};
        m_special = {};
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i blanks = _mm_set1_epi8(' ');
        for (; i + 16 <= n; i += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(m_bytes.data() + i), sixteen);
            const auto other = quint64(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, blanks))) & 0xFFFFu);
            const int beyondAscii = kNonAsciiSpecial ? _mm_movemask_epi8(sixteen) : 0;
            const auto special = quint64(
                unsigned(beyondAscii | (0 | ... | _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(Special))))));
            m_nonBlank[size_t(i / 64)] |= other << (i % 64);
            m_special[size_t(i / 64)] |= special << (i % 64);
        }
#endif
        for (; i < n; ++i) {
            const char c = line[i];
            m_bytes[size_t(i)] = c;
            if (c != ' ')
                m_nonBlank[size_t(i / 64)] |= quint64(1) << (i % 64);
            if (isSpecial(c))
                m_special[size_t(i / 64)] |= quint64(1) << (i % 64);
        }
        std::memset(m_bytes.data() + n, 0, kSlack);
    }

    qsizetype size() const
    {
        return m_size;
    }
    char at(qsizetype i) const
    {
        return m_bytes[size_t(i)];
    }

    // The column's field without the blanks at its end, as [start, end); a
    // short line may end inside or before it.
    Q_ALWAYS_INLINE std::pair<qsizetype, qsizetype> field(int column) const
    {
        const FieldSpan span = kFieldSpans[size_t(column)];
        const qsizetype start = std::min(span.start, m_size);
        return {start, trimmedEnd(m_nonBlank, start, std::min(span.start + span.length, m_size))};
    }

    // Writes the bytes [start, end) to d, and each marked byte among them by
    // special(d, byte), which returns the end of what it wrote. Writes up to
    // kOverrun bytes behind the end it returns.
    template <typename WriteSpecial>
    Q_ALWAYS_INLINE char *write(char *d, qsizetype start, qsizetype end, const WriteSpecial &special) const
    {
        qsizetype from = start;
        forEachMarked(m_special, start, end, [&](qsizetype place) {
            d = copyRun(d, from, place);
            d = special(d, m_bytes[size_t(place)]);
            from = place + 1;
        });
        return copyRun(d, from, end);
    }

    static constexpr qsizetype kOverrun = 32;

private:
    static constexpr qsizetype kSlack = 32;
    static_assert(std::ranges::all_of(kFieldSpans, [](FieldSpan span) { return span.length <= 32; }));

    static bool isSpecial(char c)
    {
        return (kNonAsciiSpecial && uchar(c) >= 0x80) || ((c == Special) || ...);
    }

    // A run lies within a field, and a field is 32 bytes at most: two
    // copies of sixteen, whatever its length, and no loop that the compiler
    // would turn into a call of memcpy.
    Q_ALWAYS_INLINE char *copyRun(char *d, qsizetype from, qsizetype to) const
    {
        std::memcpy(d, m_bytes.data() + from, 16);
        std::memcpy(d + 16, m_bytes.data() + from + 16, 16);
        return d + (to - from);
    }

    std::array<char, size_t(kRecordReach + kSlack)> m_bytes;
    qsizetype m_size = 0;
    LineBits m_nonBlank{};
    LineBits m_special{};
};
