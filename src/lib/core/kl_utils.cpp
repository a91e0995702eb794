/*
 * Trims UTF-16 text and builds paths using only the platform's separator.
 */
#include "kl_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringView TrimRightSpaces(QStringView s)
{
    return s.first(lengthWithoutTrailingBlanks(s.utf16(), s.size()));
}

QString JoinPath(const QString &Dir, const QString &FileName)
{
    if (Dir.isEmpty())
        return FileName;
    const QChar sep = QDir::separator();
    if (Dir.endsWith(sep) || FileName.startsWith(sep))
        return Dir + FileName;
    return Dir + sep + FileName;
}

QString ExePathFile(const QString &FileName)
{
    // Without an application object, the executable's path comes from the /proc/self/exe link.
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString native = QDir::toNativeSeparators(exe);
    // The folder keeps its separator; a path without one gives an empty folder, and JoinPath then
    // returns FileName alone.
    return JoinPath(native.left(native.lastIndexOf(QDir::separator()) + 1), FileName);
}

QString ChangeFileExt(const QString &Path, const QString &Extension)
{
    const qsizetype nameStart = Path.lastIndexOf(QDir::separator()) + 1;
    // A dot before the file name belongs to a folder: for "C:\a.b\file", nameStart is 7 and the
    // dot 4, so Extension is appended.
    const qsizetype dot = Path.lastIndexOf(u'.');
    return (dot >= nameStart ? Path.left(dot) : Path) + Extension;
}
