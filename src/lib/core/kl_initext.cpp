#include "kl_initext.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxValueLength = 2047;

// UTF-16 without byte-order mark: the first character of a settings file is
// ASCII ("[", ";", a letter or a blank), and so one of its bytes is zero.
std::optional<TextEncoding> unmarkedUtf16(QByteArrayView bytes)
{
    if (bytes.size() < 2 || (bytes[0] == 0) == (bytes[1] == 0))
        return std::nullopt;
    return bytes[0] == 0 ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

bool isSection(QStringView line, QStringView *name = nullptr)
{
    const QStringView t = line.trimmed();
    if (t.size() < 2 || t.front() != u'[' || t.back() != u']')
        return false;
    if (name)
        *name = t.sliced(1, t.size() - 2).trimmed();
    return true;
}

// Whether the line is "key=value" for this key (blanks around the key do not
// count); value then gets what follows the "=".
bool isEntry(QStringView line, QStringView key, QStringView *value = nullptr)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || key.isEmpty() || line.first(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.sliced(eq + 1);
    return true;
}

}  // namespace

IniText IniText::decode(QByteArrayView bytes)
{
    IniText ini;
    const MarkedEncoding marked = encodingByMark(bytes);
    ini.byteOrderMark = marked.markLength > 0;
    TextEncoding encoding = marked.encoding;
    if (!ini.byteOrderMark) {
        if (const std::optional<TextEncoding> utf16 = unmarkedUtf16(bytes))
            encoding = *utf16;
        else if (isUtf8(bytes))
            encoding = TextEncoding::Utf8;
    }
    TextFileDecoder decoder(encoding);
    decoder.decode(bytes.sliced(marked.markLength), true);
    const LoadedText text = decoder.take();
    const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    ini.lines = text.lines.toStringList();
    ini.encoding = encoding == TextEncoding::Ansi ? TextEncoding::Utf8 : encoding;
    ini.complete = text.nulLine == 0 && !(utf16 && bytes.size() % 2);
    return ini;
}

QByteArray IniText::encode() const
{
    const QString text = lines.join(u"\r\n"_s) + u"\r\n"_s;
    return (byteOrderMark ? encodingBom(encoding) : QByteArray()) + encodeText(text, encoding);
}

std::optional<QString> IniText::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (const QString &line : lines) {
        QStringView name;
        QStringView found;
        if (isSection(line, &name))
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && isEntry(line, key, &found))
            return found.trimmed().left(kMaxValueLength).toString();
    }
    return std::nullopt;
}

void IniText::setValue(const QString &section, const QString &key, const QString &value)
{
    // A line break in the value would start new lines (even a new section)
    // in the file; a NUL would end its text there, and a file cut short is
    // never written again.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\0', u' ');
    const QString entry = key + u'=' + oneLine;

    qsizetype sectionAt = -1;
    qsizetype insertAt = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView name;
        if (isSection(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i + 1;
        } else if (sectionAt >= 0 && isEntry(lines[i], key)) {
            lines[i] = entry;
            written = true;
            break;
        } else if (sectionAt >= 0 && !lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!written && sectionAt >= 0) {
        lines.insert(insertAt, entry);
    } else if (!written) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(entry);
    }
}
