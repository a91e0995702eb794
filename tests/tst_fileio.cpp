#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_translations.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        qFatal("no such file: %s", qPrintable(path));
    return status;
}

}  // namespace

// Where the atomic writer puts its bytes: a regular file is replaced as a
// whole, anything else is never replaced by one.
class TestFileIo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reasons Qt gives in German, as in the program.
    void initTestCase() { installQtGermanTranslations(); }
    void keepsOwnerAndMode_data();
    void keepsOwnerAndMode();
    void keepsLinkToTheFile();
    void writesIntoPipe();
    void readsRegularFilesOnly_data();
    void readsRegularFilesOnly();
    void refusesOtherTargets_data();
    void refusesOtherTargets();
    void writesInPlaceWholeOrNotAtAll_data();
    void writesInPlaceWholeOrNotAtAll();

private:
    QTemporaryDir m_dir;
};

void TestFileIo::keepsOwnerAndMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addRow("private") << 0600 << false;
    QTest::addRow("group may write") << 0664 << false;
    QTest::addRow("read-only") << 0444 << false;
    QTest::addRow("another user's") << 0644 << true;
}

void TestFileIo::keepsOwnerAndMode()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    const bool root = ::geteuid() == 0;
    const QString path = kvtest::writeFile(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag())), "alt\r\n");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    // Only root can hand a file to another user, and only root can replace a
    // read-only file; anyone else is refused and keeps the old file.
    if (otherOwner && root)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    const struct stat before = statusOf(path);
    const bool replaceable = root || (mode & 0200);

    try {
        writeFileAtomically(path, "neu\r\n");
        QVERIFY(replaceable);
    } catch (const KvError &e) {
        QVERIFY2(!replaceable, qPrintable(e.message()));
    }
    const struct stat after = statusOf(path);
    QCOMPARE(kvtest::readFile(path), replaceable ? "neu\r\n"_ba : "alt\r\n"_ba);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void TestFileIo::keepsLinkToTheFile()
{
    const QString target = kvtest::writeFile(m_dir.filePath(u"ziel.csv"_s), "alt\r\n");
    const QString link = m_dir.filePath(u"verweis.csv"_s);
    QVERIFY(QFile::link(target, link));
    writeFileAtomically(link, "neu\r\n");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(kvtest::readFile(target), "neu\r\n"_ba);
}

// A named pipe gets the bytes and stays a pipe; one that nobody reads is
// refused at once rather than waited for.
void TestFileIo::writesIntoPipe()
{
    const QString fifo = m_dir.filePath(u"rohr"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        writeFileAtomically(fifo, "ins Leere\r\n");
        QFAIL("written into a pipe without reader");
    } catch (const KvError &e) {
        QCOMPARE(e.message(),
                 u"Datei \"%1\" kann nicht erstellt werden. Kein Programm liest aus der Pipe."_s.arg(fifo));
    }

    // The reader is there before the writer comes; the few bytes wait in
    // the pipe until it reads them.
    QFile in(fifo);
    const int reading = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reading >= 0 && ::fcntl(reading, F_SETFL, 0) == 0);
    QVERIFY(in.open(reading, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    try {
        writeFileAtomically(fifo, "durch das Rohr\r\n");
    } catch (const KvError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(in.readAll(), "durch das Rohr\r\n"_ba);
    QVERIFY(S_ISFIFO(statusOf(fifo).st_mode));
}

// Only a regular file is read: a pipe would wait for a writer and then give
// bytes without end, as a device like /dev/zero does at once. The reason
// says what the file is.
void TestFileIo::readsRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notRegular = u"Das ist keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket."_s;
    QTest::addRow("pipe without writer") << u"pipe"_s << notRegular;
    QTest::addRow("endless device") << u"/dev/zero"_s << notRegular;
    QTest::addRow("link to a device") << u"link"_s << notRegular;
    QTest::addRow("folder") << u"folder"_s << u"Das ist ein Ordner."_s;
}

void TestFileIo::readsRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = kind.startsWith(u'/') ? kind : m_dir.filePath(kind);
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"link")
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    try {
        readTextFile(path);
        QFAIL("read");
    } catch (const KvError &e) {
        QCOMPARE(e.message(), u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(path, reason));
    }
}

void TestFileIo::refusesOtherTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("socket") << u"socket"_s;
    QTest::addRow("folder") << u"folder"_s;
}

void TestFileIo::refusesOtherTargets()
{
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(kind);
    int listener = -1;
    if (kind == u"socket") {
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    const mode_t type = statusOf(path).st_mode & S_IFMT;
    try {
        writeFileAtomically(path, "neu\r\n");
        QFAIL("written");
    } catch (const KvError &e) {
        QVERIFY2(e.message().startsWith(u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(path)),
                 qPrintable(e.message()));
    }
    QCOMPARE(statusOf(path).st_mode & S_IFMT, type);
    if (listener >= 0)
        ::close(listener);
}

// A writable file in a folder that takes no new file is written in place.
// Its bytes change only once all the new ones are there: a write that
// fails on the way (the disk filled up all the same) or is cancelled leaves
// the old ones, and the file keeps its place, owner and mode.
void TestFileIo::writesInPlaceWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("newSize");
    QTest::addRow("shorter") << u"written"_s << 5;
    QTest::addRow("longer, in several pieces") << u"written"_s << 3'000'000;
    QTest::addRow("disk full at once") << u"disk full"_s << 100'000;
    QTest::addRow("disk full after the first piece") << u"disk full"_s << 3'000'000;
    QTest::addRow("cancelled") << u"cancelled"_s << 100'000;
}

void TestFileIo::writesInPlaceWholeOrNotAtAll()
{
    QFETCH(QString, ending);
    QFETCH(int, newSize);
    // Root may write into any folder: the check runs as an unprivileged user.
    QString output;
    const QByteArray test = "writesInPlaceWholeOrNotAtAll:"_ba + QTest::currentDataTag();
    if (const int code = kvtest::rerunUnprivileged(test.constData(), &output); code >= 0) {
        QVERIFY2(code == 0, qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dosen.csv"_s);
    const QByteArray old = QByteArray("alter Inhalt, bleibt\r\n").repeated(600);
    kvtest::writeFile(path, old);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto restore = qScopeGuard([&] {
        setInPlaceWriteLimit(-1);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const struct stat before = statusOf(path);
    // Less than the old file: the old bytes are partly overwritten already.
    if (ending == u"disk full")
        setInPlaceWriteLimit(old.size() / 2);

    const QByteArray data(newSize, 'n');
    QString error;
    bool written = false;
    try {
        written = writeFileAtomically(path, [&](QFileDevice &file) {
            // In pieces, as the writers of large files do.
            for (qsizetype at = 0; at < data.size(); at += 65536)
                file.write(data.mid(at, 65536));
            return ending != u"cancelled";
        });
    } catch (const KvError &e) {
        error = e.message();
    }
    QCOMPARE(written, ending == u"written");
    QCOMPARE(
        error,
        ending == u"disk full"
            ? u"Datei \"%1\" kann nicht erstellt werden. Kein freier Speicherplatz auf dem Gerät vorhanden"_s.arg(path)
            : QString());
    QCOMPARE(kvtest::readFile(path), written ? data : old);
    const struct stat after = statusOf(path);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"dosen.csv"_s});
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
