// Comparing the list with an older edition: in the window (marks, "Nur neue",
// the gone cans' window) and in kvcan-convert, which must give the same rows.

#include "kc_application.h"
#include "kc_canmodel.h"
#include "kc_comparechanges.h"
#include "kc_comparegone.h"
#include "kc_compareolder.h"
#include "kc_main.h"
#include "kvtestgui.h"
#include "kvworkbook.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

QStringList can(const QString &caption, const QString &country = u"Deutschland"_s)
{
    return {caption,  u"Brauerei "_s + caption,
            u"Ort"_s, country,
            u""_s,    u""_s,
            u""_s,    caption.size() > 3 ? u"7"_s : u"3"_s};
}

// New since the older edition: "Craft" and the second "Alt"; gone from it:
// "Export" and "Bock" from Belgium (the Bock of the list is German).
const QList<QStringList> kCurrent = {can(u"Alt"_s), can(u"Bock"_s), can(u"Craft"_s), can(u"Alt"_s), can(u"Dunkel"_s)};
const QList<QStringList> kOlder = {can(u"Dunkel"_s), can(u"Export"_s), can(u"Alt"_s), can(u"Bock"_s, u"Belgien"_s),
                                   can(u"Bock"_s)};
const QList<QStringList> kNew = {can(u"Craft"_s), can(u"Alt"_s)};
const QList<QStringList> kGone = {can(u"Export"_s), can(u"Bock"_s, u"Belgien"_s)};

QString converter()
{
    return QStringLiteral(KV_CONVERT);
}

// "neu" when the row is marked new; the mark is bold text in every column, a
// sign before the first one and a description for screen readers.
QString markOf(const QAbstractItemModel *model, int row)
{
    const QModelIndex first = model->index(row, 0);
    const QModelIndex second = model->index(row, 1);
    const bool bold = first.data(Qt::FontRole).value<QFont>().bold() && second.data(Qt::FontRole).value<QFont>().bold();
    const bool sign = !first.data(Qt::DecorationRole).value<QIcon>().isNull()
        && second.data(Qt::DecorationRole).value<QIcon>().isNull();
    const bool said = first.data(Qt::AccessibleDescriptionRole).toString() == u"Neu in dieser Ausgabe";
    if (bold && sign && said)
        return u"neu"_s;
    return bold || sign || said ? u"halb markiert"_s : QString();
}

// The captions of the rows that are marked, with their mark, as the list
// shows them.
QStringList markedCaptions(const TwKelvraCanMain &window)
{
    QStringList captions;
    const QAbstractItemModel *model = window.lvDosen->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (!markOf(model, row).isNull())
            captions.append(model->index(row, 0).data().toString() + u' ' + markOf(model, row));
    return captions;
}

// The captions of the gone rows, as the gone cans' window shows them.
QStringList goneCaptions(const TwKelvraCanMain &window, int column = 0)
{
    return kvtest::columnTexts(window.document().olderEdition()->document().view(), column);
}

QString countText(const TwKelvraCanMain &window)
{
    return window.findChild<QLabel *>(u"txCount"_s)->text();
}

}  // namespace

class TestCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void marksNewRowsAndShowsOnlyThem();
    void signSitsInTheFirstColumnShown();
    void fittedColumnsShowBoldRowsWhole();
    void listsTheGoneCansAndSavesThem();
    void showsTheChangedCans();
    void tellsOfCharactersReplacedInGoneListDb();
    void reportsAnOlderFileThatIsNoList_data();
    void reportsAnOlderFileThatIsNoList();
    void lastsUntilAnotherListOrTheEnd();
    void countsAnEditedCaptionWithItsNewText();
    void warnsOfAnOlderEditionEndedByNul();
    void converterWritesTheWindowsRows_data();
    void converterWritesTheWindowsRows();
    void converterSortsAndFiltersTheWrittenRows();
    void converterRejectsBadComparisons_data();
    void converterRejectsBadComparisons();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The window with the current list open, compared with the older one.
    void compare(TwKelvraCanMain &window, const QString &older);

    QTemporaryDir m_dir;
    QString m_current;
    QString m_older;
};

void TestCompare::initTestCase()
{
    setUpApplication();
    MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    QVERIFY(m_dir.isValid());
    m_current = kvtest::writeFile(path(u"neu.txt"_s), kvtest::ansiFile(kvtest::listLines(kCurrent)));
    m_older = kvtest::writeFile(path(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines(kOlder, u"01.10.2026"_s)));
}

void TestCompare::cleanup()
{
    MessageBoxes::takeAsked();
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
}

void TestCompare::compare(TwKelvraCanMain &window, const QString &older)
{
    FileChooser::setNextAnswer(older);
    kvtest::action(window, "acFileCompare")->trigger();
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
}

void TestCompare::marksNewRowsAndShowsOnlyThem()
{
    TwKelvraCanMain w({m_current});
    auto *onlyNew = w.findChild<QCheckBox *>(u"cbNewOnly"_s);
    QVERIFY(!onlyNew->isVisibleTo(&w) && !kvtest::action(w, "acFileGone")->isEnabled()
            && !kvtest::action(w, "acFileEndComparison")->isEnabled());
    compare(w, m_older);
    QCOMPARE(markedCaptions(w), (QStringList{u"Alt neu"_s, u"Craft neu"_s}));
    // The second "Alt" of the list is the new one: the first has its partner.
    QCOMPARE(kvtest::columnTexts(w, 0).mid(0, 2), (QStringList{u"Alt"_s, u"Alt"_s}));
    QVERIFY(markOf(w.lvDosen->model(), 0).isNull());
    QCOMPARE(markOf(w.lvDosen->model(), 1), u"neu"_s);
    QVERIFY(onlyNew->isVisibleTo(&w) && kvtest::action(w, "acFileEndComparison")->isEnabled());
    QCOMPARE(kvtest::action(w, "acFileGone")->text(), u"En&tfernte Dosen (2)..."_s);
    QVERIFY(kvtest::labelTexts(&w).join(u'\n').contains(u"„alt.txt“"_s));
    // "Craft" shares its Inv.Nr. with the gone "Export": it only changed.
    QCOMPARE(kvtest::child<QLabel>(w, "txComparisonCounts")->text(), u"2 neu · 2 nicht mehr da · davon 1 geändert"_s);
    QCOMPARE(countText(w), u"5 Dosen"_s);
    // The status panels keep telling what they always tell.
    QCOMPARE(kvtest::panelText(w, 1).trimmed(), u"Ausgabe 01.12.2026"_s);
    QCOMPARE(kvtest::panelText(w, 2), QDir::toNativeSeparators(m_current));

    QTest::mouseClick(onlyNew, Qt::LeftButton, {}, QPoint(5, onlyNew->height() / 2));
    QCOMPARE(kvtest::columnTexts(w, 0), (QStringList{u"Alt"_s, u"Craft"_s}));
    QCOMPARE(countText(w), u"2 neue von 5 Dosen"_s);
    kvtest::setFilter(w, u"craft"_s);
    QCOMPARE(kvtest::columnTexts(w, 0), QStringList{u"Craft"_s});
    QCOMPARE(countText(w), u"1 neue von 5 Dosen"_s);
    // A header click sorts the new rows as it sorts all.
    kvtest::setFilter(w, {});
    kvtest::clickHeader(w.lvDosen->header(), 7);
    QCOMPARE(kvtest::columnTexts(w, 0), (QStringList{u"Alt"_s, u"Craft"_s}));
    onlyNew->click();
    QCOMPARE(countText(w), u"5 Dosen"_s);
}

// A user who hides the caption column still sees the sign, in the column
// that is now the first; shown again, the caption has it back.
void TestCompare::signSitsInTheFirstColumnShown()
{
    TwKelvraCanMain w({m_current});
    compare(w, m_older);
    const QAbstractItemModel *model = w.lvDosen->model();
    const auto signColumns = [model] {
        QList<int> columns;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!model->index(1, column).data(Qt::DecorationRole).value<QIcon>().isNull())
                columns.append(column);
        return columns;
    };
    QCOMPARE(signColumns(), QList<int>{0});
    // The column menu's item, as the menu shows it when it opens.
    auto *columns = w.findChild<QMenu *>(u"pmColumns"_s);
    const auto toggleCaptionColumn = [&] {
        Q_EMIT columns->aboutToShow();
        w.findChild<QAction *>(u"acColumn0"_s)->trigger();
    };
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    toggleCaptionColumn();
    QVERIFY(w.lvDosen->header()->isSectionHidden(0));
    QTRY_COMPARE(signColumns(), QList<int>{1});
    QVERIFY(!changes.isEmpty());  // the view repaints the sign where it moved
    toggleCaptionColumn();
    QVERIFY(!w.lvDosen->header()->isSectionHidden(0));
    QTRY_COMPARE(signColumns(), QList<int>{0});
}

// "Spaltenbreiten anpassen" measures each row in the font it is shown in:
// the bold new rows, with the sign before the first column, are not cut.
void TestCompare::fittedColumnsShowBoldRowsWhole()
{
    // The view measures the rows around those on screen; the new row with
    // the same texts in bold lies far below them.
    const QStringList cells{u"Sachsenhausen"_s, u"Sachsenhausen"_s, u"Sachsenhausen"_s, u"Sachsenhausen"_s,
                            u"15.08.2026"_s,    u"15.08.2026"_s,    u"Sachsenhausen"_s, u"417"_s,
                            u"Sachsenhausen"_s, u"Sachsenhausen"_s};
    QList<QStringList> current(3000, cells);
    QList<QStringList> older = current;
    current.append(cells);
    const QString list = kvtest::writeFile(path(u"breit.txt"_s), kvtest::ansiFile(kvtest::listLines(current)));
    const QString olderList = kvtest::writeFile(path(u"breit-alt.txt"_s), kvtest::ansiFile(kvtest::listLines(older)));
    TwKelvraCanMain w({list});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    compare(w, olderList);
    kvtest::action(w, "acColumnsFit")->trigger();
    const QAbstractItemModel *model = w.lvDosen->model();
    const QModelIndex newRow = model->index(model->rowCount() - 1, 0);
    QCOMPARE(markOf(model, newRow.row()), u"neu"_s);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex cell = newRow.siblingAtColumn(column);
        const QFont shown = cell.data(Qt::FontRole).value<QFont>().resolve(w.lvDosen->font());
        const int text = QFontMetrics(shown).horizontalAdvance(cell.data().toString());
        const int sign = column == 0 ? w.lvDosen->iconSize().width() : 0;
        QVERIFY2(
            w.lvDosen->header()->sectionSize(column) >= text + sign,
            qPrintable(u"%1: %2 < %3"_s.arg(column).arg(w.lvDosen->header()->sectionSize(column)).arg(text + sign)));
    }
}

void TestCompare::listsTheGoneCansAndSavesThem()
{
    TwKelvraCanMain w({m_current});
    compare(w, m_older);
    kvtest::action(w, "acFileGone")->trigger();
    auto *gone = w.findChild<TwGoneCans *>();
    QVERIFY(gone && gone->isVisible());
    QCOMPARE(goneCaptions(w), (QStringList{u"Bock"_s, u"Export"_s}));
    QVERIFY(kvtest::labelTexts(gone).contains(u"2 Dosen aus „alt.txt“ fehlen in der aktuellen Liste."_s));
    // Equal numbers keep the older file's order.
    kvtest::clickHeader(gone->lvGone->header(), 7);
    QCOMPARE(goneCaptions(w), (QStringList{u"Export"_s, u"Bock"_s}));
    kvtest::clickHeader(gone->lvGone->header(), 3);
    QCOMPARE(goneCaptions(w, 3), (QStringList{u"Belgien"_s, u"Deutschland"_s}));

    for (const FileType type : {FileType::Utf8Csv, FileType::ListDbCsv, FileType::FullCsv}) {
        const QString saved = path(u"entfernt-%1.csv"_s.arg(int(type)));
        FileChooser::setNextAnswer(saved, fileTypeFilter(type));
        gone->btSave->click();
        QCOMPARE(kvtest::boxesAnswered(), QStringList());
        QCOMPARE(kvtest::readFile(saved), kvtest::fileOfCans(kGone, type, 3));
    }
    // A name typed without extension gets the workbook's, not ".csv".
    FileChooser::setNextAnswer(path(u"entfernt"_s), fileTypeFilter(FileType::Workbook));
    gone->btSave->click();
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    const kvtest::Workbook book = kvtest::readWorkbook(kvtest::readFile(path(u"entfernt.xlsx"_s)));
    QCOMPARE(book.rows.size(), 3);
    QCOMPARE(book.values(1).value(ColCountry), u"Belgien"_s);
    QCOMPARE(book.values(2).value(ColCountry), u"Deutschland"_s);
}

// The gone cans saved as a ListDB file tell of what the code page could not
// hold, as Save does.
// A gone can and a new one with the same Inv.Nr. are one can changed: the
// window lists what changed, old value beside new, and follows the
// comparison.
void TestCompare::showsTheChangedCans()
{
    TwKelvraCanMain w({m_current});
    QVERIFY(!kvtest::action(w, "acFileChanged")->isEnabled());
    compare(w, m_older);
    QAction *changed = kvtest::action(w, "acFileChanged");
    QVERIFY(changed->isEnabled());
    QCOMPARE(changed->text(), u"&Geänderte Dosen (1)..."_s);
    changed->trigger();
    auto *window = w.findChild<TwChangedCans *>();
    QVERIFY(window && window->isVisible());
    const QAbstractItemModel *model = window->lvChanged->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(u'|'));
    }
    QCOMPARE(
        rows,
        (QStringList{u"7|Craft|Bierbezeichnung|Export|Craft"_s, u"7|Craft|Brauerei|Brauerei Export|Brauerei Craft"_s}));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), u"Alter Wert"_s);
    // An edited caption counts with its new text, in the open window too.
    QAbstractItemModel *list = w.lvDosen->model();
    const int craft = int(kvtest::columnTexts(w, 0).indexOf(u"Craft"_s));
    QVERIFY(list->setData(list->index(craft, 0), u"Kölsch"_s));
    QTRY_COMPARE(model->index(0, 4).data().toString(), u"Kölsch"_s);
    QCOMPARE(changed->text(), u"&Geänderte Dosen (1)..."_s);
    kvtest::action(w, "acFileEndComparison")->trigger();
    QVERIFY(!changed->isEnabled());
    QVERIFY(!w.findChild<TwChangedCans *>());
}

void TestCompare::tellsOfCharactersReplacedInGoneListDb()
{
    const QStringList olderLines = kvtest::listLines({can(u"Dvůr"_s)}, u"01.10.2026"_s);
    const QString older = kvtest::writeFile(path(u"alt-utf8.txt"_s),
                                            "\xEF\xBB\xBF"_ba + (olderLines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    TwKelvraCanMain w({m_current});
    compare(w, older);
    kvtest::action(w, "acFileGone")->trigger();
    FileChooser::setNextAnswer(path(u"entfernt-dvur.csv"_s), fileTypeFilter(FileType::ListDbCsv));
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    w.findChild<TwGoneCans *>()->btSave->click();
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 1);
    // "ů" in the caption and in the brewery.
    QCOMPARE(asked.first().text,
             u"2 Zeichen konnten in der ListDB-Datei nicht dargestellt werden und wurden durch ? ersetzt."_s);
}

void TestCompare::reportsAnOlderFileThatIsNoList_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("message");
    QStringList wrongHeader = kvtest::listLines(kOlder);
    wrongHeader[2] = wrongHeader[2].toLower();
    QTest::addRow("wrong format") << kvtest::writeFile(path(u"falsch.txt"_s), kvtest::ansiFile(wrongHeader))
                                  << u"Falsches Dateiformat"_s;
    QTest::addRow("a folder") << m_dir.path()
                              << u"Datei %1 kann nicht geöffnet werden. Das ist ein Ordner."_s.arg(
                                     QDir::toNativeSeparators(m_dir.path()));
}

void TestCompare::reportsAnOlderFileThatIsNoList()
{
    QFETCH(QString, older);
    QFETCH(QString, message);
    TwKelvraCanMain w({m_current});
    compare(w, m_older);
    FileChooser::setNextAnswer(older);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    kvtest::action(w, "acFileCompare")->trigger();
    const QStringList boxes = kvtest::boxesAnswered();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
    // The list and the earlier comparison stay as they were.
    QCOMPARE(kvtest::columnTexts(w, 0).size(), kCurrent.size());
    QCOMPARE(markedCaptions(w), (QStringList{u"Alt neu"_s, u"Craft neu"_s}));
    QCOMPARE(kvtest::action(w, "acFileGone")->text(), u"En&tfernte Dosen (2)..."_s);
}

void TestCompare::lastsUntilAnotherListOrTheEnd()
{
    TwKelvraCanMain w({m_current});
    const auto compared = [&] {
        return !markedCaptions(w).isEmpty() && w.document().isCompared()
            && kvtest::action(w, "acFileEndComparison")->isEnabled()
            && w.findChild<QCheckBox *>(u"cbNewOnly"_s)->isVisibleTo(&w);
    };
    const auto ended = [&] {
        return markedCaptions(w).isEmpty() && !w.document().isCompared() && !w.findChild<TwGoneCans *>()
            && !kvtest::action(w, "acFileGone")->isEnabled() && !kvtest::action(w, "acFileEndComparison")->isEnabled()
            && !w.findChild<QCheckBox *>(u"cbNewOnly"_s)->isVisibleTo(&w) && w.document().showsAll();
    };
    compare(w, m_older);
    w.findChild<QCheckBox *>(u"cbNewOnly"_s)->click();
    kvtest::action(w, "acFileGone")->trigger();
    QVERIFY(compared());
    kvtest::action(w, "acFileEndComparison")->trigger();
    QVERIFY(ended());

    compare(w, m_older);
    w.findChild<QCheckBox *>(u"cbNewOnly"_s)->click();
    kvtest::action(w, "acFileGone")->trigger();
    w.LoadFromFile(m_older);
    QVERIFY(ended());
    QCOMPARE(countText(w), u"5 Dosen"_s);

    // A new comparison replaces the one before: the older list against the
    // current one as its older edition.
    compare(w, m_current);
    compare(w, m_older);
    QCOMPARE(markedCaptions(w), QStringList());
    QCOMPARE(kvtest::action(w, "acFileGone")->text(), u"En&tfernte Dosen (0)..."_s);

    w.LoadFromStrings(kvtest::listLines({can(u"Zwickel"_s)}));
    QVERIFY(ended());
}

void TestCompare::countsAnEditedCaptionWithItsNewText()
{
    TwKelvraCanMain w({m_current});
    compare(w, m_older);
    kvtest::action(w, "acFileGone")->trigger();
    QAbstractItemModel *model = w.lvDosen->model();
    const int dunkel = int(kvtest::columnTexts(w, 0).indexOf(u"Dunkel"_s));
    // Renamed, the Dunkel of the list is new and the older one is gone.
    QVERIFY(model->setData(model->index(dunkel, 0), u"Dunkel hell"_s));
    QTRY_COMPARE(kvtest::action(w, "acFileGone")->text(), u"En&tfernte Dosen (3)..."_s);
    QCOMPARE(markedCaptions(w), (QStringList{u"Alt neu"_s, u"Craft neu"_s, u"Dunkel hell neu"_s}));
    const auto *gone = w.findChild<TwGoneCans *>();
    QCOMPARE(kvtest::columnTexts(gone->document().view(), 0), (QStringList{u"Bock"_s, u"Dunkel"_s, u"Export"_s}));
    QVERIFY(kvtest::labelTexts(gone).contains(u"3 Dosen aus „alt.txt“ fehlen in der aktuellen Liste."_s));

    // Renamed to another can of the older edition, the row stays unmarked,
    // and the other older can is the gone one now.
    const QStringList x = can(u"X"_s);
    const QStringList xNamedY = {u"Y"_s, x[1], x[2], x[3], x[4], x[5], x[6], x[7]};
    TwKelvraCanMain v({kvtest::writeFile(path(u"x.txt"_s), kvtest::ansiFile(kvtest::listLines({x})))});
    compare(v, kvtest::writeFile(path(u"xy.txt"_s), kvtest::ansiFile(kvtest::listLines({x, xNamedY}))));
    kvtest::action(v, "acFileGone")->trigger();
    QCOMPARE(goneCaptions(v), QStringList{u"Y"_s});
    QVERIFY(v.lvDosen->model()->setData(v.lvDosen->model()->index(0, 0), u"Y"_s));
    // The window shows the gone can that changed.
    QTRY_COMPARE(kvtest::columnTexts(v.findChild<TwGoneCans *>()->document().view(), 0), QStringList{u"X"_s});
    QCOMPARE(markedCaptions(v), QStringList());
}

// An older edition that a NUL character ended is compared as far as it was
// read, and the window says so: the cans after the NUL count as new.
void TestCompare::warnsOfAnOlderEditionEndedByNul()
{
    const QByteArray whole = kvtest::ansiFile(kvtest::listLines(kOlder, u"01.10.2026"_s));
    const qsizetype cut = whole.indexOf("Alt ");
    const QString older = kvtest::writeFile(path(u"alt-nul.txt"_s), whole.left(cut) + '\0' + whole.mid(cut));
    TwKelvraCanMain w({m_current});
    FileChooser::setNextAnswer(older);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    kvtest::action(w, "acFileCompare")->trigger();
    QCOMPARE(kvtest::boxesAnswered(),
             QStringList{
                 u"Warnung\nDie Datei %1 enthält ab Zeile %2 ein NUL-Zeichen; der Rest der Datei wurde nicht gelesen."_s
                     .arg(QDir::toNativeSeparators(older))
                     .arg(whole.left(cut).count('\n') + 1)});
    QVERIFY(w.document().isCompared());
    QCOMPARE(markedCaptions(w), (QStringList{u"Alt neu"_s, u"Alt neu"_s, u"Bock neu"_s, u"Craft neu"_s}));
}

void TestCompare::converterWritesTheWindowsRows_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QString>("format");
    for (const FileType type : {FileType::Utf8Csv, FileType::ListDbCsv, FileType::FullCsv})
        QTest::addRow("%s", qPrintable(fileTypeInfo(type).name.toString()))
            << type << fileTypeInfo(type).name.toString();
}

void TestCompare::converterWritesTheWindowsRows()
{
    QFETCH(FileType, type);
    QFETCH(QString, format);
    TwKelvraCanMain w({m_current});
    compare(w, m_older);
    w.findChild<QCheckBox *>(u"cbNewOnly"_s)->click();
    const QString newSaved = path(u"neue.%1"_s.arg(format));
    QCOMPARE(kvtest::saveAs(w, newSaved, type).size(), 0);
    const kvtest::ProgramRun newRun =
        kvtest::runProgram(converter(), {m_current, u"--new-since"_s, m_older, u"-f"_s, format});
    QCOMPARE(newRun.exitCode, 0);
    QCOMPARE(newRun.out, kvtest::readFile(newSaved));
    QCOMPARE(newRun.out, kvtest::fileOfCans(kNew, type, 0));

    const QString goneSaved = path(u"weg.%1"_s.arg(format));
    FileChooser::setNextAnswer(goneSaved, fileTypeFilter(type));
    kvtest::action(w, "acFileGone")->trigger();
    w.findChild<TwGoneCans *>()->btSave->click();
    const kvtest::ProgramRun goneRun =
        kvtest::runProgram(converter(), {m_current, u"--gone-since"_s, m_older, u"-f"_s, format});
    QCOMPARE(goneRun.exitCode, 0);
    QCOMPARE(goneRun.out, kvtest::readFile(goneSaved));
    QCOMPARE(goneRun.out, kvtest::fileOfCans(kGone, type, 0));
}

void TestCompare::converterSortsAndFiltersTheWrittenRows()
{
    const QString output = path(u"sortiert.csv"_s);
    const kvtest::ProgramRun sorted = kvtest::runProgram(
        converter(),
        {m_current, u"--gone-since"_s, m_older, u"-s"_s, u"3"_s, u"-r"_s, u"-f"_s, u"csv-all"_s, u"-o"_s, output});
    QCOMPARE(sorted.exitCode, 0);
    CanListDocument expected = kvtest::documentOf(kGone);
    expected.setSortOrder({3, true, false});
    QCOMPARE(kvtest::readFile(output), expected.fileBytes(FileType::FullCsv));

    const kvtest::ProgramRun filtered =
        kvtest::runProgram(converter(), {m_current, u"--new-since"_s, m_older, u"--filter"_s, u"brauerei alt"_s});
    QCOMPARE(filtered.exitCode, 0);
    QCOMPARE(filtered.out, kvtest::fileOfCans({can(u"Alt"_s)}, FileType::Utf8Csv, 0));
    QVERIFY(filtered.err.isEmpty());
}

void TestCompare::converterRejectsBadComparisons_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QStringList wrongHeader = kvtest::listLines(kOlder);
    wrongHeader[2] = wrongHeader[2].toLower();
    const QString noList = kvtest::writeFile(path(u"keine-liste.txt"_s), kvtest::ansiFile(wrongHeader));
    QTest::addRow("list text") << QStringList{u"--new-since"_s, m_older, u"-f"_s, u"txt"_s} << 2 << u"Dateiart txt"_s;
    QTest::addRow("both") << QStringList{u"--new-since"_s, m_older, u"--gone-since"_s, m_older} << 2
                          << u"schließen einander aus"_s;
    QTest::addRow("older missing") << QStringList{u"--gone-since"_s, path(u"fehlt.txt"_s)} << 1 << u"fehlt.txt"_s;
    QTest::addRow("older no list") << QStringList{u"--new-since"_s, noList} << 1 << u"Falsches Dateiformat"_s;
}

void TestCompare::converterRejectsBadComparisons()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString output = kvtest::writeFile(path(u"bleibt.csv"_s), "alter Inhalt");
    const kvtest::ProgramRun run = kvtest::runProgram(converter(), QStringList{m_current, u"-o"_s, output} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(kvtest::readFile(output), "alter Inhalt");
}

QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
