#include "kc_columns.h"
#include "kc_main.h"
#include "kc_sort.h"
#include "kl_inifile.h"
#include "kl_utils.h"
#include "kvhttpserver.h"
#include "kvtestgui.h"
#include "listgen.h"

#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using kvtest::HttpServer;

namespace {

constexpr int kBigListRows = 200'000;
constexpr qsizetype kBigLine = qsizetype(1) << 20;
constexpr qsizetype kDownloadBytes = qsizetype(50) << 20;

// A cell of a record line, cut from the line by the field table: an account
// of the format independent of the list's own records.
QStringView fieldOf(QStringView line, int column)
{
    const FieldSpan span = kFieldSpans[size_t(column)];
    return TrimRightSpaces(line.mid(std::min(span.start, line.size()), span.length));
}

QStringList fieldsOf(QStringView line)
{
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells.append(fieldOf(line, column).toString());
    return cells;
}

// The record lines of a list, in file order.
QStringList recordLines(const ListLines &lines)
{
    QStringList records;
    for (const QString &line : lines.toStringList())
        if (!line.trimmed().isEmpty() && !line.startsWith(u'*'))
            records.append(line);
    return records;
}

QStringList rowCells(const CanView &rows, qsizetype row)
{
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells.append(rows.cell(row, column).toString());
    return cells;
}

// The lines of a written file, without their CR LF ends; a byte-order mark
// is left out too.
QList<QByteArray> fileLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// A CSV line of UTF-8 cells in double quotes, a quote inside doubled.
QByteArray quotedLine(const QStringList &cells)
{
    QStringList quoted;
    for (QString cell : cells)
        quoted.append(u'"' + cell.replace(u'"', u"\"\""_s) + u'"');
    return quoted.join(u',').toUtf8();
}

// A ListDB line behind its category: caption and brewery always, the other
// cells only when not empty, each with its label; commas become semicolons.
QByteArray listDbTail(const QStringList &cells)
{
    const auto value = [&](int column) { return QString(cells[column]).replace(u',', u';'); };
    QString line = u',' + value(ColCaption) + u',' + value(ColBrewery);
    const std::pair<int, QString> optional[] = {{ColPlace, {}},
                                                {ColCountry, {}},
                                                {ColInvNo, u"Inv.Nr.: "_s},
                                                {ColBestBefore, u"MHD: "_s},
                                                {ColAcquired, u"Anschaffung: "_s},
                                                {ColSponsor, u"Sponsor: "_s},
                                                {ColStorage, u"Aufbew.: "_s},
                                                {ColExtra, u"Zusatz: "_s}};
    for (const auto &[column, label] : optional)
        if (!cells[column].isEmpty())
            line += u',' + label + value(column);
    return line.toLatin1();
}

}  // namespace

// Lists far beyond what a collector has, through the real window: nothing is
// lost or reordered on the way from the file to the view and back to disk.
class TestStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sortsEveryColumn_data();
    void sortsEveryColumn();
    void savesEveryType_data();
    void savesEveryType();
    void loadsAMegabyteLine();
    void downloadsFiftyMegabytes();

private:
    QTemporaryDir m_dir;
    QByteArray m_bigFile;
    std::unique_ptr<TwKelvraCanMain> m_window;
};

void TestStress::initTestCase()
{
    QCoreApplication::setApplicationName(u"kelvraCan"_s);
    // A box would wait for a user: here none is expected.
    MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    QVERIFY(m_dir.isValid());
    m_bigFile = generateCanList(kBigListRows);
    m_window = std::make_unique<TwKelvraCanMain>(QStringList{});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->LoadFromFile(kvtest::writeFile(m_dir.filePath(u"gross.txt"_s), m_bigFile));
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    QCOMPARE(m_window->document().view().rowCount(), kBigListRows);
    QCOMPARE(recordLines(m_window->LoadedStrings().lines).size(), kBigListRows);
}

void TestStress::cleanupTestCase()
{
    m_window.reset();
}

void TestStress::sortsEveryColumn_data()
{
    QTest::addColumn<int>("column");
    for (int column = 0; column < ColumnCount; ++column)
        QTest::addRow("%s", qPrintable(columnHeader(column))) << column;
}

void TestStress::sortsEveryColumn()
{
    QFETCH(int, column);
    m_window->setColumnToSort(column);
    const CanView rows = m_window->document().view();
    QCOMPARE(rows.rowCount(), kBigListRows);

    // Every record once, ascending, equal texts in file order.
    std::vector<bool> shown(size_t(kBigListRows), false);
    qsizetype wrongRow = -1;
    for (qsizetype row = 0; row < rows.rowCount() && wrongRow < 0; ++row) {
        const quint32 record = rows.recordAt(row);
        if (record >= shown.size() || shown[record])
            wrongRow = row;
        else
            shown[record] = true;
        if (row > 0) {
            const int order = compareCanText(rows.cell(row - 1, column), rows.cell(row, column));
            if (order > 0 || (order == 0 && rows.recordAt(row - 1) > record))
                wrongRow = row;
        }
    }
    QCOMPARE(wrongRow, -1);

    // The first row holds the least text (the earliest of equal ones), the
    // last the greatest (the latest), found from the file's lines alone.
    const QStringList records = recordLines(m_window->LoadedStrings().lines);
    qsizetype least = 0;
    qsizetype greatest = 0;
    for (qsizetype record = 1; record < records.size(); ++record) {
        const QStringView text = fieldOf(records[record], column);
        if (compareCanText(text, fieldOf(records[least], column)) < 0)
            least = record;
        if (compareCanText(text, fieldOf(records[greatest], column)) >= 0)
            greatest = record;
    }
    QCOMPARE(rowCells(rows, 0), fieldsOf(records[least]));
    QCOMPARE(rowCells(rows, rows.rowCount() - 1), fieldsOf(records[greatest]));
}

void TestStress::savesEveryType_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addRow("list text") << 0;
    QTest::addRow("utf-8 csv") << 1;
    QTest::addRow("listdb csv") << 2;
    QTest::addRow("all columns csv") << 3;
}

void TestStress::savesEveryType()
{
    QFETCH(int, fileType);
    TwKelvraCanMain &w = *m_window;
    w.setColumnToSort(ColCountry);
    const QString path = m_dir.filePath(u"gespeichert-%1.txt"_s.arg(fileType));
    QCOMPARE(kvtest::saveAs(w, path, FileType(fileType)).size(), 0);  // no error
    const QByteArray written = kvtest::readFile(path);

    if (fileType == 0) {
        // The lines as read, byte for byte, whatever the sort.
        QCOMPARE(written, m_bigFile);
        return;
    }
    const CanView rows = w.document().view();
    const qsizetype last = rows.rowCount() - 1;
    const QList<QByteArray> lines = fileLines(written);
    QCOMPARE(lines.size(), rows.rowCount() + 1);
    if (fileType == 2) {
        // Behind its category, a row reads as its cells; the category is its
        // country when that heads a column of the file's first line.
        const QList<QByteArray> categories = lines[0].split(',').mid(3);
        for (const qsizetype row : {qsizetype(0), last}) {
            const QByteArray line = lines[row + 1];
            const QByteArray category = line.left(line.indexOf(','));
            const QByteArray country = rows.cell(row, ColCountry).toString().toLatin1();
            QCOMPARE(category, categories.contains(country) ? country : "Sonstige"_ba);
            QCOMPARE(line.mid(category.size()), listDbTail(rowCells(rows, row)));
        }
        return;
    }
    const qsizetype columns = fileType == 1 ? 4 : ColumnCount;
    QCOMPARE(lines[1], quotedLine(rowCells(rows, 0).first(columns)));
    QCOMPARE(lines[last + 1], quotedLine(rowCells(rows, last).first(columns)));
}

// A record line of a megabyte among ordinary ones: its cells are cut to
// their fields, the lines around it stay whole, and it is saved unchanged.
void TestStress::loadsAMegabyteLine()
{
    QString longLine(kBigLine, Qt::Uninitialized);
    for (qsizetype i = 0; i < longLine.size(); ++i)
        longLine[i] = QChar(char16_t(u'A' + i % 26));
    const QStringList lines = kvtest::listLines({{u"Vorher"_s, u"Brauerei 1"_s}})
        << longLine << kvtest::recordLine({u"Nachher"_s});
    const QByteArray file = kvtest::ansiFile(lines);

    TwKelvraCanMain w({});
    w.LoadFromFile(kvtest::writeFile(m_dir.filePath(u"lang.txt"_s), file));
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    QCOMPARE(w.LoadedStrings().lines.size(), lines.size());
    QCOMPARE(w.LoadedStrings().lines.line(4).size(), kBigLine);

    w.setColumnToSort(ColExtra);
    const CanView rows = w.document().view();
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rowCells(rows, 0), fieldsOf(lines[3]));
    QCOMPARE(rowCells(rows, 1), fieldsOf(lines[5]));
    QCOMPARE(rowCells(rows, 2), fieldsOf(longLine));
    QCOMPARE(rows.cell(2, ColCaption), longLine.mid(2, 32));
    QCOMPARE(rows.cell(2, ColExtra), longLine.mid(169, 19));

    const QString copy = m_dir.filePath(u"lang-kopie.txt"_s);
    QCOMPARE(kvtest::saveAs(w, copy, FileType::ListText).size(), 0);
    QCOMPARE(kvtest::readFile(copy), file);
}

// Fifty megabytes from the local server through the Download command: all
// rows arrive.
void TestStress::downloadsFiftyMegabytes()
{
    // The generator's records average about 190 bytes.
    const int records = int(kDownloadBytes / 180);
    const QByteArray body = generateCanList(records, 7);
    QVERIFY(body.size() >= kDownloadBytes);
    HttpServer server;
    server.setScript({HttpServer::reply(200, body, {"Content-Type: text/plain; charset=windows-1252"})});

    TwKelvraCanMain w({});
    w.IniFile().WriteString(u"Download"_s, u"URL"_s, server.url(u"/redirect/bier/bier.txt"_s).toString());
    const auto removeSettings = qScopeGuard([&] { QFile::remove(w.IniFile().FileName()); });
    w.DownloadFile();
    QCOMPARE(kvtest::boxesAnswered(), QStringList());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(w.document().view().rowCount(), records);
    QCOMPARE(kvtest::panelText(w, 0), u"Bereit"_s);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
