#pragma once

#include "kc_download.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kvtest {

// One request as the test server received it.
struct HttpRequest
{
    QByteArray head;  // request line and header lines, CR LF between them

    QByteArray requestLine() const;
    // The value of the first header of that name (any letter case), or a
    // null array when there is none.
    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerNames() const;
};

// A download clock that moves only when told: a test proves the download's
// time limits on it without waiting for them.
class ManualClock : public DownloadClock
{
public:
    std::chrono::milliseconds now() const override { return m_now; }
    void wakeAt(std::chrono::milliseconds at) override { m_wake = at; }
    void stopWaking() override { m_wake.reset(); }

    // Moves the clock on; the limits that came due meanwhile are checked.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        if (m_wake && *m_wake <= m_now) {
            m_wake.reset();
            Q_EMIT due();
        }
    }

private:
    std::chrono::milliseconds m_now{0};
    std::optional<std::chrono::milliseconds> m_wake;
};

// A scripted HTTP server on 127.0.0.1 for tests: it records every request
// and answers each from its script, on one connection per request.
class HttpServer : public QObject
{
public:
    // What the server does once it has read a request's head.
    struct Answer
    {
        enum class Kind { Send, Close, Silent };
        // How the connection ends once the bytes are sent: closed in order,
        // reset (the peer's receive fails with "connection reset"), or kept
        // open without another byte.
        enum class End { Close, Reset, Stall };
        Kind kind = Kind::Send;
        QByteArray bytes;                    // for Send: written as they are, then the connection ends
        int pieces = 1;                      // for Send: written in this many parts ...
        std::chrono::milliseconds pause{0};  // ... with this pause before each but the first
        End end = End::Close;
    };
    static Answer send(QByteArray raw, Answer::End end = Answer::End::Close)
    {
        return {Answer::Kind::Send, std::move(raw), 1, std::chrono::milliseconds(0), end};
    }
    // Sends the bytes slowly, in parts.
    static Answer trickle(QByteArray raw, int pieces, std::chrono::milliseconds pause)
    {
        return {Answer::Kind::Send, std::move(raw), pieces, pause};
    }
    // Closes the connection without a byte of answer.
    static Answer closeWithoutAnswer() { return {Answer::Kind::Close, {}}; }
    // Keeps the connection open and never answers.
    static Answer neverAnswer() { return {Answer::Kind::Silent, {}}; }

    // A whole HTTP/1.1 answer: status line, the given header lines,
    // Content-Length (unless a 204), "Connection: close" and the body.
    static QByteArray response(int status, const QByteArray &body = {}, const QList<QByteArray> &headers = {});
    static Answer reply(int status, const QByteArray &body = {}, const QList<QByteArray> &headers = {})
    {
        return send(response(status, body, headers));
    }
    // A whole answer with status 200 whose body is sent in chunks of the
    // given size ("Transfer-Encoding: chunked"), the last chunk included.
    static QByteArray chunkedResponse(const QByteArray &body, qsizetype chunkSize,
                                      const QList<QByteArray> &headers = {});
    // A whole answer with status 200 and no length: the end of the
    // connection ends its body.
    static QByteArray unframedResponse(const QByteArray &body, const QList<QByteArray> &headers = {});

    explicit HttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;

    // The answers are given in order; the last one stays for every further
    // request (so a client's retry sees the same). Without a script every
    // request gets 404.
    void setScript(QList<Answer> answers) { m_script = std::move(answers); }

    const QList<HttpRequest> &requests() const { return m_requests; }

    // Lets the server's time pass on the clock instead of in real time: a
    // pause between two pieces moves it on by the pause, and a connection
    // the server keeps open without another byte stays quiet for an hour.
    void setClock(ManualClock *clock) { m_clock = clock; }

private:
    void accept();
    void answer(QTcpSocket *socket, const Answer &answer);
    void sendInPieces(QTcpSocket *socket, const Answer &answer, int piece);
    void end(QTcpSocket *socket, Answer::End end);
    void keepQuiet(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Answer> m_script;
    QList<HttpRequest> m_requests;
    ManualClock *m_clock = nullptr;
};

// The bytes as a server sends them under "Content-Encoding: gzip" or
// "deflate" (the zlib format, or the bare deflate data some servers send).
enum class Compression { Gzip, Zlib, RawDeflate };
QByteArray compressed(const QByteArray &data, Compression kind);

// A port on 127.0.0.1 where nothing listens: a refused connection stands for
// a missing network.
quint16 closedPort();

}  // namespace kvtest
