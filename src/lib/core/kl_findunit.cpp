#include "kl_findunit.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const char *findUnit(const char *from, const char *end, char c)
{
    // An empty range may have no data at all, and memchr must not see null.
    if (from == end)
        return end;
    const void *hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char *>(hit) : end;
}

const char16_t *findUnit(const char16_t *from, const char16_t *end, char16_t c)
{
#if defined(__SSE2__)
    // Eight units at a time where the processor offers it.
    const __m128i wanted = _mm_set1_epi16(short(c));
    for (; end - from >= 8; from += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(eight, wanted)))
            return from + std::countr_zero(unsigned(hits)) / 2;
    }
#else
    // Else four: a wanted unit becomes zero after the XOR; then the usual
    // test for a zero 16-bit lane, which never reports one where there is none.
    constexpr quint64 kOnes = 0x0001'0001'0001'0001ull;
    constexpr quint64 kHighs = 0x8000'8000'8000'8000ull;
    const quint64 wanted = kOnes * c;
    for (; end - from >= 4; from += 4) {
        quint64 four;
        std::memcpy(&four, from, sizeof four);
        const quint64 t = four ^ wanted;
        if ((t - kOnes) & ~t & kHighs)
            break;
    }
#endif
    while (from != end && *from != c)
        ++from;
    return from;
}

const char *findLineBreak(const char *from, const char *end)
{
#if defined(__SSE2__)
    // Thirty-two bytes at a time: most lines of a list are longer.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const auto breaks = [&](const char *at) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(sixteen, lf), _mm_cmpeq_epi8(sixteen, cr))));
    };
    for (; end - from >= 32; from += 32) {
        if (const unsigned hits = breaks(from) | (breaks(from + 16) << 16))
            return from + std::countr_zero(hits);
    }
    for (; end - from >= 16; from += 16) {
        if (const unsigned hits = breaks(from))
            return from + std::countr_zero(hits);
    }
    while (from != end && *from != '\n' && *from != '\r')
        ++from;
    return from;
#else
    return findUnit(from, findUnit(from, end, '\n'), '\r');
#endif
}

const char16_t *findLineBreak(const char16_t *from, const char16_t *end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    for (; end - from >= 8; from += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        if (const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(eight, lf), _mm_cmpeq_epi16(eight, cr))))
            return from + std::countr_zero(unsigned(hits)) / 2;
    }
    while (from != end && *from != u'\n' && *from != u'\r')
        ++from;
    return from;
#else
    return findUnit(from, findUnit(from, end, u'\n'), u'\r');
#endif
}
