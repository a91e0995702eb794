// Decoding an HTTP answer's body by its Content-Type header. The input's
// first line is the header's value, the rest the body.

#include "fuzzcheck.h"
#include "kc_downloadbody.h"
#include "kl_textcodec.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView contentType = newline < 0 ? input : input.first(newline);
    const QByteArrayView body = newline < 0 ? QByteArrayView() : input.sliced(newline + 1);

    const LoadedText text = decodeHttpBody(body, contentType);
    text.lines.forEachLine([](TextView line, qsizetype) {
        for (qsizetype i = 0; i < line.size(); ++i)
            KV_FUZZ_CHECK(line[i] != u'\r' && line[i] != u'\n' && line[i] != u'\0');
    });

    // Without a media type the body is read exactly as a list file; in UTF-8
    // as a list file with its mark, one mark at its start dropped.
    if (contentType.trimmed().isEmpty())
        KV_FUZZ_CHECK(text.lines == decodeTextFile(body).lines);
    if (contentType == "text/plain; charset=utf-8") {
        const QByteArrayView payload = body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body;
        const QByteArray asListFile = "\xEF\xBB\xBF" + payload.toByteArray();
        KV_FUZZ_CHECK(text.lines == decodeTextFile(asListFile).lines);
    }

    // However the body is cut into pieces as it arrives, the lines are the same.
    const qsizetype piece = body.isEmpty() ? 1 : 1 + uchar(body.front()) % 7;
    HttpBodyDecoder decoder(contentType);
    for (qsizetype at = 0; at < body.size(); at += piece)
        decoder.add(body.sliced(at, std::min(piece, body.size() - at)), false);
    decoder.add({}, true);
    const LoadedText pieces = decoder.take();
    KV_FUZZ_CHECK(pieces.lines == text.lines);
    KV_FUZZ_CHECK(pieces.nulLine == text.nulLine);
    return 0;
}
