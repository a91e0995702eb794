#pragma once

#include <QString>
#include <QStringView>

// The text without the blanks (U+0020) at its end; other white space stays.
QStringView TrimRightSpaces(QStringView s);
inline QString TrimRightSpaces(const QString &s) { return TrimRightSpaces(QStringView(s)).toString(); }

// Folder and file name joined with exactly the separator the two lack; the
// platform's folder separator is the only one recognised.
QString JoinPath(const QString &Dir, const QString &FileName);

// The path of FileName in the folder of the running executable.
QString ExePathFile(const QString &FileName);

// Runs a console program hidden, appends everything it writes to standard
// output and standard error to Output, and returns its exit code, or -1 when
// it cannot be started.
int RunConsoleProgram(const QString &Program, const QStringList &Arguments, QString &Output);
