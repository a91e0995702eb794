#include "kl_consoletext.h"

#include "kl_stdio.h"

namespace {

QStringConverter::Encoding qtEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case TextEncoding::Utf8:
    case TextEncoding::Ansi:
        break;
    }
    return QStringConverter::Utf8;
}

}  // namespace

ConsoleTextSink::ConsoleTextSink(std::FILE *stream, TextEncoding unmarked) : m_stream(stream), m_encoding(unmarked) {}

void ConsoleTextSink::write(QByteArrayView bytes)
{
    if (m_started) {
        print(bytes);
        return;
    }
    // The mark is told from the first three bytes, whatever blocks they
    // come in.
    m_start.append(bytes);
    if (m_start.size() >= 3)
        start();
}

void ConsoleTextSink::finish()
{
    if (!m_started)
        start();
    if (m_encoding != TextEncoding::Ansi)
        printText(m_stream, m_decoder.decode(QByteArrayView()));
    std::fflush(m_stream);
}

void ConsoleTextSink::start()
{
    m_started = true;
    QByteArrayView bytes = m_start;
    if (const MarkedEncoding marked = encodingByMark(bytes); marked.markLength > 0) {
        m_encoding = marked.encoding;
        bytes = bytes.sliced(marked.markLength);
    }
    // Keeps a character cut between two blocks until its rest comes.
    m_decoder = QStringDecoder(qtEncoding(m_encoding));
    print(bytes);
    m_start.clear();
}

void ConsoleTextSink::print(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Windows-1252 has one byte per character.
    if (m_encoding == TextEncoding::Ansi)
        printText(m_stream, decodeAnsi(bytes));
    else
        printText(m_stream, m_decoder.decode(bytes));
}
