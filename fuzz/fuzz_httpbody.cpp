// Decoding an HTTP answer's body by its Content-Type header. The input's
// first line is the header's value, the rest the body.

#include "fuzzcheck.h"
#include "kc_httpbody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView contentType = newline < 0 ? input : input.first(newline);
    const QByteArrayView body = newline < 0 ? QByteArrayView() : input.sliced(newline + 1);

    const QString text = decodeHttpBody(body, contentType);
    // A byte-order mark never reaches the first line.
    KV_FUZZ_CHECK(!text.startsWith(QChar(0xFEFF)));
    // Without a media type every byte is the character of the same code.
    if (contentType.trimmed().isEmpty())
        KV_FUZZ_CHECK(text == QString::fromLatin1(body));
    return 0;
}
