#include "kc_application.h"
#include "kc_main.h"
#include "kvtestgui.h"
#include "listgen.h"
#include "printfixture.h"

#include <QDate>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;
using printfixture::kRows;
using printfixture::numberedRows;
using printfixture::opened;
using printfixture::waitForProgress;
using printfixture::Window;

namespace {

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

}  // namespace

// What the PDF holds, read back as its reader sees it. The commands as the
// user meets them: tst_printcommands.
class TestPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesPdfOfTable();
    void printsEveryPageWithHeader();
    void printsOnlyTheSelection();
    void leavesHiddenColumnsOut();
    void elidesLongValues();
    void embedsOneFontAndGrowsLinearly();
    void marksRowsAsTheTable();
    void pdfForTooManyPagesHasEveryPage();
};

void TestPrint::initTestCase()
{
    setUpApplication();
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
    w.selectRows({2, 0});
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

// The PDF chosen in the question that replaces the preview of a long list:
// every page, numbered as the question counted them.
void TestPrint::pdfForTooManyPagesHasEveryPage()
{
    Window w(kvtest::ansiFile(kvtest::listLines(numberedRows(printfixture::kTooManyForPreview))));
    FileChooser::setNextAnswer(w.path(u"dosen.pdf"_s));
    const Window::Offer offer = w.printTooMany(mrYes);
    QCOMPARE(offer.opened, QStringList());
    QCOMPARE(offer.asked.size(), 1);
    const QString text = offer.asked.constFirst().text;
    const QRegularExpressionMatch count = QRegularExpression(u"Die Liste füllt ([0-9.]+) Seiten"_s).match(text);
    QVERIFY2(count.hasMatch(), qPrintable(text));
    const QStringList pages = pdfPages(w.path(u"dosen.pdf"_s));
    QCOMPARE(QLocale(QLocale::German).toString(pages.size()), count.captured(1));
    QVERIFY(pages.constLast().contains(u"Seite %1 von %1"_s.arg(count.captured(1))));
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
