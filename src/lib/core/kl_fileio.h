#pragma once

#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFileDevice;
class QSaveFile;

// A path as the messages name it: absolute, with the platform's separators.
QString displayPath(const QString &path);

// Reads a whole text file and decodes it by its byte-order mark (see
// decodeTextFile). Throws KvError "Datei %s kann nicht geöffnet werden. %s"
// when the file cannot be opened or read, and "Die Datei ist zu groß …" when
// it has kMaxTextFileBytes or more.
constexpr qint64 kMaxTextFileBytes = qint64(1) << 32;
LoadedText readTextFile(const QString &path);

// Replaces the file's content atomically: on any failure the old file stays
// as it was and KvError "Datei "%s" kann nicht erstellt werden. %s" is thrown.
// The new file keeps the owner and mode of the old one; a link to a file
// stays a link and the file it names is replaced. Where only the file, not
// its folder, can be written, it is written in place. A pipe, terminal or
// device (/dev/null, /dev/stdout) is written into, never replaced; any other
// kind of target is refused.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The same for a file written piece by piece: write gets the file and
// returns false to give up (the user cancelled), which leaves no file behind
// and the old one as it was; then the result is false. A failed write shows
// in the file's error() at once, so that write can end early.
bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write);

// The same for a file written block by block as it is made, by the same
// rules for the target: nothing is replaced before commit(), and a writer
// destroyed uncommitted (a failure on the way) leaves the old file as it was.
// The constructor, write() and commit() throw KvError "Datei "%s" kann nicht
// erstellt werden. %s".
class AtomicFileWriter : public ByteSink
{
public:
    explicit AtomicFileWriter(const QString &path);
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    void write(QByteArrayView bytes) override;
    void commit();
    // The file written, for writers that need a device (a failed write on it
    // makes commit() fail).
    QFileDevice &device() { return *m_file; }

private:
    [[noreturn]] void fail();

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    QSaveFile *m_replacement = nullptr;  // m_file unless a stream is written into
};
