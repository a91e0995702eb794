/*
 * Checks the text codec with Qt Test's data-driven slots: each _data slot adds rows of input bytes
 * or text with the lines, encoding and NUL line they must give, and its partner slot fetches one
 * row at a time and checks the result. decodeTextFile on a whole buffer is the reference that
 * splitLines, fileBytesText, the piecewise TextFileDecoder and readTextFile must all match. Files
 * written into a QTemporaryDir exercise the reading path, including a large sparse file and paths
 * that cannot be opened. Further slots cover lines kept as code-page bytes, TextView comparison
 * and trimming in both forms, appending ListLines of mixed forms, and the console sink.
 */
#include "kl_charset.h"
#include "kl_consoletext.h"
#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_textcodec.h"
#include "kvtest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest runs each slot once per row its _data slot adds, so every pair below is one check over
// many inputs.
class TestTextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void consoleGetsCharacters_data();
    void consoleGetsCharacters();
    void splitsLines_data();
    void splitsLines();
    void decodesByByteOrderMark_data();
    void decodesByByteOrderMark();
    void decodesInPieces_data();
    void decodesInPieces();
    void tellsTheLineOfTheNul_data();
    void tellsTheLineOfTheNul();
    void stopsReadingAtTheNul_data();
    void stopsReadingAtTheNul();
    void readsFilesLargerThanItsBuffer_data();
    void readsFilesLargerThanItsBuffer();
    void reportsUnreadableFile();
    void keepsTheBytesOfAnAnsiFile();
    void textViewsCompareByCharacters_data();
    void textViewsCompareByCharacters();
    void trimsBlanksInEitherForm_data();
    void trimsBlanksInEitherForm();
    void appendsLinesOfEitherForm();
};

// CR LF, a lone LF and a lone CR each end a line, while LF then CR counts as two ends. A final end
// adds no empty line, and the text stops at its first NUL.
void TestTextCodec::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("empty") << u""_s << QStringList();
    QTest::addRow("crlf") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("lf only") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("cr only") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s};
    // The LF ends "a", the CR then ends an empty line, and "b" is a last line without an end.
    QTest::addRow("lf cr is two ends") << u"a\n\rb"_s << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::addRow("no final end") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("empty lines kept") << u"\r\n\r\nx"_s << QStringList{u""_s, u""_s, u"x"_s};
    // Everything after the NUL is dropped, so "d" and "e" never appear, although "d" lies on the
    // same line as "c".
    QTest::addRow("nul ends text") << u"ab\nc\0d\ne"_s << QStringList{u"ab"_s, u"c"_s};
    // A NUL as the very first character leaves no lines at all, not one empty line.
    QTest::addRow("nul first") << u"\0abc"_s << QStringList();
    QTest::addRow("cr at the very end") << u"a\r\nb\r"_s << QStringList{u"a"_s, u"b"_s};
    // Bytes are counted sixteen at a time: line ends across such a bound.
    QTest::addRow("cr lf across sixteen bytes")
        << u"0123456789abcde\r\nx"_s << QStringList{u"0123456789abcde"_s, u"x"_s};
    // The LF is the sixteenth character and the CR the seventeenth, so LF CR crosses the bound as
    // two ends. The trailing "\r\r" gives "x" and one empty line, and the last CR adds none.
    QTest::addRow("lf cr across sixteen bytes")
        << u"0123456789abcde\n\rx\r\r"_s << QStringList{u"0123456789abcde"_s, u""_s, u"x"_s, u""_s};
    // Line ends are found thirty-two bytes at a time, the NUL with them.
    QTest::addRow("every end within thirty-two bytes")
        << u"0123456789\rabcdefghij\nklmnopqrst\r\nuvwxyz0123456789ABCDEF\n\r"_s
        << QStringList{u"0123456789"_s, u"abcdefghij"_s, u"klmnopqrst"_s, u"uvwxyz0123456789ABCDEF"_s, u""_s};
    // The first line is exactly sixteen characters, so its CR LF starts the second block of
    // sixteen; the NUL then cuts "0123" off from "xyz" and drops the following line.
    QTest::addRow("nul after sixteen bytes with line ends")
        << u"0123456789abcdef\r\n0123\0xyz\r\n"_s << QStringList{u"0123456789abcdef"_s, u"0123"_s};
    // The CR ends the eighteen-character line and the NUL follows at once, so the LF after it is
    // never seen and no empty line is added.
    QTest::addRow("nul right after cr after sixteen bytes")
        << u"0123456789abcdefgh\r\0\nxyz"_s << QStringList{u"0123456789abcdefgh"_s};
    // A line of 10000 characters must come back whole between a short line and two short lines
    // after it.
    QTest::addRow("line longer than a piece") << u"*\r\n"_s + QString(10000, u'x') + u"\r\ny\nz"_s
                                              << QStringList{u"*"_s, QString(10000, u'x'), u"y"_s, u"z"_s};
}

// splitLines is the reference; the same text is then loaded as a marked file in each encoding and
// as kept file bytes, and every path must give the same lines and the same NUL line.
void TestTextCodec::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // Whatever splitLines stores here is the NUL line every other path below must report.
    qsizetype nulLine = -1;
    QCOMPARE(splitLines(text, &nulLine), lines);
    // A file in any encoding is split by the same rules, and a NUL is found
    // in the same line.
    for (const TextEncoding encoding :
         {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        // Prepending the encoding's mark lets decodeTextFile find the encoding back from the bytes
        // alone.
        const LoadedText file = decodeTextFile(QByteArray(encodingBom(encoding) + encodeText(text, encoding)));
        QCOMPARE(file.lines, lines);
        QCOMPARE(file.nulLine, nulLine);
        // Only the code-page file keeps its lines in ANSI form; the marked files are held as
        // decoded text.
        QCOMPARE(file.lines.isAnsi(), encoding == TextEncoding::Ansi);
    }
    // Kept as the file has them, the bytes give the same lines, each found
    // again by its number and at its offset.
    const QByteArray bytes = encodeText(text, TextEncoding::Ansi);
    // The lines are kept as the file's bytes, not decoded, yet they must compare equal to the
    // QStringList.
    const LoadedText kept = fileBytesText(nullptr, bytes);
    QVERIFY(kept.lines.isFileBytes());
    QCOMPARE(kept.lines, lines);
    QCOMPARE(kept.lines.size(), lines.size());
    QCOMPARE(kept.nulLine, nulLine);
    // toStringList and toUtf16 both give the decoded lines back.
    QCOMPARE(kept.lines.toStringList(), lines);
    QCOMPARE(kept.lines.toUtf16(), lines);
    qsizetype number = 0;
    // forEachLine hands over each line with its offset; line(number) and lineAt(offset) must both
    // lead back to that same line.
    kept.lines.forEachLine([&](TextView line, qsizetype offset) {
        QCOMPARE(line, lines[number]);
        QCOMPARE(kept.lines.line(number), lines[number]);
        QCOMPARE(kept.lines.lineAt(offset), lines[number]);
        ++number;
    });
    // The callback ran exactly once per expected line, so no line was skipped or visited twice.
    QCOMPARE(number, lines.size());
}

// The encoding goes in as an int so the row can carry it and be compared with a plain QCOMPARE.
void TestTextCodec::decodesByByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    QTest::addRow("utf-8 bom") << "\xEF\xBB\xBF\xC3\xA4\r\nb"_ba << QStringList{u"ä"_s, u"b"_s}
                               << int(TextEncoding::Utf8);
    // Without a mark the two UTF-8 bytes are read as code-page bytes and give two characters,
    // "Ã¤".
    QTest::addRow("utf-8 without bom is ansi") << "\xC3\xA4"_ba << QStringList{u"Ã¤"_s} << int(TextEncoding::Ansi);
    QTest::addRow("utf-16 le") << "\xFF\xFE\xE4\x00\n\x00x\x00"_ba << QStringList{u"ä"_s, u"x"_s}
                               << int(TextEncoding::Utf16LE);
    // 00 E4 is "ä"; the CR LF that follows is one line end, and no empty line follows it.
    QTest::addRow("utf-16 be") << "\xFE\xFF\x00\xE4\x00\r\x00\n"_ba << QStringList{u"ä"_s}
                               << int(TextEncoding::Utf16BE);
    // A mark with nothing after it still chooses UTF-8 and gives no lines.
    QTest::addRow("bom alone") << "\xEF\xBB\xBF"_ba << QStringList() << int(TextEncoding::Utf8);
    // The length is given because the literal holds NULs; unmarked, the bytes are ANSI and the
    // zero after "a" ends the text.
    QTest::addRow("utf-16 without bom stops at first nul") << QByteArray("a\x00"
                                                                         "b\x00",
                                                                         4)
                                                           << QStringList{u"a"_s} << int(TextEncoding::Ansi);
    // The invalid FF after the mark becomes U+FFFD, and the line goes on to its CR LF.
    QTest::addRow("invalid utf-8 after bom")
        << "\xEF\xBB\xBFok\xFF\r\nx"_ba << QStringList{u"ok\uFFFD"_s, u"x"_s} << int(TextEncoding::Utf8);
    // In the code page, 80 is "€", the undefined 81 stays U+0081, and E4 is "ä".
    QTest::addRow("ansi euro and undefined")
        << "\x80\x81\xE4"_ba << QStringList{u"€\u0081ä"_s} << int(TextEncoding::Ansi);
    // Only the first mark is the file's; a U+FEFF after it is text and stays.
    QTest::addRow("utf-8 no-break space starts a line") << "\xEF\xBB\xBF\r\n\xEF\xBB\xBF"
                                                           "F\r"_ba
                                                        << QStringList{u""_s, u"\uFEFFF"_s} << int(TextEncoding::Utf8);
    QTest::addRow("utf-8 second mark") << "\xEF\xBB\xBF\xEF\xBB\xBF"
                                          "a"_ba
                                       << QStringList{u"\uFEFFa"_s} << int(TextEncoding::Utf8);
    // Of three marks only the first is removed, so two U+FEFF stay at the start of the text.
    QTest::addRow("utf-8 two marks after the file's") << "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
                                                         "a"_ba
                                                      << QStringList{u"\uFEFF\uFEFFa"_s} << int(TextEncoding::Utf8);
    // FF FE after the first mark is the character U+FEFF in UTF-16 LE and stays in the line.
    QTest::addRow("utf-16 le second mark") << "\xFF\xFE\xFF\xFE"
                                              "a\x00"_ba
                                           << QStringList{u"\uFEFFa"_s} << int(TextEncoding::Utf16LE);
    // The length 6 is needed because the bytes hold a zero before "a".
    QTest::addRow("utf-16 be second mark") << QByteArray("\xFE\xFF\xFE\xFF\x00"
                                                         "a",
                                                         6)
                                           << QStringList{u"\uFEFFa"_s} << int(TextEncoding::Utf16BE);
}

// Both the lines and the encoding chosen from the mark must match the row.
void TestTextCodec::decodesByByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, encoding);
    const LoadedText text = decodeTextFile(bytes);
    QCOMPARE(text.lines, lines);
    QCOMPARE(int(text.encoding), encoding);
}

// These rows put multibyte sequences, marks, CR before LF, NULs and an odd UTF-16 length at places
// that some piece size will cut.
void TestTextCodec::decodesInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("mixed line ends") << "ab\r\ncd\ref\ngh\n\rij\r\r\n\nkl"_ba;
    QTest::addRow("ends with cr") << "a\r\nb\r"_ba;
    QTest::addRow("ansi high bytes") << "\x80x\x9F\r\n\xA0\x7F\xE4\x81"_ba;
    QTest::addRow("utf-8 bom, split sequence") << "\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\n\xF0\x9F\x98\x80\xFFz"_ba;
    // Only two bytes of the UTF-8 mark: cut or whole, they must be judged the same way.
    QTest::addRow("bom start only") << "\xEF\xBB"_ba;
    QTest::addRow("utf-16 le") << "\xFF\xFE\xE4\x00\r\x00\n\x00x\x00\r\x00y"_ba;
    // The trailing 00 is half a UTF-16 unit; every piece size must treat it as decodeTextFile
    // does.
    QTest::addRow("utf-16 be, odd end") << "\xFE\xFF\x00\xE4\x00\n\x00"_ba;
    QTest::addRow("nul ends text") << QByteArray("ab\r\nc\0d\r\ne", 9);
    // A NUL right after a CR, before its LF.
    QTest::addRow("nul after line end") << QByteArray("ab\r\0\nc", 6);
    QTest::addRow("utf-16 le, nul ends text") << QByteArray("\xFF\xFE"
                                                            "a\0\r\0b\0\0\0c\0",
                                                            12);
    // D83C DF7A is one surrogate pair, so one character whose four bytes a piece may split.
    QTest::addRow("utf-16 le, surrogate pair") << "\xFF\xFE\x3C\xD8\x7A\xDF\n\x00"_ba;
}

void TestTextCodec::decodesInPieces()
{
    // Fed as readTextFile feeds it: the unused rest again, followed by the
    // next piece. Any piece size must give the lines of the whole.
    QFETCH(QByteArray, bytes);
    // Decoding all bytes at once gives the result every piece size must reach.
    const LoadedText whole = decodeTextFile(bytes);
    // Every piece size from one byte up to the whole input is tried.
    for (qsizetype piece = 1; piece <= bytes.size(); ++piece) {
        TextFileDecoder decoder;
        QByteArray held;
        bool stoppedAtNul = false;  // before the end of the input was announced
        for (qsizetype at = 0;;) {
            const QByteArray next = bytes.mid(at, piece);
            at += next.size();
            held += next;
            // An empty piece means the input is used up, and decode is told so with last set.
            const bool last = next.isEmpty();
            // decode reports how many bytes of held it used; the rest, such as a cut UTF-8
            // sequence, is offered again in front of the next piece.
            const qsizetype used = decoder.decode(held, last);
            QVERIFY(used >= 0 && used <= held.size());
            // ended() after a NUL stops the reading before the end of the input is announced.
            if (last || decoder.ended()) {
                stoppedAtNul = !last;
                break;
            }
            // The used bytes go only after the end check, so held always starts with the bytes
            // decode has not used yet.
            held.remove(0, used);
        }
        // A nulLine of 0 means no NUL, so the decoder must stop early exactly when the whole input
        // holds a NUL.
        QCOMPARE(stoppedAtNul, whole.nulLine != 0);
        const LoadedText text = decoder.take();
        QCOMPARE(text.lines, whole.lines);
        QCOMPARE(text.encoding, whole.encoding);
        QCOMPARE(text.nulLine, whole.nulLine);
    }
}

// nulLine counts lines from 1, and 0 means the text has no NUL.
void TestTextCodec::tellsTheLineOfTheNul_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("nulLine");
    QTest::addRow("no nul") << "a\r\nb"_ba << qsizetype(0);
    QTest::addRow("first byte") << QByteArray("\0a", 2) << qsizetype(1);
    QTest::addRow("inside the second line") << QByteArray("a\r\nb\0c", 6) << qsizetype(2);
    QTest::addRow("right after CR LF") << QByteArray("a\r\n\0c", 5) << qsizetype(2);
    QTest::addRow("right after CR") << QByteArray("a\r\0\nc", 5) << qsizetype(2);
    QTest::addRow("after an empty line") << QByteArray("a\n\n\0", 4) << qsizetype(3);
    QTest::addRow("utf-8") << QByteArray("\xEF\xBB\xBF\xC3\xA4\n\xC3\xB6\0", 9) << qsizetype(2);
    QTest::addRow("utf-16 le") << QByteArray("\xFF\xFE"
                                             "a\0\n\0b\0\0\0",
                                             10)
                               << qsizetype(2);
    QTest::addRow("utf-16 be, after LF") << QByteArray("\xFE\xFF\0a\0\n\0\0", 8) << qsizetype(2);
    QTest::addRow("utf-16 without mark") << QByteArray("a\0b\0", 4) << qsizetype(1);
}

void TestTextCodec::tellsTheLineOfTheNul()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, nulLine);
    QCOMPARE(decodeTextFile(bytes).nulLine, nulLine);
    // Kept file bytes are checked only for files whose mark gives ANSI, as only those are kept
    // undecoded.
    if (encodingByMark(bytes).encoding == TextEncoding::Ansi)
        QCOMPARE(fileBytesText(nullptr, bytes).nulLine, nulLine);
}

// The same two lines, "*" and "Pils", each ending in CR LF, in ANSI and in both UTF-16 orders with
// their marks.
void TestTextCodec::stopsReadingAtTheNul_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addRow("ansi") << "*\r\nPils\r\n"_ba;
    QTest::addRow("utf-16 le") << "\xFF\xFE*\0\r\0\n\0P\0i\0l\0s\0\r\0\n\0"_ba;
    QTest::addRow("utf-16 be") << "\xFE\xFF\0*\0\r\0\n\0P\0i\0l\0s\0\r\0\n"_ba;
}

// A file of NULs after its first lines (here a sparse file of 512 MiB that
// takes no room on the disk) is read only as far as the first NUL.
void TestTextCodec::stopsReadingAtTheNul()
{
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"list.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize grows the file to 512 MiB, filling the space after the start with zero bytes.
    QVERIFY(file.write(start) == start.size() && file.resize(qint64(512) << 20));
    file.close();

    // Reads "rchar" from /proc/self/io, the bytes this process has read so far; gives -1 where
    // that file or line is missing.
    const auto bytesRead = [] {
        QFile io(u"/proc/self/io"_s);
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    const qint64 before = bytesRead();
    const LoadedText text = readTextFile(file.fileName());
    // The difference covers only what readTextFile read.
    const qint64 read = bytesRead() - before;
    QCOMPARE(text.lines, (QStringList{u"*"_s, u"Pils"_s}));
    QCOMPARE(text.nulLine, qsizetype(3));
    // Checked only where the counter exists: reading must stay below 16 MiB of the 512 MiB file.
    if (before >= 0)
        QVERIFY2(read < qint64(16) << 20, qPrintable(QString::number(read)));
}

void TestTextCodec::readsFilesLargerThanItsBuffer_data()
{
    // Some megabytes, with a line longer than a megabyte, and line ends and
    // high bytes at many places relative to the pieces read.
    QByteArray body;
    // Each record is its number, the high bytes 80 and E4, a blank and i % 197 x's, with ends
    // cycling through CR LF, LF and CR; record 5000 is followed by a line of 1,500,000 L's.
    for (int i = 0; body.size() < 3'000'000; ++i) {
        body += QByteArray::number(i) + "\x80\xE4 " + QByteArray(i % 197, 'x');
        body += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
        if (i == 5000)
            body += QByteArray(1'500'000, 'L') + "\r\n";
    }
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("ansi") << body;
    // The same text as UTF-8 behind its mark.
    QTest::addRow("utf-8") << "\xEF\xBB\xBF"_ba + decodeAnsi(body).toUtf8();
    QByteArray utf16 = "\xFF\xFE"_ba;
    const QString text = decodeAnsi(body);
    // The string's UTF-16 units are copied as raw bytes, two per unit, behind the UTF-16 LE mark.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::addRow("utf-16") << utf16;
    // A NUL after the first 1,700,000 bytes, so reading must stop partway through the file.
    QTest::addRow("nul in the middle") << body.left(1'700'000) + '\0' + body.mid(1'700'000);
}

// The file read from disk must give what decoding all its bytes at once gives.
void TestTextCodec::readsFilesLargerThanItsBuffer()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = kvtest::writeFile(dir.filePath(u"list.txt"_s), bytes);
    const LoadedText expected = decodeTextFile(bytes);
    const LoadedText text = readTextFile(path);
    // Comparing the count first makes a lost or extra line show plainly before the full
    // comparison.
    QCOMPARE(text.lines.size(), expected.lines.size());
    QCOMPARE(text.lines, expected.lines);
    QCOMPARE(text.encoding, expected.encoding);
}

void TestTextCodec::reportsUnreadableFile()
{
    QTemporaryDir dir;
    // A file that does not exist and a directory both cannot be opened as text.
    for (const QString &path : {dir.filePath(u"missing.txt"_s), dir.path()}) {
        try {
            readTextFile(path);
            QFAIL("no error");
        } catch (const KvError &e) {
            // The message must start with the path in native separators inside the fixed German
            // wording.
            QVERIFY2(e.message().startsWith(u"Datei "_s + QDir::toNativeSeparators(path)
                                            + u" kann nicht geöffnet werden. "_s),
                     qPrintable(e.message()));
        }
    }
}

// A file in the code page is kept as its bytes: the lines are the bytes
// between the line ends, and they read as the text's lines.
void TestTextCodec::keepsTheBytesOfAnAnsiFile()
{
    // All byte values but zero, CR and LF, zero being left out because a NUL would end the text.
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
    }
    // The file has a line of high bytes, an empty line, the line of all bytes ending in a lone CR,
    // and "last " with no end.
    const QByteArray file = "Pils \x80\x81\x8D\x8F\x90\x9D\xE4\r\n\r\n"_ba + all + "\rlast "_ba;
    const LoadedText text = decodeTextFile(file);
    QVERIFY(text.lines.isAnsi());
    // The ANSI view and the lines themselves must decode to the same strings.
    QCOMPARE(text.lines.ansi().toStringList(), text.lines.toStringList());
    QList<QByteArray> kept;
    // Iterating ansi() gives each line as the bytes between the line ends.
    for (const QByteArrayView line : text.lines.ansi())
        kept.append(line.toByteArray());
    // Four lines, each byte for byte as in the file, the empty line included.
    QCOMPARE(kept, (QList<QByteArray>{"Pils \x80\x81\x8D\x8F\x90\x9D\xE4"_ba, QByteArray(), all, "last "_ba}));
    QCOMPARE(text.lines,
             (QStringList{u"Pils €\u0081\u008D\u008F\u0090\u009Dä"_s, QString(), decodeAnsi(all), u"last "_s}));
    QCOMPARE(text.lines.line(2), decodeAnsi(all));
    // toUtf16 must match decoding the whole file first and splitting after.
    QCOMPARE(text.lines.toUtf16(), splitLines(decodeAnsi(file)));
}

// Rows pair code-page bytes with UTF-16 text and say whether the two are the same characters.
void TestTextCodec::textViewsCompareByCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("equal");
    QTest::addRow("empty") << QByteArray() << QString() << true;
    QTest::addRow("ascii") << "Pils"_ba << u"Pils"_s << true;
    QTest::addRow("umlauts") << "M\xE4rzen"_ba << u"Märzen"_s << true;
    // Byte 80 decodes to "€", so it differs from U+0080.
    QTest::addRow("euro is not U+0080") << "\x80"_ba << u"\u0080"_s << false;
    QTest::addRow("euro") << "\x80"_ba << u"€"_s << true;
    QTest::addRow("undefined byte") << "\x81"_ba << u"\u0081"_s << true;
    QTest::addRow("longer") << "Pils"_ba << u"Pilsener"_s << false;
    QTest::addRow("case counts") << "pils"_ba << u"Pils"_s << false;
}

// Views of the same text are equal and hash alike in either form.
void TestTextCodec::textViewsCompareByCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, equal);
    // The same bytes viewed as ANSI are compared against a UTF-16 view of the text.
    const TextView ansi = TextView::ansi(bytes);
    // Equality must hold in both directions across the two forms.
    QCOMPARE(ansi == TextView(text), equal);
    QCOMPARE(TextView(text) == ansi, equal);
    QCOMPARE(ansi.toString() == text, equal);
    // words collects what forEachUnitWord passes for a view, so it must not depend on the view's
    // form.
    const auto words = [](TextView view) {
        QList<quint64> out;
        forEachUnitWord(view, [&](quint64 word) { out.append(word); });
        return out;
    };
    QCOMPARE(words(ansi) == words(text), equal);
    // An ANSI view must give the words of its decoded string, equal or not to the row's text.
    QCOMPARE(words(ansi), words(decodeAnsi(bytes)));
}

// Only trailing blanks go; blanks inside, a tab and a no-break space stay. The loop adds 0 to 9
// x's with 0, 3 to 18 blanks, e.g. "3, 6 blanks" trims "xxx" plus six blanks to "xxx".
void TestTextCodec::trimsBlanksInEitherForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("blanks only") << QString(17, u' ') << QString();
    QTest::addRow("no blank") << u"Brauerei"_s << u"Brauerei"_s;
    QTest::addRow("blank inside stays") << u"  Alt Bier   "_s << u"  Alt Bier"_s;
    QTest::addRow("tab stays") << u"Bier\t  "_s << u"Bier\t"_s;
    QTest::addRow("no-break space stays") << u"Bier\u00A0 "_s << u"Bier\u00A0"_s;
    for (int before = 0; before < 10; ++before) {
        for (int after = 0; after < 20; after += 3)
            QTest::addRow("%d, %d blanks", before, after)
                << QString(before, u'x') + QString(after, u' ') << QString(before, u'x');
    }
}

void TestTextCodec::trimsBlanksInEitherForm()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    // The same text in code-page bytes, so both forms are trimmed and must agree.
    const QByteArray bytes = encodeAnsi(text);
    QCOMPARE(trimRightBlanks(TextView::ansi(bytes)), trimmed);
    // Trimming an ANSI view keeps it in ANSI form.
    QVERIFY(trimRightBlanks(TextView::ansi(bytes)).isAnsi());
    QCOMPARE(trimRightBlanks(TextView(text)), trimmed);
}

// Lines kept as bytes and lines of UTF-16 text append to each other; where
// either side is text, all of it becomes text, each line where it was.
void TestTextCodec::appendsLinesOfEitherForm()
{
    // A code-page file gives lines kept as bytes.
    const ListLines bytes = decodeTextFile("M\xE4rzen\r\nPils\r\n"_ba).lines;
    const ListLines text = TextLines{u"Kölsch"_s, u"Alt"_s};
    ListLines both = bytes;
    // Bytes appended to bytes stay in byte form.
    both.append(bytes);
    QVERIFY(both.isAnsi());
    QCOMPARE(both, (QStringList{u"Märzen"_s, u"Pils"_s, u"Märzen"_s, u"Pils"_s}));
    // Appending text turns the whole list into text.
    both.append(text);
    QVERIFY(!both.isAnsi());
    QCOMPARE(both, (QStringList{u"Märzen"_s, u"Pils"_s, u"Märzen"_s, u"Pils"_s, u"Kölsch"_s, u"Alt"_s}));
    // lineAt takes an offset inside a line and returns the whole line: 12 falls in the second
    // "Märzen" and 7 in the first "Pils".
    QCOMPARE(both.lineAt(12), u"Märzen"_s);
    QCOMPARE(both.lineAt(7), u"Pils"_s);

    // A file's bytes become lines of their own, before or after others.
    const QByteArray fileText = "Bock\rWeizen\n"_ba;
    // Lines kept as the file's own bytes, split at a lone CR and at LF.
    const ListLines file = fileBytesText(nullptr, fileText).lines;
    // Each kind is joined with the file's lines on either side, and the result is never file
    // bytes.
    for (const ListLines &first : {bytes, text, file}) {
        ListLines joined = first;
        joined.append(file);
        QVERIFY(!joined.isFileBytes());
        QCOMPARE(joined, first.toStringList() + (QStringList{u"Bock"_s, u"Weizen"_s}));
        joined = file;
        joined.append(first);
        QVERIFY(!joined.isFileBytes());
        QCOMPARE(joined, (QStringList{u"Bock"_s, u"Weizen"_s}) + first.toStringList());
    }
}

// unmarked is the encoding the sink is given for bytes without a mark; the marked rows give a
// different one, so only the mark can pick the right decoding.
void TestTextCodec::consoleGetsCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unmarked");
    const QString text = u"Größe;0,5 l\r\nÄppler\r\n"_s;
    QTest::addRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << int(TextEncoding::Ansi);
    // With no mark the bytes decode only because the sink is told they are UTF-8.
    QTest::addRow("UTF-8 without mark") << text.toUtf8() << int(TextEncoding::Utf8);
    QTest::addRow("Windows-1252") << encodeAnsi(text) << int(TextEncoding::Ansi);
    QTest::addRow("UTF-16 LE with mark") << encodingBom(TextEncoding::Utf16LE) + encodeText(text, TextEncoding::Utf16LE)
                                         << int(TextEncoding::Ansi);
    QTest::addRow("UTF-16 BE with mark") << encodingBom(TextEncoding::Utf16BE) + encodeText(text, TextEncoding::Utf16BE)
                                         << int(TextEncoding::Utf8);
}

// A file written to a console window comes out as its characters: no
// byte-order mark, and no character broken where the bytes came in two
// blocks (here: cut at every place). The test sees the characters as the
// stream takes text on this platform (UTF-8 in a file).
void TestTextCodec::consoleGetsCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, unmarked);
    // Every cut from one byte to one before the end, so inside the mark and inside multibyte
    // characters too.
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"konsole.txt"_s);
        std::FILE *stream = std::fopen(QFile::encodeName(path).constData(), "wb");
        QVERIFY(stream);
        {
            // The sink lives in its own scope so it is gone before the stream is closed.
            ConsoleTextSink sink(stream, TextEncoding(unmarked));
            sink.write(QByteArrayView(bytes).first(cut));
            sink.write(QByteArrayView(bytes).sliced(cut));
            // finish comes after the last write, so a character still held back from a cut can be
            // written out.
            sink.finish();
        }
        std::fclose(stream);
        // The file must hold the text as UTF-8, with no mark.
        QCOMPARE(QString::fromUtf8(kvtest::readFile(path)), u"Größe;0,5 l\r\nÄppler\r\n"_s);
    }
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
