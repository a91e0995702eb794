#include "kl_textcodec.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsLines_data();
    void splitsLines();
    void decodesByByteOrderMark_data();
    void decodesByByteOrderMark();
    void ansiRoundTripsEveryByte();
    void ansiSubstitutesWhatItCannotHold();
};

void TestTextCodec::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("empty") << u""_s << QStringList();
    QTest::addRow("crlf") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("lf only") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("cr only") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("lf cr is two ends") << u"a\n\rb"_s << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::addRow("no final end") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("empty lines kept") << u"\r\n\r\nx"_s << QStringList{u""_s, u""_s, u"x"_s};
    QTest::addRow("nul ends text") << u"ab\nc\0d\ne"_s << QStringList{u"ab"_s, u"c"_s};
    QTest::addRow("nul first") << u"\0abc"_s << QStringList();
}

void TestTextCodec::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(text), lines);
}

void TestTextCodec::decodesByByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    QTest::addRow("utf-8 bom") << "\xEF\xBB\xBF\xC3\xA4\r\nb"_ba << QStringList{u"ä"_s, u"b"_s}
                               << int(TextEncoding::Utf8);
    QTest::addRow("utf-8 without bom is ansi") << "\xC3\xA4"_ba << QStringList{u"Ã¤"_s} << int(TextEncoding::Ansi);
    QTest::addRow("utf-16 le") << "\xFF\xFE\xE4\x00\n\x00x\x00"_ba << QStringList{u"ä"_s, u"x"_s}
                               << int(TextEncoding::Utf16LE);
    QTest::addRow("utf-16 be") << "\xFE\xFF\x00\xE4\x00\r\x00\n"_ba << QStringList{u"ä"_s}
                               << int(TextEncoding::Utf16BE);
    QTest::addRow("bom alone") << "\xEF\xBB\xBF"_ba << QStringList() << int(TextEncoding::Utf8);
    QTest::addRow("utf-16 without bom stops at first nul") << QByteArray("a\x00" "b\x00", 4) << QStringList{u"a"_s}
                                                          << int(TextEncoding::Ansi);
    QTest::addRow("invalid utf-8 after bom") << "\xEF\xBB\xBFok\xFF\r\nx"_ba
                                             << QStringList{u"ok\uFFFD"_s, u"x"_s} << int(TextEncoding::Utf8);
    QTest::addRow("ansi euro and undefined") << "\x80\x81\xE4"_ba << QStringList{u"€\u0081ä"_s}
                                             << int(TextEncoding::Ansi);
    // Only the first mark is the file's; a U+FEFF after it is text and stays.
    QTest::addRow("utf-8 no-break space starts a line") << "\xEF\xBB\xBF\r\n\xEF\xBB\xBF" "F\r"_ba
                                                        << QStringList{u""_s, u"\uFEFFF"_s} << int(TextEncoding::Utf8);
    QTest::addRow("utf-8 second mark") << "\xEF\xBB\xBF\xEF\xBB\xBF" "a"_ba << QStringList{u"\uFEFFa"_s}
                                       << int(TextEncoding::Utf8);
    QTest::addRow("utf-16 le second mark") << "\xFF\xFE\xFF\xFE" "a\x00"_ba << QStringList{u"\uFEFFa"_s}
                                           << int(TextEncoding::Utf16LE);
    QTest::addRow("utf-16 be second mark") << QByteArray("\xFE\xFF\xFE\xFF\x00" "a", 6)
                                           << QStringList{u"\uFEFFa"_s} << int(TextEncoding::Utf16BE);
}

void TestTextCodec::decodesByByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, encoding);
    const LoadedText text = decodeTextFile(bytes);
    QCOMPARE(text.lines, lines);
    QCOMPARE(int(text.encoding), encoding);
}

void TestTextCodec::ansiRoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeAnsi(all);
    bool lossy = true;
    QCOMPARE(encodeAnsi(text, &lossy), all);
    QVERIFY(!lossy);
}

void TestTextCodec::ansiSubstitutesWhatItCannotHold()
{
    bool lossy = false;
    QCOMPARE(encodeAnsi(u"a\u0080b\u4E2D😀c"_s, &lossy), "a?b??c"_ba);
    QVERIFY(lossy);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
