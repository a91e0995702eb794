#pragma once

// A folder where writing fails as on a full disk, for the tests of every way
// the program writes files.

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/resource.h>

namespace kvtest {

// A folder where writing fails as on a full disk, in one of two ways. A real
// file system of 64 KiB that is filled up: that needs the right to mount, so
// where the mount is refused the second way stands in. Or a file size limit
// of zero for this process and the programs it starts: every write that
// would make a file longer then fails (EFBIG), as on a full disk (ENOSPC).
class FullDisk
{
public:
    enum Kind { FullFileSystem, SizeLimit };

    FullDisk(const QString &folder, Kind kind) : m_folder(folder), m_kind(kind)
    {
        QDir().mkpath(folder);
        if (m_kind == FullFileSystem && ::mount("tmpfs", qPrintable(folder), "tmpfs", 0, "size=64k") != 0) {
            qInfo("no tmpfs (%s): a file size limit stands in for the full disk", std::strerror(errno));
            m_kind = SizeLimit;
        }
        m_mounted = m_kind == FullFileSystem;
    }
    ~FullDisk()
    {
        release();
        if (m_mounted)
            ::umount2(qPrintable(m_folder), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // From now until release(), writes into the folder fail: at once, or
    // once a file has taken room bytes (a disk that fills up part-way, where
    // a write stops short before the next one fails). Room is counted in
    // pages of 4 KiB on the file system.
    void fill(qint64 room = 0)
    {
        if (m_kind == FullFileSystem) {
            QFile filler(QDir(m_folder).filePath(fillerName()));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                qFatal("cannot fill the disk");
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {}
            if (room > 0 && !filler.resize(std::max<qint64>(filler.size() - room, 0)))
                qFatal("cannot make room on the disk");
            return;
        }
        // Beyond the limit the kernel sends SIGXFSZ, which would end the
        // process; ignored, the write fails instead. Programs started from
        // here inherit both.
        ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        const rlimit limit{rlim_t(room), m_oldLimit.rlim_max};
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_limited = true;
    }

    void release()
    {
        if (!m_limited)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
        m_limited = false;
    }

    // The reason given for a failed write: Qt words a full disk itself,
    // the rarer EFBIG comes from the system in its locale.
    QString reason() const
    {
        return m_kind == FullFileSystem ? QStringLiteral("Kein freier Speicherplatz auf dem Gerät vorhanden")
                                        : QString::fromLocal8Bit(std::strerror(EFBIG));
    }

    // The files of the folder that fill() did not put there.
    QStringList files() const
    {
        QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(fillerName());
        return names;
    }

private:
    static QString fillerName() { return QStringLiteral("fueller"); }

    QString m_folder;
    Kind m_kind;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

}  // namespace kvtest

Q_DECLARE_METATYPE(kvtest::FullDisk::Kind)
