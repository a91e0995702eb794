/*
 * Tests the console-program helpers: path joining, extension changes, command-line text, the
 * quoting of batch files for cmd.exe, and running a program through RunConsoleProgram or
 * ConsoleRun. Most runs start the fake converter kFake, whose arguments are steps; the tables show
 * their effect, for example "out=Hallo\n" yields the output "Hallo\n" and "exit=3" yields exit
 * code 3. Converter scripts written into temporary folders check that arguments pass unchanged and
 * that a cancel, the owner's destruction or the application quitting ends what a script started.
 * Tests that must kill or quit the program itself start this test executable again with an
 * environment variable set. That copy then takes the variable's branch of the same slot and does
 * the run, while the first copy watches the process ids it writes.
 */
#include "kl_batchcommand.h"
#include "kl_console.h"
#include "kl_utils.h"
#include "kvtestgui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The build supplies the fake converter's path; each test drives it only through the steps it
// passes as arguments.
const QString kFake = QStringLiteral(KV_FAKECONVERTER);

// Paths written with "/" in the tables, turned into the platform's form.
QString native(QString path)
{
    // Replaces on the copy taken by value, so the caller's string stays as it was; where the
    // separator is already '/' nothing changes.
    return path.replace(u'/', QDir::separator());
}

// Waits until the program started by a converter script has written its
// process id.
qint64 waitForPid(const QString &pidPath)
{
    // Polls until the file has content, trimmed because the id may end in a line break; 0 means it
    // never came, which callers reject with "child > 0".
    if (!kvtest::waitUntil([&] { return !kvtest::readFile(pidPath).trimmed().isEmpty(); }))
        return 0;
    return kvtest::readFile(pidPath).trimmed().toLongLong();
}

// A converter as a user may name one: a script that starts the fake
// converter, which writes its process id to the file and then waits.
QString childStartingScript(const QString &folder, const QString &pidPath, const QString &extraSteps,
                            kvtest::ScriptChild child = kvtest::ScriptChild::Foreground)
{
    // The steps run in order: write the pid, then the caller's extra steps (such as "ignoreterm"),
    // then sleep for ten minutes, so the child lives until something ends it.
    return kvtest::writeChildStartingScript(folder, kFake, {u"pid="_s + pidPath, extraSteps, u"sleep=600000"_s}, child);
}

// Ends a process that a failing test left behind.
auto endsLeftover(const qint64 &pid)
{
    // The pid is captured by reference, so the guard sees a value assigned after it was made; the
    // caller's variable must outlive the guard, and 0 or less means there is nothing to end.
    return qScopeGuard([&pid] {
        if (pid > 0 && !kvtest::processEnded(pid))
            kvtest::endProcess(pid);
    });
}

// Counts paint events and calls the optional hook on each one, so a test can see whether painting
// happened while a run waited.
class PaintCounter : public QWidget
{
public:
    int paints = 0;
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        if (painted)
            painted();
    }
};

}  // namespace

class TestConsole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each slot with a _data partner runs once per row that the partner adds.
    void joinPath_data();
    void joinPath();
    void exePathFile();
    void changeFileExt_data();
    void changeFileExt();
    void output_data();
    void output();
    void largeOutputArrivesWhole_data();
    void largeOutputArrivesWhole();
    void argumentsArriveIntact();
    void scriptGetsArgumentsUnchanged_data();
    void scriptGetsArgumentsUnchanged();
    void batchCommandLine_data();
    void batchCommandLine();
    void cannotStart_data();
    void cannotStart();
    void relativePathIsTheWorkingFolders();
    void keepsTheEndOfEndlessOutput();
    void cancelEndsTheProgram_data();
    void cancelEndsTheProgram();
    void programEndsWithThisOne();
    void cancelEndsWhatTheProgramStarted_data();
    void cancelEndsWhatTheProgramStarted();
    void ownerEndsWhatTheProgramLeftRunning();
    void quittingEndsWhatTheProgramStarted();
    void windowsRepaintWhileWaiting();
    void commandLineText_data();
    void commandLineText();
};

void TestConsole::joinPath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    // The separator the platform does not use, so the row below can show that JoinPath treats it
    // as a plain character.
    const QString other = QDir::separator() == u'/' ? u"\\"_s : u"/"_s;
    QTest::addRow("one separator added") << native(u"/opt/kv"_s) << u"listdb.exe"_s << native(u"/opt/kv/listdb.exe"_s);
    QTest::addRow("folder ends in separator")
        << native(u"/opt/kv/"_s) << u"listdb.exe"_s << native(u"/opt/kv/listdb.exe"_s);
    QTest::addRow("name starts with separator")
        << native(u"/opt/kv"_s) << native(u"/listdb.exe"_s) << native(u"/opt/kv/listdb.exe"_s);
    // JoinPath does not collapse separators: a folder ending in one and a name starting with one
    // give two.
    QTest::addRow("both give two separators")
        << native(u"/opt/kv/"_s) << native(u"/listdb.exe"_s) << native(u"/opt/kv//listdb.exe"_s);
    // With no folder the name is returned alone, with no separator in front of it.
    QTest::addRow("empty folder") << QString() << u"listdb.exe"_s << u"listdb.exe"_s;
    QTest::addRow("empty folder, rooted name") << QString() << native(u"/listdb.exe"_s) << native(u"/listdb.exe"_s);
    // An empty name still gets the separator, the same as ExePathFile with an empty name.
    QTest::addRow("empty name") << native(u"/opt/kv"_s) << QString() << native(u"/opt/kv/"_s);
    QTest::addRow("empty name, folder ends in separator")
        << native(u"/opt/kv/"_s) << QString() << native(u"/opt/kv/"_s);
    QTest::addRow("the other separator is a plain character")
        << native(u"/opt/kv"_s) + other << u"listdb.exe"_s << native(u"/opt/kv"_s) + other + native(u"/listdb.exe"_s);
    // "." and ".." stay as they are; the parts are only joined.
    QTest::addRow("no normalisation") << native(u"a/./b"_s) << native(u"../c"_s) << native(u"a/./b/../c"_s);
}

void TestConsole::joinPath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(dir, name), joined);
}

void TestConsole::exePathFile()
{
    // Expected: the application folder in native separators, one separator, then the name. An
    // empty name gives the folder with a trailing separator.
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    QCOMPARE(ExePathFile(u"listdb.exe"_s), folder + QDir::separator() + u"listdb.exe"_s);
    QCOMPARE(ExePathFile(QString()), folder + QDir::separator());
}

void TestConsole::changeFileExt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("changed");
    // Only the file name's last extension is replaced or added; dots in folder names count for
    // nothing.
    QTest::addRow("extension replaced") << native(u"/tmp/dosen.pdb"_s) << native(u"/tmp/dosen.csv"_s);
    QTest::addRow("no extension") << native(u"/tmp/dosen"_s) << native(u"/tmp/dosen.csv"_s);
    QTest::addRow("only the last extension") << native(u"/tmp/dosen.2026.pdb"_s) << native(u"/tmp/dosen.2026.csv"_s);
    QTest::addRow("dot in a folder name") << native(u"/tmp/v1.0/dosen"_s) << native(u"/tmp/v1.0/dosen.csv"_s);
    QTest::addRow("blanks kept") << native(u"/tmp/mit Leer/meine Dosen.pdb"_s)
                                 << native(u"/tmp/mit Leer/meine Dosen.csv"_s);
    // A trailing dot counts as an empty extension: "dosen." becomes "dosen.csv", not "dosen..csv".
    QTest::addRow("name ends in a dot") << native(u"/tmp/dosen."_s) << native(u"/tmp/dosen.csv"_s);
}

void TestConsole::changeFileExt()
{
    QFETCH(QString, path);
    QFETCH(QString, changed);
    QCOMPARE(ChangeFileExt(path, u".csv"_s), changed);
}

void TestConsole::output_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addRow("standard output") << QStringList{u"out=Hallo\n"_s} << u"Hallo\n"_s << 0;
    QTest::addRow("nothing written") << QStringList{} << QString() << 0;
    QTest::addRow("nothing written, failure code") << QStringList{u"exit=3"_s} << QString() << 3;
    // Standard error is captured into the same text as standard output, and an exit code other
    // than 0 is still returned.
    QTest::addRow("standard error only") << QStringList{u"err=Fehler\n"_s, u"exit=2"_s} << u"Fehler\n"_s << 2;
    // The two streams are merged in the order they were written, e.g. "1 2 3 4".
    QTest::addRow("interleaved as written")
        << QStringList{u"out=1 "_s, u"err=2 "_s, u"out=3 "_s, u"err=4"_s} << u"1 2 3 4"_s << 0;
    QTest::addRow("local 8-bit text") << QStringList{u"out=Größe: 0,5 l"_s} << u"Größe: 0,5 l"_s << 0;
    QTest::addRow("CR LF kept") << QStringList{u"out=a\r\nb\r\n"_s} << u"a\r\nb\r\n"_s << 0;
    QTest::addRow("highest code") << QStringList{u"exit=255"_s} << QString() << 255;
    // Output written before the program is killed is kept, and the code the helper reports for a
    // crash is returned.
    QTest::addRow("killed after writing")
        << QStringList{u"out=halb"_s, u"crash"_s} << u"halb"_s << kvtest::crashedExitCode();
}

// Output is appended to what the caller's variable held.
void TestConsole::output()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    // The prefix shows that the output is appended to the variable rather than replacing it.
    QString captured = u"vorher:"_s;
    QCOMPARE(RunConsoleProgram(kFake, steps, captured), exitCode);
    QCOMPARE(captured, u"vorher:"_s + output);
}

void TestConsole::largeOutputArrivesWhole_data()
{
    QTest::addColumn<int>("lines");
    // Each line is "Zeile 00001\n", 12 characters: 22 lines are 264 bytes, just over 255, and
    // 80000 lines are 960,000 bytes.
    QTest::addRow("just over 255 bytes") << 22;
    QTest::addRow("many small writes") << 5000;
    QTest::addRow("more than a pipe holds") << 80000;
}

void TestConsole::largeOutputArrivesWhole()
{
    QFETCH(int, lines);
    QString expected;
    for (int i = 1; i <= lines; ++i)
        expected += u"Zeile %1\n"_s.arg(i, 5, 10, QChar(u'0'));
    QString captured;
    QCOMPARE(RunConsoleProgram(kFake, {u"lines=%1"_s.arg(lines)}, captured), 0);
    // Comparing sizes first gives a short failure message before the large strings are compared.
    QCOMPARE(captured.size(), expected.size());
    QCOMPARE(captured, expected);
}

void TestConsole::argumentsArriveIntact()
{
    QTemporaryDir dir;
    const QString record = dir.filePath(u"args.txt"_s);
    // The fake records every argument it gets, the record step included, one per line; the empty
    // string must arrive as an empty line and the quotes and backslash unchanged.
    const QStringList arguments{
        u"record="_s + record, u"mit Leerzeichen"_s, u"\"in Anführungszeichen\""_s, QString(), u"a\\b"_s, u"-c"_s};
    QString captured;
    QCOMPARE(RunConsoleProgram(kFake, arguments, captured), 0);
    QCOMPARE(QString::fromUtf8(kvtest::readFile(record)), arguments.join(u'\n') + u'\n');
}

// Characters that a shell or cmd.exe would act on, in the kind of argument
// the converter gets (a path), must reach a converter script as they are.
void TestConsole::scriptGetsArgumentsUnchanged_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addRow("ampersands") << u"C:\\D&inj&x\\dosen.pdb"_s;
    QTest::addRow("pipe") << u"a|more"_s;
    QTest::addRow("redirections") << u"a<b>c.pdb"_s;
    QTest::addRow("caret") << u"a^b^^c"_s;
    QTest::addRow("caret before ampersand") << u"a^&b"_s;
    QTest::addRow("percent") << u"100% Dosen"_s;
    QTest::addRow("variable") << u"%PATH%"_s;
    QTest::addRow("exclamation marks") << u"!PATH!"_s;
    QTest::addRow("brackets and separators") << u"(a) ;,= b"_s;
    QTest::addRow("dollar and backquote") << u"$HOME `id`"_s;
    QTest::addRow("umlauts and blanks") << u"Meine Dosen ä ß.pdb"_s;
    QTest::addRow("empty") << QString();
}

void TestConsole::scriptGetsArgumentsUnchanged()
{
    QFETCH(QString, argument);
    QTemporaryDir dir;
    const QString record = dir.filePath(u"args.txt"_s);
    // The script passes its own arguments on to the fake after a record step, so the record file
    // lists that step and then the three arguments.
    const QString script = kvtest::writeArgumentPassingScript(dir.path(), kFake, u"record="_s + native(record));
    // The tested argument sits between two plain ones, so a lost, split or merged argument shows
    // as shifted lines.
    const QStringList arguments{u"-c"_s, argument, u"x"_s};
    QString captured;
    // cmd.exe replaces %NAME% even in quotes: a batch file gets no %, and
    // says why instead of running.
    if (isBatchFile(script) && argument.contains(u'%')) {
        // The refusal returns -1 and puts its reason into the captured text; the missing record
        // file proves the script never ran.
        QCOMPARE(RunConsoleProgram(script, arguments, captured), -1);
        QVERIFY2(captured.contains(u"Prozentzeichen"_s), qPrintable(captured));
        QVERIFY(!QFile::exists(record));
        return;
    }
    QCOMPARE(RunConsoleProgram(script, arguments, captured), 0);
    // Nothing is captured, because the script and the fake write only to the record file.
    QCOMPARE(captured, QString());
    QCOMPARE(QString::fromUtf8(kvtest::readFile(record)),
             u"record="_s + native(record) + u'\n' + arguments.join(u'\n') + u'\n');
}

// How a batch file is handed to cmd.exe: every argument in quotes, where
// & | < > ^ are plain characters. What no quoting brings through (a quote,
// a percent sign, a line break) is refused.
void TestConsole::batchCommandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("passed");  // null: refused
    QTest::addRow("plain") << u"dosen.pdb"_s << u"\"dosen.pdb\""_s;
    QTest::addRow("empty") << QString() << u"\"\""_s;
    QTest::addRow("ampersand") << u"C:\\D&inj&x"_s << u"\"C:\\D&inj&x\""_s;
    QTest::addRow("pipe and redirections") << u"a|b<c>d"_s << u"\"a|b<c>d\""_s;
    QTest::addRow("caret") << u"a^b"_s << u"\"a^b\""_s;
    QTest::addRow("exclamation mark") << u"!a!"_s << u"\"!a!\""_s;
    QTest::addRow("percent") << u"%PATH%"_s << QString();
    QTest::addRow("quote") << u"a\"&b"_s << QString();
    QTest::addRow("line feed") << u"a\nb"_s << QString();
    QTest::addRow("carriage return") << u"a\rb"_s << QString();
}

void TestConsole::batchCommandLine()
{
    QFETCH(QString, argument);
    QFETCH(QString, passed);
    // The check of the extension ignores case: ".CMD" counts as a batch file and ".exe" does not.
    QVERIFY(isBatchFile(u"k.CMD"_s) && isBatchFile(u"k.bat"_s) && !isBatchFile(u"k.exe"_s));
    // Called with "::" because the slot of the same name would otherwise hide the free function.
    const BatchCommand command = ::batchCommandLine(u"k.cmd"_s, {u"-c"_s, argument});
    if (passed.isNull()) {
        // A refusal leaves no command line, and its text names the converter kind and quotes the
        // refused argument.
        QCOMPARE(command.arguments, QString());
        QVERIFY2(command.refusal.contains(u"Stapelverarbeitungs-Konverter"_s), qPrintable(command.refusal));
        QVERIFY(command.refusal.contains(argument));
        return;
    }
    QCOMPARE(command.refusal, QString());
    // cmd.exe gets /d (no AutoRun), /v:off (no "!" expansion) and /s /c, which strip the outer
    // quotes. For example, "dosen.pdb" gives /d /v:off /s /c ""k.cmd" "-c" "dosen.pdb"".
    QCOMPARE(command.arguments, u"/d /v:off /s /c \"\"k.cmd\" \"-c\" "_s + passed + u'"');
}

void TestConsole::cannotStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addRow("no such program") << u"/nonexistent/kelvracan/listdb.exe"_s;
    QTest::addRow("a folder") << QDir::tempPath();
    QTest::addRow("not executable") << QStringLiteral(QT_TESTCASE_SOURCEDIR "/tst_console.cpp");
    QTest::addRow("empty name") << QString();
}

void TestConsole::cannotStart()
{
    QFETCH(QString, program);
    QString captured = u"vorher"_s;
    // Every way of failing to start returns -1 and leaves the caller's text untouched.
    QCOMPARE(RunConsoleProgram(program, {u"-c"_s}, captured), -1);
    QCOMPARE(captured, u"vorher"_s);
}

// A relative path names the file in the working folder, as it was checked
// there; PATH is never searched ("id" would otherwise run /usr/bin/id).
void TestConsole::relativePathIsTheWorkingFolders()
{
    QTemporaryDir dir;
    // A copy of the fake in the working folder, reached by its bare name below.
    QVERIFY(QFile::copy(kFake, dir.filePath(u"kvfake"_s)));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Restores the working folder even when a check below fails and returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QString captured;
    QCOMPARE(RunConsoleProgram(u"kvfake"_s, {u"out=hier"_s}, captured), 0);
    QCOMPARE(captured, u"hier"_s);
    captured.clear();
    // "id" is not in the working folder, so the run fails with -1 instead of finding a program
    // through PATH.
    QCOMPARE(RunConsoleProgram(u"id"_s, {}, captured), -1);
    QCOMPARE(captured, QString());
}

// Of a program that prints without end the last lines are kept, whole,
// after a line that says so.
void TestConsole::keepsTheEndOfEndlessOutput()
{
    // 5000 lines of 12 characters are 60,000 characters, far over the 4096 limit set below.
    ConsoleRun run(kFake, {u"lines=5000"_s});
    run.setOutputLimit(4096);
    QCOMPARE(run.run(), 0);
    const QString output = run.output();
    // The first kept line after the marker starts with "Zeile", so no partial line is left at the
    // cut.
    QVERIFY2(output.startsWith(u"… (Ausgabe gekürzt)\nZeile "_s), qPrintable(output.left(40)));
    QVERIFY(output.endsWith(u"Zeile 04999\nZeile 05000\n"_s));
    // The kept text stays within 20 below and 30 above the limit, which leaves room for the marker
    // line.
    QVERIFY(output.size() < 4096 + 30);
    QVERIFY(output.size() > 4096 - 20);
}

void TestConsole::cancelEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("exitCode");
    // A program that ends when asked does so long before it would be killed;
    // one that will not is killed after the delay, made short here.
    QTest::addColumn<int>("killDelayMs");
    // With the default delay, the fake ends on request and reports the code for termination; the
    // row below ignores the request and is killed after 1 ms.
    QTest::addRow("ends when asked") << QStringList{u"out=Beginne\n"_s, u"sleep=600000"_s}
                                     << kvtest::terminatedExitCode() << int(ConsoleRun::kDefaultKillDelay.count());
    QTest::addRow("ignores the request, killed")
        << QStringList{u"ignoreterm"_s, u"out=Beginne\n"_s, u"sleep=600000"_s} << kvtest::killedExitCode() << 1;
}

void TestConsole::cancelEndsTheProgram()
{
    QFETCH(QStringList, steps);
    QFETCH(int, exitCode);
    QFETCH(int, killDelayMs);
    ConsoleRun run(kFake, steps);
    run.setKillDelay(std::chrono::milliseconds(killDelayMs));
    // Cancelled once it has begun, as a user would after seeing its output.
    connect(&run, &ConsoleRun::outputRead, &run, [&run] {
        if (!run.cancelled())
            run.cancel();
    });
    QCOMPARE(run.run(), exitCode);
    QVERIFY(run.cancelled());
    // Output read before the cancel is kept.
    QCOMPARE(run.output(), u"Beginne\n"_s);
}

// Killed, this program takes the converter with it. The test runs itself as
// the program that is killed.
void TestConsole::programEndsWithThisOne()
{
    const QByteArray pidFile = qgetenv("KV_TEST_CONVERTER_PID");
    // The re-started copy takes this branch: the run blocks until the process is killed, so
    // nothing after it matters.
    if (!pidFile.isEmpty()) {
        QString captured;
        RunConsoleProgram(kFake, {u"pid="_s + QFile::decodeName(pidFile), u"sleep=600000"_s}, captured);
        return;
    }
    QTemporaryDir dir;
    const QString pidPath = dir.filePath(u"pid"_s);
    QProcess parent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KV_TEST_CONVERTER_PID"_s, pidPath);
    parent.setProcessEnvironment(environment);
    // The slot's name as an argument makes the copy run only this test.
    parent.start(QCoreApplication::applicationFilePath(), {u"programEndsWithThisOne"_s});
    QVERIFY(kvtest::waitUntil([&] { return !kvtest::readFile(pidPath).trimmed().isEmpty(); }));
    const qint64 converter = kvtest::readFile(pidPath).trimmed().toLongLong();
    // A hard kill gives the parent no chance to end the converter itself; the converter must still
    // end within 10 s.
    parent.kill();
    QVERIFY(parent.waitForFinished());
    QVERIFY(kvtest::waitUntil([&] { return kvtest::processEnded(converter); }, 10000));
}

void TestConsole::cancelEndsWhatTheProgramStarted_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("killDelayMs");
    QTest::addRow("ends when asked") << QString() << int(ConsoleRun::kDefaultKillDelay.count());
    QTest::addRow("ignores the request") << u"ignoreterm"_s << 1;
}

// "Abbrechen" ends the script and the program it runs, which would otherwise
// go on without it.
void TestConsole::cancelEndsWhatTheProgramStarted()
{
    QFETCH(QString, steps);
    QFETCH(int, killDelayMs);
    QTemporaryDir dir;
    const QString pidPath = dir.filePath(u"kind.pid"_s);
    // The script starts the fake, which writes its pid and sleeps, so the child outlives the
    // script unless the cancel ends it.
    ConsoleRun run(childStartingScript(dir.path(), pidPath, steps), {});
    run.setKillDelay(std::chrono::milliseconds(killDelayMs));
    qint64 child = 0;
    // Made while child is still 0; it reads the value the timer assigns later, because it captures
    // by reference.
    const auto leftover = endsLeftover(child);
    // A zero timeout fires inside run(), which keeps processing events while it waits; the cancel
    // comes only after the child's pid is known.
    QTimer::singleShot(0, &run, [&] {
        child = waitForPid(pidPath);
        run.cancel();
    });
    run.run();
    QVERIFY(run.cancelled());
    QVERIFY(child > 0);
    QVERIFY(kvtest::waitUntil([&] { return kvtest::processEnded(child); }, 10000));
    QVERIFY(!run.output().contains(u"fertig"_s));
}

// A program left running in the background by a converter that has ended
// ends when the run's owner goes.
void TestConsole::ownerEndsWhatTheProgramLeftRunning()
{
    QTemporaryDir dir;
    const QString pidPath = dir.filePath(u"kind.pid"_s);
    auto owner = std::make_unique<QObject>();
    // The run is a child object of owner, so destroying owner deletes the run.
    auto *run =
        new ConsoleRun(childStartingScript(dir.path(), pidPath, {}, kvtest::ScriptChild::Background), {}, owner.get());
    // The script ends at once and leaves its child in the background, so run() returns 0.
    QCOMPARE(run->run(), 0);
    const qint64 child = waitForPid(pidPath);
    const auto leftover = endsLeftover(child);
    QVERIFY(child > 0);
    // The child is still alive after run() returned, so only the owner's destruction can end it
    // below.
    QVERIFY(!kvtest::processEnded(child));
    owner.reset();
    QVERIFY(kvtest::waitUntil([&] { return kvtest::processEnded(child); }, 10000));
}

// This program quits while the converter runs (as closing its last window
// does): the converter and what it
// started end with it. The test runs itself as the program that quits.
void TestConsole::quittingEndsWhatTheProgramStarted()
{
    const QByteArray pidFile = qgetenv("KV_TEST_CHILD_PID");
    if (!pidFile.isEmpty()) {
        const QString pidPath = QFile::decodeName(pidFile);
        ConsoleRun run(childStartingScript(QFileInfo(pidPath).path(), pidPath, {}), {});
        // Quits the event loop while run() waits, as closing the last window would; run() must
        // then report itself cancelled.
        QTimer::singleShot(0, &run, [&] {
            waitForPid(pidPath);
            QCoreApplication::exit(0);
        });
        run.run();
        QVERIFY(run.cancelled());
        return;
    }
    QTemporaryDir dir;
    const QString pidPath = dir.filePath(u"kind.pid"_s);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KV_TEST_CHILD_PID"_s, pidPath);
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {u"quittingEndsWhatTheProgramStarted"_s});
    const bool finished = program.waitForFinished(60000);
    // Read before any check, so the guard can still end the child when a check fails.
    const qint64 child = kvtest::readFile(pidPath).trimmed().toLongLong();
    const auto leftover = endsLeftover(child);
    QVERIFY(finished);
    // Exit code 0 of the copy means its own checks, the cancel included, passed.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(child > 0);
    QVERIFY(kvtest::waitUntil([&] { return kvtest::processEnded(child); }, 10000));
}

// While the program runs, the windows are painted and timers run.
void TestConsole::windowsRepaintWhileWaiting()
{
    PaintCounter widget;
    widget.resize(100, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Clears paints queued by showing the window, so only paints during the run are counted.
    QCoreApplication::processEvents();
    widget.paints = 0;
    // The program runs until the window has been painted, which only a
    // timer that ran while it waits asks for.
    QTemporaryDir dir;
    const QString painted = dir.filePath(u"gemalt"_s);
    // Only a paint creates the file that the fake's "waitfor=" step waits for before it prints
    // "fertig".
    widget.painted = [&] { kvtest::writeFile(painted, {}); };
    bool timerRan = false;
    // Fires only if the run processes events while it waits; update() then asks for the paint that
    // lets the fake finish.
    QTimer::singleShot(0, &widget, [&] {
        timerRan = true;
        widget.update();
    });

    QString captured;
    QCOMPARE(RunConsoleProgram(kFake, {u"waitfor="_s + painted, u"out=fertig"_s}, captured), 0);
    QVERIFY(timerRan);
    QVERIFY(widget.paints > 0);
    QCOMPARE(captured, u"fertig"_s);
}

void TestConsole::commandLineText_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    // Plain parts are joined with single blanks.
    QTest::addRow("plain") << u"/opt/listdb"_s << QStringList{u"-c"_s, u"/tmp/d.pdb"_s, u"/tmp/d.csv"_s}
                           << u"/opt/listdb -c /tmp/d.pdb /tmp/d.csv"_s;
    // The program and any argument containing a blank are put in double quotes; the others stay
    // bare.
    QTest::addRow("blanks quoted") << u"/opt/list db/listdb"_s
                                   << QStringList{u"-c"_s, u"/tmp/meine dosen.pdb"_s, u"/tmp/meine dosen.csv"_s}
                                   << u"\"/opt/list db/listdb\" -c \"/tmp/meine dosen.pdb\" \"/tmp/meine dosen.csv\""_s;
}

void TestConsole::commandLineText()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QCOMPARE(CommandLineText(program, arguments), text);
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
