#include "kl_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

LineCount countLines(const char *bytes, qsizetype size)
{
    qsizetype ends = 0;
    bool afterCr = false;  // the byte before the next one is a CR
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i lfs = _mm_cmpeq_epi8(sixteen, lf);
        const __m128i crs = _mm_cmpeq_epi8(sixteen, cr);
        const __m128i nuls = _mm_cmpeq_epi8(sixteen, nul);
        // Most sixteen bytes of a list hold no line end at all.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(lfs, crs), nuls)) == 0) {
            afterCr = false;
            continue;
        }
        // The bytes from the NUL on are left to the loop below, which ends
        // the text there.
        if (_mm_movemask_epi8(nuls) != 0)
            break;
        const auto lfBits = unsigned(_mm_movemask_epi8(lfs));
        const auto crBits = unsigned(_mm_movemask_epi8(crs));
        // An LF right after a CR ends no line of its own. The few ends
        // left are counted one by one: no population count instruction is
        // sure to be there.
        for (unsigned found = crBits | (lfBits & ~((crBits << 1) | unsigned(afterCr))); found != 0; found &= found - 1)
            ++ends;
        afterCr = (crBits >> 15) != 0;
    }
#endif
    for (; i < size; ++i) {
        const char b = bytes[i];
        if (b == '\0') {
            size = i;
            break;
        }
        if (b == '\r' || (b == '\n' && !afterCr))
            ++ends;
        afterCr = b == '\r';
    }
    if (size == 0)
        return {};
    const char last = bytes[size - 1];
    return {size, ends + (last != '\n' && last != '\r' ? 1 : 0)};
}
