// Several rows at once in the windows: picked with the keyboard and the
// mouse, copied as text and as a table, edited one at a time, saved and
// copied from the gone cans' window.

#include "kc_application.h"
#include "kc_candocument.h"
#include "kc_comparegone.h"
#include "kc_main.h"
#include "kc_rowselection.h"
#include "kvtestgui.h"
#include "kvworkbook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sorted by caption: Ale, Bock, Export, Märzen, Zwickel.
const QList<QStringList> kCans{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s, u""_s, u"7"_s},
    {u"Export"_s, u"Brauerei E"_s, u"Dortmund"_s, u"Deutschland"_s},
    {u"Ale"_s, u"Liffey & Söhne"_s, u"Dublin"_s, u"Irland"_s, u""_s, u"03.26"_s, u"<Onkel>"_s, u"12"_s},
    {u"Märzen"_s, u"Löwenkeller"_s, u"Wien"_s, u"Österreich"_s},
    {u"Bock"_s, u"Brauerei B"_s, u"Einbeck"_s, u"Deutschland"_s},
};
// The heading line that Ctrl+Shift+C puts above the copied rows: one tab-separated heading per
// column, with no tab after the last.
const QString kHeadings = u"Bierbezeichnung\tBrauerei\tHerkunftsort\tHerkunftsland\tMHD\tAnschaffung\tSponsor\t"
                          "Inv.Nr.\tAufbewahrung\tZusatzinformationen"_s;

using Keys = std::function<void(QTreeView *)>;

// Sends each press in the given order as one key click with its modifiers. Later presses act on
// where the earlier ones left the current row and the selection.
void keys(QTreeView *table, std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses)
{
    for (const auto &[key, modifiers] : presses)
        QTest::keyClick(table, key, modifiers);
}

// The first cell of each line of the clipboard's text.
QStringList copiedCaptions()
{
    // Lines are split on '\n' alone, so a trailing newline in the copied text would add an empty
    // last caption and fail every comparison. A line without a tab yields the whole line.
    QStringList captions;
    for (const QString &line : QGuiApplication::clipboard()->text().split(u'\n'))
        captions.append(line.section(u'\t', 0, 0));
    return captions;
}

// A shown main window with the list, the table focused on its first row.
class Window
{
public:
    // m_dir is declared before m_window, so the temporary folder exists before the window is
    // built, and it is removed only after the window is gone.
    Window() : m_window({})
    {
        // The list is written into the temporary folder and loaded. The caption sort after loading
        // makes row 0 Ale and row 4 Zwickel, which every row number in these tests relies on.
        m_window.LoadFromFile(kvtest::writeFile(path(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans))));
        m_window.show();
        // Key clicks reach the focused table only in an active window. Without one, every keyboard
        // test would fail for no reason of its own, so the whole run stops here.
        if (!QTest::qWaitForWindowActive(&m_window))
            qFatal("main window not shown");
        table()->setFocus();
        // The pick cases assume this start: the Ctrl+Down case expects Ale in its copy, so the
        // first row counts as picked before any key is pressed.
        table()->setCurrentIndex(table()->model()->index(0, ColCaption));
    }

    TwKelvraCanMain &operator*() { return m_window; }
    TwKelvraCanMain *operator->() { return &m_window; }
    QTreeView *table() const { return m_window.lvDosen; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The row is a row of the view's model, so it counts in the order shown. The click lands in
    // the middle of that row's brewery cell.
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = table()->visualRect(table()->model()->index(row, ColBrewery)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, at);
    }

private:
    QTemporaryDir m_dir;
    TwKelvraCanMain m_window;
};

}  // namespace

// Each slot builds its own Window, so the list, its sort and the temporary folder start anew. The
// clipboard, though, is shared by all of them.
class TestRowsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void copiesTheRowsPickedWithTheKeyboard_data();
    void copiesTheRowsPickedWithTheKeyboard();
    void copiesTheRowsPickedWithTheMouseInTheOrderShown();
    void editsOnlyTheCurrentRow();
    void savesTheSelection_data();
    void savesTheSelection();
    void copiesGoneCans();
};

void TestRowsWindow::initTestCase()
{
    setUpApplication();
    MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
}

void TestRowsWindow::copiesTheRowsPickedWithTheKeyboard_data()
{
    // pick acts on the table; rows holds the captions expected in the copied lines, in order.
    QTest::addColumn<Keys>("pick");
    QTest::addColumn<QStringList>("rows");
    // From Ale on row 0, two Shift+Down presses extend the selection over rows 0 to 2.
    QTest::addRow("Shift+Down twice") << Keys([](QTreeView *t) {
        keys(t, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}});
    }) << QStringList{u"Ale"_s, u"Bock"_s, u"Export"_s};
    // Three plain Down presses move the current row to row 3 (Märzen) and select it alone.
    // Shift+End then extends the selection to the last row.
    QTest::addRow("Shift+End from the fourth row") << Keys([](QTreeView *t) {
        keys(t, {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_End, Qt::ShiftModifier}});
    }) << QStringList{u"Märzen"_s, u"Zwickel"_s};
    // Ctrl+Down moves the current row without changing the selection, and Ctrl+Space toggles the
    // current row. This adds row 2 (Export) and row 4 (Zwickel) to Ale.
    QTest::addRow("Ctrl+Down, Ctrl+Space adds a row") << Keys([](QTreeView *t) {
        keys(t,
             {{Qt::Key_Down, Qt::ControlModifier},
              {Qt::Key_Down, Qt::ControlModifier},
              {Qt::Key_Space, Qt::ControlModifier},
              {Qt::Key_Down, Qt::ControlModifier},
              {Qt::Key_Down, Qt::ControlModifier},
              {Qt::Key_Space, Qt::ControlModifier}});
    }) << QStringList{u"Ale"_s, u"Export"_s, u"Zwickel"_s};
    QTest::addRow("Ctrl+A") << Keys([](QTreeView *t) {
        keys(t, {{Qt::Key_A, Qt::ControlModifier}});
    }) << QStringList{u"Ale"_s, u"Bock"_s, u"Export"_s, u"Märzen"_s, u"Zwickel"_s};
    QTest::addRow("Bearbeiten > Alles auswählen")
        << Keys([](QTreeView *t) { kvtest::action(*t->window(), "acEditSelectAll")->trigger(); })
        << QStringList{u"Ale"_s, u"Bock"_s, u"Export"_s, u"Märzen"_s, u"Zwickel"_s};
    // Nothing selected: the row the table is on.
    QTest::addRow("Ctrl+Space takes the only row out") << Keys([](QTreeView *t) {
        // Down selects Bock alone, and Ctrl+Space deselects it, so nothing is selected when the
        // copy runs.
        keys(t, {{Qt::Key_Down, {}}, {Qt::Key_Space, Qt::ControlModifier}});
    }) << QStringList{u"Bock"_s};
}

void TestRowsWindow::copiesTheRowsPickedWithTheKeyboard()
{
    QFETCH(Keys, pick);
    QFETCH(QStringList, rows);
    Window w;
    pick(w.table());
    // Clearing first keeps text left on the clipboard by an earlier case from passing the
    // comparison.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copiedCaptions(), rows);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->hasText() && copied->hasHtml());
    // The HTML has one table row per copied row, data cells only, and every column's cell. For
    // example, three rows give 3 "<tr>" and 3 × ColumnCount "</td>".
    QCOMPARE(copied->html().count(u"<tr>"_s), rows.size());
    QCOMPARE(copied->html().count(u"</th>"_s), 0);
    QCOMPARE(copied->html().count(u"</td>"_s), rows.size() * ColumnCount);

    // The clipboard is not cleared before this copy; the heading line on top tells this copy from
    // the one before. The HTML gains one row, holding ColumnCount header cells.
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().section(u'\n', 0, 0), kHeadings);
    QCOMPARE(copiedCaptions().mid(1), rows);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->html().count(u"</th>"_s), ColumnCount);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->html().count(u"<tr>"_s), rows.size() + 1);
}

// Picked from the bottom up with Ctrl and a click, copied in the order shown;
// a header click sorts them anew, and the selection goes with them.
void TestRowsWindow::copiesTheRowsPickedWithTheMouseInTheOrderShown()
{
    // The rows are clicked from the bottom up: 4, then 2, then 0.
    Window w;
    w.click(4);
    w.click(2, Qt::ControlModifier);
    w.click(0, Qt::ControlModifier);
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier);
    // The copy follows the rows as shown, not the order of the clicks.
    QCOMPARE(copiedCaptions(), (QStringList{u"Ale"_s, u"Export"_s, u"Zwickel"_s}));
    // The cells bare of the marks that tell spreadsheets they are text.
    const QString html =
        QGuiApplication::clipboard()->mimeData()->html().replace(QRegularExpression(u"<td [^>]*>"_s), u"<td>"_s);
    // This checks that "&", "<" and ">" are escaped in the HTML and that the empty MHD cell stays
    // an empty cell.
    QVERIFY2(html.contains(u"<td>Ale</td><td>Liffey &amp; Söhne</td><td>Dublin</td><td>Irland</td><td></td>"
                           "<td>03.26</td><td>&lt;Onkel&gt;</td><td>12</td>"_s),
             qPrintable(html));
    // The plain text is not escaped. All ten fields are written, so the last two empty columns
    // leave two tabs at the end.
    QCOMPARE(QGuiApplication::clipboard()->text().section(u'\n', 0, 0),
             u"Ale\tLiffey & Söhne\tDublin\tIrland\t\t03.26\t<Onkel>\t12\t\t"_s);

    // Sorted by brewery, the order is Bock, Export, Zwickel, Ale, Märzen, so the three selected
    // rows come out as Export, Zwickel, Ale.
    kvtest::clickHeader(w.table()->header(), ColBrewery);
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copiedCaptions(), (QStringList{u"Export"_s, u"Zwickel"_s, u"Ale"_s}));
    // Shift and a click: from the current row to the clicked one.
    w.click(0);
    w.click(2, Qt::ShiftModifier);
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copiedCaptions(), (QStringList{u"Bock"_s, u"Export"_s, u"Zwickel"_s}));
}

// F2 edits the caption of the row the table is on, however many are
// selected, and the selection stays for copying or saving them.
void TestRowsWindow::editsOnlyTheCurrentRow()
{
    Window w;
    // Ctrl+A selects all five rows. The two Ctrl+Down presses move the current row to row 2
    // (Export) without dropping any row from the selection.
    QTest::keyClick(w.table(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.table(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(w.table(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(w.table(), Qt::Key_F2);
    // The editor is found as the focus widget, since F2 opens it and gives it focus.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"Export"_s);
    editor->selectAll();
    QTest::keyClicks(editor, u"Export Spezial"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // This waits because the edit may be committed later. The new caption still sorts to row 2.
    QTRY_COMPARE(kvtest::columnTexts(*w, ColCaption),
                 (QStringList{u"Ale"_s, u"Bock"_s, u"Export Spezial"_s, u"Märzen"_s, u"Zwickel"_s}));
    QCOMPARE(w.table()->selectionModel()->selectedRows().size(), 5);
    QTest::keyClick(w.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copiedCaptions(), kvtest::columnTexts(*w, ColCaption));
}

void TestRowsWindow::savesTheSelection_data()
{
    QTest::addColumn<FileType>("type");
    // Each type that writes rows gets its own data row, named by its file filter.
    for (const FileType type : rowFileTypes())
        QTest::addRow("%s", qPrintable(fileTypeFilter(type))) << type;
}

// "Auswahl speichern..." writes the rows picked, in the types that write
// rows; a part of the list leaves an edited caption of the others unsaved.
void TestRowsWindow::savesTheSelection()
{
    QFETCH(FileType, type);
    Window w;
    QAction *save = kvtest::action(*w, "acFileSaveSelection");
    // Ale's caption is changed through the model, with no editor. Ale is not picked below, so this
    // edit stays unsaved.
    QVERIFY(w.table()->model()->setData(w.table()->model()->index(0, ColCaption), u"Ale Spezial"_s));
    // With no row selected, the action is off. Clicking Bock and Ctrl-clicking Märzen turns it on.
    w.table()->clearSelection();
    QVERIFY(!save->isEnabled());
    w.click(1);
    w.click(3, Qt::ControlModifier);
    QVERIFY(save->isEnabled());

    const QString path = w.path(u"tausch.csv"_s);
    // The filter picks the type; the ".csv" name is used for every type.
    FileChooser::setNextAnswer(path, fileTypeFilter(type));
    save->trigger();
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    // Each range is a first and last row of the shown order, so these two pick Bock and Märzen.
    const std::vector<RowRange> picked{{1, 1}, {3, 3}};
    const RowSelection rows(w->document().view(), picked);
    // The workbook names the list's edition, as Save does; the phone list the
    // time it was written.
    QCOMPARE(kvtest::withoutWrittenTime(kvtest::readFile(path)),
             kvtest::withoutWrittenTime(fileBytes(type, {}, rows.view(), {}, w->document().listFileInfo(type))));
    // The workbook's cells are read back and joined, so the checks below work on the text of the
    // two saved rows.
    QByteArray written = kvtest::readFile(path);
    if (type == FileType::Workbook) {
        // The workbook's cells are packed: read them back.
        const kvtest::Workbook book = kvtest::readWorkbook(written);
        written = (book.values(1) + book.values(2)).join(u'\n').toUtf8();
    }
    // Bock was picked and Zwickel was not.
    QVERIFY(written.contains("Bock"));
    QVERIFY(!written.contains("Zwickel"));
    QVERIFY(w->document().hasUnsavedCaptions());
    const auto *dialog = kvtest::child<QFileDialog>(*w, "dSaveSelection");
    QCOMPARE(dialog->windowTitle(), u"Auswahl speichern"_s);
    QStringList filters;
    for (const FileType offered : rowFileTypes())
        filters.append(fileTypeFilter(offered));
    // The dialog offers exactly the row file types, in rowFileTypes() order.
    QCOMPARE(dialog->nameFilters(), filters);
}

void TestRowsWindow::copiesGoneCans()
{
    Window w;
    const QString older = kvtest::writeFile(
        w.path(u"alt.txt"_s),
        kvtest::ansiFile(kvtest::listLines({kCans[0],
                                            {u"Weizen"_s, u"Brauerei W"_s, u"Erding"_s, u"Deutschland"_s},
                                            {u"Alt"_s, u"Brauerei A"_s, u"Düsseldorf"_s, u"Deutschland"_s},
                                            {u"Kölsch"_s, u"Brauerei K"_s, u"Köln"_s, u"Deutschland"_s}})));
    // The older list shares only Zwickel with the loaded one, so Weizen, Alt and Kölsch are the
    // gone cans, shown sorted as Alt, Kölsch, Weizen.
    kvtest::compareWith(*w, older);
    kvtest::action(*w, "acFileGone")->trigger();
    auto *gone = w->findChild<TwGoneCans *>();
    QVERIFY(gone && gone->isVisible());
    gone->activateWindow();
    // Window activation can take a moment, so the test waits for it before sending keys.
    QTRY_COMPARE(QApplication::activeWindow(), gone);
    QTreeView *table = gone->lvGone;
    table->setFocus();
    QCOMPARE(QApplication::focusWidget(), table);
    table->setCurrentIndex(table->model()->index(0, ColCaption));
    // From Alt on row 0, Shift+Down selects Alt and Kölsch.
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copiedCaptions(), (QStringList{u"Alt"_s, u"Kölsch"_s}));
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The heading line's first cell, then all three gone cans. The HTML's four table rows are one
    // heading row and three data rows.
    QCOMPARE(copiedCaptions(), (QStringList{u"Bierbezeichnung"_s, u"Alt"_s, u"Kölsch"_s, u"Weizen"_s}));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->html().count(u"<tr>"_s), 4);
    // The context menu offers the same.
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList entries;
    for (const QAction *action : table->actions())
        entries.append(action->text());
    QCOMPARE(entries,
             (QStringList{u"&Kopieren"_s, u"Kopieren mit &Überschriften"_s, u"&Alles auswählen"_s,
                          u"Aus&wahl speichern..."_s}));

    // "Auswahl speichern..." writes the rows selected, "Speichern..." all.
    table->setCurrentIndex(table->model()->index(1, ColCaption));
    // From Kölsch on row 1, Down moves to Weizen and Shift+Up extends back, so rows 1 to 2 are
    // selected, matching the range {1, 2}.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Up, Qt::ShiftModifier);
    const QString selected = w.path(u"auswahl.csv"_s);
    FileChooser::setNextAnswer(selected, fileTypeFilter(FileType::SemicolonCsv));
    gone->btSaveSelection->click();
    const std::vector<RowRange> picked{{1, 2}};
    const RowSelection rows(gone->document().view(), picked);
    // Unlike the main window's check, the expected bytes here are built without the list's file
    // info.
    QCOMPARE(kvtest::readFile(selected), fileBytes(FileType::SemicolonCsv, {}, rows.view(), {}));
    QVERIFY(kvtest::readFile(selected).contains("Weizen"));
    QVERIFY(!kvtest::readFile(selected).contains("\"Alt\""));
    table->clearSelection();
    // Without a selection, the button is off.
    QVERIFY(!gone->btSaveSelection->isEnabled());
    const QString all = w.path(u"alle.csv"_s);
    FileChooser::setNextAnswer(all, fileTypeFilter(FileType::SemicolonCsv));
    gone->btSave->click();
    // Speichern writes every gone can, whatever is selected.
    QCOMPARE(kvtest::readFile(all), fileBytes(FileType::SemicolonCsv, {}, gone->document().view(), {}));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRowsWindow)
#include "tst_rowswindow.moc"
