#pragma once

#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QStringDecoder>

#include <cstdio>

// A file's bytes in its encoding, shown in a console window as the
// characters they stand for: a console window of Windows shows bytes in its
// own code page (850), so that UTF-8 and Windows-1252 umlauts and a
// byte-order mark would come out as other characters. Decoded across the
// blocks they arrive in, in the encoding a byte-order mark at the start
// names, else in the one given; the mark is left out.
class ConsoleTextSink : public ByteSink
{
public:
    ConsoleTextSink(std::FILE *stream, TextEncoding unmarked);
    void write(QByteArrayView bytes) override;
    // Writes what is left of a character cut off at the end.
    void finish();

private:
    void start();
    void print(QByteArrayView bytes);

    std::FILE *m_stream;
    TextEncoding m_encoding;
    bool m_started = false;
    QByteArray m_start;  // the first bytes, until the mark is known
    QStringDecoder m_decoder;
};
