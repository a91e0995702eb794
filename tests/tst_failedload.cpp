/*
 * Checks that a failed open, drop, download or append leaves the list already open exactly as the
 * user saw it, and that one message reports the failure. Each case builds a window with prepare,
 * takes a snapshot with seen(), causes one failure, and compares a second snapshot field by field.
 * init gives every test row a fresh temporary folder and a local HTTP server whose URL is written
 * to the settings as the download address. cleanup requires that every scripted message-box and
 * file-chooser answer was used up.
 */
#include "kc_application.h"
#include "kc_hosts.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::HttpServer;

namespace {

// With the filter "brauerei" the Guinness row drops out; sorting the rest by country gives
// Deutschland, Irland, Österreich, so Zwickel (later renamed Altbier), Ale, Märzen.
const QList<QStringList> kCans{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s},
    {u"Ale"_s, u"Brauerei A"_s, u"Dublin"_s, u"Irland"_s},
    {u"Märzen"_s, u"Brauerei M"_s, u"Wien"_s, u"Österreich"_s},
    {u"Stout"_s, u"Guinness"_s, u"Dublin"_s, u"Irland"_s},
};
// Only Zwickel and Märzen, so comparing against it marks Ale as new, and later the renamed Altbier
// too.
const QList<QStringList> kOlderCans{kCans.at(0), kCans.at(2)};
// A valid list that shares no record with kCans, used wherever a load is meant to succeed or to be
// cut short.
const QList<QStringList> kOtherCans{{u"Kölsch"_s, u"Brauerei K"_s, u"Köln"_s, u"Deutschland"_s}};

// What a user sees of the open list and may lose.
struct Seen
{
    // Captions of the visible rows, in view order.
    QStringList captions;
    // The visible captions that the comparison marks as new.
    QStringList newCaptions;
    int sortColumn;
    QString filter;
    bool compared;
    bool unsavedEdits;
    // Texts of status panels 0 to 2.
    QStringList panels;

    // Compares every field, so a single check catches any kind of loss.
    bool operator==(const Seen &) const = default;
};

// Builds the failure text for QVERIFY2; the first arg call fills both %1 and %2.
QString describe(const Seen &seen)
{
    return u"rows %1, new %2, sort %3, filter \"%4\", compared %5, edits %6, panels %7"_s
        .arg(seen.captions.join(u'|'), seen.newCaptions.join(u'|'))
        .arg(seen.sortColumn)
        .arg(seen.filter)
        .arg(seen.compared)
        .arg(seen.unsavedEdits)
        .arg(seen.panels.join(u'|'));
}

Seen seen(const TwKelvraCanMain &w)
{
    Seen result{kvtest::columnTexts(w, ColCaption),
                {},
                w.document().sortColumn(),
                w.document().filterText(),
                w.document().isCompared(),
                w.document().hasUnsavedCaptions(),
                {}};
    const CanView rows = w.document().view();
    // Walks the filtered, sorted view rather than the whole list, so hidden records never count as
    // new.
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        if (w.document().isNewRecord(rows.recordAt(row)))
            result.newCaptions.append(rows.cell(row, ColCaption).toString());
    for (int panel = 0; panel < 3; ++panel)
        result.panels.append(kvtest::panelText(w, panel));
    return result;
}

// Sends drag-enter and then drop to the window at its centre; the result only says the drop was
// accepted, not that a list was loaded.
bool drop(TwKelvraCanMain &w, const QString &file)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = w.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &dropped);
    return dropped.isAccepted();
}

}  // namespace

// A list that cannot be opened, downloaded or appended costs nothing: the
// open list stays with its edits, sort, filter, comparison and status
// panels, and one message says what went wrong.
class TestFailedLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpApplication(); }
    void init();
    void cleanup();
    void failureKeepsTheOpenList_data();
    void failureKeepsTheOpenList();
    void failedDownloadIsToldUntilAListComesIn_data();
    void failedDownloadIsToldUntilAListComesIn();
    void rejectedFileWithNoListOpenCanBeSavedBack();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString writeList(const QString &name, const QList<QStringList> &cans) const
    {
        // Writes the records as list lines in the ANSI file format and returns the path that was
        // written.
        return kvtest::writeFile(path(name), kvtest::ansiFile(kvtest::listLines(cans)));
    }
    // The window with the list open, compared, sorted by country, filtered
    // and a caption edited.
    void prepare(TwKelvraCanMain &w);

    // Recreated for every data row, so files written by one row never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HttpServer> m_server;
};

void TestFailedLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<HttpServer>();
    // Points the download command at the local server.
    TIniFile(settingsFilePath())
        .WriteString(u"Download"_s, u"URL"_s, m_server->url(kDownloadPath.toString()).toString());
}

void TestFailedLoad::cleanup()
{
    // Drains the recorded messages so they cannot carry into the next row; a leftover answer means
    // an expected dialog never came.
    MessageBoxes::takeAsked();
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
    QCOMPARE(FileChooser::discardAnswers(), 0);
    m_server.reset();
    // Removes the settings file so the next row starts from the URL it writes itself.
    QFile::remove(settingsFilePath());
}

void TestFailedLoad::prepare(TwKelvraCanMain &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Comparing comes before sorting and filtering, and the edit comes last, so the edit has to
    // trigger a new comparison.
    w.LoadFromFile(writeList(u"liste.txt"_s, kCans));
    kvtest::compareWith(w, writeList(u"alt.txt"_s, kOlderCans));
    kvtest::clickHeader(w.lvDosen->header(), ColCountry);
    kvtest::setFilter(w, u"brauerei"_s);
    // After the sort and filter, row 0 is Zwickel, which becomes Altbier.
    const QModelIndex first = w.lvDosen->model()->index(0, ColCaption);
    QVERIFY(w.lvDosen->model()->setData(first, u"Altbier"_s));
    // Compared again after the edit: the new caption is not in the older list.
    QTRY_VERIFY(w.document().isNewRecord(w.document().view().recordAt(0)));
    QVERIFY(w.document().isCompared());
    QVERIFY(w.document().hasUnsavedCaptions());
}

void TestFailedLoad::failureKeepsTheOpenList_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("panel0");

    // Readable ANSI text that contains no list lines.
    const QByteArray notAList = kvtest::ansiFile({u"Einkaufsliste"_s, u"Milch"_s, u"Brot"_s, u"Bier"_s});
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
    const QByteArray list = kvtest::ansiFile(kvtest::listLines(kOtherCans));
    const QString format = u"Falsches Dateiformat."_s;
    const QString download = u"Fehler beim Download."_s;
    const QString failed = u"Download fehlerhaft."_s;
    // A null string, checked with isNull below, means panel 0 must not change.
    const QString same;  // the panel as it was

    QTest::addRow("open: no list") << u"open"_s << notAList << format << same;
    // Opening a folder reports under the headline "kelvraCan"; content is unused here.
    QTest::addRow("open: a folder") << u"open folder"_s << QByteArray() << u"kelvraCan"_s << same;
    QTest::addRow("drop: a picture") << u"drop"_s << png << format << same;
    QTest::addRow("drop: no list") << u"drop"_s << notAList << format << same;
    // A complete 200 answer with the wrong content counts as a format error and leaves panel 0
    // alone; only transport failures replace it.
    QTest::addRow("download: no list") << u"download"_s << HttpServer::response(200, notAList) << format << same;
    QTest::addRow("download: not found") << u"download"_s << HttpServer::response(404) << download << failed;
    // Empty content makes the server close the connection without answering.
    QTest::addRow("download: no answer") << u"download"_s << QByteArray() << download << failed;
    // The response loses its last list.size()/2 bytes, so the body ends early.
    QTest::addRow("download: cut off") << u"download"_s << HttpServer::response(200, list).chopped(list.size() / 2)
                                       << download << failed;
    QTest::addRow("download: cut off chunked")
        << u"download"_s << HttpServer::chunkedResponse(list, 16).chopped(5) << download << failed;
    QTest::addRow("append: no list") << u"append"_s << notAList << format << same;
}

void TestFailedLoad::failureKeepsTheOpenList()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, panel0);
    TwKelvraCanMain w({});
    prepare(w);
    const Seen before = seen(w);
    // By country, without the Guinness the filter leaves out; some are new
    // against the older edition.
    QCOMPARE(before.captions, (QStringList{u"Altbier"_s, u"Ale"_s, u"Märzen"_s}));
    QVERIFY(!before.newCaptions.isEmpty());

    // "Verwerfen" where the command first asks about the edits, then the
    // failure's message is acknowledged.
    const bool asksFirst = how != u"append";
    if (asksFirst)
        MessageBoxes::setNextAnswer(mrNo);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    if (how == u"open") {
        FileChooser::setNextAnswer(kvtest::writeFile(path(u"kaputt.txt"_s), content));
        w.acFileOpen->trigger();
    } else if (how == u"open folder") {
        QDir(path({})).mkdir(u"ordner.txt"_s);
        FileChooser::setNextAnswer(path(u"ordner.txt"_s));
        w.acFileOpen->trigger();
    } else if (how == u"drop") {
        QVERIFY(drop(w, kvtest::writeFile(path(u"bild.png"_s), content)));
    } else if (how == u"download") {
        m_server->setScript({content.isEmpty() ? HttpServer::closeWithoutAnswer() : HttpServer::send(content)});
        w.acFileDownload->trigger();
    } else {
        // Takes the bytes as Latin-1 and splits them at CRLF, so the append path never touches a
        // file.
        w.LoadFromStrings(TextLines(QString::fromLatin1(content).split(u"\r\n"_s)));
    }
    QList<MessageBoxes::Asked> asked;
    // Retries until the expected number of messages has arrived; += keeps earlier messages because
    // takeAsked drains them each time.
    QTRY_VERIFY((asked += MessageBoxes::takeAsked(), asked.size() == (asksFirst ? 2 : 1)));
    // The last message is the failure; the first, if there is one, is the question about the
    // edits.
    QCOMPARE(asked.last().headline, message);

    Seen expected = before;
    if (!panel0.isNull())
        expected.panels[0] = panel0;
    const Seen after = seen(w);
    QVERIFY2(after == expected, qPrintable(describe(after) + u"\nexpected "_s + describe(expected)));
    // The list is still there to be saved.
    QVERIFY(w.document().hasText());
    // Still three rows, because the filter is still in effect.
    QVERIFY(w.lvDosen->model()->rowCount() == 3);
}

void TestFailedLoad::failedDownloadIsToldUntilAListComesIn_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("panel0");
    QTest::addRow("a list opened") << u"open"_s << u"Bereit."_s;
    QTest::addRow("a list downloaded") << u"download"_s << u"Bereit"_s;
    QTest::addRow("no list opened: still told") << u"open no list"_s << u"Download fehlerhaft."_s;
}

void TestFailedLoad::failedDownloadIsToldUntilAListComesIn()
{
    QFETCH(QString, next);
    QFETCH(QString, panel0);
    TwKelvraCanMain w({writeList(u"liste.txt"_s, kCans)});
    // The first download gets 503 and the second gets a valid list.
    m_server->setScript(
        {HttpServer::reply(503), HttpServer::reply(200, kvtest::ansiFile(kvtest::listLines(kOtherCans)))});
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.acFileDownload->trigger();
    // Checked straight after the trigger with no wait.
    QCOMPARE(kvtest::panelText(w, 0), u"Download fehlerhaft."_s);
    // The list opened at start-up, with all four records, is still loaded.
    QCOMPARE(w.document().list().rowCount(), 4);

    if (next == u"open") {
        w.LoadFromFile(writeList(u"andere.txt"_s, kOtherCans));
    } else if (next == u"download") {
        w.acFileDownload->trigger();
    } else {
        // A failed open shows a message that has to be acknowledged.
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
        w.LoadFromFile(kvtest::writeFile(path(u"kaputt.txt"_s), "kein Format"));
    }
    QCOMPARE(kvtest::panelText(w, 0), panel0);
}

// With no list open a rejected file loses nothing: its lines are kept, so
// that Save can write them back, and panel 2 names it.
void TestFailedLoad::rejectedFileWithNoListOpenCanBeSavedBack()
{
    TwKelvraCanMain w({});
    const QByteArray bytes = kvtest::ansiFile({u"eine"_s, u"andere"_s, u"Datei"_s});
    const QString file = kvtest::writeFile(path(u"kaputt.txt"_s), bytes);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.LoadFromFile(file);
    // Exactly one message and no discard question, since nothing was open.
    QCOMPARE(MessageBoxes::takeAsked().size(), 1);
    QCOMPARE(w.lvDosen->model()->rowCount(), 0);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(file));
    // Expects an empty result from saving the rejected file's kept lines as list text.
    QCOMPARE(kvtest::saveAs(w, path(u"zurück.txt"_s), FileType::ListText).size(), 0);
    // The saved bytes match the rejected file byte for byte.
    QCOMPARE(kvtest::readFile(path(u"zurück.txt"_s)), bytes);
}

QTEST_MAIN(TestFailedLoad)
#include "tst_failedload.moc"
