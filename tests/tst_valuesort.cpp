/*
 * Checks the value order that can be chosen beside the plain text order, and the reading of dates
 * that it rests on. Dates, inventory numbers and collated names come first by value, other texts
 * follow in text order, and blanks come last. Descending reverses each of these groups but keeps
 * blanks last and equal values in file order. listOf builds a CanList from one column's values,
 * and ordersColumn sorts it and reads the column back. The two remaining tests call orderByValue
 * directly: once on numbers too long for 64 bits, and once on random texts compared against a
 * stable sort done with GermanCollator itself.
 */
#include "kc_canlist.h"
#include "kc_sortcollation.h"
#include "kc_sortvalue.h"
#include "kl_textcodec.h"
#include "kvtest.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// A list whose records hold the values in the column, and their place in the
// file in another, so that a record with an empty value is still a record.
CanList listOf(int column, const QStringList &values)
{
    QStringList lines;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Each record's index goes into ColCaption, or into ColExtra when ColCaption is the column
        // under test, so the value and its index never share a cell.
        QStringList cells(ColumnCount);
        cells[column == ColCaption ? ColExtra : ColCaption] = QString::number(i);
        cells[column] = values[i];
        lines.append(kvtest::recordLine(cells));
    }
    CanList list;
    // The records keep the order of the values. The tie check in ordersColumn compares records on
    // the assumption that record i holds value i.
    list.appendRecords(lines);
    return list;
}

}  // namespace

// The value order beside the text order: dates and inventory numbers by
// value, names by German collation, blanks last, ties in file order.
class TestValueSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsDates_data();
    void readsDates();
    void ordersColumn_data();
    void ordersColumn();
    void comparesLongNumbersByValue();
    void collatesLikeGermanCollator_data();
    void collatesLikeGermanCollator();
};

void TestValueSort::readsDates_data()
{
    QTest::addColumn<QString>("value");
    // The expected date is unpacked from the parsed number. A day of 0 stands for a value that
    // gives only month and year, as in "07.12" giving "2012-7-0".
    QTest::addColumn<QString>("date");  // "year-month-day", empty for no date

    QTest::addRow("month and two-digit year") << u"07.12"_s << u"2012-7-0"_s;
    QTest::addRow("single-digit month") << u"7.12"_s << u"2012-7-0"_s;
    QTest::addRow("day, month, two-digit year") << u"31.03.13"_s << u"2013-3-31"_s;
    QTest::addRow("single digits and four-digit year") << u"1.2.2013"_s << u"2013-2-1"_s;
    QTest::addRow("month and four-digit year") << u"12.1999"_s << u"1999-12-0"_s;
    // Two-digit years pivot at 70: 00 to 69 fall in the 2000s and 70 to 99 in the 1900s.
    QTest::addRow("69 is this century") << u"01.69"_s << u"2069-1-0"_s;
    QTest::addRow("70 is the last one") << u"01.70"_s << u"1970-1-0"_s;
    QTest::addRow("00 is 2000") << u"01.00"_s << u"2000-1-0"_s;
    QTest::addRow("blanks at the ends") << u"  3.14 "_s << u"2014-3-0"_s;
    // Every row from here on must yield no date: a day or month of 0 or beyond its range, a year
    // of one or three digits, a three-digit month, an empty or blank part, more than three parts,
    // digits outside ASCII, or no dot at all.
    QTest::addRow("day 32") << u"32.01.20"_s << QString();
    QTest::addRow("day 0") << u"0.01.20"_s << QString();
    QTest::addRow("month 13") << u"00.13"_s << QString();
    QTest::addRow("month 0") << u"0.13"_s << QString();
    QTest::addRow("three-digit year") << u"01.201"_s << QString();
    QTest::addRow("one-digit year") << u"01.5"_s << QString();
    QTest::addRow("three-digit month") << u"001.13"_s << QString();
    QTest::addRow("empty day") << u".01.13"_s << QString();
    QTest::addRow("four parts") << u"1.1.1.13"_s << QString();
    QTest::addRow("year alone") << u"2013"_s << QString();
    QTest::addRow("blank inside") << u"01. 13"_s << QString();
    QTest::addRow("not ASCII digits") << u"٠١.١٣"_s << QString();
    QTest::addRow("text") << u"Sommer 13"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TestValueSort::readsDates()
{
    QFETCH(QString, value);
    QFETCH(QString, date);
    const std::optional<quint32> parsed = dateValue(value);
    // The parsed value packs year*10000 + month*100 + day. For example, "31.03.13" gives 20130331,
    // which unpacks to "2013-3-31".
    QCOMPARE(parsed ? u"%1-%2-%3"_s.arg(*parsed / 10000).arg(*parsed / 100 % 100).arg(*parsed % 100) : QString(), date);
}

void TestValueSort::ordersColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byValue");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("values");    // in file order
    QTest::addColumn<QStringList>("expected");  // in the order shown

    // Dates.
    QTest::addRow("day before month before year")
        << int(ColBestBefore) << true << false << QStringList{u"01.01.16"_s, u"01.02.15"_s, u"31.03.13"_s}
        << QStringList{u"31.03.13"_s, u"01.02.15"_s, u"01.01.16"_s};
    // Month and year alone count as day 0, so "1.13" (20130100) comes before "15.01.13"
    // (20130115), and both come before "02.13" (20130200).
    QTest::addRow("month and year, before the days of that month")
        << int(ColAcquired) << true << false << QStringList{u"01.14"_s, u"02.13"_s, u"15.01.13"_s, u"1.13"_s}
        << QStringList{u"1.13"_s, u"15.01.13"_s, u"02.13"_s, u"01.14"_s};
    // By packed value the order is 19690101 < 19700101 < 19991200 < 20000101 < 20691231 <
    // 20701231.
    QTest::addRow("two-digit years around the pivot")
        << int(ColBestBefore) << true << false
        << QStringList{u"31.12.69"_s, u"1.1.70"_s, u"01.01.1969"_s, u"1.1.00"_s, u"12.99"_s, u"1.1.2070"_s}
        << QStringList{u"01.01.1969"_s, u"1.1.70"_s, u"12.99"_s, u"1.1.00"_s, u"31.12.69"_s, u"1.1.2070"_s};
    // "31.02.20" is ordered as a date: the day is checked only against 1 to 31, not against the
    // length of its month. The eleven rejected texts follow in plain text order.
    QTest::addRow("invalid dates after the dates, in text order")
        << int(ColBestBefore) << true << false
        << QStringList{u"32.01.20"_s, u"00.13"_s,    u"31.02.20"_s, u"0.1.20"_s,  u"1.13.20"_s, u"13.2020"_s,
                       u"1.1.020"_s,  u"001.1.20"_s, u"1.1.20."_s,  u"1. 1.20"_s, u"1.1.20"_s,  u"bald"_s}
        << QStringList{u"1.1.20"_s,  u"31.02.20"_s, u"0.1.20"_s,  u"00.13"_s,   u"001.1.20"_s, u"1. 1.20"_s,
                       u"1.1.020"_s, u"1.1.20."_s,  u"1.13.20"_s, u"13.2020"_s, u"32.01.20"_s, u"bald"_s};
    // Arabic-Indic and fullwidth digits make no date, so those texts follow "12.13" in text order.
    QTest::addRow("digits other than ASCII are no date")
        << int(ColAcquired) << true << false << QStringList{u"\u0661\u0662.13"_s, u"\uFF11.13"_s, u"12.13"_s}
        << QStringList{u"12.13"_s, u"\u0661\u0662.13"_s, u"\uFF11.13"_s};
    // Blanks at the ends are ignored for the value: " 1.20" is 20200100, earlier than "  2.1.20",
    // whatever its leading blanks would do in text order.
    QTest::addRow("blanks at the ends of a date")
        << int(ColBestBefore) << true << false << QStringList{u"3.1.20"_s, u"  2.1.20"_s, u" 1.20"_s}
        << QStringList{u" 1.20"_s, u"  2.1.20"_s, u"3.1.20"_s};
    // "05.03.2020", "5.3.20" and "05.03.20" all read as 20200305, so they keep their file order
    // behind "1.1.20".
    QTest::addRow("equal dates in file order")
        << int(ColBestBefore) << true << false << QStringList{u"05.03.2020"_s, u"1.1.20"_s, u"5.3.20"_s, u"05.03.20"_s}
        << QStringList{u"1.1.20"_s, u"05.03.2020"_s, u"5.3.20"_s, u"05.03.20"_s};
    // Three groups are kept: dates by value, then the other texts in text order ("?" before
    // "ohne"), then the blanks in file order.
    QTest::addRow("dates, others, blanks")
        << int(ColAcquired) << true << false << QStringList{u""_s, u"ohne"_s, u"01.13"_s, u""_s, u"?"_s, u"12.12"_s}
        << QStringList{u"12.12"_s, u"01.13"_s, u"?"_s, u"ohne"_s, u""_s, u""_s};
    // Descending reverses dates and other texts separately ("y" before "x") and leaves blanks at
    // the end. The equal "01.13" and "1.13" keep file order rather than being reversed.
    QTest::addRow("dates descending, groups kept")
        << int(ColAcquired) << true << true
        << QStringList{u"01.13"_s, u""_s, u"x"_s, u"05.14"_s, u"y"_s, u"12.12"_s, u"1.13"_s, u""_s}
        << QStringList{u"05.14"_s, u"01.13"_s, u"1.13"_s, u"12.12"_s, u"y"_s, u"x"_s, u""_s, u""_s};

    // Inventory numbers.
    QTest::addRow("numbers by value, not by text")
        << int(ColInvNo) << true << false << QStringList{u"1"_s, u"10"_s, u"100"_s, u"11"_s, u"2"_s}
        << QStringList{u"1"_s, u"2"_s, u"10"_s, u"11"_s, u"100"_s};
    // Leading zeros do not change the value. "0" and "000" tie, as do "007" and "7", and each pair
    // stays in file order.
    QTest::addRow("leading zeros") << int(ColInvNo) << true << false
                                   << QStringList{u"010"_s, u"9"_s, u"007"_s, u"7"_s, u"0"_s, u"000"_s}
                                   << QStringList{u"0"_s, u"000"_s, u"007"_s, u"7"_s, u"9"_s, u"010"_s};
    // Only a plain run of ASCII digits is a number. A sign, an inner blank, a decimal point, a
    // letter or a fullwidth digit turns the text into a non-number, ordered after "5" by text,
    // with the blank last.
    QTest::addRow("no numbers after the numbers, in text order")
        << int(ColInvNo) << true << false
        << QStringList{u"12a"_s, u"-3"_s, u"1 2"_s, u"+4"_s, u"3.0"_s, u"5"_s, u""_s, u"\uFF15"_s}
        << QStringList{u"5"_s, u"+4"_s, u"-3"_s, u"1 2"_s, u"12a"_s, u"3.0"_s, u"\uFF15"_s, u""_s};
    // "  4" and " 200" are read as 4 and 200, not compared with their blanks.
    QTest::addRow("blanks at the ends of a number")
        << int(ColInvNo) << true << false << QStringList{u"30"_s, u"  4"_s, u" 200"_s}
        << QStringList{u"  4"_s, u"30"_s, u" 200"_s};
    // Descending, 7 and 007 are equal in value and keep file order. The non-numbers are reversed
    // ("b" before "a"), and the blank stays last.
    QTest::addRow("numbers descending, ties in file order")
        << int(ColInvNo) << true << true << QStringList{u"7"_s, u""_s, u"10"_s, u"007"_s, u"a"_s, u"b"_s}
        << QStringList{u"10"_s, u"7"_s, u"007"_s, u"b"_s, u"a"_s, u""_s};

    // Names: German collation ignoring case.
    QTest::addRow("umlauts beside their letters")
        << int(ColCaption) << true << false << QStringList{u"Zwickel"_s, u"Äppler"_s, u"Apfel"_s, u"Bock"_s}
        << QStringList{u"Apfel"_s, u"Äppler"_s, u"Bock"_s, u"Zwickel"_s};
    // The three spellings of "bier" are equal when case is ignored, so they keep file order after
    // "ALE".
    QTest::addRow("case ignored, ties in file order")
        << int(ColBrewery) << true << false << QStringList{u"bier"_s, u"Bier"_s, u"ALE"_s, u"BIER"_s}
        << QStringList{u"ALE"_s, u"bier"_s, u"Bier"_s, u"BIER"_s};
    // The accented forms, precomposed and with a combining acute, fall between the plain e's and
    // f. They are not placed after every plain letter.
    QTest::addRow("accents count") << int(ColPlace) << true << false
                                   << QStringList{u"é"_s, u"f"_s, u"e"_s, u"E"_s, u"e\u0301"_s}
                                   << QStringList{u"e"_s, u"E"_s, u"é"_s, u"e\u0301"_s, u"f"_s};
    // Ö is collated as O with a diacritic: "Österreich" lands between "Ost" and "Ozeanien", not
    // after Z.
    QTest::addRow("Ö among the O") << int(ColCountry) << true << false
                                   << QStringList{u"Österreich"_s, u"Ozeanien"_s, u"Oman"_s, u"Ost"_s}
                                   << QStringList{u"Oman"_s, u"Ost"_s, u"Österreich"_s, u"Ozeanien"_s};
    QTest::addRow("blanks last, in file order")
        << int(ColSponsor) << true << false << QStringList{u""_s, u"Onkel"_s, u""_s, u"Tante"_s}
        << QStringList{u"Onkel"_s, u"Tante"_s, u""_s, u""_s};
    // "apfel" and "Apfel" tie and keep file order even though the order is descending. "Äppler"
    // sorts above them as it does ascending, and the blank stays last.
    QTest::addRow("names descending, blanks last")
        << int(ColStorage) << true << true
        << QStringList{u"Äppler"_s, u""_s, u"apfel"_s, u"Zwickel"_s, u"Apfel"_s, u"Bock"_s}
        << QStringList{u"Zwickel"_s, u"Bock"_s, u"Äppler"_s, u"apfel"_s, u"Apfel"_s, u""_s};

    // The text order, as a header click sorts, and its reverse.
    QTest::addRow("text order") << int(ColBestBefore) << false << false
                                << QStringList{u"01.02.15"_s, u""_s, u"01.01.16"_s, u"31.03.13"_s}
                                << QStringList{u""_s, u"01.01.16"_s, u"01.02.15"_s, u"31.03.13"_s};
    // In text order a blank is simply the smallest text, so it comes first ascending (row above)
    // and last here only through reversal. Dates compare as plain strings there, "01.01.16" before
    // "31.03.13". Here "Äppler" sorts above "bier".
    QTest::addRow("text order descending, ties in file order")
        << int(ColCaption) << false << true << QStringList{u"bier"_s, u"Ale"_s, u"Bier"_s, u""_s, u"Äppler"_s}
        << QStringList{u"Äppler"_s, u"bier"_s, u"Bier"_s, u"Ale"_s, u""_s};
}

void TestValueSort::ordersColumn()
{
    QFETCH(int, column);
    QFETCH(bool, byValue);
    QFETCH(bool, descending);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);

    CanList list = listOf(column, values);
    // The sort is given the column, the direction and whether to order by value or by text.
    list.sort({column, descending, byValue});
    const QStringList shown = kvtest::columnTexts(list, column);
    QCOMPARE(shown, expected);
    // Rows of the same text stay in file order, blanks too.
    for (qsizetype row = 1; row < list.rowCount(); ++row) {
        // For each pair of neighbouring rows with the same text, the record shown first must be
        // the earlier one, which proves the sort kept file order.
        if (shown[row] == shown[row - 1])
            QCOMPARE_LT(list.recordAt(row - 1), list.recordAt(row));
    }
}

void TestValueSort::comparesLongNumbersByValue()
{
    // Longer than any 64-bit number; no field of the list is that long, but
    // an order must still be an order.
    const QStringList texts{u"100000000000000000000"_s, u"18446744073709551616"_s,
                            u"9999999999999999999"_s,   u"0000000000000000000000000000001"_s,
                            u"18446744073709551615"_s,  u"018446744073709551616"_s};
    // orderByValue returns the indexes of the texts in sorted order; this maps them back to the
    // texts for comparison.
    const auto order = [&](bool descending) {
        QStringList out;
        for (const quint32 i : orderByValue(
                 quint32(texts.size()), ColInvNo, [&](quint32 i) { return QStringView(texts[i]); }, descending))
            out.append(texts[i]);
        return out;
    };
    // Leading zeros do not count, so the 31-digit text is 1 and smallest. 18446744073709551615
    // (2^64-1) comes before 2^64, and the two spellings of 2^64 are equal, keeping their input
    // order.
    QCOMPARE(order(false),
             (QStringList{u"0000000000000000000000000000001"_s, u"9999999999999999999"_s, u"18446744073709551615"_s,
                          u"18446744073709551616"_s, u"018446744073709551616"_s, u"100000000000000000000"_s}));
    // Descending, the two equal spellings of 2^64 still keep input order; only the unequal values
    // are reversed.
    QCOMPARE(order(true),
             (QStringList{u"100000000000000000000"_s, u"18446744073709551616"_s, u"018446744073709551616"_s,
                          u"18446744073709551615"_s, u"9999999999999999999"_s, u"0000000000000000000000000000001"_s}));
}

void TestValueSort::collatesLikeGermanCollator_data()
{
    // Names are collated through sort keys, each different text once; the
    // order must be that of a stable sort by the German collator ignoring
    // case, which compares the texts themselves, pair by pair. Keys cut
    // short to fit a small room leave the texts to decide where the kept
    // bytes agree: texts sharing a long start, or equal but for case.
    QTest::addColumn<QString>("alphabet");
    // A fixed start put in front of every text, so that many texts share a long prefix.
    QTest::addColumn<QString>("start");
    // Each text gets between 0 and this many random characters after the start.
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("descending");
    // The room given to sort keys: unlimited, 0, or a size too small for every key. This forces
    // keys to be cut short.
    QTest::addColumn<qint64>("keyRoom");
    // When set, the texts are encoded to the 8-bit code page and passed as byte views rather than
    // as QStrings.
    QTest::addColumn<bool>("asBytes");
    // The combining diaeresis and acute let the same letter occur both precomposed and decomposed.
    const QString letters = u"aAäÄbBoOöÖuUüÜsSßeEéÉèzZ -.'0123456789\u0308\u0301"_s;
    const QString none;
    const QString brewery = u"Privatbrauerei Gebrüder "_s;
    const auto unlimited = qint64(kUnlimitedKeyRoom);
    // The bytes of the 8-bit code page: no combining accents.
    const QString ansiLetters = u"aAäÄbBoOöÖuUüÜsSßeEéÉèzZ -.'0123456789Œœ€"_s;
    QTest::addRow("short texts, many repeats") << letters << none << 3 << false << unlimited << false;
    QTest::addRow("long texts") << letters << none << 30 << false << unlimited << false;
    QTest::addRow("short texts descending") << letters << none << 3 << true << unlimited << false;
    QTest::addRow("long texts descending") << letters << none << 30 << true << unlimited << false;
    QTest::addRow("long texts, keys cut short") << letters << none << 30 << false << qint64(0) << false;
    QTest::addRow("one start, keys cut short") << letters << brewery << 8 << false << qint64(0) << false;
    QTest::addRow("one start, keys cut short, descending") << letters << brewery << 8 << true << qint64(0) << false;
    // 3000 * 40 bytes of key room, enough for only some of the 3000-plus keys.
    QTest::addRow("one start, some keys cut short") << letters << brewery << 8 << false << qint64(3000 * 40) << false;
    QTest::addRow("bytes, one start, keys cut short") << ansiLetters << brewery << 8 << false << qint64(0) << true;
}

void TestValueSort::collatesLikeGermanCollator()
{
    QFETCH(QString, alphabet);
    QFETCH(QString, start);
    QFETCH(int, maxLength);
    QFETCH(bool, descending);
    QFETCH(qint64, keyRoom);
    QFETCH(bool, asBytes);
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator rng(11);
    QStringList strings;
    // With no start, a text of length 0 is empty and must end up among the blanks.
    for (int i = 0; i < 3000; ++i) {
        QString text = start;
        for (int n = rng.bounded(maxLength + 1); n > 0; --n)
            text += alphabet[rng.bounded(alphabet.size())];
        strings.append(text);
        // About one text in three is followed by an all-lower or all-upper copy, which gives many
        // texts that differ only in case.
        if (rng.bounded(3) == 0)
            strings.append(rng.bounded(2) ? text.toLower() : text.toUpper());
    }

    const GermanCollator collator;
    QList<quint32> expected(strings.size());
    std::iota(expected.begin(), expected.end(), 0u);
    // Empty texts go last in both directions and stay in input order among themselves. Other texts
    // follow the collator, reversed when descending, and the stable sort keeps collator ties in
    // input order.
    std::stable_sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
        if (strings[a].isEmpty() || strings[b].isEmpty())
            return strings[b].isEmpty() && !strings[a].isEmpty();
        const int c = collator.compare(strings[a], strings[b]);
        return descending ? c > 0 : c < 0;
    });
    QList<QByteArray> bytes;
    if (asBytes) {
        for (const QString &text : std::as_const(strings))
            bytes.append(encodeAnsi(text));
    }
    const std::vector<quint32> order = orderByValue(
        quint32(strings.size()), ColCountry,
        [&](quint32 i) { return asBytes ? TextView::ansi(bytes[i]) : TextView(strings[i]); }, descending, keyRoom);
    QCOMPARE(QList<quint32>(order.cbegin(), order.cend()), expected);
}

QTEST_GUILESS_MAIN(TestValueSort)
#include "tst_valuesort.moc"
