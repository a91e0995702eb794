/*
 * Tests, without any window, the helpers behind what the program keeps: the recent files list and
 * last folder in a TIniFile, the start folder of file dialogs, the window layout bytes, the
 * clipboard text of rows, and the check of dropped URLs. init gives each test function a fresh
 * temporary folder with a subfolder "ordner", and path() and file() name or create files in it.
 * One test starts several KV_RECENTWRITER processes at once on the same settings file to check
 * that their writes do not overwrite each other.
 */
#include "kc_drop.h"
#include "kc_recentfiles.h"
#include "kc_rowselection.h"
#include "kc_rowtext.h"
#include "kc_windowlayout.h"
#include "kl_inifile.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// What the window remembers between runs and hands over to other programs,
// without a window: the recent list files, the folders of the file dialogs,
// the window's layout in the settings file, the clipboard text of a row and
// the files a drop carries.
class TestRemember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addsRecentFiles_data();
    void addsRecentFiles();
    void keepsRecentFilesInTheSettingsFile();
    void readsHandEditedRecentFiles();
    void showsOnlyThisUsersRecentFiles();
    void keepsEveryProgramsRecentFile();
    void startsDialogsInAFolderThatExists_data();
    void startsDialogsInAFolderThatExists();
    void keepsTheWindowLayout_data();
    void keepsTheWindowLayout();
    void copiesARowAsTabSeparatedText_data();
    void copiesARowAsTabSeparatedText();
    void checksDroppedFiles_data();
    void checksDroppedFiles();

private:
    // Valid only after init; each test function's folder differs from the last.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Creates the file with one byte of content and returns the path that writeFile gives back,
    // which the tests use as the file's path.
    QString file(const QString &name) const { return kvtest::writeFile(path(name), "x"); }

    // Replaced in every init, which destroys the former QTemporaryDir and with it the former
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRemember::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The subfolder serves the ".." row, the last folder rows and the dropped folder row.
    QDir(m_dir->path()).mkdir(u"ordner"_s);
}

void TestRemember::addsRecentFiles_data()
{
    QTest::addColumn<QStringList>("before");  // names in the temporary folder
    QTest::addColumn<QString>("opened");      // as the caller names it; %1 is the folder
    QTest::addColumn<QStringList>("after");
    // Eight names: seven of them and then an eighth fill the list, and a ninth pushes the oldest
    // out.
    const QStringList eight{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    // The opened file is never created, so added() takes a path whose file does not exist.
    QTest::addRow("first file") << QStringList() << u"%1/a"_s << QStringList{u"a"_s};
    QTest::addRow("newest first") << QStringList{u"a"_s, u"b"_s} << u"%1/c"_s << QStringList{u"c"_s, u"a"_s, u"b"_s};
    QTest::addRow("opened again moves to the top")
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"%1/c"_s << QStringList{u"c"_s, u"a"_s, u"b"_s};
    // "ordner/../b" names the same file as "b", so it moves b to the top and does not add a second
    // entry.
    QTest::addRow("the same file through ..")
        << QStringList{u"a"_s, u"b"_s} << u"%1/ordner/../b"_s << QStringList{u"b"_s, u"a"_s};
    QTest::addRow("eight kept") << eight.first(7) << u"%1/8"_s
                                << QStringList{u"8"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    // With eight kept and "9" added, "8", the last entry, is dropped: newest first, at most eight.
    QTest::addRow("the oldest of nine dropped")
        << eight << u"%1/9"_s << QStringList{u"9"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    // A name with a line break or a trailing blank leaves the list as it was.
    QTest::addRow("a name with a line break is not kept") << QStringList{u"a"_s} << u"%1/x\ny"_s << QStringList{u"a"_s};
    QTest::addRow("a name ending in a blank is not kept") << QStringList{u"a"_s} << u"%1/x "_s << QStringList{u"a"_s};
    QTest::addRow("umlauts and an ampersand are kept")
        << QStringList{u"a"_s} << u"%1/Dosen & Bier ü.txt"_s << QStringList{u"Dosen & Bier ü.txt"_s, u"a"_s};
}

void TestRemember::addsRecentFiles()
{
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    QStringList files;
    // Only the files listed before the opening are created, in their list order.
    for (const QString &name : before)
        files.append(file(name));
    QStringList expected;
    for (const QString &name : after)
        expected.append(path(name));
    // %1 becomes the temporary folder, and the expected list is built with path(), so both compare
    // as full paths.
    QCOMPARE(RecentFiles::added(files, opened.arg(m_dir->path())), expected);
}

void TestRemember::keepsRecentFilesInTheSettingsFile()
{
    TIniFile settings(path(u"kvcan.ini"_s));
    // The middle file is never created, so a missing file must still be written and read back.
    const QStringList files{file(u"neu.txt"_s), path(u"fehlt jetzt.txt"_s), file(u"alt.txt"_s)};
    RecentFiles::write(settings, files);
    // Read through a new TIniFile on the same file name, so the list is checked as stored in the
    // file, not as held by the object that wrote it.
    QCOMPARE(RecentFiles::read(TIniFile(settings.FileName())), files);  // the missing file stays listed
    // Writing a shorter list removes the former extra entries; an empty list leaves none.
    RecentFiles::write(settings, {files.last()});
    QCOMPARE(RecentFiles::read(settings), QStringList{files.last()});
    RecentFiles::write(settings, {});
    QCOMPARE(RecentFiles::read(settings), QStringList());

    // The trailing slash is dropped: "ordner/" is read back as the folder without it.
    RecentFiles::setLastFolder(settings, path(u"ordner/"_s));
    QCOMPARE(RecentFiles::lastFolder(settings), path(u"ordner"_s));
    // Other sections stay as they were.
    settings.WriteString(u"Export"_s, u"Name"_s, u"Dosen"_s);
    RecentFiles::write(settings, files);
    QCOMPARE(settings.ReadString(u"Export"_s, u"Name"_s, {}), u"Dosen"_s);
}

void TestRemember::readsHandEditedRecentFiles()
{
    const QString a = file(u"a"_s);
    const QString b = file(u"b"_s);
    // A hand-edited section with CRLF line ends: an empty entry, a repeat of a as Datei4, and b
    // once more under Datei9 after a gap. Paths use the local 8-bit encoding.
    kvtest::writeFile(path(u"kvcan.ini"_s),
                      ("[Zuletzt]\r\nDatei1=\r\nDatei2=" + QFile::encodeName(a) + "\r\nDatei3=" + QFile::encodeName(b)
                       + "\r\nDatei4=" + QFile::encodeName(a) + "\r\nDatei9=" + QFile::encodeName(b) + "\r\n"));
    // Only a and b come back, once each and in the order of their first appearance.
    QCOMPARE(RecentFiles::read(TIniFile(path(u"kvcan.ini"_s))), (QStringList{a, b}));
}

// An installed program reads the administrator's settings beside it too:
// the files another user opened there are not this user's.
void TestRemember::showsOnlyThisUsersRecentFiles()
{
    const QString beside = path(u"kvcan.ini"_s);
    // The settings file beside the program, filled as another user left it.
    TIniFile other(beside);
    RecentFiles::write(other, {file(u"fremd.txt"_s)});
    RecentFiles::setLastFolder(other, path(u"fremder ordner"_s));
    other.WriteString(u"Download"_s, u"URL"_s, u"http://liste.example/bier.txt"_s);

    QVERIFY(QDir().mkpath(path(u"benutzer"_s)));
    // The user's own file, made with the file beside the program given as second argument.
    TIniFile mine(path(u"benutzer/kvcan.ini"_s), {beside});
    // Recent files and the last folder are not taken from the file beside the program.
    QCOMPARE(RecentFiles::read(mine), QStringList());
    QCOMPARE(RecentFiles::lastFolder(mine), QString());
    // What the administrator set for everyone still applies.
    QCOMPARE(mine.ReadString(u"Download"_s, u"URL"_s, {}), u"http://liste.example/bier.txt"_s);
    // Remembering a file writes into the user's file only; the file beside keeps its own entry.
    RecentFiles::remember(mine, file(u"meine.txt"_s));
    QCOMPARE(RecentFiles::read(mine), QStringList{file(u"meine.txt"_s)});
    QCOMPARE(RecentFiles::read(other), QStringList{file(u"fremd.txt"_s)});
}

// Programs opened at the same moment each add their list file: none writes
// over another's entry.
void TestRemember::keepsEveryProgramsRecentFile()
{
    // As many programs as the list keeps, so no entry may be lost to the limit, only to an
    // overwrite.
    constexpr int kPrograms = RecentFiles::kLimit;
    // Three rounds, each on its own settings file, to give overlapping writes more chances.
    for (int round = 0; round < 3; ++round) {
        const QString settings = path(u"runde%1.ini"_s.arg(round));
        QStringList opened;
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int program = 0; program < kPrograms; ++program) {
            opened.append(file(u"liste-%1-%2.txt"_s.arg(round).arg(program)));
            programs.push_back(std::make_unique<QProcess>());
            // Each helper is given the settings file and its own list file.
            programs.back()->start(QStringLiteral(KV_RECENTWRITER), {settings, opened.last()});
        }
        // Every process must have started before any is released below.
        for (const auto &program : programs)
            QVERIFY(program->waitForStarted());
        // All set going at once.
        for (const auto &program : programs) {
            // The line break releases each process; writing it only after all have started makes
            // their writes overlap.
            program->write("\n");
            QVERIFY(program->waitForBytesWritten());
        }
        for (const auto &program : programs) {
            // Up to a minute per process; a failing one shows its error output.
            QVERIFY(program->waitForFinished(60000));
            QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
        }
        QStringList stored = RecentFiles::read(TIniFile(settings));
        // The programs finish in any order, so the stored list is sorted before comparing. opened
        // was built in ascending name order, and the single digit numbers keep it sorted.
        stored.sort();
        QCOMPARE(stored, opened);
    }
}

void TestRemember::startsDialogsInAFolderThatExists_data()
{
    QTest::addColumn<QString>("listFile");
    QTest::addColumn<QString>("lastFolder");
    QTest::addColumn<QString>("start");
    // The list's folder wins over the last folder, even when that is "." (the temporary folder).
    QTest::addRow("the list's folder first") << u"ordner/liste.txt"_s << u"."_s << u"ordner"_s;
    QTest::addRow("no list: the folder last used") << QString() << u"ordner"_s << u"ordner"_s;
    QTest::addRow("the list's folder gone") << u"weg/liste.txt"_s << u"ordner"_s << u"ordner"_s;
    // A null start stands for the user's documents folder.
    QTest::addRow("both gone: the documents") << u"weg/liste.txt"_s << u"auch weg"_s << QString();
    QTest::addRow("nothing known: the documents") << QString() << QString() << QString();
}

void TestRemember::startsDialogsInAFolderThatExists()
{
    QFETCH(QString, listFile);
    QFETCH(QString, lastFolder);
    QFETCH(QString, start);
    // Empty names stay empty, meaning unknown; others become clean full paths, so "." is the
    // temporary folder itself.
    const auto inDir = [this](const QString &name) { return name.isEmpty() ? name : QDir::cleanPath(path(name)); };
    // The user's documents folder, made for the test where this user has
    // none yet.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is made only if it is missing and mkpath succeeds, so only a folder the
    // test made is removed afterwards.
    const bool made = !QFileInfo(documents).isDir() && QDir().mkpath(documents);
    const auto cleanUp = qScopeGuard([&] {
        if (made)
            QDir().rmdir(documents);
    });
    QVERIFY(QFileInfo(documents).isDir());
    // startFolder is given the list file and the last folder, and must return the first folder of
    // that order that exists.
    QCOMPARE(RecentFiles::startFolder(inDir(listFile), inDir(lastFolder)), start.isNull() ? documents : inDir(start));
}

void TestRemember::keepsTheWindowLayout_data()
{
    QTest::addColumn<QByteArray>("stored");  // the section as a hand might have left it
    QTest::addColumn<bool>("empty");
    // Each row must read back as an empty layout: a missing file, values that are not Base64, and
    // non-ASCII bytes.
    QTest::addRow("nothing stored") << QByteArray() << true;
    QTest::addRow("not Base64") << QByteArray("[Fenster]\r\nGeometrie=kein *Base64*\r\nSpalten=%%%\r\n") << true;
    QTest::addRow("umlauts") << QByteArray("[Fenster]\r\nGeometrie=\xC3\xA4\xC3\xB6\r\n") << true;
}

void TestRemember::keepsTheWindowLayout()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, empty);
    const QString ini = path(u"kvcan.ini"_s);
    // The first row writes nothing, so the settings file does not exist yet.
    if (!stored.isEmpty())
        kvtest::writeFile(ini, stored);
    TIniFile settings(ini);
    QCOMPARE(readWindowLayout(settings).isEmpty(), empty);

    // Any bytes come back as they were, each part on its own.
    QByteArray bytes(256, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    // The second part holds a line break, '=' and brackets, which would break an ini line if
    // written as they are; the third is three times as long as the first.
    const WindowLayout layout{bytes, "\r\n=[]"_ba, bytes.repeated(3)};
    writeWindowLayout(settings, layout);
    // Read through a new TIniFile, so the bytes are checked as stored in the file.
    const WindowLayout read = readWindowLayout(TIniFile(ini));
    QCOMPARE(read.frame, layout.frame);
    QCOMPARE(read.bars, layout.bars);
    QCOMPARE(read.columns, layout.columns);
}

void TestRemember::copiesARowAsTabSeparatedText_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("withHeadings");
    QTest::addColumn<QString>("text");
    const QString headings = u"Bierbezeichnung\tBrauerei\tHerkunftsort\tHerkunftsland\tMHD\tAnschaffung\t"
                             "Sponsor\tInv.Nr.\tAufbewahrung\tZusatzinformationen\n"_s;
    const QStringList full{u"Pils"_s,  u"Brauerei Nord"_s, u"Kiel"_s, u"Deutschland"_s, u"01.02.27"_s,
                           u"03.26"_s, u"Onkel"_s,         u"12"_s,   u"Keller"_s,      u"Dose & Deckel"_s};
    const QString fullLine = u"Pils\tBrauerei Nord\tKiel\tDeutschland\t01.02.27\t03.26\tOnkel\t12\tKeller\t"
                             "Dose & Deckel"_s;
    QTest::addRow("ten values") << full << false << fullLine;
    QTest::addRow("with headings") << full << true << headings + fullLine;
    // Four values are padded to the ten columns: "Pils", two empty, "Irland" and six empty give
    // nine tabs.
    QTest::addRow("empty values keep their place")
        << QStringList{u"Pils"_s, u""_s, u""_s, u"Irland"_s} << false << u"Pils\t\t\tIrland\t\t\t\t\t\t"_s;
    // A tab inside a value becomes a blank so it cannot shift the columns; the two values are
    // padded with eight tabs.
    QTest::addRow("a tab in a value") << QStringList{u"Pils\tAlt"_s, u"Nord"_s} << false
                                      << u"Pils Alt\tNord\t\t\t\t\t\t\t\t"_s;
}

void TestRemember::copiesARowAsTabSeparatedText()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, withHeadings);
    QFETCH(QString, text);
    CanList list;
    // A second can, captioned "Anderes", goes first so the tested can is not row 0.
    list.appendRecords(kvtest::listLines({{u"Anderes"_s}, cells}));
    // Sorted by caption, "Anderes" precedes every tested caption, which all begin with "Pils", so
    // the tested can is row 1.
    list.sortByColumn(ColCaption);
    // One range covering only row 1.
    const RowRange second{1, 1};
    QCOMPARE(rowsClipboardText(RowSelection(CanView(list), std::span(&second, 1)).view(), withHeadings), text);
}

void TestRemember::checksDroppedFiles_data()
{
    QTest::addColumn<QList<QUrl>>("urls");  // %1 in a URL's path is the folder
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    // %1 is replaced by the temporary folder in the test, once the URLs are built.
    const QUrl list = QUrl::fromLocalFile(u"%1/liste.txt"_s);
    const QUrl folder = QUrl::fromLocalFile(u"%1/ordner/"_s);
    // A web address, not a local file.
    const QUrl web(u"http://127.0.0.1/liste.txt"_s);
    const QString several = u"Es kann nur eine Dosenliste auf einmal geöffnet werden. Bitte eine einzelne Datei "
                            "ablegen."_s;
    // Only one local file gives a path; everything else gives a refusal instead.
    QTest::addRow("one file") << QList<QUrl>{list} << true << u"%1/liste.txt"_s << QString();
    QTest::addRow("a folder") << QList<QUrl>{folder} << true << QString()
                              << u"„%1“ ist ein Ordner. Bitte eine Dosenliste ablegen, keinen Ordner."_s;
    QTest::addRow("two files") << QList<QUrl>{list, list} << true << QString() << several;
    // A web address beside a file still counts as several, and the drag is taken because a local
    // file is among them.
    QTest::addRow("a file and a web address") << QList<QUrl>{web, list} << true << QString() << several;
    QTest::addRow("a web address") << QList<QUrl>{web} << false << QString()
                                   << u"Nur Dateien dieses Rechners können geöffnet werden."_s;
    // An empty drop is not taken, yet its refusal is the one for several files.
    QTest::addRow("nothing") << QList<QUrl>() << false << QString() << several;
}

void TestRemember::checksDroppedFiles()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    // The list file must exist for the one-file row.
    file(u"liste.txt"_s);
    for (QUrl &url : urls) {
        // Only local URLs carry %1; the web address is left as it is.
        if (url.isLocalFile())
            url = QUrl::fromLocalFile(url.toLocalFile().arg(m_dir->path()));
    }
    QCOMPARE(carriesLocalFiles(urls), taken);
    const DroppedFile dropped = droppedListFile(urls);
    QCOMPARE(dropped.path, path.isEmpty() ? path : path.arg(m_dir->path()));
    // The folder message shows the path in native separators, with the trailing separator that
    // filePath keeps from "ordner/".
    const QString folder = QDir::toNativeSeparators(m_dir->filePath(u"ordner/"_s));
    QCOMPARE(dropped.refusal, refusal.contains(u"%1"_s) ? refusal.arg(folder) : refusal);
}

QTEST_GUILESS_MAIN(TestRemember)
#include "tst_remember.moc"
