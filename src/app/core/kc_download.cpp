/*
 * Downloads a list over HTTP in one blocking call. ListDownloader::get sends the request and runs
 * a local event loop until the reply finishes, and BodyReader takes the body piece by piece on
 * each readyRead. Three timers watch the transfer at the same time: one fires when nothing
 * arrives, one when too few bytes arrive within a sliding window, and one when the whole download
 * takes too long. Any of them, like a refused body, aborts the reply through giveUp, which keeps
 * only the first reason. After the loop the result is chosen in a fixed order, and the decoded
 * lines are returned only when nothing failed.
 */
#include "kc_download.h"

#include "kc_downloadbody.h"
#include "kc_downloaddecoder.h"
#include "kc_hosts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the client holds of the body before it is read: a bound on the memory
// that a fast server, or one of many tiny chunks, can fill.
constexpr qint64 kReadPiece = 256 * 1024;

QString seconds(std::chrono::milliseconds duration)
{
    // Formats milliseconds as seconds with a German decimal comma: 1500 ms gives "1,5".
    return QLocale(QLocale::German).toString(double(duration.count()) / 1000.0);
}

// Reads the body of a successful answer as it arrives: undoes its coding,
// decodes its text into lines, and checks its size.
class BodyReader
{
public:
    // Holds the reply by reference; in get the reply is declared first, so it outlives the reader.
    BodyReader(QNetworkReply &reply, qint64 sizeLimit) : m_reply(reply), m_sizeLimit(sizeLimit) {}

    // Reads what has arrived; false (with the reason in error()) when the
    // body cannot be accepted.
    bool readAvailable()
    {
        // Once a reason is stored, every later call fails at once, so the first reason stays.
        if (!m_error.isEmpty())
            return false;
        if (!m_text) {
            // The headers are read on the first call only, when they are known, and the decoders
            // are made then.
            if (!startBody())
                return false;
        }
        while (m_reply.bytesAvailable() > 0) {
            const QByteArray piece = m_reply.read(kReadPiece);
            m_received += piece.size();
            // Two limits apply: this one on the coded bytes, and the one in addText on the decoded
            // bytes, which catches a small compressed body that expands.
            if (m_received > m_sizeLimit)
                return fail(tooLarge());
            // addText runs for each decoded chunk; when it refuses for size, m_error is already
            // set and that reason replaces the generic message about faulty compression.
            if (!m_content->decode(piece, [this](QByteArrayView decoded) { return addText(decoded, false); }))
                return fail(m_error.isEmpty() ? QCoreApplication::translate("ListDownloader",
                                                                            "Die komprimierte Antwort des Servers "
                                                                            "ist fehlerhaft.")
                                              : m_error);
        }
        return true;
    }

    // After the answer has ended without an error of the connection.
    bool finish()
    {
        // For an empty body this still runs startBody, so m_content exists before complete() is
        // asked.
        if (!readAvailable())
            return false;
        if (!m_content->complete())
            return fail(QCoreApplication::translate("ListDownloader", "Die Antwort des Servers ist unvollständig."));
        // An empty piece marked last tells the text decoder that the body has ended; it adds
        // nothing to the decoded count.
        addText({}, true);
        return true;
    }

    qint64 received() const { return m_received; }
    const QString &error() const { return m_error; }

    ListDownload result()
    {
        ListDownload download;
        download.ok = true;
        // m_text is null only when no body was started; the download is then ok with no lines.
        if (m_text) {
            download.hasText = m_text->hasText();
            download.lines = m_text->take().lines;
        }
        return download;
    }

private:
    bool startBody()
    {
        const QVariant length = m_reply.header(QNetworkRequest::ContentLengthHeader);
        // An announced size over the limit fails before anything is read; a missing header leaves
        // the check to the running counts.
        if (length.isValid() && length.toLongLong() > m_sizeLimit)
            return fail(tooLarge());
        m_content = std::make_unique<ContentDecoder>(m_reply.rawHeader("Content-Encoding"));
        if (!m_content->isValid())
            return fail(QCoreApplication::translate("ListDownloader",
                                                    "Die Antwort des Servers ist mit \"%1\" kodiert, das nicht "
                                                    "gelesen werden kann.")
                            .arg(QString::fromLatin1(m_reply.rawHeader("Content-Encoding"))));
        m_text = std::make_unique<HttpBodyDecoder>(m_reply.rawHeader("Content-Type"));
        return true;
    }

    bool addText(QByteArrayView decoded, bool last)
    {
        m_decoded += decoded.size();
        if (m_decoded > m_sizeLimit) {
            m_error = tooLarge();
            return false;
        }
        m_text->add(decoded, last);
        return true;
    }

    // Returns false so that callers can write "return fail(...)".
    bool fail(const QString &reason)
    {
        m_error = reason;
        return false;
    }

    QString tooLarge() const
    {
        return QCoreApplication::translate("ListDownloader", "Die Antwort des Servers ist größer als %1.")
            .arg(QLocale(QLocale::German).formattedDataSize(m_sizeLimit, 0));
    }

    QNetworkReply &m_reply;
    const qint64 m_sizeLimit;
    std::unique_ptr<ContentDecoder> m_content;
    std::unique_ptr<HttpBodyDecoder> m_text;
    qint64 m_received = 0;
    qint64 m_decoded = 0;
    QString m_error;
};

bool isSuccess(const QVariant &status)
{
    // Only 2xx succeeds; because redirects are manual, a 301 ends here as a failure, and an
    // invalid status (no HTTP answer) is no success either.
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

}  // namespace

QUrl listDownloadUrl(const QString &configured)
{
    // A blank or all-space setting falls back to the built-in host and path over plain http.
    const QString address = configured.trimmed();
    if (!address.isEmpty())
        return QUrl(address);
    return QUrl(u"http://"_s + kDownloadHost + kDownloadPath);
}

ListDownloader::ListDownloader(QObject *parent) : QObject(parent)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ListDownload ListDownloader::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Named here, the client leaves the compressed body to us: only so is a
    // compressed body that was cut off noticed.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    // Bounds what the reply buffers to one read piece; the network is read again only as the
    // buffer is emptied.
    reply->setReadBufferSize(kReadPiece);
    BodyReader body(*reply, m_sizeLimit);
    std::optional<QString> givenUp;
    // Only the first reason is kept; abort then leads to finished, which ends the loop.
    const auto giveUp = [&](const QString &reason) {
        if (!givenUp)
            givenUp = reason;
        reply->abort();
    };

    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(m_stallLimit);
    // Any headers or progress restart the single-shot stall timer.
    const auto progress = [&stall] { stall.start(); };
    connect(reply.get(), &QNetworkReply::metaDataChanged, &stall, progress);
    connect(reply.get(), &QNetworkReply::downloadProgress, &stall, progress);
    connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        stall.start();
        if (isSuccess(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
            if (!body.readAvailable())
                giveUp(body.error());
        } else {
            // The body of a failed answer is drained and thrown away so that the bounded buffer
            // does not fill and hold the reply open until the stall timer fires.
            reply->readAll();
        }
    });
    connect(&stall, &QTimer::timeout, &loop,
            [&] { giveUp(tr("Der Server hat %1 Sekunden lang nichts gesendet.").arg(seconds(m_stallLimit))); });

    // A server that keeps sending a little, too little to ever finish.
    QElapsedTimer clock;
    clock.start();
    std::deque<std::pair<qint64, qint64>> samples{{0, 0}};  // elapsed ms, bytes received by then
    QTimer slow;
    // Samples are taken ten times per window, at least once per millisecond.
    slow.setInterval(std::max<qint64>(m_slowWindow.count() / 10, 1));
    connect(&slow, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        // Bytes already buffered but not yet read count as received.
        samples.emplace_back(now, body.received() + reply->bytesAvailable());
        // Keeps the front at the newest sample that is at or before the window start. Example with
        // a 10000 ms window and samples every 1000 ms: at 11000 the sample at 0 goes, and the one
        // at 1000 stays as the front.
        while (samples.size() > 1 && samples[1].first <= now - m_slowWindow.count())
            samples.pop_front();
        // No verdict is made until a full window has passed: before that the front sample at 0
        // lies after the window start.
        if (samples.front().first <= now - m_slowWindow.count()
            && samples.back().second - samples.front().second < m_slowBytes)
            giveUp(tr("Der Server hat in %1 Sekunden weniger als %2 Bytes gesendet.")
                       .arg(seconds(m_slowWindow))
                       .arg(m_slowBytes));
    });
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(m_timeLimit);
    connect(&total, &QTimer::timeout, &loop,
            [&] { giveUp(tr("Der Download hat länger als %1 Sekunden gedauert.").arg(seconds(m_timeLimit))); });

    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished would never emit finished to quit the loop, so the loop
    // runs only while the reply is still open.
    if (!reply->isFinished()) {
        stall.start();
        slow.start();
        total.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    ListDownload result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The given-up reason comes first because abort leaves a cancellation error whose text would
    // hide it. A status is judged before the network error, and the body only when everything else
    // passed.
    if (givenUp) {
        result.errorText = *givenUp;
    } else if (status.isValid() && !isSuccess(status)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.errorText = tr("Der Server antwortete mit dem Status %1.")
                               .arg(reason.isEmpty() ? status.toString() : status.toString() + u' ' + reason);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
    } else if (!status.isValid()) {
        // No status and no error means the address gave no HTTP answer.
        result.errorText = tr("%1 ist keine HTTP-Adresse.").arg(url.toDisplayString());
    } else if (!body.finish()) {
        result.errorText = body.error();
    } else {
        result = body.result();
    }
    return result;
}
