#include "kvhttpserver.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using kvtest::HttpServer;

namespace {

const QFile::Permissions kOpenFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kClosedFolder = kOpenFolder & ~QFile::Permissions(QFile::WriteOwner);

struct Run
{
    int exitCode = -1;
    QByteArray output;  // standard output and error
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program.toUtf8() + " did not finish: " + process.readAll()};
    return {process.exitCode(), process.readAll()};
}

void writeDownloadUrl(const QString &iniFile, const QUrl &url)
{
    QVERIFY(QDir().mkpath(QFileInfo(iniFile).absolutePath()));
    kvtest::writeFile(iniFile, "[Download]\r\nURL=" + url.toEncoded() + "\r\n");
}

}  // namespace

// The program as a user gets it from "cmake --install": the files in the
// usual places of a prefix, and both programs running from there.
class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filesInTheirPlaces_data();
    void filesInTheirPlaces();
    void desktopEntry();
    void iconInEachSize_data();
    void iconInEachSize();
    void converterRuns();
    void installedProgramSettings_data();
    void installedProgramSettings();

private:
    QString installed(const QString &path) const { return m_prefix.filePath(path); }

    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // The unprivileged user who starts the program must reach it.
    QVERIFY(QFile::setPermissions(m_prefix.path(), kOpenFolder));
    const Run install =
        run(QStringLiteral(KV_CMAKE), {u"--install"_s, QStringLiteral(KV_BUILD_DIR), u"--prefix"_s, m_prefix.path()});
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void TestInstall::filesInTheirPlaces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::addRow("program") << u"bin/kvcan"_s << true;
    QTest::addRow("converter") << u"bin/kvcan-convert"_s << true;
    QTest::addRow("desktop entry") << u"share/applications/kvcan.desktop"_s << false;
    QTest::addRow("icon") << u"share/icons/hicolor/128x128/apps/kvcan.png"_s << false;
    QTest::addRow("manual page") << u"share/man/man1/kvcan.1.gz"_s << false;
    QTest::addRow("converter's manual page") << u"share/man/man1/kvcan-convert.1.gz"_s << false;
    QTest::addRow("software-centre entry") << u"share/metainfo/example.kelvra.kvcan.metainfo.xml"_s << false;
    QTest::addRow("copyright") << u"share/doc/kelvracan/copyright"_s << false;
}

void TestInstall::filesInTheirPlaces()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QCOMPARE(file.permission(QFile::ExeOther), executable);
    QVERIFY(file.permission(QFile::ReadOther));
}

void TestInstall::desktopEntry()
{
    const QString entry = installed(u"share/applications/kvcan.desktop"_s);
    const Run validate = run(u"desktop-file-validate"_s, {entry});
    QCOMPARE(validate.exitCode, 0);
    QCOMPARE(validate.output, QByteArray());

    // The command and the icon it names are the installed ones.
    const QSettings desktop(entry, QSettings::IniFormat);
    QCOMPARE(desktop.value(u"Desktop Entry/Exec"_s).toString().section(u' ', 0, 0), u"kvcan"_s);
    QCOMPARE(desktop.value(u"Desktop Entry/Icon"_s).toString(), u"kvcan"_s);
    // A file manager offers the program for list files, which are plain text.
    QVERIFY(desktop.value(u"Desktop Entry/MimeType"_s).toString().split(u';').contains(u"text/plain"_s));
}

void TestInstall::iconInEachSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {48, 128, 256})
        QTest::addRow("%d", size) << size;
}

// Menus, docks and software centres each pick the size they show.
void TestInstall::iconInEachSize()
{
    QFETCH(int, size);
    const QImage icon(installed(u"share/icons/hicolor/%1x%1/apps/kvcan.png"_s.arg(size)));
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::converterRuns()
{
    const QString converter = installed(u"bin/kvcan-convert"_s);
    const Run version = run(converter, {u"--version"_s});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.output, "kvcan-convert " KV_VERSION "\n"_ba);

    // The sample list gives what the converter of the build gives.
    const QStringList arguments{QStringLiteral(KV_SAMPLE_LIST), u"-f"_s, u"csv-all"_s, u"-s"_s, u"3"_s};
    const Run converted = run(converter, arguments);
    QCOMPARE(converted.exitCode, 0);
    QVERIFY(converted.output.startsWith("\xEF\xBB\xBF\"Bierbezeichnung\""));
    QCOMPARE(converted.output, run(QStringLiteral(KV_CONVERT), arguments).output);
}

void TestInstall::installedProgramSettings_data()
{
    QTest::addColumn<bool>("userAddress");
    QTest::addColumn<QByteArray>("requested");
    QTest::addRow("the user's address wins") << true << "/benutzer.txt"_ba;
    QTest::addRow("the administrator's address applies") << false << "/programmordner.txt"_ba;
}

// Installed, the program's folder is not the user's to write: the settings
// live in the user's configuration folder, and a file beside the program
// (an administrator's) is read as well, the user's values winning. The
// download address in the settings tells which file was read.
void TestInstall::installedProgramSettings()
{
    QFETCH(bool, userAddress);
    QFETCH(QByteArray, requested);
    QTemporaryDir home;
    QVERIFY(QFile::setPermissions(home.path(), kOpenFolder | QFile::WriteOther));
    const QString config = home.filePath(u".config"_s);
    HttpServer server;
    server.setScript({HttpServer::reply(200, kvtest::ansiFile(kvtest::listLines({{u"Pils"_s}})))});
    const QString userFile = config + u"/kelvraCan/kvcan.ini"_s;
    if (userAddress) {
        writeDownloadUrl(userFile, server.url(u"/benutzer.txt"_s));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(userFile).absolutePath()));
        kvtest::writeFile(userFile, "[Export]\r\nName=Meine Dosen\r\n");
    }
    writeDownloadUrl(installed(u"bin/kvcan.ini"_s), server.url(u"/programmordner.txt"_s));
    if (QTest::currentTestFailed())
        return;
    // For an unprivileged user; root may write anywhere, so it starts the
    // program as "nobody".
    QVERIFY(QFile::setPermissions(installed(u"bin"_s), kClosedFolder));
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(installed(u"bin"_s), kOpenFolder); });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList command{installed(u"bin/kvcan"_s), u"/D"_s};
    if (geteuid() == 0)
        program.start(u"setpriv"_s,
                      QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s} + command);
    else
        program.start(command.first(), command.mid(1));
    const auto stop = qScopeGuard([&] {
        program.terminate();
        if (!program.waitForFinished(5000))
            program.kill();
        program.waitForFinished();
    });

    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 30000);
    QCOMPARE(server.requests().first().requestLine(), "GET " + requested + " HTTP/1.1");
    // It goes on running with the downloaded list, until it is asked to end:
    // ended by the request, not by itself.
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
