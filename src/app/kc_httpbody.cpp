#include "kc_httpbody.h"

#include <QStringDecoder>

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

// The text in the named encoding, or nothing when the platform does not know
// the name. Bytes that are invalid in the encoding become U+FFFD.
std::optional<QString> decodeNamed(QByteArrayView body, const QByteArray &name)
{
    // The name goes to the platform as a C string: a NUL or control
    // character can only be garbage.
    for (char c : name)
        if (uchar(c) < 0x20 || uchar(c) >= 0x7F)
            return std::nullopt;
    // The mark stays in the text: decodeHttpBody removes exactly one, and a
    // U+FEFF after it is text.
    QStringDecoder decoder(name.constData(),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(body);
}

QString decodeNamedOrBytes(QByteArrayView body, const QByteArray &name)
{
    if (std::optional<QString> text = decodeNamed(body, name))
        return *std::move(text);
    return QString::fromLatin1(body);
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

// An XML document names its encoding itself: a byte-order mark or UTF-16
// code units decide first, then the declaration; without both it is UTF-8.
QString decodeXml(QByteArrayView body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return decodeNamedOrBytes(body, "UTF-8");
    if (body.startsWith("\xFF\xFE") || body.startsWith(QByteArrayView("<\0?\0", 4)))
        return decodeNamedOrBytes(body, "UTF-16LE");
    if (body.startsWith("\xFE\xFF") || body.startsWith(QByteArrayView("\0<\0?", 4)))
        return decodeNamedOrBytes(body, "UTF-16BE");
    const QByteArray declared = xmlDeclaredEncoding(body);
    return decodeNamedOrBytes(body, declared.isEmpty() ? QByteArray("UTF-8") : declared);
}

QString decodeByMediaType(QByteArrayView body, const MediaType &media)
{
    if (!media.charset.isEmpty())
        return decodeNamedOrBytes(body, media.charset);
    if (media.type == "text")
        return isXmlSubtype(media) ? decodeNamedOrBytes(body, "US-ASCII") : QString::fromLatin1(body);
    if (isXmlApplicationType(media))
        return decodeXml(body);
    return QString::fromLatin1(body);
}

} // namespace

QString decodeHttpBody(QByteArrayView body, QByteArrayView contentType)
{
    QString text = decodeByMediaType(body, parseContentType(contentType));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
