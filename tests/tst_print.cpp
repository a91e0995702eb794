#include "kc_application.h"
#include "kc_main.h"
#include "kvtestgui.h"
#include "kvunwritable.h"
#include "listgen.h"

#include <QAccessible>
#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;

namespace {

// File order Zwickel, Ale, Äppler; the caption sort after loading puts Ale
// first.
const QList<QStringList> kRows{
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s, u""_s, u"7"_s},
    {u"Ale"_s, u"Brauerei A"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"12"_s},
    {u"Äppler"_s, u"Kelterei Ö"_s, u"Wien"_s, u"Österreich"_s},
};

// "Dose 0001" … in order, each from a brewery of its own.
QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({u"Dose %1"_s.arg(i, 4, 10, QChar(u'0')), u"Brauerei %1"_s.arg(i), u"Ort"_s, u"Land"_s});
    return rows;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, as a reader of the PDF sees it.
QStringList pdfPages(const QString &path)
{
    QStringList pages = run(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The lines of a poppler listing below its two header lines.
QStringList listing(const QString &program, const QStringList &arguments)
{
    return run(program, arguments).split(u'\n', Qt::SkipEmptyParts).mid(2);
}

QStringList fonts(const QString &pdf)
{
    return listing(u"pdffonts"_s, {pdf});
}

void waitForProgress(QWidget *widget)
{
    if (!qobject_cast<QProgressDialog *>(widget))
        ModalAnswerer::acceptDefault(widget);
}

// A shown main window with a list loaded from a temporary folder.
class Window
{
public:
    explicit Window(const QByteArray &file = kvtest::ansiFile(kvtest::listLines(kRows))) : m_window({})
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            qFatal("main window not shown");
        m_window.LoadFromFile(kvtest::writeFile(path(u"liste.txt"_s), file));
    }

    TwKelvraCanMain *operator->() { return &m_window; }
    TwKelvraCanMain &operator*() { return m_window; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    // Saves as PDF as a user does who waits for the progress, if it shows;
    // what else opened is returned.
    QList<ModalAnswerer::Seen> savePdf(const QString &typed, const ModalAnswerer::Answer &answer = waitForProgress,
                                       const char *command = "acFilePdf")
    {
        FileChooser::setNextAnswer(typed);
        ModalAnswerer answerer(answer);
        kvtest::action(m_window, command)->trigger();
        return answerer.seen();
    }

private:
    QTemporaryDir m_dir;
    TwKelvraCanMain m_window;
};

// What opened besides the file dialog and the progress: nothing for a clean
// save.
QStringList opened(const QList<ModalAnswerer::Seen> &seen)
{
    QStringList classes;
    for (const ModalAnswerer::Seen &s : seen)
        if (s.className != u"QProgressDialog"_s)
            classes.append(s.className);
    return classes;
}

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
    for (int i = 0; window && i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child->role() == QAccessible::Button && child->text(QAccessible::Name) == name
            && child->actionInterface()) {
            child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}

}  // namespace

class TestPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offersCommands();
    void warnsWithoutList_data();
    void warnsWithoutList();
    void writesPdfOfTable();
    void printsEveryPageWithHeader();
    void printsOnlyTheSelection();
    void leavesHiddenColumnsOut();
    void elidesLongValues();
    void embedsOneFontAndGrowsLinearly();
    void marksRowsAsTheTable();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failingWriteKeepsOldFile_data();
    void failingWriteKeepsOldFile();
    void showsPrintPreview();
    void offersPdfForTooManyPages_data();
    void offersPdfForTooManyPages();
};

void TestPrint::initTestCase()
{
    setUpApplication();
}

void TestPrint::offersCommands()
{
    TwKelvraCanMain w({});
    QCOMPARE(kvtest::action(w, "acFilePrint")->text(), u"Dr&ucken..."_s);
    QCOMPARE(kvtest::action(w, "acFilePrint")->shortcut(), QKeySequence(u"Ctrl+P"_s));
    QCOMPARE(kvtest::action(w, "acFilePdf")->text(), u"Als &PDF speichern..."_s);
    QCOMPARE(kvtest::action(w, "acFilePdf")->shortcut(), QKeySequence(u"Ctrl+Shift+P"_s));
    const QList<QAction *> entries = kvtest::child<QMenu>(w, "miFile")->actions();
    const qsizetype n1 = entries.indexOf(kvtest::action(w, "N1"));
    // Each followed by its command on the rows selected.
    QCOMPARE(entries.mid(n1 - 4, 4),
             (QList<QAction *>{kvtest::action(w, "acFilePrint"), kvtest::action(w, "acFilePrintSelection"),
                               kvtest::action(w, "acFilePdf"), kvtest::action(w, "acFilePdfSelection")}));
    QVERIFY(entries[n1 - 5]->isSeparator());
    QVERIFY(entries.indexOf(w.acFileExport) < n1 - 5);
}

void TestPrint::warnsWithoutList_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addRow("print") << QKeySequence(u"Ctrl+P"_s);
    QTest::addRow("pdf") << QKeySequence(u"Ctrl+Shift+P"_s);
}

void TestPrint::warnsWithoutList()
{
    QFETCH(QKeySequence, keys);
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ModalAnswerer answerer;
    QTest::keySequence(&w, keys);
    // The warning and nothing else: no preview, no file dialog.
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen()[0].labels.join(u'\n').contains(u"Es ist keine Dosenliste geladen."_s));
}

void TestPrint::writesPdfOfTable()
{
    Window w;
    QHeaderView *header = w->lvDosen->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ColCountry) + 5, header->height() / 2));
    // A name typed without extension gets ".pdf".
    QCOMPARE(opened(w.savePdf(w.path(u"dosen"_s))), QStringList());
    const QStringList pages = pdfPages(w.path(u"dosen.pdf"_s));
    QCOMPARE(pages.size(), 1);
    const QStringList lines = pages[0].split(u'\n', Qt::SkipEmptyParts);

    QVERIFY2(lines[0].contains(u"kelvraCan (Davizazavadezu für Zoru Vavo)"_s), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(u"Ausgabe 01.12.2026"_s), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(u"Gedruckt am "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s)),
             qPrintable(lines[0]));
    QCOMPARE(lines[1].simplified(),
             u"Bierbezeichnung Brauerei Herkunftsort Herkunftsland MHD Anschaffung "
             "Sponsor Inv.Nr. Aufbewahrung Zusatzinformationen"_s);
    // In the table's order: by country.
    QCOMPARE(lines[2].simplified(), u"Zwickel Brauerei Z Bamberg Deutschland 31.12.26 7"_s);
    QCOMPARE(lines[3].simplified(), u"Ale Brauerei A Dublin Irland 12"_s);
    QCOMPARE(lines[4].simplified(), u"Äppler Kelterei Ö Wien Österreich"_s);
    QCOMPARE(lines.constLast().trimmed(), u"Seite 1 von 1"_s);
    QCOMPARE(w.files(), (QStringList{u"dosen.pdf"_s, u"liste.txt"_s}));
}

// "Auswahl als PDF speichern...": the rows picked with a click and Ctrl and
// a click, in the table's order, not in the order picked.
void TestPrint::printsOnlyTheSelection()
{
    Window w;
    QAction *pdfSelection = kvtest::action(*w, "acFilePdfSelection");
    w->lvDosen->clearSelection();
    QVERIFY(!pdfSelection->isEnabled());
    QVERIFY(!kvtest::action(*w, "acFilePrintSelection")->isEnabled());
    QWidget *rows = w->lvDosen->viewport();
    const auto rowCentre = [&](int row) { return w->lvDosen->visualRect(w->lvDosen->model()->index(row, 1)).center(); };
    QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(2));
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
    QVERIFY(pdfSelection->isEnabled());
    QVERIFY(kvtest::action(*w, "acFilePrintSelection")->isEnabled());

    QCOMPARE(opened(w.savePdf(w.path(u"auswahl.pdf"_s), waitForProgress, "acFilePdfSelection")), QStringList());
    const QStringList pages = pdfPages(w.path(u"auswahl.pdf"_s));
    QCOMPARE(pages.size(), 1);
    const QStringList lines = pages[0].split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[2].simplified(), u"Ale Brauerei A Dublin Irland 12"_s);
    QCOMPARE(lines[3].simplified(), u"Äppler Kelterei Ö Wien Österreich"_s);
    QCOMPARE(lines[4].trimmed(), u"Seite 1 von 1"_s);
    // The whole list is still what "Als PDF speichern..." writes.
    QCOMPARE(opened(w.savePdf(w.path(u"alle.pdf"_s))), QStringList());
    QCOMPARE(pdfPages(w.path(u"alle.pdf"_s))[0].split(u'\n', Qt::SkipEmptyParts).size(), 6);
}

void TestPrint::printsEveryPageWithHeader()
{
    constexpr int kCans = 150;
    Window w(kvtest::ansiFile(kvtest::listLines(numberedRows(kCans))));
    QCOMPARE(opened(w.savePdf(w.path(u"dosen.pdf"_s))), QStringList());
    const QStringList pages = pdfPages(w.path(u"dosen.pdf"_s));
    QVERIFY(pages.size() > 1);

    int next = 1;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        QStringList lines = pages[page].split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines[0].contains(u"Ausgabe 01.12.2026"_s), qPrintable(lines[0]));
        QVERIFY2(lines[1].simplified().startsWith(u"Bierbezeichnung Brauerei"_s), qPrintable(lines[1]));
        QCOMPARE(lines.constLast().trimmed(), u"Seite %1 von %2"_s.arg(page + 1).arg(pages.size()));
        for (const QString &line : lines.mid(2, lines.size() - 3)) {
            QCOMPARE(line.simplified(), u"Dose %1 Brauerei %2 Ort Land"_s.arg(next, 4, 10, QChar(u'0')).arg(next));
            ++next;
        }
    }
    QCOMPARE(next, kCans + 1);
}

void TestPrint::leavesHiddenColumnsOut()
{
    Window w;
    for (int column = ColBestBefore; column < ColumnCount; ++column)
        w->lvDosen->header()->hideSection(column);
    w->lvDosen->header()->hideSection(ColPlace);
    QCOMPARE(opened(w.savePdf(w.path(u"dosen.pdf"_s))), QStringList());
    const QStringList lines = pdfPages(w.path(u"dosen.pdf"_s)).value(0).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(1).simplified(), u"Bierbezeichnung Brauerei Herkunftsland"_s);
    QCOMPARE(lines.value(2).simplified(), u"Ale Brauerei A Irland"_s);
}

void TestPrint::elidesLongValues()
{
    // A caption that fills its field, in a column squeezed in the table.
    const QString caption = u"Spezialbier der Klosterbrauerei"_s;
    Window w(kvtest::ansiFile(kvtest::listLines({{caption, u"Brauerei"_s, u"Ort"_s, u"Land"_s}})));
    w->lvDosen->header()->resizeSection(ColCaption, 60);
    QCOMPARE(opened(w.savePdf(w.path(u"dosen.pdf"_s))), QStringList());
    const QStringList lines = pdfPages(w.path(u"dosen.pdf"_s)).value(0).split(u'\n', Qt::SkipEmptyParts);
    const QString row = lines.value(2).simplified();
    QVERIFY2(row.startsWith(u"Spezial"_s) && row.contains(u"… Brauerei Ort Land"_s), qPrintable(row));
    QVERIFY2(!row.contains(caption), qPrintable(row));
}

void TestPrint::embedsOneFontAndGrowsLinearly()
{
    QList<qint64> sizes;
    for (int cans : {200, 400, 800}) {
        Window w(generateCanList(cans));
        const QString pdf = w.path(u"dosen.pdf"_s);
        QCOMPARE(opened(w.savePdf(pdf)), QStringList());
        sizes.append(QFileInfo(pdf).size());
        const QStringList embedded = fonts(pdf);
        QCOMPARE(embedded.size(), 1);
        // Name, type, encoding, then "emb", "sub", "uni", object and
        // generation: embedded. (Qt embeds only the glyphs used, but does not
        // name the font as a subset, so "sub" says no.)
        QVERIFY2(embedded[0].contains(QRegularExpression(u"\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"_s)),
                 qPrintable(embedded[0]));
        QCOMPARE(listing(u"pdfimages"_s, {u"-list"_s, pdf}), {});
    }
    // Twice the rows, twice the growth, give or take a tenth.
    const double first = double(sizes[1] - sizes[0]);
    const double second = double(sizes[2] - sizes[1]);
    QVERIFY2(second > 1.8 * first && second < 2.2 * first,
             qPrintable(u"%1 %2 %3"_s.arg(sizes[0]).arg(sizes[1]).arg(sizes[2])));
}

void TestPrint::marksRowsAsTheTable()
{
    Window w;
    // Compared with an edition without the Ale, the list shows it new.
    FileChooser::setNextAnswer(kvtest::writeFile(
        w.path(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines({kRows[0], kRows[2]}, u"01.10.2026"_s))));
    kvtest::action(*w, "acFileCompare")->trigger();
    QCOMPARE(opened(w.savePdf(w.path(u"dosen.pdf"_s))), QStringList());
    const QStringList embedded = fonts(w.path(u"dosen.pdf"_s));
    QCOMPARE(embedded.size(), 2);
    QCOMPARE(embedded.filter(u"Bold"_s).size(), 1);
}

void TestPrint::cancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addRow("new file") << false;
    QTest::addRow("existing file") << true;
}

void TestPrint::cancelLeavesNoFile()
{
    QFETCH(bool, existing);
    // Long enough for the progress to show.
    Window w(generateCanList(30'000));
    const QString target = w.path(u"dosen.pdf"_s);
    const QByteArray old = "alte Datei"_ba;
    if (existing)
        kvtest::writeFile(target, old);
    const QList<ModalAnswerer::Seen> seen = w.savePdf(target, [](QWidget *widget) {
        QVERIFY(qobject_cast<QProgressDialog *>(widget));
        QVERIFY(pressButton(widget, u"Abbrechen"_s));
    });
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.files(), (existing ? QStringList{u"dosen.pdf"_s, u"liste.txt"_s} : QStringList{u"liste.txt"_s}));
    if (existing)
        QCOMPARE(kvtest::readFile(target), old);
}

void TestPrint::failingWriteKeepsOldFile_data()
{
    kvtest::UnwritableTarget::addRows();
}

void TestPrint::failingWriteKeepsOldFile()
{
    QFETCH(int, kind);
    if (kvtest::UnwritableTarget::ranUnprivileged(kvtest::UnwritableTarget::Kind(kind)))
        return;
    Window w;
    kvtest::UnwritableTarget target(w.path({}), kvtest::UnwritableTarget::Kind(kind), u"dosen.pdf"_s);
    const QString error = errorShown(w.savePdf(target.path()));
    QVERIFY2(error.startsWith(u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(target.path())), qPrintable(error));
    target.checkUntouched();
}

void TestPrint::showsPrintPreview()
{
    Window w;
    ModalAnswerer answerer(ModalAnswerer::reject);
    QTest::keySequence(w->lvDosen, QKeySequence(u"Ctrl+P"_s));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen()[0].className, u"QPrintPreviewDialog"_s);
    QVERIFY2(answerer.seen()[0].title.startsWith(u"Druckvorschau"_s), qPrintable(answerer.seen()[0].title));
}

// The preview lays out and keeps every page before it shows one: for a list
// of hundreds of pages it is not offered, the PDF and printing without it
// are.
void TestPrint::offersPdfForTooManyPages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("then");
    QTest::addRow("PDF") << u"Als &PDF speichern..."_s << QStringList();
    QTest::addRow("print without preview") << u"Ohne Vorschau &drucken..."_s << QStringList{u"QPrintDialog"_s};
    QTest::addRow("cancel") << u"Abbrechen"_s << QStringList();
}

void TestPrint::offersPdfForTooManyPages()
{
    QFETCH(QString, button);
    QFETCH(QStringList, then);
    if (then.contains(u"QPrintDialog"_s) && QSysInfo::productType() == u"windows"_s)
        QSKIP("Windows' own print dialog is no widget a test can answer");
    Window w(kvtest::ansiFile(kvtest::listLines(numberedRows(15'000))));
    const bool pdf = button.contains(u"PDF"_s);
    if (pdf)
        FileChooser::setNextAnswer(w.path(u"dosen.pdf"_s));
    QString offer;
    ModalAnswerer answerer([&](QWidget *widget) {
        if (widget->objectName() == u"dPrint"_s)
            return ModalAnswerer::reject(widget);
        if (widget->objectName() != u"dTooManyPages"_s)
            return waitForProgress(widget);
        offer = kvtest::labelTexts(widget).join(u'\n');
        for (QPushButton *b : widget->findChildren<QPushButton *>()) {
            if (b->text() == button)
                return b->click();
        }
        QFAIL("no such button");
    });
    kvtest::action(*w, "acFilePrint")->trigger();
    const QStringList seen = opened(answerer.seen());
    QCOMPARE(seen.value(0), u"QMessageBox"_s);
    QCOMPARE(seen.mid(1), then);

    const QRegularExpressionMatch count = QRegularExpression(u"Die Liste füllt ([0-9.]+) Seiten"_s).match(offer);
    QVERIFY2(count.hasMatch(), qPrintable(offer));
    if (pdf) {
        // Every page, numbered as the offer counted them.
        const QStringList pages = pdfPages(w.path(u"dosen.pdf"_s));
        QCOMPARE(QLocale(QLocale::German).toString(pages.size()), count.captured(1));
        QVERIFY(pages.constLast().contains(u"Seite %1 von %1"_s.arg(count.captured(1))));
    } else {
        QCOMPARE(w.files(), QStringList{u"liste.txt"_s});
    }
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
