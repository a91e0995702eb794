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
    return KvError(QCoreApplication::translate("kl_inifile", "In %1 kann nicht geschrieben werden")
                       .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())));
}

// The lines of the file (none when it does not exist), or nothing when it
// exists but cannot be read. We write UTF-8; a file written elsewhere in the
// 8-bit code page is read in that page, so a write keeps its other values.
std::optional<QStringList> readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return QStringList();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeAnsi(bytes);
    return splitLines(text);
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

} // namespace

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    bool inSection = false;
    for (const QString &line : readLines(m_fileName).value_or(QStringList())) {
        QStringView name;
        QStringView value;
        if (isSection(line, &name))
            inSection = name.compare(Section, Qt::CaseInsensitive) == 0;
        else if (inSection && isEntry(line, Key, &value))
            return value.trimmed().left(kMaxValueLength).toString();
    }
    return Default;
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    // Never rewrite a file whose content we could not see: its other
    // sections would be lost.
    std::optional<QStringList> read = readLines(m_fileName);
    if (!read)
        throw writeError(m_fileName);
    QStringList &lines = *read;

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

    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    try {
        writeFileAtomically(m_fileName, (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    } catch (const KvError &) {
        throw writeError(m_fileName);
    }
}

QString settingsFilePath(const QString &exePath)
{
    const QFileInfo exe(exePath);
    const QString name = (exe.suffix().isEmpty() ? exe.fileName()
                                                 : exe.fileName().chopped(exe.suffix().size() + 1))
        + u".ini"_s;
    if (QFileInfo(exe.absolutePath()).isWritable())
        return exe.absoluteDir().filePath(name);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(name);
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationFilePath());
}
