#include "kl_fileio.h"

#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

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

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
}

void AtomicFileWriter::write(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

void AtomicFileWriter::commit()
{
    // Flushed here, not by commit(): Qt 6.4 ignores a failed flush there and
    // puts the truncated file in place of the old one (a full disk would
    // leave an empty file where the user's list or settings were). A failed
    // write of a piece makes commit() fail.
    if (m_file.error() != QFileDevice::NoError || !m_file.flush() || !m_file.commit())
        fail();
}

void AtomicFileWriter::fail()
{
    throw KvError(QCoreApplication::translate("kl_fileio", "Datei \"%1\" kann nicht erstellt werden. %2")
                      .arg(displayPath(m_file.fileName()), m_file.errorString()));
}
