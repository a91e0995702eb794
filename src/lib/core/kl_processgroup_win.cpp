#include "kl_processgroup.h"

#include <QProcess>

#include <qt_windows.h>
#include <tlhelp32.h>

namespace {

// The exit code QProcess gives a process it kills, so that a process the job
// ended reads as killed too.
constexpr UINT kKilledExitCode = 0xf291;

HANDLE jobOf(qintptr group)
{
    return reinterpret_cast<HANDLE>(group);
}

// Lets a process that was started suspended run: its one thread.
void resume(DWORD processId)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId)
            continue;
        if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            ResumeThread(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace

ProcessGroup::ProcessGroup()
{
    // Closing the job's last handle, when this object goes or this program
    // ends in any way, ends every process in it.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return;
    }
    m_group = reinterpret_cast<qintptr>(job);
}

ProcessGroup::~ProcessGroup()
{
    if (m_group)
        CloseHandle(jobOf(m_group));
}

void ProcessGroup::prepare(QProcess &process)
{
    const bool withJob = m_group != 0;
    process.setCreateProcessArgumentsModifier([withJob](QProcess::CreateProcessArguments *args) {
        // A console program, but no console window flashing up.
        args->flags |= CREATE_NO_WINDOW;
        // Held until it is in the job, so that nothing it starts escapes.
        if (withJob)
            args->flags |= CREATE_SUSPENDED;
    });
}

bool ProcessGroup::started(QProcess &process)
{
    if (!m_group)
        return false;
    const DWORD processId = DWORD(process.processId());
    if (const HANDLE handle = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, processId)) {
        m_joined = AssignProcessToJobObject(jobOf(m_group), handle) != FALSE;
        CloseHandle(handle);
    }
    // Runs whether or not it joined: a process left suspended would never end.
    resume(processId);
    return m_joined;
}

void ProcessGroup::terminate(QProcess &process)
{
    // A console program without a window has no polite way to be asked;
    // QProcess asks the windows it may have, and the kill that follows ends
    // the rest.
    process.terminate();
}

void ProcessGroup::kill(QProcess &process)
{
    if (m_joined)
        TerminateJobObject(jobOf(m_group), kKilledExitCode);
    else
        process.kill();
}

int ProcessGroup::exitCode(const QProcess &process)
{
    return process.exitCode();
}
