#pragma once

#include "kl_codepage.h"
#include "kl_lines.h"
#include "kl_listlines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

// The text encodings a list file can be read in and written back in. The
// system's 8-bit code page is Windows-1252 on every platform: the lists are
// German, and that page reads their umlauts correctly.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The raw lines of a list and the encoding of the file they were read from.
struct LoadedText
{
    ListLines lines;
    TextEncoding encoding = TextEncoding::Ansi;
    // The line, counted from 1, in which a NUL character ended the text; 0
    // when none did. What followed it was not read.
    qsizetype nulLine = 0;
};

// Chooses the encoding by the byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE),
// else Windows-1252, and splits the text into lines (splitLines). The mark is
// not part of the text. Lines in Windows-1252 keep their bytes; the others
// are decoded line by line, so that a large file is never held twice as
// UTF-16.
LoadedText decodeTextFile(QByteArrayView bytes);

// The text of a file in the 8-bit code page (one without a byte-order mark)
// as the file's bytes themselves (ListLines::fileBytes), which source keeps
// alive: the same lines and NUL as decodeTextFile finds, at their offsets in
// the file.
LoadedText fileBytesText(std::shared_ptr<const LinesSource> source, QByteArrayView bytes);

// decodeTextFile for a file that arrives in pieces, so that a large file need
// not be held as bytes and as text at once. decode() takes the bytes not used
// so far followed by the next piece, decodes the complete lines at their start
// and returns how many bytes it used; the caller passes the rest again with
// the next piece. With last set (no more bytes follow) it uses them all.
class TextFileDecoder
{
public:
    // A list file: the encoding is chosen by the byte-order mark, and lines
    // in Windows-1252 keep their bytes. expectedBytes: the size of the whole
    // file where known, so that the lines' buffer is made large enough at
    // once.
    explicit TextFileDecoder(qsizetype expectedBytes = 0);
    // The encoding is known, the bytes begin after any mark, and the lines
    // are decoded to UTF-16.
    explicit TextFileDecoder(TextEncoding known);
    // A text in another encoding in which CR, LF and NUL are the bytes of
    // their codes and never part of another character: decodeLine turns the
    // bytes of one line into its text.
    explicit TextFileDecoder(std::function<QString(QByteArrayView)> decodeLine);

    qsizetype decode(QByteArrayView bytes, bool last);
    // True once a NUL has ended the text: the rest of the file does not count.
    bool ended() const { return m_ended; }
    LoadedText take();

private:
    qsizetype decodeBytes(QByteArrayView bytes, bool last);
    qsizetype decodeUtf16(QByteArrayView bytes, bool last);
    qsizetype linesFound(const LinesFound &found);
    bool keepsBytes() const { return m_keepAnsi && m_text.encoding == TextEncoding::Ansi; }
    qsizetype lineCount() const { return keepsBytes() ? m_bytes.size() : m_units.size(); }

    LoadedText m_text;
    TextLines m_units;
    AnsiLines m_bytes;
    qsizetype m_expectedBytes = 0;
    bool m_keepAnsi = false;
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    std::function<QString(QByteArrayView)> m_decodeLine;
    bool m_encodingKnown = false;
    bool m_ended = false;
};

// The byte-order mark (if any) and the bytes of the given text; lossy is set
// when a character had to be replaced by "?" (only Windows-1252 can lose).
QByteArray encodingBom(TextEncoding encoding);

// The encoding a byte-order mark at the start of the bytes names, and the
// mark's length: as a list file is read, Windows-1252 where there is none.
struct MarkedEncoding
{
    TextEncoding encoding = TextEncoding::Ansi;
    qsizetype markLength = 0;
};
MarkedEncoding encodingByMark(QByteArrayView start);
QByteArray encodeText(QStringView text, TextEncoding encoding, bool *lossy = nullptr);
