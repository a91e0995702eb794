#include "kl_fileio_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Qt's switch for reading NTFS access rights in QFileInfo (Qt 6.4).
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;

namespace FileSystem {

namespace {

HANDLE nativeHandle(const QFileDevice &file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
}

QString systemError(DWORD code)
{
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        return diskFullReason();
    return qt_error_string(int(code));
}

qint64 joined(DWORD high, DWORD low)
{
    return qint64((quint64(high) << 32) | low);
}

Stamp stampOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    return {{qint64(info.dwVolumeSerialNumber), joined(info.nFileIndexHigh, info.nFileIndexLow),
             joined(info.nFileSizeHigh, info.nFileSizeLow),
             joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
             joined(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime),
             qint64(info.dwFileAttributes)}};
}

// Windows has no pipes in the file system that opening would wait for: a
// device (NUL, CON) or a pipe is told by its handle.
bool isDiskFile(const QFileDevice &file)
{
    return ::GetFileType(nativeHandle(file)) == FILE_TYPE_DISK;
}

// NUL, CON, COM1 and their like name a device in every folder, where
// QFileInfo sees no file; Windows gives them the full path "\\.\NUL". The
// device's path, or an empty one for any other name.
std::wstring devicePath(const QString &path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    wchar_t full[MAX_PATH];
    const DWORD length = ::GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
    if (length < 4 || length >= MAX_PATH || std::wstring_view(full, 4) != L"\\\\.\\")
        return {};
    return std::wstring(full, length);
}

}  // namespace

Status status(const QString &path)
{
    if (!devicePath(path).empty())
        return {Kind::Stream};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.isDir() ? Kind::Folder : info.isFile() ? Kind::Regular : Kind::Other};
}

Stamp stamp(const QString &path)
{
    // Opened for its information only: no access, nobody else kept out.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const Stamp found = stampOf(handle);
    ::CloseHandle(handle);
    return found;
}

Stamp stamp(const QFileDevice &file)
{
    return stampOf(nativeHandle(file));
}

Opened openRegularFile(QFile &file)
{
    if (!devicePath(file.fileName()).empty())
        return {false, Kind::Stream, {}};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Windows refuses to open a folder as a file with "access denied":
        // the user is told what it is instead.
        const QFileInfo info(file.fileName());
        if (info.isDir())
            return {false, Kind::Folder, {}};
        return {false, info.exists() ? Kind::Regular : Kind::Missing, file.errorString()};
    }
    if (!isDiskFile(file)) {
        file.close();
        return {false, Kind::Stream, {}};
    }
    return {true, Kind::Regular, {}};
}

Opened openStream(QFile &file)
{
    // A device is opened by its own path: Qt would make "NUL" a file name
    // in the working folder, which Windows refuses.
    const std::wstring device = devicePath(file.fileName());
    if (device.empty()) {
        if (!file.open(QIODevice::WriteOnly))
            return {false, Kind::Stream, file.errorString()};
        return {true, Kind::Stream, {}};
    }
    const HANDLE handle = ::CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {false, Kind::Stream, systemError(::GetLastError())};
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        return {false, Kind::Stream, qt_error_string(errno)};
    }
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::_close(descriptor);
        return {false, Kind::Stream, file.errorString()};
    }
    return {true, Kind::Stream, {}};
}

Descriptor descriptorNamed(const QString &)
{
    // Windows names no descriptors in its file system.
    return {};
}

Opened openDescriptor(QFile &, int)
{
    return {false, Kind::Missing, {}};
}

namespace {

// The temporary files to remove when the console asks the program to end.
// Their handles are closed first: a file being saved is open without
// sharing, which keeps anyone from deleting it.
struct GuardedFile
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;
};
std::array<GuardedFile, 8> guardedFiles;
std::mutex guardedFilesTaken;

void removeGuardedFiles()
{
    const std::lock_guard lock(guardedFilesTaken);
    for (GuardedFile &file : guardedFiles) {
        if (file.path.empty())
            continue;
        ::CloseHandle(file.handle);
        ::DeleteFileW(file.path.c_str());
        file.path.clear();
    }
}

// Called in a thread of its own, after any handler set later: the program
// then ends as the event ends it.
BOOL WINAPI removeOnEnd(DWORD)
{
    removeGuardedFiles();
    return FALSE;
}

// The console's request to end that came while one was held; the close of
// the console, a logoff or a shutdown is waited out in its own thread
// until the guarded work is done (Windows ends the program after a few
// seconds all the same).
std::atomic<DWORD> heldRequest{0};
std::atomic<bool> holding{false};
HANDLE guardedWorkDone = nullptr;

BOOL WINAPI holdRequest(DWORD event)
{
    if (!holding)
        return FALSE;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        heldRequest = event + 1;
        return TRUE;
    }
    if (guardedWorkDone)
        ::WaitForSingleObject(guardedWorkDone, 4000);
    return FALSE;
}

}  // namespace

struct EndRequestsHeld::Saved
{
};

EndRequestsHeld::EndRequestsHeld() : m_saved(nullptr)
{
    if (!guardedWorkDone)
        guardedWorkDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (guardedWorkDone)
        ::ResetEvent(guardedWorkDone);
    holding = true;
    ::SetConsoleCtrlHandler(holdRequest, TRUE);
}

EndRequestsHeld::~EndRequestsHeld()
{
    holding = false;
    ::SetConsoleCtrlHandler(holdRequest, FALSE);
    if (guardedWorkDone)
        ::SetEvent(guardedWorkDone);
    // Ended as Ctrl+C ends a console program.
    if (heldRequest.exchange(0) != 0) {
        removeGuardedFiles();
        ::ExitProcess(STATUS_CONTROL_C_EXIT);
    }
}

RemovedOnEnd::RemovedOnEnd(QFileDevice &file)
{
    const HANDLE handle = nativeHandle(file);
    if (handle == INVALID_HANDLE_VALUE || !isDiskFile(file))
        return;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    if (length >= path.size()) {
        path.resize(length);
        length = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= path.size())
        return;
    path.resize(length);
    // Once for the program's life, and first: a handler set later (the one
    // that holds a request during a write in place) is asked before it.
    static const bool registered = ::SetConsoleCtrlHandler(removeOnEnd, TRUE);
    if (!registered)
        return;
    const std::lock_guard lock(guardedFilesTaken);
    for (size_t slot = 0; slot < guardedFiles.size(); ++slot) {
        if (guardedFiles[slot].path.empty()) {
            guardedFiles[slot] = {handle, std::move(path)};
            m_slot = int(slot);
            return;
        }
    }
}

RemovedOnEnd::~RemovedOnEnd()
{
    if (m_slot < 0)
        return;
    const std::lock_guard lock(guardedFilesTaken);
    guardedFiles[size_t(m_slot)] = {};
}

void removeGuardedFilesNow()
{
    removeGuardedFiles();
}

bool reserve(QFileDevice &file, qint64 size, QString &error)
{
    // Extending the file allocates its room at once; the writer seeks to
    // where it writes.
    const HANDLE handle = nativeHandle(file);
    LARGE_INTEGER current = {};
    if (!::GetFileSizeEx(handle, &current)) {
        error = systemError(::GetLastError());
        return false;
    }
    if (current.QuadPart >= size)
        return true;
    LARGE_INTEGER end = {};
    end.QuadPart = size;
    if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        error = systemError(::GetLastError());
        return false;
    }
    return true;
}

bool sync(QFileDevice &file, QString &error)
{
    if (::FlushFileBuffers(nativeHandle(file)))
        return true;
    error = systemError(::GetLastError());
    return false;
}

void writeBehind(QFileDevice &, qint64, qint64, qint64)
{
    // Windows writes a file's cache behind by itself.
}

QString diskFullReason()
{
    return qt_error_string(ENOSPC);
}

void takeOverOwnerAndMode(QFileDevice &, const Status &)
{
    // Windows keeps no owner and mode of this kind with a file: a replacement
    // takes the permissions its folder gives.
}

bool canCreateFilesIn(const QString &folder)
{
    // Qt reads a folder's access control list only when asked to.
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(folder).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
}

QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString userDataFolder(const QString &program)
{
    // The roaming profile, as the settings: Qt names only the running
    // program's folder in it.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + u'/' + program;
}

Mapping map(QFileDevice &, qsizetype)
{
    // Read instead: a file mapped here could not be truncated by another
    // program, which would see its save fail for as long as a list is open.
    return {};
}

void unmap(const Mapping &) {}

bool cutShort(const Mapping &)
{
    return false;
}

}  // namespace FileSystem
