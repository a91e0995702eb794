#include "kl_fileio.h"

#include "kl_error.h"

#include "kl_fileio_platform.h"
#include "kl_pausepoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

bool pathExists(const QString &path)
{
    return FileSystem::status(path).kind != FileSystem::Kind::Missing;
}

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("kl_fileio", text);
}

KvError cannotOpen(const QString &path, const QString &reason)
{
    return KvError(tr("Datei %1 kann nicht geöffnet werden. %2").arg(displayPath(path), reason));
}

KvError tooLarge(const QString &path)
{
    return KvError(tr("Die Datei ist zu groß, um geöffnet zu werden: %1").arg(displayPath(path)));
}

KvError cannotCreate(const QString &path, const QString &reason)
{
    return KvError(tr("Datei \"%1\" kann nicht erstellt werden. %2").arg(displayPath(path), reason));
}

QString notRegularFileReason(FileSystem::Kind kind)
{
    return kind == FileSystem::Kind::Folder ? tr("Das ist ein Ordner.")
                                            : tr("Das ist keine gewöhnliche Datei, sondern eine Pipe, ein Gerät "
                                                 "oder ein Socket.");
}

// Writes all the bytes. A write the disk took only part of is tried again
// for the rest: only then does the system say why (a full disk), where Qt
// would give an unknown error.
bool writeAll(QFileDevice &file, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// Set by tests: where a write in place stops as on a disk that filled up.
qint64 inPlaceWriteLimit = -1;

FileReading fileReading = FileReading::Copy;

// A list file's bytes mapped into memory, the file kept open to tell
// whether it changed meanwhile.
class MappedFile : public LinesSource
{
public:
    // stamp: the file's, taken before its bytes were.
    MappedFile(QString path, std::unique_ptr<QFile> file, const FileSystem::Mapping &mapping,
               const FileSystem::Stamp &stamp)
        : m_path(std::move(path)), m_file(std::move(file)), m_mapping(mapping), m_stamp(stamp)
    {
    }
    ~MappedFile() override { FileSystem::unmap(m_mapping); }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    QByteArrayView bytes() const { return {m_mapping.data, m_mapping.size}; }

    void checkUnchanged() const override
    {
        if (FileSystem::cutShort(m_mapping) || FileSystem::stamp(*m_file) != m_stamp)
            throw KvError(tr("Die Datei %1 wurde geändert, während sie gelesen wurde. Bitte noch einmal versuchen.")
                              .arg(displayPath(m_path)));
    }

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    FileSystem::Mapping m_mapping;
    FileSystem::Stamp m_stamp;
};

// The file's text in the 8-bit code page as its mapped bytes, or nothing
// where it has a byte-order mark (its lines are decoded) or cannot be
// mapped.
std::optional<LoadedText> mapAnsiFile(const QString &path, std::unique_ptr<QFile> &file)
{
    if (encodingByMark(file->peek(3)).encoding != TextEncoding::Ansi)
        return std::nullopt;
    // Before the size and the bytes are taken: a change while they are, or
    // between the two, then shows as well as one after.
    const FileSystem::Stamp stamp = FileSystem::stamp(*file);
    const FileSystem::Mapping mapping = FileSystem::map(*file, file->size());
    if (!mapping.data)
        return std::nullopt;
    pausePoint("mapped");
    auto mapped = std::make_shared<MappedFile>(path, std::move(file), mapping, stamp);
    const QByteArrayView bytes = mapped->bytes();
    return fileBytesText(std::move(mapped), bytes);
}

}  // namespace

void setFileReading(FileReading reading)
{
    fileReading = reading;
}

LoadedText readTextFile(const QString &path)
{
    // Read in pieces: a list of a million cans is about 190 MB of bytes and
    // twice that as text, and the bytes need not all be held at once.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    auto opening = std::make_unique<QFile>(path);
    // Only a regular file: a pipe would wait for its writer and then give
    // bytes without end, a device as well.
    const FileSystem::Opened opened = FileSystem::openRegularFile(*opening);
    if (!opened.ok)
        throw cannotOpen(path, opened.error.isEmpty() ? notRegularFileReason(opened.kind) : opened.error);
    // Lines are found by their offsets in 32 bits (see CanList), and no list
    // comes near that; a file past it is refused before anything is read,
    // one that grows past it while it is read when it gets there.
    if (opening->size() >= kMaxTextFileBytes)
        throw tooLarge(path);
    if (fileReading == FileReading::Map) {
        if (std::optional<LoadedText> mapped = mapAnsiFile(path, opening))
            return std::move(*mapped);
    }
    QFile &file = *opening;
    TextFileDecoder decoder(file.size());
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qsizetype held = 0;  // bytes at the start of buffer that wait for the rest of their line
    qint64 total = 0;
    for (;;) {
        if (held == buffer.size())  // a line longer than the buffer
            buffer.resize(2 * buffer.size());
        const qint64 got = file.read(buffer.data() + held, buffer.size() - held);
        if (got < 0)
            throw cannotOpen(path, file.errorString());
        total += got;
        if (total >= kMaxTextFileBytes)
            throw tooLarge(path);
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

void setInPlaceWriteLimit(qint64 bytes)
{
    inPlaceWriteLimit = bytes;
}

int ownDescriptorNamed(const QString &path)
{
    return FileSystem::descriptorNamed(path).own;
}

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_path(path)
{
    const FileSystem::Descriptor descriptor = FileSystem::descriptorNamed(path);
    const FileSystem::Status target = FileSystem::status(path);
    if (descriptor.own >= 0) {
        // Not the file it leads to, which a replacement would take from
        // the shell's redirection (an append, a block of commands).
        auto stream = std::make_unique<QFile>();
        const FileSystem::Opened opened = FileSystem::openDescriptor(*stream, descriptor.own);
        if (!opened.ok)
            throw cannotCreate(path, opened.error);
        m_file = std::move(stream);
        return;
    }
    if (descriptor.named && target.kind != FileSystem::Kind::Stream)
        throw cannotCreate(path, tr("Das Ziel ist kein offener Dateideskriptor dieses Programms."));
    switch (target.kind) {
    case FileSystem::Kind::Stream: {
        // A pipe, a terminal or a device like /dev/null: written into as it
        // is, never replaced by a regular file.
        auto stream = std::make_unique<QFile>(path);
        const FileSystem::Opened opened = FileSystem::openStream(*stream);
        if (!opened.ok)
            throw cannotCreate(path,
                               opened.noReader              ? tr("Kein Programm liest aus der Pipe.")
                                   : opened.error.isEmpty() ? tr("Das Ziel ist keine gewöhnliche Datei.")
                                                            : opened.error);
        m_file = std::move(stream);
        return;
    }
    case FileSystem::Kind::Folder:
    case FileSystem::Kind::Other:
        throw cannotCreate(path, tr("Das Ziel ist keine gewöhnliche Datei."));
    case FileSystem::Kind::Missing:
    case FileSystem::Kind::Regular:
        break;
    }
    auto replacement = std::make_unique<QSaveFile>(path);
    if (replacement->open(QIODevice::WriteOnly)) {
        FileSystem::takeOverOwnerAndMode(*replacement, target);
        m_replacement = replacement.get();
        m_file = std::move(replacement);
        m_removedOnEnd = std::make_unique<FileSystem::RemovedOnEnd>(*m_file);
        return;
    }
    // A writable file in a folder that takes no new file (a shared folder)
    // can only be written in place.
    if (target.kind != FileSystem::Kind::Regular || !openInPlace())
        throw cannotCreate(path, replacement->errorString());
}

bool AtomicFileWriter::openInPlace()
{
    // Only a folder that takes no new file is got round this way: a file
    // marked read-only stays as it is, also where this user's rights would
    // let it be opened for writing.
    if (!QFileInfo(m_path).isWritable())
        return false;
    // Read as well: the old bytes are kept until the new ones are all there.
    auto target = std::make_unique<QFile>(m_path);
    if (!target->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    // The new bytes wait in a temporary file elsewhere, so that a failure or
    // a cancel on the way never touches the file.
    auto collected = std::make_unique<QTemporaryFile>();
    if (!collected->open())
        throw cannotCreate(m_path, collected->errorString());
    m_inPlace = std::move(target);
    m_file = std::move(collected);
    m_removedOnEnd = std::make_unique<FileSystem::RemovedOnEnd>(*m_file);
    return true;
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::write(QByteArrayView bytes)
{
    if (m_written == 0)
        pausePoint("writing");
    if (!writeAll(*m_file, bytes))
        fail();
    constexpr qint64 kWriteBehind = qint64(32) << 20;
    m_written += bytes.size();
    if (m_replacement && m_written - m_handedOver >= kWriteBehind) {
        if (!m_file->flush())
            fail();
        FileSystem::writeBehind(*m_file, m_onDisk, m_handedOver, m_written);
        m_onDisk = m_handedOver;
        m_handedOver = m_written;
    }
}

void AtomicFileWriter::commit()
{
    // Flushed here, not by commit(): Qt 6.4 ignores a failed flush there and
    // puts the truncated file in place of the old one (a full disk would
    // leave an empty file where the user's list or settings were). A failed
    // write of a piece makes commit() fail.
    if (m_file->error() != QFileDevice::NoError || !m_file->flush())
        fail();
    if (m_inPlace) {
        commitInPlace();
    } else if (m_replacement) {
        // The temporary file becomes the target: a request to end waits
        // until it has, rather than find it half gone.
        const FileSystem::EndRequestsHeld held;
        m_removedOnEnd.reset();
        if (!m_replacement->commit())
            fail();
    }
}

void AtomicFileWriter::commitInPlace()
{
    QFile &target = *m_inPlace;
    const qint64 size = m_file->size();
    const QByteArray old = target.readAll();
    if (target.error() != QFileDevice::NoError)
        throw cannotCreate(m_path, target.errorString());
    // The room first: a full disk then ends the write before a byte of the
    // old file is lost.
    QString error;
    if (!FileSystem::reserve(target, size, error)) {
        target.resize(old.size());
        throw cannotCreate(m_path, error);
    }
    // Ended midway, the program would leave old and new bytes mixed.
    const FileSystem::EndRequestsHeld held;
    if (copyInPlace(size, error))
        return;
    // The new bytes did not all get there all the same (a disk that
    // reserves no room, a failing device): the old ones go back.
    const bool restored = target.seek(0) && writeAll(target, old) && target.resize(old.size()) && target.flush()
        && FileSystem::sync(target, error);
    if (!restored)
        error += u". "_s + tr("Der alte Inhalt der Datei konnte nicht wiederhergestellt werden.");
    throw cannotCreate(m_path, error);
}

bool AtomicFileWriter::copyInPlace(qint64 size, QString &error)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    QFile &target = *m_inPlace;
    if (!m_file->seek(0) || !target.seek(0)) {
        error = target.errorString();
        return false;
    }
    QByteArray piece;
    for (qint64 done = 0; done < size;) {
        piece = m_file->read(std::min(kPiece, size - done));
        if (piece.isEmpty()) {
            error = m_file->errorString();
            return false;
        }
        if (inPlaceWriteLimit >= 0 && done + piece.size() > inPlaceWriteLimit) {
            target.write(piece.first(std::max<qint64>(inPlaceWriteLimit - done, 0)));
            error = FileSystem::diskFullReason();
            return false;
        }
        if (!writeAll(target, piece)) {
            error = target.errorString();
            return false;
        }
        if (done == 0)
            pausePoint("in place");
        done += piece.size();
    }
    if (!target.resize(size) || !target.flush()) {
        error = target.errorString();
        return false;
    }
    return FileSystem::sync(target, error);
}

void AtomicFileWriter::fail()
{
    // A flush the disk took only part of leaves the rest in Qt's buffer and
    // no reason; tried once more, the system gives it. Not for a stream,
    // whose reader may be gone.
    if (m_replacement || m_inPlace)
        m_file->flush();
    throw cannotCreate(m_path, m_file->errorString());
}
