#pragma once

#include <QByteArrayView>

#include <functional>
#include <memory>

// Undoes the "Content-Encoding" of an HTTP answer (none, gzip or deflate)
// piece by piece. The program does this itself rather than leave it to the
// HTTP client, which takes a compressed body that was cut off for a whole
// one.
class ContentDecoder
{
public:
    // Receives the decoded bytes in parts; returns false to stop.
    using Output = std::function<bool(QByteArrayView)>;

    explicit ContentDecoder(QByteArrayView contentEncoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder &) = delete;
    ContentDecoder &operator=(const ContentDecoder &) = delete;

    // False for a coding the program cannot undo.
    bool isValid() const { return m_coding != Coding::Unknown; }
    // Decodes the next piece; false when the coded data is broken or the
    // output stopped.
    bool decode(QByteArrayView piece, const Output &output);
    // Whether the coded data came to its proper end; an answer without
    // coding ends where it ends.
    bool complete() const;

private:
    enum class Coding { Identity, Gzip, Deflate, Unknown };
    struct Stream;

    Coding m_coding = Coding::Identity;
    std::unique_ptr<Stream> m_stream;
};
