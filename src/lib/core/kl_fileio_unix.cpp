#include "kl_fileio_platform.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace FileSystem
