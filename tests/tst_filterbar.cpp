/*
 * Drives a shown main window through its filter bar (typing in the field, the Ctrl+F action,
 * Escape and Down, the notice for names that are no column, accessible names and descriptions, and
 * condition buttons) and checks the view's captions and the count label after each step. For each
 * test, init gives a fresh temporary directory and removes the settings file; window() then writes
 * kCans there with kvtest::ansiFile and opens it in a new shown window. Typed text is applied only
 * after a pause, so tests call kvtest::endFilterPause or wait on shownRowsChanged before reading
 * rows, while kvtest::setFilter takes effect at once. The last test saves the filtered list in
 * each file type but the phone list and compares the bytes with the expected file.
 */
#include "kc_application.h"
#include "kc_filterbar.h"
#include "kc_filtercmd.h"
#include "kc_main.h"
#include "kc_mainparts.h"
#include "kl_inifile.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using kvtest::HttpServer;

namespace {

// File order; the Inv.Nr. orders them otherwise.
const QList<QStringList> kCans = {
    {u"Pils"_s, u"Brauerei Nord"_s, u"München"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"3"_s},
    {u"Lager"_s, u"Brauerei Süd"_s, u"Wien"_s, u"Österreich"_s, u""_s, u""_s, u""_s, u"1"_s},
    {u"Märzen"_s, u"Straßen Bräu"_s, u"Köln"_s, u"Deutschland"_s, u""_s, u""_s, u""_s, u"2"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"4"_s},
};
// The cans of kCans in Germany, in file order.
const QList<QStringList> kGermanCans = {kCans[0], kCans[2]};

QStringList captions(const TwKelvraCanMain &w)
{
    // Caption texts of the rows the document's view shows, in view order, which is what the filter
    // checks compare.
    return kvtest::columnTexts(w.document().view(), ColCaption);
}

// The window's widget of the type that screen readers know by the name.
template <typename Widget>
Widget *named(const TwKelvraCanMain &w, const QString &accessibleName)
{
    // Takes the first match in findChildren order, so of two widgets of one type sharing a name
    // the first one found wins.
    for (Widget *widget : w.findChildren<Widget *>()) {
        if (widget->accessibleName() == accessibleName)
            return widget;
    }
    // Null lets callers QVERIFY that the widget exists before using it.
    return nullptr;
}

QLineEdit *field(const TwKelvraCanMain &w)
{
    // Found by accessible name, not object name, so a window whose field lacks that name fails the
    // tests that use it.
    return named<QLineEdit>(w, u"Filter"_s);
}

QString count(const TwKelvraCanMain &w)
{
    // E.g. "4 Dosen" with no filter, "2 von 4 Dosen" with one; empty in a window with no list.
    return kvtest::child<QLabel>(w, "txCount")->text();
}

// The object of the role that assistive tools find under the interface,
// by what it says it is; null when there is none.
QAccessibleInterface *findAccessible(QAccessibleInterface *root, QAccessible::Role role,
                                     const std::function<bool(QAccessibleInterface *)> &says)
{
    // Depth-first: each child is tested before its own children, and the first match ends the
    // whole search.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        // Children the interface cannot provide are skipped, not dereferenced.
        if (!child)
            continue;
        if (child->role() == role && says(child))
            return child;
        if (QAccessibleInterface *found = findAccessible(child, role, says))
            return found;
    }
    return nullptr;
}

void clickHeader(TwKelvraCanMain &w, int section)
{
    QHeaderView *header = w.lvDosen->header();
    // Clicks 5 pixels inside the section at half the header's height, so it lands in the section
    // and not on its border; the tests rely on a header click sorting by that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

}  // namespace

// The filter bar of the main window: the field, its keys and the count, and
// how the rows it leaves follow sorting, new lists, edits and saving.
class TestFilterBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filtersAsYouType();
    void keysOfTheField();
    void saysWhenANameIsNoColumn();
    void screenReadersHearTheCount();
    void conditionButtonsFromTheKeyboard();
    void keepsFilterThroughSortAndNewLists();
    void keepsEditedRowUntilTextChanges();
    void offersFilterToOtherFeatures();
    void showsBusyCursorWhileFolding();
    void savesOnlyShownRows_data();
    void savesOnlyShownRows();

private:
    // A second name lets a test load another list without overwriting liste.txt, which
    // savesOnlyShownRows reads back.
    QString writeList(const QList<QStringList> &cans, const QString &name = u"liste.txt"_s)
    {
        return kvtest::writeFile(m_dir->filePath(name), kvtest::ansiFile(kvtest::listLines(cans)));
    }
    // A shown main window with kCans loaded.
    std::unique_ptr<TwKelvraCanMain> window()
    {
        // The path goes in as the window's argument list, which opens that file on construction.
        auto w = std::make_unique<TwKelvraCanMain>(QStringList{writeList(kCans)});
        w->show();
        // Focus and key tests need an active window; qFatal ends the whole run, not only this
        // test.
        if (!QTest::qWaitForWindowActive(w.get()))
            qFatal("main window not active");
        return w;
    }

    // Replaced in init, so each test writes into an empty directory; the replaced one is removed
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFilterBar::initTestCase()
{
    setUpApplication();
}

void TestFilterBar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Keeps settings written by an earlier test, such as the download URL of
    // keepsFilterThroughSortAndNewLists, from reaching this one.
    QFile::remove(settingsFilePath());
}

void TestFilterBar::filtersAsYouType()
{
    // A window with no list: the field exists and is described, but there is nothing to count.
    TwKelvraCanMain empty({});
    QLineEdit *edit = field(empty);
    QVERIFY(edit);
    QCOMPARE(edit->placeholderText(), u"Filter (Strg+F)"_s);
    // How to write conditions, for who hovers or asks the screen reader.
    QVERIFY(edit->toolTip().contains(u"land:japan"_s));
    QVERIFY(edit->accessibleDescription().contains(u"Spalte:Wert"_s));
    // This is the clear button that screenReadersHearTheCount presses through its accessible
    // action.
    QVERIFY(edit->isClearButtonEnabled());
    QCOMPARE(count(empty), QString());

    auto w = window();
    edit = field(*w);
    // Once the window opens, the list holds the focus, not the field.
    QTRY_COMPARE(QApplication::focusWidget(), w->lvDosen);
    // Between the menu and the list.
    const int fieldTop = edit->mapTo(w.get(), QPoint()).y();
    // Both positions are mapped into the window so the field's top can be compared with the menu
    // bar's bottom and the list's top.
    QVERIFY(fieldTop >= w->meMain->geometry().bottom());
    QVERIFY(fieldTop + edit->height() <= w->lvDosen->mapTo(w.get(), QPoint()).y());
    QCOMPARE(count(*w), u"4 Dosen"_s);

    // The typed keys are applied once the typing pauses, by themselves.
    QSignalSpy shown(kvtest::child<MainWindowParts>(*w, "mainParts"), &MainWindowParts::shownRowsChanged);
    QTest::keyClicks(edit, u"deut"_s);
    // Straight after typing, all four rows are still shown: the filter has not yet run.
    QCOMPARE(captions(*w).size(), kCans.size());
    // wait() runs the event loop until the delayed filter emits, within QSignalSpy's default
    // five-second limit.
    QVERIFY(shown.wait());
    // Märzen before Pils: the opened list is ordered by Inv.Nr., 2 before 3, not by file order.
    QCOMPARE(captions(*w), (QStringList{u"Märzen"_s, u"Pils"_s}));
    QCOMPARE(count(*w), u"2 von 4 Dosen"_s);
    // A second word, found as Köln despite capitals and no umlaut; both words must match, leaving
    // Märzen.
    QTest::keyClicks(edit, u" KOLN"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), QStringList{u"Märzen"_s});
    QCOMPARE(count(*w), u"1 von 4 Dosen"_s);
    // The last word becomes KOLNx, which no value contains, so no row is left.
    QTest::keyClicks(edit, u"x"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(count(*w), u"0 von 4 Dosen"_s);
    // The view's model itself is empty, not just the caption list.
    QCOMPARE(w->lvDosen->model()->rowCount(), 0);
}

// A mistyped column name finds nothing as text; the bar says why, in the
// words the user typed, shown as they are.
void TestFilterBar::saysWhenANameIsNoColumn()
{
    auto w = window();
    QLabel *notice = kvtest::child<QLabel>(*w, "txFilterNotice");
    QVERIFY(!notice->isVisible());
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    // "lnad" names no column, so the whole token is searched as text, and no can contains it.
    QTest::keyClicks(field(*w), u"lnad:<b>irland</b>"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), QStringList());
    QVERIFY(notice->isVisible());
    // The notice quotes only the name before the colon, as typed.
    QCOMPARE(notice->text(), u"„lnad“ ist keine Spalte – als Text gesucht"_s);
    kvtest::setFilter(*w, u"land:irland"_s);
    QCOMPARE(captions(*w), QStringList{u"Ale"_s});
    QVERIFY(!notice->isVisible());
    kvtest::setFilter(*w, u"herkunft:wien"_s);
    // "herkunft" begins two headers, so it is ambiguous, is searched as text, and the notice names
    // both.
    QCOMPARE(notice->text(), u"„herkunft“ kann Herkunftsort oder Herkunftsland sein – als Text gesucht"_s);
    // Clearing the filter hides the notice again.
    kvtest::setFilter(*w, {});
    QVERIFY(!notice->isVisible());
}

void TestFilterBar::keysOfTheField()
{
    auto w = window();
    QLineEdit *edit = field(*w);
    QAction *action = w->findChild<QAction *>(u"acEditFilter"_s);
    QVERIFY(action);
    // The action sits in the miEdit menu and carries Ctrl+F itself, so the key works wherever the
    // window has focus.
    QVERIFY(kvtest::child<QMenu>(*w, "miEdit")->actions().contains(action));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

    edit->setText(u"brauerei"_s);
    w->lvDosen->setFocus();
    QTRY_VERIFY(w->lvDosen->hasFocus());
    // Sent to the list, not the field, to show the shortcut reaches the field from elsewhere.
    QTest::keyClick(w->lvDosen, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(edit->hasFocus());
    // The old text is selected, so whatever is typed next replaces it.
    QCOMPARE(edit->selectedText(), u"brauerei"_s);

    // Typing replaces the selected "brauerei", so the filter is "sud" alone, which finds Süd: only
    // Lager.
    QTest::keyClicks(edit, u"sud"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), QStringList{u"Lager"_s});
    // Escape empties the field at once; the rows come back only after the pause.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QString());
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w).size(), kCans.size());
    QCOMPARE(count(*w), u"4 Dosen"_s);

    // Down leaves the field for the list, making its first row current and selected.
    QTest::keyClick(edit, Qt::Key_Down);
    QVERIFY(w->lvDosen->hasFocus());
    QCOMPARE(w->lvDosen->currentIndex().row(), 0);
    QVERIFY(w->lvDosen->selectionModel()->isRowSelected(0));
}

// What assistive tools read: the count itself, described as the count, and
// a clear button with a German name that empties the field when pressed.
void TestFilterBar::screenReadersHearTheCount()
{
    auto w = window();
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(w.get());
    // The counter is looked up by its accessible description, since that is what assistive tools
    // go by.
    const auto describedAsCount = [](QAccessibleInterface *object) {
        return object->text(QAccessible::Description) == u"Anzahl der angezeigten Dosen";
    };
    QAccessibleInterface *counter = findAccessible(root, QAccessible::StaticText, describedAsCount);
    QVERIFY(counter);
    // The label's accessible name is its current text and follows each filter.
    QCOMPARE(counter->text(QAccessible::Name), u"4 Dosen"_s);
    QTest::keyClicks(field(*w), u"deutschland"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(counter->text(QAccessible::Name), u"2 von 4 Dosen"_s);

    QAccessibleInterface *clear = findAccessible(root, QAccessible::Button, [](QAccessibleInterface *object) {
        return object->text(QAccessible::Name) == u"Filter leeren";
    });
    QVERIFY(clear && clear->actionInterface());
    // Pressed through the accessibility action, not a mouse click, so the button is shown to work
    // for assistive tools.
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(field(*w)->text(), QString());
    kvtest::endFilterPause(*w);
    QCOMPARE(counter->text(QAccessible::Name), u"4 Dosen"_s);
}

void TestFilterBar::conditionButtonsFromTheKeyboard()
{
    auto w = window();
    ListFilter *filter = w->findChild<ListFilter *>();
    QVERIFY(filter);
    filter->addCondition(ColumnCondition::sameAs(ColCountry, {u"Deutschland"_s}, u"Deutschland"_s));
    // The last argument is the shown label; its & checks the mnemonic escaping below.
    filter->addCondition(ColumnCondition::sameAs(ColPlace, {u"Köln"_s}, u"K&ln"_s));
    // Both conditions must hold: Deutschland and Köln leave Märzen.
    QCOMPARE(captions(*w), QStringList{u"Märzen"_s});
    QCOMPARE(count(*w), u"1 von 4 Dosen"_s);

    const QList<QToolButton *> buttons = w->findChild<FilterBar *>()->conditionButtons();
    // One button per condition, in the order added.
    QCOMPARE(buttons.size(), 2);
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(buttons[0]);
    QVERIFY(first);
    QCOMPARE(first->role(), QAccessible::Button);
    QCOMPARE(first->text(QAccessible::Name), u"Bedingung „Herkunftsland: Deutschland“ entfernen"_s);
    // A value's ampersand is shown, not taken for a shortcut.
    QCOMPARE(buttons[1]->text(), u"Herkunftsort: K&&ln ✕"_s);
    // mnemonic() finds no key in the escaped text, so the ampersand triggers nothing.
    QVERIFY(QKeySequence::mnemonic(buttons[1]->text()).isEmpty());

    // From the field Tab reaches the buttons; Space removes a condition, and
    // the keys stay on the buttons.
    QLineEdit *edit = field(*w);
    // Triggering the action does what Ctrl+F does.
    w->findChild<QAction *>(u"acEditFilter"_s)->trigger();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(buttons[0]->hasFocus());
    QTest::keyClick(buttons[0], Qt::Key_Tab);
    QTRY_VERIFY(buttons[1]->hasFocus());
    // Removing the Köln condition leaves only Deutschland, so Pils returns.
    QTest::keyClick(buttons[1], Qt::Key_Space);
    QTRY_COMPARE(captions(*w), (QStringList{u"Märzen"_s, u"Pils"_s}));
    // Fetched again after the removal; focus goes to the remaining button, not back to the field.
    const QList<QToolButton *> left = w->findChild<FilterBar *>()->conditionButtons();
    QCOMPARE(left.size(), 1);
    QTRY_VERIFY(left[0]->hasFocus());
    QTest::keyClick(left[0], Qt::Key_Space);
    QTRY_COMPARE(captions(*w).size(), kCans.size());
    // With no condition left, focus returns to the field.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(count(*w), u"4 Dosen"_s);
}

void TestFilterBar::keepsFilterThroughSortAndNewLists()
{
    auto w = window();
    // Checks the model's structure and signals on every change from here on, through sorting,
    // loading and downloading.
    QAbstractItemModelTester tester(w->lvDosen->model());
    QTest::keyClicks(field(*w), u"deutschland"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), (QStringList{u"Märzen"_s, u"Pils"_s}));
    // Inv.Nr. keeps 2 before 3, so the order does not change.
    clickHeader(*w, ColInvNo);
    QCOMPARE(captions(*w), (QStringList{u"Märzen"_s, u"Pils"_s}));
    clickHeader(*w, ColBrewery);
    // By brewery, "Brauerei Nord" sorts before "Straßen Bräu", so Pils comes first.
    QCOMPARE(captions(*w), (QStringList{u"Pils"_s, u"Märzen"_s}));
    QCOMPARE(count(*w), u"2 von 4 Dosen"_s);

    const QList<QStringList> other = {kCans[1], {u"Kölsch"_s, u"Dom"_s, u"Köln"_s, u"Deutschland"_s}};
    w->LoadFromFile(writeList(other, u"andere.txt"_s));
    // Loading another file keeps the filter text and applies it to the new rows: only Kölsch, 1 of
    // 2.
    QCOMPARE(field(*w)->text(), u"deutschland"_s);
    QCOMPARE(captions(*w), QStringList{u"Kölsch"_s});
    QCOMPARE(count(*w), u"1 von 2 Dosen"_s);

    HttpServer server;
    // The local server answers one request with kCans as a list file; its URL goes into the
    // settings that DownloadFile follows.
    server.setScript({HttpServer::reply(200, kvtest::ansiFile(kvtest::listLines(kCans)))});
    TIniFile(settingsFilePath()).WriteString(u"Download"_s, u"URL"_s, server.url(u"/bier.txt"_s).toString());
    w->DownloadFile();
    // The downloaded list is filtered and still sorted by brewery.
    QCOMPARE(captions(*w), (QStringList{u"Pils"_s, u"Märzen"_s}));
    QCOMPARE(count(*w), u"2 von 4 Dosen"_s);
    // Removed so the URL does not reach later tests.
    QFile::remove(settingsFilePath());
}

void TestFilterBar::keepsEditedRowUntilTextChanges()
{
    auto w = window();
    QLineEdit *edit = field(*w);
    QTest::keyClicks(edit, u"pils"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), QStringList{u"Pils"_s});
    w->lvDosen->setFocus();
    // The current cell is the caption of the only shown row, so F2 opens its editor.
    w->lvDosen->setCurrentIndex(w->lvDosen->model()->index(0, ColCaption));
    QTest::keyClick(w->lvDosen, Qt::Key_F2);
    // The item editor is a QLineEdit created inside the view's viewport.
    auto *editor = w->lvDosen->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Rotbier"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Rotbier does not contain "pils", yet the edited row stays shown while the filter text is
    // unchanged.
    QTRY_COMPARE(captions(*w), QStringList{u"Rotbier"_s});
    QCOMPARE(count(*w), u"1 von 4 Dosen"_s);

    QTest::keyClick(edit, Qt::Key_End);
    // The text becomes "pil"; the filter runs again and drops Rotbier, as no can now contains
    // "pil".
    QTest::keyClick(edit, Qt::Key_Backspace);
    kvtest::endFilterPause(*w);
    QCOMPARE(captions(*w), QStringList());
    QTest::keyClicks(edit, u"s"_s);
    kvtest::endFilterPause(*w);
    // Typing "s" restores "pils", but the edited row does not return.
    QCOMPARE(w->document().filterText(), u"pils"_s);
    QCOMPARE(captions(*w), QStringList());
}

void TestFilterBar::offersFilterToOtherFeatures()
{
    auto w = window();
    QSignalSpy shown(kvtest::child<MainWindowParts>(*w, "mainParts"), &MainWindowParts::shownRowsChanged);
    // setFilter fills the field and applies the text with no pause.
    kvtest::setFilter(*w, u"Österreich"_s);
    QCOMPARE(field(*w)->text(), u"Österreich"_s);
    QCOMPARE(w->document().filterText(), u"Österreich"_s);
    QCOMPARE(captions(*w), QStringList{u"Lager"_s});
    QCOMPARE(count(*w), u"1 von 4 Dosen"_s);
    // One signal per change that is applied.
    QCOMPARE(shown.count(), 1);

    kvtest::setFilter(*w, u"Österreich"_s);
    // Setting the same text again changes nothing and emits nothing.
    QCOMPARE(shown.count(), 1);
    // "b" is in every can: three breweries and Dublin.
    kvtest::setFilter(*w, u"b"_s);
    QCOMPARE(shown.count(), 2);
    w->setColumnToSort(ColInvNo);
    // Sorting counts as a change of the shown rows though the set stays the same.
    QCOMPARE(shown.count(), 3);
    const QStringList all = {u"Lager"_s, u"Märzen"_s, u"Pils"_s, u"Ale"_s};
    // All four in Inv.Nr. order: 1 Lager, 2 Märzen, 3 Pils, 4 Ale.
    QCOMPARE(captions(*w), all);
    w->LoadFromFile(writeList(kCans));
    // Reloading emits at least once more; both the filter "b" and the Inv.Nr. sort outlast it.
    QVERIFY(shown.count() > 3);
    QCOMPARE(captions(*w), all);
    // Keys typed in a burst cost one filter.
    shown.clear();
    QTest::keyClicks(field(*w), u"rau"_s);
    kvtest::endFilterPause(*w);
    QCOMPARE(w->document().filterText(), u"brau"_s);
    QCOMPARE(shown.count(), 1);
    // "brau" is in the breweries of the first three by Inv.Nr. but not in Ale's, so Ale drops out.
    QCOMPARE(captions(*w), all.mid(0, 3));
}

// The first filter of a list folds its values, a moment on a large list;
// later ones search them.
void TestFilterBar::showsBusyCursorWhileFolding()
{
    auto w = window();
    QList<int> cursors;
    // Records the override cursor at each model reset, -1 when none is set, to see which filter
    // shows the wait cursor.
    connect(w->lvDosen->model(), &QAbstractItemModel::modelAboutToBeReset, this, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        cursors.append(cursor ? int(cursor->shape()) : -1);
    });
    kvtest::setFilter(*w, u"pils"_s);
    kvtest::setFilter(*w, u"lager"_s);
    // Only the first filter, which folds, shows the wait cursor; the second one has none.
    QCOMPARE(cursors, (QList<int>{Qt::WaitCursor, -1}));
    // The override is undone afterwards, leaving none set.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestFilterBar::savesOnlyShownRows_data()
{
    // One row per file type, named after the type.
    QTest::addColumn<int>("type");
    // The phone list names each can by its record in the whole list, which
    // a list of the shown cans alone numbers otherwise (tst_phonelist).
    for (const FileTypeInfo &info : fileTypes())
        if (info.type != FileType::PhoneList)
            QTest::addRow("%s", qPrintable(info.name.toString())) << int(info.type);
}

void TestFilterBar::savesOnlyShownRows()
{
    QFETCH(int, type);
    auto w = window();
    kvtest::setFilter(*w, u"deutschland"_s);
    // The Inv.Nr. sort is passed to fileOfCans as well, so the expected rows come in that order.
    clickHeader(*w, ColInvNo);
    const QString saved = m_dir->filePath(u"gespeichert."_s + fileTypeInfo(FileType(type)).suffix);
    // The list saveAs returns must be empty.
    QCOMPARE(kvtest::saveAs(*w, saved, FileType(type)).size(), 0);
    // The text is the list file as read, every can in it.
    const QByteArray expected = writesRows(FileType(type)) ? kvtest::fileOfCans(kGermanCans, FileType(type), ColInvNo)
                                                           : kvtest::readFile(m_dir->filePath(u"liste.txt"_s));
    // Types that write rows hold only the German cans, Märzen then Pils; the others must equal
    // liste.txt byte for byte.
    QCOMPARE(kvtest::readFile(saved), expected);
}

QTEST_MAIN(TestFilterBar)
#include "tst_filterbar.moc"
