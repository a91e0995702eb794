#pragma once

#include "kl_textcodec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Turns the body of an HTTP answer into the lines of its text, piece by piece
// as it arrives, by the answer's "Content-Type" header:
// - the header's charset parameter names the encoding;
// - without one, the XML text types (text/xml, text/xml-external-parsed-entity,
//   text/...+xml) are US-ASCII, and the other XML types (application/xml,
//   application/xml-dtd, application/xml-external-parsed-entity, any
//   .../...+xml) take the encoding from the body's XML declaration (UTF-8
//   when it names none);
// - any other answer without a charset is read as a list file is: a
//   byte-order mark selects UTF-8 or UTF-16, else Windows-1252, the list's
//   own code page (a web server names no charset for a plain text file);
// - a charset the platform does not know: every byte becomes the character
//   of the same code.
// One byte-order mark at the start is dropped, so that it never ends up
// inside the first line. The lines are split as a list file's are, a NUL
// ending the text. Safe on any input; the pieces may split the body anywhere.
class NamedCharset;

class HttpBodyDecoder
{
public:
    explicit HttpBodyDecoder(QByteArrayView contentType);
    ~HttpBodyDecoder();
    HttpBodyDecoder(const HttpBodyDecoder &) = delete;
    HttpBodyDecoder &operator=(const HttpBodyDecoder &) = delete;

    // Adds the next piece of the body; with last set no more follows.
    void add(QByteArrayView piece, bool last);
    // True once a NUL has ended the text: later pieces do not count.
    bool ended() const;
    // Whether the body held any text besides its byte-order mark.
    bool hasText() const { return m_hasText; }
    // The lines; their encoding is that of a list that was never read from a file.
    LoadedText take();

private:
    // How the encoding is found: from the header, or from the start of the body.
    enum class Rule { Named, ListFile, XmlDocument };

    bool choose(bool last, qsizetype &markLength);
    bool chooseNamed(bool last, qsizetype &markLength);
    void decodeWhole();

    Rule m_rule = Rule::ListFile;
    QByteArray m_charset;
    QByteArray m_pending;  // bytes not made into lines yet
    qsizetype m_nextLook = 0;
    std::unique_ptr<TextFileDecoder> m_lines;
    // The set of a body decoded whole at its end, once chosen.
    std::unique_ptr<NamedCharset> m_wholeAtEnd;
    bool m_hasText = false;
    bool m_ended = false;
    LoadedText m_text;
};

// The whole body at once.
LoadedText decodeHttpBody(QByteArrayView body, QByteArrayView contentType);
