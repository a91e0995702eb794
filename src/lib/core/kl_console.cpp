#include "kl_console.h"

#include "kl_consolecommand.h"
#include "kl_utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

ConsoleRun::ConsoleRun(const QString &program, const QStringList &arguments, QObject *parent) : QObject(parent)
{
    // Absolute, so that QProcess never looks for a bare name in PATH.
    setConsoleCommand(m_process, program.isEmpty() ? program : QFileInfo(program).absoluteFilePath(), arguments,
                      m_refusal);
    // One pipe for both channels keeps standard output and standard error in
    // the order the program wrote them.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that asks for input gets end of file at once instead of
    // waiting for a keyboard nobody can reach.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_group.prepare(m_process);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ConsoleRun::readOutput);
}

ConsoleRun::~ConsoleRun()
{
    if (isRunning()) {
        m_group.kill(m_process);
        m_process.waitForFinished();
    }
}

int ConsoleRun::run(QEventLoop::ProcessEventsFlags flags)
{
    QEventLoop loop;
    connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (!m_refusal.isEmpty())
        return -1;
    m_process.start(QIODevice::ReadOnly);
    // A program that cannot be started never sends finished(); the failure
    // is known as soon as the start has been attempted.
    if (!m_process.waitForStarted(-1))
        return -1;
    m_group.started(m_process);
    if (isRunning())
        loop.exec(flags);
    if (isRunning()) {
        // The event loop ended before the program: this program is quitting.
        m_cancelled = true;
        m_group.kill(m_process);
        m_process.waitForFinished();
    } else if (m_cancelled) {
        // The program has ended as asked; what it started goes with it, even
        // what would not end when asked.
        m_group.kill(m_process);
    }
    readOutput();
    return ProcessGroup::exitCode(m_process);
}

void ConsoleRun::cancel()
{
    if (!isRunning() || m_cancelled)
        return;
    m_cancelled = true;
    m_group.terminate(m_process);
    QTimer::singleShot(m_killDelay, this, [this] {
        if (isRunning())
            m_group.kill(m_process);
    });
}

void ConsoleRun::readOutput()
{
    m_output += m_process.readAll();
    // Cut now and then rather than at every piece: twice the limit at most.
    if (m_output.size() > 2 * m_outputLimit) {
        m_output.remove(0, m_output.size() - m_outputLimit);
        m_outputCut = true;
    }
    Q_EMIT outputRead();
}

QString ConsoleRun::output() const
{
    QByteArrayView kept = m_output;
    if (!m_outputCut && kept.size() <= m_outputLimit)
        return consoleOutputText(kept);
    // From the first whole line within the limit: a cut line, or a character
    // cut in two, would only confuse.
    kept = kept.last(std::min(kept.size(), m_outputLimit));
    const qsizetype lineStart = kept.indexOf('\n') + 1;
    return QCoreApplication::translate("ConsoleRun", "… (Ausgabe gekürzt)") + u'\n'
        + consoleOutputText(kept.sliced(lineStart));
}

int RunConsoleProgram(const QString &Program, const QStringList &Arguments, QString &Output)
{
    ConsoleRun run(Program, Arguments);
    const int exitCode = run.run();
    // Decoded in one piece, so a character split between two reads of the
    // pipe stays whole.
    Output += run.refusal().isEmpty() ? run.output() : run.refusal();
    return exitCode;
}

QString CommandLineText(const QString &Program, const QStringList &Arguments)
{
    QStringList parts;
    for (const QString &part : QStringList{Program} + Arguments)
        parts.append(part.contains(u' ') ? u'"' + part + u'"' : part);
    return parts.join(u' ');
}
