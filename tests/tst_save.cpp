#include "kc_main.h"
#include "kvtestgui.h"
#include "kvunwritable.h"
#include "kvworkbook.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;

namespace {

// File order: Österreich, Deutschland, Irland; the caption sort after
// loading puts Ale first, a click on "Herkunftsland" Zwickel.
const QList<QStringList> kRows{
    {u"Äppler"_s, u"Kelterei Ö"_s, u"Wien"_s, u"Österreich"_s},
    {u"Zwickel"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s, u""_s, u"7"_s},
    {u"Ale \"Hop\""_s, u"Brauerei, A"_s, u"Dublin"_s, u"Irland"_s, u""_s, u""_s, u""_s, u"12"_s},
};

const QByteArray kUtf8Bom = "\xEF\xBB\xBF"_ba;

QByteArray listFile()
{
    return kvtest::ansiFile(kvtest::listLines(kRows));
}

// A shown main window with a list file loaded from a temporary folder.
class Window
{
public:
    explicit Window(const QByteArray &file = listFile()) : m_window({})
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            qFatal("main window not shown");
        // A file that fails the header check brings up the format message.
        const kvtest::AnsweringBoxes answering;
        m_window.LoadFromFile(kvtest::writeFile(path(u"liste.txt"_s), file));
        MessageBoxes::takeAsked();
    }

    TwKelvraCanMain *operator->() { return &m_window; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Sorts by a click on "Herkunftsland" and edits the first row's caption
    // in place, as a user does.
    void sortByCountryAndEditFirstCaption()
    {
        QHeaderView *header = m_window.lvDosen->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ColCountry) + 5, header->height() / 2));
        m_window.lvDosen->setCurrentIndex(m_window.lvDosen->model()->index(0, ColCaption));
        QTest::keyClick(m_window.lvDosen, Qt::Key_F2);
        auto *editor = m_window.lvDosen->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"Zwickel, neu"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits queued.
        QTRY_COMPARE(m_window.document().view().cell(0, ColCaption).toString(), u"Zwickel, neu"_s);
    }

    // Runs the Save command; answer handles every modal widget it opens.
    QList<ModalAnswerer::Seen> save(const ModalAnswerer::Answer &answer)
    {
        ModalAnswerer answerer(answer);
        m_window.acFileSave->trigger();
        return answerer.seen();
    }

    // Saves as a user does who picks the type and types the name.
    QList<MessageBoxes::Asked> saveAs(int fileType, const QString &name)
    {
        return kvtest::saveAs(m_window, name, FileType(fileType));
    }

private:
    QTemporaryDir m_dir;
    TwKelvraCanMain m_window;
};

// The text of the application-wide error display, empty when it did not
// show.
QString errorShown(const QList<MessageBoxes::Asked> &seen)
{
    for (const MessageBoxes::Asked &box : seen)
        if (box.type == mtError && box.headline == QCoreApplication::applicationName())
            return box.text;
    return {};
}

}  // namespace

class TestSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void warnsWithoutList();
    void writesChosenType_data();
    void writesChosenType();
    void savesWorkbook();
    void savesListWithoutRows_data();
    void savesListWithoutRows();
    void remembersTypeAndName();
    void failingWriteKeepsOldFile_data();
    void failingWriteKeepsOldFile();
    void writesFileOfReadOnlyFolderInPlace();
    void tellsOfCharactersReplacedInListDb_data();
    void tellsOfCharactersReplacedInListDb();
};

void TestSave::initTestCase()
{
    QCoreApplication::setApplicationName(u"kelvraCan"_s);
}

void TestSave::warnsWithoutList()
{
    TwKelvraCanMain w({});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.acFileSave->text(), u"&Speichern..."_s);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_S));
    // The warning and nothing else: no save dialog.
    const QList<MessageBoxes::Asked> asked = MessageBoxes::takeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, u"Es ist keine Dosenliste geladen."_s);
    QCOMPARE(FileChooser::discardAnswers(), 0);
}

void TestSave::writesChosenType_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("file");

    const QByteArray utf8Csv = kUtf8Bom
        + "\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"\r\n"
          "\"Zwickel, neu\",\"Brauerei Z\",\"Bamberg\",\"Deutschland\"\r\n"
          "\"Ale \"\"Hop\"\"\",\"Brauerei, A\",\"Dublin\",\"Irland\"\r\n"
          "\"\xC3\x84ppler\",\"Kelterei \xC3\x96\",\"Wien\",\"\xC3\x96sterreich\"\r\n"_ba;
    const QByteArray listDbCsv = "Ruv's Bierdosen,Dose,Brauerei,Deutschland,Irland,\xD6sterreich,,,,,,,,,,,,\r\n"
                                 "Deutschland,Zwickel; neu,Brauerei Z,Bamberg,Deutschland,Inv.Nr.: 7,MHD: 31.12.26\r\n"
                                 "Irland,Ale \"Hop\",Brauerei; A,Dublin,Irland,Inv.Nr.: 12\r\n"
                                 "\xD6sterreich,\xC4ppler,Kelterei \xD6,Wien,\xD6sterreich\r\n"_ba;
    const QByteArray fullCsv = kUtf8Bom
        + "\"Bierbezeichnung\",\"Brauerei\",\"Herkunftsort\",\"Herkunftsland\",\"MHD\",\"Anschaffung\",\"Sponsor\","
          "\"Inv.Nr.\",\"Aufbewahrung\",\"Zusatzinformationen\"\r\n"
          "\"Zwickel, neu\",\"Brauerei Z\",\"Bamberg\",\"Deutschland\",\"31.12.26\",\"\",\"\",\"7\",\"\",\"\"\r\n"
          "\"Ale \"\"Hop\"\"\",\"Brauerei, A\",\"Dublin\",\"Irland\",\"\",\"\",\"\",\"12\",\"\",\"\"\r\n"
          "\"\xC3\x84ppler\",\"Kelterei \xC3\x96\",\"Wien\",\"\xC3\x96sterreich\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"_ba;

    // The raw lines as read: neither the sort nor the edit reaches them.
    QTest::addRow("list text") << 0 << u"kopie.txt"_s << u"kopie.txt"_s << listFile();
    QTest::addRow("utf-8 csv") << 1 << u"dosen.csv"_s << u"dosen.csv"_s << utf8Csv;
    QTest::addRow("listdb csv") << 2 << u"dosen.csv"_s << u"dosen.csv"_s << listDbCsv;
    QTest::addRow("all columns csv") << 3 << u"dosen.csv"_s << u"dosen.csv"_s << fullCsv;
    QTest::addRow("text type adds .txt") << 0 << u"kopie"_s << u"kopie.txt"_s << listFile();
    QTest::addRow("csv type adds .csv") << 2 << u"dosen"_s << u"dosen.csv"_s << listDbCsv;
    QTest::addRow("type, not extension, decides") << 1 << u"dosen.txt"_s << u"dosen.txt"_s << utf8Csv;
    QTest::addRow("replaces the loaded file") << 3 << u"liste.txt"_s << u"liste.txt"_s << fullCsv;
}

void TestSave::writesChosenType()
{
    QFETCH(int, fileType);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, file);
    Window w;
    w.sortByCountryAndEditFirstCaption();
    if (QTest::currentTestFailed())
        return;
    // The list text leaves the edited caption out, which the user is told
    // first and takes as it is.
    const bool listText = FileType(fileType) == FileType::ListText;
    if (listText)
        MessageBoxes::setNextAnswer(mrIgnore);
    const QList<MessageBoxes::Asked> seen = w.saveAs(fileType, w.path(typed));
    QCOMPARE(errorShown(seen), QString());
    QCOMPARE(seen.size(), listText ? 1 : 0);
    QCOMPARE(kvtest::readFile(w.path(written)), file);
}

// The workbook of the rows as shown, the edited caption included; a name
// typed without extension gets ".xlsx".
void TestSave::savesWorkbook()
{
    Window w;
    w.sortByCountryAndEditFirstCaption();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(errorShown(w.saveAs(int(FileType::Workbook), w.path(u"dosen"_s))), QString());
    const kvtest::Workbook book = kvtest::readWorkbook(kvtest::readFile(w.path(u"dosen.xlsx"_s)));
    QCOMPARE(book.rows.size(), 4);
    QCOMPARE(book.values(1),
             (QStringList{u"Zwickel, neu"_s, u"Brauerei Z"_s, u"Bamberg"_s, u"Deutschland"_s, u"31.12.26"_s, u""_s,
                          u""_s, u"7"_s}));
    QCOMPARE(book.values(2).value(ColCaption), u"Ale \"Hop\""_s);
    QCOMPARE(book.values(3).value(ColCaption), u"Äppler"_s);
    QVERIFY(!w->document().hasUnsavedCaptions());
}

void TestSave::savesListWithoutRows_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QByteArray>("file");
    QTest::addRow("list text") << 0 << "*\r\nkein Kopf\r\n"_ba;
    QTest::addRow("utf-8 csv") << 1 << kUtf8Bom + "\"Bezeichnung\",\"Brauerei\",\"Ort\",\"Land\"\r\n"_ba;
    QTest::addRow("listdb csv") << 2 << "Ruv's Bierdosen,Dose,Brauerei,,,,,,,,,,,,,,,\r\n"_ba;
}

void TestSave::savesListWithoutRows()
{
    // A file that failed the header check shows no rows, but its lines are
    // loaded and can be written back.
    QFETCH(int, fileType);
    QFETCH(QByteArray, file);
    Window w("*\nkein Kopf"_ba);
    QCOMPARE(w->lvDosen->model()->rowCount(), 0);
    QCOMPARE(errorShown(w.saveAs(fileType, w.path(u"ausgabe"_s))), QString());
    QCOMPARE(kvtest::readFile(w.path(fileType == 0 ? u"ausgabe.txt"_s : u"ausgabe.csv"_s)), file);
}

void TestSave::remembersTypeAndName()
{
    Window w;
    const QString first = w.path(u"erste.csv"_s);
    w.saveAs(2, first);
    const QByteArray written = kvtest::readFile(first);
    QVERIFY(written.startsWith("Ruv's Bierdosen"));

    // Twice: a dialog cancelled after choosing another type and name leaves
    // the next one with those last confirmed.
    for (int time = 0; time < 2; ++time) {
        QStringList types;
        QString type;
        QStringList files;
        const QList<ModalAnswerer::Seen> seen = w.save([&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            types = dialog->nameFilters();
            type = dialog->selectedNameFilter();
            files = dialog->selectedFiles();
            dialog->selectNameFilter(types.constFirst());
            dialog->selectFile(w.path(u"verworfen.txt"_s));
            ModalAnswerer::reject(widget);
        });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, u"Dosenliste speichern"_s);
        QCOMPARE(types,
                 (QStringList{u"Davizazavadezun (*.txt)"_s, u"CSV-Datei UTF-8 (*.csv)"_s,
                              u"CSV-Datei für ListDB (*.csv)"_s, u"CSV-Datei UTF-8, alle Spalten (*.csv)"_s,
                              u"CSV für Tabellenkalkulation (Semikolon) (*.csv)"_s, u"Handyliste (*.html)"_s,
                              u"Excel-Arbeitsmappe (*.xlsx)"_s}));
        QCOMPARE(type, u"CSV-Datei für ListDB (*.csv)"_s);
        QCOMPARE(files, QStringList{first});
    }
    // Cancelled: nothing written.
    QCOMPARE(kvtest::readFile(first), written);
    QCOMPARE(QDir(w.path({})).entryList(QDir::Files), (QStringList{u"erste.csv"_s, u"liste.txt"_s}));
}

void TestSave::failingWriteKeepsOldFile_data()
{
    kvtest::UnwritableTarget::addRows();
}

void TestSave::failingWriteKeepsOldFile()
{
    QFETCH(int, kind);
    if (kvtest::UnwritableTarget::ranUnprivileged(kvtest::UnwritableTarget::Kind(kind)))
        return;
    Window w;
    kvtest::UnwritableTarget target(w.path({}), kvtest::UnwritableTarget::Kind(kind), u"dosen.txt"_s);
    const QString error = errorShown(w.saveAs(0, target.path()));
    QVERIFY2(
        error.startsWith(u"Datei \"%1\" kann nicht erstellt werden. "_s.arg(QDir::toNativeSeparators(target.path()))),
        qPrintable(error));
    target.checkUntouched();
}

// A writable file in a folder the user cannot write (a shared folder) is
// written in place, as a user expects a writable file to be writable.
void TestSave::writesFileOfReadOnlyFolderInPlace()
{
    QString output;
    if (const int exitCode = kvtest::rerunUnprivileged("writesFileOfReadOnlyFolderInPlace", &output); exitCode >= 0) {
        QVERIFY2(exitCode == 0, qPrintable(output));
        return;
    }
    Window w;
    QVERIFY(QDir().mkpath(w.path(u"geteilt"_s)));
    const QString target = kvtest::writeFile(w.path(u"geteilt/dosen.txt"_s), "alte Datei\r\n");
    QVERIFY(QFile::setPermissions(w.path(u"geteilt"_s), QFile::ReadOwner | QFile::ExeOwner));
    const QList<MessageBoxes::Asked> seen = w.saveAs(0, target);
    QFile::setPermissions(w.path(u"geteilt"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(errorShown(seen), QString());
    QCOMPARE(kvtest::readFile(target), listFile());
}

void TestSave::tellsOfCharactersReplacedInListDb_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("shown");  // the message, or empty for none
    // Read from UTF-8: "ů" in caption and brewery, "🍺" in the caption, and
    // the country's "Č" in the header's category, the row's category cell and
    // its country cell.
    const QString replaced = u"6 Zeichen konnten in der ListDB-Datei nicht dargestellt werden und wurden durch ? "
                             "ersetzt."_s;
    QTest::addRow("listdb") << 2 << replaced;
    QTest::addRow("utf-8 csv keeps them") << 1 << QString();
    QTest::addRow("list text keeps them") << 0 << QString();
}

void TestSave::tellsOfCharactersReplacedInListDb()
{
    QFETCH(int, fileType);
    QFETCH(QString, shown);
    const QStringList lines = kvtest::listLines({{u"Dvůr 🍺"_s, u"Dvůr"_s, u""_s, u"Česko"_s}, kRows[0]});
    Window w(kUtf8Bom + (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    const QList<MessageBoxes::Asked> seen = w.saveAs(fileType, w.path(u"dosen.csv"_s));
    QCOMPARE(seen.size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QCOMPARE(seen.first().text, shown);
    QVERIFY(QFile::exists(w.path(u"dosen.csv"_s)));
}

QTEST_MAIN(TestSave)
#include "tst_save.moc"
