// Reading a list file from arbitrary bytes: the encoding chosen by the
// byte-order mark, the decoding and the splitting into lines.

#include "fuzzcheck.h"
#include "kl_textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

template <typename Unit>
using Lines = std::vector<std::basic_string_view<Unit>>;

// The lines must be exactly the pieces of text between the line ends: each
// line follows where the previous line end stopped and is followed by one
// line end (CR LF, LF or CR); only the last line may instead reach the end of
// the text, and then it is not empty. text: the input up to its first NUL.
template <typename Unit>
void checkLinesCoverText(std::basic_string_view<Unit> text, const Lines<Unit> &lines)
{
    const auto lineEndAt = [&](size_t pos) -> size_t {
        if (pos < text.size() && text[pos] == Unit('\r'))
            return (pos + 1 < text.size() && text[pos + 1] == Unit('\n')) ? 2 : 1;
        return (pos < text.size() && text[pos] == Unit('\n')) ? 1 : 0;
    };
    size_t pos = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        KV_FUZZ_CHECK(text.substr(pos).starts_with(lines[i]));
        pos += lines[i].size();
        const size_t end = lineEndAt(pos);
        if (end == 0)
            KV_FUZZ_CHECK(i + 1 == lines.size() && pos == text.size() && !lines[i].empty());
        pos += end;
    }
    KV_FUZZ_CHECK(pos == text.size());
}

std::u16string_view units(QStringView s)
{
    return {s.utf16(), size_t(s.size())};
}

// Without a byte-order mark every byte is one character of the code page:
// the lines keep their bytes, and each line must encode back to exactly the
// bytes it came from.
void checkAnsi(QByteArrayView bytes, const ListLines &kept, const QStringList &lines)
{
    KV_FUZZ_CHECK(kept.isAnsi());
    Lines<char> keptViews;
    for (const QByteArrayView line : kept.ansi())
        keptViews.emplace_back(line.data(), size_t(line.size()));
    std::vector<QByteArray> encoded;
    for (const QString &line : lines) {
        bool lossy = true;
        encoded.push_back(encodeAnsi(line, &lossy));
        KV_FUZZ_CHECK(!lossy);
    }
    Lines<char> views;
    for (const QByteArray &e : encoded)
        views.emplace_back(e.constData(), size_t(e.size()));
    const auto *nul = static_cast<const char *>(std::memchr(bytes.data(), 0, size_t(bytes.size())));
    const size_t textSize = nul ? size_t(nul - bytes.data()) : size_t(bytes.size());
    checkLinesCoverText(std::string_view(bytes.data(), textSize), views);
    checkLinesCoverText(std::string_view(bytes.data(), textSize), keptViews);
}

// The same bytes kept as the file has them must give the same lines, each
// found again at its offset, and the same NUL.
void checkFileBytes(QByteArrayView bytes, const LoadedText &copied)
{
    const LoadedText kept = fileBytesText(nullptr, bytes);
    KV_FUZZ_CHECK(kept.lines.isFileBytes());
    KV_FUZZ_CHECK(kept.nulLine == copied.nulLine);
    KV_FUZZ_CHECK(kept.lines.size() == copied.lines.size());
    KV_FUZZ_CHECK(kept.lines == copied.lines);
    std::vector<TextView> copiedLines;
    copied.lines.forEachLine([&](TextView line, qsizetype) { copiedLines.push_back(line); });
    size_t number = 0;
    kept.lines.forEachLine([&](TextView line, qsizetype offset) {
        KV_FUZZ_CHECK(kept.lines.lineAt(offset) == line);
        KV_FUZZ_CHECK(line == copiedLines[number]);
        if (number < 4)
            KV_FUZZ_CHECK(kept.lines.line(qsizetype(number)) == line);
        ++number;
    });
}

// After a byte-order mark: when the payload is well-formed in its encoding
// (it survives a round trip through Qt's own codec), the lines must cover
// the decoded text exactly.
void checkUnicode(QByteArrayView payload, QStringConverter::Encoding encoding, const QStringList &lines)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(payload);
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    if (decoder.hasError() || QByteArray(encoder.encode(text)) != payload)
        return;
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text.truncate(nul);
    Lines<char16_t> views;
    for (const QString &line : lines)
        views.push_back(units(line));
    checkLinesCoverText(units(text), views);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const LoadedText text = decodeTextFile(bytes);
    const QStringList lines = text.lines.toStringList();
    KV_FUZZ_CHECK(text.lines == lines);

    for (const QString &line : lines)
        for (const QChar c : line)
            KV_FUZZ_CHECK(c != u'\r' && c != u'\n' && c != u'\0');

    if (bytes.startsWith("\xEF\xBB\xBF")) {
        KV_FUZZ_CHECK(text.encoding == TextEncoding::Utf8);
        checkUnicode(bytes.sliced(3), QStringConverter::Utf8, lines);
    } else if (bytes.startsWith("\xFF\xFE")) {
        KV_FUZZ_CHECK(text.encoding == TextEncoding::Utf16LE);
        checkUnicode(bytes.sliced(2), QStringConverter::Utf16LE, lines);
    } else if (bytes.startsWith("\xFE\xFF")) {
        KV_FUZZ_CHECK(text.encoding == TextEncoding::Utf16BE);
        checkUnicode(bytes.sliced(2), QStringConverter::Utf16BE, lines);
    } else {
        KV_FUZZ_CHECK(text.encoding == TextEncoding::Ansi);
        checkAnsi(bytes, text.lines, lines);
        checkFileBytes(bytes, text);
    }
    return 0;
}
