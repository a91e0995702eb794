/*
 * Exercises CanListDocument through its public calls: each slot writes a list with write() into
 * one temporary folder, loads it, then changes the sort, the rows shown, captions or the
 * comparison and checks the view's column texts, the bytes of a file type or the unsaved-caption
 * flag. A sort order chosen before any load carries over into the loaded list, and a failed load
 * must leave the open list as it was. The rows to show are passed as a mask built by showing().
 * The mask is indexed by record number, so it does not depend on the current sort. The file type
 * table and the ListDbConversion that writes a CSV for an outside converter are checked here too.
 */
#include "kc_candocument.h"
#include "kc_compareolder.h"
#include "kc_conversion.h"
#include "kl_error.h"
#include "kvtest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kvtest::columnTexts;

namespace {

// Four records of caption, brewery, place and country. The third has a lowercase caption and an
// empty place, and the first and fourth share a country, so the sorts below show how case, empty
// text and ties come out.
const QList<QStringList> kCans = {
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s},
    {u"bier"_s, u"Probe"_s, u""_s, u"Belgien"_s},
    {u"Dunkel"_s, u"Brauerei D"_s, u"Köln"_s, u"Deutschland"_s},
};

// Shows the records whose caption is in the list.
std::vector<quint8> showing(const CanListDocument &document, const QStringList &captions)
{
    // One byte per record: 1 where the record's caption is among the captions, 0 otherwise. The
    // index is the record number in the loaded list, not a row of the view, so the mask stays
    // right under any sort. Two records with the same caption would both be shown.
    std::vector<quint8> shown(size_t(document.list().recordCount()));
    for (quint32 record = 0; record < shown.size(); ++record)
        shown[record] = captions.contains(document.list().recordCell(record, ColCaption));
    return shown;
}

}  // namespace

// The list document that the window and the converter share: loading, the
// sort, the rows shown and the files written of them.
class TestDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The folder is made once for the whole object and every slot writes into it, so a slot that
    // writes liste.txt again overwrites the earlier slot's file.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void loadsAndSorts();
    void sortsWithinTheChosenOrder();
    void keepsLinesOfAFileWithoutHeader();
    void failedLoadKeepsTheOpenList_data();
    void failedLoadKeepsTheOpenList();
    void loadsDownloadedLinesAsAFile();
    void throwsForUnreadableFile();
    void showsAPartOfTheRows();
    void writesOnlyTheShownRows_data();
    void writesOnlyTheShownRows();
    void namesEveryFileTypeOnce();
    void convertsTheShownRows();
    void tracksCaptionsNotYetSaved_data();
    void tracksCaptionsNotYetSaved();
    void anEditIsSavedWithItsRow();

private:
    // Encodes the cans as list lines with the edition 2026/3 in the ANSI encoding and returns the
    // file's path; loadsAndSorts expects that edition back as "Ausgabe 2026/3".
    QString write(const QString &name, const QList<QStringList> &cans)
    {
        return kvtest::writeFile(m_dir.filePath(name), kvtest::ansiFile(kvtest::listLines(cans, u"2026/3"_s)));
    }

    QTemporaryDir m_dir;
};

void TestDocument::loadsAndSorts()
{
    CanListDocument document;
    document.sortByColumn(ColCountry);  // chosen before a list is loaded: kept
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    // The edition comes back padded with spaces to 30 characters: "Ausgabe 2026/3" has 14, so 16
    // spaces follow.
    QCOMPARE(document.edition(), u"Ausgabe 2026/3"_s.leftJustified(30, u' '));
    // By country: Belgien, then the two Deutschland records, then Irland. The tie keeps Zwickel
    // (record 0) ahead of Dunkel (record 3), their order in the file.
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"bier"_s, u"Zwickel"_s, u"Dunkel"_s, u"Ale"_s}));
    document.sortByColumn(ColCaption);
    // The caption sort ignores case: "bier" falls between "Ale" and "Dunkel", not after "Zwickel".
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"Ale"_s, u"bier"_s, u"Dunkel"_s, u"Zwickel"_s}));
    QCOMPARE(document.sortColumn(), int(ColCaption));

    // A second file replaces the first.
    QVERIFY(document.loadFile(write(u"zweite.txt"_s, {kCans[1]})));
    // Only the one record of the second file is left; nothing of the first stays in the view.
    QCOMPARE(columnTexts(document.view(), ColCaption), QStringList{u"Ale"_s});
}

void TestDocument::sortsWithinTheChosenOrder()
{
    CanListDocument document;
    document.setSortOrder({ColPlace, true, true});  // chosen before a list is loaded: kept
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    // The places come out downward, with the empty place of the third record last.
    QCOMPARE(columnTexts(document.view(), ColPlace), (QStringList{u"Köln"_s, u"Dublin"_s, u"Bamberg"_s, u""_s}));
    // A header click keeps the order chosen.
    document.sortByColumn(ColCaption);
    // Only the column changes; both flags of the order chosen before stay.
    QCOMPARE(document.sortOrder(), (SortOrder{ColCaption, true, true}));
    // Captions downward as well, with "bier" again placed by its letters, not by its case.
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"Zwickel"_s, u"Dunkel"_s, u"bier"_s, u"Ale"_s}));
    // The rows shown are sorted, and the files are written in the order shown.
    document.setShownRecords(showing(document, {u"Ale"_s, u"Dunkel"_s}));
    document.setSortOrder({ColBrewery, false, true});
    // The UTF-8 CSV starts with a byte-order mark, quotes every field, ends each line with CR LF
    // and writes the ö of Köln as two UTF-8 bytes.
    QCOMPARE(document.fileBytes(FileType::Utf8Csv),
             "\xEF\xBB\xBF\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"\r\n"
             "\"Dunkel\",\"Brauerei D\",\"K\xC3\xB6ln\",\"Deutschland\"\r\n"
             "\"Ale\",\"Liffey\",\"Dublin\",\"Irland\"\r\n"_ba);
}

// With no list open, the lines of a file that fails the header check are
// kept without rows, so that Save can write them back.
void TestDocument::keepsLinesOfAFileWithoutHeader()
{
    CanListDocument document;
    const QString path = kvtest::writeFile(m_dir.filePath(u"kein-kopf.txt"_s), "*\r\nkein Kopf\r\n");
    // loadFile returns false here, yet the lines and the path are kept, while the view stays empty
    // and the edition is null, not merely empty.
    QVERIFY(!document.loadFile(path));
    QCOMPARE(document.text().lines, (QStringList{u"*"_s, u"kein Kopf"_s}));
    QCOMPARE(document.filePath(), path);
    QCOMPARE(document.view().rowCount(), 0);
    QVERIFY(document.edition().isNull());
}

void TestDocument::failedLoadKeepsTheOpenList_data()
{
    // The first three ways return false and the last two throw KvError; either way nothing of the
    // open list may change.
    QTest::addColumn<QString>("how");
    QTest::addRow("file without header") << u"file"_s;
    QTest::addRow("downloaded lines without header") << u"lines"_s;
    QTest::addRow("lines appended without header") << u"append"_s;
    QTest::addRow("file missing") << u"missing"_s;
    QTest::addRow("a folder") << u"folder"_s;
}

// A list that fails to load leaves the open one as it was: its lines,
// rows, edits, sort, filter and comparison.
void TestDocument::failedLoadKeepsTheOpenList()
{
    QFETCH(QString, how);
    CanListDocument document;
    document.sortByColumn(ColCountry);
    const QString path = write(u"liste.txt"_s, kCans);
    QVERIFY(document.loadFile(path));
    document.setFilterText(u"brauerei"_s);
    QVERIFY(document.setCaption(0, u"Altbier"_s));
    // The older edition holds Zwickel and Dunkel. The filter "brauerei" matches Brauerei Z and
    // Brauerei D regardless of case, leaving two rows. Row 0, Zwickel, was renamed Altbier before
    // the comparison, so it matches no caption of the older edition and is marked new.
    document.compareWith(OlderEdition::read(write(u"alt.txt"_s, {kCans[0], kCans[3]}), document.sortOrder()));
    // Gathers everything a failed load could disturb into one string list, so that a single
    // QCOMPARE covers rows, marks, lines, path, edition, sort column, filter and the unsaved flag.
    const auto state = [&] {
        QStringList marks;
        for (qsizetype row = 0; row < document.view().rowCount(); ++row)
            marks.append(document.isNewRecord(document.view().recordAt(row)) ? u"neu"_s : u"-"_s);
        return QStringList{columnTexts(document.view(), ColCaption).join(u'|'),
                           marks.join(u'|'),
                           document.text().lines.toStringList().join(u'|'),
                           document.filePath(),
                           document.edition(),
                           QString::number(document.sortColumn()),
                           document.filterText(),
                           QString::number(document.hasUnsavedCaptions())};
    };
    const QStringList before = state();
    QCOMPARE(before.first(), u"Altbier|Dunkel"_s);
    QCOMPARE(before.at(1), u"neu|-"_s);

    // Three lines that fail the header check, for the downloaded and the appended cases.
    const TextLines noList{u"*"_s, u"kein Kopf"_s, u"*"_s};
    if (how == u"file")
        QVERIFY(!document.loadFile(kvtest::writeFile(m_dir.filePath(u"kein-kopf.txt"_s), "*\r\nkein Kopf\r\n")));
    else if (how == u"lines")
        QVERIFY(!document.loadLines(noList));
    else if (how == u"append")
        QVERIFY(!document.appendRecords(noList));
    else if (how == u"missing")
        QVERIFY_THROWS_EXCEPTION(KvError, document.loadFile(m_dir.filePath(u"fehlt/liste.txt"_s)));
    else
        QVERIFY_THROWS_EXCEPTION(KvError, document.loadFile(m_dir.path()));
    // The comparison must stay active too, not only the marks it produced.
    QCOMPARE(state(), before);
    QVERIFY(document.isCompared());
}

// A download hands over its lines in one call, and they are loaded as a
// file's, but for the file's encoding, which the plain-text save still uses.
void TestDocument::loadsDownloadedLinesAsAFile()
{
    CanListDocument document;
    // The country sort chosen first must survive both loads.
    document.sortByColumn(ColCountry);
    const QString utf8 = kvtest::writeFile(m_dir.filePath(u"utf8.txt"_s),
                                           "\xEF\xBB\xBF" + kvtest::listLines({kCans[0]}).join(u"\r\n"_s).toUtf8());
    // This UTF-8 file sets the text encoding that the downloaded lines then keep.
    QVERIFY(document.loadFile(utf8));
    QVERIFY(document.loadLines(kvtest::listLines(kCans, u"2026/4"_s)));
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"bier"_s, u"Zwickel"_s, u"Dunkel"_s, u"Ale"_s}));
    QCOMPARE(document.edition().trimmed(), u"Ausgabe 2026/4"_s);
    // Downloaded lines have no file, so the path is cleared.
    QCOMPARE(document.filePath(), QString());
    QCOMPARE(document.text().encoding, TextEncoding::Utf8);
}

void TestDocument::throwsForUnreadableFile()
{
    CanListDocument document;
    // The folder fehlt does not exist, so the read throws, and no text is kept afterwards.
    QVERIFY_THROWS_EXCEPTION(KvError, document.loadFile(m_dir.filePath(u"fehlt/liste.txt"_s)));
    QVERIFY(!document.hasText());
}

void TestDocument::showsAPartOfTheRows()
{
    CanListDocument document;
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    document.setShownRecords(showing(document, {u"Zwickel"_s, u"bier"_s, u"Dunkel"_s}));
    // With no sort chosen, the shown rows come in caption order.
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"bier"_s, u"Dunkel"_s, u"Zwickel"_s}));
    // A sort orders the shown rows and shows no others.
    document.sortByColumn(ColBrewery);
    // By brewery: Brauerei D, Brauerei Z, then Probe, still only the three records in the mask.
    QCOMPARE(columnTexts(document.view(), ColCaption), (QStringList{u"Dunkel"_s, u"Zwickel"_s, u"bier"_s}));
    // An edit reaches the row's record, whichever rows are shown.
    document.setCaption(1, u"Zwickel, neu"_s);
    QCOMPARE(document.list().recordCell(0, ColCaption), u"Zwickel, neu"_s);

    // An empty mask shows every record again: all four rows.
    document.setShownRecords({});
    QCOMPARE(document.view().rowCount(), kCans.size());
}

void TestDocument::writesOnlyTheShownRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    // The shown rows Dunkel and Ale in brewery order, each field quoted, UTF-8 with a byte-order
    // mark.
    QTest::addRow("utf-8 csv") << int(FileType::Utf8Csv)
                               << "\xEF\xBB\xBF\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"\r\n"
                                  "\"Dunkel\",\"Brauerei D\",\"K\xC3\xB6ln\",\"Deutschland\"\r\n"
                                  "\"Ale\",\"Liffey\",\"Dublin\",\"Irland\"\r\n"_ba;
    // The categories count the shown rows only: no "Belgien".
    QTest::addRow("listdb") << int(FileType::ListDbCsv)
                            << "Ruv's Bierdosen,Dose,Brauerei,Deutschland,Irland,,,,,,,,,,,,,\r\n"
                               "Deutschland,Dunkel,Brauerei D,K\xF6ln,Deutschland\r\n"
                               "Irland,Ale,Liffey,Dublin,Irland\r\n"_ba;
}

void TestDocument::writesOnlyTheShownRows()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    CanListDocument document;
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    // The brewery sort comes before the mask, and Dunkel is written before Ale, in the order
    // shown.
    document.sortByColumn(ColBrewery);
    document.setShownRecords(showing(document, {u"Ale"_s, u"Dunkel"_s}));
    QCOMPARE(document.fileBytes(FileType(type)), file);
    // The list text is the file as read, whatever is shown.
    QCOMPARE(document.fileBytes(FileType::ListText), kvtest::readFile(m_dir.filePath(u"liste.txt"_s)));
}

void TestDocument::namesEveryFileTypeOnce()
{
    QStringList names;
    QStringList filters;
    for (const FileTypeInfo &info : fileTypes()) {
        // fileTypeNamed returns a pointer into the same table that fileTypes iterates, so
        // comparing addresses proves that each name finds its own entry.
        QCOMPARE(fileTypeNamed(info.name), &info);
        names.append(info.name.toString());
        filters.append(fileTypeFilter(info.type));
    }
    QCOMPARE(names,
             (QStringList{u"txt"_s, u"csv"_s, u"listdb"_s, u"csv-all"_s, u"csv-semicolon"_s, u"handy"_s, u"xlsx"_s}));
    // removeDuplicates returns how many entries it removed, so 0 means the seven filters all
    // differ.
    QCOMPARE(filters.removeDuplicates(), 0);
    // A name not in the table yields nullptr, not a near match.
    QCOMPARE(fileTypeNamed(u"xls"), nullptr);
}

void TestDocument::convertsTheShownRows()
{
    CanListDocument document;
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    document.setShownRecords(showing(document, {u"Ale"_s}));
    // The destination folder has a space in its name and must exist before the CSV is written into
    // it.
    const QString destination = m_dir.filePath(u"ziel ordner/dosen.pdb"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"ziel ordner"_s)));
    // The converter's path need not exist, because nothing here starts it.
    const ListDbConversion conversion(u"/opt/list db/listdb"_s, destination, u"Meine"_s);
    // The CSV path is the destination with its suffix replaced by .csv, in the same folder.
    QCOMPARE(conversion.csvPath(), m_dir.filePath(u"ziel ordner/dosen.csv"_s));
    QCOMPARE(conversion.arguments(), (QStringList{u"-c"_s, destination, conversion.csvPath()}));
    conversion.writeCsv(document);
    // With only Ale shown, the file holds the first line, with the given name and the single
    // country Irland, then the Ale row. The report below puts double quotes around the program and
    // each path, so their spaces survive a copy by hand.
    QCOMPARE(kvtest::readFile(conversion.csvPath()),
             "Meine,Dose,Brauerei,Irland,,,,,,,,,,,,,,\r\nIrland,Ale,Liffey,Dublin,Irland\r\n"_ba);
    // A converter that could not start is said so, with the command to try by hand.
    QCOMPARE(conversion.report(-1, {}),
             u"Der Konverter konnte nicht gestartet werden.\n\"/opt/list db/listdb\" -c \"%1\" \"%2\""_s.arg(
                 destination, conversion.csvPath()));
}

void TestDocument::tracksCaptionsNotYetSaved_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<bool>("saves");
    // The list text is the lines as read, which hold no edited caption, so writing it leaves the
    // edit unsaved.
    QTest::addRow("list text: the lines as read") << FileType::ListText << false;
    QTest::addRow("CSV") << FileType::Utf8Csv << true;
    QTest::addRow("ListDB") << FileType::ListDbCsv << true;
    QTest::addRow("CSV of all columns") << FileType::FullCsv << true;
    QTest::addRow("CSV for spreadsheets") << FileType::SemicolonCsv << true;
}

void TestDocument::tracksCaptionsNotYetSaved()
{
    QFETCH(FileType, type);
    QFETCH(bool, saves);
    CanListDocument document;
    const QString path = write(u"liste.txt"_s, kCans);
    QVERIFY(document.loadFile(path));
    QCOMPARE(document.filePath(), path);
    QVERIFY(!document.hasUnsavedCaptions());
    // Setting the caption the row already has is no edit.
    document.setCaption(0, document.view().cell(0, ColCaption).toString());  // confirmed unchanged
    QVERIFY(!document.hasUnsavedCaptions());
    document.setCaption(0, u"Altbier"_s);
    QVERIFY(document.hasUnsavedCaptions());

    // Writing alone does not clear the flag. markWritten with the same type clears it, for types
    // whose file carries the captions.
    document.writeFile(type, m_dir.filePath(u"gespeichert"_s));
    document.markWritten(type);
    QCOMPARE(document.hasUnsavedCaptions(), !saves);

    // Another list, read or downloaded, starts with nothing unsaved.
    document.setCaption(1, u"Kölsch"_s);
    // The edit made just before is dropped with the old list, whether a file is read again or
    // lines are downloaded; after loadLines the path is empty as well.
    QVERIFY(document.loadFile(path));
    QVERIFY(!document.hasUnsavedCaptions());
    document.setCaption(1, u"Kölsch"_s);
    QVERIFY(document.loadLines(kvtest::listLines(kCans)));
    QVERIFY(!document.hasUnsavedCaptions());
    QCOMPARE(document.filePath(), QString());
}

// A file of some rows saves the edits of those rows only.
void TestDocument::anEditIsSavedWithItsRow()
{
    CanListDocument document;
    QVERIFY(document.loadFile(write(u"liste.txt"_s, kCans)));
    const CanView all = document.view();
    // Record numbers of the first and last rows, taken before the edits.
    const quint32 first = all.recordAt(0);
    const quint32 last = all.recordAt(all.rowCount() - 1);
    document.setCaption(0, u"Altbier"_s);
    document.setCaption(all.rowCount() - 1, u"Kölsch"_s);

    const std::vector<quint32> others{all.recordAt(1)};
    // A CSV of a record without an edit clears nothing.
    document.markWritten(FileType::Utf8Csv, CanView(document.list(), others));
    QVERIFY(document.hasUnsavedCaptions());
    const std::vector<quint32> firstOnly{first};
    // A list text of the first record does not carry that record's edit.
    document.markWritten(FileType::ListText, CanView(document.list(), firstOnly));
    QVERIFY(document.hasUnsavedCaptions());
    // The CSV of the first record saves that edit, but the last record's edit is still unsaved.
    document.markWritten(FileType::Utf8Csv, CanView(document.list(), firstOnly));
    QVERIFY(document.hasUnsavedCaptions());
    // A filter that hides the other edited row: the rows shown are written.
    document.setFilterText(u"altbier"_s);
    // With no view given, markWritten takes the rows shown, here only Altbier, so the Kölsch edit
    // stays unsaved.
    document.markWritten(FileType::FullCsv);
    QVERIFY(document.hasUnsavedCaptions());
    const std::vector<quint32> lastOnly{last};
    // Writing the last record saves the remaining edit; nothing is left unsaved.
    document.markWritten(FileType::SemicolonCsv, CanView(document.list(), lastOnly));
    QVERIFY(!document.hasUnsavedCaptions());
}

// Runs without a GUI application, since the document needs no window.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
