/*
 * Ends a converter, or a forked child, with SIGINT, SIGTERM or SIGHUP in the middle of writing a
 * file, then checks what is left on disk. The first test sets an environment variable that makes
 * the converter pause at its writing step, waits for its pause line on standard error and signals
 * it. The second forks a child that opens a named temporary file and holds a
 * FileSystem::RemovedOnEnd on it, or drops that guard first, before it raises the signal.
 */
#include "kl_fileio_platform.h"
#include "kvtest.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A converter asked to end while it makes a file: the temporary file the
// new bytes go to goes with it, and the old target stays as it was.
class TestEndedWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endRequestRemovesTheTemporaryFile_data();
    void endRequestRemovesTheTemporaryFile();
    void endRequestRemovesANamedTemporaryFile_data();
    void endRequestRemovesANamedTemporaryFile();
};

void TestEndedWrite::endRequestRemovesTheTemporaryFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGHUP") << SIGHUP;
}

void TestEndedWrite::endRequestRemovesTheTemporaryFile()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString list = kvtest::writeFile(
        dir.filePath(u"liste.txt"_s),
        kvtest::ansiFile(kvtest::listLines({{u"Zwickel, naturtrüb"_s, u"Bräu"_s, u"Köln"_s, u"Deutschland"_s}})));
    const QString folder = dir.filePath(u"ziel"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = kvtest::writeFile(QDir(folder).filePath(u"dosen.csv"_s), "alt\n");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KVCAN_CONVERT_PAUSE"_s, u"writing"_s);
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(KV_CONVERT), {list, u"-f"_s, u"csv-all"_s, u"-o"_s, path});
    QByteArray said;
    // Reads standard error until the pause line arrives or a minute passes with no new output, so
    // the signal lands while the file is being made.
    while (!said.contains("pause writing\n") && process.waitForReadyRead(60000))
        said += process.readAllStandardError();
    QVERIFY2(said.contains("pause writing\n"), said.constData());
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    // The test expects a process ended by a signal to count as a crash, with the signal number as
    // its exit code.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), signal);
    QCOMPARE(kvtest::readFile(path), "alt\n");
    // Hidden files are listed too, so a leftover dot-file would also fail the check.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"dosen.csv"_s});
}

void TestEndedWrite::endRequestRemovesANamedTemporaryFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("guarded");
    for (const auto &[name, signal] : {std::pair("SIGINT", SIGINT), {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
        QTest::addRow("%s while guarded", name) << signal << true;
        QTest::addRow("%s once the file is put in place", name) << signal << false;
    }
}

// A file system that makes no unnamed files (a FAT stick, a network share)
// gets a temporary file with a name, which the system would leave behind.
void TestEndedWrite::endRequestRemovesANamedTemporaryFile()
{
    QFETCH(int, signal);
    QFETCH(bool, guarded);
    QTemporaryDir dir;
    // The file exists before the child starts, so whether it exists afterwards tells whether the
    // child removed it.
    const QString path = kvtest::writeFile(dir.filePath(u"dosen.csv.a1b2c3"_s), "halb");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // As a program starts, without the test's own handlers.
        std::signal(signal, SIG_DFL);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            ::_exit(1);
        // The guard is built in place on the open file; exit code 2 follows only if the raised
        // signal returns instead of ending the child.
        std::optional<FileSystem::RemovedOnEnd> removed(std::in_place, file);
        // Destroying the guard before the signal is the unguarded case, in which the file must
        // remain.
        if (!guarded)
            removed.reset();
        ::raise(signal);
        ::_exit(2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child must end by the signal itself; exit code 1 or 2 would mean the open failed or the
    // signal returned.
    QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
    QCOMPARE(WTERMSIG(status), signal);
    QCOMPARE(QFile::exists(path), !guarded);
}

QTEST_GUILESS_MAIN(TestEndedWrite)
#include "tst_endedwrite.moc"
