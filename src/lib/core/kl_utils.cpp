#include "kl_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <bit>
#include <cstring>

QStringView TrimRightSpaces(QStringView s)
{
    // The fields of a list line are padded with blanks to their width: a
    // million rows of ten fields each make it worth testing four units at a
    // time. Four blanks read as the same integer in either byte order.
    constexpr quint64 kFourBlanks = 0x0020'0020'0020'0020ull;
    const char16_t *units = s.utf16();
    qsizetype n = s.size();
    while (n >= 4) {
        quint64 four;
        std::memcpy(&four, units + n - 4, sizeof four);
        if (const quint64 differ = four ^ kFourBlanks) {
            // The last unit that is no blank sits in the highest non-zero 16
            // bits (the lowest on a big-endian machine): the blanks behind it
            // are counted at once rather than one by one.
            const int behind =
                std::endian::native == std::endian::little ? std::countl_zero(differ) : std::countr_zero(differ);
            return s.first(n - behind / 16);
        }
        n -= 4;
    }
    while (n > 0 && units[n - 1] == u' ')
        --n;
    return s.first(n);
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
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString native = QDir::toNativeSeparators(exe);
    return JoinPath(native.left(native.lastIndexOf(QDir::separator()) + 1), FileName);
}

QString ChangeFileExt(const QString &Path, const QString &Extension)
{
    const qsizetype nameStart = Path.lastIndexOf(QDir::separator()) + 1;
    const qsizetype dot = Path.lastIndexOf(u'.');
    return (dot >= nameStart ? Path.left(dot) : Path) + Extension;
}
