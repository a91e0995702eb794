#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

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
