// The marks in the main window: the menu "Markieren" and its shortcuts, the
// marks of the selected rows with their sign, undo, the want list, the
// marks of a new edition, and a database the window cannot use.

#include "kc_main.h"
#include "kc_marksstore.h"
#include "kc_markswithoutcan.h"
#include "kc_statisticscounter.h"
#include "kc_statisticswindow.h"
#include "kl_msgbx.h"
#include "kvtestgui.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Sorted by caption: Ale, Bock, Export, Zwickel.
const QList<QStringList> kCans{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"7"_s},
    {u"Export"_s, u"Brauerei E"_s, u"Dortmund"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"8"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"12"_s},
    {u"Bock"_s, u"Brauerei B"_s, u"Einbeck"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"13"_s},
};

// A shown main window with the list, its marks in a database of its own.
class Window
{
public:
    // Points the marks store at a file in this object's own temporary directory before the main
    // window is built and the list loaded, so every test starts with an empty database of its own
    // and never touches another.
    explicit Window(const QList<QStringList> &cans = kCans)
    {
        useMarksFile(path(u"kvcan-marks.sqlite"_s));
        m_window = std::make_unique<TwKelvraCanMain>(QStringList{});
        load(cans);
        m_window->show();
        // Key clicks on the table only arrive in an active window, so a window that never becomes
        // active ends the whole run here rather than failing later on missing marks.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("main window not shown");
    }
    // Clears the store's file before the members go; the window is destroyed next, and the
    // temporary directory last.
    ~Window() { useMarksFile({}); }

    // Each call overwrites the same liste.txt, so a second load with changed rows stands for the
    // next edition of the same list.
    void load(const QList<QStringList> &cans)
    {
        // The list is written as an ANSI-encoded file of list lines, one line per entry of cans,
        // and opened through the window's own loading.
        m_window->LoadFromFile(kvtest::writeFile(path(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(cans))));
    }
    TwKelvraCanMain &operator*() { return *m_window; }
    QTreeView *table() const { return m_window->lvDosen; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Selects the rows shown, by number.
    void select(std::initializer_list<int> rows)
    {
        table()->setFocus();
        // Without this, rows from an earlier select would stay selected and be marked too.
        table()->clearSelection();
        for (const int row : rows)
            table()->selectionModel()->select(table()->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // What each row's sign says to a screen reader, in the order shown.
    QStringList signs() const
    {
        QStringList said;
        // Reads column 0 of each row through AccessibleDescriptionRole; an unmarked row gives an
        // empty string, so the list always has one entry per shown row.
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            said.append(table()->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString());
        return said;
    }
    // Runs the command, answering its text question with the text.
    void answer(const char *command, const QString &text)
    {
        // The answerer handles the modal dialog the command opens; a failing QVERIFY here leaves
        // only the lambda, and the failure is recorded for the test.
        const kvtest::ModalAnswerer answerer([&](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            input->setTextValue(text);
            input->accept();
        });
        // The answerer stays alive until the triggered command has returned.
        kvtest::action(*m_window, command)->trigger();
    }
    // The marks' columns the table shows.
    QStringList markColumnsShown() const
    {
        QStringList shown;
        // Mark columns follow the list's own columns, so counting starts at ColumnCount and only
        // sections not hidden in the header are listed, by their header text.
        for (int column = ColumnCount; column < table()->model()->columnCount(); ++column)
            if (!table()->header()->isSectionHidden(column))
                shown.append(table()->model()->headerData(column, Qt::Horizontal).toString());
        return shown;
    }
    QString withoutCan() const
    {
        const auto *label = m_window->findChild<QLabel *>(u"lbMarksWithoutCan"_s);
        // A hidden label reads as an empty string, so tests compare with QString() for "no marks
        // without a can".
        return label->isVisible() ? label->text() : QString();
    }

private:
    // Declared before the window: built first, so path() already works in the constructor, and
    // removed only after the window is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<TwKelvraCanMain> m_window;
};

}  // namespace

// Each slot builds its own Window and so its own list and marks database; none depends on another
// having run.
class TestMarksWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offersTheMenu();
    void marksSelectedRowsAndUndoes();
    void asksTheNumberOfDoubles();
    void showsTheWantList();
    void keepsMarksForTheNextEdition();
    void aBrokenDatabaseCostsNotTheList();
    void showsTheMarkColumns();
    void sortsByAMarkColumn_data();
    void sortsByAMarkColumn();
    void savesTheMarkColumnsShown_data();
    void savesTheMarkColumnsShown();
    void handlesMarksWithoutCan_data();
    void handlesMarksWithoutCan();
    void countsTheStatuses();
};

void TestMarksWindow::offersTheMenu()
{
    Window window;
    const QStringList menus = [&] {
        QStringList titles;
        for (QAction *menu : (*window).meMain->actions())
            titles.append(menu->text().remove(u'&'));
        return titles;
    }();
    // The marks menu must be the second to last entry of the menu bar.
    QCOMPARE(menus.indexOf(u"Markieren"_s), menus.size() - 2);
    auto *menu = kvtest::child<QMenu>(*window, "miMarks");
    QStringList entries;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            entries.append(action->text().remove(u'&') + u' ' + action->shortcut().toString());
    QCOMPARE(
        entries,
        (QStringList{u"Habe ich Ctrl+1"_s, u"Suche ich Ctrl+2"_s, u"Doppelt… Ctrl+3"_s, u"Zustand… "_s, u"Notiz… "_s,
                     u"Markierung entfernen "_s, u"Dose geändert: neue Werte übernehmen "_s,
                     u"Markieren rückgängig Ctrl+Z"_s, u"Fehlliste "_s, u"Tauschliste "_s,
                     u"Markierungen exportieren… "_s, u"Markierungen importieren… "_s, u"Markierungen ohne Dose… "_s}));
    // No shortcut of the window is taken twice.
    QStringList shortcuts;
    // Every action of the window is gathered, not just the marks menu, so a marks shortcut
    // clashing with any other is caught.
    for (QAction *action : (*window).findChildren<QAction *>())
        if (!action->shortcut().isEmpty())
            shortcuts.append(action->shortcut().toString());
    // Equal sizes of the set and the list mean no shortcut text occurs twice.
    QCOMPARE(QSet<QString>(shortcuts.begin(), shortcuts.end()).size(), shortcuts.size());
    // The row context menu offers the same action as the menu, not a copy of it.
    QVERIFY(kvtest::child<QMenu>(*window, "pmRowMarks")->actions().contains(kvtest::action(*window, "acMarkHave")));
}

void TestMarksWindow::marksSelectedRowsAndUndoes()
{
    Window window;
    window.select({0, 2});
    // Ctrl+1 marks Ale and Export as Habe.
    QTest::keyClick(window.table(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window.signs(), (QStringList{u"Habe"_s, u""_s, u"Habe"_s, u""_s}));
    // The mark is also shown as an icon, not only said to a screen reader.
    QVERIFY(!window.table()->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    window.select({2, 3});
    // Ctrl+2 on Export and Zwickel overwrites Export's Habe with Suche.
    QTest::keyClick(window.table(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window.signs(), (QStringList{u"Habe"_s, u""_s, u"Suche"_s, u"Suche"_s}));
    // Ctrl+Z takes back only the last step: Export is Habe again and Zwickel unmarked.
    QTest::keyClick(window.table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.signs(), (QStringList{u"Habe"_s, u""_s, u"Habe"_s, u""_s}));
    // After one undo the action is disabled although the Ctrl+1 step came before, so undo reaches
    // back one step only.
    QVERIFY(!kvtest::action(*window, "acMarkUndo")->isEnabled());
    window.select({0});
    kvtest::action(*window, "acMarkRemove")->trigger();
    QCOMPARE(window.signs(), (QStringList{u""_s, u""_s, u"Habe"_s, u""_s}));
}

void TestMarksWindow::asksTheNumberOfDoubles()
{
    Window window;
    window.select({1});
    {
        const kvtest::ModalAnswerer answerer([](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            // The dialog's spin box is set directly, so 3 doubles are asked for Bock.
            input->findChild<QSpinBox *>()->setValue(3);
            input->accept();
        });
        QTest::keyClick(window.table(), Qt::Key_3, Qt::ControlModifier);
        // Exactly one question per Ctrl+3.
        QCOMPARE(answerer.count(), 1);
    }
    QCOMPARE(window.signs(), (QStringList{u""_s, u"Doppelt (3)"_s, u""_s, u""_s}));
    {
        // Cancelling the second question must leave the earlier count of 3 as it was.
        const kvtest::ModalAnswerer answerer(kvtest::ModalAnswerer::reject);
        QTest::keyClick(window.table(), Qt::Key_3, Qt::ControlModifier);
    }
    QCOMPARE(window.signs(), (QStringList{u""_s, u"Doppelt (3)"_s, u""_s, u""_s}));
}

void TestMarksWindow::showsTheWantList()
{
    Window window;
    window.select({1, 3});
    // Bock and Zwickel become Suche; the want list then shows just these two, in caption order.
    QTest::keyClick(window.table(), Qt::Key_2, Qt::ControlModifier);
    kvtest::action(*window, "acMarkWantList")->trigger();
    QCOMPARE(kvtest::columnTexts(*window, ColCaption), (QStringList{u"Bock"_s, u"Zwickel"_s}));
    // Unmarked again, a row leaves the want list.
    window.select({0});
    // Row 0 of the filtered list is Bock; it disappears at once, without reopening the want list.
    kvtest::action(*window, "acMarkRemove")->trigger();
    QCOMPARE(kvtest::columnTexts(*window, ColCaption), QStringList{u"Zwickel"_s});
}

void TestMarksWindow::keepsMarksForTheNextEdition()
{
    Window window;
    window.select({0, 3});
    QTest::keyClick(window.table(), Qt::Key_2, Qt::ControlModifier);
    // Before a new edition every mark still has its can.
    QCOMPARE(window.withoutCan(), QString());
    // The Ale is gone, the Zwickel moved to another place.
    QList<QStringList> next = kCans;
    // Index 2 of kCans in file order is the Ale, not the shown row 2.
    next.removeAt(2);
    // A ninth field is appended to the Zwickel; the changed field makes its mark say "Dose
    // geändert".
    next[0] << u"Regal 2"_s;
    window.load(next);
    QCOMPARE(kvtest::columnTexts(*window, ColCaption), (QStringList{u"Bock"_s, u"Export"_s, u"Zwickel"_s}));
    QCOMPARE(window.signs(), (QStringList{u""_s, u""_s, u"Suche, Dose geändert"_s}));
    // The Ale's Suche is kept in the database and counted as a mark without a can.
    QCOMPARE(window.withoutCan(), u"1 Markierung ohne Dose"_s);
    window.select({2});
    // Confirming takes the new values over, so the changed flag goes and Suche stays.
    kvtest::action(*window, "acMarkConfirm")->trigger();
    QCOMPARE(window.signs(), (QStringList{u""_s, u""_s, u"Suche"_s}));
    // The edition after has the Ale back, and the Zwickel where it was.
    window.load(kCans);
    // The Ale gets its Suche back, and the Zwickel, now without the confirmed ninth field, counts
    // as changed again.
    QCOMPARE(window.signs(), (QStringList{u"Suche"_s, u""_s, u""_s, u"Suche, Dose geändert"_s}));
    QCOMPARE(window.withoutCan(), QString());
}

void TestMarksWindow::aBrokenDatabaseCostsNotTheList()
{
    QTemporaryDir dir;
    // A text file is given as the marks database, so the window must work on without one it can
    // use.
    const QString database = kvtest::writeFile(dir.filePath(u"kaputt.sqlite"_s), "Bierbezeichnung;Status\r\n");
    // Answers every message box, so none blocks the test; what was asked is collected for
    // takeAsked.
    const kvtest::AnsweringBoxes boxes;
    useMarksFile(database);
    {
        TwKelvraCanMain window({});
        window.LoadFromFile(
            kvtest::writeFile(dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans))));
        // The store's path is cleared right after loading; the checks below use the window as it
        // is.
        useMarksFile({});
        // All four rows load in spite of the broken database.
        QCOMPARE(window.lvDosen->model()->rowCount(), 4);
        const QList<MessageBoxes::Asked> told = MessageBoxes::takeAsked();
        // The reason is told once, and the message names the missing database.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].text.contains(u"keine Datenbank"_s), qPrintable(told[0].text));
        window.lvDosen->selectionModel()->select(window.lvDosen->model()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        kvtest::action(window, "acMarkHave")->trigger();
        // Trying to mark gives one more message.
        QCOMPARE(MessageBoxes::takeAsked().size(), 1);
        // Opened again: the same reason is not said twice.
        window.LoadFromFile(dir.filePath(u"liste.txt"_s));
        // Loading again tells nothing, as the reason was already said.
        QCOMPARE(MessageBoxes::takeAsked().size(), 0);
    }
    // The unusable file is left byte for byte as it was.
    QCOMPARE(kvtest::readFile(database), QByteArray("Bierbezeichnung;Status\r\n"));
}

void TestMarksWindow::showsTheMarkColumns()
{
    Window window;
    // A list without marks shows none of the mark columns.
    QCOMPARE(window.markColumnsShown(), QStringList());
    auto *columnMenu = kvtest::child<QMenu>(*window, "pmColumns");
    // Emitting aboutToShow lets the column menu update its actions as it would before opening.
    Q_EMIT columnMenu->aboutToShow();
    // acColumn10 is not offered while the list has no marks.
    QVERIFY(!kvtest::action(*window, "acColumn10")->isVisible());
    window.select({1});
    QTest::keyClick(window.table(), Qt::Key_2, Qt::ControlModifier);
    window.answer("acMarkGrade", u"1-"_s);
    // Markup and ampersand in a note must come out as literal text in the column.
    window.answer("acMarkNote", u"<b>Dose</b> & Deckel"_s);
    QCOMPARE(window.markColumnsShown(), (QStringList{u"Status"_s, u"Zustand"_s, u"Notiz"_s}));
    const QAbstractItemModel *model = window.table()->model();
    QCOMPARE((QStringList{model->index(1, ColStatus).data().toString(), model->index(1, ColGrade).data().toString(),
                          model->index(1, ColNote).data().toString()}),
             (QStringList{u"Suche"_s, u"1-"_s, u"<b>Dose</b> & Deckel"_s}));
    for (const int column : {ColStatus, ColGrade, ColNote}) {
        // Mark columns are shown only; the table does not edit them.
        QVERIFY(!(model->flags(model->index(1, column)) & Qt::ItemIsEditable));
        // Each mark column gets at least 50 pixels, so it is not shown collapsed.
        QVERIFY(window.table()->header()->sectionSize(column) >= 50);
    }
    // Hidden in the column menu, they stay hidden while the list is marked.
    Q_EMIT columnMenu->aboutToShow();
    QVERIFY(kvtest::action(*window, "acColumn10")->isVisible());
    // Triggering acColumn10 hides the Status column.
    kvtest::action(*window, "acColumn10")->trigger();
    QCOMPARE(window.markColumnsShown(), (QStringList{u"Zustand"_s, u"Notiz"_s}));
    window.select({2});
    QTest::keyClick(window.table(), Qt::Key_1, Qt::ControlModifier);
    // A new mark does not bring the hidden column back.
    QCOMPARE(window.markColumnsShown(), (QStringList{u"Zustand"_s, u"Notiz"_s}));
    // Opened again, a marked list shows them; a list without marks does not.
    window.load(kCans);
    // Loading a marked list again shows all three mark columns.
    QCOMPARE(window.markColumnsShown(), (QStringList{u"Status"_s, u"Zustand"_s, u"Notiz"_s}));
    // One row of four fields and no marks: no mark columns.
    window.load({{u"Pils"_s, u"Brauerei P"_s, u"Pilsen"_s, u"Tschechien"_s}});
    QCOMPARE(window.markColumnsShown(), QStringList());
}

void TestMarksWindow::sortsByAMarkColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("zwickelUnmarked");
    // Zwickel: Habe, 2, "b"; Export: Doppelt (2), 1-; Ale: Suche, "gut", "a";
    // Bock: nothing. Rows without a value come last either way, in file
    // order (Zwickel, Export, Ale, Bock).
    const auto captions = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
    // Status sorts in the order Habe, Suche, Doppelt and not alphabetically: Zwickel (Habe), Ale
    // (Suche), Export (Doppelt), then Bock without a mark. Once unmarked, the Zwickel joins Bock
    // at the end, before it in file order.
    QTest::addRow("Status") << int(ColStatus) << false << captions("Zwickel Ale Export Bock")
                            << captions("Ale Export Zwickel Bock");
    QTest::addRow("Status absteigend") << int(ColStatus) << true << captions("Export Ale Zwickel Bock")
                                       << captions("Export Ale Zwickel Bock");
    // Grades compare as text: "1-" before "2" before "gut", giving Export, Zwickel, Ale.
    QTest::addRow("Zustand") << int(ColGrade) << false << captions("Export Zwickel Ale Bock")
                             << captions("Export Ale Zwickel Bock");
    QTest::addRow("Zustand absteigend") << int(ColGrade) << true << captions("Ale Zwickel Export Bock")
                                        << captions("Ale Export Zwickel Bock");
    // Export and Bock have no note; after unmarking, the Zwickel has none either and, first in
    // file order, stays before Export.
    QTest::addRow("Notiz") << int(ColNote) << false << captions("Ale Zwickel Export Bock")
                           << captions("Ale Zwickel Export Bock");
    QTest::addRow("Notiz absteigend") << int(ColNote) << true << captions("Zwickel Ale Export Bock")
                                      << captions("Ale Zwickel Export Bock");
}

void TestMarksWindow::sortsByAMarkColumn()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, zwickelUnmarked);
    Window window;
    // Sorted by caption: Ale, Bock, Export, Zwickel.
    window.select({3});
    // Row 3 is the Zwickel: Habe, grade 2, note b.
    kvtest::action(*window, "acMarkHave")->trigger();
    window.answer("acMarkGrade", u"2"_s);
    window.answer("acMarkNote", u"b"_s);
    window.select({0});
    // Row 0 is the Ale: Suche, grade gut, note a.
    kvtest::action(*window, "acMarkWant")->trigger();
    window.answer("acMarkGrade", u"gut"_s);
    window.answer("acMarkNote", u"a"_s);
    window.select({2});
    {
        // The answerer with no handler closes the question of the number of doubles; the data rows
        // expect Export as Doppelt (2).
        const kvtest::ModalAnswerer answerer;
        kvtest::action(*window, "acMarkDouble")->trigger();
    }
    window.answer("acMarkGrade", u"1-"_s);
    QAction *descendingAction = kvtest::action(*window, "acViewDescending");
    // Leaves acViewDescending unchecked when the function exits, also when a failing check returns
    // early.
    const auto ascendingAgain = qScopeGuard([&] {
        if (descendingAction->isChecked())
            descendingAction->trigger();
    });
    if (descending)
        descendingAction->trigger();
    // The mark columns lie to the right; scrolling makes the header section visible so the click
    // lands on it.
    window.table()->scrollTo(window.table()->model()->index(0, column));
    kvtest::clickHeader(window.table()->header(), column);
    QCOMPARE(kvtest::columnTexts(*window, ColCaption), captions);
    QCOMPARE(window.table()->header()->sortIndicatorSection(), column);
    // The rows follow a mark as it changes.
    window.select({int(captions.indexOf(u"Zwickel"_s))});
    kvtest::action(*window, "acMarkRemove")->trigger();
    // The rows sort again as the mark goes, without another click on the header.
    QCOMPARE(kvtest::columnTexts(*window, ColCaption), zwickelUnmarked);
}

void TestMarksWindow::savesTheMarkColumnsShown_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("ale");
    // The ten list columns, without the leading quote of the first; each row adds it.
    const QByteArray ten = "Bierbezeichnung\",\"Brauerei\",\"Herkunftsort\",\"Herkunftsland\",\"MHD\",\"Anschaffung\","
                           "\"Sponsor\",\"Inv.Nr.\",\"Aufbewahrung\",\"Zusatzinformationen\"";
    // With the mark columns shown, Status, Anzahl, Zustand and Notiz follow the ten; the Ale line
    // ends with Suche, an empty count, 2- and an empty note.
    QTest::addRow("alle Spalten") << FileType::FullCsv << true
                                  << "\"" + ten + ",\"Status\",\"Anzahl\",\"Zustand\",\"Notiz\"\r\n"
                                  << QByteArray(",\"Suche\",\"\",\"2-\",\"\"\r\n");
    // With them hidden, neither header nor line gets a mark field; the Ale line ends with its
    // empty tenth field.
    QTest::addRow("alle Spalten, ausgeblendet") << FileType::FullCsv << false << "\"" + ten + "\r\n"
                                                << QByteArray("\"\"\r\n");
    QByteArray semicolons = ten;
    // The same header with semicolons between the quoted fields.
    semicolons.replace("\",\"", "\";\"");
    QTest::addRow("Semikolon") << FileType::SemicolonCsv << true
                               << "\"" + semicolons + ";\"Status\";\"Anzahl\";\"Zustand\";\"Notiz\"\r\n"
                               << QByteArray(";\"Suche\";\"\";\"2-\";\"\"\r\n");
}

void TestMarksWindow::savesTheMarkColumnsShown()
{
    QFETCH(FileType, type);
    QFETCH(bool, shown);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, ale);
    Window window;
    // Row 0 is the Ale, marked Suche with grade 2-.
    window.select({0});
    QTest::keyClick(window.table(), Qt::Key_2, Qt::ControlModifier);
    window.answer("acMarkGrade", u"2-"_s);
    if (!shown) {
        // The menu is brought up to date before its three actions are triggered to hide the
        // columns.
        Q_EMIT kvtest::child<QMenu>(*window, "pmColumns")->aboutToShow();
        for (const char *column : {"acColumn10", "acColumn11", "acColumn12"})
            kvtest::action(*window, column)->trigger();
    }
    const QString path = window.path(u"liste.csv"_s);
    QVERIFY(kvtest::saveAs(*window, path, type).isEmpty());
    // Splitting on '\n' drops it and keeps the '\r', so a newline is added back before comparing.
    const QList<QByteArray> lines = kvtest::readFile(path).split('\n');
    QVERIFY(lines.size() > 2);
    // Whatever comes before the quote in front of Bierbezeichnung is left out of the comparison.
    QCOMPARE(lines[0].mid(lines[0].indexOf("Bierbezeichnung") - 1) + '\n', header);
    QVERIFY2(lines[1].startsWith("\"Ale\""), lines[1].constData());
    QVERIFY2(QByteArray(lines[1] + '\n').endsWith(ale), lines[1].constData());
}

void TestMarksWindow::handlesMarksWithoutCan_data()
{
    QTest::addColumn<QString>("button");
    // mrYes or mrNo; copying asks nothing.
    QTest::addColumn<int>("answer");  // to the question the button asks; 0: none
    QTest::addColumn<QStringList>("signs");
    QTest::addColumn<int>("left");
    // The next edition without the Ale: Bock, Export, Zwickel; the Bock is
    // selected and marked Habe.
    QTest::addRow("Zuordnen ersetzt") << u"btAssign"_s << int(mrYes)
                                      << QStringList{u"Suche, Notiz: <i>Tausch</i>"_s, u""_s, u""_s} << 0;
    QTest::addRow("Zuordnen abgelehnt") << u"btAssign"_s << int(mrNo) << QStringList{u"Habe"_s, u""_s, u""_s} << 1;
    QTest::addRow("Löschen") << u"btRemove"_s << int(mrYes) << QStringList{u"Habe"_s, u""_s, u""_s} << 0;
    QTest::addRow("Löschen abgelehnt") << u"btRemove"_s << int(mrNo) << QStringList{u"Habe"_s, u""_s, u""_s} << 1;
    // Copying keeps both marks and only fills the clipboard.
    QTest::addRow("Kopieren") << u"btCopy"_s << 0 << QStringList{u"Habe"_s, u""_s, u""_s} << 1;
}

void TestMarksWindow::handlesMarksWithoutCan()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QStringList, signs);
    QFETCH(int, left);
    Window window;
    window.select({0});
    // The Ale gets Suche and a note with markup.
    kvtest::action(*window, "acMarkWant")->trigger();
    window.answer("acMarkNote", u"<i>Tausch</i>"_s);
    QList<QStringList> next = kCans;
    next.removeAt(2);
    window.load(next);
    window.select({0});
    // In the next edition row 0 is the Bock, marked Habe.
    kvtest::action(*window, "acMarkHave")->trigger();
    QCOMPARE(window.withoutCan(), u"1 Markierung ohne Dose"_s);

    // The count in the status bar opens the window.
    auto *count = kvtest::child<QLabel>(*window, "lbMarksWithoutCan");
    QTest::mouseClick(count, Qt::LeftButton);
    auto *dialog = kvtest::child<TwMarksWithoutCan>(*window, "TwMarksWithoutCan");
    QVERIFY(dialog->isVisible());
    const QAbstractItemModel *marks = dialog->view()->model();
    QCOMPARE(marks->rowCount(), 1);
    QStringList row;
    // Seven columns: status, count, note, then caption, brewery, place and country of the lost
    // can.
    for (int column = 0; column < 7; ++column)
        row.append(marks->index(0, column).data().toString());
    QCOMPARE(row,
             (QStringList{u"Suche"_s, u""_s, u"<i>Tausch</i>"_s, u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s}));
    // Each button must have an accessible name and be reachable by Tab.
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->text()));
        QVERIFY(b->focusPolicy() & Qt::TabFocus);
    }
    QVERIFY(!dialog->view()->accessibleName().isEmpty());

    // Cleared so the copy case checks text just put there.
    QGuiApplication::clipboard()->clear();
    if (answer != 0)
        MessageBoxes::setNextAnswer(qint16(answer));
    QTest::mouseClick(kvtest::child<QPushButton>(*dialog, qPrintable(button)), Qt::LeftButton);
    // Zero answers left means the queued answer was used by the button's question.
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
    QCOMPARE(window.signs(), signs);
    QCOMPARE(marks->rowCount(), left);
    QCOMPARE(window.withoutCan(), left == 0 ? QString() : u"1 Markierung ohne Dose"_s);
    if (button == u"btCopy")
        QVERIFY2(QGuiApplication::clipboard()->text().startsWith(u"Suche\t\t<i>Tausch</i>\tAle\tLiffey\t"_s),
                 qPrintable(QGuiApplication::clipboard()->text()));
    // Opened again, the marks are there as the database has them.
    window.load(next);
    QCOMPARE(window.signs(), signs);
    QCOMPARE(marks->rowCount(), left);
}

void TestMarksWindow::countsTheStatuses()
{
    Window window;
    kvtest::action(*window, "acViewStatistics")->trigger();
    auto *statistics = (*window).findChild<TwStatistics *>();
    QVERIFY(statistics && QTest::qWaitForWindowExposed(statistics));
    // Makes the counter settle at once; if it is still counting, waits up to 30 seconds for its
    // counted signal.
    const auto counted = [&] {
        auto *counter = statistics->findChild<StatisticsCounter *>();
        counter->settleNow();
        if (!statistics->isCounting())
            return true;
        QSignalSpy done(counter, &StatisticsCounter::counted);
        return done.wait(30000);
    };
    QVERIFY(counted());
    // Without marks the status line is hidden.
    QVERIFY(!statistics->lbStatuses->isVisible());
    window.select({0, 1});
    kvtest::action(*window, "acMarkWant")->trigger();
    window.select({2, 3});
    {
        const kvtest::ModalAnswerer answerer([](QWidget *dialog) {
            // Each of Export and Zwickel gets 3 doubles.
            qobject_cast<QInputDialog *>(dialog)->findChild<QSpinBox *>()->setValue(3);
            qobject_cast<QInputDialog *>(dialog)->accept();
        });
        kvtest::action(*window, "acMarkDouble")->trigger();
    }
    // 2 Suche from Ale and Bock; 2 Doppelt at 3 each gives 6 to trade.
    QCOMPARE(statistics->lbStatuses->text(),
             u"Markierungen: 0 Habe, 2 Suche, 2 Doppelt (6 zum Tauschen), 0 ohne Status"_s);
    QVERIFY(statistics->lbStatuses->isVisible());
    // Plain text, so no label text is read as markup.
    QCOMPARE(statistics->lbStatuses->textFormat(), Qt::PlainText);
    // The count is of the rows shown, as the rest of the window's.
    kvtest::action(*window, "acMarkWantList")->trigger();
    QVERIFY(counted());
    QCOMPARE(statistics->lbStatuses->text(),
             u"Markierungen: 0 Habe, 2 Suche, 0 Doppelt (0 zum Tauschen), 0 ohne Status"_s);
}

// Creates the application the GUI tests need and runs every slot.
QTEST_MAIN(TestMarksWindow)
#include "tst_markswindow.moc"
