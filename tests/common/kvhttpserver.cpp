/*
 * Implements the scripted test HTTP server, along with helpers that build raw answers, compress
 * bodies and find a port where nothing listens. accept() collects each connection's bytes until
 * the head of the request ends, records that head, and picks an answer by the request's number in
 * the script. answer() writes the answer whole or through sendInPieces, and end() then closes,
 * resets or stalls the connection. With a ManualClock set, pauses and stalls move that clock on
 * instead of taking real time. The response builders return complete byte strings, which the
 * script sends unchanged.
 */
#include "kvhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace kvtest {

namespace {

// The one place that knows each platform's sockets: a linger time of zero
// makes closing the socket send a reset instead of the orderly end.
void resetConnection(QTcpSocket &socket)
{
    const linger abortive{1, 0};
#ifdef Q_OS_WIN
    ::setsockopt(SOCKET(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&abortive),
                 sizeof abortive);
#else
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
#endif
    // abort() drops any unwritten bytes and closes the descriptor at once; with the option set,
    // closing sends the reset.
    socket.abort();
}

}  // namespace

QByteArray HttpRequest::requestLine() const
{
    const qsizetype end = head.indexOf("\r\n");
    // A head without CR LF is all request line.
    return end < 0 ? head : head.first(end);
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line; splitting at LF leaves each CR behind, and trimmed()
    // removes it.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines without a name, and the name is trimmed before the case-blind
        // comparison.
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return {};
}

QList<QByteArray> HttpRequest::headerNames() const
{
    QList<QByteArray> names;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            names.append(lines[i].first(colon).trimmed());
    }
    return names;
}

QByteArray HttpServer::response(int status, const QByteArray &body, const QList<QByteArray> &headers)
{
    // Codes not listed below get the placeholder phrase "Status".
    QByteArray reason = "Status";
    switch (status) {
    case 200:
        reason = "OK";
        break;
    case 204:
        reason = "No Content";
        break;
    case 301:
        reason = "Moved Permanently";
        break;
    case 302:
        reason = "Found";
        break;
    case 304:
        reason = "Not Modified";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    case 206:
        reason = "Partial Content";
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray &header : headers)
        out += header + "\r\n";
    // 204 and 304 answers get no Content-Length line.
    if (status != 204 && status != 304)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n" + body;
    return out;
}

QByteArray HttpServer::chunkedResponse(const QByteArray &body, qsizetype chunkSize, const QList<QByteArray> &headers)
{
    QByteArray out = "HTTP/1.1 200 OK\r\n";
    for (const QByteArray &header : headers)
        out += header + "\r\n";
    out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // For example, 10 bytes in chunks of 4 give chunks of sizes 4, 4 and 2 (hex), then the zero
    // chunk ends the body; an empty body gives only the zero chunk.
    for (qsizetype from = 0; from < body.size(); from += chunkSize) {
        const QByteArray chunk = body.mid(from, chunkSize);
        out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return out + "0\r\n\r\n";
}

QByteArray HttpServer::unframedResponse(const QByteArray &body, const QList<QByteArray> &headers)
{
    QByteArray out = "HTTP/1.1 200 OK\r\n";
    for (const QByteArray &header : headers)
        out += header + "\r\n";
    return out + "Connection: close\r\n\r\n" + body;
}

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("test HTTP server cannot listen: %s", qPrintable(m_server.errorString()));
}

QUrl HttpServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path));
}

void HttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each connection's socket deletes itself once the peer has gone.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The head of the request collects here until its blank line.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            // After the answer, further bytes on that connection are read and dropped, so the
            // request is recorded only once.
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            *received += socket->readAll();
            // A TLS handshake (a client that speaks https to this plain
            // server) has no blank line: it is answered as it comes.
            const bool handshake = received->startsWith('\x16');
            const qsizetype end = handshake ? received->size() : received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            socket->setProperty("answered", true);
            // The recorded head excludes the blank line that ends it.
            m_requests.append({received->first(end)});
            const qsizetype n = m_requests.size();
            if (m_script.isEmpty())
                answer(socket, reply(404));
            else
                answer(socket, m_script[std::min(n, m_script.size()) - 1]);
        });
    }
}

void HttpServer::answer(QTcpSocket *socket, const Answer &answer)
{
    switch (answer.kind) {
    case Answer::Kind::Send:
        if (answer.pieces <= 1) {
            socket->write(answer.bytes);
            end(socket, answer.end);
            break;
        }
        sendInPieces(socket, answer, 0);
        break;
    case Answer::Kind::Close:
        socket->disconnectFromHost();
        break;
    case Answer::Kind::Silent:
        keepQuiet(socket);
        break;
    }
}

void HttpServer::keepQuiet(QTcpSocket *socket)
{
    // Without a clock nothing is scheduled: the socket simply stays open.
    if (m_clock)
        QTimer::singleShot(0, socket, [this] { m_clock->advance(std::chrono::hours(1)); });
}

void HttpServer::sendInPieces(QTcpSocket *socket, const Answer &answer, int piece)
{
    // Ceiling division: 10 bytes in 3 pieces gives a size of 4, so pieces start at 0, 4 and 8, the
    // last holding 2 bytes. from is capped, so a piece past the end writes nothing.
    const qsizetype size = (answer.bytes.size() + answer.pieces - 1) / answer.pieces;
    const qsizetype from = std::min(answer.bytes.size(), piece * size);
    socket->write(answer.bytes.mid(from, size));
    if (piece + 1 >= answer.pieces) {
        end(socket, answer.end);
        return;
    }
    if (m_clock) {
        // The zero timer returns to the event loop first, so the piece just written can go out
        // before the clock moves by the pause.
        QTimer::singleShot(0, socket, [this, socket, answer, piece] {
            m_clock->advance(answer.pause);
            sendInPieces(socket, answer, piece + 1);
        });
        return;
    }
    QTimer::singleShot(answer.pause, socket,
                       [this, socket, answer, piece] { sendInPieces(socket, answer, piece + 1); });
}

void HttpServer::end(QTcpSocket *socket, Answer::End end)
{
    switch (end) {
    case Answer::End::Close:
        // disconnectFromHost() sends the bytes still pending before the orderly end.
        socket->disconnectFromHost();
        break;
    case Answer::End::Reset:
        // Every byte reaches the peer before the reset: what it lacks is
        // only the orderly end.
        if (socket->bytesToWrite() > 0) {
            // The connection is held in shared storage so that the lambda can disconnect itself
            // once the buffer is empty; the reset then happens only once.
            auto written = std::make_shared<QMetaObject::Connection>();
            *written = QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, written] {
                if (socket->bytesToWrite() == 0) {
                    QObject::disconnect(*written);
                    resetConnection(*socket);
                }
            });
            return;
        }
        resetConnection(*socket);
        break;
    case Answer::End::Stall:
        keepQuiet(socket);
        break;
    }
}

QByteArray compressed(const QByteArray &data, Compression kind)
{
    // Adding 16 asks zlib for a gzip wrapper, and a negative value asks for bare deflate data with
    // no header or checksum.
    const int windowBits = kind == Compression::Gzip ? MAX_WBITS + 16
        : kind == Compression::Zlib                  ? MAX_WBITS
                                                     : -MAX_WBITS;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // deflateBound gives the largest possible output, so a single deflate call with Z_FINISH has
    // room to finish the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate failed");
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port was free when the probe bound it; after close() nothing listens there.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace kvtest
