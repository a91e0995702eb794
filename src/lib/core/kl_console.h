#pragma once

#include "kl_processgroup.h"

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

// One run of a console program, hidden, with standard output and standard
// error captured together in the order the program wrote them. The program
// path is taken as it is, a relative one against the working folder: never
// searched for in PATH, so the file a caller checked is the one that runs.
// The program runs in a process group of its own (a job object on Windows):
// cancelling ends it with every process it started, and so does the end of
// the run object or of this program.
class ConsoleRun : public QObject
{
    Q_OBJECT

public:
    // What is kept of the output: its end, so that the last words of a
    // program that prints without end are seen.
    static constexpr qsizetype kDefaultOutputLimit = qsizetype(1) << 20;
    // How long a program that is asked to end may take before it is killed.
    static constexpr std::chrono::milliseconds kDefaultKillDelay{3000};

    ConsoleRun(const QString &program, const QStringList &arguments, QObject *parent = nullptr);
    ~ConsoleRun() override;

    void setOutputLimit(qsizetype bytes) { m_outputLimit = bytes; }
    void setKillDelay(std::chrono::milliseconds delay) { m_killDelay = delay; }

    // Starts the program and waits for its end; events are processed
    // meanwhile as the flags allow (by default the windows repaint and timers
    // run, but no user input is taken). Returns its exit code (128 plus the
    // signal's number for a program killed by a signal), or -1 when it cannot
    // be started. When this program quits meanwhile, the program is ended and
    // counts as cancelled.
    int run(QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

    // Asks a running program and the processes it started to end, and kills
    // them when the program has not ended after the kill delay.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Why the program is not started although it exists: its arguments
    // would not reach it unchanged (a batch file on Windows). Empty
    // otherwise.
    QString refusal() const { return m_refusal; }

    // What the program wrote, decoded in the code page of console programs;
    // when more than the output limit, its last whole lines within the limit
    // after a line "… (Ausgabe gekürzt)".
    QString output() const;

Q_SIGNALS:
    // The program wrote something, now in output().
    void outputRead();

private:
    void readOutput();

    // Declared first, so that it goes last: it ends what is left of the group.
    ProcessGroup m_group;
    QProcess m_process;
    QByteArray m_output;
    QString m_refusal;
    bool m_outputCut = false;
    bool m_cancelled = false;
    qsizetype m_outputLimit = kDefaultOutputLimit;
    std::chrono::milliseconds m_killDelay = kDefaultKillDelay;
};
