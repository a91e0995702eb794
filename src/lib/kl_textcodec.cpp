#include "kl_textcodec.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace {

// Windows-1252 from 0x80 to 0x9F; the five bytes the code page leaves
// undefined map to the C1 controls of the same number, so that every byte
// survives a round trip.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline char16_t ansiToUnicode(uchar b)
{
    return (b >= 0x80 && b < 0xA0) ? kAnsiHigh[b - 0x80] : char16_t(b);
}

// Returns the byte for a character, or -1 when the code page has none.
int unicodeToAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// Calls emit(begin, end) for every line of units [p, p+n), by the line rules.
template <typename Unit, typename Emit>
void forEachLine(const Unit *p, qsizetype n, Emit &&emit)
{
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const Unit c = p[i];
        if (c == Unit('\r')) {
            emit(start, i);
            i += (i + 1 < n && p[i + 1] == Unit('\n')) ? 2 : 1;
            start = i;
        } else if (c == Unit('\n')) {
            emit(start, i);
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        emit(start, n);
}

template <typename Unit>
qsizetype lengthBeforeNul(const Unit *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == Unit(0))
            return i;
    return n;
}

QStringList splitAnsi(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = lengthBeforeNul(p, bytes.size());
    QStringList lines;
    forEachLine(p, n, [&](qsizetype b, qsizetype e) {
        lines.append(decodeAnsi(QByteArrayView(p + b, e - b)));
    });
    return lines;
}

QStringList splitUtf8(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const qsizetype n = lengthBeforeNul(p, bytes.size());
    QStringList lines;
    forEachLine(p, n, [&](qsizetype b, qsizetype e) {
        lines.append(QString::fromUtf8(p + b, e - b));
    });
    return lines;
}

QStringList splitUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Decode in one go: a UTF-16 list is rare, and its units must be swapped
    // or aligned anyway. A dangling odd byte decodes as a replacement char.
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return splitLines(text);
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

// Copies n ASCII characters as bytes.
char *narrow(char *out, const char16_t *s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(s[i]);
    return out + n;
}

} // namespace

QStringList splitLines(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = lengthBeforeNul(p, text.size());
    QStringList lines;
    forEachLine(p, n, [&](qsizetype b, qsizetype e) {
        lines.append(QString(reinterpret_cast<const QChar *>(p + b), e - b));
    });
    return lines;
}

LoadedText decodeTextFile(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {splitUtf8(bytes.sliced(3)), TextEncoding::Utf8};
    if (bytes.startsWith("\xFF\xFE"))
        return {splitUtf16(bytes.sliced(2), false), TextEncoding::Utf16LE};
    if (bytes.startsWith("\xFE\xFF"))
        return {splitUtf16(bytes.sliced(2), true), TextEncoding::Utf16BE};
    return {splitAnsi(bytes), TextEncoding::Ansi};
}

QString decodeAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *s = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = ansiToUnicode(s[i]);
    return out;
}

QByteArray encodeAnsi(QStringView text, bool *lossy)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    bool lost = false;
    out.truncate(writeAnsi(out.data(), text, lost) - out.constData());
    if (lossy)
        *lossy = lost;
    return out;
}

char *writeAnsi(char *out, QStringView text, bool &lost)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype ascii = asciiRun(s + i, n - i)) {
            out = narrow(out, s + i, ascii);
            i += ascii;
            continue;
        }
        const char16_t c = s[i++];
        if (const int b = unicodeToAnsi(c); b >= 0) {
            *out++ = char(b);
            continue;
        }
        lost = true;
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
        if (const qsizetype ascii = asciiRun(s + i, n - i)) {
            d = reinterpret_cast<uchar *>(narrow(reinterpret_cast<char *>(d), s + i, ascii));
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

QByteArray encodingBom(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16LE: return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16BE: return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::Ansi: break;
    }
    return {};
}

QByteArray encodeText(QStringView text, TextEncoding encoding, bool *lossy)
{
    if (lossy)
        *lossy = false;
    switch (encoding) {
    case TextEncoding::Ansi:
        return encodeAnsi(text, lossy);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        const bool be = encoding == TextEncoding::Utf16BE;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            out[2 * i + (be ? 1 : 0)] = char(c & 0xFF);
            out[2 * i + (be ? 0 : 1)] = char(c >> 8);
        }
        return out;
    }
    }
    return {};
}
