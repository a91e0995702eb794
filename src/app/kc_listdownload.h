#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

// The address the list is fetched from: the configured one when it is not
// empty (settings key "URL" in section "Download", or the converter's --url),
// else the list provider's built-in address.
QUrl listDownloadUrl(const QString &configured = {});

// The outcome of one download: the decoded text on success, else a German
// description of what went wrong.
struct ListDownload
{
    bool ok = false;
    QString text;
    QString errorText;
};

// The HTTP client of the list download. Every request is the same plain
// HTTP/1.1 GET, straight to the server (never through a proxy, not even the
// system's), without following redirects; cookies a server sets are kept in
// memory for the client's life (the manager's default cookie jar) and sent
// with later requests.
class ListDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};

    explicit ListDownloader(QObject *parent = nullptr);

    // Fetches the address and waits for the whole answer. Only a status in
    // the 200s is a success; its body is decoded by decodeHttpBody. While it
    // waits, timers and repaints run but user input waits for the end.
    // When nothing arrives for stallLimit(), the request is given up.
    ListDownload get(const QUrl &url);

    std::chrono::milliseconds stallLimit() const { return m_stallLimit; }
    void setStallLimit(std::chrono::milliseconds limit) { m_stallLimit = limit; }

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_stallLimit = kDefaultStallLimit;
};
