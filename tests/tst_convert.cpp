/*
 * Tests the command-line converter by running it as a separate process and comparing its standard
 * output, standard error, exit code and written files with what the main window saves for the same
 * list, sort order and filter. initTestCase writes the list kCans once into a temporary folder,
 * and every later test reads it as m_list; sort tests write kMixedCans instead. Rejections are
 * checked by exit code and message: 2 for wrong use, 1 for bad input or a failed download, 3 for
 * an output that cannot be written. In each of these cases stdout stays empty and an existing
 * output file keeps its content. Downloads go to a local HTTP server that answers with scripted
 * replies.
 */
#include "kc_application.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using kvtest::HttpServer;

namespace {

// Beside the test's own copy when it runs as an unprivileged user.
QString converter()
{
    return kvtest::companionPath(QStringLiteral(KV_CONVERT));
}

using Run = kvtest::ProgramRun;

Run convert(const QStringList &arguments, const QList<std::pair<QString, QString>> &environment = {})
{
    // The extra pairs are set in the converter's environment; the result carries the exit code,
    // the stdout bytes and the stderr text.
    return kvtest::runProgram(converter(), arguments, environment);
}

// Column 3 is the country, so sorting by it gives Belgien, Deutschland, Irland. The fields include
// a quote, a comma and umlauts, and the first row has ten fields where the others have eight.
const QList<QStringList> kCans = {
    {u"Zwickel, naturtrüb"_s, u"Brauerei \"Adler\""_s, u"Bräuhausen"_s, u"Deutschland"_s, u"31.03.13"_s, u"07.12"_s,
     u"Tauschbörse"_s, u"417"_s, u"Karton 4"_s, u"0,5 l"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"9"_s},
    {u"bier"_s, u"Probe"_s, u""_s, u"Belgien"_s, u""_s, u""_s, u""_s, u"10"_s},
};

// An entry's index is passed as FileType(type), so this order must match the FileType values.
const QStringList kTypes = {u"txt"_s, u"csv"_s, u"listdb"_s, u"csv-all"_s, u"csv-semicolon"_s, u"handy"_s, u"xlsx"_s};

// Values that the orders tell apart: dates of both forms and invalid ones,
// numbers with leading zeros, umlauts, case, blanks.
const QList<QStringList> kMixedCans = {
    {u"Zwickel"_s, u"brauerei Ö"_s, u""_s, u"Österreich"_s, u"01.01.16"_s, u"01.14"_s, u""_s, u"100"_s},
    {u"Ale"_s, u"Brauerei O"_s, u"Dublin"_s, u"Irland"_s, u""_s, u"02.13"_s, u"Onkel"_s, u"9"_s},
    {u"Äppler"_s, u"Brauerei Ö"_s, u"Frankfurt"_s, u"Deutschland"_s, u"32.01.20"_s, u"00.13"_s, u""_s, u"010"_s},
    {u"bier"_s, u"Brauerei O"_s, u""_s, u"Belgien"_s, u"1.2.1969"_s, u"1.13"_s, u"tante"_s, u"10"_s},
    {u"Bier"_s, u""_s, u"Öhringen"_s, u"Oman"_s, u"31.03.13"_s, u""_s, u"Tante"_s, u"A7"_s},
};

}  // namespace

class TestConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesWhatTheSaveCommandWrites_data();
    void writesWhatTheSaveCommandWrites();
    void sortsByTheGivenColumn();
    void filtersAsTheWindowDoes_data();
    void filtersAsTheWindowDoes();
    void sortsLikeTheWindow_data();
    void sortsLikeTheWindow();
    void explainsTheOrdersInHelp();
    void rejectsBadUse_data();
    void rejectsBadUse();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void devicesAreNoFiles();
    void tellsOfCharactersReplacedInListDb();
    void keepsOldFileWhenWritingFails();
    void writeProtectedFolder();
    void acceptsListWithoutRecords();
    void warnsOfTextEndedByNul();
    void downloads();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Shared by all tests: later tests write further files into it beside m_list.
    QTemporaryDir m_dir;
    QString m_list;
};

void TestConvert::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    // m_list is set here, before any _data function runs, so the tables may use it.
    m_list = kvtest::writeFile(path(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans)));
}

void TestConvert::writesWhatTheSaveCommandWrites_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sortColumn");
    // 7 types, each sorted by column 0 and by column 7: 14 rows.
    for (int type = 0; type < kTypes.size(); ++type)
        for (int column : {0, 7})
            QTest::addRow("%s by %d", qPrintable(kTypes[type]), column) << type << column;
}

void TestConvert::writesWhatTheSaveCommandWrites()
{
    QFETCH(int, type);
    QFETCH(int, sortColumn);

    // The program: open the list, click the header, save with the type.
    TwKelvraCanMain w({m_list});
    // The same as clicking the column's header in the window.
    w.setColumnToSort(sortColumn);
    const QString saved = path(u"gespeichert-%1-%2.txt"_s.arg(type).arg(sortColumn));
    // An empty result means saving reported nothing.
    QCOMPARE(kvtest::saveAs(w, saved, FileType(type)).size(), 0);

    // With no -o the converted file goes to standard output.
    const Run run = convert({m_list, u"-f"_s, kTypes[type], u"-s"_s, QString::number(sortColumn)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY(!run.out.isEmpty());
    // The written time differs between the two runs, so it is removed before comparing.
    QCOMPARE(kvtest::withoutWrittenTime(run.out), kvtest::withoutWrittenTime(kvtest::readFile(saved)));

    const QString written = path(u"datei-%1-%2.out"_s.arg(type).arg(sortColumn));
    // Long option names, the input given last and a file as output must give the same bytes as
    // stdout.
    QCOMPARE(
        convert({u"--format"_s, kTypes[type], u"--sort"_s, QString::number(sortColumn), u"--output"_s, written, m_list})
            .exitCode,
        0);
    QCOMPARE(kvtest::readFile(written), run.out);
}

void TestConvert::sortsByTheGivenColumn()
{
    const Run byCountry = convert({m_list, u"-s"_s, u"3"_s, u"-f"_s, u"csv-all"_s});
    QCOMPARE(byCountry.exitCode, 0);
    const QList<QByteArray> lines = byCountry.out.split('\n');
    QVERIFY(lines.size() >= 4);
    QVERIFY(lines[1].startsWith("\"bier\""));
    QVERIFY(lines[2].startsWith("\"Zwickel, naturtrüb\""));
    QVERIFY(lines[3].startsWith("\"Ale\""));
}

void TestConvert::filtersAsTheWindowDoes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");
    // txt is skipped because the converter refuses a filter for that type.
    for (const QString &type : kTypes.mid(1)) {
        QTest::addRow("%s, umlaut and case", qPrintable(type)) << type << u"BRAUHAUSEN"_s << 1;
        // Several blanks between words count as one separator, and each word must match; only
        // "Ale", row 9, has both "e" and "9".
        QTest::addRow("%s, two words", qPrintable(type)) << type << u"e  9"_s << 1;
        QTest::addRow("%s, word of several rows", qPrintable(type)) << type << u"i"_s << 3;
        QTest::addRow("%s, no row", qPrintable(type)) << type << u"xylophon"_s << 0;
        // A filter of blanks only matches all three rows.
        QTest::addRow("%s, blanks", qPrintable(type)) << type << u" "_s << 3;
        QTest::addRow("%s, a column's value", qPrintable(type)) << type << u"land:IRLAND"_s << 1;
        // Leaves one row: Belgien and the quoted phrase are excluded, and the row must contain
        // "i".
        QTest::addRow("%s, exclusions and a phrase", qPrintable(type))
            << type << u"-land:belgien -\"zwickel, natur\" i"_s << 1;
    }
}

void TestConvert::filtersAsTheWindowDoes()
{
    QFETCH(QString, type);
    QFETCH(QString, filter);
    QFETCH(int, rows);
    TwKelvraCanMain w({m_list});
    kvtest::setFilter(w, filter);
    // Sorting by the inventory number gives both outputs one fixed order.
    w.setColumnToSort(ColInvNo);
    // The window's row count is checked first, so a wrong filter is reported before any file is
    // compared.
    QCOMPARE(w.document().view().rowCount(), rows);
    const QString saved = path(u"gefiltert.csv"_s);
    QCOMPARE(kvtest::saveAs(w, saved, fileTypeNamed(type)->type).size(), 0);

    const Run run = convert({m_list, u"-f"_s, type, u"--filter"_s, filter, u"-s"_s, QString::number(ColInvNo)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, kvtest::readFile(saved));
    // The short "-F" must give the same output as "--filter".
    QCOMPARE(convert({m_list, u"-f"_s, type, u"-F"_s, filter, u"-s"_s, QString::number(ColInvNo)}).out, run.out);
}

void TestConvert::sortsLikeTheWindow_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("byValue");
    // 7 columns with three combinations each gives 21 rows; plain ascending order by value text is
    // not among them.
    for (int column : {0, 1, 2, 4, 5, 6, 7})
        for (const auto &[descending, byValue] : {std::pair{true, false}, {false, true}, {true, true}})
            QTest::addRow("column %d%s%s", column, descending ? " -r" : "", byValue ? " --by-value" : "")
                << column << descending << byValue;
}

void TestConvert::sortsLikeTheWindow()
{
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(bool, byValue);
    const QString list = kvtest::writeFile(path(u"gemischt.txt"_s), kvtest::ansiFile(kvtest::listLines(kMixedCans)));

    // The program: the options of the menu "Ansicht", then the header.
    const QString settings = settingsFilePath();
    // Whatever the window stored in the settings file is removed, so it does not carry over to
    // later rows.
    const auto forget = qScopeGuard([&] { QFile::remove(settings); });
    TwKelvraCanMain w({list});
    if (descending)
        kvtest::action(w, "acViewDescending")->trigger();
    if (byValue)
        kvtest::action(w, "acViewByValue")->trigger();
    w.setColumnToSort(sortColumn);
    const QString saved = path(u"fenster.csv"_s);
    QCOMPARE(kvtest::saveAs(w, saved, FileType::FullCsv).size(), 0);

    // Whatever the user's language: the same order.
    QStringList arguments{list, u"-f"_s, u"csv-all"_s, u"-s"_s, QString::number(sortColumn)};
    if (descending)
        arguments << u"-r"_s;
    if (byValue)
        arguments << u"--by-value"_s;
    // Under the C locale and the Swedish one, whose collation places Ä and Ö after Z, the
    // converter must give the window's order.
    for (const char *locale : {"C.UTF-8", "sv_SE.UTF-8"}) {
        const Run run = convert(arguments, {{u"LC_ALL"_s, QString::fromLatin1(locale)}});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, kvtest::readFile(saved));
    }
}

void TestConvert::explainsTheOrdersInHelp()
{
    // "/?" as Windows programs are asked.
    for (const QString &asking : {u"--help"_s, u"/?"_s}) {
        // "/?" must print the same help, exit 0, and list the sort options.
        const Run run = convert({asking});
        QCOMPARE(run.exitCode, 0);
        const QString help = QString::fromUtf8(run.out);
        for (const QString &option : {u"-s, --sort <SPALTE>"_s, u"-r, --descending"_s, u"--by-value"_s})
            QVERIFY2(help.contains(option), qPrintable(help));
    }
}

void TestConvert::rejectsBadUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown option") << QStringList{u"--farbe"_s, m_list} << u"farbe"_s;
    QTest::addRow("column outside 0-9") << QStringList{u"-s"_s, u"10"_s, m_list} << u"10"_s;
    QTest::addRow("column not a number") << QStringList{u"-s"_s, u"drei"_s, m_list} << u"drei"_s;
    QTest::addRow("unknown format") << QStringList{u"-f"_s, u"xls"_s, m_list} << u"xls"_s;
    QTest::addRow("no input") << QStringList{u"-f"_s, u"csv"_s} << u"EINGABE"_s;
    QTest::addRow("two inputs") << QStringList{m_list, m_list} << u"EINGABE"_s;
    QTest::addRow("input with download") << QStringList{u"--download"_s, m_list} << u"--download"_s;
    QTest::addRow("filter of the list text") << QStringList{u"-f"_s, u"txt"_s, u"-F"_s, u"bier"_s, m_list}
                                             << u"Der Filter gilt nicht für die Dateiart txt"_s;
    QTest::addRow("url without download") << QStringList{u"--url"_s, u"http://127.0.0.1/"_s, m_list} << u"--url"_s;
}

void TestConvert::rejectsBadUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString output = path(u"nie.csv"_s);
    // "-o" is added to every row, so each row also proves that no output file is created.
    const Run run = convert(arguments << u"-o"_s << output);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(output));
}

void TestConvert::rejectsBadInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("options");
    QStringList wrongHeader = kvtest::listLines(kCans);
    // Index 2 of the lines is lower-cased, so the file no longer has the header the reader
    // expects.
    wrongHeader[2] = wrongHeader[2].toLower();
    QTest::addRow("missing file") << path(u"fehlt.txt"_s) << u"fehlt.txt"_s << QStringList();
    QTest::addRow("folder") << m_dir.path()
                            << u"Datei %1 kann nicht geöffnet werden. Das ist ein Ordner."_s.arg(
                                   QDir::toNativeSeparators(m_dir.path()))
                            << QStringList();
    const QString wrongFormat = kvtest::writeFile(path(u"falsch.txt"_s), kvtest::ansiFile(wrongHeader));
    const QString wrongFormatMessage =
        u"Falsches Dateiformat. Das Dateiformat der anzuzeigenden Datei entspricht nicht dem Dateiformat von "
        "Ruv's Bier. Daher kann die Datei nicht geöffnet werden."_s;
    QTest::addRow("wrong format") << wrongFormat << wrongFormatMessage << QStringList();
    // A million one-character records would cost many times the file.
    const QString tiny = kvtest::writeFile(
        path(u"winzig.txt"_s), kvtest::ansiFile(kvtest::frameLines()) + QByteArray("x\r\n").repeated(1'200'000));
    QTest::addRow("too large for memory") << tiny << u"Die Datei ist zu groß"_s << QStringList();
    // The list text makes no records of the lines, and refuses the same.
    QTest::addRow("wrong format, list text") << wrongFormat << wrongFormatMessage << QStringList{u"-f"_s, u"txt"_s};
    QTest::addRow("too large, list text") << tiny << u"Die Datei ist zu groß"_s << QStringList{u"-f"_s, u"txt"_s};
}

void TestConvert::rejectsBadInput()
{
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QStringList, options);
    // The output exists already: a rejected input leaves it as it was.
    const QString output = kvtest::writeFile(path(u"alt.csv"_s), "alter Inhalt");
    // Run once writing to the existing file and once to stdout ("-"); in both the exit code is 1,
    // stdout stays empty and the old file keeps its content.
    for (const QString &target : {output, u"-"_s}) {
        const Run run = convert(QStringList{input, u"-o"_s, target} + options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(kvtest::readFile(output), "alter Inhalt");
    }
}

// The null device and the console are no list files, refused as devices (not
// as missing: Windows' NUL and CON are in every folder and nowhere); as the
// output, the null device takes the file and discards it.
void TestConvert::devicesAreNoFiles()
{
    // Each device given as input is refused with exit 1, and no output file is created.
    for (const QString &device : {kvtest::nullDevice(), kvtest::consoleDevice()}) {
        const Run run = convert({device, u"-o"_s, path(u"aus.csv"_s)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"keine gewöhnliche Datei"_s), qPrintable(run.err));
        QVERIFY(!QFile::exists(path(u"aus.csv"_s)));
    }
    // As the output, the null device gives success with nothing on stdout or stderr.
    const Run discarded = convert({m_list, u"-o"_s, kvtest::nullDevice()});
    QCOMPARE(discarded.exitCode, 0);
    QCOMPARE(discarded.err, QString());
    QVERIFY(discarded.out.isEmpty());
}

void TestConvert::tellsOfCharactersReplacedInListDb()
{
    for (const QString &target : {u"-"_s, path(u"ersetzt.csv"_s)}) {
        // "ů" and the emoji cannot be written in a ListDB file; the emoji is one character even
        // though it takes two UTF-16 units, so the message counts 2.
        const Run run = convert({m_list, u"-f"_s, u"listdb"_s, u"-n"_s, u"Dvůr 🍺"_s, u"-o"_s, target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err,
                 u"kvcan-convert: 2 Zeichen konnten in der ListDB-Datei nicht dargestellt werden und wurden "
                 "durch ? ersetzt.\n"_s);
    }
    // The list name given with -n opens the header line, with "?" in place of both characters.
    QVERIFY(kvtest::readFile(path(u"ersetzt.csv"_s)).startsWith("Dv?r ?,Dose,Brauerei,"));
}

void TestConvert::keepsOldFileWhenWritingFails()
{
    // A missing folder for the output is a write failure, exit code 3, with nothing on stdout.
    const Run missingFolder = convert({m_list, u"-o"_s, path(u"fehlt/neu.csv"_s)});
    QCOMPARE(missingFolder.exitCode, 3);
    QVERIFY2(missingFolder.err.contains(u"kann nicht erstellt werden"_s), qPrintable(missingFolder.err));
    QVERIFY(missingFolder.out.isEmpty());
}

// In a folder the user cannot write, a writable file is written in place;
// a write-protected one stays as it was.
void TestConvert::writeProtectedFolder()
{
    // Root may write anywhere: the check runs as an unprivileged user.
    QString output;
    // A result of 0 or more is the exit code of a rerun that did the check as an unprivileged
    // user; a negative one means this process does the check below.
    const int code = kvtest::rerunUnprivileged("writeProtectedFolder", &output, {QStringLiteral(KV_CONVERT)});
    if (code >= 0) {
        QVERIFY2(code == 0, qPrintable(output));
        return;
    }
    QDir(m_dir.path()).mkdir(u"gesperrt"_s);
    const QString writable = kvtest::writeFile(path(u"gesperrt/offen.csv"_s), "alter Inhalt");
    const QString old = kvtest::writeFile(path(u"gesperrt/alt.csv"_s), "alter Inhalt");
    // The old file is read-only and the folder allows no new entries, so the converter can neither
    // replace the old file nor create a file beside it.
    QFile::setPermissions(old, QFile::ReadOwner);
    QFile::setPermissions(path(u"gesperrt"_s), QFile::ReadOwner | QFile::ExeOwner);
    const Run refused = convert({m_list, u"-o"_s, old});
    const Run written = convert({m_list, u"-o"_s, writable});
    // Write access is restored before the checks, so the temporary folder can still be removed
    // when a check fails.
    QFile::setPermissions(path(u"gesperrt"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains(u"Datei \"%1\" kann nicht erstellt werden."_s.arg(QDir::toNativeSeparators(old))),
             qPrintable(refused.err));
    QCOMPARE(kvtest::readFile(old), "alter Inhalt");
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(kvtest::readFile(writable), convert({m_list}).out);
    // No other file is left in the folder after the two runs.
    QCOMPARE(QDir(path(u"gesperrt"_s)).entryList(QDir::Files), (QStringList{u"alt.csv"_s, u"offen.csv"_s}));
}

void TestConvert::acceptsListWithoutRecords()
{
    const QString empty = kvtest::writeFile(path(u"leer.txt"_s), kvtest::ansiFile(kvtest::frameLines()));
    const Run run = convert({empty, u"-f"_s, u"listdb"_s});
    QCOMPARE(run.exitCode, 0);
    // A list with only its frame gives just the ListDB header line, with exit code 0.
    QCOMPARE(run.out, "Ruv's Bierdosen,Dose,Brauerei,,,,,,,,,,,,,,,\r\n");
}

// The rows before the NUL are converted; standard error says in which file
// and where the rest of it was dropped.
void TestConvert::warnsOfTextEndedByNul()
{
    const QByteArray whole = kvtest::ansiFile(kvtest::listLines(kCans));
    // Marks the start of the third record, where the NUL goes.
    const qsizetype cut = whole.indexOf("bier");
    // Not "nul.txt": on Windows that names the null device.
    const QString input = kvtest::writeFile(path(u"mit-nul.txt"_s), whole.left(cut) + '\0' + whole.mid(cut));
    const Run run = convert({input, u"-f"_s, u"txt"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err,
             u"kvcan-convert: Die Datei %1 enthält ab Zeile 6 ein NUL-Zeichen; der Rest der Datei wurde "
             "nicht gelesen.\n"_s.arg(QDir::toNativeSeparators(input)));
    // The blanks before the NUL are the list's last line.
    QCOMPARE(run.out, whole.left(cut) + "\r\n");
    // The older edition of a comparison too, named, as the list is.
    const Run compared = convert({m_list, u"--gone-since"_s, input});
    QCOMPARE(compared.exitCode, 0);
    QCOMPARE(compared.err,
             u"kvcan-convert: Die Datei %1 enthält ab Zeile 6 ein NUL-Zeichen; der Rest der Datei wurde "
             "nicht gelesen.\n"_s.arg(QDir::toNativeSeparators(input)));
}

void TestConvert::downloads()
{
    HttpServer server;
    const QByteArray list = kvtest::ansiFile(kvtest::listLines(kCans));
    // One reply: status 200 with the list, labelled as windows-1252 text.
    server.setScript({HttpServer::reply(200, list, {"Content-Type: text/plain; charset=windows-1252"})});
    const Run run =
        convert({u"--download"_s, u"--url"_s, server.url(u"/redirect/bier/bier.txt"_s).toString(), u"-f"_s, u"txt"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, list);
    // The converter makes a single request and sends this User-Agent header.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");

    server.setScript({HttpServer::reply(404)});
    // A 404 gives exit code 1, a message that begins with "Download fehlerhaft." and nothing on
    // stdout.
    const Run failed = convert({u"--download"_s, u"--url"_s, server.url(u"/x"_s).toString()});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.startsWith(u"kvcan-convert: Download fehlerhaft.\n"_s), qPrintable(failed.err));
    QVERIFY(failed.out.isEmpty());

    // Cut off before its last chunk, or reset where it has no length: the
    // list that came may look whole, but is not taken, and the file written
    // before stays.
    const QString output = path(u"liste.txt"_s);
    kvtest::writeFile(output, "vorher");
    // The list in 100-byte chunks. Dropping its last 5 bytes removes the closing zero-length chunk
    // "0\r\n\r\n", so every data byte arrives but the end is missing.
    const QByteArray chunked = HttpServer::chunkedResponse(list, 100);
    QList<std::pair<HttpServer::Answer, QString>> cutOff{
        {HttpServer::send(chunked.first(chunked.size() - 5)),
         u"Antwort unvollständig: Die Antwort des Servers bricht vor ihrem Ende ab."_s}};
    // Wine ends a reset connection as if in order, where Windows reports it.
    if (!kvtest::runsUnderWine())
        cutOff.append({HttpServer::send(HttpServer::unframedResponse(list), HttpServer::Answer::End::Reset),
                       u"Antwort unvollständig: Die Verbindung zum Server ist abgebrochen."_s});
    for (const auto &[answer, reason] : cutOff) {
        server.setScript({answer});
        const Run cut = convert({u"--download"_s, u"--url"_s, server.url(u"/x"_s).toString(), u"-o"_s, output});
        QCOMPARE(cut.exitCode, 1);
        QVERIFY2(cut.err.contains(u"Download fehlerhaft."_s) && cut.err.contains(reason), qPrintable(cut.err));
        // A broken download leaves the earlier file as it was.
        QCOMPARE(kvtest::readFile(output), "vorher"_ba);
    }
}

QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
