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

const char *findByte(const char *from, const char *to, char c)
{
    // An empty view may have no data at all, and memchr must not see null.
    if (from == to)
        return nullptr;
    const void *hit = std::memchr(from, c, size_t(to - from));
    return hit ? static_cast<const char *>(hit) : nullptr;
}

// True when a byte of [p, p+n) lies in 0x80..0x9F, the only bytes in which
// Windows-1252 differs from Latin-1. Tests eight bytes at a time: lists use
// these bytes seldom, so the rest can take the fast Latin-1 conversion.
bool hasAnsiHighBytes(const char *p, qsizetype n)
{
    constexpr quint64 kOnes = 0x0101010101010101ull;
    constexpr quint64 kHighs = 0x8080808080808080ull;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        // A byte of 100xxxxx becomes zero; then the usual test for a zero byte.
        const quint64 t = (w & (kOnes * 0xE0)) ^ kHighs;
        if ((t - kOnes) & ~t & kHighs)
            return true;
    }
    for (; i < n; ++i)
        if ((uchar(p[i]) & 0xE0) == 0x80)
            return true;
    return false;
}

// QString::fromUtf8 drops a U+FEFF at the start of what it decodes; in a line
// of a list it is text (a no-break space, or a second mark) and must stay.
QString decodeUtf8Line(QByteArrayView line)
{
    if (!line.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(line);
    QStringDecoder keepMarks(QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return keepMarks.decode(line);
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

LoadedText decodeTextFile(QByteArrayView bytes)
{
    TextFileDecoder decoder;
    decoder.decode(bytes, true);
    return decoder.take();
}

TextFileDecoder::TextFileDecoder(TextEncoding known) : m_encodingKnown(true)
{
    m_text.encoding = known;
}

TextFileDecoder::TextFileDecoder(std::function<QString(QByteArrayView)> decodeLine)
    : m_decodeLine(std::move(decodeLine)), m_encodingKnown(true)
{
}

qsizetype TextFileDecoder::decode(QByteArrayView bytes, bool last)
{
    if (m_ended)
        return bytes.size();
    qsizetype bom = 0;
    if (!m_encodingKnown) {
        if (bytes.size() < 3 && !last)
            return 0;  // could still become a byte-order mark
        static const struct
        {
            QByteArrayView mark;
            TextEncoding encoding;
        } marks[] = {{"\xEF\xBB\xBF", TextEncoding::Utf8},
                     {"\xFF\xFE", TextEncoding::Utf16LE},
                     {"\xFE\xFF", TextEncoding::Utf16BE}};
        for (const auto &m : marks) {
            if (bytes.startsWith(m.mark)) {
                m_text.encoding = m.encoding;
                bom = m.mark.size();
                break;
            }
        }
        m_encodingKnown = true;
    }
    switch (m_text.encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return bom + decodeUtf16(bytes.sliced(bom), last);
    case TextEncoding::Ansi:
    case TextEncoding::Utf8:
        break;
    }
    return bom + decodeBytes(bytes.sliced(bom), last);
}

LoadedText TextFileDecoder::take()
{
    if (m_text.encoding == TextEncoding::Utf16LE || m_text.encoding == TextEncoding::Utf16BE) {
        m_text.lines = m_utf16Lines.takeLines();
        m_text.nulLine = m_utf16Lines.nulLine();
    }
    return std::move(m_text);
}

// Decodes the whole code units and leaves an odd byte for the next piece; at
// the end a dangling byte is a replacement character. Each piece is decoded
// on its own; the file's own mark is gone already, and a U+FEFF after it is
// text, which the decoder would otherwise drop.
qsizetype TextFileDecoder::decodeUtf16(QByteArrayView bytes, bool last)
{
    const qsizetype units = bytes.size() / 2;
    QStringDecoder decoder(m_text.encoding == TextEncoding::Utf16BE ? QStringDecoder::Utf16BE
                                                                    : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes.first(2 * units));
    if (last && bytes.size() % 2)
        text += QChar(QChar::ReplacementCharacter);
    m_utf16Lines.add(text, last);
    m_ended = last || m_utf16Lines.ended();
    return m_ended ? bytes.size() : 2 * units;
}

// Splits 8-bit or UTF-8 bytes into lines with memchr, which is many times
// faster than a loop over the bytes; a line end never lies inside a UTF-8
// sequence, so every line decodes on its own.
qsizetype TextFileDecoder::decodeBytes(QByteArrayView bytes, bool last)
{
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    if (const char *nul = findByte(begin, end, '\0')) {
        end = nul;
        m_ended = last = true;
    }
    const bool utf8 = m_text.encoding == TextEncoding::Utf8;
    const char *pos = begin;
    const char *lf = nullptr;  // the next LF at or after pos, else end
    while (pos < end) {
        if (!lf || lf < pos) {
            lf = findByte(pos, end, '\n');
            if (!lf)
                lf = end;
        }
        const char *lineEnd;
        const char *next;
        if (const char *cr = findByte(pos, lf, '\r')) {
            lineEnd = cr;
            next = cr + 1;
            if (next < end && *next == '\n')
                ++next;
            else if (next == end && !last)
                break;  // an LF in the next piece would belong to this line end
        } else if (lf < end) {
            lineEnd = lf;
            next = lf + 1;
        } else if (last) {
            lineEnd = next = end;
        } else {
            break;  // the line goes on in the next piece
        }
        const QByteArrayView line(pos, lineEnd - pos);
        m_text.lines.append(m_decodeLine ? m_decodeLine(line) : utf8 ? decodeUtf8Line(line) : decodeAnsi(line));
        pos = next;
    }
    if (m_ended) {
        // Every piece starts at the start of a line: the NUL lies in the line
        // made last unless a line end stands right before it.
        const bool inLastLine = end > begin && end[-1] != '\n' && end[-1] != '\r';
        m_text.nulLine = m_text.lines.size() + (inLastLine ? 0 : 1);
        return bytes.size();
    }
    return pos - begin;
}

QString decodeAnsi(QByteArrayView bytes)
{
    QString out = QString::fromLatin1(bytes);
    if (hasAnsiHighBytes(bytes.data(), bytes.size())) {
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype i = 0; i < out.size(); ++i)
            d[i] = ansiToUnicode(uchar(d[i]));
    }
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
