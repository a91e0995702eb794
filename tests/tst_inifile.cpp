/*
 * Exercises TIniFile by writing raw bytes into a file in a fresh QTemporaryDir, building a
 * TIniFile on that path, and comparing what ReadString returns or what bytes WriteString leaves on
 * disk. In each data-driven pair, the X_data slot adds rows and slot X fetches them by column
 * name, so the names and types in both must match. Further tests cover settingsFilePath,
 * settingsFolder, settingsFile and useSettingsFile, which choose between the file beside the
 * executable and the user's folder. Failure paths are expected to throw KvError with an exact
 * message and leave the file's bytes untouched. Two tests touch files outside a temporary folder
 * and remove them through scope guards.
 */
#include "kl_error.h"
#include "kl_inifile.h"
#include "kl_textcodec.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void write_data();
    void write();
    void writtenValuesReadBack();
    void severalKeysInOneWrite();
    void writeCreatesTheFolder();
    void writeProtectedFolder_data();
    void writeProtectedFolder();
    void fileReadOnlyInPartIsNotOverwritten_data();
    void fileReadOnlyInPartIsNotOverwritten();
    void userValuesWin_data();
    void userValuesWin();
    void settingsBesideTheExecutable_data();
    void settingsBesideTheExecutable();
    void installedProgramKeepsSettingsWithTheUser();
    void settingsKeptElsewhere();
    void readsOnlyFilesUpTo1MiB_data();
    void readsOnlyFilesUpTo1MiB();
    void seesChangesOfOtherPrograms();
};

void TestIniFile::read_data()
{
    // Every row reads key Name of section Export with the default "<default>", so an expected
    // "<default>" means ReadString found no such key.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("value");
    const QString missing = u"<default>"_s;
    // A null QByteArray makes read() skip creating the file, while an empty but non-null array
    // would create an empty one.
    QTest::addRow("no file") << QByteArray() << missing;
    QTest::addRow("missing key") << QByteArray("[Export]\r\nConverter=C:\\listdb.exe\r\n") << missing;
    // An existing empty value beats the default: the expected result is an empty string, not
    // "<default>".
    QTest::addRow("present but empty") << QByteArray("[Export]\r\nName=\r\n") << QString();
    // Blanks around the value are trimmed, so a value of blanks only reads as empty.
    QTest::addRow("present, blanks only") << QByteArray("[Export]\r\nName=   \r\n") << QString();
    // Both the section name and the key are matched without regard to letter case.
    QTest::addRow("letter case ignored") << QByteArray("[EXPORT]\r\nnAmE=Dosen\r\n") << u"Dosen"_s;
    QTest::addRow("blanks around key and value")
        << QByteArray("[ Export ]\r\n  Name  =  Meine Dosen  \r\n") << u"Meine Dosen"_s;
    QTest::addRow("key of another section")
        << QByteArray("[Andere]\r\nName=X\r\n[Export]\r\nDestination=Y\r\n") << missing;
    // A key above the first section header belongs to no section.
    QTest::addRow("key before every section") << QByteArray("Name=X\r\n[Export]\r\n") << missing;
    // When a key repeats, the first occurrence wins; the next row shows the same holds across a
    // repeated section.
    QTest::addRow("first of two keys") << QByteArray("[Export]\r\nName=Erster\r\nName=Zweiter\r\n") << u"Erster"_s;
    QTest::addRow("first of two sections")
        << QByteArray("[Export]\r\nName=Erster\r\n[Export]\r\nName=Zweiter\r\n") << u"Erster"_s;
    // Only the first '=' splits key from value.
    QTest::addRow("equals sign in the value") << QByteArray("[Export]\r\nName=a=b\r\n") << u"a=b"_s;
    // A line starting with ';' is a comment, even when the rest looks like the key.
    QTest::addRow("comment") << QByteArray("[Export]\r\n;Name=X\r\n") << missing;
    QTest::addRow("LF line ends") << QByteArray("[Export]\nName=Dosen\n") << u"Dosen"_s;
    // A lone CR ends a line, and the last line needs no line end at all.
    QTest::addRow("CR line ends") << QByteArray("[Export]\rName=Dosen") << u"Dosen"_s;
    QTest::addRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Export]\r\nName=Bierdosen Größe\r\n") << u"Bierdosen Größe"_s;
    // Without a byte-order mark, the test expects bytes that are not valid UTF-8 to be read as an
    // 8-bit code page.
    QTest::addRow("8-bit code page") << QByteArray("[Export]\r\nName=M\xFCnchen\r\n") << u"München"_s;
    // As a Windows editor saves a file as "Unicode".
    const QString text = u"[Export]\r\nName=Ležák\r\n"_s;
    QTest::addRow("UTF-16 LE with byte-order mark")
        << encodingBom(TextEncoding::Utf16LE) + encodeText(text, TextEncoding::Utf16LE) << u"Ležák"_s;
    QTest::addRow("UTF-16 BE with byte-order mark")
        << encodingBom(TextEncoding::Utf16BE) + encodeText(text, TextEncoding::Utf16BE) << u"Ležák"_s;
    // Without a mark, UTF-16 and its byte order still have to be recognised from the content
    // alone.
    QTest::addRow("UTF-16 LE without byte-order mark") << encodeText(text, TextEncoding::Utf16LE) << u"Ležák"_s;
    QTest::addRow("UTF-16 BE without byte-order mark") << encodeText(text, TextEncoding::Utf16BE) << u"Ležák"_s;
    QTest::addRow("UTF-8 without byte-order mark") << text.toUtf8() << u"Ležák"_s;
    // 2047 characters is the longest value kept: the next row appends "yz", giving 2049, and both
    // extra characters are dropped.
    QTest::addRow("2047 characters kept") << "[Export]\r\nName=" + QByteArray(2047, 'x') + "\r\n"
                                          << QString(2047, u'x');
    QTest::addRow("cut to 2047 characters") << "[Export]\r\nName=" + QByteArray(2047, 'x') + "yz\r\n"
                                            << QString(2047, u'x');
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan.ini"_s);
    if (!content.isNull())
        kvtest::writeFile(path, content);
    // A fresh TIniFile per row keeps the rows independent of each other.
    QCOMPARE(TIniFile(path).ReadString(u"Export"_s, u"Name"_s, u"<default>"_s), value);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    // A new file gets CRLF line ends and the key spelled as WriteString was given it.
    QTest::addRow("new file") << QByteArray() << u"Dosen"_s << QByteArray("[Export]\r\nName=Dosen\r\n");
    QTest::addRow("empty value") << QByteArray() << QString() << QByteArray("[Export]\r\nName=\r\n");
    // NAME is matched ignoring case and rewritten with the caller's spelling Name, while the
    // header [export], the comment and every other line keep their bytes.
    QTest::addRow("value replaced, everything else kept")
        << QByteArray("; Kommentar\r\n[Andere]\r\nName=bleibt\r\n\r\n[export]\r\nconverter=C:\\l.exe\r\n"
                      "NAME=alt\r\nDestination=D:\\d.pdb\r\n")
        << u"neu"_s
        << QByteArray("; Kommentar\r\n[Andere]\r\nName=bleibt\r\n\r\n[export]\r\nconverter=C:\\l.exe\r\n"
                      "Name=neu\r\nDestination=D:\\d.pdb\r\n");
    // A new key goes after the last key of its section, before the blank line that separates it
    // from the next section.
    QTest::addRow("key added at the end of its section")
        << QByteArray("[Export]\r\nConverter=c\r\n\r\n[Andere]\r\nName=bleibt\r\n") << u"neu"_s
        << QByteArray("[Export]\r\nConverter=c\r\nName=neu\r\n\r\n[Andere]\r\nName=bleibt\r\n");
    // An LF-only file is rewritten with CRLF throughout, and the new section is preceded by one
    // blank line.
    QTest::addRow("section added after a blank line")
        << QByteArray("[Andere]\nx=1\n") << u"neu"_s << QByteArray("[Andere]\r\nx=1\r\n\r\n[Export]\r\nName=neu\r\n");
    // Each CR and LF in the value becomes one blank: "a\r\n[Export]\nName=b" gives "a", two
    // blanks, "[Export]", one blank, "Name=b", so the value cannot open a section of its own.
    QTest::addRow("line breaks cannot start new lines")
        << QByteArray() << u"a\r\n[Export]\nName=b"_s << QByteArray("[Export]\r\nName=a  [Export] Name=b\r\n");
    // A NUL would cut the file short, and such a file is never written again.
    QTest::addRow("NUL cannot end the text") << QByteArray("[Export]\r\nName=alt\r\n[Andere]\r\nx=1\r\n") << u"a\0b"_s
                                             << QByteArray("[Export]\r\nName=a b\r\n[Andere]\r\nx=1\r\n");
    // The unchanged line's ü survives the rewrite in the same byte form as the newly written ö.
    QTest::addRow("8-bit file keeps its umlauts") << QByteArray("[Andere]\r\nOrt=M\xFCnchen\r\n") << u"Größe"_s
                                                  << QByteArray("[Andere]\r\nOrt=München\r\n\r\n[Export]\r\n"
                                                                "Name=Größe\r\n");
    // A file keeps its encoding, and every other section and key.
    const QString other = u"[Andere]\r\nOrt=Plzeň\r\n[Export]\r\nName=alt\r\n"_s;
    const QString changed = u"[Andere]\r\nOrt=Plzeň\r\n[Export]\r\nName=Ležák\r\n"_s;
    // Six rows, one per encoding with and without its mark. The expected bytes use the same
    // encoding and mark as the input, so a write never converts these files.
    for (const auto &[name, encoding] :
         {std::pair{"UTF-16 LE", TextEncoding::Utf16LE}, std::pair{"UTF-16 BE", TextEncoding::Utf16BE},
          std::pair{"UTF-8", TextEncoding::Utf8}}) {
        QTest::addRow("%s with byte-order mark", name)
            << encodingBom(encoding) + encodeText(other, encoding) << u"Ležák"_s
            << encodingBom(encoding) + encodeText(changed, encoding);
        QTest::addRow("%s without byte-order mark", name)
            << encodeText(other, encoding) << u"Ležák"_s << encodeText(changed, encoding);
    }
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan.ini"_s);
    if (!before.isNull())
        kvtest::writeFile(path, before);
    TIniFile(path).WriteString(u"Export"_s, u"Name"_s, value);
    // Raw bytes are compared, so line ends, encoding and byte-order mark all count.
    QCOMPARE(kvtest::readFile(path), after);
}

void TestIniFile::writtenValuesReadBack()
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"kvcan.ini"_s));
    // 2040 'ä' plus the 13 characters of "/Ende ist weg" make 2053; reading keeps the first 2047,
    // so the last six, "st weg", are lost.
    const QString longValue = QString(2040, u'ä') + u"/Ende ist weg"_s;
    ini.WriteString(u"Export"_s, u"Converter"_s, u"/opt/mit Leer/listdb.exe"_s);
    ini.WriteString(u"Export"_s, u"Destination"_s, longValue);
    ini.WriteString(u"Export"_s, u"Name"_s, QString());
    QCOMPARE(ini.ReadString(u"Export"_s, u"Converter"_s, {}), u"/opt/mit Leer/listdb.exe"_s);
    QCOMPARE(ini.ReadString(u"Export"_s, u"Destination"_s, {}), longValue.left(2047));
    // The unusual default only serves to show that an empty stored value is returned in place of
    // the default.
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, u"Davizazavadezu"_s), QString());
}

// Several keys at once give the file that writing them one by one gives.
void TestIniFile::severalKeysInOneWrite()
{
    QTemporaryDir dir;
    // Datei2 already exists, so it is replaced where it stands and stays first, while Datei1 and
    // Ordner are appended after it in list order.
    const QByteArray before("[Zuletzt]\r\nDatei2=alt\r\n\r\n[Export]\r\nName=bleibt\r\n");
    const QList<std::pair<QString, QString>> entries{
        {u"Datei1"_s, u"/a.txt"_s}, {u"Datei2"_s, QString()}, {u"Ordner"_s, u"/listen"_s}};
    const QString oneByOne = dir.filePath(u"einzeln.ini"_s);
    const QString atOnce = dir.filePath(u"zusammen.ini"_s);
    kvtest::writeFile(oneByOne, before);
    kvtest::writeFile(atOnce, before);
    for (const auto &[key, value] : entries)
        TIniFile(oneByOne).WriteString(u"Zuletzt"_s, key, value);
    TIniFile(atOnce).WriteStrings(u"Zuletzt"_s, entries);
    QCOMPARE(kvtest::readFile(atOnce), kvtest::readFile(oneByOne));
    QCOMPARE(kvtest::readFile(atOnce),
             QByteArray("[Zuletzt]\r\nDatei2=\r\nDatei1=/a.txt\r\nOrdner=/listen\r\n\r\n[Export]\r\nName=bleibt\r\n"));
}

void TestIniFile::writeCreatesTheFolder()
{
    QTemporaryDir dir;
    // Neither folder level below the temporary folder exists yet; WriteString has to create both.
    const QString path = dir.filePath(u"config/kelvraCan/kvcan.ini"_s);
    TIniFile(path).WriteString(u"Export"_s, u"Name"_s, u"Dosen"_s);
    QCOMPARE(kvtest::readFile(path), QByteArray("[Export]\r\nName=Dosen\r\n"));
}

// As an unprivileged user, in a write-protected folder: a writable file is
// written in place, a write-protected one stays as it was.
void TestIniFile::writeProtectedFolder_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::addRow("file writable") << true;
    QTest::addRow("file write-protected") << false;
}

void TestIniFile::writeProtectedFolder()
{
    QFETCH(bool, fileWritable);
    QString output;
    // The data tag selects the same row when the test is rerun. A non-negative rc is the rerun's
    // result and ends this run; a negative one means the test body runs in this process.
    const QByteArray test = "writeProtectedFolder:"_ba + QTest::currentDataTag();
    if (const int rc = kvtest::rerunUnprivileged(test.constData(), &output); rc >= 0) {
        QVERIFY2(rc == 0, qPrintable(output));
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan.ini"_s);
    const QByteArray before("[Andere]\r\nWichtig=ja\r\n[Export]\r\nName=alt\r\n");
    kvtest::writeFile(path, before);
    if (!fileWritable)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // Without write permission on the folder, no file can be created or renamed in it, so only an
    // in-place write into a writable file can succeed.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The guard gives back write permission so QTemporaryDir can delete the folder, even when a
    // QVERIFY returns early.
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    TIniFile ini(path);
    try {
        ini.WriteString(u"Export"_s, u"Name"_s, u"neu"_s);
        // Reached only if WriteString did not throw, which this row must allow.
        QVERIFY2(fileWritable, "the write did not fail");
    } catch (const KvError &e) {
        QVERIFY2(!fileWritable, qPrintable(e.message()));
        QCOMPARE(e.message(), u"In %1 kann nicht geschrieben werden"_s.arg(QDir::toNativeSeparators(path)));
    }
    // Only Name may change: the [Andere] section and the order of lines are expected byte for
    // byte.
    QCOMPARE(kvtest::readFile(path), fileWritable ? QByteArray(before).replace("Name=alt", "Name=neu") : before);
    // The same object is asked afterwards, so its view must match the file whether the write
    // succeeded or failed.
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), fileWritable ? u"neu"_s : u"alt"_s);
}

void TestIniFile::fileReadOnlyInPartIsNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("content");
    // The explicit size 37 makes the array run past the NUL, where the length of a C string would
    // stop.
    QTest::addRow("NUL in the middle") << QByteArray("[Export]\r\nName=alt\r\n\0[Andere]\r\nWichtig=ja\r\n", 37);
    QTest::addRow("UTF-16 with a NUL") << encodingBom(TextEncoding::Utf16LE)
            + encodeText(u"[Export]\r\nName=alt\r\n\0[Andere]"_s, TextEncoding::Utf16LE);
    // One extra byte leaves an odd byte count, so the last UTF-16 unit is incomplete.
    QTest::addRow("UTF-16 with a dangling byte")
        << encodingBom(TextEncoding::Utf16LE) + encodeText(u"[Export]\r\nName=alt\r\n"_s, TextEncoding::Utf16LE) + 'x';
}

// A file that cannot be read whole is never rewritten: the part that could
// not be read would be lost. The part before still counts.
void TestIniFile::fileReadOnlyInPartIsNotOverwritten()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = kvtest::writeFile(dir.filePath(u"kvcan.ini"_s), content);
    TIniFile ini(path);
    // What precedes the unreadable part is still read: Name gives "alt".
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"alt"_s);
    try {
        ini.WriteString(u"Export"_s, u"Name"_s, u"neu"_s);
        QFAIL("written");
    } catch (const KvError &e) {
        QCOMPARE(e.message(),
                 u"Die Datei %1 kann nicht vollständig gelesen werden; die Einstellung wird darin nicht "
                 "gespeichert."_s.arg(QDir::toNativeSeparators(path)));
    }
    // The file must keep every byte, including those after the point where reading stopped.
    QCOMPARE(kvtest::readFile(path), content);
}

void TestIniFile::userValuesWin_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("value");
    // The program file's URL applies only when the user's file is missing or has no URL key.
    const QByteArray administrator = "[Download]\r\nURL=http://verwalter.example/\r\n";
    QTest::addRow("no user file") << QByteArray() << administrator << u"http://verwalter.example/"_s;
    QTest::addRow("user file without the key")
        << "[Export]\r\nName=x\r\n"_ba << administrator << u"http://verwalter.example/"_s;
    QTest::addRow("user's value") << "[Download]\r\nURL=http://ich.example/\r\n"_ba << administrator
                                  << u"http://ich.example/"_s;
    // An empty user value still wins over the administrator's.
    QTest::addRow("user's empty value") << "[Download]\r\nURL=\r\n"_ba << administrator << QString();
    QTest::addRow("in neither") << QByteArray() << QByteArray() << u"<default>"_s;
}

// The file beside the executable is read after the user's own and never
// written.
void TestIniFile::userValuesWin()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, program);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString userFile = dir.filePath(u"benutzer/kvcan.ini"_s);
    const QString programFile = dir.filePath(u"kvcan.ini"_s);
    if (!user.isNull()) {
        QVERIFY(QDir().mkpath(dir.filePath(u"benutzer"_s)));
        kvtest::writeFile(userFile, user);
    }
    if (!program.isNull())
        kvtest::writeFile(programFile, program);
    // The first path is read and written; the list holds further files that are only read,
    // consulted after it.
    TIniFile ini(userFile, {programFile});
    QCOMPARE(ini.ReadString(u"Download"_s, u"URL"_s, u"<default>"_s), value);

    // The write goes to the user file and creates it, and its folder, in the rows that did not
    // make them.
    ini.WriteString(u"Export"_s, u"Name"_s, u"neu"_s);
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"neu"_s);
    QCOMPARE(kvtest::readFile(programFile), program);
}

void TestIniFile::settingsBesideTheExecutable_data()
{
    QTest::addColumn<QString>("exeName");
    QTest::addColumn<QString>("iniName");
    // Only the last suffix is replaced by .ini, and a name without a suffix gains one.
    QTest::addRow("no extension") << u"kvcan"_s << u"kvcan.ini"_s;
    QTest::addRow("extension replaced") << u"kvcan.exe"_s << u"kvcan.ini"_s;
    QTest::addRow("only the last extension") << u"kv.can.exe"_s << u"kv.can.ini"_s;
}

void TestIniFile::settingsBesideTheExecutable()
{
    QFETCH(QString, exeName);
    QFETCH(QString, iniName);
    QTemporaryDir dir;
    QCOMPARE(settingsFilePath(dir.filePath(exeName)), dir.filePath(iniName));
    // When the executable's folder does not exist, the same file name is placed in the user's
    // settings folder.
    QCOMPARE(settingsFilePath(dir.filePath(u"fehlt/"_s + exeName)),
             QDir(kvtest::userSettingsFolder()).filePath(iniName));
}

// An installed program writes each user's settings into the user's folder,
// even where its own folder could be written (an administrator's first run,
// started by the installer): the installer's marker tells, and an
// administrator's file beside the executable is still read.
void TestIniFile::installedProgramKeepsSettingsWithTheUser()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"kvcan.exe"_s);
    // The empty kvcan.installed marker is what moves the settings to the user's folder, although
    // this temporary folder is writable.
    kvtest::writeFile(dir.filePath(u"kvcan.installed"_s), {});
    kvtest::writeFile(dir.filePath(u"kvcan.ini"_s), "[Download]\r\nURL=admin\r\n");
    const QString user = QDir(kvtest::userSettingsFolder()).filePath(u"kvcan.ini"_s);
    QCOMPARE(settingsFolder(exe), kvtest::userSettingsFolder());
    QCOMPARE(settingsFilePath(exe), user);
    // Removed before and after, so a user file from another run cannot supply Download/URL, which
    // would win over "admin".
    QFile::remove(user);
    const auto cleanUp = qScopeGuard([&] { QFile::remove(user); });
    TIniFile settings = settingsFile(exe);
    // URL comes from the administrator's file, as the user's file has none.
    QCOMPARE(settings.ReadString(u"Download"_s, u"URL"_s, {}), u"admin"_s);
    settings.WriteString(u"Export"_s, u"Name"_s, u"Meine"_s);
    // The administrator's file keeps its bytes; the new key is expected only in the user's file.
    QCOMPARE(kvtest::readFile(dir.filePath(u"kvcan.ini"_s)), QByteArray("[Download]\r\nURL=admin\r\n"));
    QCOMPARE(TIniFile(user).ReadString(u"Export"_s, u"Name"_s, {}), u"Meine"_s);
}

// A program that shows the window beside its own work (a benchmark) keeps
// the settings in a file of its choice: the file beside it is neither read
// nor written, until it goes back to the usual place.
void TestIniFile::settingsKeptElsewhere()
{
    // With no file chosen, settingsFilePath() names the usual place. This test writes there, and
    // the guard removes the file again.
    const QString beside = settingsFilePath();
    kvtest::writeFile(beside, "[Download]\r\nURL=beside\r\n");
    const auto cleanUp = qScopeGuard([&] {
        // Resetting in the guard keeps the chosen file from outliving this test, even after a
        // failed comparison.
        useSettingsFile({});
        QFile::remove(beside);
    });
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(u"bench/settings.ini"_s);

    useSettingsFile(elsewhere);
    QCOMPARE(settingsFilePath(), elsewhere);
    TIniFile settings = settingsFile();
    // The file beside is not read at all: the default comes back although that file holds a URL.
    QCOMPARE(settings.ReadString(u"Download"_s, u"URL"_s, u"<default>"_s), u"<default>"_s);
    settings.WriteString(u"Download"_s, u"URL"_s, u"elsewhere"_s);
    QCOMPARE(kvtest::readFile(beside), QByteArray("[Download]\r\nURL=beside\r\n"));
    QCOMPARE(TIniFile(elsewhere).ReadString(u"Download"_s, u"URL"_s, {}), u"elsewhere"_s);

    // An empty path restores the usual place.
    useSettingsFile({});
    QCOMPARE(settingsFilePath(), beside);
    QCOMPARE(settingsFile().ReadString(u"Download"_s, u"URL"_s, {}), u"beside"_s);
}

// A settings file holds a few dozen lines: one over 1 MiB would cost the
// start seconds and memory (a file of 99 MB took 18 s). It holds no values
// for the program, its refusal is said, and it is never written over; one
// of 1 MiB is read but not made larger. (Pipes and devices as settings
// files: tst_specialfiles.)
void TestIniFile::readsOnlyFilesUpTo1MiB_data()
{
    QTest::addColumn<QString>("kind");
    // An empty refusal marks a file that is read normally.
    QTest::addColumn<QString>("refusal");  // %1: the file
    QTest::addColumn<QString>("notSaved");
    QTest::addRow("one byte over 1 MiB")
        << u"large"_s
        << u"Die Einstellungsdatei %1 ist größer als 1 MiB und wird nicht gelesen. Das Programm arbeitet mit seinen "
           "Vorgaben und schreibt nichts in diese Datei."_s
        << u"Die Datei %1 ist größer als 1 MiB; die Einstellung wird darin nicht gespeichert."_s;
    QTest::addRow("1 MiB") << u"1 MiB"_s << QString()
                           << u"Die Datei %1 würde größer als 1 MiB; die Einstellung wird darin nicht gespeichert."_s;
}

void TestIniFile::readsOnlyFilesUpTo1MiB()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    QFETCH(QString, notSaved);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvcan.ini"_s);
    const QByteArray values = "[Export]\r\nName=Meine Dosen\r\n; "_ba;
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    // The file is exactly kMiB bytes, or one more for "large". The 30 bytes of values are followed
    // by 1048544 (or 1048545) 'x' and CRLF, and the "; " makes the filler a comment line.
    const QByteArray before = values + QByteArray(kMiB - values.size() - 2 + (kind == u"large"), 'x') + "\r\n";
    kvtest::writeFile(path, before);

    TIniFile ini(path);
    // arg is skipped for the empty refusal, because the accepted file must report an empty string.
    QCOMPARE(ini.refusal(), refusal.isEmpty() ? refusal : refusal.arg(QDir::toNativeSeparators(path)));
    // A refused file yields no values at all, so the default "Vorgabe" comes back instead of
    // "Meine Dosen".
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, u"Vorgabe"_s), refusal.isEmpty() ? u"Meine Dosen"_s : u"Vorgabe"_s);
    try {
        // Adding a key would push the 1 MiB file over the limit, and the larger file is refused
        // outright; both throw with the row's message.
        ini.WriteString(u"Export"_s, u"Destination"_s, u"/home/ich/dosen.pdb"_s);
        QFAIL("written");
    } catch (const KvError &e) {
        QCOMPARE(e.message(), notSaved.arg(QDir::toNativeSeparators(path)));
    }
    // Whichever message was thrown, the file must keep its exact bytes.
    QCOMPARE(kvtest::readFile(path), before);
}

// Values are read once per change of the file, not once per question; what
// another program writes is still seen at the next question.
void TestIniFile::seesChangesOfOtherPrograms()
{
    QTemporaryDir dir;
    const QString path = kvtest::writeFile(dir.filePath(u"kvcan.ini"_s), "[Export]\r\nName=eins\r\n");
    // ReadString is called on a const object, yet it must notice changes on disk.
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"eins"_s);
    // Replaced as this program replaces it, by a file of the same size.
    const QString other = kvtest::writeFile(dir.filePath(u"neu.ini"_s), "[Export]\r\nName=zwei\r\n");
    // "zwei" has the same length as "eins", so the replacement cannot be told apart by size alone.
    QVERIFY(QFile::remove(path) && QFile::rename(other, path));
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"zwei"_s);
    // Written over in place, as an editor may.
    kvtest::writeFile(path, "[Export]\r\nName=drei, länger\r\n");
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"drei, länger"_s);
    // Written by another TIniFile of this program.
    TIniFile(path).WriteString(u"Export"_s, u"Name"_s, u"vier"_s);
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, {}), u"vier"_s);
    QVERIFY(QFile::remove(path));
    // Once the file is gone, the earlier values no longer count and the default returns.
    QCOMPARE(ini.ReadString(u"Export"_s, u"Name"_s, u"Vorgabe"_s), u"Vorgabe"_s);
}

// QTEST_GUILESS_MAIN supplies a main() with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
