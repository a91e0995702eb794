#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A batch file (.bat, .cmd) is no program of its own: Windows runs it
// through cmd.exe, which reads the whole command line once more and acts on
// & | < > ^ % and quotes in it. The command line built here hands each
// argument to the script as it is (%~1 gives it back), whatever characters a
// path or name holds.

// Whether the program is run by cmd.exe: its name ends in .bat or .cmd.
bool isBatchFile(const QString &program);

// What follows "cmd.exe" on the command line that runs the script with the
// arguments; a German message why it cannot, where an argument holds what
// no quoting brings through cmd.exe intact (a quote, a percent sign or a
// line break) or the script's name could not be quoted.
struct BatchCommand
{
    QString arguments;
    QString refusal;  // empty where arguments holds the command line
};
BatchCommand batchCommandLine(const QString &script, const QStringList &arguments);
