#include "kl_charset.h"
#include "kl_codepage.h"

#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

// The code page's primitives on their own: what every reader and writer of
// text stands on.
class TestCodePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ansiDecodesLikeWindows1252AtAnyPosition();
    void ansiRoundTripsEveryByte();
    void ansiSubstitutesWhatItCannotHold();
    void writesInPlace_data();
    void writesInPlace();
    void copyPlainStopsWhereAByteNeedsWork();
    void ansiUtf8TableMatchesTheEncoder();
};

void TestCodePage::ansiDecodesLikeWindows1252AtAnyPosition()
{
    // The fast path converts as Latin-1 and looks for the bytes where the
    // code page differs, eight at a time: each such byte must be found
    // wherever it stands.
    // ICU is the oracle: Qt for Windows is built without it and knows no
    // code page by name.
    const std::optional<NamedCharset> windows1252 = NamedCharset::open("windows-1252");
    QVERIFY(windows1252);
    for (int b = 0x7F; b <= 0xA0; ++b) {
        for (int at = 0; at < 24; ++at) {
            QByteArray bytes(23, 'a');
            bytes.insert(at, char(b));
            QString expected = QString(23, u'a');
            expected.insert(at, windows1252->decode(QByteArray(1, char(b))));
            QCOMPARE(decodeAnsi(bytes), expected);
        }
    }
}

void TestCodePage::ansiRoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeAnsi(all);
    bool lossy = true;
    QCOMPARE(encodeAnsi(text, &lossy), all);
    QVERIFY(!lossy);
}

void TestCodePage::ansiSubstitutesWhatItCannotHold()
{
    bool lossy = false;
    QCOMPARE(encodeAnsi(u"a\u0080b\u4E2D😀c"_s, &lossy), "a?b??c"_ba);
    QVERIFY(lossy);
}

void TestCodePage::writesInPlace_data()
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

void TestCodePage::writesInPlace()
{
    QFETCH(QString, text);

    QByteArray utf8(3 * text.size(), '\0');
    utf8.truncate(writeUtf8(utf8.data(), text) - utf8.constData());
    QCOMPARE(utf8, QByteArray(QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless).encode(text)));

    for (const bool bigEndian : {false, true}) {
        QByteArray utf16(2 * text.size(), '\0');
        utf16.truncate(writeUtf16(utf16.data(), text, bigEndian) - utf16.constData());
        QCOMPARE(
            utf16,
            QByteArray(QStringEncoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE).encode(text)));
    }

    // One character at a time never takes the block path.
    QByteArray expected;
    qsizetype expectedReplaced = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        bool lost = false;
        expected += encodeAnsi(QStringView(text).mid(i, length), &lost);
        expectedReplaced += lost ? 1 : 0;
        i += length - 1;
    }
    QByteArray ansi(text.size(), '\0');
    qsizetype replaced = 0;
    ansi.truncate(writeAnsi(ansi.data(), text, replaced) - ansi.constData());
    QCOMPARE(ansi, expected);
    QCOMPARE(replaced, expectedReplaced);
    QCOMPARE(encodesInAnsi(text), expectedReplaced == 0);
}

namespace {

// How many bytes from the start need nothing done, one byte at a time.
qsizetype plainBytes(QByteArrayView bytes, bool ascii, bool controls, QByteArrayView special)
{
    const auto isControl = [](uchar b) { return b < 0x20 || b == 0x7F; };
    qsizetype n = 0;
    while (n < bytes.size() && !(ascii && uchar(bytes[n]) >= 0x80) && !(controls && isControl(uchar(bytes[n])))
           && !special.contains(bytes[n]))
        ++n;
    return n;
}

}  // namespace

void TestCodePage::copyPlainStopsWhereAByteNeedsWork()
{
    // The copy goes sixteen and eight bytes at a time and takes the last
    // bytes as one word: a stop byte at every position of every length up to
    // three blocks, and none, must stop it there, or, among the last bytes,
    // before them; what it copied is the source's.
    for (const char stop :
         {'"', ',', '\r', '\n', '|', '\0', '\t', char(0x1F), ' ', char(0x7F), char(0x80), char(0xE4), char(0xFF)}) {
        for (qsizetype size = 0; size <= 48; ++size) {
            for (qsizetype at = 0; at <= size; ++at) {
                QByteArray source(size, 'a');
                if (at < size)
                    source[at] = stop;
                const qsizetype blocks = size / 8 * 8;
                const auto expected = [&](QByteArrayView special, bool ascii, bool controls = false) {
                    const qsizetype first = plainBytes(source, ascii, controls, special);
                    return first == size ? size : std::min(first, blocks);
                };
                QByteArray copy(size, '\0');
                const qsizetype quotes =
                    copyPlain<NonAscii::Stops, Controls::Pass, '"'>(copy.data(), source.constData(), size);
                QCOMPARE(quotes, expected("\"", true));
                QCOMPARE(copy.first(quotes), source.first(quotes));
                const qsizetype fields =
                    copyPlain<NonAscii::Passes, Controls::Pass, ',', '\r', '\n'>(copy.data(), source.constData(), size);
                QCOMPARE(fields, expected(",\r\n", false));
                QCOMPARE(copy.first(fields), source.first(fields));
                const qsizetype text =
                    copyPlain<NonAscii::Passes, Controls::Stop, '|'>(copy.data(), source.constData(), size);
                QCOMPARE(text, expected("|", false, true));
                QCOMPARE(copy.first(text), source.first(text));
            }
        }
    }
}

void TestCodePage::ansiUtf8TableMatchesTheEncoder()
{
    for (int b = 0; b < 256; ++b) {
        const Utf8Bytes &u = kAnsiUtf8[size_t(b)];
        QCOMPARE(QByteArray(u.bytes.data(), u.size), decodeAnsi(QByteArray(1, char(b))).toUtf8());
    }
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
