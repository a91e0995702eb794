/*
 * Checks the list download, both through the main window's download action and through
 * ListDownloader alone, against a scripted local HTTP server. It checks the request sent, which
 * answers become rows and which fail, and what the user then sees in messages, status panels and
 * cursor. init gives each slot a fresh server, temporary folder and settings file whose download
 * address points at that server; cleanup removes them along with any proxy variables.
 * answeringMessages stands in for the modal message loop, answering each box with Enter and
 * recording what it showed. onTestClock puts the server's pauses and the downloader's time limits
 * on a manual clock.
 */
#include "kc_download.h"
#include "kc_hosts.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kl_msgbx_p.h"
#include "kl_msgdlg.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using kvtest::columnTexts;
using kvtest::HttpServer;
using kvtest::ManualClock;

using Script = QList<HttpServer::Answer>;
// Lets these types serve as test data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(HttpServer::Answer)
Q_DECLARE_METATYPE(std::chrono::milliseconds)

namespace {

// Status panel 2 shows this after a download, where a file load shows the file's path.
const QString kSourceText = u"Originaldatei von "_s + kListOwnerHost;
const QString kErrorHeadline = u"Fehler beim Download."_s;
// isDownloadError looks for this text together with the headline.
const QString kErrorText = u"Beim Versuch die aktuelle Davizazavadezu von "_s + kListOwnerHost
    + u" herunterzuladen ist ein Fehler aufgetreten."_s;

// Two cans, sent in the order Pils then Alt; the window shows them sorted, Alt first.
const QList<QStringList> kDownloadedCans{{u"Pils vom Netz"_s, u"Brauerei Fern"_s, u"Weitweg"_s},
                                         {u"Alt vom Netz"_s, u"Brauerei Fern"_s, u"Weitweg"_s}};
// This date must come back in panel 1, padded the way editionPanel pads it.
const QString kDownloadedEdition = u"24.12.2026"_s;

QByteArray downloadedList()
{
    // The list as a server would send it, in ANSI like a list file.
    return kvtest::ansiFile(kvtest::listLines(kDownloadedCans, kDownloadedEdition));
}

// A list of many cans, so that an answer cut anywhere still holds a valid
// list of fewer cans: what a client that took the cut answer would show.
QByteArray longList()
{
    // Sixty cans numbered with two digits, "Dose 00" to "Dose 59", so the text "Dose 07" occurs
    // once and saysWhyAndWhere_data can find its line.
    QList<QStringList> cans;
    for (int can = 0; can < 60; ++can)
        cans.append({u"Dose %1"_s.arg(can, 2, 10, QChar(u'0')), u"Brauerei Fern"_s, u"Weitweg"_s});
    return kvtest::ansiFile(kvtest::listLines(cans, kDownloadedEdition));
}

// Answers that end before their framing says they are whole. The body itself
// cannot tell: a list has no end mark of its own.
struct CutOff
{
    // Row name for the data tables.
    const char *name;
    // The answer the server plays.
    HttpServer::Answer answer;
    QString reason;  // what the converter reports
};

QList<CutOff> cutOffAnswers()
{
    using End = HttpServer::Answer::End;
    const QByteArray list = longList();
    const QByteArray chunked = HttpServer::chunkedResponse(list, 1000);
    // Offset of the first body byte, just past the empty line that ends the header.
    const qsizetype head = chunked.indexOf("\r\n\r\n") + 4;
    const qsizetype chunk = 5 + 1000 + 2;            // "3e8\r\n", the data, "\r\n"
    const qsizetype lastChunk = chunked.size() - 5;  // "0\r\n\r\n"
    // The same list with no length, ended only by closing, and with a Content-Length.
    const QByteArray unframed = HttpServer::unframedResponse(list);
    const QByteArray framed = HttpServer::response(200, list);
    const QString incomplete = u"Antwort unvollständig: Die Antwort des Servers bricht vor ihrem Ende ab."_s;
    // Wine ends a reset connection as if in order (its recv gives 0, where
    // Windows gives WSAECONNRESET): there only the framing tells, and an
    // answer without any cannot be checked (a null reason).
    const bool resetSeen = !kvtest::runsUnderWine();
    const QString broken =
        resetSeen ? u"Antwort unvollständig: Die Verbindung zum Server ist abgebrochen."_s : incomplete;
    // Without any framing only a reset can reveal a cut. Where resets go unseen, the reason is
    // null, and the two unframed cases are skipped or left out.
    const QString brokenUnframed = resetSeen ? broken : QString();
    // A chunk takes 1007 bytes on the wire. Head plus three chunks stops just after the third
    // chunk's closing CR LF, plus 400 more stops inside the fourth chunk's data, and plus 5 stops
    // right after the fourth chunk's size line. lastChunk keeps everything but the closing zero
    // chunk.
    return {
        {"chunked, cut between chunks", HttpServer::send(chunked.first(head + 3 * chunk)), incomplete},
        {"chunked, cut inside a chunk", HttpServer::send(chunked.first(head + 3 * chunk + 400)), incomplete},
        {"chunked, cut after a chunk's size", HttpServer::send(chunked.first(head + 3 * chunk + 5)), incomplete},
        {"chunked, all data but the last chunk", HttpServer::send(chunked.first(lastChunk)), incomplete},
        {"chunked, reset before the last chunk", HttpServer::send(chunked.first(lastChunk), End::Reset), broken},
        {"no length, reset after the body", HttpServer::send(unframed, End::Reset), brokenUnframed},
        {"no length, reset inside the body", HttpServer::send(unframed.first(unframed.size() - 700), End::Reset),
         brokenUnframed},
        {"length, reset inside the body", HttpServer::send(framed.first(framed.size() - 700), End::Reset), broken},
    };
}

QString editionPanel(const QString &date)
{
    // Panel 1 holds exactly 30 characters: "Ausgabe 24.12.2026" has 18, so 12 spaces follow; a
    // longer text would be cut.
    return QString(u"Ausgabe "_s + date + QString(30, u' ')).left(30);
}

int overrideCursorShape()
{
    // -1 stands for no override cursor; otherwise the value of the Qt::CursorShape.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// What the user saw of the message boxes during one command.
struct Shown
{
    QStringList texts;        // all labels of each box, joined
    QList<int> cursorShapes;  // the override cursor while each box was open
    QList<bool> mainWindowVisible;
};

// Runs the command and answers every message box it opens with Enter, in
// place of the modal loop, noting what the user sees meanwhile.
template <typename Command>
Shown answeringMessages(Command &&command)
{
    Shown shown;
    // Called for each box in place of its modal loop; the returned value is taken as the box's
    // result.
    setMessageDialogRunner([&shown](TwKvMessage &box) {
        // Headline and message on two lines, so isDownloadError can look for both.
        shown.texts.append(box.Headline() + u'\n' + box.MessageText());
        shown.cursorShapes.append(overrideCursorShape());
        // The global window pointer is checked first. At startup the window is not yet shown,
        // which downloadsAtStartup expects.
        shown.mainWindowVisible.append(wKelvraCanMain && wKelvraCanMain->isVisible());
        return int(box.enterResult());
    });
    // The runner holds a reference to shown. Resetting it on every exit, by return or by
    // exception, keeps later boxes from writing into a finished frame, and lets unanswered boxes
    // fail again.
    const auto restore = qScopeGuard([] { setMessageDialogRunner({}); });
    command();
    return shown;
}

Shown download(TwKelvraCanMain &w)
{
    // The whole download, its message included, must be over when trigger returns, because the
    // callers read the results right after.
    return answeringMessages([&w] { w.acFileDownload->trigger(); });
}

bool isDownloadError(const QString &text)
{
    return text.contains(kErrorHeadline) && text.contains(kErrorText);
}

}  // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once for the run, before any window exists.
    void initTestCase() { MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail); }
    void init();
    void cleanup();

    void chooseAddress_data();
    void chooseAddress();
    void sendsTheFixedRequest();
    void neverUsesAProxy_data();
    void neverUsesAProxy();
    void loadsTheList_data();
    void loadsTheList();
    void shortcutStartsTheDownload();
    void reportsFailures_data();
    void reportsFailures();
    void waitsWithoutFreezing();
    void acceptsEmptyAnswers_data();
    void acceptsEmptyAnswers();
    void showsFormatMessageForOtherText();
    void decodesTheAnswerIntoRows_data();
    void decodesTheAnswerIntoRows();
    void replacesTheEarlierList();
    void keepsCookiesForTheRun();
    void downloadsAtStartup_data();
    void downloadsAtStartup();
    void undoesContentCoding_data();
    void undoesContentCoding();
    void rejectsBrokenBodies_data();
    void rejectsBrokenBodies();
    void refusesTooLargeAnswers_data();
    void refusesTooLargeAnswers();
    void givesUpOnSlowServers_data();
    void givesUpOnSlowServers();
    void neverTakesACutOffAnswerAsWhole_data();
    void neverTakesACutOffAnswerAsWhole();
    void saysWhyAndWhere_data();
    void saysWhyAndWhere();

private:
    // Points the main window's download at the address through the settings file.
    static void pointDownloadAt(const QUrl &url);
    // Opens a list file, so that a download has something to replace.
    void openFile(TwKelvraCanMain &w, const QStringList &lines, TextEncoding encoding = TextEncoding::Ansi);
    // The server's pauses and silences pass on a clock of the test, which
    // the download's time limits run on: they are proved without waiting.
    void onTestClock(ListDownloader &downloader)
    {
        m_server->setClock(&m_clock);
        downloader.setClock(&m_clock);
    }

    std::unique_ptr<HttpServer> m_server;
    ManualClock m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_openedFile;
};

void TestDownload::pointDownloadAt(const QUrl &url)
{
    // Writes the address into the settings file. Each caller does this before making the window
    // that downloads.
    TIniFile(settingsFilePath()).WriteString(u"Download"_s, u"URL"_s, url.toString());
}

void TestDownload::openFile(TwKelvraCanMain &w, const QStringList &lines, TextEncoding encoding)
{
    // m_openedFile keeps the path for the panel check in reportsFailures.
    m_openedFile = m_dir->filePath(u"offline.txt"_s);
    // The encoding's byte-order mark, then the lines joined with CR LF and encoded the same way.
    kvtest::writeFile(m_openedFile, encodingBom(encoding) + encodeText(lines.join(u"\r\n"_s), encoding));
    w.LoadFromFile(m_openedFile);
    // A list has three lines besides its rows, so one can gives four lines and one row.
    QCOMPARE(w.document().view().rowCount(), lines.size() - 3);
}

void TestDownload::init()
{
    // A fresh server for each slot, so scripts and recorded requests never carry over.
    m_server = std::make_unique<HttpServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Removes settings a previous run may have left, before the address is written.
    QFile::remove(settingsFilePath());
    pointDownloadAt(m_server->url(kDownloadPath.toString()));
}

void TestDownload::cleanup()
{
    QFile::remove(settingsFilePath());
    m_server.reset();
    m_dir.reset();
    // neverUsesAProxy sets one of these; unsetting them lets later slots connect directly.
    for (const char *variable : {"http_proxy", "ALL_PROXY", "all_proxy"})
        qunsetenv(variable);
}

void TestDownload::chooseAddress_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QUrl>("url");
    // Used when the setting is missing or holds only blanks; a configured address is trimmed.
    const QUrl builtIn(u"http://download.ruvs-bier.example/redirect/bier/bier.txt"_s);
    QTest::addRow("not configured") << QString() << builtIn;
    QTest::addRow("blank") << u"  "_s << builtIn;
    QTest::addRow("configured") << u" http://lists.example:8080/x.txt "_s << QUrl(u"http://lists.example:8080/x.txt"_s);
}

void TestDownload::chooseAddress()
{
    QFETCH(QString, configured);
    QFETCH(QUrl, url);
    QCOMPARE(listDownloadUrl(configured), url);
}

void TestDownload::sendsTheFixedRequest()
{
    // A single plain 200 answer, which the window must load without any message.
    m_server->setScript({HttpServer::reply(200, downloadedList())});
    TwKelvraCanMain w({});
    QVERIFY(download(w).texts.isEmpty());
    QCOMPARE(w.document().view().rowCount(), kDownloadedCans.size());

    QCOMPARE(m_server->requests().size(), 1);
    const kvtest::HttpRequest &request = m_server->requests().constFirst();
    // The path from the settings file, sent unchanged with HTTP/1.1.
    QCOMPARE(request.requestLine(), "GET /redirect/bier/bier.txt HTTP/1.1"_ba);
    QCOMPARE(request.header("Accept"), "text/html, */*"_ba);
    QCOMPARE(request.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)"_ba);
    // Host names the loopback address and the server's port.
    QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(m_server->port()));
    // Names are compared in lower case because HTTP field names ignore case. Accept-Encoding is
    // not among the refused names, since undoesContentCoding expects it.
    for (const QByteArray &name : request.headerNames()) {
        QVERIFY2(!name.toLower().startsWith("proxy"), name.constData());
        for (const char *absent : {"range", "cookie", "authorization", "content-length", "content-type"})
            QVERIFY2(name.toLower() != absent, name.constData());
    }
}

void TestDownload::neverUsesAProxy_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addRow("http_proxy") << "http_proxy"_ba;
    QTest::addRow("ALL_PROXY") << "ALL_PROXY"_ba;
    QTest::addRow("all_proxy") << "all_proxy"_ba;
}

void TestDownload::neverUsesAProxy()
{
    QFETCH(QByteArray, variable);
    // The test server plays a proxy, named where HTTP clients look for one,
    // that would hand out the list. The list is asked for at a name that
    // cannot be resolved, which only the proxy could answer.
    qputenv(variable.constData(), u"http://127.0.0.1:%1"_s.arg(m_server->port()).toLatin1());
    m_server->setScript({HttpServer::reply(200, downloadedList())});
    pointDownloadAt(QUrl(u"http://kvcan-test.invalid/redirect/bier/bier.txt"_s));
    TwKelvraCanMain w({});
    // Not on the test clock: a real stall limit of 5 s bounds the wait in case a connection hangs.
    w.HTTP->setStallLimit(std::chrono::seconds(5));

    const Shown shown = download(w);
    // No request reached the server that plays the proxy, and the failed name lookup ends in the
    // download error.
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(shown.texts.size(), 1);
    QVERIFY(isDownloadError(shown.texts.constFirst()));
}

void TestDownload::loadsTheList_data()
{
    QTest::addColumn<HttpServer::Answer>("answer");
    const QByteArray list = downloadedList();
    // A 2xx status is taken as success, with or without a content type.
    QTest::addRow("200") << HttpServer::reply(200, list, {"Content-Type: text/plain"});
    QTest::addRow("203") << HttpServer::reply(203, list);
    QTest::addRow("299") << HttpServer::reply(299, list);
    // Whole by HTTP's rules: the orderly end of the connection ends it.
    QTest::addRow("200 without length, closed") << HttpServer::send(HttpServer::unframedResponse(list));
    // chunkedResponse splits the body into chunks of the given size.
    QTest::addRow("200 chunked") << HttpServer::send(HttpServer::chunkedResponse(list, 100));
    QTest::addRow("200 chunked, trickling in")
        << HttpServer::trickle(HttpServer::chunkedResponse(list, 7), 15, std::chrono::milliseconds(100));
    // Slower in total than the stall limit, but never silent for as long.
    QTest::addRow("200, trickling in") << HttpServer::trickle(HttpServer::response(200, list), 15,
                                                              std::chrono::milliseconds(100));
}

void TestDownload::loadsTheList()
{
    QFETCH(HttpServer::Answer, answer);
    m_server->setScript({answer});
    TwKelvraCanMain w({});
    // The trickling answers' pauses then pass on the manual clock, so the 800 ms limit is tested
    // without real waiting.
    onTestClock(*w.HTTP);
    w.HTTP->setStallLimit(std::chrono::milliseconds(800));
    // The encoding of the last file read stays for the plain-text save.
    openFile(w, kvtest::listLines({{u"Offline"_s}}, u"01.01.2020"_s), TextEncoding::Utf8);

    const Shown shown = download(w);
    QCOMPARE(shown.texts, QStringList());
    // Sorted by caption: Alt vom Netz before Pils vom Netz, although the server sent Pils first.
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Alt vom Netz"_s, u"Pils vom Netz"_s}));
    QCOMPARE(columnTexts(w, 1), (QStringList{u"Brauerei Fern"_s, u"Brauerei Fern"_s}));
    // The downloaded lines replace the file's lines, so Save writes the list now shown.
    QCOMPARE(w.LoadedStrings().lines, kvtest::listLines(kDownloadedCans, kDownloadedEdition));
    QCOMPARE(w.LoadedStrings().encoding, TextEncoding::Utf8);
    // "Bereit" in panel 0, the downloaded edition in panel 1 and the source host in panel 2, where
    // the file path used to be.
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit"_s);
    QCOMPARE(kvtest::panelText(w, 1), editionPanel(kDownloadedEdition));
    QCOMPARE(kvtest::panelText(w, 2), kSourceText);
    // The busy cursor is gone once the download returns.
    QCOMPARE(overrideCursorShape(), -1);
}

void TestDownload::shortcutStartsTheDownload()
{
    m_server->setScript({HttpServer::reply(200, downloadedList())});
    TwKelvraCanMain w({});
    // The action's text names the list owner's host.
    QCOMPARE(w.acFileDownload->text(), u"&Download von "_s + kListOwnerHost);
    w.show();
    // The window must be active for Ctrl+D to reach the action's shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(w.document().view().rowCount(), kDownloadedCans.size());
}

void TestDownload::reportsFailures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("requests");  // -1: the client may retry

    const QByteArray list = downloadedList();
    // Relative, so a client that followed it would get the list from the same server.
    const QByteArray elsewhere = "Location: /redirect/bier/anders.txt";
    // Redirects are not followed: there is one request, although the second scripted answer would
    // have delivered the list.
    QTest::addRow("302 with Location") << Script{HttpServer::reply(302, {}, {elsewhere}), HttpServer::reply(200, list)}
                                       << false << 1;
    // Even with a list in its body, a 301 is no success.
    QTest::addRow("301 with Location") << Script{HttpServer::reply(301, list, {elsewhere})} << false << 1;
    // 304, 404 and 500 all fail, whatever their body.
    QTest::addRow("304") << Script{HttpServer::reply(304)} << false << 1;
    QTest::addRow("404") << Script{HttpServer::reply(404, "<html>nicht da</html>")} << false << 1;
    QTest::addRow("500") << Script{HttpServer::reply(500, list)} << false << 1;
    // After a dropped or garbled connection the client may ask again, so the request count is not
    // checked.
    QTest::addRow("dropped connection") << Script{HttpServer::closeWithoutAnswer()} << false << -1;
    const QByteArray whole = HttpServer::response(200, list);
    QTest::addRow("connection broken inside the body")
        << Script{HttpServer::send(whole.first(whole.size() - 100))} << false << -1;
    QTest::addRow("no HTTP answer") << Script{HttpServer::send("Willkommen\r\n\r\n")} << false << -1;
    // Silence and a stop inside the body end on the stall limit; tiny pieces end on the slow limit
    // set in reportsFailures.
    QTest::addRow("server never answers") << Script{HttpServer::neverAnswer()} << false << 1;
    QTest::addRow("server stops inside the body")
        << Script{HttpServer::send(whole.first(whole.size() - 100), HttpServer::Answer::End::Stall)} << false << 1;
    QTest::addRow("server sends too slowly")
        << Script{HttpServer::trickle(whole, int(whole.size() / 25), std::chrono::milliseconds(100))} << false << 1;
    // Only cut answers that can be told apart from whole ones are added; a null reason marks one
    // that cannot.
    for (const CutOff &cut : cutOffAnswers()) {
        if (!cut.reason.isNull())
            QTest::addRow("%s", cut.name) << Script{cut.answer} << false << -1;
    }
    // No script. reportsFailures points the address at a closed port, so no request arrives.
    QTest::addRow("connection refused") << Script{} << true << 0;
}

void TestDownload::reportsFailures()
{
    QFETCH(Script, script);
    QFETCH(bool, refused);
    QFETCH(int, requests);
    m_server->setScript(script);
    if (refused)
        pointDownloadAt(QUrl(u"http://127.0.0.1:%1/redirect/bier/bier.txt"_s.arg(kvtest::closedPort())));
    TwKelvraCanMain w({});
    onTestClock(*w.HTTP);
    // Stall limit 300 ms, and a slow limit of fewer than 1024 bytes within 800 ms, both on the
    // manual clock. Pieces of about 25 bytes every 100 ms bring about 200 bytes in that window and
    // fail.
    w.HTTP->setStallLimit(std::chrono::milliseconds(300));
    w.HTTP->setSlowLimit(std::chrono::milliseconds(800), 1024);
    const QStringList offline = kvtest::listLines({{u"Offline"_s}}, u"01.01.2020"_s);
    // A list file opened first, which the failed download must leave in place.
    openFile(w, offline);

    const Shown shown = download(w);
    // Exactly one message per failure; no second box follows.
    QCOMPARE(shown.texts.size(), 1);
    QVERIFY2(isDownloadError(shown.texts.constFirst()), qPrintable(shown.texts.constFirst()));
    // The message shows while the busy cursor is still on; afterwards it is gone.
    QCOMPARE(shown.cursorShapes, QList<int>{int(Qt::WaitCursor)});
    QCOMPARE(overrideCursorShape(), -1);
    // The list read before stays, and Save still has it to write.
    QCOMPARE(kvtest::columnTexts(w, ColCaption), QStringList{u"Offline"_s});
    QCOMPARE(w.LoadedStrings().lines, offline);
    QCOMPARE(kvtest::panelText(w, 0), u"Download fehlerhaft."_s);
    QCOMPARE(kvtest::panelText(w, 1), editionPanel(u"01.01.2020"_s));
    // Panel 2 keeps the opened file's path in native separators, not the download source.
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(m_openedFile));
    // A count of -1 means the count is not fixed.
    if (requests >= 0)
        QCOMPARE(m_server->requests().size(), requests);
}

// Counts the paint events the main window receives while a download runs.
class PaintCounter : public QObject
{
public:
    PaintCounter(TwKelvraCanMain &w, std::function<void()> firstPaint) : m_w(w), m_firstPaint(std::move(firstPaint))
    {
        // From here on, events of the window pass through eventFilter.
        w.installEventFilter(this);
    }
    int painted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts a paint only while panel 0 shows the download text, so paints before and after
        // the download are ignored. The callback runs on the first such paint only.
        if (event->type() == QEvent::Paint && kvtest::panelText(m_w, 0) == u"Download ..."_s && ++painted == 1)
            m_firstPaint();
        // Never swallows the event, so the window still paints.
        return false;
    }

private:
    TwKelvraCanMain &m_w;
    std::function<void()> m_firstPaint;
};

void TestDownload::waitsWithoutFreezing()
{
    // The server never answers, so only the stall limit ends the download.
    m_server->setScript({HttpServer::neverAnswer()});
    TwKelvraCanMain w({});
    // Only the downloader runs on the manual clock; the server sends nothing and needs no clock.
    w.HTTP->setClock(&m_clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Once the window has been painted during the download, the server has
    // been silent for the stall limit; were it never painted, an hour.
    const PaintCounter paints(w, [&] { m_clock.advance(w.HTTP->stallLimit()); });
    // A real 30 s fallback. If no paint comes, the clock jumps an hour, the download ends and
    // painted stays 0, which fails the check instead of hanging.
    QTimer::singleShot(std::chrono::seconds(30), &w, [&] { m_clock.advance(std::chrono::hours(1)); });
    QString panelWhileWaiting;
    int cursorWhileWaiting = -1;
    // A timer firing in the middle shows that the program keeps running, and
    // the window it asks to repaint is painted while the download waits.
    QTimer::singleShot(0, &w, [&] {
        panelWhileWaiting = kvtest::panelText(w, 0);
        cursorWhileWaiting = overrideCursorShape();
        w.update();
    });
    const Shown shown = download(w);
    QCOMPARE(panelWhileWaiting, u"Download ..."_s);
    QCOMPARE(cursorWhileWaiting, int(Qt::WaitCursor));
    // Exactly one paint while waiting, because the clock advance it triggers ends the download.
    QCOMPARE(paints.painted, 1);
    QCOMPARE(shown.texts.size(), 1);
    QCOMPARE(kvtest::panelText(w, 0), u"Download fehlerhaft."_s);
}

void TestDownload::acceptsEmptyAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    // 204 has no body; the other rows have an empty body, one with only a UTF-8 byte-order mark,
    // and one ended by closing.
    QTest::addRow("204") << HttpServer::response(204);
    QTest::addRow("200, empty body") << HttpServer::response(200, {}, {"Content-Type: text/plain"});
    QTest::addRow("200, body of a byte-order mark only")
        << HttpServer::response(200, "\xEF\xBB\xBF", {"Content-Type: text/plain; charset=utf-8"});
    QTest::addRow("200 without length, closed") << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"_ba;
}

void TestDownload::acceptsEmptyAnswers()
{
    QFETCH(QByteArray, answer);
    m_server->setScript({HttpServer::send(answer)});
    TwKelvraCanMain w({});
    openFile(w, kvtest::listLines({{u"Offline"_s}}, u"01.01.2020"_s));

    // An empty answer is a valid empty list: no message and no rows.
    QCOMPARE(download(w).texts, QStringList());
    QCOMPARE(w.document().view().rowCount(), 0);
    QCOMPARE(w.LoadedStrings().lines, QStringList());
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit"_s);
    // The edition panel keeps the earlier edition, since an empty list names none.
    QCOMPARE(kvtest::panelText(w, 1), editionPanel(u"01.01.2020"_s));
    QCOMPARE(kvtest::panelText(w, 2), kSourceText);
}

void TestDownload::showsFormatMessageForOtherText()
{
    // Plain text that is no list, with one non-ASCII byte read under the default encoding.
    m_server->setScript({HttpServer::reply(200, "Wartungsarbeiten\r\nBitte sp\xE4ter\r\n")});
    TwKelvraCanMain w({});

    const Shown shown = download(w);
    QCOMPARE(shown.texts.size(), 1);
    // The format message, not the download error, because the transfer itself succeeded.
    QVERIFY2(shown.texts.constFirst().contains(u"Falsches Dateiformat."_s), qPrintable(shown.texts.constFirst()));
    QCOMPARE(w.document().view().rowCount(), 0);
    // The lines are kept anyway, decoded as Windows-1252.
    QCOMPARE(w.LoadedStrings().lines, (QStringList{u"Wartungsarbeiten"_s, u"Bitte später"_s}));
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit"_s);
    QCOMPARE(kvtest::panelText(w, 2), kSourceText);
    QCOMPARE(overrideCursorShape(), -1);
}

void TestDownload::decodesTheAnswerIntoRows_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("caption");

    // Without a charset, as a list file: Windows-1252, where an ordinary web
    // server names none for a text file.
    const QStringList czech = kvtest::listLines({{u"Ležák €"_s}});
    // With no charset, the body is read as Windows-1252, as a list file is.
    QTest::addRow("text/plain without charset") << "text/plain"_ba << kvtest::ansiFile(czech) << u"Ležák €"_s;
    // Lines ended by a lone CR are still split.
    QTest::addRow("no content type, CR only")
        << QByteArray() << kvtest::ansiFile(czech).replace("\r\n", "\r") << u"Ležák €"_s;
    // A UTF-8 mark wins over the Windows-1252 default even without a charset.
    QTest::addRow("text/plain without charset, utf-8 mark")
        << "text/plain"_ba
        << "\xEF\xBB\xBF" + czech.join(u"\n"_s).toUtf8() << u"Ležák €"_s;
    const QStringList euro = kvtest::listLines({{u"Bräu€"_s}});
    QTest::addRow("windows-1252") << "text/plain; charset=windows-1252"_ba << kvtest::ansiFile(euro) << u"Bräu€"_s;
    // The mark must not make the first frame line a row.
    QTest::addRow("utf-8 with byte-order mark") << "text/plain; charset=UTF-8"_ba
                                                << "\xEF\xBB\xBF" + euro.join(u"\n"_s).toUtf8() << u"Bräu€"_s;
    // A named charset is followed: ISO-8859-1 knows no euro sign.
    QTest::addRow("iso-8859-1") << "text/plain; charset=ISO-8859-1"_ba << kvtest::ansiFile(euro) << u"Bräu\u0080"_s;
}

void TestDownload::decodesTheAnswerIntoRows()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, caption);
    QList<QByteArray> headers;
    // Without a content type, no such header is sent at all.
    if (!contentType.isEmpty())
        headers.append("Content-Type: " + contentType);
    m_server->setScript({HttpServer::reply(200, body, headers)});
    TwKelvraCanMain w({});

    QCOMPARE(download(w).texts, QStringList());
    QCOMPARE(columnTexts(w, 0), QStringList{caption});
    // The first line still starts with '*', so no byte-order mark stayed in front of it.
    QCOMPARE(w.LoadedStrings().lines.line(0).front(), u'*');
    // listLines without an edition gives 01.12.2026.
    QCOMPARE(kvtest::panelText(w, 1), editionPanel(u"01.12.2026"_s));
}

void TestDownload::replacesTheEarlierList()
{
    m_server->setScript({HttpServer::reply(200, downloadedList())});
    TwKelvraCanMain w({});
    openFile(w, kvtest::listLines({{u"Offline eins"_s}, {u"Offline zwei"_s}}));

    for (int round = 0; round < 2; ++round) {
        // The old list is replaced in one step: each reset costs the views
        // and the statistics a pass over the rows.
        QSignalSpy resets(w.lvDosen->model(), &QAbstractItemModel::modelReset);
        QCOMPARE(download(w).texts, QStringList());
        QCOMPARE(columnTexts(w, 0), (QStringList{u"Alt vom Netz"_s, u"Pils vom Netz"_s}));
        QCOMPARE(kvtest::panelText(w, 2), kSourceText);
        // One reset per download: replacing the list does not first clear it in a step of its own.
        QCOMPARE(resets.size(), 1);
    }
    // The second download asks the server again rather than reusing the first answer.
    QCOMPARE(m_server->requests().size(), 2);
}

void TestDownload::keepsCookiesForTheRun()
{
    // Only the first answer sets a cookie.
    m_server->setScript({HttpServer::reply(200, downloadedList(), {"Set-Cookie: sitzung=abc123; Path=/"}),
                         HttpServer::reply(200, downloadedList())});
    {
        // The braces destroy this window before the next one is made.
        TwKelvraCanMain w({});
        download(w);
        download(w);
    }
    TwKelvraCanMain next({});
    download(next);

    const QList<kvtest::HttpRequest> &requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    QVERIFY(requests[0].header("Cookie").isNull());
    // Within one window, the second request sends the cookie back.
    QCOMPARE(requests[1].header("Cookie"), "sitzung=abc123"_ba);
    // Nothing outlives the client that received the cookie.
    QVERIFY(requests[2].header("Cookie").isNull());
}

void TestDownload::downloadsAtStartup_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("status");
    // The startup switch is matched in either case.
    QTest::addRow("/D") << u"/D"_s << 200;
    QTest::addRow("/d") << u"/d"_s << 200;
    QTest::addRow("/D, download fails") << u"/D"_s << 404;
}

void TestDownload::downloadsAtStartup()
{
    QFETCH(QString, argument);
    QFETCH(int, status);
    m_server->setScript({HttpServer::reply(status, downloadedList())});
    std::unique_ptr<TwKelvraCanMain> w;
    // The window is made inside answeringMessages, because the startup download can open a message
    // box from the constructor.
    const Shown shown = answeringMessages([&] { w = std::make_unique<TwKelvraCanMain>(QStringList{argument}); });

    QCOMPARE(m_server->requests().size(), 1);
    // After startup panel 0 reads "Bereit." with a period, either way, unlike the "Bereit" left by
    // a download from the menu.
    QCOMPARE(kvtest::panelText(*w, 0), u"Bereit."_s);
    if (status == 200) {
        QCOMPARE(shown.texts, QStringList());
        QCOMPARE(w->document().view().rowCount(), kDownloadedCans.size());
        QCOMPARE(kvtest::panelText(*w, 2), kSourceText);
    } else {
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY(isDownloadError(shown.texts.constFirst()));
        // The error box appeared before the main window was shown.
        QCOMPARE(shown.mainWindowVisible, QList<bool>{false});
        QCOMPARE(w->document().view().rowCount(), 0);
        // On failure there is no list and no source.
        QCOMPARE(kvtest::panelText(*w, 2), QString());
    }
}

void TestDownload::undoesContentCoding_data()
{
    QTest::addColumn<QByteArray>("coding");
    QTest::addColumn<QByteArray>("body");
    const QByteArray list = downloadedList();
    using kvtest::Compression;
    QTest::addRow("gzip") << "gzip"_ba << kvtest::compressed(list, Compression::Gzip);
    // x-gzip is taken as gzip.
    QTest::addRow("x-gzip") << "x-gzip"_ba << kvtest::compressed(list, Compression::Gzip);
    // deflate is accepted both wrapped in zlib and as raw deflate data.
    QTest::addRow("deflate") << "deflate"_ba << kvtest::compressed(list, Compression::Zlib);
    QTest::addRow("bare deflate") << "deflate"_ba << kvtest::compressed(list, Compression::RawDeflate);
    // Two gzip members back to back must both be read.
    QTest::addRow("two gzip members") << "gzip"_ba
                                      << kvtest::compressed(list.left(100), Compression::Gzip)
            + kvtest::compressed(list.mid(100), Compression::Gzip);
    QTest::addRow("identity") << "identity"_ba << list;
}

// The client asks for compressed answers and undoes the coding itself.
void TestDownload::undoesContentCoding()
{
    QFETCH(QByteArray, coding);
    QFETCH(QByteArray, body);
    m_server->setScript({HttpServer::reply(200, body, {"Content-Encoding: " + coding})});
    // The downloader alone, with no window.
    ListDownloader downloader;
    const ListDownload answer = downloader.get(m_server->url(kDownloadPath.toString()));
    QVERIFY2(answer.ok, qPrintable(answer.errorText));
    QCOMPARE(answer.lines, kvtest::listLines(kDownloadedCans, kDownloadedEdition));
    // The client asks for both codings it can undo.
    QCOMPARE(m_server->requests().constFirst().header("Accept-Encoding"), "gzip, deflate"_ba);
}

void TestDownload::rejectsBrokenBodies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("reason");
    // Twenty copies make the compressed body long enough that cutting it in half cuts real data.
    QByteArray list;
    for (int copy = 0; copy < 20; ++copy)
        list += downloadedList();
    using kvtest::Compression;
    const QByteArray gzip = kvtest::compressed(list, Compression::Gzip);
    const QByteArray zlib = kvtest::compressed(list, Compression::Zlib);
    const QString incomplete = u"Antwort unvollständig: Die Antwort des Servers bricht vor ihrem Ende ab."_s;
    const QString broken = u"Die komprimierte Antwort des Servers ist fehlerhaft."_s;
    // The Content-Length matches the cut body, so the HTTP framing is whole; only the gzip stream
    // shows that its end is missing.
    QTest::addRow("gzip cut, its length exact")
        << HttpServer::response(200, gzip.left(gzip.size() / 2), {"Content-Encoding: gzip"}) << incomplete;
    QTest::addRow("gzip cut, connection closed")
        << "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" + gzip.left(gzip.size() / 2)
        << incomplete;
    // A gzip member ends with an 8-byte trailer of CRC-32 and length. Without it the data may
    // inflate fully, yet the stream is unfinished.
    QTest::addRow("gzip without its trailer")
        << HttpServer::response(200, gzip.chopped(8), {"Content-Encoding: gzip"}) << incomplete;
    QTest::addRow("deflate cut") << HttpServer::response(200, zlib.chopped(10), {"Content-Encoding: deflate"})
                                 << incomplete;
    QByteArray damaged = gzip;
    // Flips bits in two bytes past the gzip header, inside the compressed data.
    damaged[20] = char(damaged[20] ^ 0x55);
    damaged[21] = char(damaged[21] ^ 0x55);
    QTest::addRow("gzip damaged") << HttpServer::response(200, damaged, {"Content-Encoding: gzip"}) << broken;
    // Bytes after the end of the deflate stream make the body unreadable, not merely longer.
    QTest::addRow("bytes after the deflate data")
        << HttpServer::response(200, zlib + "mehr", {"Content-Encoding: deflate"}) << broken;
    // br is not among the codings the client asks for, so the message names it.
    QTest::addRow("coding the client did not ask for")
        << HttpServer::response(200, list, {"Content-Encoding: br"})
        << u"Die Antwort des Servers ist mit \"br\" kodiert, das nicht gelesen werden kann."_s;
}

// A body that ends too early, or cannot be read, is a failed download: no
// part of it becomes a list.
void TestDownload::rejectsBrokenBodies()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, reason);
    m_server->setScript({HttpServer::send(answer)});
    ListDownloader downloader;
    const ListDownload failed = downloader.get(m_server->url(kDownloadPath.toString()));
    // No part of the body survives a failure.
    QVERIFY(!failed.ok);
    QCOMPARE(failed.lines, QStringList());
    QCOMPARE(failed.errorText, reason);

    // The window shows the download error for the same answer and keeps the list opened before.
    TwKelvraCanMain w({});
    openFile(w, kvtest::listLines({{u"Offline"_s}}, u"01.01.2020"_s));
    const Shown shown = download(w);
    QCOMPARE(shown.texts.size(), 1);
    QVERIFY(isDownloadError(shown.texts.constFirst()));
    QCOMPARE(kvtest::columnTexts(w, ColCaption), QStringList{u"Offline"_s});
    QCOMPARE(kvtest::panelText(w, 0), u"Download fehlerhaft."_s);
}

void TestDownload::refusesTooLargeAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    const QByteArray list = downloadedList();
    QByteArray large = list;
    // Adds "*" lines until the body is over 4096 bytes.
    while (large.size() <= 4096)
        large += "*\r\n";
    // Pads to exactly 4096 bytes: the list, then 4096 minus its size minus 2 spaces, then CR LF.
    const QByteArray exact = list + QByteArray(4096 - list.size() - 2, ' ') + "\r\n";
    QTest::addRow("exactly the limit") << HttpServer::response(200, exact) << true;
    QTest::addRow("length above the limit") << HttpServer::response(200, large) << false;
    // The limit must also hold while reading, with no length given up front and with chunks.
    QTest::addRow("no length, more than the limit") << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + large << false;
    QTest::addRow("chunked, more than the limit")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
            + QByteArray::number(large.size(), 16) + "\r\n" + large + "\r\n0\r\n\r\n"
        << false;
    // Small on the wire but over 100000 bytes once inflated, so the limit applies to decoded
    // bytes.
    QTest::addRow("compressed, more than the limit once undone") << HttpServer::response(
        200, kvtest::compressed(list + QByteArray(100000, ' '), kvtest::Compression::Gzip), {"Content-Encoding: gzip"})
                                                                 << false;
}

void TestDownload::refusesTooLargeAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    m_server->setScript({HttpServer::send(answer)});
    ListDownloader downloader;
    // 4096 bytes, which the message reports as 4 KiB.
    downloader.setSizeLimit(4096);
    const ListDownload answered = downloader.get(m_server->url(kDownloadPath.toString()));
    QCOMPARE(answered.ok, accepted);
    if (accepted)
        QCOMPARE(answered.lines.toStringList().mid(3, 2),
                 kvtest::listLines(kDownloadedCans, kDownloadedEdition).mid(3));
    else
        QCOMPARE(answered.errorText, u"Die Antwort des Servers ist größer als 4 KiB."_s);
}

void TestDownload::givesUpOnSlowServers_data()
{
    QTest::addColumn<HttpServer::Answer>("answer");
    QTest::addColumn<std::chrono::milliseconds>("slowWindow");
    QTest::addColumn<std::chrono::milliseconds>("timeLimit");
    QTest::addColumn<QString>("reason");
    // About 25 bytes every 100 ms, for four seconds.
    const QByteArray whole = HttpServer::response(200, downloadedList());
    const HttpServer::Answer trickle =
        HttpServer::trickle(whole, int(whole.size() / 25), std::chrono::milliseconds(100));
    // Never silent for the stall limit, but a few bytes at a time.
    QTest::addRow("less than the bytes of the window")
        << trickle << std::chrono::milliseconds{800} << std::chrono::milliseconds{60'000}
        << u"Zeitüberschreitung: Der Server hat in 0,8 Sekunden weniger als 1024 Bytes gesendet."_s;
    // Each row trips one limit and puts the others out of reach, with a 60 s window or a 600 s
    // total.
    QTest::addRow("longer than the time limit")
        << trickle << std::chrono::milliseconds{60'000} << std::chrono::milliseconds{900}
        << u"Zeitüberschreitung: Der Download hat länger als 0,9 Sekunden gedauert."_s;
    // The last 10 bytes never come, so the server falls silent past the 2 s stall limit.
    QTest::addRow("silent for the stall limit")
        << HttpServer::send(whole.first(whole.size() - 10), HttpServer::Answer::End::Stall)
        << std::chrono::milliseconds{60'000} << std::chrono::milliseconds{600'000}
        << u"Zeitüberschreitung: Der Server hat 2 Sekunden lang nichts gesendet."_s;
}

void TestDownload::givesUpOnSlowServers()
{
    QFETCH(HttpServer::Answer, answer);
    QFETCH(std::chrono::milliseconds, slowWindow);
    QFETCH(std::chrono::milliseconds, timeLimit);
    QFETCH(QString, reason);
    m_server->setScript({answer});
    ListDownloader downloader;
    onTestClock(downloader);
    // The reasons print these durations with a decimal comma, as in "0,8 Sekunden".
    downloader.setStallLimit(std::chrono::seconds(2));
    // Slow means fewer than 1024 bytes within the window.
    downloader.setSlowLimit(slowWindow, 1024);
    downloader.setTimeLimit(timeLimit);
    const ListDownload answered = downloader.get(m_server->url(kDownloadPath.toString()));
    QVERIFY(!answered.ok);
    QCOMPARE(answered.errorText, reason);
}

void TestDownload::neverTakesACutOffAnswerAsWhole_data()
{
    QTest::addColumn<HttpServer::Answer>("answer");
    QTest::addColumn<QString>("reason");
    for (const CutOff &cut : cutOffAnswers())
        QTest::addRow("%s", cut.name) << cut.answer << cut.reason;
}

// Whether a cut answer is noticed may depend on how the end of the
// connection and the last bytes meet, so each case is tried many times.
void TestDownload::neverTakesACutOffAnswerAsWhole()
{
    QFETCH(HttpServer::Answer, answer);
    QFETCH(QString, reason);
    // A null reason cannot be checked on this system.
    if (reason.isNull())
        QSKIP("Wine reports a reset connection as ended in order");
    m_server->setScript({answer});
    constexpr int kRuns = 20;
    QStringList taken;
    for (int run = 0; run < kRuns; ++run) {
        // A new downloader for each run.
        ListDownloader downloader;
        const ListDownload answered = downloader.get(m_server->url(kDownloadPath.toString()));
        if (answered.ok) {
            // A run that took the cut answer is noted with its line count for the failure text.
            taken.append(u"run %1: %2 lines"_s.arg(run).arg(answered.lines.size()));
        } else {
            // Every failed run must leave no lines and give exactly the expected reason.
            QCOMPARE(answered.lines, QStringList());
            QCOMPARE(answered.errorText, reason);
        }
    }
    QVERIFY2(taken.isEmpty(),
             qPrintable(u"taken as whole in %1 of %2 runs: "_s.arg(taken.size()).arg(kRuns) + taken.join(u", "_s)));
}

void TestDownload::saysWhyAndWhere_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("address");  // empty: the test server's
    QTest::addColumn<QString>("reason");   // how the reason starts
    QTest::addColumn<bool>("converter");   // the converter too (it cannot run on the test's clock)

    const QByteArray list = longList();
    const QByteArray whole = HttpServer::response(200, list);
    const QByteArray chunked = HttpServer::chunkedResponse(list, 1000);
    // A 200 answer with extra header fields and a correct length, closed after the body.
    const auto withHead = [&list](const QByteArray &fields) {
        return HttpServer::send("HTTP/1.1 200 OK\r\n" + fields + "Content-Length: " + QByteArray::number(list.size())
                                + "\r\nConnection: close\r\n\r\n" + list);
    };
    QByteArray manyFields;
    // Adds short fields until together they reach 1 MiB.
    for (int field = 0; manyFields.size() < (1 << 20); ++field)
        manyFields += "X-Feld-" + QByteArray::number(field) + ": wert\r\n";
    QByteArray withNul = list;
    withNul[withNul.indexOf("Dose 07")] = '\0';

    // The status is reported with its standard text.
    QTest::addRow("status and its text") << Script{HttpServer::reply(503, "Wartung")} << QString()
                                         << u"Der Server antwortete mit dem Status 503 Service Unavailable."_s << true;
    // Drops the closing zero chunk, the last five bytes.
    QTest::addRow("cut off") << Script{HttpServer::send(chunked.first(chunked.size() - 5))} << QString()
                             << u"Antwort unvollständig: "_s << true;
    // No range was asked: a part of the list is no list.
    QTest::addRow("206 Partial Content") << Script{HttpServer::reply(206, list.first(list.size() / 2))} << QString()
                                         << u"Antwort unvollständig: Der Server hat nur einen Teil der Datei "
                                            "gesendet (Status 206 Partial Content)."_s
                                         << true;
    // Two different lengths cannot both hold, so the answer counts as incomplete.
    QTest::addRow("two lengths") << Script{HttpServer::send(
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(list.size() / 2)
        + "\r\nContent-Length: " + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list)}
                                 << QString() << u"Antwort unvollständig: "_s << true;
    QTest::addRow("two lengths in one field")
        << Script{HttpServer::send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(list.size() / 2) + ", "
                                   + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list)}
        << QString() << u"Antwort unvollständig: "_s << true;
    // A copy of a file someone else holds: a NUL would cut the list short.
    QTest::addRow("NUL") << Script{HttpServer::reply(200, withNul)} << QString()
                         << u"Die Antwort des Servers enthält in Zeile 11 ein NUL-Zeichen; sie ist keine Textdatei."_s
                         << true;
    // Only the window checks this row, since the converter cannot run on the manual clock.
    QTest::addRow("silent") << Script{HttpServer::send(whole.first(whole.size() / 2), HttpServer::Answer::End::Stall)}
                            << QString() << u"Zeitüberschreitung: "_s << false;
    // A closed port, written into the address.
    QTest::addRow("nobody listens") << Script{} << u"http://127.0.0.1:%1/liste.txt"_s.arg(kvtest::closedPort())
                                    << u"Server nicht erreichbar: "_s << true;
    // A single header field of 10 MiB.
    QTest::addRow("a field of 10 MiB") << Script{withHead("X-Riesig: " + QByteArray(10 << 20, 'a') + "\r\n")}
                                       << QString() << u"Kopfzeilen zu lang: "_s << true;
    QTest::addRow("a megabyte of fields")
        << Script{withHead(manyFields)} << QString() << u"Kopfzeilen zu lang: "_s << true;
    // An address that is no valid URL is repeated in the message as written, its & included.
    QTest::addRow("no URL") << Script{} << u"http://[kaputt/liste.txt?a=1&b=2"_s
                            << u"Adresse ungültig: http://[kaputt/liste.txt?a=1&b=2"_s << true;
    // Only http and https addresses are taken.
    QTest::addRow("not HTTP") << Script{} << u"ftp://127.0.0.1/liste.txt"_s << u"Adresse ungültig: "_s << true;
    // The server speaks no TLS. Wine's TLS layer is not Windows' (see the
    // README): its words on a failed handshake are not looked at there.
    if (!kvtest::runsUnderWine())
        QTest::addRow("TLS") << Script{HttpServer::reply(400)} << u"https://127.0.0.1:%1/liste.txt"_s
                             << u"Die sichere Verbindung zu 127.0.0.1 ist fehlgeschlagen: "_s << true;
}

// A failed download says why and where, below the message that it failed:
// the window in its message, the converter under its headline. The list
// open and the file written before stay.
void TestDownload::saysWhyAndWhere()
{
    QFETCH(Script, script);
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QFETCH(bool, converter);
    m_server->setScript(script);
    // An empty address means the test server's download path; a %1 is filled with its port.
    if (address.isEmpty())
        address = m_server->url(kDownloadPath.toString()).toString();
    else if (address.contains(u"%1"_s))
        address = address.arg(m_server->port());
    // Written as the raw string, so invalid addresses reach the window unchanged.
    TIniFile(settingsFilePath()).WriteString(u"Download"_s, u"URL"_s, address);

    TwKelvraCanMain w({});
    onTestClock(*w.HTTP);
    // 300 ms on the manual clock ends the silent row at once.
    w.HTTP->setStallLimit(std::chrono::milliseconds(300));
    const QStringList offline = kvtest::listLines({{u"Offline"_s}}, u"01.01.2020"_s);
    openFile(w, offline);
    const Shown shown = download(w);
    QCOMPARE(shown.texts.size(), 1);
    const QString &message = shown.texts.constFirst();
    QVERIFY2(isDownloadError(message), qPrintable(message));
    // The message shows "&&" as "&" (a single one marks a shortcut).
    const auto shownAs = [](QString text) { return text.replace(u'&', u"&&"_s); };
    // The reason follows a blank line after the download error.
    QVERIFY2(message.contains(u"\n\n"_s + shownAs(reason)), qPrintable(message));
    // The message ends with the address line.
    QVERIFY2(message.endsWith(u"\nAdresse: "_s + shownAs(address)), qPrintable(message));
    QCOMPARE(kvtest::columnTexts(w, ColCaption), QStringList{u"Offline"_s});
    QCOMPARE(w.LoadedStrings().lines, offline);
    QCOMPARE(kvtest::panelText(w, 0), u"Download fehlerhaft."_s);

    if (!converter)
        return;
    // A file written earlier, which the failing converter must leave as it was.
    const QString output = kvtest::writeFile(m_dir->filePath(u"dosen.csv"_s), "gestern"_ba);
    // KV_CONVERT names the converter program; it downloads from the same address into the output
    // file.
    const kvtest::ProgramRun run =
        kvtest::runProgram(QStringLiteral(KV_CONVERT), {u"--download"_s, u"--url"_s, address, u"-o"_s, output});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.split(u'\n');
    // Three message lines, plus the empty piece after the final newline.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"kvcan-convert: Download fehlerhaft."_s);
    QVERIFY2(lines[1].startsWith(u"kvcan-convert: "_s + reason), qPrintable(run.err));
    QCOMPARE(lines[2], u"kvcan-convert: Adresse: "_s + address);
    // The output keeps its earlier content.
    QCOMPARE(kvtest::readFile(output), "gestern"_ba);
}

// A full GUI application, since windows are made and shown.
QTEST_MAIN(TestDownload)
#include "tst_download.moc"
