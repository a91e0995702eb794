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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What the program does with files in the ways only Unix has: a file its
// owner may not read (a list, the settings), a program folder closed to its
// user, a symbolic link, a link to the converter's standard output.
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
};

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

QTEST_MAIN(TestUnixFiles)
#include "tst_unixfiles.moc"
