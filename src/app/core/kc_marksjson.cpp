/*
 * Writes and reads the JSON text used to pass mark rows to SQLite. appendJsonString turns a
 * TextView, held either as 8-bit ANSI bytes or as UTF-16, into a quoted UTF-8 JSON string, writing
 * straight into a buffer sized for the worst case. JsonReader walks a byte view with one position,
 * m_at. Each read skips white space first and moves the position past what it consumes.
 */
#include "kc_marksjson.h"

#include <QLatin1StringView>

#include <algorithm>

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool plainAscii(uchar c)
{
    // Printable ASCII that a JSON string can hold as it is; quote, backslash, control characters
    // and bytes of 0x80 and above need more work.
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

void appendJsonString(QByteArray &out, TextView text)
{
    // Written in place: a million cans are ten million values, and appending
    // piece by piece costs more than the characters.
    const qsizetype n = text.size();
    const qsizetype at = out.size();
    // At most six bytes a character (a control character escaped), and the
    // quotes.
    const qsizetype room = at + 6 * n + 2;
    if (out.capacity() < room)
        out.reserve(std::max(room, 2 * out.capacity()));
    out.resize(room);
    char *p = out.data() + at;
    const auto escaped = [&](char16_t c) {
        *p++ = '\\';
        switch (c) {
        case u'"':
        case u'\\':
            *p++ = char(c);
            return;
        case u'\n':
            *p++ = 'n';
            return;
        case u'\r':
            *p++ = 'r';
            return;
        case u'\t':
            *p++ = 't';
            return;
        default:
            break;
        }
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[(c >> 4) & 0xF];
        *p++ = kHex[c & 0xF];
    };
    // Only reached for code points of 0x80 and above, so there is no one-byte form. Example:
    // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    const auto utf8 = [&](char32_t c) {
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    };
    *p++ = '"';
    if (text.isAnsi()) {
        const char *bytes = text.ansiBytes().data();
        for (qsizetype i = 0; i < n; ++i) {
            const uchar b = uchar(bytes[i]);
            if (plainAscii(b))
                *p++ = char(b);
            else if (b < 0x80)
                escaped(b);
            else
                utf8(ansiUnit(char(b)));
        }
    } else {
        const char16_t *units = text.utf16().utf16();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = units[i];
            if (c < 0x80 && plainAscii(uchar(c))) {
                *p++ = char(c);
            } else if (c < 0x80) {
                escaped(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                // A valid surrogate pair is joined into one code point, written as four bytes, and
                // its low unit is skipped.
                utf8(QChar::surrogateToUcs4(c, units[i + 1]));
                ++i;
            } else if (QChar::isSurrogate(c)) {
                // A surrogate without its pair is no character UTF-8 can hold.
                utf8(QChar::ReplacementCharacter);
            } else {
                utf8(c);
            }
        }
    }
    *p++ = '"';
    // Trims the array back from the reserved room to the bytes actually written.
    out.resize(p - out.data());
}

void JsonReader::skipSpace()
{
    // Only the four white-space characters that JSON allows are skipped.
    while (m_at < m_bytes.size()
           && (m_bytes[m_at] == ' ' || m_bytes[m_at] == '\n' || m_bytes[m_at] == '\r' || m_bytes[m_at] == '\t'))
        ++m_at;
}

bool JsonReader::take(char c)
{
    skipSpace();
    if (m_at < m_bytes.size() && m_bytes[m_at] == c) {
        ++m_at;
        return true;
    }
    return false;
}

bool JsonReader::readInteger(qint64 &value)
{
    skipSpace();
    // Accepts an optional minus sign and then digits only: no plus sign, fraction or exponent. A
    // lone "-" fails, with the position already past it.
    const bool negative = m_at < m_bytes.size() && m_bytes[m_at] == '-';
    if (negative)
        ++m_at;
    const qsizetype start = m_at;
    quint64 magnitude = 0;
    while (m_at < m_bytes.size() && m_bytes[m_at] >= '0' && m_bytes[m_at] <= '9') {
        magnitude = magnitude * 10 + quint64(m_bytes[m_at] - '0');
        ++m_at;
    }
    // At most 19 digits, so the magnitude (below 10^19) never wraps in quint64.
    if (m_at == start || m_at - start > 19)
        return false;
    // The negation is done in unsigned arithmetic and then converted to qint64.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool JsonReader::readString(QString &out)
{
    if (!take('"'))
        return false;
    const char *bytes = m_bytes.data();
    const qsizetype n = m_bytes.size();
    while (m_at < n) {
        // Copies each run of plain ASCII in one Latin-1 append, then deals with the single byte
        // that ended the run.
        qsizetype run = m_at;
        while (run < n && plainAscii(uchar(bytes[run])))
            ++run;
        out.append(QLatin1StringView(bytes + m_at, run - m_at));
        m_at = run;
        // Running out of bytes before the closing quote fails, and out keeps what was already
        // appended.
        if (m_at == n)
            return false;
        const uchar c = uchar(bytes[m_at]);
        if (c == '"') {
            ++m_at;
            return true;
        }
        if (c == '\\') {
            if (m_at + 1 >= n)
                return false;
            const char e = bytes[m_at + 1];
            m_at += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.append(QLatin1Char(e));
                break;
            case 'b':
                out.append(u'\b');
                break;
            case 'f':
                out.append(u'\f');
                break;
            case 'n':
                out.append(u'\n');
                break;
            case 'r':
                out.append(u'\r');
                break;
            case 't':
                out.append(u'\t');
                break;
            case 'u': {
                if (m_at + 4 > n)
                    return false;
                int unit = 0;
                for (int k = 0; k < 4; ++k) {
                    const int digit = hexDigit(bytes[m_at + k]);
                    if (digit < 0)
                        return false;
                    unit = unit * 16 + digit;
                }
                m_at += 4;
                out.append(QChar(char16_t(unit)));
                break;
            }
            default:
                // Any other escape letter fails the whole string.
                return false;
            }
            continue;
        }
        if (c < 0x80) {
            // A control character as it is: SQLite writes none, take it.
            out.append(QLatin1Char(char(c)));
            ++m_at;
            continue;
        }
        // A character of several bytes; a broken sequence reads as U+FFFD.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t code = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
        bool valid = length > 1 && m_at + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const uchar next = uchar(bytes[m_at + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid || code > 0x10FFFF) {
            out.append(QChar(QChar::ReplacementCharacter));
            // On a bad sequence only the lead byte is skipped, so the bytes after it are read
            // again from scratch.
            ++m_at;
            continue;
        }
        if (code >= 0x10000) {
            // Code points above 0xFFFF are split into a surrogate pair for QString.
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        m_at += length;
    }
    return false;
}
