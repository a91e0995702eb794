/*
 * Builds fixture lists in the fixed-width record layout and turns them into Windows-1252 bytes,
 * loaded documents or saved files, and gives the tests file, process and waiting helpers.
 * recordLine places cells into a blank line by kFieldSpans, and listLines puts the three frame
 * lines of frameLines before such lines. documentOf loads those lines into a CanListDocument, and
 * fileOfCans writes that document out. runProgram and waitUntil keep this process's events handled
 * while they wait, so objects in the test process can still answer.
 */
#include "kvtest.h"

#include "kc_candocument.h"
#include "kc_columns.h"
#include "kl_textcodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvtest {

QString recordLine(const QStringList &cells)
{
    // The line starts as 188 spaces, so an empty or missing cell leaves its field blank.
    QString line(188, u' ');
    for (qsizetype i = 0; i < cells.size() && i < ColumnCount; ++i) {
        const FieldSpan span = kFieldSpans[size_t(i)];
        // Replaces exactly as many characters as the cut cell has, so the line keeps its length; a
        // cell longer than its field is cut to span.length, and cells past ColumnCount are
        // ignored.
        line.replace(span.start, cells[i].left(span.length).size(), cells[i].left(span.length));
    }
    return line;
}

QStringList frameLines(const QString &edition)
{
    QString header = u"*"_s + QString(33, u' ') + u"R U V ' S      B I E R"_s;
    // Three lines: a row of 61 asterisks, the edition line, and the header line closed by an
    // asterisk.
    return {u"*"_s + QString(60, u'*'), u"*          Ausgabe "_s + edition + QString(40, u' '),
            header + QString(10, u' ') + u'*'};
}

QStringList listLines(const QList<QStringList> &rows, const QString &edition)
{
    QStringList lines = frameLines(edition);
    for (const QStringList &cells : rows)
        lines.append(recordLine(cells));
    return lines;
}

ListLines ansiLines(const QStringList &lines)
{
    AnsiLines bytes;
    for (const QString &line : lines)
        bytes.append(encodeAnsi(line));
    return bytes;
}

QByteArray ansiFile(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += encodeAnsi(line) + "\r\n";
    return out;
}

CanListDocument documentOf(const QList<QStringList> &cans, int sortColumn)
{
    CanListDocument document;
    // The sort column is set before the lines are loaded; the list uses the default edition of
    // listLines.
    document.sortByColumn(sortColumn);
    document.loadLines(listLines(cans));
    return document;
}

QByteArray fileOfCans(const QList<QStringList> &cans, FileType type, int sortColumn, const QString &dbName)
{
    return documentOf(cans, sortColumn).fileBytes(type, dbName);
}

QStringList columnTexts(const CanView &rows, int column)
{
    QStringList out;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        out.append(rows.cell(row, column).toString());
    return out;
}

ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QList<std::pair<QString, QString>> &environment)
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        variables.insert(name, value);
    process.setProcessEnvironment(variables);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, the process finishing or the 60-second timer, ends the loop;
    // meanwhile events of this process keep being handled.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    // Still running after the minute: the process is killed and reaped, and the default ProgramRun
    // (exit code -1, empty output) is returned.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -1 in place of the exit code; standard error is decoded as UTF-8 while
    // standard output stays bytes.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open or a short write ends the whole test run; the path is returned so the call can
    // be used inline.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray withoutWrittenTime(const QByteArray &file)
{
    static const QRegularExpression written(u"geschrieben am \\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d"_s);
    // The cheap byte search skips decoding and the regex for files that carry no time stamp.
    if (!file.contains("geschrieben am "))
        return file;
    // Each match of the fixed date-and-minute pattern becomes "geschrieben am (Zeit)", so two
    // writes with different times compare equal.
    return QString::fromUtf8(file).replace(written, u"geschrieben am (Zeit)"_s).toUtf8();
}

QString companionPath(const QString &program)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(program).fileName());
    // For program "tools/conv" a file "conv" in the running executable's folder wins when it
    // exists, as after rerunUnprivileged copied it there; otherwise the path comes back unchanged.
    return QFileInfo::exists(beside) ? beside : program;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tried before the deadline, so one that already holds returns true at once
    // and a zero time-out still gets one try; a negative time-out never expires.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        // Sleeping a millisecond between rounds keeps the loop from spinning at full load.
        QThread::msleep(1);
    }
    return true;
}

}  // namespace kvtest

char *toString(const TextView &text)
{
    // QTest frees the char buffer that QTest::toString allocates once it has shown it.
    return QTest::toString(text.toString());
}
