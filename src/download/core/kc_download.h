#pragma once

#include "kc_httpclient.h"
#include "kl_textlines.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

// The outcome of one download: the lines of the decoded text on success,
// else a German description of what went wrong, which starts with its kind
// where the user can act on it ("Zeitüberschreitung", "Server nicht
// erreichbar", "Antwort unvollständig", "Kopfzeilen zu lang", "Adresse
// ungültig").
struct ListDownload
{
    bool ok = false;
    TextLines lines;
    bool hasText = false;  // false for an empty body, or one of a byte-order mark only
    QString errorText;
    QString address;  // the address asked, as the messages name it
};

// The time the download's limits are measured in: the steady clock. A test
// puts a clock of its own in its place (ListDownloader::setClock) that moves
// only when told, so that a case proving a limit neither waits for it nor
// fails on a slow machine.
class DownloadClock : public QObject
{
    Q_OBJECT

public:
    explicit DownloadClock(QObject *parent = nullptr);

    virtual std::chrono::milliseconds now() const;
    // Emits due() once now() has reached the time; a later call replaces an
    // earlier one.
    virtual void wakeAt(std::chrono::milliseconds at);
    virtual void stopWaking();

Q_SIGNALS:
    void due();

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

// The HTTP client of the list download. Every request is the same plain
// HTTP/1.1 GET, straight to the server (never through a proxy, not even the
// system's), without following redirects; cookies a server sets are kept in
// memory for the client's life and sent with later requests. An answer is
// taken only when its framing (its length, its last chunk, or the orderly
// end of the connection where it has neither) says that it is whole: a list
// has no end mark of its own.
class ListDownloader : public QObject
{
    Q_OBJECT

public:
    // A server that sends nothing for the stall limit, or less than the slow
    // limit's bytes in its window, is given up, as is a download that takes
    // longer than the time limit or an answer larger than the size limit.
    static constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
    static constexpr std::chrono::milliseconds kDefaultSlowWindow{30000};
    static constexpr qint64 kDefaultSlowBytes = 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{600000};
    static constexpr qint64 kDefaultSizeLimit = qint64(1) << 30;

    explicit ListDownloader(QObject *parent = nullptr);

    // Fetches the address and waits for the whole answer. Only a status in
    // the 200s is a success; its body is decoded by HttpBodyDecoder as it
    // arrives. A body that ends too early (before its length or its last
    // chunk, by a reset of the connection, or inside its compressed data), an
    // answer that says it is only part of the file (206, as no range is
    // asked) or names lengths that differ, and a text that a NUL character
    // cuts short (a copy of a file someone else holds, which would else be
    // taken as a shorter one) are failures. While it waits, timers and
    // repaints run but user input waits for the end.
    ListDownload get(const QUrl &url);
    // The same for an address as typed: one that is no URL is named as it
    // was given.
    ListDownload get(const QString &address);

    std::chrono::milliseconds stallLimit() const { return m_stallLimit; }
    void setStallLimit(std::chrono::milliseconds limit) { m_stallLimit = limit; }
    void setSlowLimit(std::chrono::milliseconds window, qint64 bytes)
    {
        m_slowWindow = window;
        m_slowBytes = bytes;
    }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    // The clock the time limits run on (not owned); null: the steady clock.
    void setClock(DownloadClock *clock) { m_clock = clock ? clock : &m_steadyClock; }

private:
    QString failureText(HttpEnd end, const QUrl &url) const;
    ListDownload fetch(const QUrl &url);

    HttpClient m_client;
    DownloadClock m_steadyClock;
    DownloadClock *m_clock = &m_steadyClock;
    std::chrono::milliseconds m_stallLimit = kDefaultStallLimit;
    std::chrono::milliseconds m_slowWindow = kDefaultSlowWindow;
    qint64 m_slowBytes = kDefaultSlowBytes;
    std::chrono::milliseconds m_timeLimit = kDefaultTimeLimit;
    qint64 m_sizeLimit = kDefaultSizeLimit;
};
