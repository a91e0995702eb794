/*
 * Checks how filter texts are parsed and matched: which names select a column, the notice for
 * names that select none, and column conditions, phrases and exclusions applied to six sample
 * cans. Most tests build a fresh CanListDocument from the cans, set a filter text, sort by Inv.Nr.
 * and compare the joined Inv.Nr. texts, so a result reads like "2,3,6". Larger tests feed texts of
 * tens of thousands of words, and random texts checked against matchesPlainly, a direct
 * restatement of the word rule. The last tests give one document text after text, add and remove
 * ColumnConditions, compare with an older edition and load a new list.
 */
#include "kc_candocument.h"
#include "kc_compareolder.h"
#include "kc_filterfold.h"
#include "kc_filterquery.h"
#include "kvtest.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Caption, brewery, place, country, best before, bought, sponsor, Inv.Nr.
// (which names each can in the results), storage, extra.
const QList<QStringList> kCans = {
    {u"Pils"_s, u"Brauerei Nord"_s, u"München"_s, u"Deutschland"_s, u"01.02.14"_s, u"07.12"_s, u"Büro 1"_s, u"1"_s,
     u"Büro 10"_s},
    {u"Bière blonde"_s, u"Brasserie"_s, u"Liège"_s, u"Belgien"_s, {}, u"1.2013"_s, {}, u"2"_s, u"Büro 1"_s},
    {u"Reis:Lager"_s, u"   Adler"_s, u"Köln"_s, u"DEUTSCHLAND"_s, {}, u"15.3.13"_s, {}, u"3"_s, u"büro 1"_s},
    {u"Lager"_s, u"Ottakringer"_s, u"Wien"_s, u"Österreich"_s, {}, u"2013"_s, {}, u"417"_s, u"Karton 2"_s},
    {u"Stout"_s, u"Liffey"_s, u"Dublin"_s, {}, {}, {}, {}, u"4170"_s, {}, u"0,5 l"_s},
    {u"Spezial Doppelbock Winterkartons"_s,
     u"Adlerbräu"_s,
     u"Kulmbach"_s,
     u"Deutschland"_s,
     {},
     u"01.99"_s,
     {},
     u"6"_s,
     u"Büro 1"_s},
};

// The Inv.Nr. of the rows shown, in Inv.Nr. order.
QString shownCans(CanListDocument &document)
{
    // Sorting is by text, which is why 417 and 4170 come before 6 in the expected strings.
    document.sortByColumn(ColInvNo);
    return kvtest::columnTexts(document.view(), ColInvNo).join(u',');
}

QString filtered(const QList<QStringList> &cans, const QString &text)
{
    // A new document for every call, so no earlier filter can affect the result;
    // narrowsLikeAFreshFilter compares against this.
    CanListDocument document = kvtest::documentOf(cans);
    document.setFilterText(text);
    return shownCans(document);
}

// The rule of words, looked at the plainest way: every word (folded) lies
// within one folded value, as it is or with its umlauts spelled out; a word
// with a minus lies in none.
bool matchesPlainly(const QStringList &cells, const QStringList &words, const QStringList &excluded)
{
    // A word is found when its folded form lies within a single cell, taken either folded or with
    // umlauts spelled out.
    const auto inAValue = [&](const QString &word) {
        const QByteArray folded = foldForFilter(word);
        return std::any_of(cells.begin(), cells.end(), [&](const QString &cell) {
            return foldForFilter(cell).contains(folded) || foldSpelledOut(cell).contains(folded);
        });
    };
    // all_of over no words and none_of over no exclusions are both true, so an empty text matches
    // every can.
    return std::all_of(words.begin(), words.end(), inAValue)
        && std::none_of(excluded.begin(), excluded.end(), inAValue);
}

// Parts of the cans' values and words found in none, for texts of many words.
QStringList vocabulary(const QList<QStringList> &cans)
{
    // Three words that no can contains, so some random texts find nothing.
    QStringList words{u"xylophon"_s, u"qq"_s, u"ZZ"_s};
    for (const QStringList &cells : cans) {
        for (const QString &cell : cells) {
            for (const QString &piece : cell.split(u' ', Qt::SkipEmptyParts)) {
                // Pieces start at every third letter, their length 1 plus the start mod 4: in
                // "Deutschland", "D" at 0, "tsch" at 3, "hla" at 6, "nd" at 9.
                for (qsizetype at = 0; at < piece.size(); at += 3)
                    words.append(piece.mid(at, 1 + at % 4));
            }
        }
    }
    return words;
}

}  // namespace

// The filter text's conditions beside the words: a column's exact value,
// phrases and exclusions; and texts of many words, which cost no more than
// their different words.
class TestFilterQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesColumns_data();
    void namesColumns();
    void saysWhichNamesAreNoColumn_data();
    void saysWhichNamesAreNoColumn();
    void matchesConditions_data();
    void matchesConditions();
    void plainTextsGiveTheWords_data();
    void plainTextsGiveTheWords();
    void manyWordsMatchAsFew();
    void manyWordsAgreeWithThePlainRule();
    void narrowsLikeAFreshFilter_data();
    void narrowsLikeAFreshFilter();
    void conditionsJoinTextAndNewCans();
};

void TestFilterQuery::namesColumns_data()
{
    // -1 means no column: the name is unknown, empty or the start of more than one header.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addRow("start of a header") << u"aufbew"_s << int(ColStorage);
    QTest::addRow("header in other case") << u"HERKUNFTSLAND"_s << int(ColCountry);
    QTest::addRow("short name Land") << u"land"_s << int(ColCountry);
    QTest::addRow("short name Ort") << u"Ort"_s << int(ColPlace);
    QTest::addRow("short name Bezeichnung") << u"bez"_s << int(ColCaption);
    QTest::addRow("header with dots") << u"inv.nr."_s << int(ColInvNo);
    QTest::addRow("folded like the filter") << u"zusätz"_s << int(ColExtra);
    QTest::addRow("ambiguous: Herkunftsort and -land") << u"herkunft"_s << -1;
    QTest::addRow("ambiguous: Anschaffung and Aufbewahrung") << u"a"_s << -1;
    QTest::addRow("ambiguous: three starting with b") << u"b"_s << -1;
    QTest::addRow("no column") << u"reis"_s << -1;
    QTest::addRow("empty") << QString() << -1;
}

void TestFilterQuery::namesColumns()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QCOMPARE(filterColumnNamed(name), column);
}

void TestFilterQuery::saysWhichNamesAreNoColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");
    QTest::addRow("a mistyped column") << u"lnad:japan"_s << u"„lnad“ ist keine Spalte – als Text gesucht"_s;
    QTest::addRow("excluded, among other words")
        << u"pils -lnad:japan land:japan"_s << u"„lnad“ ist keine Spalte – als Text gesucht"_s;
    QTest::addRow("ambiguous, still typed")
        << u"herkunft:"_s << u"„herkunft“ kann Herkunftsort oder Herkunftsland sein – als Text gesucht"_s;
    QTest::addRow("ambiguous, a short name among them")
        << u"b:x"_s << u"„b“ kann Bierbezeichnung oder Brauerei sein – als Text gesucht"_s;
    // "reis" is reported once though typed twice; the notices are joined by a semicolon in the
    // order typed.
    QTest::addRow("each name once, in the order typed")
        << u"reis:a lnad:b reis:c"_s
        << u"„reis“ ist keine Spalte – als Text gesucht; „lnad“ ist keine Spalte – als Text gesucht"_s;
    QTest::addRow("a column") << u"land:japan"_s << QString();
    // A colon between digits is a time, not a column name, so there is no notice.
    QTest::addRow("a time") << u"12:30"_s << QString();
    // Quoted text is a phrase, so its colon names no column.
    QTest::addRow("in quotes") << u"\"lnad:japan\""_s << QString();
    QTest::addRow("plain words") << u"pils japan"_s << QString();
}

// A name that is no column leaves the word text, as it always did; the bar
// says so instead of finding nothing without a word.
void TestFilterQuery::saysWhichNamesAreNoColumn()
{
    QFETCH(QString, text);
    QFETCH(QString, notice);
    QCOMPARE(filterColumnNotice(text), notice);
}

void TestFilterQuery::matchesConditions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cans");
    // The whole folded value must be equal: can 1's "Büro 10" is not "Büro 1", can 3's "büro 1"
    // is.
    QTest::addRow("exact value, not a part") << u"aufbew:\"büro 1\""_s << u"2,3,6"_s;
    QTest::addRow("the free text finds more") << u"büro 1"_s << u"1,2,3,6"_s;
    // 417 but not 4170: numbers compare whole.
    QTest::addRow("exact number") << u"inv:417"_s << u"417"_s;
    QTest::addRow("country without accent and case") << u"land:osterreich"_s << u"417"_s;
    QTest::addRow("value of another can's column") << u"land:deutschland"_s << u"1,3,6"_s;
    QTest::addRow("part of a value is not the value") << u"land:deutsch"_s << QString();
    // Blanks around a value are ignored, so "   Adler" equals adler, while Adlerbräu does not.
    QTest::addRow("blanks at the value's ends") << u"brauerei:adler"_s << u"3"_s;
    QTest::addRow("short name of the caption") << u"bez:lager"_s << u"417"_s;
    // Reis is no column, so "Reis:Lager" is searched as text and finds can 3's caption.
    QTest::addRow("no column: the word stays text") << u"Reis:Lager"_s << u"3"_s;
    QTest::addRow("ambiguous: the word stays text") << u"a:x"_s << QString();
    // Quotes with nothing between them match an empty value: only 4170 has no country.
    QTest::addRow("empty value in quotes") << u"land:\"\""_s << u"4170"_s;
    // Nothing after the colon yet, so the condition is not applied and all six show, in text
    // order.
    QTest::addRow("value still to be typed") << u"land:"_s << u"1,2,3,417,4170,6"_s;
    // A year matches dates of that year in each written form here: "1.2013", "15.3.13" and "2013".
    QTest::addRow("year of dates") << u"anschaffung:2013"_s << u"2,3,417"_s;
    // The two-digit "01.99" counts as 1999.
    QTest::addRow("year of two-digit dates") << u"anschaffung:1999"_s << u"6"_s;
    QTest::addRow("year in a best-before date") << u"mhd:2014"_s << u"1"_s;
    // Inv.Nr. holds no dates, so 2013 there is an exact value that no can has.
    QTest::addRow("year elsewhere is text") << u"inv:2013"_s << QString();
    QTest::addRow("phrase") << u"\"bière blonde\""_s << u"2"_s;
    QTest::addRow("phrase folded") << u"\"BIERE BLONDE\""_s << u"2"_s;
    QTest::addRow("phrase in other order") << u"\"blonde biere\""_s << QString();
    QTest::addRow("phrase within a value") << u"\"doppelbock winter\""_s << u"6"_s;
    // A phrase must lie within one value; "Winterkartons" and "Adlerbräu" are in different
    // columns.
    QTest::addRow("phrase not across values") << u"\"kartons adler\""_s << QString();
    // An unclosed quote makes a phrase up to the end of the text.
    QTest::addRow("phrase still to be closed") << u"\"bière bl"_s << u"2"_s;
    QTest::addRow("exclude a word") << u"-deutschland"_s << u"2,417,4170"_s;
    // Excluding the exact value drops 2, 3 and 6 but keeps 1, whose storage is "Büro 10".
    QTest::addRow("exclude a value") << u"-aufbew:\"büro 1\""_s << u"1,417,4170"_s;
    // The phrase also drops 1, since "Büro 10" contains "büro 1".
    QTest::addRow("exclude a phrase") << u"-\"büro 1\""_s << u"417,4170"_s;
    QTest::addRow("exclude values of a column") << u"-land:deutschland -land:belgien"_s << u"417,4170"_s;
    QTest::addRow("exclude values of two columns") << u"-land:osterreich -inv:6 -inv:1"_s << u"2,3,4170"_s;
    QTest::addRow("exclude a year and a date") << u"-anschaffung:2013 -anschaffung:01.99"_s << u"1,4170"_s;
    QTest::addRow("exclude the empty value") << u"-land:\"\""_s << u"1,2,3,417,6"_s;
    // A lone minus is the word "-", which no value contains.
    QTest::addRow("lone minus is a word") << u"-"_s << QString();
    // "0,5" is an ordinary word, found in can 4170's last value.
    QTest::addRow("minus within a word") << u"0,5"_s << u"4170"_s;
    // "büro" finds 1, 2, 3 and 6; Deutschland leaves 1, 3 and 6; leaving out Inv.Nr. 6 gives 1 and
    // 3.
    QTest::addRow("all together") << u"büro land:deutschland -inv:6"_s << u"1,3"_s;
    QTest::addRow("condition and its exclusion") << u"land:belgien -land:belgien"_s << QString();
    // Repeats in other case act as one condition.
    QTest::addRow("repeated conditions") << u"land:belgien LAND:BELGIEN Land:Belgien"_s << u"2"_s;
}

void TestFilterQuery::matchesConditions()
{
    QFETCH(QString, text);
    QFETCH(QString, cans);
    QCOMPARE(filtered(kCans, text), cans);
}

void TestFilterQuery::plainTextsGiveTheWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("words") << u"Pils  münchen\tSTRASSE"_s;
    QTest::addRow("dashes and dots inside") << u"a-b 0,5 inv.nr. x-"_s;
    // Letters beyond the basic plane and non-Latin letters.
    QTest::addRow("other scripts") << u"\U00010400 \U0001F37A Ωμέγα"_s;
    QTest::addRow("marks that fold away") << u"\u0301 bie\u0300re"_s;
}

// A text without ':', '"' or a leading '-' is words as it always was.
void TestFilterQuery::plainTextsGiveTheWords()
{
    QFETCH(QString, text);
    QList<QByteArray> words;
    // Each term of a plain text has no column and is not excluded, and the terms' texts equal what
    // filterWords gives, word for word.
    for (const FilterTerm &term : parseFilterText(text)) {
        QCOMPARE(term.column, -1);
        QVERIFY(!term.exclude);
        words.append(term.text);
    }
    QCOMPARE(words, filterWords(text));
}

void TestFilterQuery::manyWordsMatchAsFew()
{
    // A word repeated, or within another word, counts once: the text is the
    // same filter as its outermost words.
    QCOMPARE(filtered(kCans, QStringList(16'000, u"a"_s).join(u' ')), filtered(kCans, u"a"_s));
    QStringList parts;
    const QString caption = u"Spezial Doppelbock Winterkartons"_s;
    // Every substring of 1 to 6 letters of can 6's caption: 177 pieces, some holding blanks and so
    // splitting into further words.
    for (qsizetype at = 0; at < caption.size(); ++at) {
        for (qsizetype length = 1; length <= 6 && at + length <= caption.size(); ++length)
            parts.append(caption.mid(at, length));
    }
    // Only can 6 contains every piece, so only it shows.
    QCOMPARE(filtered(kCans, parts.join(u' ')), u"6"_s);
    // A few words, within each other in both directions.
    QCOMPARE(filtered(kCans, u"ock doppelbock bock"_s), u"6"_s);
    // "eutsc" lies within the excluded "deutschland" and adds nothing; 2 and 4170 hold neither
    // Deutschland nor Wien.
    QCOMPARE(filtered(kCans, u"-deutschland -eutsc -wien"_s), u"2,4170"_s);
    // More different words than any can has letters: none has them all.
    QStringList numbers;
    // 65,000 different six-digit numbers.
    for (int i = 100'000; i < 165'000; ++i)
        numbers.append(QString::number(i));
    QCOMPARE(filtered(kCans, numbers.join(u' ')), QString());
    // Excluding the first 1000 of them removes no can.
    QCOMPARE(filtered(kCans, u"-"_s + numbers.mid(0, 1000).join(u" -"_s)), u"1,2,3,417,4170,6"_s);
}

void TestFilterQuery::manyWordsAgreeWithThePlainRule()
{
    // Texts of a few to a few hundred words, some found, some not, some to
    // exclude: past a few words one pass over a can finds them all.
    QList<QStringList> cans = kCans;
    // 300 more cans copied from the six, each caption suffixed with its index and given Inv.Nr.
    // 10000 plus the index; e.g. i = 7 copies can 2 as "Bière blonde 7" with 10007.
    for (int i = 0; i < 300; ++i) {
        QStringList cells = kCans[size_t(i) % kCans.size()];
        cells[ColCaption] = u"%1 %2"_s.arg(cells[ColCaption]).arg(i);
        cells[ColInvNo] = QString::number(10'000 + i);
        cans.append(cells);
    }
    const QStringList words = vocabulary(cans);
    // A fixed seed, so every run draws the same texts and a failure repeats.
    QRandomGenerator random(417);
    CanListDocument document = kvtest::documentOf(cans, ColInvNo);
    for (int round = 0; round < 120; ++round) {
        // Every third round draws 1 to 4 words; the rest draw up to 30 in the first 60 rounds and
        // up to 300 after.
        const int count = round % 3 == 0 ? 1 + random.bounded(4) : 1 + random.bounded(round < 60 ? 30 : 300);
        QStringList included;
        QStringList excluded;
        QStringList text;
        for (int i = 0; i < count; ++i) {
            const QString word = words[random.bounded(words.size())];
            // Even rounds exclude about one word in three, odd rounds about one in forty.
            const bool exclude = random.bounded(round % 2 == 0 ? 3 : 40) == 0;
            (exclude ? excluded : included).append(word);
            text.append(exclude ? u'-' + word : word);
        }
        // Words made of these letters are words here.
        if (std::any_of(text.begin(), text.end(),
                        [](const QString &w) { return w.contains(u':') || w.contains(u'"'); }))
            continue;
        QStringList expected;
        // The expected cans come from matchesPlainly over every can, apart from the document.
        for (const QStringList &cells : std::as_const(cans)) {
            if (matchesPlainly(cells, included, excluded))
                expected.append(cells[ColInvNo]);
        }
        // One document is filtered again each round, so each change from one text to the next is
        // checked as well.
        document.setFilterText(text.join(u' '));
        QStringList got;
        for (qsizetype row = 0; row < document.view().rowCount(); ++row)
            got.append(document.view().cell(row, ColInvNo).toString());
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        // On failure the message is the text that failed.
        QVERIFY2(got == expected, qPrintable(text.join(u' ')));
    }
}

void TestFilterQuery::narrowsLikeAFreshFilter_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("adding a condition") << QStringList{u"büro"_s, u"büro land:deutschland"_s, u"büro land:d"_s};
    QTest::addRow("exclusion typed longer")
        << QStringList{u"-d"_s, u"-de"_s, u"-deu"_s, u"-deutschland"_s, u"-deutschland -b"_s};
    QTest::addRow("exclusion cut shorter") << QStringList{u"-deutschland"_s, u"-deutsch"_s, u"-d"_s};
    QTest::addRow("phrase typed on") << QStringList{u"\"b"_s, u"\"büro"_s, u"\"büro "_s, u"\"büro 1"_s,
                                                    u"\"büro 1\""_s};
    // A word, then a condition still to be typed, then exact values; "büro 10" must show can 1
    // alone.
    QTest::addRow("word becomes a condition")
        << QStringList{u"aufbew"_s, u"aufbew:"_s, u"aufbew:b"_s, u"aufbew:\"büro 1\""_s, u"aufbew:\"büro 10\""_s};
}

void TestFilterQuery::narrowsLikeAFreshFilter()
{
    QFETCH(QStringList, texts);
    CanListDocument document = kvtest::documentOf(kCans);
    for (const QString &text : texts) {
        document.setFilterText(text);
        // After each text in turn, the document filtered step by step must show the same cans as a
        // new one given only that text.
        QCOMPARE(shownCans(document), filtered(kCans, text));
    }
}

void TestFilterQuery::conditionsJoinTextAndNewCans()
{
    CanListDocument document = kvtest::documentOf(kCans);
    const auto inStorage = [](const QString &place) { return ColumnCondition::sameAs(ColStorage, {place}, place); };
    document.addCondition(inStorage(u"Büro 1"_s));
    // Storage exactly "Büro 1": cans 2, 3 and 6.
    QCOMPARE(shownCans(document), u"2,3,6"_s);
    // The text applies on top of the condition: "-adler" removes 3 ("   Adler") and 6 (Adlerbräu),
    // leaving 2.
    document.setFilterText(u"-adler"_s);
    QCOMPARE(shownCans(document), u"2"_s);
    document.setFilterText({});
    // A condition on another column narrows further; one on the same column
    // takes the old one's place.
    document.addCondition(ColumnCondition::inYear(ColAcquired, 2013, u"2013"_s));
    // Of 2, 3 and 6, those acquired in 2013 are 2 and 3.
    QCOMPARE(shownCans(document), u"2,3"_s);
    document.addCondition(inStorage(u"Büro 10"_s));
    // Still two conditions: "Büro 10" took the old storage condition's place at the front.
    QCOMPARE(document.conditions().size(), size_t(2));
    QCOMPARE(document.conditions().front().text(), u"Aufbewahrung: Büro 10"_s);
    // Can 1, the one in "Büro 10", was not acquired in 2013, so nothing shows.
    QCOMPARE(shownCans(document), QString());
    document.removeCondition(1);
    // Index 1 is the year condition; storage "Büro 10" alone leaves can 1.
    QCOMPARE(shownCans(document), u"1"_s);
    // "Büro 1" replaces "Büro 10" again for the comparison below.
    document.addCondition(inStorage(u"Büro 1"_s));

    // Only the new cans of a comparison: the older edition lacks 2 and 6.
    QTemporaryDir dir;
    const QString older = kvtest::writeFile(
        dir.filePath(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines({kCans[0], kCans[2], kCans[3], kCans[4]})));
    // The older edition is read in the document's current sort order.
    document.compareWith(OlderEdition::read(older, document.sortOrder()));
    document.setShowsOnlyNew(true);
    // Of the storage condition's 2, 3 and 6, only 2 and 6 are missing from the older file.
    QCOMPARE(shownCans(document), u"2,6"_s);
    document.setShowsOnlyNew(false);
    QCOMPARE(shownCans(document), u"2,3,6"_s);

    // A new list keeps the conditions, as it keeps the filter text.
    QVERIFY(document.loadLines(kvtest::listLines({kCans[1], kCans[3], kCans[5]})));
    // The new list holds 2, 417 and 6; the kept storage condition leaves 2 and 6.
    QCOMPARE(shownCans(document), u"2,6"_s);
    document.removeCondition(0);
    QCOMPARE(shownCans(document), u"2,417,6"_s);
    // No condition, no text and only-new off: every row is shown.
    QVERIFY(document.showsAll());
}

QTEST_GUILESS_MAIN(TestFilterQuery)
#include "tst_filterquery.moc"
