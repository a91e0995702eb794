#include "kl_textcodec.h"

#include <QStringEncoder>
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
    void writesInPlace_data();
    void writesInPlace();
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

void TestTextCodec::writesInPlace_data()
{
    // ASCII goes in blocks of eight: other characters before, inside and
    // after a block.
    QTest::addColumn<QString>("text");
    const QString block = u"Pilsener"_s;
    QTest::addRow("empty") << QString();
    QTest::addRow("one block") << block;
    QTest::addRow("block, umlaut") << block + u"ä"_s;
    QTest::addRow("umlaut in the first eight") << u"Pilsenä"_s + block;
    QTest::addRow("umlaut after seven") << u"Pilsene"_s + u"ä"_s + block;
    QTest::addRow("umlaut after nine") << block + u"r"_s + u"ö"_s + block;
    QTest::addRow("euro, undefined byte, quote") << u"€\u0081\u201C"_s + block;
    QTest::addRow("cjk, then ascii") << u"中文abcdefgh"_s;
    QTest::addRow("surrogate pair after blocks") << block + block + u"🍺"_s;
    QTest::addRow("lone high surrogate") << block + QChar(0xD83C) + u"x"_s;
    QTest::addRow("lone low surrogate at the end") << block + QChar(0xDF7A);
}

void TestTextCodec::writesInPlace()
{
    QFETCH(QString, text);

    QByteArray utf8(3 * text.size(), '\0');
    utf8.truncate(writeUtf8(utf8.data(), text) - utf8.constData());
    QCOMPARE(utf8, QByteArray(QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless).encode(text)));

    for (const bool bigEndian : {false, true}) {
        QByteArray utf16(2 * text.size(), '\0');
        utf16.truncate(writeUtf16(utf16.data(), text, bigEndian) - utf16.constData());
        QCOMPARE(utf16, QByteArray(QStringEncoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE)
                                       .encode(text)));
    }

    // One character at a time never takes the block path.
    QByteArray expected;
    bool expectedLost = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        bool lost = false;
        expected += encodeAnsi(QStringView(text).mid(i, length), &lost);
        expectedLost |= lost;
        i += length - 1;
    }
    QByteArray ansi(text.size(), '\0');
    bool lost = false;
    ansi.truncate(writeAnsi(ansi.data(), text, lost) - ansi.constData());
    QCOMPARE(ansi, expected);
    QCOMPARE(lost, expectedLost);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
