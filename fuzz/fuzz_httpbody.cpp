// Decoding an HTTP answer's body by its Content-Type header. The input's
// first line is the header's value, the rest the body.

#include "fuzzcheck.h"
#include "kc_httpbody.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView contentType = newline < 0 ? input : input.first(newline);
    const QByteArrayView body = newline < 0 ? QByteArrayView() : input.sliced(newline + 1);

    const QString text = decodeHttpBody(body, contentType);
    // UTF-8: the text of the body, less one byte-order mark at its start; a
    // U+FEFF after that is text and stays.
    if (contentType == "text/plain; charset=utf-8") {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString expected = utf8.decode(body);
        if (expected.startsWith(QChar(0xFEFF)))
            expected.remove(0, 1);
        KV_FUZZ_CHECK(text == expected);
    }
    // Without a media type every byte is the character of the same code.
    if (contentType.trimmed().isEmpty())
        KV_FUZZ_CHECK(text == QString::fromLatin1(body));
    return 0;
}
