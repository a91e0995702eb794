/*
 * Tests what the main window keeps between runs and the ways into and out of its table, on real
 * windows with the mouse, the keyboard, menus and drops. init removes the settings file and makes
 * a fresh temporary folder, and cleanup fails a test that left queued MessageBoxes or FileChooser
 * answers unused. writeList writes kCans or another list as an ANSI file there. entries and choose
 * read and drive menus; openHeaderMenu and rowMenu open the two context menus, the latter through
 * PopupAnswerer because that menu runs its own loop. drop sends a drag enter and then a drop.
 * Several tests take the step that varies as a std::function from their data.
 */
#include "kc_application.h"
#include "kc_hosts.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;

namespace {

// Three cans with eight, ten and four values. Sorted by caption they read Ale, Märzen, Zwickel, so
// rows 0, 1 and 2 in the tests are these three.
const QList<QStringList> kCans{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s, u""_s, u"7"_s},
    {u"Ale"_s, u"Brauerei A"_s, u"Dublin"_s, u"Irland"_s, u""_s, u"03.26"_s, u"Onkel"_s, u"12"_s, u"Keller"_s,
     u"Dose & Deckel"_s},
    {u"Märzen"_s, u"Brauerei M"_s, u"Wien"_s, u"Österreich"_s},
};
// One can, so captions of {"Kölsch"} show that this other list was opened.
const QList<QStringList> kOtherCans{{u"Kölsch"_s, u"Brauerei K"_s, u"Köln"_s, u"Deutschland"_s}};
const QString kQuestion = u"Die geänderten Bezeichnungen wurden noch nicht gespeichert."_s;
const QString kHeadings = u"Bierbezeichnung\tBrauerei\tHerkunftsort\tHerkunftsland\tMHD\tAnschaffung\tSponsor\t"
                          "Inv.Nr.\tAufbewahrung\tZusatzinformationen"_s;
// Ale's ten values; its empty best-before date shows as two tabs in a row.
const QString kAleRow = u"Ale\tBrauerei A\tDublin\tIrland\t\t03.26\tOnkel\t12\tKeller\tDose & Deckel"_s;

QStringList captions(const TwKelvraCanMain &w)
{
    // The captions in the order the view shows them.
    return kvtest::columnTexts(w.document().view(), ColCaption);
}

QList<int> widths(const TwKelvraCanMain &w)
{
    QList<int> out;
    // All columns in their logical order, whether shown or not.
    for (int column = 0; column < ColumnCount; ++column)
        out.append(w.lvDosen->header()->sectionSize(column));
    return out;
}

QList<bool> hidden(const TwKelvraCanMain &w)
{
    QList<bool> out;
    for (int column = 0; column < ColumnCount; ++column)
        out.append(w.lvDosen->header()->isSectionHidden(column));
    return out;
}

void show(TwKelvraCanMain &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QPoint cellCentre(const TwKelvraCanMain &w, int row, int column)
{
    // The centre of a cell, in the coordinates of the view's viewport.
    return w.lvDosen->visualRect(w.lvDosen->model()->index(row, column)).center();
}

// A menu entry as the test reads it: its text, "(aus)" when disabled,
// "[x]" when checked; "-" for a separator.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        // Entries the window has made invisible are not listed.
        if (!action->isVisible())
            continue;
        QString entry = action->isSeparator() ? u"-"_s : action->text();
        // The checked mark comes before the disabled mark, as in "Zusatzinformationen [x] (aus)".
        if (action->isCheckable() && action->isChecked())
            entry += u" [x]"_s;
        if (!action->isSeparator() && !action->isEnabled())
            entry += u" (aus)"_s;
        out.append(entry);
    }
    return out;
}

// Activates the entry as Return on it does; the menu closes.
void choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            // Return on the active entry triggers it as the keyboard does, so disabled entries
            // stay unchosen.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    // The text is compared exactly, '&' included; with no match the test fails.
    QFAIL(qPrintable(u"no entry "_s + text));
}

// The header's context menu, opened as the right mouse button does.
QMenu *openHeaderMenu(TwKelvraCanMain &w, int section)
{
    QHeaderView *header = w.lvDosen->header();
    // Five pixels into the section and half way down, so the click lands on the wanted section.
    const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(header->viewport(), &event);
    // The menu must be open once the event returns; it is read as the active popup, and null if
    // none is open.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Answers the context menu that a command opens and runs in its own loop:
// remembers its entries and chooses one (a null text closes it), from the
// first event the menu's loop handles.
class PopupAnswerer : public QObject
{
public:
    explicit PopupAnswerer(QString entry) : m_entry(std::move(entry))
    {
        // Installed on the whole application, so it sees the menu's Show wherever the menu is
        // made; the filter goes away with this object.
        QCoreApplication::instance()->installEventFilter(this);
    }
    const QStringList &seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Only a top-level menu counts; submenus embedded elsewhere are ignored.
            if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->isWindow())
                QMetaObject::invokeMethod(
                    this, [this, shown = QPointer<QMenu>(menu)] { answer(shown); }, Qt::QueuedConnection);
        }
        // The event always goes on to the menu.
        return false;
    }

private:
    void answer(QMenu *menu)
    {
        // A menu that is gone or already closed leaves the entries empty.
        if (!menu || !menu->isVisible())
            return;
        m_seen = entries(menu);
        // A null entry closes the menu without choosing.
        if (m_entry.isNull())
            menu->close();
        else
            choose(menu, m_entry);
    }

    QString m_entry;
    QStringList m_seen;
};

// The row menu for a cell, opened by the right mouse button.
QStringList rowMenu(TwKelvraCanMain &w, int row, int column, const QString &entry)
{
    // Made before the event, because sendEvent returns only after the menu's own loop has ended.
    PopupAnswerer answerer(entry);
    const QPoint at = cellCentre(w, row, column);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.lvDosen->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(w.lvDosen->viewport(), &event);
    // Empty when no menu was shown.
    return answerer.seen();
}

QStringList recentEntries(TwKelvraCanMain &w)
{
    // The File menu's aboutToShow is emitted as opening it does, so the recent submenu is filled
    // before it is read.
    Q_EMIT kvtest::child<QMenu>(w, "miFile")->aboutToShow();
    return entries(kvtest::child<QMenu>(w, "miRecent"));
}

// A drop onto the window, as the windowing system delivers it; whether the
// window took the drag.
bool drop(TwKelvraCanMain &w, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    // The point of the first cell, mapped to window coordinates because the events go to the
    // window.
    const QPoint at = w.lvDosen->viewport()->mapTo(&w, cellCentre(w, 0, 0));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &enter);
    // A drag not taken on entering gets no drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &dropped);
    // Taken as a copy: the file manager must not remove the file.
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

}  // namespace

// What the main window remembers between runs and the ways into and out of
// its table: the layout kept in the settings file, the header and row menus,
// the clipboard, the recent lists, dropped files, the file dialogs' folders
// and the question before captions edited in place are lost.
class TestRememberWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(); }
    void init();
    void cleanup();
    void firstStartKeepsTheDesign_data();
    void firstStartKeepsTheDesign();
    void restoresTheLayoutAfterARestart_data();
    void restoresTheLayoutAfterARestart();
    void headerMenuHidesColumnsButNotTheLast();
    void headerMenuFitsAndRestoresWidths();
    void copiesTheRow_data();
    void copiesTheRow();
    void rowMenuActsOnTheClickedRow();
    void rowMenuActsOnTheSelectedRows();
    void editsTheCaptionFromAnyCell_data();
    void editsTheCaptionFromAnyCell();
    void listsRecentFiles();
    void opensRecentFiles();
    void opensADroppedFile_data();
    void opensADroppedFile();
    void startsFileDialogsInTheListsFolder();
    void asksBeforeEditedCaptionsAreLost_data();
    void asksBeforeEditedCaptionsAreLost();
    void savingTheRowsKeepsTheCaptions_data();
    void savingTheRowsKeepsTheCaptions();
    void savingAsTextSaysEditsAreNotInIt_data();
    void savingAsTextSaysEditsAreNotInIt();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Returns the path written, so the result can be opened or named on the command line.
    QString writeList(const QString &name, const QList<QStringList> &cans = kCans) const
    {
        return kvtest::writeFile(path(name), kvtest::ansiFile(kvtest::listLines(cans)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRememberWindow::init()
{
    // No settings from an earlier test may be read at startup.
    QFile::remove(settingsFilePath());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRememberWindow::cleanup()
{
    // Questions left recorded are dropped, and then every queued answer must have been used.
    MessageBoxes::takeAsked();
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
    QCOMPARE(FileChooser::discardAnswers(), 0);
    // Removed again so later test functions also start without a settings file.
    QFile::remove(settingsFilePath());
}

void TestRememberWindow::firstStartKeepsTheDesign_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addRow("no settings file") << QByteArray();
    // Values that are too short or not Base64, so none of them can be restored.
    QTest::addRow("a section spoilt by hand") << "[Fenster]\r\nGeometrie=AAAA\r\nLeisten=?\r\nSpalten=AAAAAAAA\r\n"_ba;
}

void TestRememberWindow::firstStartKeepsTheDesign()
{
    QFETCH(QByteArray, settings);
    if (!settings.isEmpty())
        kvtest::writeFile(settingsFilePath(), settings);
    TwKelvraCanMain w({});
    show(w);
    // The design's width and column widths, with every column shown.
    QCOMPARE(w.width(), 767);
    QCOMPARE(widths(w), (QList<int>{150, 180, 100, 100, 80, 80, 150, 50, 150, 150}));
    QCOMPARE(hidden(w), QList<bool>(ColumnCount, false));
}

void TestRememberWindow::restoresTheLayoutAfterARestart_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addRow("normal") << false;
    QTest::addRow("maximised") << true;
}

void TestRememberWindow::restoresTheLayoutAfterARestart()
{
    QFETCH(bool, maximised);
    const QString list = writeList(u"liste.txt"_s);
    // Another size than the design's, that fits the screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect left(available.topLeft() + QPoint(40, 60), available.size() - QSize(80, 120));
    QList<int> leftWidths;
    {
        TwKelvraCanMain w({list});
        show(w);
        w.setGeometry(left);
        if (maximised)
            w.showMaximized();
        // Choosing the checked entry "Herkunftsort" hides that column.
        choose(openHeaderMenu(w, 0), u"Herkunftsort"_s);
        w.lvDosen->header()->resizeSection(ColBrewery, 260);
        QHeaderView *header = w.lvDosen->header();
        // A click on the country heading sorts by it, which must not be kept.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ColCountry) + 5, header->height() / 2));
        QCOMPARE(w.ColumnToSort(), int(ColCountry));
        // Taken before exit, after the resize, so the second window must show the same widths.
        leftWidths = widths(w);
        // Exit hides the window; the layout is then expected in the settings file.
        w.acFileExit->trigger();
        QVERIFY(!w.isVisible());
    }
    TwKelvraCanMain w({list});
    show(w);
    QCOMPARE(w.isMaximized(), maximised);
    // A maximised window's geometry follows the screen, so only the normal one is compared.
    if (!maximised)
        QCOMPARE(w.geometry(), left);
    QCOMPARE(widths(w), leftWidths);
    QCOMPARE(w.lvDosen->header()->sectionSize(ColBrewery), 260);
    QList<bool> expectedHidden(ColumnCount, false);
    expectedHidden[ColPlace] = true;
    QCOMPARE(hidden(w), expectedHidden);
    // The sort column is not kept, not even in the header's state: the list
    // opens sorted by its captions.
    QCOMPARE(w.ColumnToSort(), int(ColCaption));
    QVERIFY(w.lvDosen->header()->sortIndicatorSection() != ColCountry);
    QCOMPARE(captions(w), (QStringList{u"Ale"_s, u"Märzen"_s, u"Zwickel"_s}));
}

void TestRememberWindow::headerMenuHidesColumnsButNotTheLast()
{
    TwKelvraCanMain w({});
    show(w);
    // All ten columns are shown and checked, followed by a separator and the two layout commands.
    QMenu *menu = openHeaderMenu(w, 3);
    QVERIFY(menu);
    QCOMPARE(entries(menu),
             (QStringList{u"Bierbezeichnung [x]"_s, u"Brauerei [x]"_s, u"Herkunftsort [x]"_s, u"Herkunftsland [x]"_s,
                          u"MHD [x]"_s, u"Anschaffung [x]"_s, u"Sponsor [x]"_s, u"Inv.Nr. [x]"_s, u"Aufbewahrung [x]"_s,
                          u"Zusatzinformationen [x]"_s, u"-"_s, u"Spaltenbreiten an&passen"_s, u"&Standardansicht"_s}));
    // Each menu is opened on the last section, which stays visible, and hides one column; nine of
    // the ten end hidden.
    for (int column = 0; column < ColumnCount - 1; ++column)
        choose(openHeaderMenu(w, ColumnCount - 1), columnHeader(column));
    QList<bool> expected(ColumnCount, true);
    expected.last() = false;
    QCOMPARE(hidden(w), expected);
    // The one column left cannot be hidden; the others can come back.
    menu = openHeaderMenu(w, ColumnCount - 1);
    const QStringList last = entries(menu);
    // The last visible column's entry stays checked but disabled, while hidden ones lose their
    // mark.
    QCOMPARE(last.at(ColumnCount - 1), u"Zusatzinformationen [x] (aus)"_s);
    QCOMPARE(last.at(0), u"Bierbezeichnung"_s);
    choose(menu, u"Bierbezeichnung"_s);
    // The caption column is shown again by choosing its unchecked entry.
    QVERIFY(!w.lvDosen->header()->isSectionHidden(ColCaption));

    // The same menu serves the keyboard under "Ansicht".
    QCOMPARE(kvtest::child<QMenu>(w, "miView")->actions().first()->menu(), kvtest::child<QMenu>(w, "pmColumns"));
}

void TestRememberWindow::headerMenuFitsAndRestoresWidths()
{
    const QString longBrewery = u"Wildwuchs-Brauerei Weißenwasser"_s;
    QList<QStringList> cans = kCans;
    // Ale's brewery made long enough that fitting must widen its column.
    cans[1][ColBrewery] = longBrewery;
    TwKelvraCanMain w({writeList(u"liste.txt"_s, cans)});
    show(w);
    // MHD is hidden first, so fitting the widths is seen to leave hidden columns hidden.
    choose(openHeaderMenu(w, 0), u"MHD"_s);
    choose(openHeaderMenu(w, 0), u"Spaltenbreiten an&passen"_s);
    QHeaderView *header = w.lvDosen->header();
    const QFontMetrics metrics(w.lvDosen->font());
    // The fitted brewery column is wider than its longest text.
    QVERIFY(header->sectionSize(ColBrewery) > metrics.horizontalAdvance(longBrewery));
    // A short column shrinks to its heading, "Inv.Nr." is wider than "12".
    QVERIFY(header->sectionSize(ColInvNo) >= metrics.horizontalAdvance(u"Inv.Nr."_s));
    QVERIFY(header->sectionSize(ColInvNo) < header->sectionSize(ColBrewery));
    QVERIFY(header->isSectionHidden(ColBestBefore));

    // The standard view brings back the design's widths and shows every column again.
    choose(openHeaderMenu(w, 0), u"&Standardansicht"_s);
    QCOMPARE(widths(w), (QList<int>{150, 180, 100, 100, 80, 80, 150, 50, 150, 150}));
    QCOMPARE(hidden(w), QList<bool>(ColumnCount, false));
}

void TestRememberWindow::copiesTheRow_data()
{
    // The way of copying varies; the expected text is Ale's row, with the headings line first for
    // the heading variants.
    QTest::addColumn<std::function<void(TwKelvraCanMain &)>>("copy");
    QTest::addColumn<QString>("text");
    QTest::addRow("Bearbeiten > Kopieren")
        << std::function([](TwKelvraCanMain &w) { kvtest::action(w, "acEditCopy")->trigger(); }) << kAleRow;
    QTest::addRow("Bearbeiten > Kopieren mit Überschriften")
        << std::function([](TwKelvraCanMain &w) { kvtest::action(w, "acEditCopyWithHeadings")->trigger(); })
        << kHeadings + u'\n' + kAleRow;
    QTest::addRow("Ctrl+C in the table") << std::function([](TwKelvraCanMain &w) {
        QTest::keyClick(w.lvDosen, Qt::Key_C, Qt::ControlModifier);
    }) << kAleRow;
    QTest::addRow("Ctrl+Shift+C in the table") << std::function([](TwKelvraCanMain &w) {
        QTest::keyClick(w.lvDosen, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    }) << kHeadings + u'\n' + kAleRow;
}

void TestRememberWindow::copiesTheRow()
{
    QFETCH(std::function<void(TwKelvraCanMain &)>, copy);
    QFETCH(QString, text);
    TwKelvraCanMain w({});
    show(w);
    // Disabled with no list, and still disabled after loading while no row is current.
    QVERIFY(!kvtest::action(w, "acEditCopy")->isEnabled());  // no list, no row
    w.LoadFromFile(writeList(u"liste.txt"_s));
    QVERIFY(!kvtest::action(w, "acEditCopy")->isEnabled());
    // Something else is on the clipboard first, so a copy that writes nothing fails the compare.
    QGuiApplication::clipboard()->setText(u"vorher"_s);
    w.lvDosen->setFocus();
    // A cell of another column is current: the whole row is copied.
    w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(0, ColSponsor));
    QVERIFY(kvtest::action(w, "acEditCopy")->isEnabled());
    copy(w);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestRememberWindow::rowMenuActsOnTheClickedRow()
{
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    // Row 2 is current; the right click on row 0 must move the current row there and select it
    // alone.
    w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(2, 0));
    // The filter entry names the value of the clicked cell, Ale's "03.26" in the acquisition
    // column.
    const QStringList seen = rowMenu(w, 0, ColAcquired, u"&Kopieren"_s);
    QCOMPARE(seen,
             (QStringList{u"&Kopieren"_s, u"Kopieren mit &Überschriften"_s, u"Bezeichnung &bearbeiten"_s, u"-"_s,
                          u"Filtern nach „03.26“"_s, u"-"_s, u"&Markieren"_s}));
    QCOMPARE(QGuiApplication::clipboard()->text(), kAleRow);
    QCOMPARE(w.lvDosen->currentIndex().row(), 0);
    QCOMPARE(w.lvDosen->selectionModel()->selectedRows().size(), 1);

    // Row 2 is Zwickel, whose eight values are padded with two tabs to ten columns.
    rowMenu(w, 2, ColBrewery, u"Kopieren mit &Überschriften"_s);
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(u"\nZwickel\tBrauerei Z\tBamberg\tDeutschland\t31.12.26"
                                                          "\t\t\t7\t\t"_s));

    // The menu key opens it on the current row.
    {
        PopupAnswerer answerer(u"&Kopieren"_s);
        // The event is made before the current row changes; a keyboard context menu opens on the
        // row current when it is handled, row 1, Märzen.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), w.lvDosen->mapToGlobal(QPoint()));
        w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(1, ColPlace));
        QCoreApplication::sendEvent(w.lvDosen, &key);
        // Checked while the answerer still exists, inside the block.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"Märzen\t"_s));
    }

    // The clicked cell's value becomes an exact condition on its column: as
    // loose words, "Brauerei" and "A" would be found in every can.
    const QStringList filterSeen = rowMenu(w, 0, ColBrewery, u"Filtern nach „Brauerei A“"_s);
    QVERIFY2(filterSeen.contains(u"Filtern nach „Brauerei A“"_s), qPrintable(filterSeen.join(u" | "_s)));
    // Waited for, because the filter is applied after the menu has closed; the free-text filter
    // stays empty.
    QTRY_COMPARE(w.document().conditions().size(), size_t(1));
    QCOMPARE(w.document().filterText(), QString());
    QCOMPARE(captions(w), QStringList{u"Ale"_s});
    QCOMPARE(w.document().conditions().front().column(), int(ColBrewery));
}

// Opened on one of several rows selected, the menu acts on all of them; on
// a row outside the selection, on that row alone.
void TestRememberWindow::rowMenuActsOnTheSelectedRows()
{
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    // Selecting all, then Ctrl+click on row 2, leaves rows 0 and 1 selected.
    kvtest::action(w, "acEditSelectAll")->trigger();
    QTest::mouseClick(w.lvDosen->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(w, 2, ColPlace));
    QCOMPARE(w.lvDosen->selectionModel()->selectedRows().size(), 2);

    // Opened on row 1, inside the selection: both rows are copied, with headings, as three lines.
    rowMenu(w, 1, ColPlace, u"Kopieren mit &Überschriften"_s);
    QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n').size(), 3);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(kHeadings + u'\n' + kAleRow + u"\nMärzen\t"_s));
    QCOMPARE(w.lvDosen->selectionModel()->selectedRows().size(), 2);
    // The clicked row becomes current, and the selection is kept.
    QCOMPARE(w.lvDosen->currentIndex().row(), 1);

    // Opened on row 2, outside the selection: only Zwickel is copied and selected.
    rowMenu(w, 2, ColPlace, u"&Kopieren"_s);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"Zwickel\t"_s));
    QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 0);
    QCOMPARE(w.lvDosen->selectionModel()->selectedRows().size(), 1);
}

void TestRememberWindow::editsTheCaptionFromAnyCell_data()
{
    QTest::addColumn<std::function<void(TwKelvraCanMain &)>>("edit");
    // Each way starts on row 1, Märzen, in a column other than the caption.
    QTest::addRow("F2") << std::function([](TwKelvraCanMain &w) {
        w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(1, ColCountry));
        QTest::keyClick(w.lvDosen, Qt::Key_F2);
    });
    QTest::addRow("double-click") << std::function([](TwKelvraCanMain &w) {
        // The first click of a double-click reaches the view as a click.
        const QPoint at = cellCentre(w, 1, ColPlace);
        QTest::mouseClick(w.lvDosen->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.lvDosen->viewport(), Qt::LeftButton, {}, at);
    });
    // The row menu holds the same command; on the offscreen platform a
    // closing menu takes the focus from the editor, so it is not run from there.
    QTest::addRow("Bearbeiten > Bezeichnung bearbeiten") << std::function([](TwKelvraCanMain &w) {
        w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(1, ColBestBefore));
        kvtest::action(w, "acEditCaption")->trigger();
    });
}

void TestRememberWindow::editsTheCaptionFromAnyCell()
{
    QFETCH(std::function<void(TwKelvraCanMain &)>, edit);
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    w.lvDosen->setFocus();
    edit(w);
    // Waited for, because the editor may open after the event that starts it.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // The editor holds the caption, not the value of the cell the edit started from.
    QCOMPARE(editor->text(), u"Märzen"_s);
    editor->selectAll();
    QTest::keyClicks(editor, u"Helles"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The new caption is sorted again, between Ale and Zwickel.
    QTRY_COMPARE(captions(w), (QStringList{u"Ale"_s, u"Helles"_s, u"Zwickel"_s}));
}

void TestRememberWindow::listsRecentFiles()
{
    TwKelvraCanMain w({});
    // With nothing remembered, only the separator and the clear command are there, and the submenu
    // is disabled.
    QCOMPARE(recentEntries(w), (QStringList{u"-"_s, u"&Liste leeren"_s}));
    QVERIFY(!kvtest::child<QMenu>(w, "miRecent")->isEnabled());

    QStringList files;
    // Nine lists are loaded in order, so liste1.txt is pushed out of the eight kept.
    for (int i = 1; i <= 9; ++i)
        files.append(writeList(u"liste%1.txt"_s.arg(i)));
    for (const QString &file : files)
        w.LoadFromFile(file);
    // A file that is not a list is not remembered.
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.LoadFromFile(kvtest::writeFile(path(u"kein.txt"_s), "keine Liste\r\n"));
    QCOMPARE(MessageBoxes::takeAsked().size(), 1);
    // Loading liste7.txt again moves it to the top.
    w.LoadFromFile(files[6]);
    // A removed file stays listed, but disabled.
    QFile::remove(files[4]);
    QStringList expected;
    // Numbered from &1, with native separators: 7, 9, 8, 6, 5, 4, 3, 2.
    for (int i : {7, 9, 8, 6, 5, 4, 3, 2})
        expected.append(
            u"&%1 %2"_s.arg(expected.size() + 1).arg(QDir::toNativeSeparators(path(u"liste%1.txt"_s.arg(i)))));
    // The fifth entry is liste5.txt.
    expected[4] += u" (aus)"_s;  // liste5.txt is gone
    expected << u"-"_s << u"&Liste leeren"_s;
    QCOMPARE(recentEntries(w), expected);
    QVERIFY(kvtest::child<QMenu>(w, "miRecent")->isEnabled());

    // Kept for the next start, where a list named on the command line counts.
    TwKelvraCanMain next({files[0]});
    QCOMPARE(
        recentEntries(next).mid(0, 2),
        (QStringList{u"&1 "_s + QDir::toNativeSeparators(files[0]), u"&2 "_s + QDir::toNativeSeparators(files[6])}));

    kvtest::child<QMenu>(next, "miRecent")->findChild<QAction *>(u"acRecentClear"_s)->trigger();
    QVERIFY(!kvtest::child<QMenu>(next, "miRecent")->isEnabled());
    // The first window's menu, filled again through aboutToShow, is empty too.
    QCOMPARE(recentEntries(w), (QStringList{u"-"_s, u"&Liste leeren"_s}));
}

void TestRememberWindow::opensRecentFiles()
{
    // The '&' in the name must show as "&&", so it is not taken as a mnemonic.
    const QString first = writeList(u"erste & beste.txt"_s, kOtherCans);
    const QString second = writeList(u"zweite.txt"_s);
    TwKelvraCanMain w({first});
    w.LoadFromFile(second);
    QCOMPARE(recentEntries(w).at(1), u"&2 "_s + QDir::toNativeSeparators(path(u"erste && beste.txt"_s)));
    // The second entry, the first file, is opened from the recent menu.
    kvtest::child<QMenu>(w, "miRecent")->actions().at(1)->trigger();
    QCOMPARE(captions(w), QStringList{u"Kölsch"_s});
    // Status panel 2 shows the opened file's path.
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(first));
    // The reopened file moves to the top.
    QCOMPARE(recentEntries(w).first(), u"&1 "_s + QDir::toNativeSeparators(path(u"erste && beste.txt"_s)));
}

void TestRememberWindow::opensADroppedFile_data()
{
    QTest::addColumn<QStringList>("names");  // in the temporary folder; "ordner" is a folder
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("message");
    const QStringList unchanged{u"Ale"_s, u"Märzen"_s, u"Zwickel"_s};
    QTest::addRow("a list file") << QStringList{u"andere.txt"_s} << true << QStringList{u"Kölsch"_s} << QString();
    QTest::addRow("a folder") << QStringList{u"ordner"_s} << true << unchanged
                              << u"ist ein Ordner. Bitte eine Dosenliste ablegen, keinen Ordner."_s;
    QTest::addRow("two files") << QStringList{u"andere.txt"_s, u"liste.txt"_s} << true << unchanged
                               << u"Es kann nur eine Dosenliste auf einmal geöffnet werden. Bitte eine einzelne "
                                  "Datei ablegen."_s;
    // A web address is refused without a message, and the drag is not taken.
    QTest::addRow("a web address") << QStringList{u"http://127.0.0.1/liste.txt"_s} << false << unchanged << QString();
}

void TestRememberWindow::opensADroppedFile()
{
    QFETCH(QStringList, names);
    QFETCH(bool, taken);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    // The folder is made here for the folder row.
    QDir(m_dir->path()).mkdir(u"ordner"_s);
    writeList(u"andere.txt"_s, kOtherCans);
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    QList<QUrl> urls;
    for (const QString &name : names)
        urls.append(name.startsWith(u"http"_s) ? QUrl(name) : QUrl::fromLocalFile(path(name)));
    // An answer is queued only when a box is expected; cleanup fails on an unused answer.
    if (!message.isEmpty())
        MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    QCOMPARE(drop(w, urls), taken);
    QStringList boxes;
    if (message.isEmpty()) {
        QTRY_COMPARE(captions(w), after);
    } else {
        // The file is opened once the drop has ended.
        QTRY_VERIFY((boxes += kvtest::boxesAnswered(), !boxes.isEmpty()));
        QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
    }
    QCOMPARE(captions(w), after);
    // Boxes answered after that are counted too, so no second box may follow.
    boxes += kvtest::boxesAnswered();
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
}

void TestRememberWindow::startsFileDialogsInTheListsFolder()
{
    QDir(m_dir->path()).mkpath(u"listen"_s);
    QDir(m_dir->path()).mkpath(u"ausgabe"_s);
    TwKelvraCanMain w({writeList(u"listen/liste.txt"_s)});
    // Where each dialog starts and which file it offers.
    const auto startOf = [](QAction *command) {
        QStringList seen;
        ModalAnswerer answerer([&seen](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            seen << dialog->directory().absolutePath() << dialog->selectedFiles().value(0);
            ModalAnswerer::reject(modal);
        });
        command->trigger();
        return seen;
    };
    // Both Open and Save start in the folder of the list opened.
    QCOMPARE(startOf(w.acFileOpen).first(), path(u"listen"_s));
    QCOMPARE(startOf(w.acFileSave).first(), path(u"listen"_s));

    // Saved elsewhere: the next Save starts in the list's folder again, with
    // the name last saved.
    QCOMPARE(kvtest::saveAs(w, path(u"ausgabe/dosen.csv"_s), FileType::Utf8Csv).size(), 0);
    QCOMPARE(startOf(w.acFileSave), (QStringList{path(u"listen"_s), path(u"listen/dosen.csv"_s)}));

    // A list without a file (downloaded): the folder last used.
    kvtest::HttpServer server;
    // The server hands out the other list as the download.
    server.setScript({kvtest::HttpServer::reply(200, kvtest::ansiFile(kvtest::listLines(kOtherCans)))});
    // The download address is written to the settings file, where the window reads it.
    TIniFile(settingsFilePath()).WriteString(u"Download"_s, u"URL"_s, server.url(kDownloadPath.toString()).toString());
    w.DownloadFile();
    QCOMPARE(captions(w), QStringList{u"Kölsch"_s});
    // The downloaded list has no file, so Open starts in "ausgabe", the folder last saved to.
    QCOMPARE(startOf(w.acFileOpen).first(), path(u"ausgabe"_s));
    // And in the next run too.
    TwKelvraCanMain next({});
    // A new window with no list starts there too, so that folder was kept in the settings.
    QCOMPARE(startOf(next.acFileOpen).first(), path(u"ausgabe"_s));
}

void TestRememberWindow::asksBeforeEditedCaptionsAreLost_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");
    QTest::addColumn<bool>("goesOn");
    // Each command that replaces the list, with each of six answers.
    for (const QString &action : {u"Beenden"_s, u"Öffnen"_s, u"Zuletzt geöffnet"_s, u"Ablegen"_s, u"Download"_s}) {
        // Kept for the loop: qPrintable's bytes end with its statement.
        const QByteArray bytes = action.toUtf8();
        const char *name = bytes.constData();
        QTest::addRow("%s, Verwerfen", name) << action << int(mrNo) << false << true;
        QTest::addRow("%s, Speichern", name) << action << int(mrYes) << true << true;
        // "Save" is chosen, but the save dialog is answered with no file, so nothing goes on.
        QTest::addRow("%s, Speichern abgebrochen", name) << action << int(mrYes) << false << false;
        QTest::addRow("%s, Abbrechen", name) << action << int(mrCancel) << false << false;
        QTest::addRow("%s, Enter", name) << action << int(MessageBoxes::Enter) << false << false;
        QTest::addRow("%s, Escape", name) << action << int(MessageBoxes::Escape) << false << false;
    }
}

// Edited captions live only in the window until they are saved: every
// command that replaces the list asks first, and only "Verwerfen" or a
// completed save lets it go on; a key pressed in haste keeps them.
void TestRememberWindow::asksBeforeEditedCaptionsAreLost()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(bool, saveDialogAnswered);
    QFETCH(bool, goesOn);
    // The server is asked only by Download; when the command stops it must have no request.
    kvtest::HttpServer server;
    server.setScript({kvtest::HttpServer::reply(200, kvtest::ansiFile(kvtest::listLines(kOtherCans)))});
    TIniFile(settingsFilePath()).WriteString(u"Download"_s, u"URL"_s, server.url(kDownloadPath.toString()).toString());
    const QString other = writeList(u"andere.txt"_s, kOtherCans);
    // Started with the other list and then given liste.txt, so the second recent entry is the
    // other list.
    TwKelvraCanMain w({other});
    w.LoadFromFile(writeList(u"liste.txt"_s));
    show(w);
    // Ale becomes "Altbier", which sorts first, as checked when nothing goes on.
    w.lvDosen->model()->setData(w.lvDosen->model()->index(0, ColCaption), u"Altbier"_s);

    MessageBoxes::setNextAnswer(qint16(answer));
    const QString saved = path(u"gesichert.csv"_s);
    if (answer == mrYes)
        FileChooser::setNextAnswer(saveDialogAnswered ? saved : QString(), fileTypeFilter(FileType::Utf8Csv));
    if (action == u"Beenden") {
        w.acFileExit->trigger();
    } else if (action == u"Öffnen") {
        // The open dialog is answered with the other list; if the command stops, this answer stays
        // queued.
        FileChooser::setNextAnswer(other);
        w.acFileOpen->trigger();
    } else if (action == u"Zuletzt geöffnet") {
        // Fills the recent submenu before its second entry is triggered.
        recentEntries(w);
        kvtest::child<QMenu>(w, "miRecent")->actions().at(1)->trigger();
    } else if (action == u"Ablegen") {
        QVERIFY(drop(w, {QUrl::fromLocalFile(other)}));
    } else {
        w.acFileDownload->trigger();
    }
    // A drop is opened after the drag has ended.
    QList<MessageBoxes::Asked> asked;
    // Waited for, because a drop is handled after the drag ends.
    QTRY_VERIFY((asked += MessageBoxes::takeAsked(), !asked.isEmpty()));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, kQuestion);
    QCOMPARE(asked.first().buttons, (QStringList{u"&Speichern..."_s, u"&Verwerfen"_s, u"Abbrechen"_s}));
    // The open dialog is not shown when the command stops.
    QCOMPARE(FileChooser::discardAnswers(), action == u"Öffnen" && !goesOn ? 1 : 0);
    QCOMPARE(QFileInfo::exists(saved), saveDialogAnswered);
    if (saveDialogAnswered)
        QVERIFY(QString::fromUtf8(kvtest::readFile(saved)).contains(u"Altbier"_s));
    if (!goesOn) {
        QVERIFY(w.isVisible());
        QCOMPARE(captions(w), (QStringList{u"Altbier"_s, u"Märzen"_s, u"Zwickel"_s}));
        QCOMPARE(server.requests().size(), 0);
    } else if (action == u"Beenden") {
        QVERIFY(!w.isVisible());
    } else {
        QTRY_COMPARE(captions(w), QStringList{u"Kölsch"_s});
    }
}

void TestRememberWindow::savingTheRowsKeepsTheCaptions_data()
{
    using Narrow = std::function<void(TwKelvraCanMain &)>;
    QTest::addColumn<FileType>("type");
    QTest::addColumn<Narrow>("narrow");
    QTest::addColumn<QByteArray>("command");
    // The number of questions expected on exit after the save.
    QTest::addColumn<int>("questions");
    const Narrow all = [](TwKelvraCanMain &) {};
    // The filter "zwickel" hides the edited row, so the saved file does not hold it.
    const Narrow filtered = [](TwKelvraCanMain &w) { kvtest::setFilter(w, u"zwickel"_s); };
    const Narrow selectOther = [](TwKelvraCanMain &w) { w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(2, 0)); };
    const Narrow selectEdited = [](TwKelvraCanMain &w) { w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(0, 0)); };
    QTest::addRow("CSV") << FileType::Utf8Csv << all << "acFileSave"_ba << 0;
    QTest::addRow("ListDB") << FileType::ListDbCsv << all << "acFileSave"_ba << 0;
    QTest::addRow("filtered, the edited row hidden") << FileType::Utf8Csv << filtered << "acFileSave"_ba << 1;
    QTest::addRow("filtered, the edited row shown")
        << FileType::Utf8Csv << Narrow([](TwKelvraCanMain &w) { kvtest::setFilter(w, u"altbier"_s); })
        << "acFileSave"_ba << 0;
    // Filtering on "Österreich" keeps only Märzen, not the edited Ale.
    QTest::addRow("a condition on a column without the edited row")
        << FileType::Utf8Csv
        << Narrow([](TwKelvraCanMain &w) { rowMenu(w, 1, ColCountry, u"Filtern nach „Österreich“"_s); })
        << "acFileSave"_ba << 1;
    QTest::addRow("only the new cans, the edited one not among them")
        << FileType::Utf8Csv << Narrow([](TwKelvraCanMain &w) {
               // The older edition knows the edited can already; "Märzen" is new.
               QList<QStringList> older{kCans[0], kCans[1]};
               older[1][0] = u"Altbier"_s;
               // The older list is written beside the opened one.
               const QString file = QFileInfo(w.document().filePath()).dir().filePath(u"alt.txt"_s);
               kvtest::compareWith(w, kvtest::writeFile(file, kvtest::ansiFile(kvtest::listLines(older))));
               // Only new cans are shown, and the edited can is not among them.
               w.findChild<QCheckBox *>(u"cbNewOnly"_s)->click();
           })
        << "acFileSave"_ba << 1;
    // Row 2 is Zwickel; row 0 is the edited Ale.
    QTest::addRow("a selection without the edited row")
        << FileType::Utf8Csv << selectOther << "acFileSaveSelection"_ba << 1;
    QTest::addRow("a selection with the edited row")
        << FileType::Utf8Csv << selectEdited << "acFileSaveSelection"_ba << 0;
}

// An edit counts as saved only once a file that holds its row was written;
// until then closing asks.
void TestRememberWindow::savingTheRowsKeepsTheCaptions()
{
    QFETCH(FileType, type);
    QFETCH(std::function<void(TwKelvraCanMain &)>, narrow);
    QFETCH(QByteArray, command);
    QFETCH(int, questions);
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    // Ale's caption is edited before the rows are narrowed.
    w.lvDosen->model()->setData(w.lvDosen->model()->index(0, ColCaption), u"Altbier"_s);
    narrow(w);
    const QString saved = path(u"gespeichert.csv"_s);
    FileChooser::setNextAnswer(saved, fileTypeFilter(type));
    kvtest::action(w, command.constData())->trigger();
    QVERIFY(QFileInfo::exists(saved));
    // The save itself asks nothing.
    QCOMPARE(MessageBoxes::takeAsked().size(), 0);
    if (questions > 0)
        MessageBoxes::setNextAnswer(mrNo);
    w.acFileExit->trigger();
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), questions);
    if (questions > 0)
        QCOMPARE(asked.first().text, kQuestion);
    QVERIFY(!w.isVisible());
}

void TestRememberWindow::savingAsTextSaysEditsAreNotInIt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written");
    // The buttons' order matches the answers: mrRetry takes a CSV file, mrIgnore saves as text,
    // Enter takes the CSV.
    QTest::addRow("Als CSV speichern") << int(mrRetry) << u"liste.csv"_s;
    QTest::addRow("Enter: Als CSV speichern") << int(MessageBoxes::Enter) << u"liste.csv"_s;
    QTest::addRow("Trotzdem speichern") << int(mrIgnore) << u"liste.txt"_s;
    QTest::addRow("Abbrechen") << int(mrCancel) << QString();
    QTest::addRow("Escape") << int(MessageBoxes::Escape) << QString();
}

// The list text holds the lines as read: before edited captions would be
// left out of it, the user hears how many and may take a CSV file instead.
void TestRememberWindow::savingAsTextSaysEditsAreNotInIt()
{
    QFETCH(int, answer);
    QFETCH(QString, written);
    TwKelvraCanMain w({writeList(u"liste.txt"_s)});
    show(w);
    // Rows 0 and 2 are edited, so the message counts two.
    for (int row : {0, 2})
        w.lvDosen->model()->setData(w.lvDosen->model()->index(row, ColCaption), u"Altbier %1"_s.arg(row));
    QDir(path({})).mkdir(u"aus"_s);
    const QString folder = path(u"aus"_s);

    MessageBoxes::setNextAnswer(qint16(answer));
    // The first dialog picks the list text type under the name liste.txt.
    FileChooser::setNextAnswer(folder + u"/liste.txt"_s, fileTypeFilter(FileType::ListText));
    // The second dialog, for the CSV file, answered as a user who keeps the
    // type it offers and types a name without extension.
    FileChooser::setNextAnswer(folder + u"/liste"_s);
    w.acFileSave->trigger();

    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, u"2 geänderte Bezeichnungen werden in der Textdatei nicht gespeichert."_s);
    QCOMPARE(asked.first().buttons,
             (QStringList{u"Als &CSV speichern..."_s, u"&Trotzdem speichern"_s, u"Abbrechen"_s}));
    const bool csv = written == u"liste.csv";
    // Only the CSV choice uses the second dialog's answer; otherwise it stays queued.
    QCOMPARE(FileChooser::discardAnswers(), csv ? 0 : 1);
    // The folder holds exactly the file written, and "liste" without extension arrives as
    // "liste.csv".
    QCOMPARE(QDir(folder).entryList(QDir::Files), written.isNull() ? QStringList() : QStringList{written});
    if (csv) {
        // All ten columns, with the edits.
        const QString text = QString::fromUtf8(kvtest::readFile(folder + u"/liste.csv"_s));
        QVERIFY(text.contains(u"Zusatzinformationen"_s));
        QVERIFY(text.contains(u"Altbier 2"_s));
    } else if (!written.isNull()) {
        // The text file is byte for byte the list as read, without the edits.
        QCOMPARE(kvtest::readFile(folder + u"/liste.txt"_s), kvtest::readFile(path(u"liste.txt"_s)));
    }
}

QTEST_MAIN(TestRememberWindow)
#include "tst_rememberwindow.moc"
