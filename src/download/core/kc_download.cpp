/*
 * Downloads a list over HTTP with limits on size and time. fetch hands the client a request with
 * three callbacks. The head callback rejects statuses outside the 200s and lets BodyReader vet the
 * head. The body callback passes each piece through the content decoder and then the text decoder.
 * The progress callback records bytes and time for a watch that DownloadClock wakes up. Any limit
 * that trips calls giveUp, which keeps the first reason and stops the client. After the client
 * returns, one message is chosen in a fixed order of precedence. Otherwise the decoded lines
 * become the result.
 */
#include "kc_download.h"

#include "kc_downloadbody.h"
#include "kc_downloaddecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString seconds(std::chrono::milliseconds duration)
{
    // Whole seconds print without decimals: 30000 ms gives "30", while 1500 ms gives "1,5".
    return QLocale(QLocale::German).toString(double(duration.count()) / 1000.0);
}

QString incomplete()
{
    return QCoreApplication::translate("ListDownloader",
                                       "Antwort unvollständig: Die Antwort des Servers bricht vor ihrem Ende ab.");
}

QString statusText(int status, const QByteArray &reason)
{
    // Example: 404 with the reason "Not Found" gives "404 Not Found"; with an empty reason it
    // gives "404".
    return reason.isEmpty() ? QString::number(status) : QString::number(status) + u' ' + QString::fromLatin1(reason);
}

// The lengths an answer names in all its Content-Length fields, each of
// which may list several.
QList<QByteArray> namedLengths(const HttpAnswerHead &head)
{
    QList<QByteArray> lengths;
    for (const auto &[name, value] : head.fields) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Each listed length is trimmed and kept once. "100, 100" thus names one length, while
        // "100" and "120" name two.
        for (const QByteArray &length : value.split(',')) {
            if (!lengths.contains(length.trimmed()))
                lengths.append(length.trimmed());
        }
    }
    return lengths;
}

// Reads the body of a successful answer as it arrives: undoes its coding,
// decodes its text into lines, and checks its size.
class BodyReader
{
public:
    explicit BodyReader(qint64 sizeLimit) : m_sizeLimit(sizeLimit) {}

    // At the end of the answer's head; false (with the reason in error())
    // when its body cannot be accepted.
    bool start(const HttpAnswerHead &head)
    {
        // No range was asked: an answer that is part of the file is of no
        // use, however whole its framing.
        if (head.status == 206)
            return fail(QCoreApplication::translate("ListDownloader",
                                                    "Antwort unvollständig: Der Server hat nur einen Teil der Datei "
                                                    "gesendet (Status %1).")
                            .arg(statusText(head.status, head.reason)));
        // Which of two lengths framed the body cannot be told: a shorter
        // list would be taken for the whole.
        const QList<QByteArray> lengths = namedLengths(head);
        if (lengths.size() > 1)
            return fail(QCoreApplication::translate("ListDownloader",
                                                    "Antwort unvollständig: Die Antwort des Servers nennt "
                                                    "verschiedene Längen (%1).")
                            .arg(QString::fromLatin1(lengths.join(", "))));
        // Only one distinct length remains at this point. A value that does not parse reads as 0,
        // so it passes this early check; the running byte count still applies.
        const QByteArray length = head.field("Content-Length");
        if (!length.isNull() && length.trimmed().toLongLong() > m_sizeLimit)
            return fail(tooLarge());
        const QByteArray coding = head.field("Content-Encoding");
        m_content = std::make_unique<ContentDecoder>(coding);
        if (!m_content->isValid())
            return fail(QCoreApplication::translate("ListDownloader",
                                                    "Die Antwort des Servers ist mit \"%1\" kodiert, das nicht "
                                                    "gelesen werden kann.")
                            .arg(QString::fromLatin1(coding)));
        // The text decoder is chosen from the Content-Type field; the lines it gathers are taken
        // in finish.
        m_text = std::make_unique<HttpBodyDecoder>(head.field("Content-Type"));
        return true;
    }

    // The next piece of the body.
    bool add(QByteArrayView piece)
    {
        // Once a reason is recorded, or before start has set up the decoders, every further piece
        // is refused.
        if (!m_error.isEmpty() || !m_content)
            return false;
        // Raw bytes are counted here, and decoded bytes in addText, both against the same limit.
        // So with a 10 MB limit, a 1 MB gzip body that expands to 20 MB is stopped once 10 MB have
        // been decoded.
        m_received += piece.size();
        if (m_received > m_sizeLimit)
            return fail(tooLarge());
        // When addText refused the piece, its size message is kept; otherwise the failure is the
        // decoder's, which means the compressed data is damaged.
        if (!m_content->decode(piece, [this](QByteArrayView decoded) { return addText(decoded, false); }))
            return fail(m_error.isEmpty() ? QCoreApplication::translate("ListDownloader",
                                                                        "Die komprimierte Antwort des Servers "
                                                                        "ist fehlerhaft.")
                                          : m_error);
        return true;
    }

    // After the answer has arrived whole, as its framing says.
    bool finish()
    {
        if (!m_error.isEmpty() || !m_content)
            return false;
        // The framing said the answer was whole, but a compressed stream that stops before its end
        // means the list was still cut off.
        if (!m_content->complete())
            return fail(incomplete());
        // The empty last call flushes whatever the text decoder still holds.
        addText({}, true);
        m_hasText = m_text->hasText();
        m_lines = m_text->take();
        // A NUL would end the text there, and what came before would pass for
        // the whole file.
        if (m_lines.nulLine > 0)
            return fail(QCoreApplication::translate("ListDownloader",
                                                    "Die Antwort des Servers enthält in Zeile %1 ein NUL-Zeichen; "
                                                    "sie ist keine Textdatei.")
                            .arg(m_lines.nulLine));
        return true;
    }

    const QString &error() const { return m_error; }

    ListDownload result()
    {
        ListDownload download;
        download.ok = true;
        download.hasText = m_hasText;
        download.lines = m_lines.lines.toUtf16();
        return download;
    }

private:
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

    const qint64 m_sizeLimit;
    std::unique_ptr<ContentDecoder> m_content;
    std::unique_ptr<HttpBodyDecoder> m_text;
    LoadedText m_lines;
    bool m_hasText = false;
    qint64 m_received = 0;
    qint64 m_decoded = 0;
    QString m_error;
};

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

}  // namespace

ListDownloader::ListDownloader(QObject *parent) : QObject(parent) {}

// Turns how the client ended into a German message. Complete, Stopped and Other have no text of
// their own and fall through to the generic one with the client's detail.
QString ListDownloader::failureText(HttpEnd end, const QUrl &url) const
{
    switch (end) {
    case HttpEnd::NotHttp:
        return tr("Adresse ungültig: %1 ist keine HTTP-Adresse.").arg(url.toDisplayString());
    case HttpEnd::UnknownHost:
        return tr("Server nicht erreichbar: Der Rechner %1 ist nicht bekannt.").arg(url.host());
    case HttpEnd::NoConnection:
        return tr("Server nicht erreichbar: Zu %1 kann keine Verbindung hergestellt werden.").arg(url.authority());
    case HttpEnd::TimedOut:
        return tr("Zeitüberschreitung: %1").arg(m_client.failureDetail());
    case HttpEnd::HeadTooLong:
        return tr("Kopfzeilen zu lang: Der Kopf der Antwort des Servers ist länger als %1.")
            .arg(QLocale(QLocale::German).formattedDataSize(HttpClient::kMaxHeadBytes, 0));
    case HttpEnd::NoAnswer:
        return tr("Der Server hat die Verbindung ohne Antwort beendet.");
    case HttpEnd::NoHttpAnswer:
        return tr("Der Server hat keine HTTP-Antwort gesendet.");
    case HttpEnd::Incomplete:
        return incomplete();
    case HttpEnd::ConnectionBroken:
        return tr("Antwort unvollständig: Die Verbindung zum Server ist abgebrochen.");
    case HttpEnd::SecureConnection:
        return tr("Die sichere Verbindung zu %1 ist fehlgeschlagen: %2").arg(url.host(), m_client.failureDetail());
    case HttpEnd::Complete:
    case HttpEnd::Stopped:
    case HttpEnd::Other:
        break;
    }
    return tr("Der Download ist fehlgeschlagen (%1).").arg(m_client.failureDetail());
}

DownloadClock::DownloadClock(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DownloadClock::due);
}

std::chrono::milliseconds DownloadClock::now() const
{
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

void DownloadClock::wakeAt(std::chrono::milliseconds at)
{
    // at is measured on the elapsed clock started in the constructor. A time already past starts
    // the single-shot timer at zero, so due is emitted on the next pass of the event loop.
    m_timer.start(std::max(at - now(), std::chrono::milliseconds(0)));
}

void DownloadClock::stopWaking()
{
    m_timer.stop();
}

ListDownload ListDownloader::get(const QString &address)
{
    const QUrl url(address);
    // An address without a host, such as "liste.txt", is refused without sending a request.
    if (url.isValid() && !url.host().isEmpty())
        return get(url);
    ListDownload result;
    result.address = address;
    result.errorText = tr("Adresse ungültig: %1").arg(address);
    return result;
}

ListDownload ListDownloader::get(const QUrl &url)
{
    ListDownload result = fetch(url);
    // The address is filled in only on failure, for the error message.
    if (!result.ok)
        result.address = url.isValid() ? url.toDisplayString() : url.toString();
    return result;
}

ListDownload ListDownloader::fetch(const QUrl &url)
{
    BodyReader body(m_sizeLimit);
    int status = 0;
    QByteArray reason;
    std::optional<QString> givenUp;
    // Only the first reason is kept, since stopping the client can cause later callbacks to fail
    // with reasons of their own.
    const auto giveUp = [&](const QString &why) {
        if (!givenUp)
            givenUp = why;
        m_client.stop();
    };

    // Every limit is checked whenever one may have come due, and at least ten
    // times per slow window, which is how finely that window is sampled.
    using std::chrono::milliseconds;
    DownloadClock &clock = *m_clock;
    const milliseconds start = clock.now();
    milliseconds lastHeard = start;
    qint64 received = 0;
    std::deque<std::pair<milliseconds, qint64>> samples{{start, 0}};  // time, bytes received by then
    // With a 60-second slow window, the transfer rate is sampled every 6 seconds; the sampling
    // interval is never below 1 ms.
    const milliseconds sampleEvery = std::max(m_slowWindow / 10, milliseconds(1));
    const auto watch = [&] {
        const milliseconds now = clock.now();
        // The stall check comes first: when several limits have passed, its reason is the one
        // reported.
        if (now - lastHeard >= m_stallLimit) {
            giveUp(
                tr("Zeitüberschreitung: Der Server hat %1 Sekunden lang nichts gesendet.").arg(seconds(m_stallLimit)));
            return;
        }
        if (now - start >= m_timeLimit) {
            giveUp(
                tr("Zeitüberschreitung: Der Download hat länger als %1 Sekunden gedauert.").arg(seconds(m_timeLimit)));
            return;
        }
        // A server that keeps sending a little, too little to ever finish.
        samples.emplace_back(now, received);
        // Samples are dropped while the second one is already a whole window old, so the front is
        // the newest sample from at least a window ago. Example with a 60 s window and samples at
        // 0, 6, …, 66: at 66 the sample at 0 goes, and the bytes received since 6 are compared.
        while (samples.size() > 1 && samples[1].first <= now - m_slowWindow)
            samples.pop_front();
        // Nothing is judged slow until a full window has passed since the start.
        if (samples.front().first <= now - m_slowWindow && received - samples.front().second < m_slowBytes) {
            giveUp(tr("Zeitüberschreitung: Der Server hat in %1 Sekunden weniger als %2 Bytes gesendet.")
                       .arg(seconds(m_slowWindow))
                       .arg(m_slowBytes));
            return;
        }
        // The next wake-up is whichever comes first: the stall deadline, the overall deadline or
        // the next sample.
        clock.wakeAt(std::min({lastHeard + m_stallLimit, start + m_timeLimit, now + sampleEvery}));
    };
    // This local object is the connection's context: the connection ends when the function
    // returns, so a later due signal cannot call a lambda whose captured variables are gone.
    const QObject watching;
    connect(&clock, &DownloadClock::due, &watching, watch);
    // The guard stops the timer on every return path.
    const auto stopWatching = qScopeGuard([&clock] { clock.stopWaking(); });

    HttpClient::Request request;
    request.url = url;
    // Named here, the compressed body is left to us: only so is a compressed
    // body that was cut off noticed.
    request.fields = {"Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)",
                      "Accept-Encoding: gzip, deflate"};
    request.head = [&](const HttpAnswerHead &head) {
        // Status and reason are recorded before the check, so an unsuccessful status can still be
        // reported. The false return declines that answer's body.
        status = head.status;
        reason = head.reason;
        // The body of any other answer is of no use.
        if (!isSuccess(status))
            return false;
        if (!body.start(head)) {
            giveUp(body.error());
            return false;
        }
        return true;
    };
    request.body = [&](QByteArrayView piece) {
        if (!body.add(piece)) {
            giveUp(body.error());
            return false;
        }
        return true;
    };
    request.progress = [&](qint64 bytes) {
        // The client reports its running total, so received is assigned rather than added; any
        // progress counts as hearing from the server.
        received = bytes;
        lastHeard = clock.now();
    };

    clock.wakeAt(start + std::min({m_stallLimit, m_timeLimit, sampleEvery}));
    // The watch runs from the clock's signal while this call waits; giveUp's stop is what makes it
    // return early.
    const HttpEnd end = m_client.get(request);

    ListDownload result;
    // A reason from giveUp comes first, because stopping the client leaves an end that only says
    // the transfer stopped. A status outside the 200s is next, then a transfer that did not
    // complete, and last a body that fails its final checks.
    if (givenUp) {
        result.errorText = *givenUp;
    } else if (status != 0 && !isSuccess(status)) {
        result.errorText = tr("Der Server antwortete mit dem Status %1.").arg(statusText(status, reason));
    } else if (end != HttpEnd::Complete) {
        result.errorText = failureText(end, url);
    } else if (!body.finish()) {
        result.errorText = body.error();
    } else {
        result = body.result();
    }
    return result;
}
