/*
 * Tests how a can list is compared with an older edition of it: rows pair as a multiset of their
 * values, so order does not count, and rows left unpaired are flagged new in the current list or
 * gone in the older one. The helpers build lists from text lines or from the same lines as
 * code-page bytes, so each case can be checked across both forms. Later cases drive a
 * CanListDocument through compareWith, compareAgain and endComparison, and check pairing of
 * changed cans by Inv.Nr. and by names, the counts text, and the only-new filter on the document's
 * view.
 */
#include "kc_cancount.h"
#include "kc_compare.h"
#include "kc_comparechanged.h"
#include "kc_compareolder.h"
#include "kl_utils.h"
#include "kvseams.h"
#include "kvtest.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Cans = QList<QStringList>;

// Builds the four leading cells of a can: the caption, a brewery made from it, an empty place and
// the country, so can("Alt") gives Alt, Brauerei Alt, an empty place and Deutschland.
QStringList can(const QString &caption, const QString &country = u"Deutschland"_s)
{
    return {caption, u"Brauerei "_s + caption, u""_s, country};
}

CanList listOf(const Cans &cans)
{
    CanList list;
    // The cans are laid out as list lines by the test helper and appended as records in the given
    // order, so record indices match the positions in cans.
    list.appendRecords(kvtest::listLines(cans));
    return list;
}

// The same list kept as the bytes of a file in the code page.
CanList bytesOf(const Cans &cans)
{
    CanList list;
    list.appendRecords(kvtest::ansiLines(kvtest::listLines(cans)));
    return list;
}

// The flagged records by number.
QList<int> flagged(const std::vector<quint8> &flags)
{
    // Turns a per-record flag vector into the indices whose flag is nonzero, so expectations can
    // be short lists; flags {0,1,0,1} give {1,3}.
    QList<int> out;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            out.append(int(i));
    return out;
}

// An older edition of a list of these cans, as read from its file.
std::shared_ptr<OlderEdition> editionOf(const Cans &cans)
{
    return std::make_shared<OlderEdition>(u"alt.txt"_s, kvtest::documentOf(cans));
}

}  // namespace

// Each slot either pairs with its _data table or stands alone, and QTest runs them in declaration
// order on an application with no GUI.
class TestEditions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairsRowsAsAMultiset_data();
    void pairsRowsAsAMultiset();
    void knowsACanByItsValuesWhateverItsLine_data();
    void knowsACanByItsValuesWhateverItsLine();
    void pairsChangedCans_data();
    void pairsChangedCans();
    void countsAnEditedCaptionWithItsNewText();
    void documentShowsOnlyTheNewRowsWithTheFilter();
    void documentComparesAgainAfterACaptionEdit();
    void documentEndsTheComparisonWithItsRecords();
};

void TestEditions::pairsRowsAsAMultiset_data()
{
    QTest::addColumn<Cans>("current");
    QTest::addColumn<Cans>("older");
    QTest::addColumn<QList<int>>("newRows");
    QTest::addColumn<QList<int>>("goneRows");
    // Three distinct cans are shared by all rows; new indices count into current and gone indices
    // count into older.
    const QStringList a = can(u"Alt"_s), b = can(u"Bock"_s), c = can(u"Craft"_s);
    QTest::addRow("identical") << Cans{a, b, c} << Cans{a, b, c} << QList<int>{} << QList<int>{};
    QTest::addRow("order does not matter") << Cans{c, a, b} << Cans{a, b, c} << QList<int>{} << QList<int>{};
    QTest::addRow("one added") << Cans{a, b, c} << Cans{a, c} << QList<int>{1} << QList<int>{};
    QTest::addRow("one removed") << Cans{a, c} << Cans{a, b, c} << QList<int>{} << QList<int>{1};
    // A differing country makes the whole can differ, with no partial match: index 1 is new in
    // current and index 1 is gone in older.
    QTest::addRow("one changed: new and gone")
        << Cans{a, can(u"Bock"_s, u"Belgien"_s), c} << Cans{a, b, c} << QList<int>{1} << QList<int>{1};
    // Values compare with case: "alt" against "Alt" gives one new and one gone row.
    QTest::addRow("a value differs only in case") << Cans{can(u"alt"_s)} << Cans{a} << QList<int>{0} << QList<int>{0};
    // Duplicates pair in order: current has three Alt against one older Alt, so the Alt at 0 pairs
    // and the later ones at 2 and 4 are new.
    QTest::addRow("more duplicates now: the last ones are new")
        << Cans{a, b, a, c, a} << Cans{a, b, c} << QList<int>{2, 4} << QList<int>{};
    // Older has Alt at 0, 2 and 3 against one current Alt: the Alt at 0 pairs, Bock at 1 pairs,
    // and 2 and 3 are gone.
    QTest::addRow("fewer duplicates now: the last older ones are gone")
        << Cans{b, a} << Cans{a, b, a, a} << QList<int>{} << QList<int>{2, 3};
    QTest::addRow("empty against full") << Cans{} << Cans{a, b} << QList<int>{} << QList<int>{0, 1};
    QTest::addRow("full against empty") << Cans{a, b} << Cans{} << QList<int>{0, 1} << QList<int>{};
}

void TestEditions::pairsRowsAsAMultiset()
{
    QFETCH(Cans, current);
    QFETCH(Cans, older);
    QFETCH(QList<int>, newRows);
    QFETCH(QList<int>, goneRows);
    // With a hash under which every can collides, the pairing must find the
    // same rows, the slow way; and so must one core alone, on a system that
    // refuses a second thread.
    const RecordHash everyCanCollides = [](const CanList::RecordCells &) { return quint64(42); };
    // The guard lives only inside the lambda, so only this one call runs while a second thread is
    // refused.
    const auto oneCore = [&] {
        const kvtest::NoSecondThreads refused;
        return compareEditions(listOf(current), listOf(older));
    };
    // A can is the same whichever form either list is kept in.
    for (const EditionComparison &comparison :
         {compareEditions(listOf(current), listOf(older)),
          compareEditions(listOf(current), listOf(older), everyCanCollides), oneCore(),
          compareEditions(bytesOf(current), listOf(older)), compareEditions(listOf(current), bytesOf(older)),
          compareEditions(bytesOf(current), bytesOf(older))}) {
        // The flags and the counts must agree: newCount equals the number of nonzero isNew
        // entries, and goneCount the same for isGone.
        QCOMPARE(flagged(comparison.isNew), newRows);
        QCOMPARE(flagged(comparison.isGone), goneRows);
        QCOMPARE(comparison.newCount, newRows.size());
        QCOMPARE(comparison.goneCount, goneRows.size());
    }
}

void TestEditions::knowsACanByItsValuesWhateverItsLine_data()
{
    QTest::addColumn<QString>("currentLine");
    QTest::addColumn<QString>("olderLine");
    QTest::addColumn<bool>("same");
    // A full record line with fixed field spans; the cases below derive their variants from it.
    const QString alt = kvtest::recordLine(can(u"Alt"_s));
    // "Alt" ends the caption's field and "Brauerei Alt" begins one later.
    QString shifted = alt;
    // Blanking the caption's first three columns and writing Alt into the three columns just
    // before the brewery starts keeps the line length, so only the positions of the values differ.
    shifted.replace(kFieldSpans[ColCaption].start, 3, u"   "_s).replace(kFieldSpans[ColBrewery].start - 3, 3, u"Alt"_s);
    QString tabbed = alt;
    // The place cell is empty, so its first column is a blank; a tab there gives the field a
    // value.
    tabbed[kFieldSpans[ColPlace].start] = u'\t';
    QTest::addRow("cut after its last value") << alt << TrimRightSpaces(alt) << true;
    QTest::addRow("longer than its last field") << alt + u"   Rest"_s << alt << true;
    // The test expects these two characters to lie outside every field span, so every value stays
    // as it was.
    QTest::addRow("other characters before the first field") << u"XY"_s + alt.mid(2) << alt << true;
    QTest::addRow("a value moved within the line") << shifted << alt << false;
    QTest::addRow("a tab is no padding") << tabbed << alt << false;
    // Keeps only four characters of the brewery field, Brau of Brauerei Alt, so that value
    // differs.
    QTest::addRow("cut inside a field") << alt.left(kFieldSpans[ColBrewery].start + 4) << alt << false;
}

void TestEditions::knowsACanByItsValuesWhateverItsLine()
{
    QFETCH(QString, currentLine);
    QFETCH(QString, olderLine);
    QFETCH(bool, same);
    const auto listOfLine = [](const QString &line, bool bytes) {
        // The line goes after the frame lines, so its record is record 0 on each side.
        QStringList lines = kvtest::frameLines();
        lines.append(line);
        CanList list;
        list.appendRecords(bytes ? kvtest::ansiLines(lines) : ListLines(lines));
        return list;
    };
    // With one record on each side, a different can means record 0 is both new and gone.
    const QList<int> expected = same ? QList<int>{} : QList<int>{0};
    // All four pairings of text and byte forms must give the same verdict.
    for (const bool currentBytes : {false, true}) {
        for (const bool olderBytes : {false, true}) {
            const EditionComparison comparison =
                compareEditions(listOfLine(currentLine, currentBytes), listOfLine(olderLine, olderBytes));
            QCOMPARE(flagged(comparison.isNew), expected);
            QCOMPARE(flagged(comparison.isGone), expected);
        }
    }
}

void TestEditions::pairsChangedCans_data()
{
    // Caption, brewery, place, country, best before, acquired, sponsor, Inv.Nr., storage.
    const auto with = [](const QString &caption, const QString &invNo, const QString &storage = QString()) {
        return QStringList{caption, u"Brauerei "_s + caption, u""_s, u"Deutschland"_s, u""_s, u""_s, u""_s, invNo,
                           storage};
    };
    QTest::addColumn<Cans>("older");
    QTest::addColumn<Cans>("current");
    QTest::addColumn<QStringList>("pairs");  // "old caption>new caption:changed columns"
    QTest::addColumn<QString>("counts");
    // Columns count from the caption as 0: 0 and 1 are caption and brewery, 7 is the Inv.Nr. and 8
    // is the storage.
    QTest::addRow("a caption changed, the Inv.Nr. the same")
        << Cans{with(u"Alt"_s, u"7"_s), with(u"Bock"_s, u"8"_s)}
        << Cans{with(u"Bock"_s, u"8"_s), with(u"Altbier"_s, u"7"_s)} << QStringList{u"Alt>Altbier:0,1"_s}
        << u"1 neu · 1 nicht mehr da · davon 1 geändert"_s;
    // With no Inv.Nr., the cans pair by caption, brewery and country, and only the storage column
    // 8 differs.
    QTest::addRow("moved to another place, no Inv.Nr.: caption, brewery and country")
        << Cans{with(u"Alt"_s, {}, u"Keller"_s)} << Cans{with(u"Alt"_s, {}, u"Büro"_s)} << QStringList{u"Alt>Alt:8"_s}
        << u"1 neu · 1 nicht mehr da · davon 1 geändert"_s;
    // Blanks around the Inv.Nr. are ignored for pairing, yet column 7 still counts as changed
    // because the raw cells differ.
    QTest::addRow("blanks at the ends of an Inv.Nr. count not")
        << Cans{with(u"Alt"_s, u" 7"_s)} << Cans{with(u"Dunkel"_s, u"7 "_s)} << QStringList{u"Alt>Dunkel:0,1,7"_s}
        << u"1 neu · 1 nicht mehr da · davon 1 geändert"_s;
    QTest::addRow("nothing shared: one new, one gone")
        << Cans{with(u"Alt"_s, u"7"_s)} << Cans{with(u"Dunkel"_s, u"9"_s)} << QStringList()
        << u"1 neu · 1 nicht mehr da"_s;
    QTest::addRow("empty Inv.Nr. pairs nothing by it")
        << Cans{with(u"Alt"_s, {})} << Cans{with(u"Dunkel"_s, {})} << QStringList() << u"1 neu · 1 nicht mehr da"_s;
    // Two older cans carry Inv.Nr. 5; the first in file order, A, pairs with X and B stays gone,
    // so there are 2 gone and 1 changed.
    QTest::addRow("one Inv.Nr. twice: in file order, each once")
        << Cans{with(u"A"_s, u"5"_s), with(u"B"_s, u"5"_s), with(u"C"_s, u"6"_s)}
        << Cans{with(u"C"_s, u"6"_s), with(u"X"_s, u"5"_s)} << QStringList{u"A>X:0,1"_s}
        << u"1 neu · 2 nicht mehr da · davon 1 geändert"_s;
    // Bock's Inv.Nr. 2 matches the current Alt, so the pairing takes Bock over the older Alt of
    // the same name, and the older Alt stays gone.
    QTest::addRow("the Inv.Nr. before the names")
        << Cans{with(u"Alt"_s, u"1"_s), with(u"Bock"_s, u"2"_s)} << Cans{with(u"Alt"_s, u"2"_s, u"Keller"_s)}
        << QStringList{u"Bock>Alt:0,1,8"_s} << u"1 neu · 2 nicht mehr da · davon 1 geändert"_s;
    // The older Alt pairs unchanged with the current Alt, so no gone can is left for the new can
    // that shares Inv.Nr. 7.
    QTest::addRow("a can still there pairs with none")
        << Cans{with(u"Alt"_s, u"7"_s)} << Cans{with(u"Alt"_s, u"7"_s), with(u"Neu"_s, u"7"_s)} << QStringList()
        << u"1 neu · 0 nicht mehr da"_s;
}

// A can that only changed is a gone one and a new one alike; the comparison
// says how many of them changed, and what.
void TestEditions::pairsChangedCans()
{
    QFETCH(Cans, older);
    QFETCH(Cans, current);
    QFETCH(QStringList, pairs);
    QFETCH(QString, counts);
    CanListDocument document = kvtest::documentOf(current);
    document.compareWith(editionOf(older));
    // After compareWith, the document holds the older edition, and that edition's own document
    // gives the older rows for the lookups below.
    const OlderEdition &edition = *document.olderEdition();
    const CanList &was = edition.document().list();
    QStringList found;
    for (const ChangedCan &can : edition.changedCans()) {
        QStringList columns;
        for (const int column : can.columns)
            columns.append(QString::number(column));
        // Each pair is written as old caption>new caption:columns, with the old caption read from
        // the older list and the new one from the current list.
        found.append(was.recordCell(can.older, ColCaption).toString() + u'>'
                     + document.list().recordCell(can.current, ColCaption).toString() + u':' + columns.join(u','));
    }
    QCOMPARE(found, pairs);
    QCOMPARE(comparisonCountsText(edition.newCount(), edition.goneCount(), edition.changedCount()), counts);
    // Old value beside new, for each value that changed.
    const std::vector<ChangedValue> values = changedValues(edition.changedCans(), document.list(), was);
    qsizetype changedColumns = 0;
    for (const ChangedCan &can : edition.changedCans())
        changedColumns += qsizetype(can.columns.size());
    QCOMPARE(qsizetype(values.size()), changedColumns);
    for (const ChangedValue &value : values)
        QVERIFY(value.oldValue != value.newValue);
}

void TestEditions::countsAnEditedCaptionWithItsNewText()
{
    CanList current = listOf({can(u"Alt"_s), can(u"Bock"_s)});
    const CanList older = listOf({can(u"Alt"_s), can(u"Bock"_s)});
    // Renaming a record in a text list makes it differ from the older Bock, so record 1 is both
    // new and gone.
    current.setRecordCaption(1, u"Bock hell"_s);
    const EditionComparison comparison = compareEditions(current, older);
    QCOMPARE(flagged(comparison.isNew), QList<int>{1});
    QCOMPARE(flagged(comparison.isGone), QList<int>{1});

    // The edited caption is text in a list kept as bytes: the older list's
    // can of that caption is the same can.
    const QStringList bock{u"Bock hell"_s, u"Brauerei Bräu"_s, u""_s, u"Österreich"_s};
    // The current list keeps Bock as bytes and then gets Bock hell as text, while the older list
    // holds Bock hell as bytes; the test expects the two to match.
    CanList bytes = bytesOf({can(u"Alt"_s), {u"Bock"_s, bock[1], bock[2], bock[3]}});
    bytes.setRecordCaption(1, bock[0]);
    const EditionComparison edited = compareEditions(bytes, bytesOf({can(u"Alt"_s), bock}));
    QCOMPARE(flagged(edited.isNew), QList<int>{});
    QCOMPARE(flagged(edited.isGone), QList<int>{});
}

void TestEditions::documentShowsOnlyTheNewRowsWithTheFilter()
{
    CanListDocument document = kvtest::documentOf({can(u"Alt"_s), can(u"Bock"_s), can(u"Craft"_s), can(u"Dunkel"_s)});
    const std::shared_ptr<OlderEdition> older = editionOf({can(u"Alt"_s), can(u"Craft"_s)});
    document.compareWith(older);
    // Before only-new is on, the count text names all four cans.
    QCOMPARE(shownCansText(document), u"4 Dosen"_s);
    QCOMPARE(older->newCount(), 2);
    QCOMPARE(older->goneCount(), 0);

    // Bock and Dunkel have no older twin, so only those two rows stay shown.
    document.setShowsOnlyNew(true);
    QCOMPARE(kvtest::columnTexts(document.view(), 0), (QStringList{u"Bock"_s, u"Dunkel"_s}));
    QCOMPARE(shownCansText(document), u"2 neue von 4 Dosen"_s);
    // The filter text and the only-new flag apply together: "dunk" matches Dunkel despite the
    // case, leaving one row.
    document.setFilterText(u"dunk"_s);
    QCOMPARE(kvtest::columnTexts(document.view(), 0), QStringList{u"Dunkel"_s});
    QCOMPARE(shownCansText(document), u"1 neue von 4 Dosen"_s);
    document.setFilterText({});
    // Sorting keeps the only-new selection and orders the two rows by caption.
    document.sortByColumn(0);
    QCOMPARE(kvtest::columnTexts(document.view(), 0), (QStringList{u"Bock"_s, u"Dunkel"_s}));

    document.setShowsOnlyNew(false);
    QCOMPARE(document.view().rowCount(), 4);
    // isNewRecord takes record indices of the list: 1 is Bock, 2 is Craft.
    QVERIFY(document.isNewRecord(1) && !document.isNewRecord(2));
}

// An edited caption counts with its new text once the document compares
// again, here as the window does after an edit, with no window.
void TestEditions::documentComparesAgainAfterACaptionEdit()
{
    CanListDocument document = kvtest::documentOf({can(u"Alt"_s), can(u"Bock"_s), can(u"Dunkel"_s)});
    const std::shared_ptr<OlderEdition> older =
        editionOf({can(u"Alt"_s), can(u"Bock"_s), can(u"Dunkel"_s), can(u"Export"_s)});
    document.compareWith(older);
    // The older edition's own view shows its gone rows, so its caption column lists what is gone.
    const auto goneCaptions = [&] { return kvtest::columnTexts(older->document().view(), 0); };
    QCOMPARE(goneCaptions(), QStringList{u"Export"_s});
    QCOMPARE(older->newCount(), 0);

    // Renamed, the Dunkel of the list is new and the older one is gone.
    QVERIFY(document.setCaption(2, u"Dunkel hell"_s));
    // compareAgain reports true here because the set of new rows changed: Dunkel hell becomes new.
    QVERIFY(document.compareAgain());
    QVERIFY(document.isNewRecord(2));
    QCOMPARE(goneCaptions(), (QStringList{u"Dunkel"_s, u"Export"_s}));
    document.setShowsOnlyNew(true);
    QCOMPARE(kvtest::columnTexts(document.view(), 0), QStringList{u"Dunkel hell"_s});

    // Named back, it is no longer new, and the older Dunkel not gone; the
    // rows shown follow at once.
    QVERIFY(document.setCaption(0, u"Dunkel"_s));
    QVERIFY(document.compareAgain());
    QCOMPARE(document.view().rowCount(), 0);
    QCOMPARE(goneCaptions(), QStringList{u"Export"_s});
    QCOMPARE(older->goneCount(), 1);

    // The gone rows change while the new ones stay the same.
    const QStringList x = can(u"X"_s);
    // Y carries X's brewery, place and country, so renaming the current X to Y makes it the twin
    // of the older Y.
    const QStringList xNamedY = {u"Y"_s, x[1], x[2], x[3]};
    CanListDocument renamed = kvtest::documentOf({x});
    const std::shared_ptr<OlderEdition> both = editionOf({x, xNamedY});
    renamed.compareWith(both);
    QCOMPARE(kvtest::columnTexts(both->document().view(), 0), QStringList{u"Y"_s});
    QVERIFY(renamed.setCaption(0, u"Y"_s));
    // Renaming X to Y swaps which older row is gone, X instead of Y, while the current row stays
    // paired, so compareAgain reports false.
    QVERIFY(!renamed.compareAgain());
    QCOMPARE(kvtest::columnTexts(both->document().view(), 0), QStringList{u"X"_s});
    QVERIFY(!renamed.isNewRecord(0));
}

void TestEditions::documentEndsTheComparisonWithItsRecords()
{
    CanListDocument document = kvtest::documentOf({can(u"Alt"_s), can(u"Bock"_s)});
    // Each round compares against an older list holding only Alt and turns on only-new, which
    // leaves Bock as the one row shown.
    const auto compare = [&] {
        document.compareWith(editionOf({can(u"Alt"_s)}));
        document.setShowsOnlyNew(true);
        QCOMPARE(document.view().rowCount(), 1);
    };
    compare();
    // Appending records ends the comparison and turns only-new off, so all three rows show again.
    document.appendRecords(kvtest::listLines({can(u"Craft"_s)}));
    QVERIFY(!document.isCompared() && !document.showsOnlyNew());
    QCOMPARE(document.view().rowCount(), 3);

    // Assigning a fresh document makes each round start uncompared.
    document = kvtest::documentOf({can(u"Alt"_s), can(u"Bock"_s)});
    compare();
    // Loading lines, even an empty list, ends the comparison as well.
    document.loadLines(kvtest::listLines({}));
    QVERIFY(!document.isCompared() && !document.showsOnlyNew());

    document = kvtest::documentOf({can(u"Alt"_s), can(u"Bock"_s)});
    compare();
    document.endComparison();
    QVERIFY(!document.isCompared() && document.showsAll());
    // "Only new" means nothing without a comparison.
    document.setShowsOnlyNew(true);
    QVERIFY(document.showsAll());
}

QTEST_GUILESS_MAIN(TestEditions)
#include "tst_editions.moc"
