/*
 * Runs one HTTP GET at a time through a curl multi handle holding a single easy handle, driven by
 * the calling thread's Qt event loop. get() sets up the easy handle, adds it to the multi handle
 * and runs a local QEventLoop. Curl's socket and timer callbacks turn into socket notifiers and a
 * single-shot timer, whose signals call act(); act() lets curl progress, and collectDone() quits
 * the loop when the transfer ends. Head and body bytes pass through onHeader and onBody, which
 * parse the head, enforce the head limit and feed the request's handlers. A refusal or exception
 * from a handler becomes a stop, and any exception is rethrown only after curl has returned.
 */
#include "kc_httpclient.h"

#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <climits>
#include <exception>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The function-local static makes the call run once, even with clients on several threads.
void initCurlOnce()
{
    // Before the first handle, once, as curl asks; what it sets up lives
    // until the process ends.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

// Owns the request's field list for the length of get(); the handle's reference to it is cleared
// before this frees it.
struct HeaderList
{
    curl_slist *list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

// Anything not listed becomes Other, e.g. CURLE_FAILED_INIT when the handle could not be added.
HttpEnd endOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpEnd::Complete;
    case CURLE_URL_MALFORMAT:
        return HttpEnd::NotHttp;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpEnd::UnknownHost;
    case CURLE_COULDNT_CONNECT:
        return HttpEnd::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpEnd::TimedOut;
    case CURLE_GOT_NOTHING:
        return HttpEnd::NoAnswer;
    // The scheme was checked before: an unsupported protocol here is an
    // answer in the HTTP/0.9 style, without status line.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return HttpEnd::NoHttpAnswer;
    case CURLE_PARTIAL_FILE:
        return HttpEnd::Incomplete;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return HttpEnd::ConnectionBroken;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpEnd::SecureConnection;
    default:
        return HttpEnd::Other;
    }
}

// "Name: v\r\n" becomes "Name: v", and the blank line that ends a head becomes empty, which
// headLine takes as the head's end.
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

}  // namespace

// Linear search, so for a repeated field the first one in arrival order wins.
QByteArray HttpAnswerHead::field(QByteArrayView name) const
{
    for (const auto &[fieldName, value] : fields) {
        if (QByteArrayView(fieldName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

struct HttpClient::Private
{
    Private();
    ~Private();

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);

    void watch(std::unique_ptr<QSocketNotifier> &notifier, curl_socket_t socket, QSocketNotifier::Type type, bool on);
    void unwatch(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void collectDone();
    void finish();
    void received(size_t bytes);
    bool headLine(QByteArrayView line);
    // Runs a handler of the caller; an exception waits until curl has
    // returned, as it must not pass through curl's frames.
    template <typename Call>
    bool guarded(Call &&call);

    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    // Curl writes its detailed message here on failure; get() empties it before each request so an
    // old message is not reported.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QTimer timer;
    struct Watch
    {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };
    // Keyed by socket; an entry is made the first time curl names a socket and dropped when curl
    // removes it.
    std::map<curl_socket_t, Watch> watches;
    // Notifiers curl is done with, deleted once no signal of theirs runs.
    std::vector<std::unique_ptr<QSocketNotifier>> retired;

    // One request.
    const Request *request = nullptr;
    QEventLoop *loop = nullptr;
    // Set by finish(), so get() can skip running the loop when the end came before the loop
    // started, where quit() would have nothing to stop.
    bool finished = false;
    bool stopped = false;
    CURLcode result = CURLE_OK;
    qint64 bytesReceived = 0;
    qint64 headBytes = 0;
    bool headTooLong = false;
    HttpAnswerHead head;
    bool headDone = false;
    std::exception_ptr exception;
};

// Either handle failing to appear is treated as running out of memory.
HttpClient::Private::Private()
{
    initCurlOnce();
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy)
        throw std::bad_alloc();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Private::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Private::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);

    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // An empty proxy is no proxy, whatever the environment names.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty cookie file starts curl's cookie store in memory; it lives as
    // long as the handle.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    // The caller undoes the content coding, so that a compressed body that
    // was cut off is noticed.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // Keeps curl from using signals, which a program with several threads cannot share with it.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    timer.setSingleShot(true);
    // Calling act with CURL_SOCKET_TIMEOUT is how curl learns that the time it asked for has
    // passed.
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpClient::Private::~Private()
{
    // The connections curl keeps close with the multi handle; their sockets'
    // notifiers go before.
    timer.stop();
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
}

// Curl calls this whenever its interest in a socket changes; e.g. CURL_POLL_INOUT enables both
// notifiers, CURL_POLL_IN enables read and disables write.
int HttpClient::Private::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    auto *d = static_cast<Private *>(self);
    if (what == CURL_POLL_REMOVE) {
        d->unwatch(socket);
        return 0;
    }
    Watch &watch = d->watches[socket];
    d->watch(watch.read, socket, QSocketNotifier::Read, (what & CURL_POLL_IN) != 0);
    d->watch(watch.write, socket, QSocketNotifier::Write, (what & CURL_POLL_OUT) != 0);
    return 0;
}

// A notifier is made the first time it is needed and later only disabled and enabled again; the
// connection uses the notifier as context, so it ends with it.
void HttpClient::Private::watch(std::unique_ptr<QSocketNotifier> &notifier, curl_socket_t socket,
                                QSocketNotifier::Type type, bool on)
{
    if (!on) {
        if (notifier)
            notifier->setEnabled(false);
        return;
    }
    if (!notifier) {
        notifier = std::make_unique<QSocketNotifier>(qintptr(socket), type);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, socket, events] { act(socket, events); });
    }
    notifier->setEnabled(true);
}

// Runs inside curl, which can be inside the activated signal of the very notifier dropped here, so
// notifiers are disabled and retired rather than deleted; get() clears them after the loop.
void HttpClient::Private::unwatch(curl_socket_t socket)
{
    const auto found = watches.find(socket);
    if (found == watches.end())
        return;
    for (std::unique_ptr<QSocketNotifier> *notifier : {&found->second.read, &found->second.write}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            retired.push_back(std::move(*notifier));
        }
    }
    watches.erase(found);
}

// A negative timeout means curl wants no timer; zero starts an immediate single shot. QTimer takes
// int milliseconds, so a larger long is capped at INT_MAX.
int HttpClient::Private::onTimer(CURLM *, long timeoutMs, void *self)
{
    auto *d = static_cast<Private *>(self);
    if (timeoutMs < 0)
        d->timer.stop();
    else
        d->timer.start(int(std::min<long>(timeoutMs, INT_MAX)));
    return 0;
}

// The running count is not needed; whether the transfer ended is read from curl's messages
// instead.
void HttpClient::Private::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(multi, socket, events, &running);
    collectDone();
}

// Drains every waiting message, but only the end of this client's own handle during a request
// records a result and ends the loop.
void HttpClient::Private::collectDone()
{
    int waiting = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &waiting)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy && request) {
            result = message->data.result;
            finish();
        }
    }
}

void HttpClient::Private::finish()
{
    finished = true;
    if (loop)
        loop->quit();
}

// Counts head and body bytes alike; the progress handler cannot stop the request, and its
// exception is only stored.
void HttpClient::Private::received(size_t bytes)
{
    bytesReceived += qint64(bytes);
    if (request->progress)
        guarded([&] {
            request->progress(bytesReceived);
            return true;
        });
}

// Once an exception is stored, no handler runs again and every call counts as a refusal, which the
// callers turn into a stop.
template <typename Call>
bool HttpClient::Private::guarded(Call &&call)
{
    if (exception)
        return false;
    try {
        return call();
    } catch (...) {
        exception = std::current_exception();
        return false;
    }
}

// The head arrives a line at a time: a status line, fields, a blank line;
// an interim answer (1xx) is followed by another head, and the fields of a
// chunked body's trailer come after the body.
bool HttpClient::Private::headLine(QByteArrayView line)
{
    if (headDone)
        return true;
    // A new status line starts a fresh head, so an interim answer's fields are dropped. "HTTP/1.1
    // 200 OK": the space is at 8, rest is "200 OK", statusEnd is 3, status 200, reason "OK";
    // "HTTP/2 204" gives status 204 and no reason.
    if (line.startsWith("HTTP/")) {
        head = {};
        const qsizetype statusFrom = line.indexOf(' ');
        if (statusFrom > 0) {
            QByteArrayView rest = line.sliced(statusFrom + 1);
            const qsizetype statusEnd = rest.indexOf(' ');
            head.status = rest.first(statusEnd < 0 ? rest.size() : statusEnd).toInt();
            if (statusEnd >= 0)
                head.reason = rest.sliced(statusEnd + 1).trimmed().toByteArray();
        }
        return true;
    }
    // After "100 Continue" and its blank line the wait goes on for the next head; any other status
    // ends the head, and the head handler's false stops the request.
    if (line.isEmpty()) {
        if (head.status >= 100 && head.status < 200)
            return true;
        headDone = true;
        return !request->head || guarded([&] { return request->head(head); });
    }
    // A line starting with a space or tab continues the previous field: its text is added to that
    // value after one space.
    if ((line.front() == ' ' || line.front() == '\t') && !head.fields.isEmpty()) {
        head.fields.back().second += ' ' + line.trimmed().toByteArray();
        return true;
    }
    // A line with no colon, or one starting with it, is dropped.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        head.fields.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    return true;
}

// All head bytes count toward the limit until the final head is done, interim heads included; more
// than kMaxHeadBytes (65536) stops. Returning 0 instead of the byte count makes curl abort the
// transfer.
size_t HttpClient::Private::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *d = static_cast<Private *>(self);
    const size_t bytes = size * count;
    d->received(bytes);
    if (!d->headDone) {
        d->headBytes += qint64(bytes);
        d->headTooLong = d->headBytes > kMaxHeadBytes;
    }
    if (d->stopped || d->exception || d->headTooLong
        || !d->headLine(withoutLineEnd(QByteArrayView(data, qsizetype(bytes))))) {
        d->stopped = true;
        return 0;
    }
    return bytes;
}

// Without a body handler every piece is taken; CURL_WRITEFUNC_ERROR makes curl abort, and once
// stopped every later piece is refused.
size_t HttpClient::Private::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *d = static_cast<Private *>(self);
    const size_t bytes = size * count;
    d->received(bytes);
    const QByteArrayView piece(data, qsizetype(bytes));
    const auto take = [d, piece] { return !d->request->body || d->request->body(piece); };
    if (d->stopped || d->exception || !d->guarded(take)) {
        d->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

HttpClient::HttpClient() : d(std::make_unique<Private>()) {}

HttpClient::~HttpClient() = default;

// The address is checked before any state is touched, so a refused address leaves a running
// request alone.
HttpEnd HttpClient::get(const Request &request, QEventLoop::ProcessEventsFlags flags)
{
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return HttpEnd::NotHttp;
    // The loop processes events, so a handler can call get() again while a request runs; that
    // nested call is refused.
    if (d->request)
        return HttpEnd::Other;

    d->request = &request;
    d->finished = false;
    d->stopped = false;
    d->result = CURLE_OK;
    d->bytesReceived = 0;
    d->headBytes = 0;
    d->headTooLong = false;
    d->head = {};
    d->headDone = false;
    d->exception = nullptr;
    d->errorBuffer[0] = '\0';

    HeaderList fields;
    for (const QByteArray &field : request.fields)
        fields.list = curl_slist_append(fields.list, field.constData());
    // Curl copies string options, so the temporary from toEncoded() may go at the end of the
    // statement.
    curl_easy_setopt(d->easy, CURLOPT_URL, request.url.toEncoded().constData());
    curl_easy_setopt(d->easy, CURLOPT_HTTPHEADER, fields.list);

    QEventLoop loop;
    if (curl_multi_add_handle(d->multi, d->easy) == CURLM_OK) {
        d->loop = &loop;
        if (!d->finished)
            loop.exec(flags);
        d->loop = nullptr;
        // Ends a transfer that was stopped half-way; its connection is closed.
        curl_multi_remove_handle(d->multi, d->easy);
    } else {
        d->result = CURLE_FAILED_INIT;
    }
    curl_easy_setopt(d->easy, CURLOPT_HTTPHEADER, nullptr);
    // Retired notifiers are deleted here, outside any of their signals.
    d->retired.clear();
    // With no request, stop() and any late curl message do nothing.
    d->request = nullptr;

    // A handler's exception outranks every result.
    if (d->exception)
        std::rethrow_exception(std::exchange(d->exception, nullptr));
    // A single field longer than curl takes is refused by curl itself, as if
    // memory had run out.
    if (d->headTooLong || (!d->headDone && d->result == CURLE_OUT_OF_MEMORY))
        return HttpEnd::HeadTooLong;
    // A stop makes curl end with a write error; Stopped is reported instead of that.
    return d->stopped ? HttpEnd::Stopped : endOf(d->result);
}

// Only marks the stop and quits the loop; the transfer itself ends when get() removes the handle.
void HttpClient::stop()
{
    if (!d->request)
        return;
    d->stopped = true;
    d->finish();
}

// Curl's detailed message if it wrote one, else the generic text of the result code.
QString HttpClient::failureDetail() const
{
    if (d->errorBuffer[0] != '\0')
        return QString::fromLocal8Bit(d->errorBuffer);
    return QString::fromLatin1(curl_easy_strerror(d->result));
}
