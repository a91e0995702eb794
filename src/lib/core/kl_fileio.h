#pragma once

#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QFileDevice;
class QSaveFile;

namespace FileSystem {
class RemovedOnEnd;
}

// A path as the messages name it: absolute, with the platform's separators.
QString displayPath(const QString &path);

// Whether anything is at the path: a file, a folder, a pipe or a device
// (also NUL and CON of Windows, which QFileInfo sees nowhere).
bool pathExists(const QString &path);

// Reads a whole text file and decodes it by its byte-order mark (see
// decodeTextFile). Only a regular file is read, and opening never waits: a
// pipe, a device or a folder gives KvError "Datei %s kann nicht geöffnet
// werden. %s" with the reason, as does a file that cannot be opened or read;
// one of kMaxTextFileBytes or more gives "Die Datei ist zu groß …".
constexpr qint64 kMaxTextFileBytes = qint64(1) << 32;
LoadedText readTextFile(const QString &path);

// How readTextFile keeps a file in the 8-bit code page. Copy: its lines in
// memory of their own. Map, for a program that is done with a file soon
// after reading it (the converter): the file's bytes where the system holds
// them anyway (ListLines::fileBytes), which spares clearing and filling as
// much fresh memory; what is made of them is to be used only once
// ListLines::checkSourceUnchanged() has found the file unchanged. Where the
// platform cannot map a file safely, it is copied all the same. The window
// copies: a list stays open there for hours.
enum class FileReading { Copy, Map };
void setFileReading(FileReading reading);

// The descriptor of this program that the path names (/dev/stdout,
// /dev/fd/3, /proc/self/fd/1, also through a link), which a file is written
// through as it is made; -1 where it names none.
int ownDescriptorNamed(const QString &path);

// Replaces the file's content atomically: on any failure the old file stays
// as it was and KvError "Datei "%s" kann nicht erstellt werden. %s" is thrown.
// The new file keeps the owner and mode of the old one; a link to a file
// stays a link and the file it names is replaced. Where only the file, not
// its folder, can be written, it is written in place once all its bytes are
// made: its room on the disk is reserved first, should the write fail all
// the same its old bytes are put back, and a request to end the program
// (Ctrl+C, SIGTERM, SIGHUP) waits until the file is whole again. A request
// to end while the new bytes are made removes the temporary file they go
// to, as a failure does. A path
// that names one of this program's open descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written through it, as a shell's redirection expects;
// another program's descriptor is refused where it is a file. A pipe,
// terminal or device (/dev/null) is written into, never replaced; a pipe that
// no program reads from is refused at once, as is any other kind of target.
// A disk that fills up part-way is named as the reason.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The same for a file written piece by piece: write gets the file and
// returns false to give up (the user cancelled), which leaves no file behind
// and the old one as it was; then the result is false. A failed write shows
// in the file's error() at once, so that write can end early.
bool writeFileAtomically(const QString &path, const std::function<bool(QFileDevice &)> &write);

// For tests: a file written in place takes no more than this many bytes,
// and the next write fails as on a full disk (negative: no limit).
void setInPlaceWriteLimit(qint64 bytes);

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
    bool openInPlace();
    void commitInPlace();
    bool copyInPlace(qint64 size, QString &error);
    [[noreturn]] void fail();

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    QSaveFile *m_replacement = nullptr;  // m_file where the file is replaced
    // The file written in place; m_file then collects its new bytes.
    std::unique_ptr<QFile> m_inPlace;
    // Of the temporary file m_file, and gone before it.
    std::unique_ptr<FileSystem::RemovedOnEnd> m_removedOnEnd;
    // Of a replacement, for FileSystem::writeBehind: the bytes written, those
    // handed to the disk, and those on it.
    qint64 m_written = 0;
    qint64 m_handedOver = 0;
    qint64 m_onDisk = 0;
};
