#include "kl_inifile.h"

#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxValueLength = 2047;

QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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

// The key of a "key=value" line, or an empty view.
QStringView keyOf(QStringView line, QStringView *value = nullptr)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    if (value)
        *value = line.sliced(eq + 1);
    return line.first(eq).trimmed();
}

} // namespace

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    bool inSection = false;
    for (const QString &line : readLines(m_fileName)) {
        QStringView name;
        if (isSection(line, &name)) {
            inSection = name.compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QStringView value;
        if (inSection && keyOf(line, &value).compare(Key, Qt::CaseInsensitive) == 0 && !keyOf(line).isEmpty())
            return value.trimmed().left(kMaxValueLength).toString();
    }
    return Default;
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    QStringList lines = readLines(m_fileName);
    const QString entry = Key + u'=' + Value;
    qsizetype sectionAt = -1;
    qsizetype insertAt = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        QStringView name;
        if (isSection(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(Section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i + 1;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (keyOf(lines[i]).compare(Key, Qt::CaseInsensitive) == 0 && !keyOf(lines[i]).isEmpty()) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(u'[' + Section + u']');
            lines.append(entry);
        } else {
            lines.insert(insertAt, entry);
        }
    }

    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    const QByteArray data = (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
    if (!(file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()))
        throw KvError(QCoreApplication::translate("kl_inifile", "In %1 kann nicht geschrieben werden")
                          .arg(QDir::toNativeSeparators(m_fileName)));
}

QString settingsFilePath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString name = (exe.suffix().isEmpty() ? exe.fileName()
                                                 : exe.fileName().chopped(exe.suffix().size() + 1))
        + u".ini"_s;
    const QString besideExe = exe.absoluteDir().filePath(name);
    if (QFileInfo(exe.absolutePath()).isWritable())
        return besideExe;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(name);
}
