#include "kl_inifile.h"

#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxValueLength = 2047;

KvError writeError(const QString &fileName)
{
    return KvError(
        QCoreApplication::translate("kl_inifile", "In %1 kann nicht geschrieben werden").arg(displayPath(fileName)));
}

// The lines of a settings file and how it was written, so that a write
// keeps its encoding.
struct IniText
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    bool complete = true;  // false: a NUL or a dangling byte cut the text short
};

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

// The file's text (none when it does not exist), or nothing when it exists
// but cannot be read. UTF-8 and UTF-16 are read with or without byte-order
// mark (as a Windows editor writes them); a file written elsewhere in the
// 8-bit code page is read in that page, so a write keeps its other values.
std::optional<IniText> readIniText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return IniText();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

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

// The value of the key in the file's lines, or nothing when it is missing.
std::optional<QString> findValue(const QString &fileName, const QString &Section, const QString &Key)
{
    const std::optional<IniText> ini = readIniText(fileName);
    if (!ini)
        return std::nullopt;
    bool inSection = false;
    for (const QString &line : ini->lines) {
        QStringView name;
        QStringView value;
        if (isSection(line, &name))
            inSection = name.compare(Section, Qt::CaseInsensitive) == 0;
        else if (inSection && isEntry(line, Key, &value))
            return value.trimmed().left(kMaxValueLength).toString();
    }
    return std::nullopt;
}

// Replaces the key's line in the section or adds one at the section's
// end, the section at the file's end where there is none.
void setEntry(QStringList &lines, const QString &Section, const QString &Key, const QString &Value)
{
    // A line break in the value would start new lines (even a new section)
    // in the file.
    QString value = Value;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString entry = Key + u'=' + value;

    qsizetype sectionAt = -1;
    qsizetype insertAt = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView name;
        if (isSection(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(Section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i + 1;
        } else if (sectionAt >= 0 && isEntry(lines[i], Key)) {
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
        lines.append(u'[' + Section + u']');
        lines.append(entry);
    }
}

}  // namespace

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    if (std::optional<QString> value = findValue(m_fileName, Section, Key))
        return *std::move(value);
    for (const QString &fallback : m_readOnlyFiles)
        if (std::optional<QString> value = findValue(fallback, Section, Key))
            return *std::move(value);
    return Default;
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    WriteStrings(Section, {{Key, Value}});
}

void TIniFile::WriteStrings(const QString &Section, const QList<std::pair<QString, QString>> &Entries)
{
    // Never rewrite a file whose content we could not see whole: its other
    // sections would be lost.
    std::optional<IniText> read = readIniText(m_fileName);
    if (!read)
        throw writeError(m_fileName);
    if (!read->complete)
        throw KvError(QCoreApplication::translate("kl_inifile",
                                                  "Die Datei %1 kann nicht vollständig gelesen werden; "
                                                  "die Einstellung wird darin nicht gespeichert.")
                          .arg(displayPath(m_fileName)));
    for (const auto &[key, value] : Entries)
        setEntry(read->lines, Section, key, value);

    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    try {
        const QString text = read->lines.join(u"\r\n"_s) + u"\r\n"_s;
        writeFileAtomically(m_fileName,
                            (read->byteOrderMark ? encodingBom(read->encoding) : QByteArray())
                                + encodeText(text, read->encoding));
    } catch (const KvError &) {
        throw writeError(m_fileName);
    }
}

namespace {

QString besideExecutable(const QString &exePath)
{
    const QFileInfo exe(exePath);
    const QString name =
        (exe.suffix().isEmpty() ? exe.fileName() : exe.fileName().chopped(exe.suffix().size() + 1)) + u".ini"_s;
    return exe.absoluteDir().filePath(name);
}

}  // namespace

QString settingsFilePath(const QString &exePath)
{
    const QString beside = besideExecutable(exePath);
    if (QFileInfo(QFileInfo(exePath).absolutePath()).isWritable())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QFileInfo(beside).fileName());
}

TIniFile settingsFile(const QString &exePath)
{
    const QString written = settingsFilePath(exePath);
    const QString beside = besideExecutable(exePath);
    return written == beside ? TIniFile(written) : TIniFile(written, {beside});
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationFilePath());
}

TIniFile settingsFile()
{
    return settingsFile(QCoreApplication::applicationFilePath());
}
