// What a spreadsheet makes of the program's tables: the workbook and the
// HTML table of the clipboard opened in LibreOffice Calc (headless) and its
// cells written out again as CSV. Every cell must arrive as the list holds
// it: leading zeros kept, no apostrophe in front, no date, number or formula
// made of a text.

#include "kc_columns.h"
#include "kc_rowtext.h"
#include "kvtest.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QList<QStringList> kCans{
    {u"Probebräu Spezial"_s, u"Brauerei Probe"_s, u"Musterhausen"_s, u"Deutschland"_s, u"31.03.13"_s, u"07.12"_s,
     u"Tauschbörse"_s, u"0417"_s, u"Karton 4"_s, u"0,5 l"_s},
    {u"=SUMME(A1:A9)"_s, u"-Minus"_s, u"+Plus"_s, u"@Ort"_s, u"1.2.2013"_s, u"2013"_s, u"WAHR"_s, u"0044"_s,
     u"Büro 1"_s, u"12,50"_s},
    {u"Ale \"Hop\"; hell"_s, u"Brauerei; Nord"_s, u"Sankt-Öl, Süd"_s, u"Österreich"_s, u""_s, u""_s, u"'Onkel'"_s,
     u"1e5"_s, u"<b>Karton</b>"_s, u"5,2 % & mehr"_s},
    {u"Ærø Øl € Spezial"_s, u"Bryggeri Ærø"_s, u"Ærøskøbing"_s, u"Dänemark"_s, u""_s, u""_s, u""_s, u"007"_s, u""_s,
     u"1,0 l"_s},
};

// The lines of a CSV file as LibreOffice writes it: cells separated by
// commas, quoted where they need it, quotes doubled.
QList<QStringList> csvRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                cell += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(std::exchange(cell, {}));
        } else if (c == u'\n') {
            row.append(std::exchange(cell, {}));
            rows.append(std::exchange(row, {}));
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty())
        rows.append(row << cell);
    return rows;
}

}  // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsEveryCellAsTheListHoldsIt_data();
    void keepsEveryCellAsTheListHoldsIt();

private:
    // The cells of the file as Calc reads it with the filter given (empty:
    // as Calc recognises the file).
    QList<QStringList> openedInCalc(const QString &path, const QString &importFilter);

    QTemporaryDir m_dir;
    QString m_soffice;
};

void TestSpreadsheet::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (m_soffice.isEmpty())
        QFAIL("LibreOffice Calc is missing: scripts/install-deps --spreadsheet installs libreoffice-calc-nogui");
}

QList<QStringList> TestSpreadsheet::openedInCalc(const QString &path, const QString &importFilter)
{
    const QString out = m_dir.filePath(u"calc"_s);
    QDir(out).removeRecursively();
    // Calc's CSV export: comma, double quote, UTF-8 (76), from row 1; the
    // cells' own values, not as their formats show them.
    QStringList arguments{u"-env:UserInstallation="_s + QUrl::fromLocalFile(m_dir.filePath(u"profile"_s)).toString(),
                          u"--headless"_s,
                          u"--convert-to"_s,
                          u"csv:Text - txt - csv (StarCalc):44,34,76,1,,1031,true,true,false"_s,
                          u"--outdir"_s,
                          out};
    if (!importFilter.isEmpty())
        arguments << u"--infilter="_s + importFilter;
    arguments << path;
    const kvtest::ProgramRun run = kvtest::runProgram(m_soffice, arguments);
    const QString csv = QDir(out).filePath(QFileInfo(path).completeBaseName() + u".csv"_s);
    if (run.exitCode != 0 || !QFileInfo::exists(csv)) {
        qWarning("soffice: exit %d, %s", run.exitCode, qPrintable(run.err + QString::fromUtf8(run.out)));
        return {};
    }
    return csvRows(QString::fromUtf8(kvtest::readFile(csv)));
}

void TestSpreadsheet::keepsEveryCellAsTheListHoldsIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("workbook") << u"xlsx"_s;
    QTest::addRow("table copied with headings") << u"html"_s;
}

void TestSpreadsheet::keepsEveryCellAsTheListHoldsIt()
{
    QFETCH(QString, kind);
    const CanListDocument document = kvtest::documentOf(kCans);
    QList<QStringList> expected{{}};
    for (int column = 0; column < ColumnCount; ++column)
        expected[0].append(columnHeader(column));
    for (qsizetype row = 0; row < document.view().rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells.append(document.view().cell(row, column).toString());
        expected.append(cells);
    }

    const QString path = m_dir.filePath(u"dosen."_s + kind);
    if (kind == u"xlsx") {
        document.writeFile(FileType::Workbook, path);
    } else {
        kvtest::writeFile(path, rowsClipboardHtml(document.view(), true).toUtf8());
    }
    const QList<QStringList> shown = openedInCalc(path, kind == u"html" ? u"HTML (StarCalc)"_s : QString());
    QCOMPARE(shown.size(), expected.size());
    for (qsizetype row = 0; row < expected.size(); ++row)
        QCOMPARE(shown[row], expected[row]);
}

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
