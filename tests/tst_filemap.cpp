#include "kc_candocument.h"
#include "kl_error.h"
#include "kl_fileio.h"
#include "kvtest.h"
#include "kvwriters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

using namespace Qt::StringLiterals;

// A list file the converter keeps where the system holds its bytes (mapped)
// instead of copying them: the same lines and output as a copy, and a file
// that changes or is cut short meanwhile is found out, never crashes the
// program and never gives output made of the wrong bytes.
class TestFileMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setFileReading(FileReading::Map); }
    void cleanupTestCase() { setFileReading(FileReading::Copy); }
    void readsWhatACopyReads_data();
    void readsWhatACopyReads();
    void findsTheFileChanged_data();
    void findsTheFileChanged();
    void converterKeepsTheOldOutputWhenTheListChanges();
    void converterBlamesTheListCutShort_data();
    void converterBlamesTheListCutShort();
    void sparseListCostsNoMemory();

private:
    QTemporaryDir m_dir;
};

// A list of many cans, so that it spans many pages of memory.
QByteArray largeList()
{
    QList<QStringList> cans;
    for (int i = 0; i < 3000; ++i)
        cans.append({u"Märzen %1"_s.arg(i), u"Brauerei %1"_s.arg(i % 7), u"Köln"_s, u"Deutschland"_s});
    return kvtest::ansiFile(kvtest::listLines(cans));
}

void TestFileMap::readsWhatACopyReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mapped");
    QTest::addRow("list") << largeList() << true;
    QTest::addRow("line ends of every kind, nul") << QByteArray("a\r\nb\nc\rd\0e", 10) << true;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("utf-8 is decoded") << "\xEF\xBB\xBF\xC3\xA4\r\nb"_ba << false;
}

void TestFileMap::readsWhatACopyReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mapped);
    const QString path = kvtest::writeFile(m_dir.filePath(u"liste.txt"_s), bytes);
    const LoadedText read = readTextFile(path);
    const LoadedText copied = decodeTextFile(bytes);
    QCOMPARE(read.lines.isFileBytes(), mapped);
    QCOMPARE(read.lines, copied.lines);
    QCOMPARE(read.nulLine, copied.nulLine);
    QCOMPARE(read.encoding, copied.encoding);
    QCOMPARE(listTextFile(read), listTextFile(copied));
    read.lines.checkSourceUnchanged();
}

void TestFileMap::findsTheFileChanged_data()
{
    QTest::addColumn<qint64>("newSize");
    QTest::addRow("cut short") << qint64(10);
    QTest::addRow("emptied") << qint64(0);
    QTest::addRow("grown") << largeList().size() + 100;
}

void TestFileMap::findsTheFileChanged()
{
    QFETCH(qint64, newSize);
    const QString path = kvtest::writeFile(m_dir.filePath(u"geändert.txt"_s), largeList());
    CanListDocument document;
    QVERIFY(document.loadFile(path));
    QVERIFY(document.text().lines.isFileBytes());
    QVERIFY(QFile::resize(path, newSize));
    // Every line is read again, also where the file no longer has bytes.
    for (const FileType type : {FileType::ListText, FileType::Utf8Csv})
        document.fileBytes(type);
    try {
        document.text().lines.checkSourceUnchanged();
        QFAIL("the change went unnoticed");
    } catch (const KvError &e) {
        QVERIFY2(e.message().contains(u"wurde geändert"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
}

void TestFileMap::converterKeepsTheOldOutputWhenTheListChanges()
{
    // Long enough that the converter is still at work when the test finds
    // the list mapped; it is stopped right then all the same, so that it
    // cannot finish before the list changes.
    QByteArray bytes = largeList();
    bytes = bytes.repeated(30);
    const QString list = kvtest::writeFile(m_dir.filePath(u"wächst.txt"_s), bytes);
    const QString output = kvtest::writeFile(m_dir.filePath(u"alt.csv"_s), "alt"_ba);
    QProcess converter;
    converter.start(kvtest::companionPath(QStringLiteral(KV_CONVERT)), {list, u"-f"_s, u"csv"_s, u"-o"_s, output});
    QVERIFY(converter.waitForStarted());
    const auto pid = pid_t(converter.processId());
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    const QByteArray mappedName = QFile::encodeName(QFileInfo(list).canonicalFilePath());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QVERIFY2(waited.elapsed() < 30000, "the list was never mapped");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const bool mapped = maps.readAll().contains(mappedName);
        maps.close();
        if (mapped)
            break;
        QVERIFY2(!kvtest::processEnded(pid), "the converter ended before it mapped the list");
    }
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QFile grown(list);
    QVERIFY(grown.open(QIODevice::Append));
    QVERIFY(grown.write(bytes.last(bytes.size() / 30)) > 0);
    grown.close();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QVERIFY(converter.waitForFinished(30000));
    const QString errors = QString::fromUtf8(converter.readAllStandardError());
    QVERIFY2(errors.contains(u"wurde geändert, während sie gelesen wurde"_s), qPrintable(errors));
    QCOMPARE(converter.exitCode(), 1);
    QCOMPARE(kvtest::readFile(output), "alt"_ba);
}

void TestFileMap::converterBlamesTheListCutShort_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("when");
    for (const char *format : {"txt", "csv", "listdb", "csv-all", "csv-semicolon"}) {
        // Before its lines are found (the lost pages then read as NULs),
        // after, and while the output is written (the text's bytes written
        // straight from the lost pages make write(2) fail).
        for (const char *when : {"mapped", "read", "writing"})
            QTest::addRow("%s, %s", format, when) << QString::fromLatin1(format) << QString::fromLatin1(when);
    }
}

// A list cut short while the converter reads it is the list's fault, said
// once and alone: no NUL it never had, no failed output.
void TestFileMap::converterBlamesTheListCutShort()
{
    QFETCH(QString, format);
    QFETCH(QString, when);
    const QByteArray bytes = largeList();
    const QString list = kvtest::writeFile(m_dir.filePath(u"gekürzt.txt"_s), bytes);
    const QString output = kvtest::writeFile(m_dir.filePath(u"alt.csv"_s), "alt"_ba);
    QProcess converter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KVCAN_CONVERT_PAUSE"_s, when);
    converter.setProcessEnvironment(environment);
    converter.setReadChannel(QProcess::StandardError);
    converter.start(kvtest::companionPath(QStringLiteral(KV_CONVERT)), {list, u"-f"_s, format, u"-o"_s, output});
    const QByteArray pause = "pause " + when.toLatin1() + '\n';
    QByteArray said;
    while (!said.contains(pause) && converter.waitForReadyRead(30000))
        said += converter.readAllStandardError();
    QVERIFY2(said.contains(pause), said.constData());
    QVERIFY(QFile::resize(list, bytes.size() / 3));
    converter.closeWriteChannel();
    QVERIFY(converter.waitForFinished(30000));
    said += converter.readAllStandardError();
    QCOMPARE(
        QString::fromUtf8(said.sliced(said.indexOf(pause) + pause.size())),
        u"kvcan-convert: Die Datei %1 wurde geändert, während sie gelesen wurde. Bitte noch einmal versuchen.\n"_s.arg(
            QDir::toNativeSeparators(list)));
    QCOMPARE(converter.exitCode(), 1);
    QCOMPARE(kvtest::readFile(output), "alt"_ba);
}

namespace {
struct Run
{
    int exitCode = -1;
    long maxResidentKiB = 0;
};

// Spawned and waited for here, so that the memory it took is its own, not
// the most of any program this test ran.
Run convert(const QString &list, const QString &output)
{
    const QByteArray program = QFile::encodeName(kvtest::companionPath(QStringLiteral(KV_CONVERT)));
    const QByteArray listArgument = QFile::encodeName(list);
    const QByteArray outputArgument = QFile::encodeName(output);
    char *const arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>(listArgument.constData()),
                               const_cast<char *>("-o"), const_cast<char *>(outputArgument.constData()), nullptr};
    Run run;
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, arguments, environ) != 0)
        return run;
    int status = 0;
    struct rusage usage = {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.maxResidentKiB = usage.ru_maxrss;
    return run;
}
}  // namespace

// A sparse list of 4 GiB: its text ends at the first hole, which reads as
// NULs. The converter maps no more than that: no gigabytes of zeros become
// memory (it takes about what the text alone takes, whatever the build's
// own overhead), none of the holes becomes room taken on the disk, and the
// output is that of the text before the NUL.
void TestFileMap::sparseListCostsNoMemory()
{
    const QByteArray text = largeList();
    const QString whole = kvtest::writeFile(m_dir.filePath(u"ganz.txt"_s), text);
    const Run alone = convert(whole, m_dir.filePath(u"ganz.csv"_s));
    QCOMPARE(alone.exitCode, 0);

    const QString list = kvtest::writeFile(m_dir.filePath(u"löchrig.txt"_s), text);
    QVERIFY(QFile::resize(list, (qint64(1) << 32) - 1));
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(list).constData(), &before), 0);
    const QString output = m_dir.filePath(u"löchrig.csv"_s);
    const Run sparse = convert(list, output);
    QCOMPARE(sparse.exitCode, 0);
    QVERIFY2(sparse.maxResidentKiB < alone.maxResidentKiB + 64 * 1024,
             qPrintable(
                 u"%1 KiB at most, %2 KiB for the text alone"_s.arg(sparse.maxResidentKiB).arg(alone.maxResidentKiB)));
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(list).constData(), &after), 0);
    QCOMPARE(after.st_blocks, before.st_blocks);
    QCOMPARE(kvtest::readFile(output), kvtest::readFile(m_dir.filePath(u"ganz.csv"_s)));
}

QTEST_GUILESS_MAIN(TestFileMap)
#include "tst_filemap.moc"
