#pragma once

// Shared helpers of the test executables that need no window: list fixtures,
// files, and running a check as an unprivileged user. kvtestgui.h has those
// that drive windows.

#include "kc_candocument.h"
#include "kc_canview.h"
#include "kc_filetypes.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvtest {

// A record line with the ten cells at their fixed places (cells beyond the
// given ones are empty; a cell longer than its field is cut).
QString recordLine(const QStringList &cells);

// The three frame lines of a valid list: a decoration line, the edition line
// "Ausgabe <edition>" and the header line.
QStringList frameLines(const QString &edition = QStringLiteral("01.12.2026"));

// A whole valid list: frame lines, then one record line per row of cells.
QStringList listLines(const QList<QStringList> &rows, const QString &edition = QStringLiteral("01.12.2026"));

// The lines joined with CR LF after each, encoded in Windows-1252.
QByteArray ansiFile(const QStringList &lines);

// The lines kept as their bytes in Windows-1252, as a list file in it is.
ListLines ansiLines(const QStringList &lines);

// A document of a list of these cans (as downloaded), sorted by the column.
CanListDocument documentOf(const QList<QStringList> &cans, int sortColumn = 0);

// The bytes a list of just these cans, sorted by the column, writes as a
// file of the type: what a view that shows exactly these rows must write.
QByteArray fileOfCans(const QList<QStringList> &cans, FileType type, int sortColumn, const QString &dbName = {});
// The texts of a column, row by row as the view shows them.
QStringList columnTexts(const CanView &rows, int column);

struct ProgramRun
{
    int exitCode = -1;  // -1: crashed, or still running after a minute
    QByteArray out;
    QString err;
};
// Runs the program while this process's event loop goes on, so that a test
// server in this process can answer it; environment: variables to set.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QList<std::pair<QString, QString>> &environment = {});

QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// The file with the time a phone list tells it was written made the same,
// so that two writes a minute apart compare equal; other files as they are.
QByteArray withoutWrittenTime(const QByteArray &file);

// Whether this process may write everywhere (root), so that permission
// failures must be checked as another user.
bool isRoot();

// Whether this Windows program runs under Wine, where a few things of
// Windows behave otherwise; a test skips only those, saying why.
bool runsUnderWine();

// Whether a copy of an executable carries its version resource: where the
// resource lies in the file itself (Windows), not in a table of the build.
bool copiesCarryVersionResource();

// The user's own folder of this program's settings, used where the
// program's folder cannot be written: the configuration folder on Unix,
// %APPDATA%\<program> (the roaming profile) on Windows.
QString userSettingsFolder();

// The device that discards what is written (/dev/null, NUL) and the one of
// the console or terminal (/dev/stdout, CON), by the names users give them.
QString nullDevice();
QString consoleDevice();

// Whether a file name may hold the character (Windows refuses < > : " | ? *).
bool fileNamesMayHold(QChar c);

// A file name that shows markup if a label takes it for rich text: with
// tags where the file system allows them, with an entity on Windows.
QString markupFileName();

// The exit codes the program reports for a console program that crashed
// (the fake converter's "crash" step), that was asked to end, and that was
// killed: 128 and the signal on Unix; on Windows the C runtime's code of
// abort(), and for the other two the code of a process ended from outside,
// as a console program without a window cannot be asked.
int crashedExitCode();
int terminatedExitCode();
int killedExitCode();

// When running as root, runs the named test function of this executable
// again as user "nobody" and returns its exit code; returns -1 when not root,
// where the caller does the check itself.
// Programs the check runs (companions) are copied beside the test's copy;
// companionPath() finds them there.
int rerunUnprivileged(const char *testFunction, QString *output = nullptr, const QStringList &companions = {});
QString companionPath(const QString &program);

// Whether the process has ended (gone, or a zombie nobody has collected).
bool processEnded(qint64 pid);
// Waits until the condition holds, for what no signal reports (another
// process's life or files): looks every millisecond, handling events in
// between. False when the time-out came first.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);
// Ends the process at once.
void endProcess(qint64 pid);

// A converter script of the platform's shell (sh, or cmd for a .cmd file)
// that runs the program with the arguments, in the foreground and then
// prints "fertig", or left running in the background. Returns its path.
enum class ScriptChild { Foreground, Background };
QString writeChildStartingScript(const QString &folder, const QString &program, const QStringList &arguments,
                                 ScriptChild child);
// A converter script of the platform's shell (sh, or a .cmd file that
// cmd.exe runs) that runs the program with the first argument and then all
// the script's own arguments as it got them ("$@", %*). Returns its path.
QString writeArgumentPassingScript(const QString &folder, const QString &program, const QString &first);

}  // namespace kvtest

// How QCOMPARE shows a text of the list in either form.
char *toString(const TextView &text);
