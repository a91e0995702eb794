#include "kc_categories.h"
#include "kl_error.h"
#include "kl_textcodec.h"
#include "kvtest.h"
#include "kvwriters.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// The list of the given rows in file order (a CanList shows rows in the
// order of the last sort; none has happened yet).
CanList canList(const Rows &rows)
{
    CanList list;
    list.appendRecords(kvtest::listLines(rows));
    return list;
}

// Caption, brewery, place, country, best-before, bought, sponsor, inventory
// number, storage, additional information.
const QStringList kExampleCan{u"Probebräu Spezial"_s, u"Brauerei Probe"_s, u"Musterhausen"_s, u"Deutschland"_s,
                              u"31.03.13"_s,          u"07.12"_s,          u"Tauschbörse"_s,  u"417"_s,
                              u"Karton 4"_s,          u"0,5 l"_s};

QStringList can(const QString &caption, const QString &country)
{
    return {caption, u"Brauerei "_s + caption, u""_s, country};
}

// One row per entry, the countries in the given order.
Rows cansFrom(const QStringList &countries)
{
    Rows rows;
    for (qsizetype i = 0; i < countries.size(); ++i)
        rows.append(can(u"Dose %1"_s.arg(i + 1), countries[i]));
    return rows;
}

QStringList repeated(const QString &text, int times)
{
    return QStringList(times, text);
}

// The cells of each line of a ListDB file; the file must end with a line end.
QList<QStringList> listDbCells(const QByteArray &file)
{
    if (!file.endsWith("\r\n"))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &line : file.chopped(2).split('\n'))
        lines.append(decodeAnsi(line.endsWith('\r') ? line.chopped(1) : line).split(u','));
    return lines;
}

const QByteArray kUtf8Bom = "\xEF\xBB\xBF"_ba;
const QByteArray kCsvHeader = "\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"\r\n"_ba;
const QByteArray kEmptyCategories = ",,,,,,,,,,,,,,,"_ba;

}  // namespace

class TestWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesListText_data();
    void writesListText();
    void writesBackWhatWasRead_data();
    void writesBackWhatWasRead();
    void keepsCharactersTheCodePageLacks();
    void writesUtf8Csv_data();
    void writesUtf8Csv();
    void writesAllColumnsCsv();
    void writesSemicolonCsv();
    void keepsFormulasOutOfSpreadsheets_data();
    void keepsFormulasOutOfSpreadsheets();
    void writesListDbFile_data();
    void writesListDbFile();
    void ordersListDbCategories_data();
    void ordersListDbCategories();
    void writesRowsInViewOrderWithEdits();
    void writesLargeListsInViewOrder();
    void passesOnAFailedWrite();
    void categoriesAreGermanInEveryLocale_data();
    void categoriesAreGermanInEveryLocale();
    void writesBytesLikeTheirText();
};

void TestWriters::writesListText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("file");
    const QStringList lines{u"Bräu €"_s, u""_s, u"x"_s};
    QTest::addRow("windows-1252") << lines << int(TextEncoding::Ansi) << "Br\xE4u \x80\r\n\r\nx\r\n"_ba;
    QTest::addRow("utf-8") << lines << int(TextEncoding::Utf8)
                           << "\xEF\xBB\xBF"
                              "Br\xC3\xA4u \xE2\x82\xAC\r\n\r\nx\r\n"_ba;
    QTest::addRow("utf-16 le") << QStringList{u"ä€"_s} << int(TextEncoding::Utf16LE)
                               << "\xFF\xFE\xE4\x00\xAC\x20\r\x00\n\x00"_ba;
    QTest::addRow("utf-16 be") << QStringList{u"ä€"_s} << int(TextEncoding::Utf16BE)
                               << "\xFE\xFF\x00\xE4\x20\xAC\x00\r\x00\n"_ba;
    QTest::addRow("windows-1252 lacks a character: utf-8 with mark")
        << QStringList{u"Bräu"_s, u"Dvůr Králové"_s} << int(TextEncoding::Ansi)
        << "\xEF\xBB\xBF"
           "Br\xC3\xA4u\r\nDv\xC5\xAFr Kr\xC3\xA1lov\xC3\xA9\r\n"_ba;
    QTest::addRow("no lines") << QStringList() << int(TextEncoding::Utf8) << kUtf8Bom;
}

void TestWriters::writesListText()
{
    QFETCH(QStringList, lines);
    QFETCH(int, encoding);
    QFETCH(QByteArray, file);
    QCOMPARE(listTextFile({lines, TextEncoding(encoding)}), file);
}

void TestWriters::writesBackWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("written");
    // Every byte a list can hold, the five that Windows-1252 leaves undefined
    // included, eight to a line.
    QByteArray lf;
    QByteArray crlf;
    for (int b = 0x20; b < 0x100; ++b) {
        lf.append(char(b));
        crlf.append(char(b));
        if (b % 8 == 7) {
            lf.append('\n');
            crlf.append("\r\n");
        }
    }
    QTest::addRow("windows-1252, lf") << lf << crlf;
    QTest::addRow("windows-1252, no final line end") << lf.chopped(1) << crlf;
    QTest::addRow("windows-1252, cr lf") << crlf << crlf;
    QTest::addRow("windows-1252, every line end") << "a\r\nb\nc\rd\n\re\r"_ba
                                                  << "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"_ba;
    QTest::addRow("windows-1252, nul in a line") << QByteArray("a\r\nb\0c\r\nd", 10) << "a\r\nb\r\n"_ba;
    QTest::addRow("windows-1252, empty") << QByteArray() << QByteArray();
    // More than a megabyte of lines that need nothing done, then some that do.
    const QByteArray line = QByteArray(60, 'x') + "\r\n";
    QTest::addRow("windows-1252, long run") << line.repeated(20000) + "y\nz" << line.repeated(20000) + "y\r\nz\r\n";
    QTest::addRow("utf-8, cr only") << "\xEF\xBB\xBF\xC3\xA4\r\xF0\x9F\x8D\xBA"_ba
                                    << "\xEF\xBB\xBF\xC3\xA4\r\n\xF0\x9F\x8D\xBA\r\n"_ba;
    QTest::addRow("utf-16 le, lf") << "\xFF\xFEx\x00\n\x00"_ba
                                   << "\xFF\xFEx\x00\r\x00\n\x00"_ba;
    QTest::addRow("utf-16 be") << "\xFE\xFF\x00x"_ba
                               << "\xFE\xFF\x00x\x00\r\x00\n"_ba;
}

void TestWriters::writesBackWhatWasRead()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, written);
    QCOMPARE(listTextFile(decodeTextFile(read)), written);
    // The same from the bytes kept as the file has them.
    if (encodingByMark(read).encoding == TextEncoding::Ansi)
        QCOMPARE(listTextFile(fileBytesText(nullptr, read)), written);
}

void TestWriters::keepsCharactersTheCodePageLacks()
{
    // A downloaded list keeps the 8-bit encoding of the last file read, but
    // may hold any character: nothing of it may turn into "?".
    const LoadedText downloaded{kvtest::listLines({kExampleCan, can(u"Dvůr 🍺"_s, u"Česko"_s)}), TextEncoding::Ansi};
    const LoadedText readBack = decodeTextFile(listTextFile(downloaded));
    QCOMPARE(readBack.lines, downloaded.lines);
    QCOMPARE(readBack.encoding, TextEncoding::Utf8);
}

void TestWriters::writesUtf8Csv_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("file");
    QTest::addRow("no rows") << Rows() << kUtf8Bom + kCsvHeader;
    QTest::addRow("example can: four columns") << Rows{kExampleCan}
                                               << kUtf8Bom + kCsvHeader
            + "\"Probebr\xC3\xA4u Spezial\",\"Brauerei Probe\",\"Musterhausen\",\"Deutschland\"\r\n"_ba;
    QTest::addRow("quote doubled, comma kept")
        << Rows{{u"Ale \"Hop\""_s, u"Brauerei, A"_s, u"\""_s, u"a\"\"b"_s}}
        << kUtf8Bom + kCsvHeader + "\"Ale \"\"Hop\"\"\",\"Brauerei, A\",\"\"\"\",\"a\"\"\"\"b\"\r\n"_ba;
    QStringList onlyExtra(10);
    onlyExtra[9] = u"nur Zusatz"_s;
    QTest::addRow("empty values") << Rows{{u"x"_s}, onlyExtra}
                                  << kUtf8Bom + kCsvHeader + "\"x\",\"\",\"\",\"\"\r\n\"\",\"\",\"\",\"\"\r\n"_ba;
}

void TestWriters::writesUtf8Csv()
{
    QFETCH(Rows, rows);
    QFETCH(QByteArray, file);
    QCOMPARE(utf8CsvFile(canList(rows)), file);
}

void TestWriters::writesAllColumnsCsv()
{
    const QByteArray header = "\"Bierbezeichnung\",\"Brauerei\",\"Herkunftsort\",\"Herkunftsland\",\"MHD\","
                              "\"Anschaffung\",\"Sponsor\",\"Inv.Nr.\",\"Aufbewahrung\",\"Zusatzinformationen\"\r\n"_ba;
    QCOMPARE(fullCsvFile(canList({})), kUtf8Bom + header);
    QStringList quoted = kExampleCan;
    quoted[6] = u"\"Tausch\" Börse"_s;
    quoted[8] = u""_s;
    QCOMPARE(fullCsvFile(canList({kExampleCan, quoted})),
             kUtf8Bom + header
                 + "\"Probebr\xC3\xA4u Spezial\",\"Brauerei Probe\",\"Musterhausen\",\"Deutschland\",\"31.03.13\","
                   "\"07.12\",\"Tauschb\xC3\xB6rse\",\"417\",\"Karton 4\",\"0,5 l\"\r\n"
                   "\"Probebr\xC3\xA4u Spezial\",\"Brauerei Probe\",\"Musterhausen\",\"Deutschland\",\"31.03.13\","
                   "\"07.12\",\"\"\"Tausch\"\" B\xC3\xB6rse\",\"417\",\"\",\"0,5 l\"\r\n"_ba);
}

// For German spreadsheets: ten columns, semicolons between the cells, so a
// decimal comma ("0,5 l") and a semicolon inside a value stay in their cell.
void TestWriters::writesSemicolonCsv()
{
    const QByteArray header = "\"Bierbezeichnung\";\"Brauerei\";\"Herkunftsort\";\"Herkunftsland\";\"MHD\";"
                              "\"Anschaffung\";\"Sponsor\";\"Inv.Nr.\";\"Aufbewahrung\";\"Zusatzinformationen\"\r\n"_ba;
    QCOMPARE(semicolonCsvFile(canList({})), kUtf8Bom + header);
    QStringList odd(10);
    odd[0] = u"Zwickel \"Hop\"; hell"_s;
    odd[3] = u"Österreich"_s;
    odd[9] = u"\""_s;
    QCOMPARE(
        semicolonCsvFile(canList({kExampleCan, odd})),
        kUtf8Bom + header
            + "\"Probebr\xC3\xA4u Spezial\";\"Brauerei Probe\";\"Musterhausen\";\"Deutschland\";\"31.03.13\";"
              "\"07.12\";\"Tauschb\xC3\xB6rse\";\"417\";\"Karton 4\";\"0,5 l\"\r\n"
              "\"Zwickel \"\"Hop\"\"; hell\";\"\";\"\";\"\xC3\x96sterreich\";\"\";\"\";\"\";\"\";\"\";\"\"\"\"\r\n"_ba);
}

// A list from elsewhere must not run a formula in the spreadsheet that opens
// it: what would start one is kept as text by an apostrophe.
void TestWriters::keepsFormulasOutOfSpreadsheets_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("cell");
    QTest::addRow("=") << u"=HYPERLINK(\"x\";\"A\")"_s << "\"'=HYPERLINK(\"\"x\"\";\"\"A\"\")\""_ba;
    QTest::addRow("+") << u"+1+1"_s << "\"'+1+1\""_ba;
    QTest::addRow("-") << u"-2+3"_s << "\"'-2+3\""_ba;
    QTest::addRow("@") << u"@SUMME(1)"_s << "\"'@SUMME(1)\""_ba;
    QTest::addRow("a lone minus stays") << u"-"_s << "\"-\""_ba;
    QTest::addRow("inside a value stays") << u"Ale =1+1 - hell"_s << "\"Ale =1+1 - hell\""_ba;
    QTest::addRow("an apostrophe stays") << u"'s Bräu"_s << "\"'s Br\xC3\xA4u\""_ba;
}

void TestWriters::keepsFormulasOutOfSpreadsheets()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, cell);
    QStringList can(10);
    can[0] = u"Ale"_s;
    can[6] = value;
    const QList<QByteArray> lines = semicolonCsvFile(canList({can})).split('\n');
    QCOMPARE(lines.value(1), "\"Ale\";\"\";\"\";\"\";\"\";\"\";"_ba + cell + ";\"\";\"\";\"\"\r"_ba);
    // The other CSV files are read by programs, not spreadsheets: the value
    // as it is.
    const QByteArray asItIs = ",\"" + value.toUtf8().replace("\"", "\"\"") + "\",";
    QVERIFY(fullCsvFile(canList({can})).contains(asItIs));
}

void TestWriters::writesListDbFile_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("dbName");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("replaced");  // characters written as "?"

    QTest::addRow("no rows") << Rows() << QString() << "Ruv's Bierdosen,Dose,Brauerei"_ba + kEmptyCategories + "\r\n"
                             << 0;
    QTest::addRow("database name with commas")
        << Rows() << u"Meine, Dosen, alle"_s << "Meine; Dosen; alle,Dose,Brauerei"_ba + kEmptyCategories + "\r\n"
        << 0;
    // A line break would end the header line early.
    QTest::addRow("database name with line breaks")
        << Rows() << u"A\r\nB\rC\nD"_s << "A  B C D,Dose,Brauerei"_ba + kEmptyCategories + "\r\n"
        << 0;

    // Ten cans from Deutschland, two each from Belgien and Tschechien, in
    // mixed order; the first is the example can.
    const QStringList countries{u"Deutschland"_s, u"Belgien"_s,     u"Deutschland"_s, u"Tschechien"_s,
                                u"Deutschland"_s, u"Deutschland"_s, u"Deutschland"_s, u"Belgien"_s,
                                u"Deutschland"_s, u"Deutschland"_s, u"Tschechien"_s,  u"Deutschland"_s,
                                u"Deutschland"_s, u"Deutschland"_s};
    Rows worked = cansFrom(countries);
    worked[0] = kExampleCan;
    QByteArray workedFile = "Ruv's Bierdosen,Dose,Brauerei,Deutschland,Belgien,Tschechien,,,,,,,,,,,,\r\n"
                            "Deutschland,Probebr\xE4u Spezial,Brauerei Probe,Musterhausen,Deutschland,Inv.Nr.: 417,"
                            "MHD: 31.03.13,Anschaffung: 07.12,Sponsor: Tauschb\xF6rse,Aufbew.: Karton 4,Zusatz: 0;5 l"
                            "\r\n"_ba;
    for (qsizetype i = 1; i < countries.size(); ++i)
        workedFile += u"%2,Dose %1,Brauerei Dose %1,%2\r\n"_s.arg(i + 1).arg(countries[i]).toLatin1();
    QTest::addRow("worked example") << worked << QString() << workedFile << 0;

    QTest::addRow("commas in every value")
        << Rows{{u"Pils, hell"_s, u"Brauerei, A"_s, u"Ort, Teil"_s, u"Land, Nord"_s, u"1,2"_s, u"3,4"_s, u"5,6"_s,
                 u"7,8"_s, u"9,0"_s, u"a,b"_s}}
        << QString()
        << "Ruv's Bierdosen,Dose,Brauerei,Land; Nord,,,,,,,,,,,,,,\r\n"
           "Land; Nord,Pils; hell,Brauerei; A,Ort; Teil,Land; Nord,Inv.Nr.: 7;8,MHD: 1;2,Anschaffung: 3;4,"
           "Sponsor: 5;6,Aufbew.: 9;0,Zusatz: a;b\r\n"_ba
        << 0;
    QTest::addRow("quotes and semicolons unchanged, ? for what the code page lacks")
        << Rows{{u"\"Ale\"; stark"_s, u"Dvůr Králové"_s, u""_s, u"Česko"_s, u""_s, u""_s, u"€ 🍺"_s}} << QString()
        << "Ruv's Bierdosen,Dose,Brauerei,?esko,,,,,,,,,,,,,,\r\n"
           "?esko,\"Ale\"; stark,Dv?r Kr\xE1lov\xE9,?esko,Sponsor: \x80 ?\r\n"_ba
        << 5;
    QTest::addRow("empty country: empty category, no country cell")
        << Rows{{u"A"_s, u"B"_s, u"Ort"_s}, {u"C"_s, u"D"_s, u""_s, u"Irland"_s}, {u"E"_s, u""_s}} << QString()
        << "Ruv's Bierdosen,Dose,Brauerei,,Irland,,,,,,,,,,,,,\r\n"
           ",A,B,Ort\r\n"
           "Irland,C,D,Irland\r\n"
           ",E,\r\n"_ba
        << 0;
    QTest::addRow("case variants: one category, named by the first row")
        << cansFrom({u"belgien"_s, u"Belgien"_s, u"BELGIEN"_s}) << QString()
        << "Ruv's Bierdosen,Dose,Brauerei,belgien,,,,,,,,,,,,,,\r\n"
           "belgien,Dose 1,Brauerei Dose 1,belgien\r\n"
           "belgien,Dose 2,Brauerei Dose 2,Belgien\r\n"
           "belgien,Dose 3,Brauerei Dose 3,BELGIEN\r\n"_ba
        << 0;
}

void TestWriters::writesListDbFile()
{
    QFETCH(Rows, rows);
    QFETCH(QString, dbName);
    QFETCH(QByteArray, file);
    QFETCH(int, replaced);
    const CanList list = canList(rows);
    QCOMPARE(listDbCsvFile(list, dbName), file);
    ByteArraySink sink;
    QCOMPARE(writeListDbCsvFile(list, dbName, sink), replaced);
    QCOMPARE(sink.take(), file);
}

void TestWriters::ordersListDbCategories_data()
{
    QTest::addColumn<QStringList>("countries");    // one row each, in this order
    QTest::addColumn<QStringList>("categories");   // the header's fifteen cells
    QTest::addColumn<QStringList>("rowCategory");  // the first cell of each row

    const auto fifteen = [](QStringList names) {
        while (names.size() < 15)
            names.append(QString());
        return names;
    };

    QTest::addRow("by descending count") << QStringList{u"Irland"_s, u"Belgien"_s, u"Belgien"_s,
                                                        u"Chile"_s,  u"Belgien"_s, u"Chile"_s}
                                         << fifteen({u"Belgien"_s, u"Chile"_s, u"Irland"_s})
                                         << QStringList{u"Irland"_s, u"Belgien"_s, u"Belgien"_s,
                                                        u"Chile"_s,  u"Belgien"_s, u"Chile"_s};
    QTest::addRow("equal counts by name, ignoring case, umlaut by its letter")
        << QStringList{u"ozeanien"_s, u"Österreich"_s, u"dänemark"_s, u"Albanien"_s, u"Chile"_s}
        << fifteen({u"Albanien"_s, u"Chile"_s, u"dänemark"_s, u"Österreich"_s, u"ozeanien"_s})
        << QStringList{u"ozeanien"_s, u"Österreich"_s, u"dänemark"_s, u"Albanien"_s, u"Chile"_s};

    QStringList fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen.append(u"Land %1"_s.arg(QChar(u'A' + i - 1)));
    QTest::addRow("fourteen countries: no Sonstige") << fourteen << fifteen(fourteen) << fourteen;

    // Fifteen countries; the one that ranks last gets no category of its own.
    QStringList withLast = fourteen;
    withLast.append(fourteen);
    withLast.append(u"Land Z"_s);
    QStringList rowsWithLast = withLast;
    rowsWithLast.last() = u"Sonstige"_s;
    QTest::addRow("fifteen countries: Sonstige fifteenth")
        << withLast << fourteen + QStringList{u"Sonstige"_s} << rowsWithLast;

    // A country named Sonstige among the most frequent keeps its place; the
    // category of all others follows as the fifteenth all the same.
    const QStringList named = repeated(u"Sonstige"_s, 3) + fourteen + fourteen;
    QTest::addRow("country Sonstige among the fourteen")
        << named << QStringList{u"Sonstige"_s} + fourteen.first(13) + QStringList{u"Sonstige"_s}
        << QStringList(named).replaceInStrings(u"Land N"_s, u"Sonstige"_s);

    // Counts beyond a thousand: still by count, then by name, names intact.
    const QStringList big = repeated(u"Chile"_s, 1200) + repeated(u"Zypern"_s, 1500) + repeated(u"Belgien"_s, 1200)
        + repeated(u"Dänemark"_s, 999);
    QTest::addRow("more than a thousand rows")
        << big << fifteen({u"Zypern"_s, u"Belgien"_s, u"Chile"_s, u"Dänemark"_s}) << big;
}

void TestWriters::ordersListDbCategories()
{
    QFETCH(QStringList, countries);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, rowCategory);
    const QList<QStringList> lines = listDbCells(listDbCsvFile(canList(cansFrom(countries)), {}));
    QCOMPARE(lines.size(), countries.size() + 1);
    QCOMPARE(lines[0].mid(3), categories);
    QStringList firstCells;
    for (qsizetype i = 1; i < lines.size(); ++i)
        firstCells.append(lines[i].constFirst());
    QCOMPARE(firstCells, rowCategory);
}

void TestWriters::writesRowsInViewOrderWithEdits()
{
    // Sorted by caption, the first row of Belgium is not the first in the
    // file: the category is named after the row shown first.
    CanList list = canList({can(u"Zwickel"_s, u"Irland"_s), can(u"Dunkel"_s, u"belgien"_s), can(u"Ale"_s, u"Belgien"_s),
                            can(u"Bock"_s, u"Chile"_s)});
    list.sortByColumn(ColCaption);
    list.setCaption(0, u"Ale, neu"_s);
    QCOMPARE(utf8CsvFile(list),
             kUtf8Bom + kCsvHeader
                 + "\"Ale, neu\",\"Brauerei Ale\",\"\",\"Belgien\"\r\n"
                   "\"Bock\",\"Brauerei Bock\",\"\",\"Chile\"\r\n"
                   "\"Dunkel\",\"Brauerei Dunkel\",\"\",\"belgien\"\r\n"
                   "\"Zwickel\",\"Brauerei Zwickel\",\"\",\"Irland\"\r\n"_ba);
    QCOMPARE(listDbCsvFile(list, {}),
             "Ruv's Bierdosen,Dose,Brauerei,Belgien,Chile,Irland,,,,,,,,,,,,\r\n"
             "Belgien,Ale; neu,Brauerei Ale,Belgien\r\n"
             "Chile,Bock,Brauerei Bock,Chile\r\n"
             "Belgien,Dunkel,Brauerei Dunkel,belgien\r\n"
             "Irland,Zwickel,Brauerei Zwickel,Irland\r\n"_ba);
    QVERIFY(fullCsvFile(list).contains("\r\n\"Ale, neu\",\"Brauerei Ale\""));
}

// Large lists are built in parts at once: every row must still come out in
// its place, with its own cells and category.
void TestWriters::writesLargeListsInViewOrder()
{
    const QStringList countries{u"Belgien"_s, u"Chile"_s, u"Irland"_s, u"Japan"_s, u"Österreich"_s};
    Rows rows;
    for (int i = 0; i < 30'000; ++i)
        rows.append(can(u"Dose %1"_s.arg((i * 7919) % 30'000), countries[i % countries.size()]));
    CanList list = canList(rows);
    list.sortByColumn(ColCaption);
    list.setCaption(25'000, u"Dose, geändert"_s);

    QByteArray expected = kUtf8Bom + kCsvHeader;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        QStringList quoted;
        for (int column = 0; column < 4; ++column)
            quoted.append(u'"' + list.cell(row, column).toString() + u'"');
        expected += quoted.join(u',').toUtf8() + "\r\n";
    }
    QCOMPARE(utf8CsvFile(list), expected);

    const QList<QStringList> lines = listDbCells(listDbCsvFile(list, {}));
    QCOMPARE(lines.size(), list.rowCount() + 1);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        const QStringList &cells = lines[row + 1];
        QCOMPARE(cells.value(1), ReplaceCommas(list.cell(row, ColCaption).toString()));
        QCOMPARE(cells.value(0), list.cell(row, ColCountry).toString());
    }
}

// Large lists are written in blocks from two threads: a sink that fails on
// the third block stops the writing, and its error reaches the caller.
void TestWriters::passesOnAFailedWrite()
{
    class FailingSink : public ByteSink
    {
    public:
        void write(QByteArrayView) override
        {
            if (++writes == 3)
                throw KvError(u"Datenträger voll"_s);
        }
        int writes = 0;
    };
    Rows rows;
    for (int i = 0; i < 30'000; ++i)
        rows.append(can(u"Dose %1"_s.arg(i), u"Irland"_s));
    const CanList list = canList(rows);
    for (const auto &write : {writeUtf8CsvFile, writeFullCsvFile, writeSemicolonCsvFile}) {
        FailingSink sink;
        QVERIFY_THROWS_EXCEPTION(KvError, write(list, sink));
        QCOMPARE(sink.writes, 3);
    }
}

void TestWriters::categoriesAreGermanInEveryLocale_data()
{
    QTest::addColumn<QLocale>("userLocale");
    QTest::addRow("C") << QLocale::c();
    QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany);
    // Swedish sorts "Ö" after "Z"; the file must not follow it.
    QTest::addRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
}

void TestWriters::categoriesAreGermanInEveryLocale()
{
    QFETCH(QLocale, userLocale);
    const QLocale before;
    QLocale::setDefault(userLocale);
    const QByteArray file = listDbCsvFile(canList(cansFrom({u"Zypern"_s, u"Österreich"_s, u"USA"_s})), {});
    QLocale::setDefault(before);
    // Three countries of one row each: by name, German "Ö" with "O".
    QCOMPARE(listDbCells(file).constFirst().mid(3, 3), QStringList({u"Österreich"_s, u"USA"_s, u"Zypern"_s}));
}

// A list kept as the bytes of its file writes, in every file type, the
// bytes the same list as UTF-16 text writes: cells cut and converted from
// the bytes, every character of the code page, quotes, commas, blanks and
// what a spreadsheet takes for a formula.
void TestWriters::writesBytesLikeTheirText()
{
    QByteArray codePage;
    for (int b = 0x20; b < 0x100; ++b)
        codePage.append(char(b));
    const QString all = decodeAnsi(codePage);
    Rows rows{kExampleCan, {u"Ale \"Hop\""_s, u"Brauerei, A"_s, u" "_s, u"a\"\"b"_s}};
    // Cells of every length up to a field's, so that each byte of the code
    // page stands at every place in a word of the writers.
    for (qsizetype at = 0; at < all.size(); at += 5) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(all.mid((at + 7 * c) % all.size(), 1 + (at / 5 + 3 * c) % 32));
        rows.append(cells);
    }
    QStringList lines = kvtest::listLines(rows);
    lines.append(kvtest::recordLine({u"kurz"_s}).left(20));
    lines.append(kvtest::recordLine({u"Bier"_s, u"Brauerei"_s, u"Ort"_s}) + u"   dahinter"_s);
    for (const int column : {int(ColCaption), int(ColCountry), int(ColExtra)}) {
        CanList text;
        text.appendRecords(lines);
        text.sortByColumn(column);
        CanList bytes;
        bytes.appendRecords(kvtest::ansiLines(lines));
        bytes.sortByColumn(column);
        QCOMPARE(utf8CsvFile(bytes), utf8CsvFile(text));
        QCOMPARE(fullCsvFile(bytes), fullCsvFile(text));
        QCOMPARE(semicolonCsvFile(bytes), semicolonCsvFile(text));
        QCOMPARE(listDbCsvFile(bytes, u"Meine, Dosen"_s), listDbCsvFile(text, u"Meine, Dosen"_s));
    }
    const LoadedText text{TextLines(lines), TextEncoding::Ansi};
    const LoadedText bytes{kvtest::ansiLines(lines), TextEncoding::Ansi};
    QCOMPARE(listTextFile(bytes), listTextFile(text));
    QCOMPARE(listTextFile(bytes), kvtest::ansiFile(lines));
}

QTEST_GUILESS_MAIN(TestWriters)
#include "tst_writers.moc"
