#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_inifile.h"
#include "kl_translations.h"
#include "kvfulldisk.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

using kvtest::FullDisk;

namespace {

// Small files wait in Qt's buffer until the commit, large ones are written
// at once: the two fail at different places.
enum class Writer { SmallFile, LargeFile, Settings, Converter };

const QByteArray kOldFile = "alter Inhalt, bleibt\r\n"_ba;
const QByteArray kOldSettings = "[Export]\r\nConverter=/opt/listdb\r\nDestination=/home/ich/dosen.pdb\r\n"
                                "Name=Meine Dosen\r\n\r\n[Download]\r\nURL=http://liste.example/bier.txt\r\n"_ba;

struct Attempt
{
    QString error;  // what the user is told
    int exitCode = 0;
    QByteArray standardOutput;
};

Attempt runConverter(const QStringList &arguments, const QString &standardOutputFile = {})
{
    QProcess process;
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(QStringLiteral(KV_CONVERT), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {u"kvcan-convert did not finish"_s, -1, {}};
    return {QString::fromUtf8(process.readAllStandardError()), process.exitCode(), process.readAllStandardOutput()};
}

}  // namespace

Q_DECLARE_METATYPE(Writer)

// When the disk is full, every way the program writes a file keeps the old
// file as it was, leaves no temporary file behind and says what went wrong.
class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failingWriteKeepsOldFile_data();
    void failingWriteKeepsOldFile();
    void converterReportsFullStandardOutput();
    void writingInPlaceKeepsOldFile_data();
    void writingInPlaceKeepsOldFile();
    void workbookTellsOfAFullTemporaryFolder_data();
    void workbookTellsOfAFullTemporaryFolder();

private:
    QTemporaryDir m_dir;
    QString m_list;
    QString m_largeList;  // its files are larger than the room a disk has left
};

void TestFullDisk::initTestCase()
{
    // As in the program: the reasons Qt words are German.
    installQtGermanTranslations();
    QVERIFY(m_dir.isValid());
    m_list = kvtest::writeFile(m_dir.filePath(u"liste.txt"_s),
                               kvtest::ansiFile(kvtest::listLines({{u"Pils"_s, u"Brauerei"_s}})));
    QList<QStringList> cans;
    for (int can = 0; can < 2000; ++can)
        cans.append({u"Pils %1"_s.arg(can), u"Brauerei"_s, u"Köln"_s});
    m_largeList = kvtest::writeFile(m_dir.filePath(u"lang.txt"_s), kvtest::ansiFile(kvtest::listLines(cans)));
}

void TestFullDisk::failingWriteKeepsOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<FullDisk::Kind>("kind");
    QTest::addColumn<qint64>("room");  // left on the disk: the write stops short
    const std::pair<const char *, Writer> writers[] = {{"small file", Writer::SmallFile},
                                                       {"large file", Writer::LargeFile},
                                                       {"settings", Writer::Settings},
                                                       {"kvcan-convert", Writer::Converter}};
    for (const auto &[name, writer] : writers) {
        QTest::addRow("%s, full file system", name) << writer << FullDisk::FullFileSystem << qint64(0);
        QTest::addRow("%s, file size limit", name) << writer << FullDisk::SizeLimit << qint64(0);
    }
    // Only files larger than the room left reach its end.
    for (const auto &[name, writer] : {writers[1], writers[3]}) {
        QTest::addRow("%s, full file system part-way", name) << writer << FullDisk::FullFileSystem << qint64(8192);
        QTest::addRow("%s, file size limit part-way", name) << writer << FullDisk::SizeLimit << qint64(8192);
    }
}

void TestFullDisk::failingWriteKeepsOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(FullDisk::Kind, kind);
    QFETCH(qint64, room);
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    FullDisk disk(folder, kind);
    const QString path = QDir(folder).filePath(writer == Writer::Settings ? u"kvcan.ini"_s : u"dosen.csv"_s);
    const QByteArray old = writer == Writer::Settings ? kOldSettings : kOldFile;
    kvtest::writeFile(path, old);
    QCOMPARE(kvtest::readFile(path), old);

    disk.fill(room);
    Attempt attempt;
    try {
        switch (writer) {
        case Writer::SmallFile:
            writeFileAtomically(path, "neu\r\n"_ba);
            break;
        case Writer::LargeFile:
            writeFileAtomically(path, QByteArray(100'000, 'x'));
            break;
        case Writer::Settings:
            TIniFile(path).WriteString(u"Export"_s, u"Name"_s, u"Neue Dosen"_s);
            break;
        case Writer::Converter:
            attempt = runConverter({room > 0 ? m_largeList : m_list, u"-f"_s, u"csv-all"_s, u"-o"_s, path});
            break;
        }
    } catch (const KvError &e) {
        attempt.error = e.message();
    }
    disk.release();

    switch (writer) {
    case Writer::SmallFile:
    case Writer::LargeFile:
        QCOMPARE(attempt.error, u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(path, disk.reason()));
        break;
    case Writer::Settings:
        QCOMPARE(attempt.error, u"In %1 kann nicht geschrieben werden"_s.arg(path));
        break;
    case Writer::Converter:
        QCOMPARE(attempt.exitCode, 3);
        QCOMPARE(attempt.error,
                 u"kvcan-convert: Datei \"%1\" kann nicht erstellt werden. %2\n"_s.arg(path, disk.reason()));
        QCOMPARE(attempt.standardOutput, QByteArray());
        break;
    }
    QCOMPARE(kvtest::readFile(path), old);
    QCOMPARE(disk.files(), QStringList{QFileInfo(path).fileName()});
    if (writer == Writer::Settings) {
        // Still whole: every value reads as before.
        const TIniFile ini(path);
        QCOMPARE(ini.ReadString(u"Export"_s, u"Converter"_s, {}), u"/opt/listdb"_s);
        QCOMPARE(ini.ReadString(u"Export"_s, u"Destination"_s, {}), u"/home/ich/dosen.pdb"_s);
        QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"Meine Dosen"_s);
        QCOMPARE(ini.ReadString(u"Download"_s, u"URL"_s, {}), u"http://liste.example/bier.txt"_s);
    }
}

// Standard output on a full device: a failure, not a success with a
// truncated list.
void TestFullDisk::converterReportsFullStandardOutput()
{
    const Attempt attempt = runConverter({m_list}, u"/dev/full"_s);
    QCOMPARE(attempt.exitCode, 3);
    QCOMPARE(attempt.error,
             u"kvcan-convert: Die Standardausgabe kann nicht geschrieben werden. Kein freier Speicherplatz auf dem "
             "Gerät vorhanden\n"_s);
}

// A writable file in a folder that takes no new file is written in place.
// On a full disk it keeps its old bytes, and the message says why.
void TestFullDisk::writingInPlaceKeepsOldFile_data()
{
    QTest::addColumn<FullDisk::Kind>("kind");
    QTest::addRow("full file system") << FullDisk::FullFileSystem;
    QTest::addRow("file size limit") << FullDisk::SizeLimit;
}

void TestFullDisk::writingInPlaceKeepsOldFile()
{
    QFETCH(FullDisk::Kind, kind);
    // Root may write into any folder: the converter runs as user "nobody",
    // which reaches only what all may read.
    const bool root = ::geteuid() == 0;
    QTemporaryDir shared;
    QVERIFY(QFile::setPermissions(
        shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString converter = shared.filePath(u"kvcan-convert"_s);
    QVERIFY(QFile::copy(QStringLiteral(KV_CONVERT), converter));
    // A list whose file needs more room than the old one has: writing over
    // the old bytes alone would not fill the disk.
    QList<QStringList> cans;
    for (int can = 0; can < 200; ++can)
        cans.append({u"Pils %1"_s.arg(can), u"Brauerei"_s});
    const QString list = kvtest::writeFile(shared.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(cans)));
    QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::ReadOther));

    FullDisk disk(shared.filePath(u"platte"_s), kind);
    const QString folder = shared.filePath(u"platte/gesperrt"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(u"dosen.csv"_s);
    const QByteArray old = "alter Inhalt, bleibt\r\n"_ba;
    kvtest::writeFile(path, old);
    if (root)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    disk.fill();
    QProcess process;
    const QStringList arguments{list, u"-f"_s, u"csv-all"_s, u"-o"_s, path};
    if (root)
        process.start(u"setpriv"_s,
                      QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, converter}
                          + arguments);
    else
        process.start(converter, arguments);
    QVERIFY(process.waitForFinished(60000));
    disk.release();

    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             u"kvcan-convert: Datei \"%1\" kann nicht erstellt werden. %2\n"_s.arg(path, disk.reason()));
    QCOMPARE(kvtest::readFile(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"dosen.csv"_s});
}

// The workbook is made in the folder for temporary files before it is
// written: where that folder is full, the message names it and why, and
// the file it was to replace stays.
void TestFullDisk::workbookTellsOfAFullTemporaryFolder_data()
{
    writingInPlaceKeepsOldFile_data();
}

void TestFullDisk::workbookTellsOfAFullTemporaryFolder()
{
    QFETCH(FullDisk::Kind, kind);
    const QString path = kvtest::writeFile(m_dir.filePath(u"dosen.xlsx"_s), kOldFile);
    const QString folder = m_dir.filePath(u"temp-"_s + QString::fromLatin1(QTest::currentDataTag()));
    FullDisk disk(folder, kind);
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
    QList<QStringList> cans;
    for (int can = 0; can < 200; ++can)
        cans.append({u"Pils %1"_s.arg(can), u"Brauerei"_s});
    const CanListDocument document = kvtest::documentOf(cans);

    disk.fill();
    QString error;
    try {
        document.writeFile(FileType::Workbook, path);
    } catch (const KvError &e) {
        error = e.message();
    }
    disk.release();
    QCOMPARE(error,
             u"Die Arbeitsmappe kann im Ordner für temporäre Dateien %1 nicht erstellt werden. %2"_s.arg(
                 folder, disk.reason()));
    QCOMPARE(kvtest::readFile(path), kOldFile);
    QCOMPARE(disk.files(), QStringList());
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
