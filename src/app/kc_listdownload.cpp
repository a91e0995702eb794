/*
 * Fetches the can list over HTTP in one blocking call: listDownloadUrl picks the configured
 * address or a built-in one, and ListDownloader::get sends the request, waits in a local event
 * loop until the reply ends or goes silent too long, and returns either the decoded body or an
 * error text.
 */
#include "kc_listdownload.h"

#include "kc_hosts.h"
#include "kc_httpbody.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

QUrl listDownloadUrl(const QString &configured)
{
    const QString address = configured.trimmed();
    // A blank or all-space setting falls back to the built-in host and path.
    if (!address.isEmpty())
        return QUrl(address);
    return QUrl(u"http://"_s + kDownloadHost + kDownloadPath);
}

ListDownloader::ListDownloader(QObject *parent) : QObject(parent)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed, so a 3xx answer is reported as a status outside 200 to 299.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ListDownload ListDownloader::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(m_stallLimit);
    bool stalled = false;
    // Each sign of progress restarts the timer, so m_stallLimit bounds the silence between data,
    // not the whole download.
    const auto progress = [&stall] { stall.start(); };
    connect(reply.get(), &QNetworkReply::metaDataChanged, &stall, progress);
    connect(reply.get(), &QNetworkReply::readyRead, &stall, progress);
    connect(reply.get(), &QNetworkReply::downloadProgress, &stall, progress);
    connect(&stall, &QTimer::timeout, reply.get(), [&] {
        stalled = true;
        reply->abort();
    });
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has finished already may never signal finished again, so waiting on it would
    // never end.
    if (!reply->isFinished()) {
        stall.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    ListDownload result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool success = status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
    // The stall check comes first because the abort also sets an error; the last branch covers a
    // reply with neither an HTTP status nor an error, as for a non-HTTP address.
    if (stalled) {
        result.errorText = tr("Der Server hat %1 Sekunden lang nichts gesendet.")
                               .arg(double(m_stallLimit.count()) / 1000.0);
    } else if (status.isValid() && !success) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.errorText = tr("Der Server antwortete mit dem Status %1.")
                               .arg(reason.isEmpty() ? status.toString() : status.toString() + u' ' + reason);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
    } else if (!success) {
        result.errorText = tr("%1 ist keine HTTP-Adresse.").arg(url.toDisplayString());
    } else {
        result.ok = true;
        result.text = decodeHttpBody(reply->readAll(), reply->rawHeader("Content-Type"));
    }
    return result;
}
