#pragma once

// What reading and writing files needs of the operating system, in one file
// per platform (kl_fileio_unix.cpp, kl_fileio_win.cpp): which kind of file a
// path names, opening without waiting for the other end of a pipe, reserving
// disk space, the owner and mode a replacement takes over, and mapping a
// file into memory.

#include <QString>
#include <QtGlobal>

#include <array>

class QFile;
class QFileDevice;

namespace FileSystem {

// Stream: a pipe, a terminal or a device (/dev/null), which bytes are
// written into as they are; Other: a socket, a block device.
enum class Kind { Missing, Regular, Folder, Stream, Other };

struct Status
{
    Kind kind = Kind::Missing;
    // Of a regular file, for a replacement to take over (zero where the
    // platform has no such thing).
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
};

// What the path names, its links followed.
Status status(const QString &path);

// A file's identity, size and time of its last change: equal stamps mean
// that the file was not changed in between (or replaced by another). A
// missing file has the stamp of none.
struct Stamp
{
    std::array<qint64, 6> values{};
    bool operator==(const Stamp &) const = default;
};
Stamp stamp(const QString &path);
Stamp stamp(const QFileDevice &file);

struct Opened
{
    bool ok = false;
    Kind kind = Kind::Missing;  // what was found where it was not opened
    QString error;              // the system's reason where opening failed
    bool noReader = false;      // a pipe that no program has open for reading
};

// Opens the file (QFile's name) for reading, only when it is a regular
// file, and never waits: a pipe without a writer or a device is not opened
// and gives the kind found instead.
Opened openRegularFile(QFile &file);

// Opens a pipe, terminal or device for writing without waiting for a
// reader: a pipe that has none is not opened (noReader), as nothing would
// ever take the bytes.
Opened openStream(QFile &file);

// What a path says of a file descriptor: /dev/stdout, /dev/fd/3,
// /proc/self/fd/1 and the like (also through links to them) name one;
// where it is this program's own and open, bytes are to go through it, as
// a shell's redirection (an append, a block of commands) expects, and
// never into a file put in its place.
struct Descriptor
{
    bool named = false;  // the path names a descriptor
    int own = -1;        // which of this program's open descriptors, or -1
};
Descriptor descriptorNamed(const QString &path);

// Opens a copy of this program's descriptor for writing: the bytes go where
// its bytes go, at its position (or appended where it appends).
Opened openDescriptor(QFile &file, int descriptor);

// While it lives, the signals that ask the program to end (Ctrl+C, the
// terminal closing, kill) wait, so that what it guards (a file written in
// place) is whole before the program ends; then the program ends as asked.
// Only a kill that cannot be caught, or a power cut, can stop it midway.
class EndRequestsHeld
{
public:
    EndRequestsHeld();
    ~EndRequestsHeld();
    EndRequestsHeld(const EndRequestsHeld &) = delete;
    EndRequestsHeld &operator=(const EndRequestsHeld &) = delete;

private:
    struct Saved;
    Saved *m_saved;
};

// While it lives, a request to end the program (Ctrl+C, Ctrl+Break, the
// console or terminal closing, kill, a logoff or shutdown) first removes
// the open temporary file, which would otherwise stay behind with the
// megabytes of a half-made file; then the program ends as asked. A file the
// system keeps unnamed until it is put in place needs nothing. A kill that
// cannot be caught, or a power cut, still leaves it.
class RemovedOnEnd
{
public:
    explicit RemovedOnEnd(QFileDevice &file);
    ~RemovedOnEnd();
    RemovedOnEnd(const RemovedOnEnd &) = delete;
    RemovedOnEnd &operator=(const RemovedOnEnd &) = delete;

private:
    int m_slot = -1;  // of the files guarded at a time, or -1: none
};

// Removes the files guarded now, as a request to end would, but goes on:
// for a test where no such request can be sent (a console event under
// Wine). The files are not to be written any more.
void removeGuardedFilesNow();

// Reserves the disk space for size bytes of the open file, so that writing
// them cannot fail for want of room; the file may grow to size. False with
// the system's reason (a full disk, a size limit).
bool reserve(QFileDevice &file, qint64 size, QString &error);

// Makes what was written to the open file reach the disk; false with the
// system's reason.
bool sync(QFileDevice &file, QString &error);

// For a file of many megabytes written from start to end: hands the bytes
// from..to to the disk without waiting, and waits for those from done..from,
// handed over before, which then leave the system's file cache. Its pages
// are used again at once for the next bytes, where the cache would
// otherwise grow by the whole file, whose every page the system must first
// find and clear. The file is synced when done all the same; advice only: a
// failure shows there.
void writeBehind(QFileDevice &file, qint64 done, qint64 from, qint64 to);

// The reason the system gives for a full disk.
QString diskFullReason();

// The replacement of a file takes over its owner and mode (where the
// platform keeps them with the file), as a file written in place would keep
// them.
void takeOverOwnerAndMode(QFileDevice &replacement, const Status &replaced);

// Whether this program may make files in the folder. On Windows the
// folder's access rights decide ("C:\\Program Files" is closed to a user),
// which QFileInfo::isWritable does not look at there.
bool canCreateFilesIn(const QString &folder);

// The user's own folder for this program's settings, where the folder of the
// program cannot be written: ~/.config/<program> on Linux,
// %APPDATA%\\<program> (the roaming profile) on Windows.
QString userSettingsFolder();

// The user's own folder for the data of the program named (not the running
// one's name: a companion program finds the main program's data there):
// $XDG_DATA_HOME/<program> on Linux, %APPDATA%\\<program> on Windows.
QString userDataFolder(const QString &program);

// The bytes of an open file mapped read-only into memory: the pages of the
// system's file cache themselves, where reading would copy them into fresh
// memory, which the system must first clear.
struct Mapping
{
    const char *data = nullptr;  // null where the file was not mapped
    qsizetype size = 0;
    int slot = -1;  // the platform's own
};

// Maps the first size bytes of the open regular file, all pages at once,
// though no further than the first hole of a sparse file and one byte into
// it: a hole reads as NULs, the first of which ends the text, and what lies
// past it would be memory the system clears for nothing. Where the platform
// cannot keep the program safe from the file changing under the mapping, or
// the system refuses, nothing is mapped and the file is to be read instead.
Mapping map(QFileDevice &file, qsizetype size);
void unmap(const Mapping &mapping);

// True once the file was cut short under the mapping. Then the bytes past
// its new end read as NULs instead of ending the program, and what was made
// of them must not be used.
bool cutShort(const Mapping &mapping);

}  // namespace FileSystem
