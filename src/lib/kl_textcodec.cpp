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

// The file's byte-order mark is already gone: a U+FEFF that follows is text
// (QString::fromUtf8 and the default decoders would drop one at the start of
// each piece they decode).
constexpr auto kKeepMarks = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringList splitUtf8(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const qsizetype n = lengthBeforeNul(p, bytes.size());
    QStringDecoder decoder(QStringConverter::Utf8, kKeepMarks);
    QStringList lines;
    forEachLine(p, n, [&](qsizetype b, qsizetype e) {
        lines.append(decoder.decode(QByteArrayView(p + b, e - b)));
    });
    return lines;
}

QStringList splitUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Decode in one go: a UTF-16 list is rare, and its units must be swapped
    // or aligned anyway. A dangling odd byte decodes as a replacement char.
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE, kKeepMarks);
    const QString text = decoder.decode(bytes);
    return splitLines(text);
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
    QByteArray out;
    out.reserve(text.size());
    bool lost = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = unicodeToAnsi(c);
        if (b >= 0) {
            out.append(char(b));
            continue;
        }
        lost = true;
        out.append('?');
        // A surrogate pair is one character and gets one substitute.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    if (lossy)
        *lossy = lost;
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
