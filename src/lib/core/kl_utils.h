#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstring>

// The length of units[0, n) without the blanks behind its last other unit.
// The fields of a list line are padded with blanks to their width, and a
// million rows of ten fields each make it worth testing eight bytes at a
// time: the blanks behind the last other unit are counted at once.
template <typename Unit>
qsizetype lengthWithoutTrailingBlanks(const Unit *units, qsizetype n)
{
    constexpr int kUnitBits = 8 * sizeof(Unit);
    constexpr quint64 kBlanks = ~0ull / ((1ull << kUnitBits) - 1) * quint64(' ');
    constexpr qsizetype kPerWord = sizeof(quint64) / sizeof(Unit);
    while (n >= kPerWord) {
        quint64 word;
        std::memcpy(&word, units + n - kPerWord, sizeof word);
        if (const quint64 differ = word ^ kBlanks) {
            // The last unit that is no blank sits in the highest non-zero
            // bits (the lowest on a big-endian machine).
            const int behind =
                std::endian::native == std::endian::little ? std::countl_zero(differ) : std::countr_zero(differ);
            return n - behind / kUnitBits;
        }
        n -= kPerWord;
    }
    while (n > 0 && units[n - 1] == ' ')
        --n;
    return n;
}

// The text without the blanks (U+0020) at its end; other white space stays.
QStringView TrimRightSpaces(QStringView s);
inline QString TrimRightSpaces(const QString &s)
{
    return TrimRightSpaces(QStringView(s)).toString();
}

// Folder and file name joined with exactly the separator the two lack; the
// platform's folder separator is the only one recognised.
QString JoinPath(const QString &Dir, const QString &FileName);

// The path of FileName in the folder of the running executable.
QString ExePathFile(const QString &FileName);

// Path with the extension of its file name (from the last dot after the last
// folder separator) replaced by Extension, or Extension appended where the
// file name has none. Extension includes its dot: ".csv".
QString ChangeFileExt(const QString &Path, const QString &Extension);

// Runs a console program hidden, appends everything it writes to standard
// output and standard error to Output (interleaved as written, decoded in the
// code page of console programs; of endless output its last mebibyte, see
// ConsoleRun), and returns its exit code, or -1 when it cannot be started
// (Output then stays unchanged, or gets why a batch file is not run). While
// it runs, the windows repaint but take no input. The arguments reach the
// program unchanged, blanks and quotes included (a batch file on Windows,
// which cmd.exe runs, takes none with quotes or line breaks); a relative
// program path is taken against the working folder.
int RunConsoleProgram(const QString &Program, const QStringList &Arguments, QString &Output);

// Program and arguments as one line for the user to read; parts containing
// blanks are put in double quotes. Only for display: RunConsoleProgram never
// splits a command line.
QString CommandLineText(const QString &Program, const QStringList &Arguments);
