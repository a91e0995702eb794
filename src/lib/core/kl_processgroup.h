#pragma once

#include <QtGlobal>

class QProcess;

// A started console program together with every process it starts in turn,
// so that ending it ends them all: a script that runs another program, or a
// program that leaves a helper behind, leaves nothing running. On POSIX
// systems the program leads a process group of its own; on Windows it runs
// in a job object that ends every process in it when it is closed. Whatever
// of the group is left when the object goes away is ended then.
//
// One file per platform implements this (kl_processgroup_unix.cpp,
// kl_processgroup_win.cpp); CMake chooses.
class ProcessGroup
{
public:
    ProcessGroup();
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;

    // Before the process starts: it will start in the group, without a
    // console window of its own, and end when this program ends.
    void prepare(QProcess &process);
    // Once the process has started; false when it could not be made part of
    // the group (it runs nevertheless, and is then ended on its own).
    bool started(QProcess &process);
    // Asks every process of the group to end.
    void terminate(QProcess &process);
    // Ends every process of the group at once.
    void kill(QProcess &process);

    // The exit code of a process that has ended, as the platform tells it:
    // on POSIX systems a process killed by a signal gives 128 plus the
    // signal's number, the shell's convention.
    static int exitCode(const QProcess &process);

private:
    // The platform's name for the group: its leader's process id, or the
    // job object's handle.
    qintptr m_group = 0;
    bool m_joined = false;
};
