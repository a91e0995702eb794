#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The code page's primitives, beneath everything that reads or writes text:
// Windows-1252 to Unicode and back, and the characters written as UTF-8,
// UTF-16 or the code page's bytes. The files and their lines stand above
// them (kl_textcodec, kl_lines).

// Windows-1252, the 8-bit code page of the lists: the UTF-16 unit of each
// byte. The five bytes the code page leaves undefined map to the C1 controls
// of the same number, so that every byte survives a round trip; every byte is
// one character of the Basic Multilingual Plane, so a text has as many units
// as bytes.
inline constexpr std::array<char16_t, 256> kAnsiUnits = [] {
    constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::array<char16_t, 256> units{};
    for (size_t b = 0; b < units.size(); ++b)
        units[b] = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b);
    return units;
}();

inline char16_t ansiUnit(char byte)
{
    return kAnsiUnits[uchar(byte)];
}

QString decodeAnsi(QByteArrayView bytes);
// Decodes the bytes into units at out, which must have room for as many.
char16_t *writeAnsiUnits(char16_t *out, QByteArrayView bytes);
QByteArray encodeAnsi(QStringView text, bool *lossy = nullptr);
// True when Windows-1252 holds every character of the text.
bool encodesInAnsi(QStringView text);

// Write the text's bytes at out and return the end of what they wrote; out
// must have room for text.size() bytes (Windows-1252), 3 * text.size()
// (UTF-8) or 2 * text.size() (UTF-16). The writers call them for every cell
// of a million rows, where a temporary per call would cost more than the
// encoding. writeAnsi adds to replaced the characters for which a "?" had
// to stand in; writeUtf8 writes U+FFFD for a surrogate without its partner.
char *writeAnsi(char *out, QStringView text, qsizetype &replaced);
char *writeUtf8(char *out, QStringView text);
char *writeUtf16(char *out, QStringView text, bool bigEndian);

// The writers' byte-copy kernels: a list is mostly ASCII, copied many
// bytes at a time until a byte that needs something done.

// The end of the run of non-ASCII units that starts at from. The cell
// writers handle ASCII, the bulk of a list, unit by unit and hand such
// runs to the encoders whole, so that a surrogate pair stays together.
inline const char16_t *nonAsciiRunEnd(const char16_t *from, const char16_t *end)
{
    while (from != end && *from >= 0x80)
        ++from;
    return from;
}

// The UTF-8 bytes of each character of the 8-bit code page.
struct Utf8Bytes
{
    std::array<char, 3> bytes{};
    quint8 size = 0;
};
inline constexpr std::array<Utf8Bytes, 256> kAnsiUtf8 = [] {
    std::array<Utf8Bytes, 256> table{};
    for (size_t b = 0; b < table.size(); ++b) {
        const char16_t c = kAnsiUnits[b];
        Utf8Bytes &u = table[b];
        if (c < 0x80) {
            u = {{char(c)}, 1};
        } else if (c < 0x800) {
            u = {{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))}, 2};
        } else {
            u = {{char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}, 3};
        }
    }
    return table;
}();

// Whether a writer copies bytes beyond ASCII as they are.
enum class NonAscii { Stops, Passes };
// Whether it copies the controls (below a blank, and DEL) as they are.
enum class Controls { Stop, Pass };

namespace codepage_detail {

// The high bit of each byte of the word that is the byte b. Wrong only for
// bytes above (later than) a byte that is b, which the callers never look at.
template <typename Word>
Word bytesThatAre(Word word, char b)
{
    constexpr Word kOnes = Word(~Word(0)) / 0xFF;
    constexpr Word kHighs = kOnes * 0x80;
    const Word x = word ^ Word(kOnes * uchar(b));
    return Word((x - kOnes) & ~x & kHighs);
}

// The high bit of each byte of the word that needs something done: one of
// the Special bytes, or one beyond ASCII or a control where those stop the
// copy.
template <NonAscii kNonAscii, Controls kControls, char... Special, typename Word>
Word bytesToStopAt(Word word)
{
    constexpr Word kOnes = Word(~Word(0)) / 0xFF;
    constexpr Word kHighs = kOnes * 0x80;
    const Word nonAscii = kNonAscii == NonAscii::Stops ? Word(word & kHighs) : Word(0);
    const Word controls = kControls == Controls::Stop
        ? Word(((word - kOnes * 0x20) & ~word & kHighs) | bytesThatAre(word, '\x7F'))
        : Word(0);
    return Word(nonAscii | controls | (bytesThatAre(word, Special) | ...));
}

// Copies the n bytes as two words that overlap (n between the size of one
// and of two), when none of them needs something done.
template <typename Word, NonAscii kNonAscii, Controls kControls, char... Special>
bool copyPlainWords(char *d, const char *s, qsizetype n)
{
    Word first;
    Word last;
    std::memcpy(&first, s, sizeof first);
    std::memcpy(&last, s + n - qsizetype(sizeof last), sizeof last);
    if ((bytesToStopAt<kNonAscii, kControls, Special...>(first) | bytesToStopAt<kNonAscii, kControls, Special...>(last))
        != 0)
        return false;
    std::memcpy(d, &first, sizeof first);
    std::memcpy(d + n - qsizetype(sizeof last), &last, sizeof last);
    return true;
}

}  // namespace codepage_detail

// Copies bytes while they need nothing done: none of the Special bytes, only
// ASCII unless kNonAscii passes, and no control unless kControls passes. Sixteen or eight bytes at a time, and
// the last (n % 8) bytes as a word that ends with them: a cell is mostly a
// word or two, often shorter than eight bytes, and bytes handled one by one
// cost more than the words. Returns the bytes copied: all n when none needs
// something done, else those before the first that does, or, where that
// one is among the last bytes, the bytes before those; the caller writes
// the next byte its own way. May write up to n bytes behind d, whatever it
// returns.
template <NonAscii kNonAscii, Controls kControls, char... Special>
qsizetype copyPlain(char *d, const char *s, qsizetype n)
{
    qsizetype done = 0;
#if defined(__SSE2__)
    for (; done + 16 <= n; done += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + done));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + done), sixteen);
        const int nonAscii = kNonAscii == NonAscii::Stops ? _mm_movemask_epi8(sixteen) : 0;
        // Below a blank: unchanged by the smallest of itself and 0x1F.
        const int controls = kControls == Controls::Stop
            ? _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(sixteen, _mm_set1_epi8(0x1F)), sixteen))
                | _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\x7F')))
            : 0;
        if (const auto stop = unsigned(nonAscii | controls
                                       | (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(Special))) | ...)))
            return done + std::countr_zero(stop);
    }
#endif
    for (; done + 8 <= n; done += 8) {
        quint64 word;
        std::memcpy(&word, s + done, sizeof word);
        std::memcpy(d + done, &word, sizeof word);
        if (const quint64 stop = codepage_detail::bytesToStopAt<kNonAscii, kControls, Special...>(word))
            return done + std::countr_zero(stop) / 8;
    }
    if (done == n)
        return n;
    // The rest: the bytes before it are plain, and may be copied again.
    if (n >= 8)
        return codepage_detail::copyPlainWords<quint64, kNonAscii, kControls, Special...>(d, s, n) ? n : done;
    if (n >= 4)
        return codepage_detail::copyPlainWords<quint32, kNonAscii, kControls, Special...>(d, s, n) ? n : 0;
    if (n >= 2)
        return codepage_detail::copyPlainWords<quint16, kNonAscii, kControls, Special...>(d, s, n) ? n : 0;
    return codepage_detail::bytesToStopAt<kNonAscii, kControls, Special...>(quint8(*s)) == 0 ? (*d = *s, 1) : 0;
}
