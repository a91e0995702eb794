/*
 * Checks how a downloaded list body turns into lines of text. decodeHttpBody takes the whole body
 * and its Content-Type header and chooses an encoding from a charset parameter, a byte order mark,
 * an XML declaration or the list file default. HttpBodyDecoder does the same job fed in pieces,
 * and ContentDecoder undoes a gzip or deflate content coding. decodesInPieces reuses
 * decodesByContentType's table, so each expected text is checked once for the whole body and again
 * for every piece size.
 */
#include "kc_downloadbody.h"
#include "kc_downloaddecoder.h"
#include "kl_textcodec.h"
#include "kvhttpserver.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHttpBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesByContentType_data();
    void decodesByContentType();
    // Same rows as decodesByContentType, so every encoding case is also tried cut into pieces.
    void decodesInPieces_data() { decodesByContentType_data(); }
    void decodesInPieces();
    void survivesMalformedHeaders_data();
    void survivesMalformedHeaders();
    void undoesCodingByteByByte_data();
    void undoesCodingByteByByte();
};

void TestHttpBody::decodesByContentType_data()
{
    // The raw header value; an empty one stands for a response without the header.
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // Expected text before it is split into lines; lines are separated by \n here whatever the
    // body used.
    QTest::addColumn<QString>("text");

    // Without a charset the body is read as a list file is: Windows-1252, in
    // which 80 is the euro sign and 9E a z with caron.
    QTest::addRow("text/plain: E4, 80 and 9E") << "text/plain"_ba
                                               << "Le\x9E\xE1k Br\xE4u \x80"_ba << u"Ležák Bräu €"_s;
    QTest::addRow("text/html") << "text/html"_ba
                               << "\xE4"_ba << u"ä"_s;
    QTest::addRow("no charset, utf-8 mark") << "text/plain"_ba
                                            << "\xEF\xBB\xBF*\xC5\xBE"_ba << u"*ž"_s;
    QTest::addRow("no charset, second utf-8 mark is text") << "text/plain"_ba
                                                           << "\xEF\xBB\xBF\xEF\xBB\xBF*"_ba << u"\uFEFF*"_s;
    QTest::addRow("no charset, utf-16 le mark") << "text/plain"_ba
                                                << "\xFF\xFE*\x00\x7E\x01"_ba << u"*ž"_s;
    // The final lone byte cannot make a whole UTF-16 unit, so it comes out as a replacement
    // character.
    QTest::addRow("no charset, utf-16 be mark, odd end") << "text/plain"_ba
                                                         << "\xFE\xFF\x01\x7E\x00"_ba << u"ž\uFFFD"_s;

    QTest::addRow("utf-8 with bom") << "text/plain; charset=UTF-8"_ba
                                    << "\xEF\xBB\xBF*\xC3\xA4"_ba << u"*ä"_s;
    // Only the first mark is the body's; a second one is text.
    QTest::addRow("utf-8 with two marks") << "text/plain; charset=UTF-8"_ba
                                          << "\xEF\xBB\xBF\xEF\xBB\xBF*"_ba << u"\uFEFF*"_s;
    QTest::addRow("xml with two marks") << "application/xml"_ba
                                        << "\xEF\xBB\xBF\xEF\xBB\xBF<a/>"_ba << u"\uFEFF<a/>"_s;
    // Encodings the platform converter does not strip a mark from: still dropped.
    QTest::addRow("utf-8 alias with bom") << "text/plain; charset=unicode-1-1-utf-8"_ba
                                          << "\xEF\xBB\xBF*"_ba << u"*"_s;
    QTest::addRow("gb18030 with bom") << "text/plain; charset=GB18030"_ba
                                      << "\x84\x31\x95\x33*"_ba << u"*"_s;
    QTest::addRow("utf-8 invalid byte") << "text/plain; charset=utf-8"_ba
                                        << "a\xE4"_ba << u"a\uFFFD"_s;
    QTest::addRow("windows-1252") << "text/plain; charset=windows-1252"_ba
                                  << "\x80\xE4"_ba << u"€ä"_s;
    QTest::addRow("iso-8859-2") << "text/plain; charset=ISO-8859-2"_ba
                                << "\xB1\xE4"_ba << u"\u0105ä"_s;
    // Named ISO-8859-1 is not read as the Windows-1252 default: the byte stays its own code point.
    QTest::addRow("iso-8859-1 named") << "text/plain; charset=iso-8859-1"_ba
                                      << "\x80"_ba << u"\u0080"_s;
    QTest::addRow("utf-16le with bom") << "text/plain; charset=UTF-16"_ba
                                       << "\xFF\xFE*\x00\xE4\x00"_ba << u"*ä"_s;
    QTest::addRow("quoted charset") << "text/plain; charset=\"utf-8\""_ba
                                    << "\xC3\xA4"_ba << u"ä"_s;
    QTest::addRow("upper-case names") << "TEXT/PLAIN; CHARSET=UTF-8"_ba
                                      << "\xC3\xA4"_ba << u"ä"_s;
    QTest::addRow("no blank, other parameter first") << "text/plain;format=flowed;charset=utf-8"_ba
                                                     << "\xC3\xA4"_ba << u"ä"_s;
    // Only the first charset parameter counts; the second would give a different text for these
    // bytes.
    QTest::addRow("first charset wins") << "text/plain; charset=utf-8; charset=windows-1252"_ba
                                        << "\xC3\xA4"_ba << u"ä"_s;
    // Blanks around the equals sign and after the value are skipped.
    QTest::addRow("blanks around the value") << "text/plain; charset = utf-8 "_ba
                                             << "\xC3\xA4"_ba << u"ä"_s;
    // A backslash inside quotes escapes the next character, and a semicolon inside another quoted
    // parameter does not end a parameter.
    QTest::addRow("quoted with escape") << R"(text/plain; charset="utf\-8"; x="a;b")"_ba
                                        << "\xC3\xA4"_ba << u"ä"_s;

    // The XML text types without charset are US-ASCII: a high byte is no character.
    QTest::addRow("text/xml") << "text/xml"_ba
                              << "<a>\xE4</a>"_ba << u"<a>\uFFFD</a>"_s;
    QTest::addRow("text/xml-external-parsed-entity") << "text/xml-external-parsed-entity"_ba
                                                     << "\xE4"_ba << u"\uFFFD"_s;
    QTest::addRow("text/...+xml") << "text/svg+xml"_ba
                                  << "x\xE4"_ba << u"x\uFFFD"_s;
    // A charset parameter overrides the US-ASCII default of the XML text types.
    QTest::addRow("text/xml with charset") << "text/xml; charset=utf-8"_ba
                                           << "\xC3\xA4"_ba << u"ä"_s;

    // The other XML types read their own declaration.
    const QByteArray utf8Decl = R"(<?xml version="1.0" encoding="UTF-8"?>)"_ba;
    QTest::addRow("application/xml, utf-8")
        << "application/xml"_ba << utf8Decl + "\xC3\xA4" << QString::fromLatin1(utf8Decl) + u"ä"_s;
    const QByteArray latin2Decl = "<?xml version='1.0' encoding = 'ISO-8859-2'?>"_ba;
    QTest::addRow("application/xml, iso-8859-2")
        << "application/xml"_ba << latin2Decl + "\xB1" << QString::fromLatin1(latin2Decl) + u"\u0105"_s;
    const QByteArray cp1252Decl = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"_ba;
    QTest::addRow("application/atom+xml")
        << "application/atom+xml"_ba << cp1252Decl + "\x80" << QString::fromLatin1(cp1252Decl) + u"€"_s;
    QTest::addRow("image/svg+xml") << "image/svg+xml"_ba << cp1252Decl + "\x80"
                                   << QString::fromLatin1(cp1252Decl) + u"€"_s;
    QTest::addRow("application/xml-dtd") << "application/xml-dtd"_ba << cp1252Decl + "\x80"
                                         << QString::fromLatin1(cp1252Decl) + u"€"_s;
    QTest::addRow("application/xml-external-parsed-entity")
        << "application/xml-external-parsed-entity"_ba << cp1252Decl + "\x80"
        << QString::fromLatin1(cp1252Decl) + u"€"_s;
    // With neither a charset nor a declaration, application/xml bodies are read as UTF-8.
    QTest::addRow("xml without declaration is utf-8") << "application/xml"_ba
                                                      << "<a>\xC3\xA4</a>"_ba << u"<a>ä</a>"_s;
    QTest::addRow("xml declaration without encoding")
        << "application/xml"_ba
        << "<?xml version=\"1.0\"?>\xC3\xA4"_ba << u"<?xml version=\"1.0\"?>ä"_s;
    // The explicit length keeps every zero byte; the declaration itself is found in UTF-16 without
    // a mark.
    QTest::addRow("xml in utf-16") << "application/xml"_ba << QByteArray("<\0?\0x\0m\0l\0 \0?\0>\0\xE4\0", 18)
                                   << u"<?xml ?>ä"_s;
    QTest::addRow("xml with bom") << "application/xml"_ba
                                  << "\xEF\xBB\xBF<a>\xC3\xA4</a>"_ba << u"<a>ä</a>"_s;
    // An encoding the platform does not know leaves the high byte as ä rather than a replacement
    // character.
    QTest::addRow("xml, unknown encoding") << "application/xml"_ba
                                           << "<?xml encoding=\"x-none\"?>\xE4"_ba << u"<?xml encoding=\"x-none\"?>ä"_s;
    // For application/xml the charset parameter beats the encoding named in the declaration.
    QTest::addRow("xml, charset parameter wins")
        << "application/xml; charset=utf-8"_ba << cp1252Decl + "\xC3\xA4" << QString::fromLatin1(cp1252Decl) + u"ä"_s;

    // No media type, or another one without charset: a list file again.
    QTest::addRow("no content type") << ""_ba
                                     << "\xE4\x80"_ba << u"ä€"_s;
    QTest::addRow("octet-stream") << "application/octet-stream"_ba
                                  << "\xE4\x80"_ba << u"ä€"_s;
    QTest::addRow("empty charset") << "text/plain; charset="_ba
                                   << "\xE4\x80"_ba << u"ä€"_s;
    // A charset the platform does not know: every byte becomes the character of its code.
    QTest::addRow("unknown charset") << "text/plain; charset=x-klingon"_ba
                                     << "\xE4\x80"_ba << u"ä\u0080"_s;
    // Under an unknown charset the UTF-8 mark is not dropped; its bytes become three characters.
    QTest::addRow("unknown charset, mark stays bytes") << "text/plain; charset=x-klingon"_ba
                                                       << "\xEF\xBB\xBF*"_ba << u"ï»¿*"_s;
    // The text is split into lines as a list file's; a NUL ends it.
    QTest::addRow("lines, windows-1252") << "text/plain; charset=windows-1252"_ba
                                         << "a\x80\r\nb\rc\n"_ba << u"a€\nb\nc"_s;
    // CR LF, a lone CR and a lone LF each end a line; nothing after the NUL reaches the text.
    QTest::addRow("lines, iso-8859-2") << "text/plain; charset=ISO-8859-2"_ba
                                       << "\xB1\n\n\xB1\0x\ny"_ba << u"\u0105\n\n\u0105"_s;
    QTest::addRow("lines, utf-16 named") << "text/plain; charset=utf-16"_ba
                                         << "\xFE\xFF\x00*\x00\r\x00\n\x00x"_ba << u"*\nx"_s;
    // In UTF-32 the NUL is four zero bytes; the explicit length keeps them and the text after.
    QTest::addRow("lines, utf-32") << "text/plain; charset=utf-32le"_ba
                                   << QByteArray("a\0\0\0\n\0\0\0b\0\0\0\0\0\0\0c\0\0\0", 20) << u"a\nb"_s;
    // The explicit size keeps the byte after the NUL in the array, so the decoder, not the
    // constructor, must stop there.
    QTest::addRow("no charset, nul") << "text/plain"_ba << QByteArray("a\r\n\0b", 5) << u"a"_s;
    // Under this name the platform's UTF-32 reads the order from the mark.
    QTest::addRow("utf-32 by another name, mark")
        << "text/plain; charset=utf-!32"_ba << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << u"a"_s;
    // Both empty rows must give no lines, with or without a charset that takes a mark.
    QTest::addRow("empty body") << "text/plain; charset=utf-8"_ba
                                << ""_ba << u""_s;
    QTest::addRow("empty body, utf-16") << "text/plain; charset=utf-16"_ba
                                        << ""_ba << u""_s;
}

void TestHttpBody::decodesByContentType()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    // Expected text is split with the same splitLines, so the comparison is line by line.
    QCOMPARE(decodeHttpBody(body, contentType).lines, splitLines(text));
}

// However the body is cut into pieces as it arrives, the text is the same.
void TestHttpBody::decodesInPieces()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    // Each pass uses a new decoder with piece sizes from one byte up to the whole body; an empty
    // body runs no pass.
    for (qsizetype piece = 1; piece <= body.size(); ++piece) {
        HttpBodyDecoder decoder(contentType);
        // The last slice is shorter when the size does not divide the body: five bytes in pieces
        // of two go in as 2, 2 and 1.
        for (qsizetype at = 0; at < body.size(); at += piece)
            decoder.add(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), false);
        // The empty final call marks the end, so bytes still held back, such as an odd trailing
        // byte, are settled.
        decoder.add({}, true);
        const QStringList lines = decoder.take().lines.toStringList();
        // On a mismatch the message shows the piece size and the lines joined by bars.
        QVERIFY2(lines == splitLines(text), qPrintable(u"pieces of %1: "_s.arg(piece) + lines.join(u'|')));
    }
}

void TestHttpBody::survivesMalformedHeaders_data()
{
    QTest::addColumn<QByteArray>("contentType");
    // utf8 true means the fragment below is read as UTF-8, so its high byte becomes a replacement
    // character.
    QTest::addColumn<bool>("utf8");  // else the bytes come through one to one
    QTest::addRow("lone semicolons") << ";;;"_ba << false;
    QTest::addRow("parameter without value") << "text/plain; charset"_ba << false;
    QTest::addRow("unterminated quote") << "text/plain; charset=\"utf-8"_ba << true;
    QTest::addRow("backslash at the end") << "text/plain; charset=\"\\"_ba << false;
    // The explicit length keeps the NUL and the x after it in the header.
    QTest::addRow("nul in charset") << QByteArray("text/plain; charset=utf-8\0x", 27) << false;
    QTest::addRow("control character in charset") << "text/plain; charset=utf\x01-8"_ba << false;
    QTest::addRow("non-ascii charset") << "text/plain; charset=\xC3\xA4"_ba << false;
    QTest::addRow("only a slash") << "/"_ba << false;
    QTest::addRow("equals first") << "=;=x"_ba << false;
    // The header is well formed; the body's unfinished declaration names no encoding, so XML's
    // UTF-8 default holds.
    QTest::addRow("xml, unterminated declaration") << "application/xml"_ba << true;
}

void TestHttpBody::survivesMalformedHeaders()
{
    QFETCH(QByteArray, contentType);
    QFETCH(bool, utf8);
    // One body for every row, so only the way the header is read changes the result.
    const QByteArray body = "<?xml encoding=\"\xE4"_ba;
    // Either way the body is a single line, since it holds no line break.
    QCOMPARE(decodeHttpBody(body, contentType).lines,
             QStringList{utf8 ? u"<?xml encoding=\"\uFFFD"_s : QString::fromLatin1(body)});
}

// One list line repeated 100 times, so the compressed stream is spread over many one-byte calls.
const QByteArray kPlainBody = QByteArray("Pils;Br\xE4u\r\n").repeated(100);

void TestHttpBody::undoesCodingByteByByte_data()
{
    QTest::addColumn<QByteArray>("coding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("complete");
    const QByteArray list = kPlainBody;
    using kvtest::Compression;
    // gzip with its own header and trailer.
    QTest::addRow("gzip") << "gzip"_ba << kvtest::compressed(list, Compression::Gzip) << true;
    // deflate as the zlib format, with its two-byte header.
    QTest::addRow("deflate") << "deflate"_ba << kvtest::compressed(list, Compression::Zlib) << true;
    // The format shows only in the first two bytes together.
    QTest::addRow("bare deflate") << "deflate"_ba << kvtest::compressed(list, Compression::RawDeflate) << true;
    // Nine bytes of a raw stream decode without error but never reach the stream's end.
    QTest::addRow("bare deflate cut off")
        << "deflate"_ba << kvtest::compressed(list, Compression::RawDeflate).left(9) << false;
    // A single zlib byte is accepted, yet cannot tell the format and gives no end of stream.
    QTest::addRow("one byte of deflate") << "deflate"_ba << kvtest::compressed(list, Compression::Zlib).left(1)
                                         << false;
}

// A server may send a compressed body a byte at a time.
void TestHttpBody::undoesCodingByteByByte()
{
    QFETCH(QByteArray, coding);
    QFETCH(QByteArray, body);
    QFETCH(bool, complete);
    // The coding name from the header selects the decompressor.
    ContentDecoder decoder(coding);
    QByteArray out;
    // Every byte is its own decode call, the way a server sending one byte at a time would be
    // seen.
    for (const char byte : std::as_const(body)) {
        // decode returns false on a failure, failing the row; the callback collects each
        // decompressed piece and returns true to accept it.
        QVERIFY(decoder.decode(QByteArrayView(&byte, 1), [&](QByteArrayView piece) {
            out.append(piece);
            return true;
        }));
    }
    // complete tells whether the end of the compressed stream was reached.
    QCOMPARE(decoder.complete(), complete);
    // Cut-off streams yield only part of the list, so the output is compared only for complete
    // ones.
    if (complete)
        QCOMPARE(out, kPlainBody);
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestHttpBody)
#include "tst_httpbody.moc"
