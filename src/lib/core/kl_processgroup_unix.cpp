#include "kl_processgroup.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

ProcessGroup::ProcessGroup() = default;

ProcessGroup::~ProcessGroup()
{
    // What the program left behind, when it ended on its own or was ended.
    if (m_joined && ::kill(-pid_t(m_group), 0) == 0)
        ::kill(-pid_t(m_group), SIGKILL);
}

void ProcessGroup::prepare(QProcess &process)
{
    const pid_t self = ::getpid();
    // Runs in the new process before the program replaces it: only
    // async-signal-safe calls.
    process.setChildProcessModifier([self] {
        // The leader of a group of its own, which its children join.
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // Killed or not, when this program ends the program ends too.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self)
            ::_exit(127);
#endif
    });
}

bool ProcessGroup::started(QProcess &process)
{
    // The group took its leader's id before the program was started, which
    // QProcess reports only once that has happened.
    m_group = process.processId();
    m_joined = m_group > 0;
    return m_joined;
}

void ProcessGroup::terminate(QProcess &process)
{
    if (m_joined)
        ::kill(-pid_t(m_group), SIGTERM);
    else
        process.terminate();
}

void ProcessGroup::kill(QProcess &process)
{
    if (m_joined)
        ::kill(-pid_t(m_group), SIGKILL);
    else
        process.kill();
}

int ProcessGroup::exitCode(const QProcess &process)
{
    // Killed by a signal: the shell's convention, never mistaken for a
    // program that could not be started.
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode();
    return process.exitCode();
}
