/*
 * Checks how CanList reads fixed-width record lines and frame lines, given as UTF-16 text or as
 * the code-page bytes of a file, and how it compares and sorts their texts. Records are appended
 * with appendRecords, then read back by display row through cell, or by record index through
 * recordCell and recordCells. The order tests build the expected order with a stable sort by
 * compareCanText. They require orderByCanText and CanList::sort to give that same order for every
 * kind of input. Fixed seeds keep the random lists the same on every run.
 */
#include "kc_canlist.h"
#include "kc_sort.h"
#include "kl_textcodec.h"
#include "kvtest.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using kvtest::columnTexts;
using kvtest::frameLines;
using kvtest::recordLine;

namespace {

// Reads a row by its display position, so the result follows the current sort, unlike recordCells
// below, which goes by record index.
QStringList cells(const CanList &list, qsizetype row)
{
    QStringList out;
    for (int c = 0; c < ColumnCount; ++c)
        out.append(list.cell(row, c).toString());
    return out;
}

// The cells of a record as the writers read them.
QStringList recordCells(const CanList &list, quint32 record)
{
    QStringList out;
    // Each cell is a TextView; toString turns it into a QString, whether the view holds UTF-16
    // units or code-page bytes.
    for (const TextView cell : list.recordCells(record))
        out.append(cell.toString());
    return out;
}

}  // namespace

class TestCanList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksHeader_data();
    void checksHeader();
    void readsWorkedExample();
    void readsRecordLines_data();
    void readsRecordLines();
    void trimsPaddingAtEveryLength();
    void takesEditionFromLastFrameLine();
    void comparesTexts_data();
    void comparesTexts();
    void ordersLikeTheComparison_data();
    void ordersLikeTheComparison();
    void sortsBytesLikeTheirText();
    void sortsStablyByAnyColumn();
    void sortsEditedCaption();
    void joinsAFilesBytesWithOtherLines();
    void fitsInMemory_data();
    void fitsInMemory();
};

// The header is checked on the third frame line. Moving it by one column either way, lowering its
// case or cutting it at 50 units must each fail, as must fewer than three lines.
void TestCanList::checksHeader_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ok");
    const QStringList frame = frameLines();
    QTest::addRow("valid") << frame << true;
    QTest::addRow("two lines") << frame.first(2) << false;
    QTest::addRow("empty") << QStringList() << false;
    QStringList left = frame;
    left[2].remove(1, 1);
    QTest::addRow("one to the left") << left << false;
    QStringList right = frame;
    right[2].insert(1, u' ');
    QTest::addRow("one to the right") << right << false;
    QStringList lower = frame;
    lower[2] = lower[2].toLower();
    QTest::addRow("lower case") << lower << false;
    QStringList cut = frame;
    cut[2].truncate(50);
    QTest::addRow("line ends inside header") << cut << false;
}

void TestCanList::checksHeader()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, ok);
    QCOMPARE(hasListHeader(lines), ok);
}

// Round trip of one complete record: every cell comes back as written. The edition text is
// returned with its trailing blanks kept, 18 units of text plus 12 blanks.
void TestCanList::readsWorkedExample()
{
    const QStringList example{u"Probebräu Spezial"_s, u"Brauerei Probe"_s, u"Musterhausen"_s, u"Deutschland"_s,
                              u"31.03.13"_s,          u"07.12"_s,          u"Tauschbörse"_s,  u"417"_s,
                              u"Karton 4"_s,          u"0,5 l"_s};
    CanList list;
    const QString edition = list.appendRecords(frameLines() << recordLine(example));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(cells(list, 0), example);
    QCOMPARE(edition, u"Ausgabe 01.12.2026"_s + QString(12, u' '));
}

// An empty expected list means no row at all, while ten empty cells mean a row whose cells are all
// blank. A line of blanks only, an empty line or a line starting with "* " yields no row. A line
// with text only in its first two units still yields a row.
void TestCanList::readsRecordLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");  // empty: no row
    const QStringList none(10);
    QTest::addRow("two letters") << u"ab"_s << none;
    QTest::addRow("single tab") << u"\t"_s << none;
    QTest::addRow("blanks only") << u"     "_s << QStringList();
    QTest::addRow("empty") << u""_s << QStringList();
    QTest::addRow("frame line") << u"* x"_s << QStringList();
    // Worked layout: 2 units of lead, then a 32-unit caption, and the brewery field from unit 34
    // on. Here that is 2 + 32 + 13 + 3 = 50 units in all. Trailing blanks are trimmed, and the two
    // blanks inside "Brauerei  X" stay.
    QString fifty = u"  "_s + u"A"_s.repeated(32) + u"Brauerei  X  "_s + u"   "_s;
    QStringList expected = none;
    expected[0] = u"A"_s.repeated(32);
    expected[1] = u"Brauerei  X"_s;
    QTest::addRow("line of 50") << fifty << expected;
    QStringList leading = none;
    leading[0] = u"  Bock"_s;
    leading[2] = u"x\t"_s;
    QTest::addRow("leading blanks and tab kept") << recordLine({u"  Bock"_s, u""_s, u"x\t"_s}) << leading;
    QStringList longCells = none;
    longCells[9] = u"Z"_s.repeated(19);
    QTest::addRow("beyond 188 ignored") << recordLine({}) + u"more"_s << none;
    // The last field starts at unit 169 and holds 19 units, so of the 25 Z's only 19 are kept.
    // Text past unit 188 is dropped, which the row above checks with "more".
    QTest::addRow("last field full") << recordLine({}).left(169) + u"Z"_s.repeated(25) << longCells;
}

void TestCanList::readsRecordLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    // As UTF-16 text and as the bytes of a file in the code page.
    for (const ListLines &lines : {ListLines{line}, kvtest::ansiLines({line})}) {
        CanList list;
        list.appendRecords(lines);
        if (cells.isEmpty()) {
            QCOMPARE(list.rowCount(), 0);
            continue;
        }
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(::cells(list, 0), cells);
        QCOMPARE(recordCells(list, 0), cells);
        // The writer of four columns cuts only those.
        QStringList four;
        // Passing 4 limits the cut to the first four columns. The remaining six come back empty
        // rather than missing.
        for (const TextView cell : list.recordCells(0, 4))
            four.append(cell.toString());
        QCOMPARE(four, cells.first(4) + QStringList(6));
    }
}

void TestCanList::trimsPaddingAtEveryLength()
{
    // Blanks are trimmed several at a time: every length of a caption, ending
    // in runs of every size, with and without the line's padding behind it,
    // and a neighbour right after the field.
    const QString text = u"a b  c   d    e     f      g!hijklmn"_s.left(32);
    // Runs every length from 0 to 32 over a text whose blank runs grow from one to six. This way
    // the trimming meets every run size at the very end of the field.
    for (qsizetype length = 0; length <= text.size(); ++length) {
        QString caption = text.left(length);
        const QString padded = recordLine({caption, u"X"_s});
        while (caption.endsWith(u' '))
            caption.chop(1);
        // The second line stops right after the caption, with no padding and no neighbour field.
        // At length 0 that is two blanks only, which gives no row and is skipped.
        for (const QString &line : {padded, padded.left(2 + length)}) {
            for (const ListLines &lines : {ListLines{line}, kvtest::ansiLines({line})}) {
                CanList list;
                list.appendRecords(lines);
                if (list.rowCount() == 0)  // a line of blanks only
                    continue;
                QCOMPARE(list.cell(0, ColCaption), caption);
                QCOMPARE(recordCells(list, 0).constFirst(), caption);
            }
        }
    }
}

// Only lines starting with "* " are frame lines. The indented line is a record, and the lower-case
// "ausgabe" line does not count as an edition. The last matching frame line wins, and null is
// returned when none matches.
void TestCanList::takesEditionFromLastFrameLine()
{
    CanList list;
    QString edition = list.appendRecords(
        {u"* Ausgabe eins"_s, u"  Ausgabe im Datensatz"_s, u"* Ausgabe zwei"_s, u"* ausgabe klein"_s});
    QCOMPARE(edition, u"Ausgabe zwei"_s);
    QVERIFY(list.appendRecords({u"* keine"_s}).isNull());
}

void TestCanList::comparesTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::addRow("case folded") << u"bier"_s << u"Bier"_s << 0;
    QTest::addRow("Ale first") << u"Ale"_s << u"bier"_s << -1;
    QTest::addRow("umlaut after z") << u"Zwickel"_s << u"Äppler"_s << -1;
    QTest::addRow("umlauts differ by case") << u"Ä"_s << u"ä"_s << -1;
    QTest::addRow("underscore after letters") << u"z"_s << u"_"_s << -1;
    QTest::addRow("digits char by char") << u"10"_s << u"9"_s << -1;
    QTest::addRow("empty first") << u""_s << u"a"_s << -1;
    QTest::addRow("prefix first") << u"Bock"_s << u"bockbier"_s << -1;
    QTest::addRow("leading blank first") << u" z"_s << u"0"_s << -1;
    QTest::addRow("equal long") << u"Pilsener Urquell"_s << u"PILSENER urquell"_s << 0;
}

// Only the sign is compared, and the reversed call must give the opposite sign, so the comparison
// is antisymmetric on each pair.
void TestCanList::comparesTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int c = compareCanText(a, b);
    QCOMPARE((c > 0) - (c < 0), sign);
    const int r = compareCanText(b, a);
    QCOMPARE((r > 0) - (r < 0), -sign);
}

void TestCanList::ordersLikeTheComparison_data()
{
    // The sort packs the first units of each text into an integer key whose
    // width depends on how many different units the texts hold; whatever the
    // texts, it must give the order of a stable sort by compareCanText.
    QTest::addColumn<QString>("alphabet");  // empty: every UTF-16 unit
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("maxLength");
    QTest::addRow("few units, long texts") << u"ab"_s << u""_s << 40;
    QTest::addRow("case, umlauts, blanks, signs") << u"aAbBzZäÄöÖßẞ _[`0123456789"_s << u""_s << 6;
    QTest::addRow("shared start beyond the key") << u"aAb"_s << u"Brauerei zum Schwarzen "_s << 12;
    QTest::addRow("key length reached exactly") << u"xX"_s << u"Lager Bock Dunkel "_s << 4;
    QTest::addRow("empty and blank texts") << u" "_s << u""_s << 3;
    QString wide;
    for (char16_t c = 0x20; c < 0x220; ++c)
        wide += QChar(c);
    QTest::addRow("hundreds of units") << wide << u""_s << 24;
    QTest::addRow("every unit") << u""_s << u""_s << 24;
    QByteArray codePage;
    for (int b = 0x20; b < 0x100; ++b)
        codePage.append(char(b));
    QTest::addRow("the code page's characters") << decodeAnsi(codePage) << u""_s << 8;
    QTest::addRow("the code page's, shared start") << decodeAnsi(codePage) << u"Brauerei zum Schwarzen "_s << 6;
}

void TestCanList::ordersLikeTheComparison()
{
    QFETCH(QString, alphabet);
    QFETCH(QString, prefix);
    QFETCH(int, maxLength);
    QRandomGenerator rng(7);
    QStringList strings;
    // All 65536 units appear in 4096 texts of 16 consecutive units. This makes the key width reach
    // its maximum, and the extra texts hold the highest unit, the empty text and a plain letter.
    if (alphabet.isEmpty()) {  // each unit once in a short text, so that no rank is left over
        strings << u"\uFFFF"_s << u""_s << u"a"_s;
        for (int u = 0; u < 0x10000; u += 16) {
            QString text(16, Qt::Uninitialized);
            for (int i = 0; i < 16; ++i)
                text[i] = QChar(char16_t(u + i));
            strings.append(text);
        }
    }
    for (int i = 0; i < 4000; ++i) {
        // Takes between half and all of the prefix. For the 23-unit prefix, bounded(24) gives 0 to
        // 23, plus 11, so 11 to 34, which left caps at 23.
        QString text = prefix.left(rng.bounded(prefix.size() + 1) + prefix.size() / 2);
        for (int n = rng.bounded(maxLength + 1); n > 0; --n)
            text += alphabet.isEmpty() ? QChar(char16_t(rng.bounded(0x10000))) : alphabet[rng.bounded(alphabet.size())];
        strings.append(text);
        // About one text in four is repeated in all lower or all upper case. These copies are
        // equal under the comparison, so the stable order must keep them in list order.
        if (rng.bounded(4) == 0)  // the same text again, in other case
            strings.append(rng.bounded(2) ? text.toLower() : text.toUpper());
    }
    const std::vector<QStringView> texts(strings.cbegin(), strings.cend());

    QList<quint32> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0u);
    // Sorting indices rather than texts lets the indices of equal texts stay in input order, which
    // is what orderByCanText must match.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](quint32 a, quint32 b) { return compareCanText(texts[a], texts[b]) < 0; });
    const std::vector<quint32> order = orderByCanText(quint32(texts.size()), [&](quint32 i) { return texts[i]; });
    QCOMPARE(QList<quint32>(order.cbegin(), order.cend()), expected);

    // Descending: the comparison reversed, equal texts still in their order.
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](quint32 a, quint32 b) { return compareCanText(texts[a], texts[b]) > 0; });
    // The trailing true asks for descending order. The expected order is the stable sort with the
    // comparison reversed, not the ascending order turned around.
    const std::vector<quint32> reversed = orderByCanText(
        quint32(texts.size()), [&](quint32 i) { return texts[i]; }, true);
    QCOMPARE(QList<quint32>(reversed.cbegin(), reversed.cend()), expected);

    // Texts the code page holds sort alike as its bytes, also mixed with
    // UTF-16 texts (a caption edited in place).
    std::vector<QByteArray> bytes;
    std::vector<bool> inCodePage;
    for (const QString &text : std::as_const(strings)) {
        // encodeAnsi sets lossy when a text has a unit outside the code page. Only texts that
        // encode fully are later offered as bytes.
        bool lossy = true;
        bytes.push_back(encodeAnsi(text, &lossy));
        inCodePage.push_back(!lossy);
    }
    // With every = 1 each code-page text is given as bytes. With every = 2 only even indices are,
    // so byte and UTF-16 views are compared with each other. Both runs must match the descending
    // expected order.
    for (const quint32 every : {1u, 2u}) {
        const auto kept = [&](quint32 i) {
            return inCodePage[i] && i % every == 0 ? TextView::ansi(bytes[i]) : TextView(texts[i]);
        };
        const std::vector<quint32> fromBytes = orderByCanText(quint32(texts.size()), kept, true);
        QCOMPARE(QList<quint32>(fromBytes.cbegin(), fromBytes.cend()), expected);
    }
}

// A list kept as the bytes of its file sorts in every order as the same list
// as UTF-16 text: every column, ascending and descending, by text and by
// value, with the code page's own characters in the cells.
void TestCanList::sortsBytesLikeTheirText()
{
    QRandomGenerator rng(11);
    const QStringList words{u"Pils"_s,    u"pils"_s,   u"Äppler"_s, u"€-Bräu"_s,     u"Œuvre"_s,   u"„Alt“"_s,
                            u"zwickel"_s, u"Ölig"_s,   u""_s,       u"Brauerei"_s,   u"\u0081x"_s, u"10"_s,
                            u"9"_s,       u"007"_s,    u"1.2.13"_s, u"31.12.1999"_s, u"12.70"_s,   u"žatec"_s,
                            u"Zatec"_s,   u"Straße"_s, u"STRASSE"_s};
    QStringList lines = kvtest::frameLines();
    for (int i = 0; i < 3000; ++i) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(words[rng.bounded(words.size())]
                         + (rng.bounded(3) ? QString() : words[rng.bounded(words.size())]));
        // Four lines in five are cut at 188 units, the end of the last field. The rest get a
        // random length below 190, so some records end inside a field.
        lines.append(kvtest::recordLine(cells).left(rng.bounded(5) ? 188 : rng.bounded(190)));
    }
    CanList text;
    text.appendRecords(lines);
    CanList bytes;
    bytes.appendRecords(kvtest::ansiLines(lines));
    QCOMPARE(bytes.rowCount(), text.rowCount());
    for (int column = 0; column < ColumnCount; ++column) {
        for (const bool byValue : {false, true}) {
            for (const bool descending : {false, true}) {
                // Both lists get the same SortOrder, and only the resulting order of records is
                // compared, not the cell texts.
                const SortOrder order{column, descending, byValue};
                text.sort(order);
                bytes.sort(order);
                QVERIFY2(
                    text.order() == bytes.order(),
                    qPrintable(u"column %1, by value %2, descending %3"_s.arg(column).arg(byValue).arg(descending)));
            }
        }
    }
}

void TestCanList::sortsStablyByAnyColumn()
{
    CanList list;
    // Record line fields not given are left blank, so the last record has an empty inventory
    // number and only two cells set.
    list.appendRecords({recordLine({u"bier"_s, u"B"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"9"_s}),
                        recordLine({u"Ale"_s, u"A"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"10"_s}),
                        recordLine({u"Bier"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"9"_s}),
                        recordLine({u"Äppler"_s, u"A"_s})});
    list.sortByColumn(ColCaption);
    QCOMPARE(columnTexts(list, ColCaption), (QStringList{u"Ale"_s, u"bier"_s, u"Bier"_s, u"Äppler"_s}));
    // The inventory numbers are ordered as text here: the empty one first, then "10" before "9".
    // The two "9" records keep their previous relative order.
    list.sortByColumn(ColInvNo);
    QCOMPARE(columnTexts(list, ColCaption), (QStringList{u"Äppler"_s, u"Ale"_s, u"bier"_s, u"Bier"_s}));
    list.sortByColumn(ColBrewery);
    const QStringList byBrewery{u"Bier"_s, u"Ale"_s, u"Äppler"_s, u"bier"_s};
    QCOMPARE(columnTexts(list, ColCaption), byBrewery);
    // Sorting again by the same column must leave the order unchanged, rather than turning it to
    // descending.
    list.sortByColumn(ColBrewery);
    QCOMPARE(columnTexts(list, ColCaption), byBrewery);
}

void TestCanList::sortsEditedCaption()
{
    CanList list;
    list.appendRecords({recordLine({u"Alpha"_s}), recordLine({u"Beta"_s})});
    // The edited caption lives outside the file's text, yet it still takes part in the sort.
    list.setCaption(0, u"Zeta"_s);
    list.sortByColumn(ColCaption);
    QCOMPARE(columnTexts(list, ColCaption), (QStringList{u"Beta"_s, u"Zeta"_s}));
    // After the sort, record 0 is shown on the second row, but recordCells still finds it by its
    // record index.
    QCOMPARE(recordCells(list, 0).constFirst(), u"Zeta"_s);
}

// Each case gives a total number of text units and a number of records. Many tiny records fail,
// while the same amount of text in blank lines, which adds no records, fits.
void TestCanList::fitsInMemory_data()
{
    QTest::addColumn<qint64>("textUnits");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<bool>("fits");
    constexpr qint64 kMiB = qint64(1) << 20;
    QTest::addRow("small list") << 100 * kMiB / 1000 << qint64(500) << true;
    QTest::addRow("a million cans of 190 characters") << 191 * qint64(1'000'000) << qint64(1'000'000) << true;
    QTest::addRow("ten million cans") << 191 * qint64(10'000'000) << qint64(10'000'000) << true;
    QTest::addRow("2 GB of blank lines") << 2048 * kMiB << qint64(0) << true;
    QTest::addRow("200 MB of one-character records") << 200 * kMiB << 100 * kMiB << false;
    QTest::addRow("2 GB of one-character records") << 2048 * kMiB << 1024 * kMiB << false;
    QTest::addRow("tiny records within the allowance") << qint64(2'000'000) << qint64(500'000) << true;
}

void TestCanList::fitsInMemory()
{
    QFETCH(qint64, textUnits);
    QFETCH(qint64, records);
    QFETCH(bool, fits);
    QCOMPARE(CanList::fitsInMemory(textUnits, records), fits);
}

QTEST_GUILESS_MAIN(TestCanList)
// A list kept as its file's bytes that gets more lines (or is appended to
// other lines) holds them at other offsets: every record keeps its cells.
void TestCanList::joinsAFilesBytesWithOtherLines()
{
    // The file lines are turned into code-page bytes and read back through fileBytesText, so the
    // list holds them as byte views.
    const QStringList fileLines = kvtest::listLines({{u"Märzen"_s, u"Brauerei Hof"_s}, {u"Pils"_s, u"Bräu"_s}});
    const QByteArray fileText = kvtest::ansiFile(fileLines);
    const ListLines file = fileBytesText(nullptr, fileText).lines;
    // The empty line yields no record, so each list ends up with exactly three records.
    const QStringList more{u""_s, recordLine({u"Alt"_s, u"Füchschen"_s})};
    for (const bool fileFirst : {true, false}) {
        CanList list;
        // Appending in both orders places the byte records before and after the UTF-16 record.
        // Each record's cells must still be found at its own offsets.
        if (fileFirst) {
            list.appendRecords(file);
            list.appendRecords(more);
        } else {
            list.appendRecords(more);
            list.appendRecords(file);
        }
        const QStringList captions =
            fileFirst ? QStringList{u"Märzen"_s, u"Pils"_s, u"Alt"_s} : QStringList{u"Alt"_s, u"Märzen"_s, u"Pils"_s};
        const QStringList breweries = fileFirst ? QStringList{u"Brauerei Hof"_s, u"Bräu"_s, u"Füchschen"_s}
                                                : QStringList{u"Füchschen"_s, u"Brauerei Hof"_s, u"Bräu"_s};
        QCOMPARE(list.recordCount(), 3);
        for (quint32 record = 0; record < 3; ++record) {
            // Checks both recordCell and indexing into recordCells, so the single-cell path and
            // the whole-record path agree.
            QCOMPARE(list.recordCell(record, ColCaption), captions[record]);
            QCOMPARE(list.recordCells(record)[ColBrewery], breweries[record]);
        }
    }
}

#include "tst_canlist.moc"
