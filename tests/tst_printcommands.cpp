/*
 * Drives the main window's print and PDF commands through their shortcuts, menu actions and
 * dialogs, and checks what the user sees and which files are left behind. Some tests use a bare
 * TwKelvraCanMain with no list; others use printfixture's Window, which opens a list in a
 * temporary folder and can save a PDF, pick rows and answer the too-many-pages question. A
 * ModalAnswerer records each modal window the command opens (class name, title, labels) and can
 * answer it. The tests then compare those records and the folder's files. initTestCase must run
 * setUpApplication before any window is built.
 */
#include "kc_application.h"
#include "kc_main.h"
#include "kvtestgui.h"
#include "kvunwritable.h"
#include "listgen.h"
#include "printfixture.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;
using printfixture::opened;
using printfixture::Window;

namespace {

// Looks only at message boxes, so a progress dialog recorded before the error is passed over.
// Returns the first box's labels joined by line breaks, or an empty string when no box was seen.
QString errorShown(const QList<ModalAnswerer::Seen> &seen)
{
    for (const ModalAnswerer::Seen &s : seen)
        if (s.className == u"QMessageBox"_s)
            return s.labels.join(u'\n');
    return {};
}

// Presses a button of the widget as a screen reader's user does: found by
// the name it is read out with.
bool pressButton(QWidget *widget, const QString &name)
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface ends the loop at once and yields false.
    for (int i = 0; window && i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        // The name must match exactly, so a mnemonic '&' would have to be part of it. A matching
        // button without an action interface is passed over, and only the first usable match is
        // pressed.
        if (child->role() == QAccessible::Button && child->text(QAccessible::Name) == name
            && child->actionInterface()) {
            child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}

bool onWindows()
{
    // QSysInfo::productType() reports "windows" on every Windows edition, so this is true there
    // and false on the other platforms.
    return QSysInfo::productType() == u"windows"_s;
}

}  // namespace

// The print and PDF commands as the user meets them: the menu, the warnings,
// the selection, cancelling and failing, the question for long lists. What
// the PDF holds: tst_print.
class TestPrintCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offersCommands();
    void warnsWithoutList_data();
    void warnsWithoutList();
    void offersSelectionCommandsForPickedRows();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failingWriteKeepsOldFile_data();
    void failingWriteKeepsOldFile();
    void showsPrintPreview_data();
    void showsPrintPreview();
    void offersPdfForTooManyPages_data();
    void offersPdfForTooManyPages();
};

void TestPrintCommands::initTestCase()
{
    // Runs once before the first test function, so every window made below is built after it.
    setUpApplication();
}

void TestPrintCommands::offersCommands()
{
    // No file is named, so the commands are checked while no list is loaded.
    TwKelvraCanMain w({});
    // The '&' marks the letter Alt opens the entry with, so it is part of the text compared.
    QCOMPARE(kvtest::action(w, "acFilePrint")->text(), u"Dr&ucken..."_s);
    QCOMPARE(kvtest::action(w, "acFilePrint")->shortcut(), QKeySequence(u"Ctrl+P"_s));
    QCOMPARE(kvtest::action(w, "acFilePdf")->text(), u"Als &PDF speichern..."_s);
    QCOMPARE(kvtest::action(w, "acFilePdf")->shortcut(), QKeySequence(u"Ctrl+Shift+P"_s));
    const QList<QAction *> entries = kvtest::child<QMenu>(w, "miFile")->actions();
    // The print group is found relative to the action named "N1": its four entries must be the
    // ones directly above it.
    const qsizetype n1 = entries.indexOf(kvtest::action(w, "N1"));
    // Each followed by its command on the rows selected.
    QCOMPARE(entries.mid(n1 - 4, 4),
             (QList<QAction *>{kvtest::action(w, "acFilePrint"), kvtest::action(w, "acFilePrintSelection"),
                               kvtest::action(w, "acFilePdf"), kvtest::action(w, "acFilePdfSelection")}));
    // Five places above N1 there must be a separator, and the export entry must come before it, so
    // the print group stands apart from the export entries.
    QVERIFY(entries[n1 - 5]->isSeparator());
    QVERIFY(entries.indexOf(w.acFileExport) < n1 - 5);
}

void TestPrintCommands::warnsWithoutList_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addRow("print") << QKeySequence(u"Ctrl+P"_s);
    QTest::addRow("pdf") << QKeySequence(u"Ctrl+Shift+P"_s);
}

void TestPrintCommands::warnsWithoutList()
{
    QFETCH(QKeySequence, keys);
    // The window must be shown and active, or the key sequence would not reach its shortcuts.
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Made just before the keys, so it records only what the command opens.
    ModalAnswerer answerer;
    QTest::keySequence(&w, keys);
    // The warning and nothing else: no preview, no file dialog.
    QCOMPARE(answerer.count(), 1);
    // Indexing [0] is sound because the count was checked to be exactly one.
    QVERIFY(answerer.seen()[0].labels.join(u'\n').contains(u"Es ist keine Dosenliste geladen."_s));
}

// "Auswahl drucken..." and "Auswahl als PDF speichern..." are there only
// while rows are picked, and the PDF of them is written like the whole one.
void TestPrintCommands::offersSelectionCommandsForPickedRows()
{
    Window w;
    QAction *printSelection = kvtest::action(*w, "acFilePrintSelection");
    QAction *pdfSelection = kvtest::action(*w, "acFilePdfSelection");
    // The selection is cleared first, so the disabled state is checked from a known start.
    w->lvDosen->clearSelection();
    QVERIFY(!printSelection->isEnabled());
    QVERIFY(!pdfSelection->isEnabled());
    // Two rows, given out of order, enable both selection commands.
    w.selectRows({2, 0});
    QVERIFY(printSelection->isEnabled());
    QVERIFY(pdfSelection->isEnabled());
    // The selection's PDF is saved through its own action, with the progress waited for. opened()
    // must report no further window for it.
    QCOMPARE(opened(w.savePdf(w.path(u"auswahl"_s), printfixture::waitForProgress, "acFilePdfSelection")),
             QStringList());
    // The target was named without an extension and arrives as "auswahl.pdf", next to the list
    // file already in the folder.
    QCOMPARE(w.files(), (QStringList{u"auswahl.pdf"_s, u"liste.txt"_s}));
    // Clearing the selection again disables both commands at once.
    w->lvDosen->clearSelection();
    QVERIFY(!printSelection->isEnabled());
    QVERIFY(!pdfSelection->isEnabled());
}

void TestPrintCommands::cancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addRow("new file") << false;
    QTest::addRow("existing file") << true;
}

void TestPrintCommands::cancelLeavesNoFile()
{
    QFETCH(bool, existing);
    // Long enough for the progress to show.
    Window w(generateCanList(30'000));
    // The same target name serves both rows; in the second one the file exists before the save.
    const QString target = w.path(u"dosen.pdf"_s);
    const QByteArray old = "alte Datei"_ba;
    if (existing)
        kvtest::writeFile(target, old);
    // The callback gets the first modal window. It must be the progress dialog, and it is
    // cancelled through its "Abbrechen" button as a screen reader's user would press it.
    const QList<ModalAnswerer::Seen> seen = w.savePdf(target, [](QWidget *widget) {
        QVERIFY(qobject_cast<QProgressDialog *>(widget));
        QVERIFY(pressButton(widget, u"Abbrechen"_s));
    });
    // Exactly one modal window was seen: the progress dialog, with no error box after the cancel.
    QCOMPARE(seen.size(), 1);
    // Cancelling leaves no new PDF, and an existing one keeps its place and, below, its old bytes.
    QCOMPARE(w.files(), (existing ? QStringList{u"dosen.pdf"_s, u"liste.txt"_s} : QStringList{u"liste.txt"_s}));
    if (existing)
        QCOMPARE(kvtest::readFile(target), old);
}

void TestPrintCommands::failingWriteKeepsOldFile_data()
{
    // The rows, each with an int column "kind", come from UnwritableTarget.
    kvtest::UnwritableTarget::addRows();
}

void TestPrintCommands::failingWriteKeepsOldFile()
{
    QFETCH(int, kind);
    // When ranUnprivileged reports true for this kind, the test returns without any check.
    if (kvtest::UnwritableTarget::ranUnprivileged(kvtest::UnwritableTarget::Kind(kind)))
        return;
    Window w;
    // The unwritable target is set up inside the window's temporary folder, under the name
    // dosen.pdf.
    kvtest::UnwritableTarget target(w.path({}), kvtest::UnwritableTarget::Kind(kind), u"dosen.pdf"_s);
    const QString error = errorShown(w.savePdf(target.path()));
    // The message must begin with the target's path in native separators. The failure output shows
    // the whole message.
    QVERIFY2(
        error.startsWith(u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(QDir::toNativeSeparators(target.path()))),
        qPrintable(error));
    // Whatever the failing save tried, the target must be as UnwritableTarget set it up.
    target.checkUntouched();
}

void TestPrintCommands::showsPrintPreview_data()
{
    // The whole list through its shortcut, the rows picked through the menu.
    QTest::addColumn<QList<int>>("picked");
    QTest::addRow("whole list") << QList<int>();
    QTest::addRow("selection") << QList<int>{1};
}

void TestPrintCommands::showsPrintPreview()
{
    // An empty list of rows selects the whole-list path; a non-empty one is picked first.
    QFETCH(QList<int>, picked);
    Window w;
    if (!picked.isEmpty())
        w.selectRows(picked);
    // The preview is rejected, so it closes without printing.
    ModalAnswerer answerer(ModalAnswerer::reject);
    if (picked.isEmpty())
        QTest::keySequence(w->lvDosen, QKeySequence(u"Ctrl+P"_s));
    else
        kvtest::action(*w, "acFilePrintSelection")->trigger();
    // One modal window only, and it is the preview; its title is matched by prefix.
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen()[0].className, u"QPrintPreviewDialog"_s);
    QVERIFY2(answerer.seen()[0].title.startsWith(u"Druckvorschau"_s), qPrintable(answerer.seen()[0].title));
}

// The preview lays out and keeps every page before it shows one: for a list
// of hundreds of pages it is not offered, the PDF and printing without it
// are.
void TestPrintCommands::offersPdfForTooManyPages_data()
{
    // The answer is a qint16 so that the modal results and the Enter and Escape keys of
    // MessageBoxes fit the same column.
    QTest::addColumn<qint16>("answer");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<QStringList>("files");
    const QStringList list{u"liste.txt"_s};
    // Enter gives the same result as "PDF" and Escape the same as "cancel", so the PDF button is
    // the default and Escape cancels.
    QTest::addRow("PDF") << qint16(mrYes) << QStringList() << QStringList{u"dosen.pdf"_s, u"liste.txt"_s};
    QTest::addRow("Enter: PDF") << qint16(MessageBoxes::Enter) << QStringList()
                                << QStringList{u"dosen.pdf"_s, u"liste.txt"_s};
    // Printing without the preview shows the print dialog and writes no file.
    QTest::addRow("print without preview") << qint16(mrNo) << QStringList{u"QPrintDialog"_s} << list;
    QTest::addRow("cancel") << qint16(mrCancel) << QStringList() << list;
    QTest::addRow("Escape: cancel") << qint16(MessageBoxes::Escape) << QStringList() << list;
}

void TestPrintCommands::offersPdfForTooManyPages()
{
    QFETCH(qint16, answer);
    QFETCH(QStringList, then);
    QFETCH(QStringList, files);
    // Only the row that expects the print dialog is skipped on Windows; the others run there too.
    if (then.contains(u"QPrintDialog"_s) && onWindows())
        QSKIP("Windows' own print dialog is no widget a test can answer");
    // A list just long enough to be refused by the preview, written as an ANSI list file and
    // opened in the window.
    Window w(kvtest::ansiFile(kvtest::listLines(printfixture::numberedRows(printfixture::kTooManyForPreview))));
    // The file dialog is answered only in rows that save a PDF; cleanup elsewhere relies on no
    // answer being queued for nothing.
    if (files.contains(u"dosen.pdf"_s))
        FileChooser::setNextAnswer(w.path(u"dosen.pdf"_s));
    const Window::Offer offer = w.printTooMany(answer);
    QCOMPARE(offer.asked.size(), 1);
    const MessageBoxes::Asked &question = offer.asked.constFirst();
    QCOMPARE(question.type, mtConfirmation);
    // The page count may carry dots as group separators. The whole text must match from start to
    // end, and the failure output shows it.
    QVERIFY2(QRegularExpression(u"^Die Liste füllt [0-9.]+ Seiten. Die Druckvorschau zeigt höchstens 200 Seiten.\n\n"
                                u"Sie können die Seiten als PDF-Datei speichern und darin ansehen, oder ohne Vorschau "
                                u"drucken.$"_s)
                 .match(question.text)
                 .hasMatch(),
             qPrintable(question.text));
    // The button order matches the answers in the rows: mrYes saves the PDF, mrNo prints without
    // the preview, mrCancel stops.
    QCOMPARE(question.buttons,
             (QStringList{u"Als &PDF speichern..."_s, u"Ohne Vorschau &drucken..."_s, u"Abbrechen"_s}));
    QCOMPARE(offer.opened, then);
    QCOMPARE(w.files(), files);
}

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
