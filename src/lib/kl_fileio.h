#pragma once

#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>

// Reads a whole text file and decodes it by its byte-order mark (see
// decodeTextFile). Throws KvError "Datei %s kann nicht geöffnet werden. %s"
// when the file cannot be opened or read, and "Die Datei ist zu groß …" when
// it has kMaxTextFileBytes or more.
constexpr qint64 kMaxTextFileBytes = qint64(1) << 32;
LoadedText readTextFile(const QString &path);

// Replaces the file's content atomically: on any failure the old file stays
// as it was and KvError "Datei "%s" kann nicht erstellt werden. %s" is thrown.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The same for a file written piece by piece: write gets the file and
// returns false to give up (the user cancelled), which leaves no file behind
// and the old one as it was; then the result is false. A failed write shows
// in the file's error() at once, so that write can end early.
bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write);

// The same for a file written block by block as it is made: nothing is
// replaced before commit(), and a writer destroyed uncommitted (a failure on
// the way) leaves the old file as it was. The constructor, write() and
// commit() throw KvError "Datei "%s" kann nicht erstellt werden. %s".
class AtomicFileWriter : public ByteSink
{
public:
    explicit AtomicFileWriter(const QString &path);
    void write(QByteArrayView bytes) override;
    void commit();
    // The temporary file, for writers that need a device (a failed write on
    // it makes commit() fail).
    QFileDevice &device() { return m_file; }

private:
    [[noreturn]] void fail();

    QSaveFile m_file;
};
