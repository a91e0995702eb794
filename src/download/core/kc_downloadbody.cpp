#include "kc_downloadbody.h"

#include "kl_charset.h"
#include "kl_textcodec.h"

#include <QStringConverter>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

struct MediaType
{
    QByteArray type;     // lower case, e.g. "text"
    QByteArray subtype;  // lower case, e.g. "plain"
    QByteArray charset;  // as given, empty when the header names none
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && isSpace(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isSpace(s.back()))
        s.chop(1);
    return s;
}

// Reads a parameter value at pos: a quoted string (with backslash escapes)
// or a token up to the next ";". Leaves pos after the value.
QByteArray readParameterValue(QByteArrayView header, qsizetype &pos)
{
    QByteArray value;
    if (pos < header.size() && header[pos] == '"') {
        for (++pos; pos < header.size() && header[pos] != '"'; ++pos) {
            if (header[pos] == '\\' && pos + 1 < header.size())
                ++pos;
            value += header[pos];
        }
        while (pos < header.size() && header[pos] != ';')
            ++pos;
        return value;
    }
    const qsizetype start = pos;
    while (pos < header.size() && header[pos] != ';')
        ++pos;
    return trimmed(header.sliced(start, pos - start)).toByteArray();
}

MediaType parseContentType(QByteArrayView header)
{
    MediaType media;
    qsizetype pos = header.indexOf(';');
    if (pos < 0)
        pos = header.size();
    const QByteArrayView type = trimmed(header.first(pos));
    const qsizetype slash = type.indexOf('/');
    media.type = trimmed(slash < 0 ? type : type.first(slash)).toByteArray().toLower();
    if (slash >= 0)
        media.subtype = trimmed(type.sliced(slash + 1)).toByteArray().toLower();

    while (pos < header.size()) {
        ++pos;  // the ";"
        const qsizetype nameStart = pos;
        while (pos < header.size() && header[pos] != '=' && header[pos] != ';')
            ++pos;
        const QByteArrayView name = trimmed(header.sliced(nameStart, pos - nameStart));
        if (pos >= header.size() || header[pos] == ';')
            continue;
        ++pos;  // the "="
        while (pos < header.size() && isSpace(header[pos]))
            ++pos;
        const QByteArray value = readParameterValue(header, pos);
        if (media.charset.isEmpty() && name.compare("charset", Qt::CaseInsensitive) == 0)
            media.charset = value;
    }
    return media;
}

bool isXmlSubtype(const MediaType &media)
{
    return media.subtype == "xml" || media.subtype == "xml-external-parsed-entity" || media.subtype.endsWith("+xml");
}

bool isXmlApplicationType(const MediaType &media)
{
    if (media.type == "text")
        return false;
    if (media.type == "application" && media.subtype == "xml-dtd")
        return true;
    if (media.subtype.endsWith("+xml"))
        return true;
    return media.type == "application" && isXmlSubtype(media);
}

// The value of the "encoding" pseudo-attribute of an XML declaration at the
// very start of an ASCII-compatible body, or an empty array.
QByteArray xmlDeclaredEncoding(QByteArrayView body)
{
    if (!body.startsWith("<?xml") || body.size() < 6 || !(isSpace(body[5]) || body[5] == '\r' || body[5] == '\n'))
        return {};
    const qsizetype end = body.indexOf("?>");
    const QByteArrayView declaration = body.first(end < 0 ? body.size() : end);
    qsizetype pos = declaration.indexOf("encoding");
    if (pos < 0)
        return {};
    pos += 8;
    auto skipSpace = [&] {
        while (pos < declaration.size()
               && (isSpace(declaration[pos]) || declaration[pos] == '\r' || declaration[pos] == '\n'))
            ++pos;
    };
    skipSpace();
    if (pos >= declaration.size() || declaration[pos] != '=')
        return {};
    ++pos;
    skipSpace();
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return {};
    const char quote = declaration[pos++];
    const qsizetype close = declaration.indexOf(quote, pos);
    if (close < 0)
        return {};
    return declaration.sliced(pos, close - pos).toByteArray();
}

// The part of an XML document that may name its encoding: a declaration
// longer than this is not waited for.
constexpr qsizetype kXmlStart = 1024;

// Whether the start of an XML document is enough to know its encoding: its
// marks fit in five bytes, and a declaration ends with "?>".
bool xmlStartComplete(QByteArrayView start)
{
    return start.size() >= kXmlStart || (start.size() >= 5 && !start.startsWith("<?xml")) || start.contains("?>");
}

// An XML document names its encoding itself: a byte-order mark or UTF-16
// code units decide first, then the declaration; without both it is UTF-8.
QByteArray xmlEncoding(QByteArrayView start)
{
    start = start.first(std::min(start.size(), kXmlStart));
    if (start.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (start.startsWith("\xFF\xFE") || start.startsWith(QByteArrayView("<\0?\0", 4)))
        return "UTF-16LE";
    if (start.startsWith("\xFE\xFF") || start.startsWith(QByteArrayView("\0<\0?", 4)))
        return "UTF-16BE";
    const QByteArray declared = xmlDeclaredEncoding(start);
    return declared.isEmpty() ? QByteArray("UTF-8") : declared;
}

// Whether a line end or NUL in the encoding is the byte of its code, never
// part of another character: then every line decodes on its own.
bool linesAreBytes(const NamedCharset &charset)
{
    return charset.encode(QStringView(u"\r\n\0", 3)) == QByteArrayView("\r\n\0", 3);
}

// The bytes of a byte-order mark in the encoding, or none when it has no
// mark of its own.
QByteArray byteOrderMark(const NamedCharset &charset)
{
    const std::optional<QByteArray> mark = charset.encode(QStringView(u"\uFEFF"));
    if (!mark || mark->isEmpty() || charset.decode(*mark) != u"\uFEFF")
        return {};
    return *mark;
}

}  // namespace

HttpBodyDecoder::HttpBodyDecoder(QByteArrayView contentType)
{
    const MediaType media = parseContentType(contentType);
    if (!media.charset.isEmpty())
        m_charset = media.charset;
    else if (media.type == "text" && isXmlSubtype(media))
        m_charset = "US-ASCII";
    m_rule = !m_charset.isEmpty() ? Rule::Named : isXmlApplicationType(media) ? Rule::XmlDocument : Rule::ListFile;
}

HttpBodyDecoder::~HttpBodyDecoder() = default;

// Chooses how the bytes become lines once the start of the body tells
// enough; false while more bytes are needed. Returns the length of the
// byte-order mark to skip.
bool HttpBodyDecoder::choose(bool last, qsizetype &markLength)
{
    markLength = 0;
    if (m_rule == Rule::XmlDocument) {
        if (!last && !xmlStartComplete(m_pending))
            return false;
        m_charset = xmlEncoding(m_pending);
        m_rule = Rule::Named;
    }
    if (m_rule == Rule::ListFile) {
        if (!last && m_pending.size() < 3)
            return false;
        const MarkedEncoding marked = encodingByMark(m_pending);
        markLength = marked.markLength;
        m_lines = std::make_unique<TextFileDecoder>(marked.encoding);
        return true;
    }
    return chooseNamed(last, markLength);
}

bool HttpBodyDecoder::chooseNamed(bool last, qsizetype &markLength)
{
    // The name goes to the platform as a C string: a NUL or control
    // character can only be garbage.
    const bool plausible =
        std::all_of(m_charset.cbegin(), m_charset.cend(), [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x7F; });
    std::optional<NamedCharset> charset;
    if (plausible)
        charset = NamedCharset::open(m_charset);
    if (!charset) {
        // Unknown: every byte becomes the character of the same code.
        m_lines = std::make_unique<TextFileDecoder>([](QByteArrayView line) { return QString::fromLatin1(line); });
        return true;
    }
    const std::optional<QStringConverter::Encoding> builtIn = QStringConverter::encodingForName(m_charset.constData());
    const bool utf16 = builtIn == QStringConverter::Utf16 || builtIn == QStringConverter::Utf16LE
        || builtIn == QStringConverter::Utf16BE;
    const bool lineWise = !utf16 && linesAreBytes(*charset);
    if (!utf16 && !lineWise) {
        // Any other encoding (UTF-32, EBCDIC) is decoded whole at the end:
        // none of them serves a list.
        m_wholeAtEnd = std::make_unique<NamedCharset>(std::move(*charset));
        return true;
    }
    // The start must be long enough to tell whether it is a mark.
    const QByteArray mark = utf16 ? QByteArray("\xFF\xFE") : byteOrderMark(*charset);
    if (!last && m_pending.size() < mark.size())
        return false;
    if (utf16) {
        // Without an order in the name, the mark gives it.
        const bool bigEndian = builtIn == QStringConverter::Utf16BE
            || (builtIn == QStringConverter::Utf16 && m_pending.startsWith("\xFE\xFF"));
        const TextEncoding encoding = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        markLength = m_pending.startsWith(encodingBom(encoding)) ? 2 : 0;
        m_lines = std::make_unique<TextFileDecoder>(encoding);
        return true;
    }
    markLength = !mark.isEmpty() && m_pending.startsWith(mark) ? mark.size() : 0;
    // The list's own encodings are decoded as a list file's.
    if (builtIn == QStringConverter::Utf8 || m_charset.compare("windows-1252", Qt::CaseInsensitive) == 0) {
        m_lines = std::make_unique<TextFileDecoder>(builtIn ? TextEncoding::Utf8 : TextEncoding::Ansi);
        return true;
    }
    // Every line is decoded on its own, and a U+FEFF at the start of a line
    // is text.
    m_lines = std::make_unique<TextFileDecoder>(
        [decoder = std::move(*charset)](QByteArrayView line) { return decoder.decode(line); });
    return true;
}

void HttpBodyDecoder::add(QByteArrayView piece, bool last)
{
    if (ended())
        return;
    m_pending.append(piece);
    if (!m_lines && !m_wholeAtEnd) {
        qsizetype markLength = 0;
        if (!choose(last, markLength))
            return;
        m_pending.remove(0, markLength);
    }
    m_hasText = m_hasText || !m_pending.isEmpty();
    if (m_wholeAtEnd) {
        if (last)
            decodeWhole();
        return;
    }
    // A line that goes on over many pieces is looked at again only when it
    // has doubled, so that its length does not make the work quadratic.
    if (!last && m_pending.size() < m_nextLook)
        return;
    const qsizetype used = m_lines->decode(m_pending, last);
    m_pending.remove(0, used);
    m_nextLook = used > 0 ? 0 : 2 * m_pending.size();
}

void HttpBodyDecoder::decodeWhole()
{
    QString text = m_wholeAtEnd->decode(m_pending);
    m_pending = QByteArray();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_hasText = !text.isEmpty();
    m_text.lines = splitLines(text, &m_text.nulLine);
    m_ended = true;
}

bool HttpBodyDecoder::ended() const
{
    return m_ended || (m_lines && m_lines->ended());
}

LoadedText HttpBodyDecoder::take()
{
    if (m_lines)
        m_text = m_lines->take();
    m_text.encoding = TextEncoding::Ansi;
    return std::move(m_text);
}

LoadedText decodeHttpBody(QByteArrayView body, QByteArrayView contentType)
{
    HttpBodyDecoder decoder(contentType);
    decoder.add(body, true);
    return decoder.take();
}
