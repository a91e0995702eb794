#include "kl_codepage.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline char16_t ansiToUnicode(uchar b)
{
    return kAnsiUnits[b];
}

// Returns the byte for a character, or -1 when the code page has none.
int unicodeToAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int b = 0x80; b < 0xA0; ++b)
        if (kAnsiUnits[size_t(b)] == c)
            return b;
    return -1;
}

// The length of the run of ASCII characters at s, in whole blocks of eight
// (0 when the first block holds another character or fewer than eight
// remain): lists are mostly ASCII, and a block is tested and copied at once.
qsizetype asciiRun(const char16_t *s, qsizetype n)
{
    constexpr quint64 kNonAscii = 0xFF80FF80FF80FF80ull;
    qsizetype run = 0;
    for (; run + 8 <= n; run += 8) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, s + run, 8);
        std::memcpy(&b, s + run + 4, 8);
        if ((a | b) & kNonAscii)
            break;
    }
    return run;
}

// Writes the run of ASCII characters at s (see asciiRun) as bytes at out
// and returns its length.
qsizetype narrowAsciiRun(char *out, const char16_t *s, qsizetype n)
{
#if defined(__SSE2__)
    // A block is tested and packed into its bytes in a few instructions.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    qsizetype run = 0;
    for (; run + 8 <= n; run += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + run));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, nonAscii), zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + run), _mm_packus_epi16(eight, eight));
    }
    return run;
#else
    const qsizetype run = asciiRun(s, n);
    for (qsizetype i = 0; i < run; ++i)
        out[i] = char(s[i]);
    return run;
#endif
}

}  // namespace

QString decodeAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    writeAnsiUnits(reinterpret_cast<char16_t *>(out.data()), bytes);
    return out;
}

char16_t *writeAnsiUnits(char16_t *out, QByteArrayView bytes)
{
    const char *in = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: outside 0x80..0x9F (the only bytes in which
    // Windows-1252 differs from Latin-1, and seldom in a list) a byte is the
    // unit of the same number, and widening it is all there is to do.
    const __m128i zero = _mm_setzero_si128();
    const __m128i topThree = _mm_set1_epi8(char(0xE0));
    const __m128i high = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, topThree), high)) != 0) {
            for (qsizetype j = i; j < i + 16; ++j)
                out[j] = ansiToUnicode(uchar(in[j]));
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < n; ++i)
        out[i] = ansiToUnicode(uchar(in[i]));
    return out + n;
}

QByteArray encodeAnsi(QStringView text, bool *lossy)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype replaced = 0;
    out.truncate(writeAnsi(out.data(), text, replaced) - out.constData());
    if (lossy)
        *lossy = replaced > 0;
    return out;
}

bool encodesInAnsi(QStringView text)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype ascii = asciiRun(s + i, n - i)) {
            i += ascii;
            continue;
        }
        if (unicodeToAnsi(s[i++]) < 0)
            return false;
    }
    return true;
}

char *writeAnsi(char *out, QStringView text, qsizetype &replaced)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype ascii = narrowAsciiRun(out, s + i, n - i)) {
            out += ascii;
            i += ascii;
            continue;
        }
        const char16_t c = s[i++];
        if (const int b = unicodeToAnsi(c); b >= 0) {
            *out++ = char(b);
            continue;
        }
        ++replaced;
        *out++ = '?';
        // A surrogate pair is one character and gets one substitute.
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i]))
            ++i;
    }
    return out;
}

char *writeUtf8(char *out, QStringView text)
{
    auto *d = reinterpret_cast<uchar *>(out);
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype ascii = narrowAsciiRun(reinterpret_cast<char *>(d), s + i, n - i)) {
            d += ascii;
            i += ascii - 1;
            continue;
        }
        char32_t c = s[i];
        if (c < 0x80) {
            *d++ = uchar(c);
        } else if (c < 0x800) {
            *d++ = uchar(0xC0 | (c >> 6));
            *d++ = uchar(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), s[++i]);
            *d++ = uchar(0xF0 | (c >> 18));
            *d++ = uchar(0x80 | ((c >> 12) & 0x3F));
            *d++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *d++ = uchar(0x80 | (c & 0x3F));
        } else {
            // A surrogate without its partner is no character: U+FFFD.
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *d++ = uchar(0xE0 | (c >> 12));
            *d++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *d++ = uchar(0x80 | (c & 0x3F));
        }
    }
    return reinterpret_cast<char *>(d);
}

char *writeUtf16(char *out, QStringView text, bool bigEndian)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = char(bigEndian ? u >> 8 : u & 0xFF);
        *out++ = char(bigEndian ? u & 0xFF : u >> 8);
    }
    return out;
}
