#include "kc_application.h"
#include "kc_main.h"
#include "kc_recentfiles.h"
#include "kl_error.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kvtestgui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;

// What the program does with files in the ways only Unix has: a file its
// owner may not read (a list, the settings), a program folder closed to its
// user, a symbolic link, a link to the converter's standard output, a
// shell's redirections, a signal while a file is written in place.
class TestUnixFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication();
        MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    }
    void reportsUnreadableList();
    void unreadableSettingsFileIsNotOverwritten();
    void settingsOfAnInstalledProgram();
    void recentFilesKnowAFileThroughALink();
    void converterWritesIntoItsStandardOutput();
    void converterWritesThroughRedirections_data();
    void converterWritesThroughRedirections();
    void signalWaitsForAWriteInPlace_data();
    void signalWaitsForAWriteInPlace();
};

namespace {

QString writeListOf(const QString &path, int cans)
{
    QList<QStringList> rows;
    for (int can = 0; can < cans; ++can)
        rows.append({u"Zwickel %1, naturtrüb"_s.arg(can), u"Bräu %1"_s.arg(can % 13), u"Köln"_s, u"Deutschland"_s});
    return kvtest::writeFile(path, kvtest::ansiFile(kvtest::listLines(rows)));
}

}  // namespace

void TestUnixFiles::reportsUnreadableList()
{
    QString output;
    const int code = kvtest::rerunUnprivileged("reportsUnreadableList", &output);
    if (code >= 0) {
        QVERIFY2(code == 0, qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    const QByteArray list = kvtest::ansiFile(kvtest::listLines({{u"Ale"_s, u"Alpha Bräu"_s}, {u"Zwickel"_s}}));
    TwKelvraCanMain w({});
    w.LoadFromFile(kvtest::writeFile(dir.filePath(u"liste.txt"_s), list));
    kvtest::child<QLabel>(w, "stStatusPanel2")->setText(u"vorher"_s);
    const QString path = kvtest::writeFile(dir.filePath(u"gesperrt.txt"_s), list);
    QFile::setPermissions(path, {});
    // Through a command, as the user would meet it: the error reaches the display.
    {
        FileChooser::setNextAnswer(path);
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
        w.acFileOpen->trigger();
        const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().headline, u"kelvraCan"_s);
        QCOMPARE(asked.first().type, mtError);
        // The system's reason follows, in German where Qt's catalogue has it.
        const QString prefix = u"Datei %1 kann nicht geöffnet werden. "_s.arg(path);
        QVERIFY2(asked.first().text.startsWith(prefix) && asked.first().text.size() > prefix.size() + 1,
                 qPrintable(asked.first().text));
    }
    // The open list stays, with all its lines for Save.
    QCOMPARE(w.document().view().rowCount(), 2);
    QCOMPARE(w.LoadedStrings().lines.size(), kvtest::listLines({{u"Ale"_s}, {u"Zwickel"_s}}).size());
    QCOMPARE(kvtest::panelText(w, 2), u"vorher"_s);
}

// A settings file that exists but cannot be read is not replaced by one
// holding only the new key.
void TestUnixFiles::unreadableSettingsFileIsNotOverwritten()
{
    QString output;
    if (const int rc = kvtest::rerunUnprivileged("unreadableSettingsFileIsNotOverwritten", &output); rc >= 0) {
        QVERIFY2(rc == 0, qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan.ini"_s);
    const QByteArray before("[Andere]\r\nWichtig=ja\r\n");
    kvtest::writeFile(path, before);
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));

    QVERIFY_THROWS_EXCEPTION(KvError, TIniFile(path).WriteString(u"Export"_s, u"Name"_s, u"neu"_s));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(kvtest::readFile(path), before);
}

// Where the executable's folder cannot be written, as for a program
// installed under /usr, the user's configuration folder holds the settings.
void TestUnixFiles::settingsOfAnInstalledProgram()
{
    QString output;
    if (const int rc = kvtest::rerunUnprivileged("settingsOfAnInstalledProgram", &output); rc >= 0) {
        QVERIFY2(rc == 0, qPrintable(output));
        return;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QVERIFY(!config.isEmpty());
    QCOMPARE(settingsFilePath(u"/usr/bin/kvcan"_s), QDir(config).filePath(u"kvcan.ini"_s));
}

// A list opened through a link is the file it names: it moves to the top
// once, under the name it was opened by.
void TestUnixFiles::recentFilesKnowAFileThroughALink()
{
    QTemporaryDir dir;
    const QString a = kvtest::writeFile(dir.filePath(u"a"_s), "x");
    const QString b = kvtest::writeFile(dir.filePath(u"b"_s), "x");
    const QString link = dir.filePath(u"link-b"_s);
    QVERIFY(QFile::link(b, link));
    QCOMPARE(RecentFiles::added({a, b}, link), (QStringList{link, a}));
}

// "-o /dev/stdout" as a link to the converter's own standard output: the
// bytes go there, and the link is not replaced by a file.
void TestUnixFiles::converterWritesIntoItsStandardOutput()
{
    QTemporaryDir dir;
    const QString list = kvtest::writeFile(dir.filePath(u"liste.txt"_s),
                                           kvtest::ansiFile(kvtest::listLines({{u"Zwickel, naturtrüb"_s, u"Bräu"_s}})));
    const QString link = dir.filePath(u"standardausgabe"_s);
    QVERIFY(QFile::link(u"/proc/self/fd/1"_s, link));
    const kvtest::ProgramRun run = kvtest::runProgram(QStringLiteral(KV_CONVERT), {list, u"-o"_s, link});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, kvtest::runProgram(QStringLiteral(KV_CONVERT), {list}).out);
    QVERIFY(!run.out.isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());
}

// A descriptor named as the output (-o /dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written through, as "-o -" is: a file the shell
// appends to, or a block of commands writes into, keeps what came before and
// gets what comes after, where a replacement would have lost the one and
// sent the other into the old file, unlinked. Another program's descriptor
// of a file cannot be written through: refused, the file as it was.
void TestUnixFiles::converterWritesThroughRedirections_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");  // the converter's, which the script ends with
    const QString convert = u"\"$KV\" \"$LIST\" -f csv-all -o "_s;
    const QString before = u"printf 'vorher\\n' >log; "_s;
    const QString after = u"; printf 'nachher\\n' >>log"_s;
    const auto row = [](const char *name, const QString &script, int status) {
        QTest::addRow("%s", name) << script << status;
    };
    row("/dev/stdout, appended", before + convert + u"/dev/stdout >>log"_s + after, 0);
    row("/dev/stdout, block", u"{ printf 'vorher\\n'; "_s + convert + u"/dev/stdout; printf 'nachher\\n'; } >log"_s, 0);
    row("/dev/fd/1, block", u"{ printf 'vorher\\n'; "_s + convert + u"/dev/fd/1; printf 'nachher\\n'; } >log"_s, 0);
    row("/proc/self/fd/1, appended", before + convert + u"/proc/self/fd/1 >>log"_s + after, 0);
    row("/dev/fd/3, appended", before + convert + u"/dev/fd/3 3>>log"_s + after, 0);
    row("/dev/stderr, block",
        u"{ printf 'vorher\\n' >&2; "_s + convert + u"/dev/stderr; printf 'nachher\\n' >&2; } 2>log"_s, 0);
    row("link to /dev/stdout, appended", u"ln -s /dev/stdout aus; "_s + before + convert + u"aus >>log"_s + after, 0);
    // Named by the shell's process number: not the converter's own, though
    // it inherits one that leads to the same file.
    row("another program's /proc/PID/fd/3",
        before + u"exec 3>>log; "_s + convert + u"/proc/$$/fd/3 2>/dev/null; status=$?"_s + after + u"; exit $status"_s,
        3);
}

void TestUnixFiles::converterWritesThroughRedirections()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString list = writeListOf(dir.filePath(u"liste.txt"_s), 50);
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KV"_s, QStringLiteral(KV_CONVERT));
    environment.insert(u"LIST"_s, list);
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(dir.path());
    shell.start(u"sh"_s, {u"-c"_s, script});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), status);
    const QByteArray converted = kvtest::runProgram(QStringLiteral(KV_CONVERT), {list, u"-f"_s, u"csv-all"_s}).out;
    QVERIFY(!converted.isEmpty());
    QCOMPARE(kvtest::readFile(dir.filePath(u"log"_s)), "vorher\n" + (status == 0 ? converted : "") + "nachher\n");
}

void TestUnixFiles::signalWaitsForAWriteInPlace_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGHUP") << SIGHUP;
}

// A writable file in a folder that takes no new file is written in place.
// A request to end the converter while it copies waits until the new file
// is whole; the converter then ends as asked.
void TestUnixFiles::signalWaitsForAWriteInPlace()
{
    QFETCH(int, signal);
    // Root may write into any folder: the check runs as an unprivileged user.
    QString output;
    const QByteArray self = "signalWaitsForAWriteInPlace:"_ba + QTest::currentDataTag();
    const int code = kvtest::rerunUnprivileged(self.constData(), &output, {QStringLiteral(KV_CONVERT)});
    if (code >= 0) {
        QVERIFY2(code == 0, qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    // Megabytes of output, copied a megabyte at a time: the signal comes
    // after the first.
    const QString list = writeListOf(dir.filePath(u"liste.txt"_s), 40000);
    const QString converter = kvtest::companionPath(QStringLiteral(KV_CONVERT));
    const QByteArray whole = kvtest::runProgram(converter, {list, u"-f"_s, u"csv-all"_s}).out;
    QVERIFY(whole.size() > (qsizetype(3) << 20));
    const QString folder = dir.filePath(u"gesperrt"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = kvtest::writeFile(QDir(folder).filePath(u"dosen.csv"_s), QByteArray(1 << 20, 'a'));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KVCAN_CONVERT_PAUSE"_s, u"in place"_s);
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(converter, {list, u"-f"_s, u"csv-all"_s, u"-o"_s, path});
    QByteArray said;
    while (!said.contains("pause in place\n") && process.waitForReadyRead(60000))
        said += process.readAllStandardError();
    QVERIFY2(said.contains("pause in place\n"), said.constData());
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), signal);
    QCOMPARE(kvtest::readFile(path), whole);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"dosen.csv"_s});
}

QTEST_MAIN(TestUnixFiles)
#include "tst_unixfiles.moc"
