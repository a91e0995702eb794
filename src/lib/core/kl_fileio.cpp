#include "kl_fileio.h"

#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

LoadedText readTextFile(const QString &path)
{
    // Read in pieces: a list of a million cans is about 190 MB of bytes and
    // twice that as text, and the bytes need not all be held at once.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    QFile file(path);
    const auto fail = [&] {
        return KvError(QCoreApplication::translate("kl_fileio", "Datei %1 kann nicht geöffnet werden. %2")
                           .arg(displayPath(path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw fail();
    // Lines are found by their offsets in 32 bits (see CanList), and no list
    // comes near that; a file past it is refused before anything is read.
    if (file.size() >= kMaxTextFileBytes)
        throw KvError(QCoreApplication::translate("kl_fileio", "Die Datei ist zu groß, um geöffnet zu werden: %1")
                          .arg(displayPath(path)));
    TextFileDecoder decoder(file.size());
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qsizetype held = 0;  // bytes at the start of buffer that wait for the rest of their line
    for (;;) {
        if (held == buffer.size())  // a line longer than the buffer
            buffer.resize(2 * buffer.size());
        const qint64 got = file.read(buffer.data() + held, buffer.size() - held);
        if (got < 0)
            throw fail();
        held += got;
        const bool last = got == 0;
        const qsizetype used = decoder.decode(QByteArrayView(buffer.data(), held), last);
        if (last || decoder.ended())
            break;
        held -= used;
        std::memmove(buffer.data(), buffer.data() + used, size_t(held));
    }
    return decoder.take();
}

namespace {

KvError cannotCreate(const QString &path, const QString &reason)
{
    return KvError(QCoreApplication::translate("kl_fileio", "Datei \"%1\" kann nicht erstellt werden. %2")
                       .arg(displayPath(path), reason));
}

// What an existing path names, its links followed.
enum class Target { Missing, Regular, Stream, Other };

struct TargetInfo
{
    Target kind = Target::Missing;
#ifdef Q_OS_UNIX
    struct stat status = {};
#endif
};

TargetInfo targetInfo(const QString &path)
{
    TargetInfo info;
#ifdef Q_OS_UNIX
    if (::stat(QFile::encodeName(path).constData(), &info.status) != 0)
        return info;
    if (S_ISREG(info.status.st_mode))
        info.kind = Target::Regular;
    else if (S_ISFIFO(info.status.st_mode) || S_ISCHR(info.status.st_mode))
        info.kind = Target::Stream;
    else
        info.kind = Target::Other;
#else
    if (QFileInfo::exists(path))
        info.kind = QFileInfo(path).isFile() ? Target::Regular : Target::Other;
#endif
    return info;
}

// The replacement takes over the owner and mode of the file it replaces, as
// a file written in place would keep them.
void keepOwnerAndMode([[maybe_unused]] QSaveFile &file, [[maybe_unused]] const TargetInfo &replaced)
{
#ifdef Q_OS_UNIX
    if (replaced.kind != Target::Regular)
        return;
    // Only root may give a file away: anyone else stays its owner, and at
    // most its group follows. The mode comes after, as a change of owner
    // clears the set-user-ID bits.
    const int fd = file.handle();
    [[maybe_unused]] const bool owned = ::fchown(fd, replaced.status.st_uid, replaced.status.st_gid) == 0
        || ::fchown(fd, uid_t(-1), replaced.status.st_gid) == 0;
    ::fchmod(fd, replaced.status.st_mode & 07777);
#endif
}

}  // namespace

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    AtomicFileWriter file(path);
    file.write(data);
    file.commit();
}

bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write)
{
    AtomicFileWriter file(path);
    // Unless committed, the temporary file goes with the writer.
    if (!write(file.device()))
        return false;
    file.commit();
    return true;
}

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_path(path)
{
    const TargetInfo target = targetInfo(path);
    switch (target.kind) {
    case Target::Stream:
        // A pipe, a terminal or a device like /dev/null: written into as it
        // is, never replaced by a regular file.
        m_file = std::make_unique<QFile>(path);
        break;
    case Target::Other:
        throw cannotCreate(path, QCoreApplication::translate("kl_fileio", "Das Ziel ist keine gewöhnliche Datei."));
    case Target::Missing:
    case Target::Regular: {
        auto file = std::make_unique<QSaveFile>(path);
        // A writable file in a folder that is not (a shared folder) can be
        // written only in place, without the safety of the replacement: there
        // a failed or cancelled write leaves the file as far as it got.
        file->setDirectWriteFallback(true);
        m_replacement = file.get();
        m_file = std::move(file);
        break;
    }
    }
    if (!m_file->open(QIODevice::WriteOnly))
        fail();
    if (m_replacement)
        keepOwnerAndMode(*m_replacement, target);
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::write(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && m_file->write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFileWriter::commit()
{
    // Flushed here, not by commit(): Qt 6.4 ignores a failed flush there and
    // puts the truncated file in place of the old one (a full disk would
    // leave an empty file where the user's list or settings were). A failed
    // write of a piece makes commit() fail.
    if (m_file->error() != QFileDevice::NoError || !m_file->flush() || (m_replacement && !m_replacement->commit()))
        fail();
}

void AtomicFileWriter::fail()
{
    throw cannotCreate(m_path, m_file->errorString());
}
