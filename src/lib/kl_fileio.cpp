#include "kl_fileio.h"

#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    TextFileDecoder decoder;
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
    writeFileAtomically(path, [&](QFileDevice &file) {
        file.write(data);
        return true;
    });
}

bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write)
{
    QSaveFile file(path);
    const auto fail = [&] {
        return KvError(QCoreApplication::translate("kl_fileio", "Datei \"%1\" kann nicht erstellt werden. %2")
                           .arg(displayPath(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    // Unless committed, the temporary file goes with the QSaveFile.
    if (!write(file))
        return false;
    // Flushed here, not by commit(): Qt 6.4 ignores a failed flush there and
    // puts the truncated file in place of the old one (a full disk would
    // leave an empty file where the user's list or settings were). A failed
    // write of a piece makes commit() fail.
    if (file.error() != QFileDevice::NoError || !file.flush() || !file.commit())
        throw fail();
    return true;
}
