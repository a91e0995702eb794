#include "kl_textcodec.h"

#include <QStringDecoder>
#include <QtEndian>

LoadedText decodeTextFile(QByteArrayView bytes)
{
    TextFileDecoder decoder(bytes.size());
    decoder.decode(bytes, true);
    return decoder.take();
}

LoadedText fileBytesText(std::shared_ptr<const LinesSource> source, QByteArrayView bytes)
{
    // The text ends at a NUL, as a file read in pieces does.
    const LineCount counted = countLines(bytes.data(), bytes.size());
    const QByteArrayView text = bytes.first(counted.textSize);
    LoadedText loaded;
    loaded.encoding = TextEncoding::Ansi;
    if (text.size() != bytes.size()) {
        LinesFound found;
        found.nul = true;
        found.nulInLine = nulInLine(text.data(), text.data() + text.size());
        loaded.nulLine = found.nulLine(counted.lines);
    }
    loaded.lines = ListLines::fileBytes(std::move(source), text, counted.lines);
    return loaded;
}

TextFileDecoder::TextFileDecoder(qsizetype expectedBytes) : m_expectedBytes(expectedBytes), m_keepAnsi(true) {}

TextFileDecoder::TextFileDecoder(TextEncoding known) : m_encodingKnown(true)
{
    m_text.encoding = known;
}

TextFileDecoder::TextFileDecoder(std::function<QString(QByteArrayView)> decodeLine)
    : m_decodeLine(std::move(decodeLine)), m_encodingKnown(true)
{
}

qsizetype TextFileDecoder::decode(QByteArrayView bytes, bool last)
{
    if (m_ended)
        return bytes.size();
    qsizetype bom = 0;
    if (!m_encodingKnown) {
        if (bytes.size() < 3 && !last)
            return 0;  // could still become a byte-order mark
        const MarkedEncoding marked = encodingByMark(bytes);
        m_text.encoding = marked.encoding;
        bom = marked.markLength;
        m_encodingKnown = true;
        // One unit per byte at most (half that for UTF-16), and a line end
        // for a last line without one.
        if (keepsBytes())
            m_bytes.reserve(m_expectedBytes + 1);
        else
            m_units.reserve(m_expectedBytes + 1);
    }
    switch (m_text.encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return bom + decodeUtf16(bytes.sliced(bom), last);
    case TextEncoding::Ansi:
    case TextEncoding::Utf8:
        break;
    }
    return bom + decodeBytes(bytes.sliced(bom), last);
}

qsizetype TextFileDecoder::linesFound(const LinesFound &found)
{
    if (found.nul) {
        m_ended = true;
        m_text.nulLine = found.nulLine(lineCount());
    }
    return found.used;
}

LoadedText TextFileDecoder::take()
{
    if (keepsBytes())
        m_text.lines = std::move(m_bytes);
    else
        m_text.lines = std::move(m_units);
    return std::move(m_text);
}

// The whole code units of the piece in the machine's order, an odd byte
// left for the next piece; at the end a dangling byte is a replacement
// character. No unit is dropped: the file's own mark is gone already, and a
// U+FEFF after it is text.
qsizetype TextFileDecoder::decodeUtf16(QByteArrayView bytes, bool last)
{
    const qsizetype units = bytes.size() / 2;
    const bool dangling = last && bytes.size() % 2;
    QString text(units + (dangling ? 1 : 0), Qt::Uninitialized);
    // An empty piece may have no data at all, which must not be copied.
    if (units > 0 && m_text.encoding == TextEncoding::Utf16BE)
        qFromBigEndian<char16_t>(bytes.data(), units, text.data());
    else if (units > 0)
        qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    if (dangling)
        text[units] = QChar::ReplacementCharacter;
    const auto line = [&](const char16_t *start, qsizetype length) { m_units.append(QStringView(start, length)); };
    const LinesFound found = findLines(QStringView(text).utf16(), text.size(), last, line);
    linesFound(found);
    return found.nul || last ? bytes.size() : 2 * found.used;
}

// 8-bit or UTF-8 bytes: a line end never lies inside a UTF-8 sequence, so
// every line decodes on its own, straight into the lines' buffer.
qsizetype TextFileDecoder::decodeBytes(QByteArrayView bytes, bool last)
{
    if (keepsBytes()) {
        return linesFound(findLines(bytes.data(), bytes.size(), last, [&](const char *start, qsizetype length) {
            m_bytes.append(QByteArrayView(start, length));
        }));
    }
    const bool utf8 = m_text.encoding == TextEncoding::Utf8;
    return linesFound(findLines(bytes.data(), bytes.size(), last, [&](const char *start, qsizetype length) {
        const QByteArrayView line(start, length);
        if (m_decodeLine) {
            m_units.append(m_decodeLine(line));
            return;
        }
        // Every byte makes at most one unit, in UTF-8 as in the code page.
        m_units.appendWritten(length, [&](char16_t *out) {
            return utf8 ? reinterpret_cast<char16_t *>(m_utf8.appendToBuffer(reinterpret_cast<QChar *>(out), line))
                        : writeAnsiUnits(out, line);
        });
    }));
}

QByteArray encodingBom(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TextEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TextEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TextEncoding::Ansi:
        break;
    }
    return {};
}

MarkedEncoding encodingByMark(QByteArrayView start)
{
    for (const TextEncoding marked : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QByteArray mark = encodingBom(marked);
        if (start.startsWith(mark))
            return {marked, mark.size()};
    }
    return {};
}

QByteArray encodeText(QStringView text, TextEncoding encoding, bool *lossy)
{
    if (lossy)
        *lossy = false;
    switch (encoding) {
    case TextEncoding::Ansi:
        return encodeAnsi(text, lossy);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        const bool be = encoding == TextEncoding::Utf16BE;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            out[2 * i + (be ? 1 : 0)] = char(c & 0xFF);
            out[2 * i + (be ? 0 : 1)] = char(c >> 8);
        }
        return out;
    }
    }
    return {};
}
