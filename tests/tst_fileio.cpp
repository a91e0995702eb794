#include "kl_error.h"
#include "kl_fileio.h"
#include "kvtest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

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
    void keepsOwnerAndMode_data();
    void keepsOwnerAndMode();
    void keepsLinkToTheFile();
    void writesIntoPipe();
    void refusesOtherTargets_data();
    void refusesOtherTargets();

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

// A named pipe gets the bytes and stays a pipe.
void TestFileIo::writesIntoPipe()
{
    const QString fifo = m_dir.filePath(u"rohr"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    try {
        writeFileAtomically(fifo, "durch das Rohr\r\n");
    } catch (const KvError &e) {
        // The reader waits for a writer to open the pipe.
        QFile(fifo).open(QIODevice::WriteOnly);
        reader.join();
        QFAIL(qPrintable(e.message()));
    }
    reader.join();
    QCOMPARE(received, "durch das Rohr\r\n"_ba);
    QVERIFY(S_ISFIFO(statusOf(fifo).st_mode));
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

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
