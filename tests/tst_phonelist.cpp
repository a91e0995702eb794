/*
 * Tests the phone list, the HTML page that CanListDocument writes as FileType::PhoneList. The
 * escaping helpers are checked on their own. Pages built from kCans or smaller lists are then
 * parsed back with regular expressions: cards gives record numbers in page order and groups gives
 * the country and brewery headings. Further slots cover the page's Content-Security-Policy, the
 * JSON data script with values and marks, the new-can marks of a comparison, and saving from the
 * main window's menu, including the warning for a very large list.
 */
#include "kc_candocument.h"
#include "kc_compareolder.h"
#include "kc_main.h"
#include "kc_marksstore.h"
#include "kc_phonelist.h"
#include "kl_filechooser.h"
#include "kl_msgbx.h"
#include "kvtestgui.h"
#include "listgen.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records by field position are caption, brewery, place and country, then three detail fields,
// Inv.Nr. at index 7 and further details; trailing fields may be left off. Pils and Helles share
// brewery and place, Stout has no country, Helles holds the separator and Bock a control
// character.
const QList<QStringList> kCans{
    {u"Pils"_s, u"Brauerei Nord"_s, u"München"_s, u"Deutschland"_s, u"01.02.14"_s, u"07.12"_s, u""_s, u"1"_s,
     u"Büro 1"_s},
    {u"Lager"_s, u"Ottakringer"_s, u"Wien"_s, u"Österreich"_s, {}, u"2013"_s, {}, u"2"_s, u"Karton 2"_s},
    {u"Stout"_s, u"Liffey"_s, u"Dublin"_s, {}, {}, {}, {}, u"3"_s, {}, u"0,5 l"_s},
    {u"Helles"_s, u"Brauerei Nord"_s, u"München"_s, u"Deutschland"_s, {}, {}, {}, u"4"_s, u"x|y"_s},
    {u"Kriek"_s, u"De Linde"_s, u"Gent"_s, u"Belgien"_s, {}, {}, {}, u"5"_s},
    {u"Bock\u0001"_s, u"Adler"_s, u"Kulmbach"_s, u"Deutschland"_s, {}, {}, {}, u"6"_s},
};

// The page as text, decoded from the UTF-8 bytes the document writes.
QString page(const CanListDocument &document)
{
    return QString::fromUtf8(document.fileBytes(FileType::PhoneList));
}

// The record numbers of the cards, in the order of the page.
QList<int> cards(const QString &html)
{
    QList<int> found;
    // data-dose is the record's position in the file counted from 1, not its Inv.Nr. The pattern
    // is static, so it is compiled once.
    static const QRegularExpression card(u"<dd data-dose=(\\d+)"_s);
    for (const QRegularExpressionMatch &match : card.globalMatch(html))
        found.append(match.captured(1).toInt());
    return found;
}

// The names of the countries' or the breweries' headings, in the order of
// the page (a brewery's place on a line of its own left out).
QStringList groups(const QString &html, const QString &heading)
{
    QStringList found;
    // The heading name goes into the pattern as is, so it must hold no regex metacharacters; the
    // capture stops at a tag or a line break.
    const QRegularExpression group(u"<"_s + heading + u">([^<\n]*)"_s);
    for (const QRegularExpressionMatch &match : group.globalMatch(html))
        found.append(match.captured(1));
    return found;
}

}  // namespace

class TestPhoneList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(u"kelvraCan"_s); }

    void escapesMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("htmlText");
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("markup") << u"<b>fett</b> & co"_s << "&lt;b&gt;fett&lt;/b&gt; &amp; co"_ba
                                << "&lt;b>fett&lt;/b> & co"_ba
                                << "\"\\u003cb\\u003efett\\u003c/b\\u003e \\u0026 co\""_ba;
        QTest::addRow("quotes") << u"\"Zum Hirsch\" 'alt'\\"_s << "&quot;Zum Hirsch&quot; &#39;alt&#39;\\"_ba
                                << "\"Zum Hirsch\" 'alt'\\"_ba
                                << "\"\\\"Zum Hirsch\\\" 'alt'\\\\\""_ba;
        QTest::addRow("end of script") << u"</script><!--"_s << "&lt;/script&gt;&lt;!--"_ba
                                       << "&lt;/script>&lt;!--"_ba
                                       << "\"\\u003c/script\\u003e\\u003c!--\""_ba;
        QTest::addRow("entity") << u"&amp; &#60; &"_s << "&amp;amp; &amp;#60; &amp;"_ba
                                << "&amp;amp; &amp;#60; &amp;"_ba
                                << "\"\\u0026amp; \\u0026#60; \\u0026\""_ba;
        QTest::addRow("line separators") << u"a\u2028b\u2029c"_s << u"a\u2028b\u2029c"_s.toUtf8()
                                         << u"a\u2028b\u2029c"_s.toUtf8() << "\"a\\u2028b\\u2029c\""_ba;
        QTest::addRow("controls") << u"a\tb\u0001"_s << "a\tb\x01"_ba
                                  << "a\tb\x01"_ba
                                  << "\"a\\u0009b\\u0001\""_ba;
        QTest::addRow("Windows-1252") << u"€ „Zitat“ ‚x‘ – Œ"_s << u"€ „Zitat“ ‚x‘ – Œ"_s.toUtf8()
                                      << u"€ „Zitat“ ‚x‘ – Œ"_s.toUtf8() << u"\"€ „Zitat“ ‚x‘ – Œ\""_s.toUtf8();
        QTest::addRow("beyond the BMP") << u"\U0001F37A"_s << u"\U0001F37A"_s.toUtf8() << u"\U0001F37A"_s.toUtf8()
                                        << "\"\\ud83c\\udf7a\""_ba;
    }
    void escapesMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, htmlText);
        QFETCH(QByteArray, json);
        QCOMPARE(escapedHtml(text), html);
        QCOMPARE(escapedText(text), htmlText);
        QCOMPARE(jsonString(text), json);
    }

    // A list read from its Windows-1252 bytes gives the page the same list
    // in UTF-16 gives: the same escaping wherever in the value, and in which
    // run of its bytes, the character to escape stands.
    void escapesTheCodePageAsText_data()
    {
        QTest::addColumn<QString>("value");
        const QString plain = u"Brauerei Zum Goldenen Hirschen e"_s;
        for (const qsizetype size : {1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32})
            QTest::addRow("plain, %lld", size) << plain.left(size);
        const QList<std::pair<const char *, QString>> marked{
            {"ampersand before a letter", u"&a"_s},
            {"ampersand before a digit", u"&1"_s},
            {"ampersand before #", u"&#"_s},
            {"bare ampersand", u"& "_s},
            {"less-than", u"<b"_s},
            {"greater-than", u">b"_s},
            {"separator", u"|x"_s},
            {"control", u"\u0001x"_s},
            {"DEL", u"\u007Fx"_s},
            {"euro", u"€x"_s},
            {"umlaut", u"äx"_s},
            {"undefined byte", u"\u0081x"_s},
        };
        for (const auto &[name, mark] : marked) {
            for (const qsizetype at : {0, 6, 7, 8, 14, 15, 16, 17, 29}) {
                QString value = plain.left(at) + mark + plain.sliced(at + 2);
                QTest::addRow("%s at %lld", name, at) << value.left(32);
            }
            // Only the mark's first character is used, as the value's last.
            QTest::addRow("%s at the end", name) << plain.left(30) + mark.left(1);
        }
        QTest::addRow("ampersands") << u"&&&& & &a&&b&#&"_s;
        QTest::addRow("all marked") << u"<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"_s;
    }

    void escapesTheCodePageAsText()
    {
        QFETCH(QString, value);
        // As caption, brewery, country and detail.
        const QList<QStringList> cans{{value, value, u"Ort"_s, value, {}, {}, {}, u"1"_s, value},
                                      {u"Pils"_s, value + u'x', {}, value, {}, {}, {}, u"2"_s}};
        // The list is written as Windows-1252 bytes and read back through loadFile, then compared
        // with the page of the same records built directly. The written time is cut from both, as
        // the two pages are made at different moments.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"liste.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kvtest::ansiFile(kvtest::listLines(cans)));
        file.close();
        CanListDocument fromBytes;
        QVERIFY(fromBytes.loadFile(path));
        static const QRegularExpression written(u"geschrieben am [^<]*"_s);
        QCOMPARE(page(fromBytes).remove(written), page(kvtest::documentOf(cans)).remove(written));
    }

    // The style and the script are allowed by their hashes and nothing else
    // is: the page can load nothing.
    void policyAllowsOnlyItsOwnStyleAndScript()
    {
        const QString html = page(kvtest::documentOf(kCans));
        static const QRegularExpression policy(u"Content-Security-Policy\" content=\"([^\"]*)\""_s);
        const QString rules = policy.match(html).captured(1);
        QVERIFY(rules.startsWith(u"default-src 'none'; "_s));
        // Takes the text between the last bare opening tag and its closing tag, hashes its UTF-8
        // with SHA-256 and gives the hash as base64, the form a CSP hash source uses. The bare
        // "<script>" does not match the data script, whose tag carries attributes.
        const auto hashOf = [&](const QString &open, const QString &close) {
            const qsizetype start = html.lastIndexOf(open) + open.size();
            const QByteArray inline_ = html.sliced(start, html.indexOf(close, start) - start).toUtf8();
            return QString::fromLatin1(QCryptographicHash::hash(inline_, QCryptographicHash::Sha256).toBase64());
        };
        QVERIFY(rules.contains(u"style-src 'sha256-"_s + hashOf(u"<style>"_s, u"</style>"_s) + u'\''));
        QVERIFY(rules.contains(u"script-src 'sha256-"_s + hashOf(u"<script>"_s, u"</script>"_s) + u'\''));
        QVERIFY(!rules.contains(u"unsafe"_s));
        // Any src, href or action value not starting with # fails, so only links within the page
        // may appear.
        static const QRegularExpression reference(u"(src|href|action)=\"(?!#)"_s);
        QVERIFY(!reference.match(html).hasMatch());
    }

    // Grouped by country and brewery in German order, those without a
    // country last; within a group the order shown.
    void groupsTheRowsShown()
    {
        // Sorted by Inv.Nr. and with Kriek filtered out, five cans remain. Deutschland holds Adler
        // (6) and Brauerei Nord (1, 4), then comes Österreich (2), then the can without a country
        // (3).
        CanListDocument document = kvtest::documentOf(kCans);
        document.sortByColumn(ColInvNo);
        document.setFilterText(u"-kriek"_s);
        const QString html = page(document);
        QCOMPARE(groups(html, u"h2"_s), (QStringList{u"Deutschland"_s, u"Österreich"_s, u"(ohne Angabe)"_s}));
        QCOMPARE(groups(html, u"dt"_s), (QStringList{u"Adler"_s, u"Brauerei Nord"_s, u"Ottakringer"_s, u"Liffey"_s}));
        QCOMPARE(cards(html), (QList<int>{6, 1, 4, 2, 3}));
        QVERIFY(html.contains(u"<summary><h2>(ohne Angabe)</h2> (1)</summary>"_s));
        QVERIFY(html.contains(u"<h2>Deutschland</h2> (3)"_s));
        QVERIFY(html.contains(u"<p class=\"info\">Ausgabe 01.12.2026 · 5 Dosen · geschrieben am "_s));
        // The card: caption, then the details up to the last that is
        // there; the place all a brewery's cans share below its name, or
        // as the end of its name.
        QVERIFY(html.contains(u"<dt>Brauerei Nord\nMünchen<dd data-dose=1>Pils\n01.02.14|07.12|Büro 1|1<"_s));
        // Stout keeps the separators of its empty details before its last filled one, while Pils'
        // card ends at its last filled value.
        QVERIFY(html.contains(u"<dt>Liffey\nDublin<dd data-dose=3>Stout\n|||3|0,5 l<"_s));
        // Brauerei Alt's cans have the places Ems and none, so no place is shared and each card
        // carries its own place line, empty for Bock. Bock's card comes before Pils' although it
        // follows in the file.
        const QString named = page(kvtest::documentOf({{u"Kölsch"_s, u"Brauhaus Bad Ems"_s, u"Bad Ems"_s, u"DE"_s},
                                                       {u"Alt"_s, u"Brauhaus Bad Ems"_s, u"Bad Ems"_s, u"DE"_s},
                                                       {u"Pils"_s, u"Brauerei Alt"_s, u"Ems"_s, u"DE"_s, u"1.2.03"_s},
                                                       {u"Bock"_s, u"Brauerei Alt"_s, {}, u"DE"_s, u"1.2.04"_s}}));
        QVERIFY(named.contains(u"<dt>Brauerei Alt<dd data-dose=4>Bock\n\n1.2.04<dd data-dose=3>Pils\nEms\n1.2.03"
                               u"<dt>Brauhaus Bad Ems<dd data-dose=2>Alt<dd data-dose=1>Kölsch</dl>"_s));
    }

    // Names that collate alike but are written differently stay groups of
    // their own, in the order first shown; a brewery of the same name in two
    // countries is a group in each; the rows of a group in the order shown,
    // whatever order they have in the file.
    void ordersTheGroups_data()
    {
        QTest::addColumn<QList<QStringList>>("cans");  // caption, brewery, country, Inv.Nr.
        QTest::addColumn<bool>("descending");          // by Inv.Nr.
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QStringList>("breweries");
        QTest::addColumn<QList<int>>("cards");
        const QList<QStringList> alike{{u"A"_s, u"brauerei nord"_s, u"Deutschland"_s, u"1"_s},
                                       {u"B"_s, u"Brauerei Nord"_s, u"Deutschland"_s, u"3"_s},
                                       {u"C"_s, u"brauerei nord"_s, u"Deutschland"_s, u"2"_s}};
        // The numbers in cards are file positions. Ascending Inv.Nr. gives A(1), C(2), B(3);
        // "brauerei nord" shows first with A and C, records 1 and 3, then B, record 2.
        QTest::addRow("alike, lower case shown first")
            << alike << false << QStringList{u"Deutschland"_s} << QStringList{u"brauerei nord"_s, u"Brauerei Nord"_s}
            << QList<int>{1, 3, 2};
        QTest::addRow("alike, upper case shown first")
            << alike << true << QStringList{u"Deutschland"_s} << QStringList{u"Brauerei Nord"_s, u"brauerei nord"_s}
            << QList<int>{2, 3, 1};
        QTest::addRow("countries alike") << QList<QStringList>{{u"A"_s, u"X"_s, u"deutschland"_s, u"2"_s},
                                                               {u"B"_s, u"X"_s, u"Deutschland"_s, u"1"_s},
                                                               {u"C"_s, u"X"_s, u"deutschland"_s, u"3"_s}}
                                         << false << QStringList{u"Deutschland"_s, u"deutschland"_s}
                                         << QStringList{u"X"_s, u"X"_s} << QList<int>{2, 1, 3};
        // Descending gives D, C, B, A. Deutschland sorts before Österreich, and its Adler group
        // holds D and B, records 4 and 2, ahead of Zeder.
        QTest::addRow("one brewery in two countries")
            << QList<QStringList>{{u"A"_s, u"Adler"_s, u"Österreich"_s, u"1"_s},
                                  {u"B"_s, u"Adler"_s, u"Deutschland"_s, u"2"_s},
                                  {u"C"_s, u"Zeder"_s, u"Deutschland"_s, u"3"_s},
                                  {u"D"_s, u"Adler"_s, u"Deutschland"_s, u"4"_s}}
            << true << QStringList{u"Deutschland"_s, u"Österreich"_s} << QStringList{u"Adler"_s, u"Zeder"_s, u"Adler"_s}
            << QList<int>{4, 2, 3, 1};
        // Äbte sorts with the A's before Ahorn, and the unnamed group comes last among both
        // breweries and countries.
        QTest::addRow("umlauts, and no name last")
            << QList<QStringList>{{u"A"_s, {}, {}, u"1"_s},
                                  {u"B"_s, u"Zeder"_s, {}, u"2"_s},
                                  {u"C"_s, {}, u"Belgien"_s, u"3"_s},
                                  {u"D"_s, u"Ahorn"_s, u"Belgien"_s, u"4"_s},
                                  {u"E"_s, u"Äbte"_s, u"Belgien"_s, u"5"_s}}
            << false << QStringList{u"Belgien"_s, u"(ohne Angabe)"_s}
            << QStringList{u"Äbte"_s, u"Ahorn"_s, u"(ohne Angabe)"_s, u"Zeder"_s, u"(ohne Angabe)"_s}
            << QList<int>{5, 4, 3, 2, 1};
    }

    void ordersTheGroups()
    {
        QFETCH(QList<QStringList>, cans);
        QFETCH(bool, descending);
        QList<QStringList> records;
        for (const QStringList &can : cans)
            records.append({can[0], can[1], u"Ort"_s, can[2], {}, {}, {}, can[3]});
        CanListDocument document = kvtest::documentOf(records);
        document.setSortOrder({ColInvNo, descending});
        const QString html = page(document);
        QTEST(groups(html, u"h2"_s), "countries");
        QTEST(groups(html, u"dt"_s), "breweries");
        QTEST(cards(html), "cards");
    }

    // Where a card cannot give a can's values back exactly (the separator
    // in a value, a control character), the script's data holds them.
    void keepsValuesTheCardsCannotGiveBack()
    {
        const QString html = page(kvtest::documentOf(kCans));
        static const QRegularExpression data(u"<script type=\"application/json\" id=\"daten\">(.*?)</script>"_s);
        const QString json = data.match(html).captured(1);
        QVERIFY(json.contains(
            u"[\"Helles\",\"Brauerei Nord\",\"München\",\"Deutschland\",\"\",\"\",\"\",\"4\",\"x|y\",\"\"]"_s));
        QVERIFY(json.contains(u"\"Bock\\u0001\""_s));
        QVERIFY(!json.contains(u"Pils"_s));
        // A brewery whose name is what the page shows for none.
        const QString named = page(kvtest::documentOf(
            {{u"Alt"_s, u"(ohne Angabe)"_s, u"Ort"_s, u"Land"_s}, {u"Kölsch"_s, {}, u"Ort"_s, u"Land"_s}}));
        const QString withName = data.match(named).captured(1);
        // Kölsch's empty brewery shows as the same text but needs no entry; Alt's real name of
        // that text does.
        QVERIFY(withName.contains(u"[\"Alt\",\"(ohne Angabe)\",\"Ort\",\"Land\""_s));
        QVERIFY(!withName.contains(u"Kölsch"_s));
    }

    // A comparison marks its new cans; "Nur neue" writes them alone.
    void marksNewCans()
    {
        QTemporaryDir dir;
        const QString older =
            kvtest::writeFile(dir.filePath(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans.mid(0, 4))));
        CanListDocument document = kvtest::documentOf(kCans);
        // The older edition holds records 1 to 4, so 5 and 6 are the new ones; it is read with the
        // document's sort order.
        document.compareWith(OlderEdition::read(older, document.sortOrder()));
        QCOMPARE(cards(page(document)).size(), 6);
        static const QRegularExpression marked(u"<dd data-dose=(\\d+) data-neu>"_s);
        QStringList neu;
        for (const QRegularExpressionMatch &match : marked.globalMatch(page(document)))
            neu.append(match.captured(1));
        // Belgium's group comes first.
        QCOMPARE(neu, (QStringList{u"5"_s, u"6"_s}));
        document.setShowsOnlyNew(true);
        // With only new cans shown, the page holds just those two cards.
        QCOMPARE(cards(page(document)), (QList<int>{5, 6}));
    }

    // The marks of the cans written go to the page's data under the words
    // the window's "status:" takes, so that the page finds the same cans;
    // a can left out by the filter leaves its mark out too.
    void carriesTheMarksOfTheCansWritten()
    {
        QTemporaryDir dir;
        // The marks live in an SQLite file in the temporary directory; with none set, the page has
        // no "marken" key.
        MarkStore store(dir.filePath(u"kvcan-marks.sqlite"_s));
        CanListDocument document = kvtest::documentOf(kCans);
        QVERIFY(document.loadMarks(store));
        QVERIFY(!page(document).contains(u"\"marken\""_s));
        // Records here count from 0, so record 0 is card 1 and record 2 is card 3.
        const auto mark = [&](std::vector<quint32> records, ListMarks::Edit edit) {
            document.marks().apply(store, document.list(), records, edit);
        };
        mark({0}, {ListMarks::Edit::SetStatus, MarkStatus::Have, 1, {}});
        mark({0}, {ListMarks::Edit::SetNote, MarkStatus::None, 1, u"Delle </script>"_s});
        mark({2}, {ListMarks::Edit::SetStatus, MarkStatus::Double, 3, {}});
        mark({2}, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"1-"_s});
        mark({3, 4}, {ListMarks::Edit::SetStatus, MarkStatus::Want, 1, {}});
        mark({5}, {ListMarks::Edit::SetGrade, MarkStatus::None, 1, u"2"_s});
        // Filtering out Kriek, record 4, also drops its Want mark from the data.
        document.setFilterText(u"-kriek"_s);
        const QString html = page(document);
        static const QRegularExpression data(u"<script type=\"application/json\" id=\"daten\">(.*?)</script>"_s);
        const QString json = data.match(html).captured(1);
        // Each entry lists status word, count, grade and note, with trailing empty ones left off;
        // Pils' count of 1 shows as empty. The note's </script> is escaped so the data cannot end
        // its script element.
        const QString marks =
            u"{\"marken\":{\"fehl\":\"Suche\",\"dosen\":{\"6\":[\"\",\"\",\"2\"],\"4\":[\"Suche\"],\"1\":[\"Habe\","
            u"\"\",\"\",\"Delle \\u003c/script\\u003e\"],\"3\":[\"Doppelt\",\"3\",\"1-\"]}},\"o\":"_s;
        // Only the start is compared, since the marks come before the "o" key.
        QCOMPARE(json.left(marks.size()), marks);
    }

    // "Datei" > "Handyliste speichern…" writes the rows shown; the Save
    // dialog offers the phone list as its sixth type.
    void savesFromTheMenu()
    {
        QTemporaryDir dir;
        TwKelvraCanMain w({});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.LoadFromFile(kvtest::writeFile(dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans))));
        // The filter keeps Pils and Helles, the two Brauerei Nord cans.
        kvtest::setFilter(w, u"brauerei"_s);
        QAction *command = kvtest::action(w, "acFileSavePhoneList");
        QCOMPARE(command->text(), u"&Handyliste speichern…"_s);
        const QList<QAction *> menu = kvtest::child<QMenu>(w, "miFile")->actions();
        // The command sits between Save and Export in the File menu.
        QVERIFY(menu.indexOf(command) > menu.indexOf(w.acFileSave));
        QVERIFY(menu.indexOf(command) < menu.indexOf(w.acFileExport));

        const QString saved = dir.filePath(u"handy.html"_s);
        FileChooser::setNextAnswer(saved);
        command->trigger();
        // No message box was shown for this save.
        QCOMPARE(kvtest::boxesAnswered(), QStringList());
        // In the caption order shown: Helles, Pils.
        QCOMPARE(cards(QString::fromUtf8(kvtest::readFile(saved))), (QList<int>{4, 1}));
        const auto *dialog = kvtest::child<QFileDialog>(w, "dSavePhoneList");
        QCOMPARE(dialog->nameFilters(), QStringList{u"Handyliste (*.html)"_s});

        const QString viaSave = dir.filePath(u"gespeichert.html"_s);
        // Save As with the phone list type returns no entries and writes the same page apart from
        // the written time.
        QCOMPARE(kvtest::saveAs(w, viaSave, FileType::PhoneList).size(), 0);
        QCOMPARE(kvtest::withoutWrittenTime(kvtest::readFile(viaSave)),
                 kvtest::withoutWrittenTime(kvtest::readFile(saved)));
        // Index 5 is the sixth filter.
        QCOMPARE(kvtest::child<QFileDialog>(w, "dSave")->nameFilters().value(5), u"Handyliste (*.html)"_s);
    }

    // Past 100 000 cans the window says a phone may be slow and offers the
    // filter instead; the user may save all the same.
    void offersTheFilterForALargeList()
    {
        QTemporaryDir dir;
        TwKelvraCanMain w({});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 100 001 cans, one over the count the warning is given for.
        w.LoadFromFile(kvtest::writeFile(dir.filePath(u"gross.txt"_s), generateCanList(100001)));
        QAction *command = kvtest::action(w, "acFileSavePhoneList");
        const QString saved = dir.filePath(u"handy.html"_s);

        // Answering Retry takes the filter offer: no file is written and focus moves to a line
        // edit, which QTRY_VERIFY waits for because it may arrive through the event loop.
        MessageBoxes::setNextAnswer(mrRetry);
        command->trigger();
        const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].text.startsWith(u"Die Handyliste enthält 100.001 Dosen. Auf einem Handy kann"_s));
        QVERIFY(!QFileInfo::exists(saved));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));

        // Filtered below the limit, the save goes ahead without a box, and the page holds exactly
        // the rows the view shows.
        kvtest::setFilter(w, u"1000"_s);
        FileChooser::setNextAnswer(saved);
        command->trigger();
        QCOMPARE(MessageBoxes::takeAsked().size(), 0);
        QCOMPARE(cards(QString::fromUtf8(kvtest::readFile(saved))).size(), w.document().view().rowCount());
    }
};

QTEST_MAIN(TestPhoneList)
#include "tst_phonelist.moc"
