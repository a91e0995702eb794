#include "kl_fileio_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <climits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileSystem {

namespace {

Kind kindOf(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return Kind::Regular;
    if (S_ISDIR(status.st_mode))
        return Kind::Folder;
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))
        return Kind::Stream;
    return Kind::Other;
}

Stamp stampOf(const struct stat &status)
{
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return {{qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim),
             nanoseconds(status.st_ctim), qint64(status.st_mode)}};
}

// Opened with O_NONBLOCK, so that neither a pipe without its other end nor
// a device waits; what is then read or written waits as usual again.
Opened openWithoutWaiting(QFile &file, int flags, QIODevice::OpenMode mode, bool (*wanted)(const struct stat &))
{
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A pipe that no program has open for reading refuses a writer that
        // does not wait.
        return {false, error == ENOENT ? Kind::Missing : Kind::Regular, qt_error_string(error), error == ENXIO};
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !wanted(status)) {
        const Opened refused{false, kindOf(status), {}};
        ::close(fd);
        return refused;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags == -1 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) == -1) {
        const Opened failed{false, Kind::Regular, qt_error_string(errno)};
        ::close(fd);
        return failed;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {false, Kind::Regular, file.errorString()};
    }
    return {true, kindOf(status), {}};
}

}  // namespace

Status status(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {kindOf(status), status.st_uid, status.st_gid, status.st_mode & 07777};
}

Stamp stamp(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stampOf(status);
}

Stamp stamp(const QFileDevice &file)
{
    struct stat status = {};
    if (::fstat(file.handle(), &status) != 0)
        return {};
    return stampOf(status);
}

Opened openRegularFile(QFile &file)
{
    return openWithoutWaiting(file, O_RDONLY, QIODevice::ReadOnly | QIODevice::Unbuffered,
                              [](const struct stat &status) { return S_ISREG(status.st_mode); });
}

Opened openStream(QFile &file)
{
    return openWithoutWaiting(file, O_WRONLY, QIODevice::WriteOnly, [](const struct stat &status) {
        return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
    });
}

namespace {

// The descriptor a path names by its words alone, its links not followed.
Descriptor descriptorOfWords(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const auto number = [](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok && value >= 0 ? value : -1;
    };
    int descriptor = -1;
    bool own = true;
    if (parts.size() == 2 && parts[0] == u"dev") {
        const QStringList standard{u"stdin"_s, u"stdout"_s, u"stderr"_s};
        descriptor = int(standard.indexOf(parts[1]));
    } else if (parts.size() == 3 && parts[0] == u"dev" && parts[1] == u"fd") {
        descriptor = number(parts[2]);
    } else if (parts.size() >= 4 && parts[0] == u"proc" && parts[parts.size() - 2] == u"fd"
               && (parts.size() == 4 || (parts.size() == 6 && parts[2] == u"task"))) {
        // /proc/PID/fd/N, /proc/PID/task/TID/fd/N, /proc/self/fd/N,
        // /proc/thread-self/fd/N: another program's descriptor is named too,
        // but its bytes cannot go through it.
        const QString &process = parts[1];
        if (process != u"self" && process != u"thread-self" && process.toLongLong() != qint64(::getpid()))
            own = false;
        if (process == u"thread-self" && parts.size() != 4)
            return {};
        descriptor = number(parts.back());
    }
    if (descriptor < 0)
        return {};
    if (!own || ::fcntl(descriptor, F_GETFD) == -1)
        return {true, -1};
    return {true, descriptor};
}

}  // namespace

Descriptor descriptorNamed(const QString &path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Through the links that lead to one: a link's target is read, as
    // following it would give the file behind the descriptor instead.
    for (int hop = 0; hop < 40; ++hop) {
        const Descriptor named = descriptorOfWords(current);
        if (named.named)
            return named;
        const QByteArray encoded = QFile::encodeName(current);
        struct stat status = {};
        if (::lstat(encoded.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {};
        char target[PATH_MAX];
        const ssize_t length = ::readlink(encoded.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            return {};
        const QString followed = QFile::decodeName(QByteArray(target, length));
        current = QDir::cleanPath(QDir(QFileInfo(current).path()).absoluteFilePath(followed));
    }
    return {};
}

Opened openDescriptor(QFile &file, int descriptor)
{
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return {false, Kind::Missing, qt_error_string(errno)};
    struct stat status = {};
    const int flags = ::fcntl(copy, F_GETFL);
    if (::fstat(copy, &status) != 0 || flags == -1 || (flags & O_ACCMODE) == O_RDONLY) {
        // Opened for reading only, as standard input mostly is.
        const Opened refused{false, kindOf(status), qt_error_string(flags == -1 ? errno : EBADF)};
        ::close(copy);
        return refused;
    }
    if (!file.open(copy, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(copy);
        return {false, kindOf(status), file.errorString()};
    }
    return {true, kindOf(status), {}};
}

namespace {

volatile sig_atomic_t heldRequest = 0;
constexpr std::array<int, 3> kEndRequests{SIGINT, SIGTERM, SIGHUP};

void holdRequest(int signal)
{
    heldRequest = signal;
}

}  // namespace

// The handlers are the process's, not a thread's: a mask of this thread
// alone would let another thread take the signal and end the program.
struct EndRequestsHeld::Saved
{
    std::array<struct sigaction, kEndRequests.size()> old{};
    std::array<bool, kEndRequests.size()> held{};
};

EndRequestsHeld::EndRequestsHeld() : m_saved(new Saved)
{
    struct sigaction hold = {};
    hold.sa_handler = holdRequest;
    hold.sa_flags = SA_RESTART;
    sigfillset(&hold.sa_mask);
    for (size_t i = 0; i < kEndRequests.size(); ++i) {
        struct sigaction &old = m_saved->old[i];
        // A signal the program ignores (started by nohup) stays ignored.
        if (::sigaction(kEndRequests[i], nullptr, &old) != 0
            || (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN))
            continue;
        m_saved->held[i] = ::sigaction(kEndRequests[i], &hold, nullptr) == 0;
    }
}

EndRequestsHeld::~EndRequestsHeld()
{
    for (size_t i = 0; i < kEndRequests.size(); ++i) {
        if (m_saved->held[i])
            ::sigaction(kEndRequests[i], &m_saved->old[i], nullptr);
    }
    delete m_saved;
    const int request = heldRequest;
    heldRequest = 0;
    if (request != 0)
        ::raise(request);
}

namespace {

// The temporary files to remove on a request to end, by the signal handler:
// a path is written before its slot is armed, and read only while it is.
struct GuardedFile
{
    std::atomic<bool> armed = false;
    char path[PATH_MAX] = {};
};
std::array<GuardedFile, 8> guardedFiles;
std::mutex guardedFilesTaken;
int guardedCount = 0;
std::array<struct sigaction, kEndRequests.size()> beforeGuarding{};
std::array<bool, kEndRequests.size()> guarding{};

void removeGuardedFiles()
{
    for (GuardedFile &file : guardedFiles) {
        if (file.armed.exchange(false))
            ::unlink(file.path);
    }
}

void removeGuardedFilesAndEnd(int signal)
{
    removeGuardedFiles();
    // Ended as the signal ends a program, once this handler returns.
    struct sigaction fallBack = {};
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    ::sigaction(signal, &fallBack, nullptr);
    ::raise(signal);
}

}  // namespace

RemovedOnEnd::RemovedOnEnd(QFileDevice &file)
{
    // A file made unnamed (O_TMPFILE) goes with the program by itself.
    const int fd = file.handle();
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink == 0)
        return;
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
    if (length <= 0 || path[0] != '/')
        return;
    path[length] = '\0';
    const std::lock_guard lock(guardedFilesTaken);
    int slot = 0;
    while (slot < int(guardedFiles.size()) && guardedFiles[size_t(slot)].armed)
        ++slot;
    if (slot == int(guardedFiles.size()))
        return;
    GuardedFile &guarded = guardedFiles[size_t(slot)];
    std::memcpy(guarded.path, path, size_t(length) + 1);
    if (guardedCount++ == 0) {
        struct sigaction remove = {};
        remove.sa_handler = removeGuardedFilesAndEnd;
        remove.sa_flags = SA_RESTART;
        sigfillset(&remove.sa_mask);
        for (size_t i = 0; i < kEndRequests.size(); ++i) {
            // Only where the signal would end the program as it is: one
            // that is ignored (nohup) or handled otherwise stays so.
            struct sigaction &old = beforeGuarding[i];
            guarding[i] = ::sigaction(kEndRequests[i], nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO)
                && old.sa_handler == SIG_DFL && ::sigaction(kEndRequests[i], &remove, nullptr) == 0;
        }
    }
    guarded.armed = true;
    m_slot = slot;
}

RemovedOnEnd::~RemovedOnEnd()
{
    if (m_slot < 0)
        return;
    const std::lock_guard lock(guardedFilesTaken);
    guardedFiles[size_t(m_slot)].armed = false;
    if (--guardedCount == 0) {
        for (size_t i = 0; i < kEndRequests.size(); ++i) {
            if (guarding[i])
                ::sigaction(kEndRequests[i], &beforeGuarding[i], nullptr);
        }
    }
}

void removeGuardedFilesNow()
{
    removeGuardedFiles();
}

bool reserve(QFileDevice &file, qint64 size, QString &error)
{
    if (size <= 0)
        return true;
    // posix_fallocate returns the error instead of setting errno.
    const int failed = ::posix_fallocate(file.handle(), 0, off_t(size));
    if (failed != 0)
        error = qt_error_string(failed);
    return failed == 0;
}

void writeBehind(QFileDevice &file, qint64 done, qint64 from, qint64 to)
{
#if defined(SYNC_FILE_RANGE_WRITE)
    const int fd = file.handle();
    if (from > done) {
        ::sync_file_range(fd, done, from - done,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        ::posix_fadvise(fd, done, from - done, POSIX_FADV_DONTNEED);
    }
    ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    // Only Linux can be told which bytes to write when.
    Q_UNUSED(file);
    Q_UNUSED(done);
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

QString diskFullReason()
{
    return qt_error_string(ENOSPC);
}

bool sync(QFileDevice &file, QString &error)
{
    if (::fdatasync(file.handle()) == 0)
        return true;
    error = qt_error_string(errno);
    return false;
}

void takeOverOwnerAndMode(QFileDevice &replacement, const Status &replaced)
{
    if (replaced.kind != Kind::Regular)
        return;
    // Only root may give a file away: anyone else stays its owner, and at
    // most its group follows. The mode comes after, as a change of owner
    // clears the set-user-ID bits.
    const int fd = replacement.handle();
    [[maybe_unused]] const bool owned =
        ::fchown(fd, replaced.owner, replaced.group) == 0 || ::fchown(fd, uid_t(-1), replaced.group) == 0;
    ::fchmod(fd, replaced.mode);
}

bool canCreateFilesIn(const QString &folder)
{
    return QFileInfo(folder).isWritable();
}

QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString userDataFolder(const QString &program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + program;
}

namespace {

// The files mapped at a time: a list and the older edition it is compared
// with, and room to spare.
struct MappedRange
{
    std::atomic<quintptr> begin = 0;  // 0: a free slot
    std::atomic<quintptr> size = 0;
    std::atomic<bool> cut = false;
};
std::array<MappedRange, 8> mappedRanges;
std::mutex mappedRangesTaken;
quintptr pageSize = 0;

// A file truncated under its mapping makes reading its pages past the new
// end raise SIGBUS, which would end the program. Instead, the rest of the
// mapping becomes pages of zeros, the read goes on and finds NULs, and the
// range is marked cut, so that what is made of it is refused.
void onBusError(int, siginfo_t *info, void *)
{
    const auto at = quintptr(info->si_addr);
    for (MappedRange &range : mappedRanges) {
        const quintptr begin = range.begin.load();
        const quintptr size = range.size.load();
        if (begin == 0 || at < begin || at - begin >= size)
            continue;
        const quintptr from = (at - begin) / pageSize * pageSize;
        // The mapping's own address, offset to the page: no pointer made of
        // an integer.
        char *const page = static_cast<char *>(info->si_addr) - (at - begin - from);
        ::mmap(page, size_t(size - from), PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        range.cut = true;
        return;
    }
    // Not one of ours: the error takes its course.
    ::signal(SIGBUS, SIG_DFL);
}

bool catchBusErrors()
{
    static const bool installed = [] {
        pageSize = quintptr(::sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return pageSize > 0 && ::sigaction(SIGBUS, &action, nullptr) == 0;
    }();
    return installed;
}

}  // namespace

Mapping map(QFileDevice &file, qsizetype size)
{
    if (size <= 0 || !catchBusErrors())
        return {};
    const std::lock_guard lock(mappedRangesTaken);
    int slot = 0;
    while (slot < int(mappedRanges.size()) && mappedRanges[size_t(slot)].begin != 0)
        ++slot;
    if (slot == int(mappedRanges.size()))
        return {};
    // A hole of a sparse file reads as NULs, the first of which ends the
    // text: it is mapped up to that one, and no page of the hole past it
    // (gigabytes perhaps) becomes memory, cleared for nothing, nor a file in
    // memory (tmpfs) full for good. The file's position stays as it was.
    const int fd = file.handle();
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    if (position >= 0)
        ::lseek(fd, position, SEEK_SET);
    if (hole >= 0 && hole < off_t(size))
        size = qsizetype(hole) + 1;
    // All pages at once: one call instead of a fault every few pages.
    void *const data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return {};
    MappedRange &range = mappedRanges[size_t(slot)];
    range.cut = false;
    range.size = quintptr(size);
    range.begin = quintptr(data);
    return {static_cast<const char *>(data), size, slot};
}

void unmap(const Mapping &mapping)
{
    if (!mapping.data)
        return;
    const std::lock_guard lock(mappedRangesTaken);
    mappedRanges[size_t(mapping.slot)].begin = 0;
    ::munmap(const_cast<char *>(mapping.data), size_t(mapping.size));
}

bool cutShort(const Mapping &mapping)
{
    return mapping.data && mappedRanges[size_t(mapping.slot)].cut;
}

}  // namespace FileSystem
