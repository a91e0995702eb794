/*
 * Qt Test cases that drive the main window through its constructor arguments, LoadFromFile, its
 * actions and keys, and check the rows, the three status panels, the menus and the boxes shown. No
 * box or file dialog waits for a user: each test queues answers with MessageBoxes::setNextAnswer
 * and FileChooser::setNextAnswer before the step that asks, and reads what was asked through
 * MessageBoxes::takeAsked. initTestCase sets what happens to a box with no queued answer, and
 * cleanup requires that every queued answer was used. List files are written into one temporary
 * directory through writeList, mostly from kThreeCans.
 */
#include "kc_application.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::clickHeader;
using kvtest::columnTexts;
using kvtest::ModalAnswerer;

namespace {

// Headline of the box for a file that is not a list; messagesShown puts the headline first, so
// tests check it with startsWith.
const QString kFormatHeadline = u"Falsches Dateiformat."_s;

// The messages answered since the last look, each as its headline and text.
QStringList messagesShown()
{
    QStringList texts;
    for (const MessageBoxes::Asked &box : MessageBoxes::takeAsked())
        texts.append(box.headline + u'\n' + box.text);
    return texts;
}

// Eight cells per can: caption, brewery, place, country, three empty cells and the inventory
// number. The three sort differently by each column: by caption Ale, bier, Zwickel (so case is
// ignored), by country bier, Zwickel, Ale, and by inventory number as text "", "10", "9", that is
// Zwickel, Ale, bier.
const QList<QStringList> kThreeCans = {
    {u"bier"_s, u"Zeta Bräu"_s, u"Ort"_s, u"Belgien"_s, u""_s, u""_s, u""_s, u"9"_s},
    {u"Ale"_s, u"Alpha Bräu"_s, u""_s, u"Österreich"_s, u""_s, u""_s, u""_s, u"10"_s},
    {u"Zwickel"_s, u"Mittel Bräu"_s, u""_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u""_s},
};

}  // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; the Unasked setting decides what a box asked with no queued
    // answer gets, so each test queues one answer per box it expects.
    void initTestCase()
    {
        setUpApplication();
        MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    }
    void init();
    void cleanup();
    void showsWindowColumnsAndMenu();
    void shortcutsStartTheirCommands_data();
    void shortcutsStartTheirCommands();
    void startsWithCommandLine_data();
    void startsWithCommandLine();
    void loadsListIntoRowsAndPanels();
    void rejectsWrongFormatButKeepsLines_data();
    void rejectsWrongFormatButKeepsLines();
    void readsBadInputWithoutHarm_data();
    void readsBadInputWithoutHarm();
    void keepsEditionWhenNewListHasNone();
    void panelsShowPlainText();
    void opensThroughDialog();
    void sortsByClickedHeader();
    void editsCaptionInPlace();
    void refusesFileTooLargeForMemory();
    void reportsMemoryRunningOutAndStaysUsable();

private:
    // Writes the bytes into m_dir and returns their path; the default name is reused, so a later
    // call overwrites the earlier file.
    QString writeList(const QByteArray &bytes, const QString &name = u"liste.txt"_s)
    {
        return kvtest::writeFile(m_dir.filePath(name), bytes);
    }

    // One directory for the whole test object, made once; init only checks that it could be
    // created.
    QTemporaryDir m_dir;
};

void TestMainWindow::init()
{
    QVERIFY(m_dir.isValid());
}

// Drops the boxes a test did not read so they do not show up in the next one, and requires that no
// queued answer is left over: a test that expected a box which never came fails here.
void TestMainWindow::cleanup()
{
    MessageBoxes::takeAsked();
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
}

// Checks the title, the visible columns with their header texts and widths, the panels of a window
// with no list, and the whole menu tree written as "menu: [entry|shortcut]" with "-" for a
// separator.
void TestMainWindow::showsWindowColumnsAndMenu()
{
    TwKelvraCanMain w({});
    QCOMPARE(w.windowTitle(), u"kelvraCan (Davizazavadezu für Zoru Vavo)"_s);
    QAbstractItemModel *model = w.lvDosen->model();
    QStringList headers;
    QList<int> widths;
    // The marks' columns after the ten wait hidden for a marked list.
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden sections are skipped, so the lists hold only the ten visible columns.
        if (w.lvDosen->header()->isSectionHidden(c))
            continue;
        headers.append(model->headerData(c, Qt::Horizontal).toString());
        widths.append(w.lvDosen->header()->sectionSize(c));
    }
    QCOMPARE(headers,
             (QStringList{u"Bierbezeichnung"_s, u"Brauerei"_s, u"Herkunftsort"_s, u"Herkunftsland"_s, u"MHD"_s,
                          u"Anschaffung"_s, u"Sponsor"_s, u"Inv.Nr."_s, u"Aufbewahrung"_s, u"Zusatzinformationen"_s}));
    QCOMPARE(widths, (QList<int>{150, 180, 100, 100, 80, 80, 150, 50, 150, 150}));
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit."_s);
    QCOMPARE(kvtest::panelText(w, 1), QString());
    QCOMPARE(kvtest::panelText(w, 2), QString());

    QStringList menus;
    // Every top-level action of meMain is expected to carry a menu, as its menu() is used without
    // a check.
    for (QAction *menuAction : w.meMain->actions()) {
        QString entry = menuAction->text() + u':';
        for (QAction *a : menuAction->menu()->actions())
            entry += u" ["_s + (a->isSeparator() ? u"-"_s : a->text() + u'|' + a->shortcut().toString()) + u']';
        menus.append(entry);
    }
    QCOMPARE(
        menus,
        (QStringList{
            u"&Datei: [&Öffnen...|Ctrl+O] [&Zuletzt geöffnet|] [&Download von www.ruvs-bier.example|Ctrl+D] "
            "[&Speichern...|Ctrl+S] [Aus&wahl speichern...|] [&Handyliste speichern…|] [&Exportieren...|Ctrl+E] [-] "
            "[Mit älterer Ausgabe ver&gleichen...|Ctrl+K] [En&tfernte Dosen...|] [&Geänderte Dosen...|] [Vergleich "
            "bee&nden|] [-] "
            "[Dr&ucken...|Ctrl+P] [Auswahl dru&cken...|] [Als &PDF speichern...|Ctrl+Shift+P] "
            "[Auswahl a&ls PDF speichern...|] [-] [&Beenden|]"_s,
            u"&Bearbeiten: [&Kopieren|Ctrl+C] [Kopieren mit &Überschriften|Ctrl+Shift+C] "
            "[Bezeichnung &bearbeiten|F2] [&Alles auswählen|Ctrl+A] [&Filtern|Ctrl+F]"_s,
            u"&Ansicht: [&Spalten|] [Sortieren &nach|] [&Absteigend|] [&Daten und Nummern nach Wert|] [-] [&Statistik...|F9]"_s,
            u"&Markieren: [&Habe ich|Ctrl+1] [&Suche ich|Ctrl+2] [&Doppelt…|Ctrl+3] [&Zustand…|] [&Notiz…|] "
            "[Markierung &entfernen|] [Dose geändert: neue Werte &übernehmen|] [-] [Markieren &rückgängig|Ctrl+Z] [-] "
            "[&Fehlliste|] [&Tauschliste|] [-] [Markierungen e&xportieren…|] [Markierungen &importieren…|] "
            "[Markierungen &ohne Dose…|]"_s,
            u"&Hilfe: [&kelvra.example-Homepage...|] [&Ruv's Bier Homepage...|] "
            "[&List Homepage...|] [Li&zenz...|] [&Info...|]"_s}));
}

// Each row names an action by object name, the letter pressed with Ctrl, whether a file dialog
// follows and a part of the box text expected, a null string meaning no box.
void TestMainWindow::shortcutsStartTheirCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fileDialog");
    QTest::addColumn<QString>("message");  // what the box that follows says, if one does
    QTest::addRow("Ctrl+O") << u"acFileOpen"_s << int(Qt::Key_O) << true << QString();
    // The download fails because the URL written into the settings points at a closed port, so an
    // error box follows.
    QTest::addRow("Ctrl+D") << u"acFileDownload"_s << int(Qt::Key_D) << false
                            << u"herunterzuladen ist ein Fehler aufgetreten."_s;
    QTest::addRow("Ctrl+S") << u"acFileSave"_s << int(Qt::Key_S) << false << u"Es ist keine Dosenliste geladen."_s;
    QTest::addRow("Ctrl+E") << u"acFileExport"_s << int(Qt::Key_E) << false << u"Es ist keine Dosenliste geladen."_s;
    // Ctrl+F shows neither a dialog nor a box; only the triggered signal is checked.
    QTest::addRow("Ctrl+F") << u"acEditFilter"_s << int(Qt::Key_F) << false << QString();
}

void TestMainWindow::shortcutsStartTheirCommands()
{
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(bool, fileDialog);
    QFETCH(QString, message);
    // Ctrl+D really downloads: from a closed port here, as a test must not
    // depend on a name server.
    TIniFile(settingsFilePath())
        .WriteString(u"Download"_s, u"URL"_s, u"http://127.0.0.1:%1/"_s.arg(kvtest::closedPort()));
    // The settings file is removed however the test ends, so later tests start without the
    // download URL.
    const auto removeSettings = qScopeGuard([] { QFile::remove(settingsFilePath()); });
    // A fresh window each time: a key pressed while the window is still being
    // activated again after a dialog could be lost.
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The file dialog cancelled, a message acknowledged.
    if (fileDialog)
        FileChooser::setNextAnswer({});
    if (!message.isNull())
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    QSignalSpy spy(w.findChild<QAction *>(action), &QAction::triggered);
    QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
    // QTRY_COMPARE keeps processing events until the action has fired once or the timeout passes.
    QTRY_COMPARE(spy.count(), 1);
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    // Exactly one box when a message is expected, none otherwise.
    QCOMPARE(asked.size(), message.isNull() ? 0 : 1);
    if (!message.isNull())
        QVERIFY2(asked.first().text.contains(message), qPrintable(asked.first().text));
    // Zero means the queued dialog answer, if any, was taken.
    QCOMPARE(FileChooser::discardAnswers(), 0);
}

// first is a name inside m_dir; rows is how many cans the window should show afterwards.
void TestMainWindow::startsWithCommandLine_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("rows");
    QTest::addRow("existing list, second argument ignored") << u"liste.txt"_s << 3;
    QTest::addRow("missing file") << u"fehlt.txt"_s << 0;
    QTest::addRow("folder") << u"ordner"_s << 0;
}

void TestMainWindow::startsWithCommandLine()
{
    QFETCH(QString, first);
    QFETCH(int, rows);
    // The list and the folder exist in every row; the other rows name a file that does not exist
    // or the folder itself.
    writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans)));
    QDir(m_dir.path()).mkdir(u"ordner"_s);
    const QString path = m_dir.filePath(first);
    // The second argument is always the folder and must change nothing.
    TwKelvraCanMain w({path, m_dir.filePath(u"ordner"_s)});
    // A missing file or a folder is passed over without any box.
    QCOMPARE(messagesShown(), QStringList());
    QCOMPARE(w.document().view().rowCount(), rows);
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit."_s);
    // Panel 2 shows the native path only when a list was loaded.
    QCOMPARE(kvtest::panelText(w, 2), rows ? QDir::toNativeSeparators(path) : QString());
}

void TestMainWindow::loadsListIntoRowsAndPanels()
{
    TwKelvraCanMain w({});
    // The tester checks the model's signals and answers for consistency during both loads below.
    QAbstractItemModelTester tester(w.lvDosen->model());
    const QString path = writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans, u"24.12.2026"_s)));
    w.LoadFromFile(path);
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Ale"_s, u"bier"_s, u"Zwickel"_s}));
    QCOMPARE(columnTexts(w, 1), (QStringList{u"Alpha Bräu"_s, u"Zeta Bräu"_s, u"Mittel Bräu"_s}));
    // Panel 1 shows the edition with twelve blanks after it.
    QCOMPARE(kvtest::panelText(w, 1), u"Ausgabe 24.12.2026"_s + QString(12, u' '));
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(path));
    // The three cans come from a file of six lines, all kept as read.
    QCOMPARE(w.LoadedStrings().lines.size(), 6);
    QCOMPARE(w.LoadedStrings().encoding, TextEncoding::Ansi);
    // Row 1 is "bier" after sorting by caption, and column 3 is its country.
    QCOMPARE(w.lvDosen->model()->index(1, 3).data().toString(), u"Belgien"_s);

    // Loading again replaces the rows instead of adding to them.
    w.LoadFromFile(path);
    QCOMPARE(w.document().view().rowCount(), 3);
}

// Each row gives file bytes and how many of its lines stay in LoadedStrings after the refusal:
// none for an empty file, all for a file that is whole but whose third line differs.
void TestMainWindow::rejectsWrongFormatButKeepsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    const QStringList valid = kvtest::listLines(kThreeCans);
    QTest::addRow("empty file") << QByteArray() << 0;
    QTest::addRow("two lines") << kvtest::ansiFile(valid.first(2)) << 2;
    QStringList shifted = valid;
    // The third line (index 2) is the one changed, by a leading blank or by lower case, and either
    // is enough to refuse the file.
    shifted[2].prepend(u' ');
    QTest::addRow("header shifted") << kvtest::ansiFile(shifted) << 6;
    QStringList lower = valid;
    lower[2] = lower[2].toLower();
    QTest::addRow("header in lower case") << kvtest::ansiFile(lower) << 6;
}

void TestMainWindow::rejectsWrongFormatButKeepsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    TwKelvraCanMain w({});
    // Panel 1 is preset so that the test can show a refused file leaves it alone, while panel 2
    // still takes the new path.
    kvtest::child<QLabel>(w, "stStatusPanel1")->setText(u"vorher"_s);
    const QString path = writeList(bytes);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.LoadFromFile(path);
    const QStringList shown = messagesShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith(kFormatHeadline));
    QVERIFY(shown.first().contains(u"Das Dateiformat der anzuzeigenden Datei entspricht nicht dem Dateiformat von "
                                   "Ruv's Bier. Daher kann die Datei nicht geöffnet werden."_s));
    QCOMPARE(w.document().view().rowCount(), 0);
    QCOMPARE(w.LoadedStrings().lines.size(), lines);
    QCOMPARE(kvtest::panelText(w, 1), u"vorher"_s);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(path));
}

// formatMessage asks for the wrong-format box; nulLine is the line the NUL warning names; captions
// are column 0 in the order shown.
void TestMainWindow::readsBadInputWithoutHarm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("formatMessage");
    QTest::addColumn<int>("nulLine");  // the line the warning names; 0: no warning
    QTest::addColumn<QStringList>("captions");
    const QStringList valid = kvtest::listLines(kThreeCans);
    const QByteArray crlf = kvtest::ansiFile(valid);
    const QStringList sorted{u"Ale"_s, u"bier"_s, u"Zwickel"_s};

    // CR alone and LF alone as line ends give the same three rows as CRLF.
    QTest::addRow("cr only") << QByteArray(crlf).replace("\r\n", "\r") << false << 0 << sorted;
    QTest::addRow("lf only") << QByteArray(crlf).replace("\r\n", "\n") << false << 0 << sorted;
    QTest::addRow("nul in the middle") << crlf.left(crlf.indexOf("Zwickel")) + '\0' + crlf.mid(crlf.indexOf("Zwickel"))
                                       << false << 6 << QStringList{u"Ale"_s, u"bier"_s};
    QTest::addRow("utf-16 without bom") << QByteArray(reinterpret_cast<const char *>(valid.join(u"\r\n").utf16()),
                                                      valid.join(u"\r\n").size() * 2)
                                        << true << 1 << QStringList();
    // A UTF-8 byte-order mark with nothing after it is not a list, but holds no NUL.
    QTest::addRow("bom and nothing else") << "\xEF\xBB\xBF"_ba << true << 0 << QStringList();
    // Starts with a CR; its first NUL is byte 61.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 256);
    QTest::addRow("binary garbage") << garbage << true << 2 << QStringList();
    QStringList longLines = valid;
    longLines.append(u"  Langer Name"_s + QString(100000, u'x'));
    QTest::addRow("line of 100000 characters")
        << kvtest::ansiFile(longLines) << false << 0
        << QStringList{u"Ale"_s, u"bier"_s, u"Langer Name"_s + QString(21, u'x'), u"Zwickel"_s};
    // After a UTF-8 byte-order mark, each of the two bytes that are not UTF-8 becomes U+FFFD and
    // the file loads without a box.
    QTest::addRow("invalid utf-8 after bom") << "\xEF\xBB\xBF"_ba + QByteArray(crlf).replace("Ale", "A\xFF\xFE")
                                             << false << 0 << QStringList{u"A\uFFFD\uFFFD"_s, u"bier"_s, u"Zwickel"_s};
}

// A NUL ends the text; the user is told where, after the list is shown,
// since saving it back would lose the rest of the file.
void TestMainWindow::readsBadInputWithoutHarm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, formatMessage);
    QFETCH(int, nulLine);
    QFETCH(QStringList, captions);
    TwKelvraCanMain w({});
    const QString path = writeList(bytes);
    QStringList expected;
    // Boxes are expected in this order, the format box before the NUL warning, and one Enter is
    // queued for each.
    if (formatMessage)
        expected.append(kFormatHeadline);
    if (nulLine > 0)
        expected.append(
            u"Die Datei enthält ab Zeile %1 ein NUL-Zeichen; der Rest der Datei wurde nicht gelesen."_s.arg(nulLine));
    for (qsizetype i = 0; i < expected.size(); ++i)
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.LoadFromFile(path);
    const QStringList shown = messagesShown();
    QCOMPARE(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        QVERIFY2(shown[i].contains(expected[i]), qPrintable(shown[i]));
    QCOMPARE(columnTexts(w, 0), captions);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(path));
}

// A second list whose second line is replaced by "* ohne" has no edition: panel 1 keeps the first
// list's edition while panel 2 moves to the second file.
void TestMainWindow::keepsEditionWhenNewListHasNone()
{
    TwKelvraCanMain w({});
    w.LoadFromFile(writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans, u"01.01.2026"_s))));
    QStringList noEdition = kvtest::listLines(kThreeCans);
    noEdition[1] = u"* ohne"_s;
    w.LoadFromFile(writeList(kvtest::ansiFile(noEdition), u"zweite.txt"_s));
    QCOMPARE(kvtest::panelText(w, 1).trimmed(), u"Ausgabe 01.01.2026"_s);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(m_dir.filePath(u"zweite.txt"_s)));
}

// What the panels show is the file's text and name, never read as markup:
// a screen reader says what a user sees.
void TestMainWindow::panelsShowPlainText()
{
    TwKelvraCanMain w({});
    QStringList lines = kvtest::listLines(kThreeCans);
    // The edition line carries tags and an entity, which must show as typed.
    lines[1] = u"* Ausgabe <b>fett</b> &amp; <i>schr\u00E4g"_s;
    const QString path = writeList(kvtest::ansiFile(lines), kvtest::markupFileName());
    w.LoadFromFile(path);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList shown{kvtest::panelText(w, 1), kvtest::panelText(w, 2)};
    // Panel 1 shows the edition line from its third character, at most 30 characters of it.
    QCOMPARE(shown, (QStringList{lines[1].mid(2, 30), QDir::toNativeSeparators(path)}));
    // Both panels' accessible names must equal their shown text.
    for (int panel = 1; panel < 3; ++panel) {
        const auto *label = w.stStatus->findChild<QLabel *>(u"stStatusPanel%1"_s.arg(panel));
        QVERIFY(label);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), shown[panel - 1]);
    }
}

void TestMainWindow::opensThroughDialog()
{
    TwKelvraCanMain w({});
    const QString path = writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans)));
    // Queues the file the dialog would return and triggers Open; no box may follow, whether the
    // file exists or not.
    const auto open = [&w](const QString &file) {
        FileChooser::setNextAnswer(file);
        w.acFileOpen->trigger();
        QCOMPARE(messagesShown(), QStringList());
    };
    open(path);
    QCOMPARE(w.document().view().rowCount(), 3);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(path));
    {
        // No answer is queued here, so the real dialog opens; the answerer checks its title and
        // filter and rejects it.
        ModalAnswerer answerer([](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), u"Dosenliste öffnen"_s);
            QCOMPARE(dialog->nameFilters(), QStringList{u"Davizazavadezun (*.txt)"_s});
            ModalAnswerer::reject(modal);
        });
        w.acFileOpen->trigger();
        QCOMPARE(answerer.count(), 1);
    }
    // A file that does not exist is passed over silently: the loaded rows and panel 2 stay.
    open(m_dir.filePath(u"gibtsnicht.txt"_s));
    QCOMPARE(w.document().view().rowCount(), 3);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(path));
}

void TestMainWindow::sortsByClickedHeader()
{
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAbstractItemModelTester tester(w.lvDosen->model());
    // With no rows the click only stores the column; the list loaded next is sorted by country at
    // once.
    clickHeader(w.lvDosen->header(), 3);  // with no rows: remembered for the next list
    QCOMPARE(w.ColumnToSort(), 3);
    w.LoadFromFile(writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans))));
    const QStringList byCountry{u"bier"_s, u"Zwickel"_s, u"Ale"_s};
    QCOMPARE(columnTexts(w, 0), byCountry);

    w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(0, 0));  // "bier"
    // Column 7 sorts as text, "" before "10" before "9", so "bier" moves from row 0 to row 2.
    clickHeader(w.lvDosen->header(), 7);
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Zwickel"_s, u"Ale"_s, u"bier"_s}));
    QCOMPARE(w.lvDosen->currentIndex().row(), 2);  // the selection moves with its row
    // A second click on the same column leaves the order as it is.
    clickHeader(w.lvDosen->header(), 7);
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Zwickel"_s, u"Ale"_s, u"bier"_s}));
    clickHeader(w.lvDosen->header(), 0);
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Ale"_s, u"bier"_s, u"Zwickel"_s}));
}

void TestMainWindow::editsCaptionInPlace()
{
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.LoadFromFile(writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans))));
    const QStringList before = w.LoadedStrings().lines.toStringList();
    const QModelIndex first = w.lvDosen->model()->index(0, 0);
    w.lvDosen->setFocus();
    w.lvDosen->setCurrentIndex(first);
    // F2 opens a line editor inside the view's viewport, found as its only QLineEdit child.
    QTest::keyClick(w.lvDosen, Qt::Key_F2);
    auto *editor = w.lvDosen->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Altbier"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w.document().view().cell(0, 0).toString(), u"Altbier"_s);  // the delegate commits queued
    // The edit changes only the shown cell: the lines read from the file stay as loaded.
    QCOMPARE(w.LoadedStrings().lines, before);
    // Only the caption column can be edited; the brewery's cell lacks the editable flag.
    QVERIFY(!(w.lvDosen->model()->flags(w.lvDosen->model()->index(0, 1)) & Qt::ItemIsEditable));
}

// A file of a million one-character records would cost many times its size
// in memory: refused with a German message through Open, and the window
// usable.
void TestMainWindow::refusesFileTooLargeForMemory()
{
    TwKelvraCanMain w({});
    // The list's header lines with no cans, then 1,200,000 lines of one character, each three
    // bytes with its CRLF.
    const QByteArray tiny = kvtest::ansiFile(kvtest::listLines({})) + QByteArray("x\r\n").repeated(1'200'000);
    FileChooser::setNextAnswer(writeList(tiny, u"winzig.txt"_s));
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.acFileOpen->trigger();
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().text.startsWith(u"Die Datei ist zu groß"_s), qPrintable(asked.first().text));
    QCOMPARE(w.document().view().rowCount(), 0);
    // The refused file leaves no text in the document, and a normal list loads afterwards as
    // usual.
    QVERIFY(!w.document().hasText());

    w.LoadFromFile(writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans))));
    QCOMPARE(columnTexts(w, 0), (QStringList{u"Ale"_s, u"bier"_s, u"Zwickel"_s}));
}

// Memory running out in the middle of a change of the rows (injected here):
// the user reads why, the view hears the end of every change it heard begin,
// and the rows stay as they were.
void TestMainWindow::reportsMemoryRunningOutAndStaysUsable()
{
    TwKelvraCanMain w({writeList(kvtest::ansiFile(kvtest::listLines(kThreeCans)))});
    w.show();
    auto *model = qobject_cast<CanListModel *>(w.lvDosen->model());
    // In QtTest mode a broken signal pair fails this test instead of only being logged.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.lvDosen->setCurrentIndex(model->index(2, 0));
    // Throws inside the model's change, after it has begun, so the model's handling of a failed
    // change is what is tested.
    const auto failing = [](CanListDocument &) { throw std::bad_alloc(); };
    for (const auto &change : std::initializer_list<std::function<void()>>{[&] { model->relayout(failing); },
                                                                           [&] { model->reset(failing); }}) {
        QSignalSpy laidOut(model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
        // runGuarded is expected to turn the bad_alloc into the box checked below.
        runGuarded(change);
        const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, u"Nicht genügend Arbeitsspeicher."_s);
        // Exactly one closing signal, layoutChanged for relayout or modelReset for reset, per
        // change.
        QCOMPARE(laidOut.count() + reset.count(), 1);
        QVERIFY(!w.lvDosen->grab().isNull());
        QCOMPARE(columnTexts(w, 0), (QStringList{u"Ale"_s, u"bier"_s, u"Zwickel"_s}));
    }
    // After both failures the model still sorts: column 7 as text gives "", "10", "9".
    kvtest::clickHeader(w.lvDosen->header(), 7);
    QCOMPARE(columnTexts(w, 7), (QStringList{u""_s, u"10"_s, u"9"_s}));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
