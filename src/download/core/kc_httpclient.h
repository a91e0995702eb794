#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

// The head of the final answer to a request (after any interim 1xx answer).
struct HttpAnswerHead
{
    int status = 0;
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> fields;

    // The value of the first field of that name (any letter case), or a null
    // array when there is none.
    QByteArray field(QByteArrayView name) const;
};

// How a request ended.
enum class HttpEnd {
    Complete,          // the answer arrived whole, as its framing says
    Stopped,           // a handler or stop() ended it
    NotHttp,           // the address is not an http or https address
    UnknownHost,       // the host name could not be resolved
    NoConnection,      // no connection could be made
    NoAnswer,          // the connection ended without a byte of answer
    NoHttpAnswer,      // what came back was not an HTTP answer
    Incomplete,        // the connection ended before the answer was whole
    ConnectionBroken,  // the connection failed while the answer came (a reset)
    SecureConnection,  // the TLS connection failed or its certificate was refused
    TimedOut,          // curl's own time limit (connecting) ran out
    HeadTooLong,       // the answer's head is longer than kMaxHeadBytes
    Other,
};

// An HTTP/1.1 client through libcurl, driven by the event loop of the thread
// that calls get(): curl's sockets are watched by socket notifiers and its
// timeouts run on a timer, so while a request runs the thread's other events
// (repaints, timers, other sockets) are handled as the caller's flags allow.
// Requests go straight to the server, never through a proxy (not even one
// named by the environment), and redirects are not followed. Cookies that
// answers set are kept in memory for the client's life and sent with later
// requests; nothing is written to disk. The body is handed over as sent:
// its content coding is left to the caller.
class HttpClient
{
public:
    // The most bytes the heads of an answer (interim ones included) may take:
    // a server that sends fields without end is given up, not read until
    // memory runs out.
    static constexpr qint64 kMaxHeadBytes = qint64(64) << 10;

    // The head of the final answer; false stops the request.
    using HeadHandler = std::function<bool(const HttpAnswerHead &)>;
    // The next piece of the body, as it arrives; false stops the request.
    using BodyHandler = std::function<bool(QByteArrayView)>;
    // Called whenever bytes of the answer (head or body) have arrived, with
    // the count so far.
    using ProgressHandler = std::function<void(qint64)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    struct Request
    {
        QUrl url;
        QList<QByteArray> fields;  // request header lines, "Name: value"
        HeadHandler head;
        BodyHandler body;
        ProgressHandler progress;
    };

    // Sends a GET request and returns once it has ended. Meanwhile events
    // are processed as the flags allow. A request that ends with Complete has
    // had its head and its whole body handed to the handlers.
    HttpEnd get(const Request &request, QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);
    // Ends the running request; get() then returns Stopped.
    void stop();
    // Curl's own words on the last failure, for a log or a detail line.
    QString failureDetail() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
