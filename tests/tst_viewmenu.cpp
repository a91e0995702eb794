/*
 * Each test builds a TwKelvraCanMain, either with no list or with the four-can list that
 * initTestCase writes once into a temporary folder. It then drives the window through header
 * clicks, menu actions or real key presses. The checks cover which radio item is checked, the
 * header's sort indicator and its drawn arrow, the row order read through columnTexts, and the
 * settings file. The settings file path is shared by all tests: init and cleanup remove it, so
 * each test starts with nothing remembered. The message-box helper is switched to Unasked::Fail
 * once; the one test that expects a box queues its answer first and reads back what was asked.
 */
#include "kc_application.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kvtestgui.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

using namespace Qt::StringLiterals;
using kvtest::clickHeader;
using kvtest::columnTexts;

namespace {

// The column whose radio item is checked; -1 when none or more than one is.
int checkedColumn(const TwKelvraCanMain &w)
{
    // Starts at -1; the first checked item stores its index and any further checked item turns it
    // into -2. For example, items 0 and 3 checked gives -1, then 0, then -2, so -1 is returned.
    int checked = -1;
    const QList<QAction *> items = kvtest::child<QActionGroup>(w, "alSortColumns")->actions();
    for (int c = 0; c < items.size(); ++c) {
        if (items[c]->isChecked())
            checked = checked == -1 ? c : -2;
    }
    // Folds both "none" (-1) and "several" (-2) into -1, so a caller cannot tell them apart.
    return checked < 0 ? -1 : checked;
}

// Eight values per can, chosen so that text order and value order differ. Inventory numbers 9, 10,
// 11 and 100 sort as text to "10", "100", "11", "9". The dates sort as text unlike their time
// order. The captions have an umlaut and a lower-case first letter. "Ale" lacks a best-before
// date.
const QList<QStringList> kCans = {
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"01.01.16"_s, u"01.14"_s, u""_s, u"100"_s},
    {u"Ale"_s, u"Liffey"_s, u"Dublin"_s, u"Irland"_s, u""_s, u"02.13"_s, u""_s, u"9"_s},
    {u"Äppler"_s, u"Kelterei"_s, u"Frankfurt"_s, u"Deutschland"_s, u"31.03.13"_s, u"01.13"_s, u""_s, u"10"_s},
    {u"bier"_s, u"Probe"_s, u""_s, u"Belgien"_s, u"01.02.15"_s, u""_s, u""_s, u"11"_s},
};

// Which way the arrow in a header section points, read from the pixels the
// arrow adds to the section: a triangle is widest at its base. Empty when
// the section shows no arrow.
std::optional<bool> arrowPointsDown(QHeaderView *header, int section)
{
    // The section's rectangle in viewport coordinates, over the header's full height.
    const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    const QImage with = header->viewport()->grab(rect).toImage();
    // A second grab with the indicator hidden leaves a picture in which only the arrow's pixels
    // differ; the indicator is shown again so that later checks and a second call still see it.
    header->setSortIndicatorShown(false);
    const QImage without = header->viewport()->grab(rect).toImage();
    header->setSortIndicatorShown(true);
    QList<int> widths;
    // For each pixel row, counts the pixels whose grey level changed by more than 40; only rows
    // with some ink are kept, top to bottom.
    for (int y = 0; y < with.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < with.width(); ++x)
            ink += qAbs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 40 ? 1 : 0;
        if (ink > 0)
            widths.append(ink);
    }
    // Fewer than two inked rows, or equal top and bottom widths, cannot be read as a triangle.
    if (widths.size() < 2 || widths.first() == widths.last())
        return std::nullopt;
    // The base of the triangle is its widest row. Widths {7, 5, 3, 1} give 7 > 1, so the base is
    // on top and the arrow points down.
    return widths.first() > widths.last();
}

}  // namespace

// The menu "Ansicht": the sort column from the keyboard, the descending and
// the value order, and both remembered in the settings file.
class TestViewMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Running cleanup first means a settings file or folder left by an earlier run cannot leak
    // into the test.
    void init() { cleanup(); }
    void cleanup()
    {
        QFile::remove(m_ini);
        // rmdir handles the folder that keepsOrderWhenSettingsCannotBeWritten puts at the settings
        // path; QFile::remove only handles a file.
        QDir().rmdir(m_ini);
    }
    void showsTheMenu();
    void radioItemsFollowHeaderClicks();
    void showsTheSortArrow_data();
    void showsTheSortArrow();
    void sortsFromTheKeyboard();
    void showsOldestDateFirstInValueOrder();
    void remembersChoicesAcrossRestart();
    void keepsOrderWhenSettingsCannotBeWritten();

private:
    // Holds the list file for the whole run; every test reopens the same m_list.
    QTemporaryDir m_dir;
    QString m_list;
    QString m_ini;
};

void TestViewMenu::initTestCase()
{
    setUpApplication();
    MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    QVERIFY(m_dir.isValid());
    // Written as an ANSI list file so the window reads it as it would a real list.
    m_list = kvtest::writeFile(m_dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(kCans)));
    // The path is taken after setUpApplication, since it is read from the running application.
    m_ini = settingsFilePath();
}

void TestViewMenu::showsTheMenu()
{
    TwKelvraCanMain w({});
    // The menu holds other entries too; these three stand together.
    QStringList entries;
    for (QAction *a : kvtest::child<QMenu>(w, "miView")->actions())
        entries.append(a->text() + (a->isCheckable() ? u" [ ]"_s : QString()) + (a->menu() ? u" >"_s : QString()));
    const qsizetype first = entries.indexOf(u"Sortieren &nach >"_s);
    QVERIFY2(first >= 0, qPrintable(entries.join(u", ")));
    QCOMPARE(entries.mid(first, 3),
             (QStringList{u"Sortieren &nach >"_s, u"&Absteigend [ ]"_s, u"&Daten und Nummern nach Wert [ ]"_s}));
    QStringList items;
    for (QAction *a : kvtest::child<QMenu>(w, "miViewSortBy")->actions()) {
        QVERIFY(a->isCheckable());
        items.append(a->text());
    }
    QCOMPARE(items,
             (QStringList{u"Bierbezeichnung"_s, u"Brauerei"_s, u"Herkunftsort"_s, u"Herkunftsland"_s, u"MHD"_s,
                          u"Anschaffung"_s, u"Sponsor"_s, u"Inv.Nr."_s, u"Aufbewahrung"_s, u"Zusatzinformationen"_s}));
    QVERIFY(kvtest::child<QActionGroup>(w, "alSortColumns")->isExclusive());
    // The defaults depend on init having removed the settings: caption column checked, and both
    // options off.
    QCOMPARE(checkedColumn(w), 0);
    QVERIFY(!kvtest::action(w, "acViewDescending")->isChecked());
    QVERIFY(!kvtest::action(w, "acViewByValue")->isChecked());
}

void TestViewMenu::radioItemsFollowHeaderClicks()
{
    TwKelvraCanMain w({m_list});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Watches the model's signals through every re-sort in this test and fails on an inconsistent
    // one.
    QAbstractItemModelTester tester(w.lvDosen->model());
    clickHeader(w.lvDosen->header(), ColInvNo);
    QCOMPARE(checkedColumn(w), int(ColInvNo));
    // The reference order that a click on the inventory-number header gives.
    const QStringList byClick = columnTexts(w, ColCaption);

    // A menu item does what a click on its header does.
    clickHeader(w.lvDosen->header(), ColCountry);
    QCOMPARE(checkedColumn(w), int(ColCountry));
    // Index ColInvNo in the action group is that column's item; this holds because the items
    // follow the column order checked in showsTheMenu.
    kvtest::child<QActionGroup>(w, "alSortColumns")->actions().at(ColInvNo)->trigger();
    QCOMPARE(w.ColumnToSort(), int(ColInvNo));
    QCOMPARE(checkedColumn(w), int(ColInvNo));
    QCOMPARE(columnTexts(w, ColCaption), byClick);
    // Choosing the checked item again sorts the same way.
    kvtest::child<QActionGroup>(w, "alSortColumns")->actions().at(ColInvNo)->trigger();
    QCOMPARE(checkedColumn(w), int(ColInvNo));
    QCOMPARE(columnTexts(w, ColCaption), byClick);
}

void TestViewMenu::showsTheSortArrow_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("column");
    QTest::addRow("at the start: the caption, up") << false << QList<int>{} << int(ColCaption);
    QTest::addRow("a header clicked twice: up both times")
        << false << QList<int>{ColCountry, ColCountry} << int(ColCountry);
    QTest::addRow("Absteigend: down") << true << QList<int>{ColCountry} << int(ColCountry);
    QTest::addRow("Absteigend, clicked twice: down both times")
        << true << QList<int>{ColCountry, ColCountry} << int(ColCountry);
}

// The sorted column's header shows which way its rows go; a click sorts as
// it always did and does not turn the arrow.
void TestViewMenu::showsTheSortArrow()
{
    QFETCH(bool, descending);
    QFETCH(QList<int>, clicks);
    QFETCH(int, column);
    TwKelvraCanMain w({m_list});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Absteigend is set before any click, so the clicks that follow must keep the descending
    // direction.
    if (descending)
        kvtest::action(w, "acViewDescending")->trigger();
    for (const int clicked : clicks)
        clickHeader(w.lvDosen->header(), clicked);
    QHeaderView *header = w.lvDosen->header();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(arrowPointsDown(header, column), std::optional<bool>(descending));
    // Another column must show no arrow at all; for the caption column the brewery column is used.
    QCOMPARE(arrowPointsDown(header, column == ColCaption ? ColBrewery : ColCaption), std::nullopt);
    QCOMPARE(w.document().sortOrder().descending, descending);
}

void TestViewMenu::sortsFromTheKeyboard()
{
    TwKelvraCanMain w({m_list});
    w.show();
    // The window must be active, because the Alt key press goes to the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lvDosen->setFocus();
    // "Ale" is row 0 because the list opens sorted by caption in text order.
    w.lvDosen->setCurrentIndex(w.lvDosen->model()->index(0, 0));  // "Ale"
    // Alt+A opens "Ansicht", N its "Sortieren nach"; the fifth item is "MHD".
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(kvtest::child<QMenu>(w, "miView")->isVisible());
    QTest::keyClick(kvtest::child<QMenu>(w, "miView"), Qt::Key_N);
    QTRY_VERIFY(kvtest::child<QMenu>(w, "miViewSortBy")->isVisible());
    // Down is pressed ColBestBefore times, then Return; this must land on the "MHD" item.
    for (int i = 0; i < ColBestBefore; ++i)
        QTest::keyClick(kvtest::child<QMenu>(w, "miViewSortBy"), Qt::Key_Down);
    QTest::keyClick(kvtest::child<QMenu>(w, "miViewSortBy"), Qt::Key_Return);
    QTRY_COMPARE(w.ColumnToSort(), int(ColBestBefore));
    // Text order puts the empty date first, and compares the strings digit by digit rather than as
    // dates.
    QCOMPARE(columnTexts(w, ColBestBefore), (QStringList{u""_s, u"01.01.16"_s, u"01.02.15"_s, u"31.03.13"_s}));
    QCOMPARE(w.lvDosen->currentIndex().row(), 0);  // "Ale" has no date: still first

    // Alt+A, then A for "Absteigend".
    QTRY_VERIFY(!kvtest::child<QMenu>(w, "miView")->isVisible());
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(kvtest::child<QMenu>(w, "miView")->isVisible());
    QTest::keyClick(kvtest::child<QMenu>(w, "miView"), Qt::Key_A);
    QTRY_VERIFY(kvtest::action(w, "acViewDescending")->isChecked());
    QCOMPARE(columnTexts(w, ColBestBefore), (QStringList{u"31.03.13"_s, u"01.02.15"_s, u"01.01.16"_s, u""_s}));
    // "Ale", with its empty date, moves from first to last, and the current index follows it to
    // row 3.
    QCOMPARE(w.lvDosen->currentIndex().row(), 3);  // the selection moves with its row
}

void TestViewMenu::showsOldestDateFirstInValueOrder()
{
    TwKelvraCanMain w({m_list});
    kvtest::action(w, "acViewByValue")->trigger();
    QVERIFY(kvtest::action(w, "acViewByValue")->isChecked());
    clickHeader(w.lvDosen->header(), ColBestBefore);
    // In value order the dates go by time (2013, 2015, 2016), and the empty value comes last
    // rather than first.
    QCOMPARE(columnTexts(w, ColBestBefore), (QStringList{u"31.03.13"_s, u"01.02.15"_s, u"01.01.16"_s, u""_s}));
    clickHeader(w.lvDosen->header(), ColAcquired);
    // Month and year are compared as dates: 01.13 < 02.13 < 01.14.
    QCOMPARE(columnTexts(w, ColAcquired), (QStringList{u"01.13"_s, u"02.13"_s, u"01.14"_s, u""_s}));
    clickHeader(w.lvDosen->header(), ColInvNo);
    QCOMPARE(columnTexts(w, ColInvNo), (QStringList{u"9"_s, u"10"_s, u"11"_s, u"100"_s}));
    clickHeader(w.lvDosen->header(), ColCaption);
    // Value order here ignores case and sorts "Ä" with "A".
    QCOMPARE(columnTexts(w, ColCaption), (QStringList{u"Ale"_s, u"Äppler"_s, u"bier"_s, u"Zwickel"_s}));

    // Save writes the rows in the order shown.
    const QString saved = m_dir.filePath(u"gespeichert.csv"_s);
    QCOMPARE(kvtest::saveAs(w, saved, FileType::Utf8Csv).size(), 0);
    QList<QByteArray> captions;
    for (const QByteArray &line : kvtest::readFile(saved).split('\n').mid(1, 4))
        captions.append(line.left(line.indexOf(',')));
    QCOMPARE(captions, (QList<QByteArray>{"\"Ale\"", "\"\xC3\x84ppler\"", "\"bier\"", "\"Zwickel\""}));

    // Off again: the text order, where "Äppler" follows "Zwickel".
    kvtest::action(w, "acViewByValue")->trigger();
    QCOMPARE(columnTexts(w, ColCaption), (QStringList{u"Ale"_s, u"bier"_s, u"Zwickel"_s, u"Äppler"_s}));
}

void TestViewMenu::remembersChoicesAcrossRestart()
{
    {
        TwKelvraCanMain w({});
        kvtest::action(w, "acViewByValue")->trigger();
        // Both are triggered inside a scope, so the settings file is read only after this window
        // is destroyed.
        kvtest::action(w, "acViewDescending")->trigger();
    }
    QCOMPARE(TIniFile(m_ini).ReadString(u"Ansicht"_s, u"NachWert"_s, {}), u"1"_s);
    QCOMPARE(TIniFile(m_ini).ReadString(u"Ansicht"_s, u"Absteigend"_s, {}), u"1"_s);
    {
        // The list given at the start is sorted in the remembered order.
        TwKelvraCanMain w({m_list});
        QVERIFY(kvtest::action(w, "acViewByValue")->isChecked());
        QVERIFY(kvtest::action(w, "acViewDescending")->isChecked());
        // Only the two options were changed; the caption column stays the checked one.
        QCOMPARE(checkedColumn(w), 0);
        // Value order, descending: the reverse of Ale, Äppler, bier, Zwickel.
        QCOMPARE(columnTexts(w, ColCaption), (QStringList{u"Zwickel"_s, u"bier"_s, u"Äppler"_s, u"Ale"_s}));
        // Switching descending off in this window must reach the next window through the settings
        // file.
        kvtest::action(w, "acViewDescending")->trigger();
    }
    TwKelvraCanMain w({m_list});
    QVERIFY(kvtest::action(w, "acViewByValue")->isChecked());
    QVERIFY(!kvtest::action(w, "acViewDescending")->isChecked());
    QCOMPARE(columnTexts(w, ColCaption), (QStringList{u"Ale"_s, u"Äppler"_s, u"bier"_s, u"Zwickel"_s}));
}

void TestViewMenu::keepsOrderWhenSettingsCannotBeWritten()
{
    // A folder in the place of the settings file: every write fails.
    QVERIFY(QDir().mkdir(m_ini));
    TwKelvraCanMain w({m_list});
    // Queues Enter as the answer to the one box expected next.
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    kvtest::action(w, "acViewDescending")->trigger();
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 1);
    // The path in the message uses the platform's native separators.
    QCOMPARE(asked.first().text, u"In %1 kann nicht geschrieben werden."_s.arg(QDir::toNativeSeparators(m_ini)));
    // The list is sorted as chosen, and the menu says so.
    QVERIFY(kvtest::action(w, "acViewDescending")->isChecked());
    // Descending text order, the reverse of Ale, bier, Zwickel, Äppler: the sort is applied even
    // though the choice could not be saved.
    QCOMPARE(columnTexts(w, ColCaption), (QStringList{u"Äppler"_s, u"Zwickel"_s, u"bier"_s, u"Ale"_s}));
}

QTEST_MAIN(TestViewMenu)
#include "tst_viewmenu.moc"
