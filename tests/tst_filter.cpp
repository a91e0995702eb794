#include "kc_cancount.h"
#include "kc_candocument.h"
#include "kc_filter.h"
#include "kc_filterfold.h"
#include "kvtest.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The Inv.Nr. (column 7) names each can in the results.
const QList<QStringList> kCans = {
    {u"Weißbier"_s, u"Brauerei Straße"_s, u"München"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"1"_s},
    {u"Bière blonde"_s, u"Brasserie"_s, u"Liège"_s, u"Belgien"_s, u""_s, u""_s, u""_s, u"2"_s},
    {u"PILS"_s, u"STRASSE BRÄU"_s, u"KÖLN"_s, u"DEUTSCHLAND"_s, u""_s, u""_s, u""_s, u"3"_s},
    // The accent as a combining character of its own.
    {u"Bie\u0300re brune"_s, u"Brasserie"_s, u"Namur"_s, u"Belgien"_s, u""_s, u""_s, u""_s, u"4"_s},
    {u"Lager"_s, u"   Adler"_s, u"Wien"_s, u"Österreich"_s, u""_s, u""_s, u""_s, u"5"_s},
    // Outside the BMP: a Deseret capital letter and an emoji.
    {u"Stout \U00010400"_s, u"\U0001F37A Brewery"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"6"_s},
    // The caption fills its field, so that the line runs on into the brewery.
    {u"Spezial Doppelbock Winterkartons"_s, u"Adlerbräu"_s, u"Kulmbach"_s, u"Deutschland"_s, u""_s, u""_s, u""_s,
     u"7"_s},
};

// The Inv.Nr. of the rows shown, in Inv.Nr. order.
QString shownCans(CanListDocument &document)
{
    document.sortByColumn(ColInvNo);
    return kvtest::columnTexts(document.view(), ColInvNo).join(u',');
}

QString filtered(const QString &text)
{
    CanListDocument document = kvtest::documentOf(kCans);
    document.setFilterText(text);
    return shownCans(document);
}

// "Dose 0" to "Dose <last>" of "Brauerei": from 20 000 records on a list is
// searched in two halves at once, each in parts of 65 536 records.
QList<QStringList> manyCans(int last)
{
    QList<QStringList> cans;
    for (int i = 0; i <= last; ++i)
        cans.append({u"Dose %1"_s.arg(i), u"Brauerei"_s});
    return cans;
}

QStringList captions(const CanView &rows)
{
    return kvtest::columnTexts(rows, ColCaption);
}

}  // namespace

// The quick filter of the list document: which rows match a text, how the
// result follows edits, sorts and new lists, and the count shown beside it.
class TestFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesByTheRule_data();
    void matchesByTheRule();
    void narrowsLikeAFreshFilter_data();
    void narrowsLikeAFreshFilter();
    void foldsLatinLettersAsInText();
    void spellsOutUmlauts_data();
    void spellsOutUmlauts();
    void foldsBytesAsTheirCharacters();
    void keepsEditedRowUntilTextChanges();
    void keepsFilterForTheNextList();
    void copyKeepsFoldedValuesOfItsOwn();
    void searchesALargeListInParts();
    void countsShownCans();
};

void TestFilter::matchesByTheRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cans");
    const QString all = u"1,2,3,4,5,6,7"_s;
    QTest::addRow("no text") << u""_s << all;
    QTest::addRow("blanks only") << u"  \t "_s << all;
    QTest::addRow("lower case finds upper") << u"pils"_s << u"3"_s;
    QTest::addRow("upper case finds lower") << u"LAGER"_s << u"5"_s;
    QTest::addRow("without umlaut") << u"munchen"_s << u"1"_s;
    QTest::addRow("umlaut in word and value") << u"MÜNCHEN"_s << u"1"_s;
    QTest::addRow("umlaut in word only") << u"köln"_s << u"3"_s;
    QTest::addRow("ss finds ß and SS") << u"strasse"_s << u"1,3"_s;
    QTest::addRow("ß finds ss") << u"weißbier"_s << u"1"_s;
    QTest::addRow("SS finds ß") << u"WEISSBIER"_s << u"1"_s;
    QTest::addRow("without accent") << u"biere"_s << u"2,4"_s;
    QTest::addRow("accent in word") << u"BIÈRE"_s << u"2,4"_s;
    QTest::addRow("part of a word") << u"ieg"_s << u"2"_s;
    QTest::addRow("words in different columns") << u"pils köln"_s << u"3"_s;
    QTest::addRow("words in any order") << u"deutschland bier"_s << u"1"_s;
    QTest::addRow("words of different rows") << u"pils wien"_s << u""_s;
    QTest::addRow("word in no column") << u"xylophon"_s << u""_s;
    QTest::addRow("one word in no column") << u"pils xylophon"_s << u""_s;
    QTest::addRow("value with leading blanks") << u"adler"_s << u"5,7"_s;
    QTest::addRow("blanks around a word") << u"  ADLER  "_s << u"5,7"_s;
    QTest::addRow("not across two values") << u"kartonsadler"_s << u""_s;
    QTest::addRow("non-BMP letter of other case") << u"\U00010428"_s << u"6"_s;
    QTest::addRow("emoji") << u"\U0001F37A"_s << u"6"_s;
}

void TestFilter::matchesByTheRule()
{
    QFETCH(QString, text);
    QFETCH(QString, cans);
    QCOMPARE(filtered(text), cans);
}

void TestFilter::narrowsLikeAFreshFilter_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("typing a word") << QStringList{u"b"_s, u"bi"_s, u"bie"_s, u"bier"_s, u"biere"_s};
    QTest::addRow("adding words") << QStringList{u"brass"_s, u"brass "_s, u"brass b"_s, u"brass biere n"_s};
    QTest::addRow("deleting") << QStringList{u"pils köln"_s, u"pils"_s, u"p"_s, u""_s, u"adler"_s};
    QTest::addRow("same words, other text") << QStringList{u"strasse"_s, u"STRASSE"_s, u"straße"_s};
    QTest::addRow("typing in front") << QStringList{u"er"_s, u"ier"_s, u"bier"_s, u"x bier"_s};
}

void TestFilter::narrowsLikeAFreshFilter()
{
    QFETCH(QStringList, texts);
    CanListDocument document = kvtest::documentOf(kCans);
    for (const QString &text : texts) {
        document.setFilterText(text);
        QCOMPARE(shownCans(document), filtered(text));
    }
}

void TestFilter::foldsLatinLettersAsInText()
{
    // Letters below U+0300 fold alone as they do within a text that also
    // holds letters beyond.
    const QString beyond = u"\u0301\U00010400"_s;
    for (char16_t c = 1; c < 0x300; ++c) {
        const QString letter(QChar{c});
        QCOMPARE(foldForFilter(QString(letter + beyond)), QByteArray(foldForFilter(letter) + foldForFilter(beyond)));
        QCOMPARE(foldSpelledOut(QString(letter + beyond)), QByteArray(foldSpelledOut(letter) + foldSpelledOut(beyond)));
    }
}

void TestFilter::spellsOutUmlauts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("spelled");
    QTest::addRow("umlauts") << u"Märzen ÖL Übersee"_s << "maerzen oel uebersee"_ba;
    QTest::addRow("combining diaeresis") << u"Mu\u0308nchen A\u0308"_s << "muenchen ae"_ba;
    QTest::addRow("sharp s folds as ever") << u"Straße ẞ"_s << "strasse ss"_ba;
    QTest::addRow("diaeresis on other letters") << u"Citroën Ÿ ï"_s << "citroen y i"_ba;
    QTest::addRow("beyond the table") << u"Ölbräu \U0001F37A"_s << "oelbraeu \xF0\x9F\x8D\xBA"_ba;
}

void TestFilter::spellsOutUmlauts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, spelled);
    QCOMPARE(foldSpelledOut(text), spelled);
    // appendFolded tells whether the spelled-out form is another.
    std::string folded;
    QCOMPARE(appendFolded(folded, text), foldForFilter(text) != spelled);
    std::string out;
    appendFoldedSpelledOut(out, text);
    QCOMPARE(QByteArray::fromStdString(out), spelled);
}

void TestFilter::foldsBytesAsTheirCharacters()
{
    // A list kept as the bytes of the code page folds each byte as the
    // character it stands for, alone and within a text.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        std::string folded;
        const bool spells = appendFolded(folded, TextView::ansi(one));
        QCOMPARE(QByteArray::fromStdString(folded), foldForFilter(decodeAnsi(one)));
        std::string spelled;
        appendFoldedSpelledOut(spelled, TextView::ansi(one));
        QCOMPARE(QByteArray::fromStdString(spelled), foldSpelledOut(decodeAnsi(one)));
        QCOMPARE(spells, spelled != folded);
        all.append(one);
    }
    const QByteArray text = "Stra\xDF"
                            "e M\xFCnchen \x80 \x8A"
                            "koda \x9C"
                            "uvre Bi\xE8re "_ba
        + all;
    std::string folded;
    appendFolded(folded, TextView::ansi(text));
    QCOMPARE(QByteArray::fromStdString(folded), foldForFilter(decodeAnsi(text)));
    std::string spelled;
    appendFoldedSpelledOut(spelled, TextView::ansi(text));
    QCOMPARE(QByteArray::fromStdString(spelled), foldSpelledOut(decodeAnsi(text)));
}

void TestFilter::keepsEditedRowUntilTextChanges()
{
    CanListDocument document = kvtest::documentOf(kCans);
    document.setFilterText(u"brasserie"_s);
    QCOMPARE(captions(document.view()), (QStringList{u"Bie\u0300re brune"_s, u"Bière blonde"_s}));
    document.setCaption(0, u"Rotbier"_s);
    document.sortByColumn(ColCaption);
    QCOMPARE(captions(document.view()), (QStringList{u"Bière blonde"_s, u"Rotbier"_s}));
    // The same text again changes nothing.
    document.setFilterText(u"brasserie"_s);
    QCOMPARE(document.view().rowCount(), 2);
    // Another text judges the row by its new caption.
    document.setFilterText(u"brasserie brune"_s);
    QCOMPARE(captions(document.view()), QStringList());
    document.setFilterText(u"rotbier"_s);
    QCOMPARE(captions(document.view()), (QStringList{u"Rotbier"_s}));
}

void TestFilter::keepsFilterForTheNextList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CanListDocument document = kvtest::documentOf(kCans);
    document.setFilterText(u"deutschland"_s);
    QCOMPARE(shownCans(document), u"1,3,7"_s);

    QVERIFY(document.loadFile(
        kvtest::writeFile(dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans.mid(2))))));
    QCOMPARE(document.filterText(), u"deutschland"_s);
    QCOMPARE(shownCans(document), u"3,7"_s);

    // A download.
    document.clear();
    QCOMPARE(document.view().rowCount(), 0);
    QVERIFY(document.loadLines(kvtest::listLines(kCans.mid(0, 2))));
    QCOMPARE(shownCans(document), u"1"_s);
    document.appendRecords(kvtest::listLines(kCans.mid(6)));
    QCOMPARE(shownCans(document), u"1,7"_s);

    document.setFilterText({});
    QCOMPARE(shownCans(document), u"1,2,7"_s);
}

// A copy of a filter that folded a list filters it without folding it again,
// as a fresh filter would; an edit told to the copy reaches not the original.
void TestFilter::copyKeepsFoldedValuesOfItsOwn()
{
    const CanListDocument document = kvtest::documentOf(kCans);
    const CanList &list = document.list();
    CanFilter original;
    original.setText(u"brasserie"_s, list);
    CanFilter copy = original;
    QVERIFY(copy.isFolded());
    QCOMPARE(copy.text(), u"brasserie"_s);
    QCOMPARE(copy.flags(), original.flags());

    CanList edited = list;
    edited.setRecordCaption(1, u"Rotbier"_s);
    copy.recordEdited(edited, 1);
    copy.setText(u"rotbier"_s, edited);
    CanFilter fresh;
    fresh.setText(u"rotbier"_s, edited);
    QCOMPARE(copy.flags(), fresh.flags());
    QCOMPARE(std::count(copy.flags().begin(), copy.flags().end(), 1), 1);
    original.setText(u"rotbier"_s, list);
    QCOMPARE(std::count(original.flags().begin(), original.flags().end(), 1), 0);

    // Assigned, the original takes the copy's values, the edit included.
    original = copy;
    original.setText(u"rotbier brasserie"_s, edited);
    fresh.setText(u"rotbier brasserie"_s, edited);
    QCOMPARE(original.flags(), fresh.flags());
}

void TestFilter::searchesALargeListInParts()
{
    constexpr int kLast = 140'000;
    CanListDocument document = kvtest::documentOf(manyCans(kLast));
    // Numbers that straddle the parts' borders, in one half and the other.
    for (const QString &text : {u"6553"_s, u"dose 13553"_s, u"0 brauerei 9"_s, u"5 3"_s, u"dose 13553x"_s}) {
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        QStringList expected;
        for (int i = 0; i <= kLast; ++i) {
            const QString values = u"dose %1 brauerei"_s.arg(i);
            if (std::all_of(words.begin(), words.end(), [&](const QString &word) { return values.contains(word); }))
                expected.append(u"Dose %1"_s.arg(i));
        }
        document.setFilterText(text);
        document.sortByColumn(ColInvNo);  // file order: all Inv.Nr. are empty
        QCOMPARE(captions(document.view()), expected);
    }

    document.setFilterText(u"dose 13553"_s);
    QCOMPARE(document.view().cell(1, ColCaption), u"Dose 113553"_s);
    document.setCaption(1, u"Dose Dreizehntausend"_s);
    // Its old caption is found no more, its new one is.
    document.setFilterText(u"dose 113553"_s);
    QCOMPARE(captions(document.view()), QStringList());
    document.setFilterText(u"dreizehn"_s);
    QCOMPARE(captions(document.view()), QStringList{u"Dose Dreizehntausend"_s});
}

void TestFilter::countsShownCans()
{
    CanListDocument document;
    QCOMPARE(shownCansText(document), QString());
    document = kvtest::documentOf(kCans);
    QCOMPARE(shownCansText(document), u"7 Dosen"_s);
    document.setFilterText(u"belgien"_s);
    QCOMPARE(shownCansText(document), u"2 von 7 Dosen"_s);
    document.setFilterText(u"xylophon"_s);
    QCOMPARE(shownCansText(document), u"0 von 7 Dosen"_s);
    document = kvtest::documentOf(kCans.mid(0, 1));
    QCOMPARE(shownCansText(document), u"1 Dose"_s);

    document = kvtest::documentOf(manyCans(40'000));
    QCOMPARE(shownCansText(document), u"40.001 Dosen"_s);
    document.setFilterText(u"dose 1"_s);
    QCOMPARE(shownCansText(document), u"20.317 von 40.001 Dosen"_s);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
