#include "kc_application.h"
#include "kc_main.h"
#include "kc_statisticstab.h"
#include "kc_statisticswindow.h"
#include "kl_inifile.h"
#include "kvtestgui.h"

#include <QAction>
#include <QChartView>
#include <QDialog>
#include <QFile>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using kvtest::ModalAnswerer;

namespace {

// A named pipe standing where markup points a picture. Opening it to read
// blocks until a writer comes, so a window that followed the markup would
// hang: a watcher keeps knocking as a writer, notes the first reader and
// lets it go at once (it reads an empty picture).
class PictureTrap
{
public:
    explicit PictureTrap(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (mkfifo(m_path.constData(), 0600) != 0)
            qFatal("mkfifo %s failed", m_path.constData());
        m_watcher = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PictureTrap()
    {
        m_stop = true;
        m_watcher.join();
        ::unlink(m_path.constData());
    }
    PictureTrap(const PictureTrap &) = delete;
    PictureTrap &operator=(const PictureTrap &) = delete;

    // A reader blocks in open() until the watcher has noted it, so once a
    // window has returned from showing the markup, this is settled.
    bool opened() const { return m_opened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_watcher;
};

// The names of the labels in the widget that show the text but would read
// it as markup.
// A tooltip as a reader sees it: Qt shows one that looks like markup as
// rich text.
QString tipShown(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

QStringList labelsTakingMarkup(const QWidget *widget, const QString &typed)
{
    QStringList wrong;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->text().contains(typed) && label->textFormat() != Qt::PlainText)
            wrong.append(label->objectName());
        if (label->toolTip().contains(typed) && !tipShown(label->toolTip()).contains(typed))
            wrong.append(label->objectName() + u" (tooltip)"_s);
    }
    return wrong;
}

// Whether a label of the widget shows the text, as typed: in its text, or
// in its tooltip where the text is shortened to fit.
bool labelShows(const QWidget *widget, const QString &typed)
{
    const QList<QLabel *> labels = widget->findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
        return label->isVisibleTo(widget)
            && (label->text().contains(typed) || tipShown(label->toolTip()).contains(typed));
    });
}

// The texts a chart draws (title, axis labels, legend), as a reader sees them.
QStringList chartTexts(const QWidget *chartWidget)
{
    QStringList texts;
    const auto *view = qobject_cast<const QChartView *>(chartWidget);
    if (!view)
        return texts;
    for (const QGraphicsItem *item : view->scene()->items()) {
        if (const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item))
            texts.append(text->toPlainText());
    }
    return texts;
}

}  // namespace

// Text from outside (a list's values, a file's name, a settings value) is
// shown as the characters it holds: markup in it is never followed.
class TestPlainText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyWindowShowsMarkupAsTyped();
    void errorBoxShowsFileNameAsTyped();

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_previousFolder;
    std::unique_ptr<PictureTrap> m_trap;
    // A picture by a relative name (found from the working folder, the test
    // folder here) fits in a file name; lists and settings take a full path.
    QString m_inName;
    QString m_inValue;
};

void TestPlainText::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    m_ini = settingsFilePath();
    QFile::remove(m_ini);
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    m_inName = u"x<img src=bild><b>fett"_s;  // no "/": a closing tag cannot be in a name
    m_inValue = u"<img src=\"%1\"><b>fett</b> &amp;  zwei"_s.arg(m_dir.filePath(u"bild"_s));
}

void TestPlainText::cleanupTestCase()
{
    QFile::remove(m_ini);
    QDir::setCurrent(m_previousFolder);
}

void TestPlainText::init()
{
    m_trap = std::make_unique<PictureTrap>(m_dir.filePath(u"bild"_s));
}

void TestPlainText::cleanup()
{
    m_trap.reset();
}

// The list's values in the statistics charts and the table, the list's and
// an older edition's file names in the status bar, the filter bar, a
// warning and the list of gone cans, the converter's settings in the
// conversion dialog.
void TestPlainText::everyWindowShowsMarkupAsTyped()
{
    const QString value = m_inValue;
    {
        TIniFile ini(m_ini);
        ini.WriteString(u"Export"_s, u"Converter"_s, value);
        ini.WriteString(u"Export"_s, u"Destination"_s, value + u".pdb"_s);
    }
    // Each as long as its field allows; blanks that rich text would fold.
    const QString brewery = u"<img src=bild><b>b</b>  &amp;"_s;
    const QString country = u"<img src=bild><b>"_s;
    const QString storage = u"<img src=bild><i>"_s;
    // Caption, brewery, place, country, …, storage.
    const QList<QStringList> cans{{u"Pils"_s, brewery, {}, country, {}, u"1.13"_s, {}, u"1"_s, storage}};
    const QString edition = u"<b>1.12.26</b>"_s;
    const QString list =
        kvtest::writeFile(m_dir.filePath(m_inName + u".txt"_s), kvtest::ansiFile(kvtest::listLines(cans, edition)));
    // An older edition with a can the new one lacks, and a NUL after it,
    // which is warned of with the file's name.
    QByteArray older =
        kvtest::ansiFile(kvtest::listLines({cans[0], {u"Alt"_s, u"Nord"_s, {}, u"Chile"_s, {}, {}, {}, u"2"_s}}));
    older += QByteArray("\0rest\r\n", 7);
    const QString olderFile = kvtest::writeFile(m_dir.filePath(m_inName + u".alt.txt"_s), older);

    TwKelvraCanMain window({});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LoadFromFile(list);
    QVERIFY(labelShows(&window, m_inName));
    QVERIFY(labelShows(&window, edition));
    QCOMPARE(kvtest::columnTexts(window, 1), QStringList{brewery});

    // The printed page: the edition in its head, the values in the table.
    FileChooser::setNextAnswer(m_dir.filePath(u"seiten.pdf"_s));
    kvtest::action(window, "acFilePdf")->trigger();
    QProcess pdfText;
    pdfText.start(u"pdftotext"_s, {m_dir.filePath(u"seiten.pdf"_s), u"-"_s});
    QVERIFY(pdfText.waitForFinished(60'000));
    const QString printed = QString::fromUtf8(pdfText.readAllStandardOutput());
    QVERIFY2(printed.contains(edition) && printed.contains(country), qPrintable(printed));

    QStringList wrong;
    const auto check = [&](QWidget *dialog) {
        wrong += labelsTakingMarkup(dialog, m_inName);
        wrong += labelsTakingMarkup(dialog, value);
        ModalAnswerer::acceptDefault(dialog);
    };
    {
        ModalAnswerer answerer(check);
        kvtest::compareWith(window, olderFile);
        QCOMPARE(answerer.count(), 1);
        QVERIFY2(answerer.seen()[0].labels.join(u'\n').contains(m_inName), qPrintable(answerer.seen()[0].title));
    }
    QVERIFY(labelShows(&window, m_inName));
    kvtest::action(window, "acFileGone")->trigger();
    auto *gone = kvtest::child<QDialog>(window, "wGoneCans");
    QVERIFY(QTest::qWaitForWindowExposed(gone));
    QVERIFY(labelShows(gone, m_inName));
    wrong += labelsTakingMarkup(gone, m_inName);
    gone->close();
    {
        ModalAnswerer answerer([&](QWidget *dialog) {
            wrong += labelsTakingMarkup(dialog, value);
            QVERIFY(labelShows(dialog, value));
            QVERIFY(labelShows(dialog, value + u".pdb"_s));
            ModalAnswerer::reject(dialog);
        });
        kvtest::action(window, "acFileExport")->trigger();
        QCOMPARE(answerer.count(), 1);
    }
    wrong += labelsTakingMarkup(&window, m_inName);
    QCOMPARE(wrong, QStringList());

    kvtest::action(window, "acViewStatistics")->trigger();
    auto *statistics = window.findChild<TwStatistics *>();
    QVERIFY(statistics && QTest::qWaitForWindowExposed(statistics));
    QVERIFY(QTest::qWaitFor([&] { return !statistics->isCounting(); }));
    const QList<std::pair<StatisticsKind, QString>> charts{
        {StatisticsKind::Countries, country}, {StatisticsKind::Breweries, brewery}, {StatisticsKind::Storage, storage}};
    for (const auto &[kind, chartValue] : charts) {
        // A plain name for the lambda: clang does not capture structured
        // bindings.
        const QString &typed = chartValue;
        statistics->nbStatistics->setCurrentIndex(int(kind));
        const QWidget *chart = statistics->tab(kind)->chartWidget();
        QVERIFY2(QTest::qWaitFor([&] { return chartTexts(chart).contains(typed); }),
                 qPrintable(chartTexts(chart).join(u" | "_s)));
    }
    QVERIFY(!m_trap->opened());
}

// The error box of the whole program names the file it could not open.
void TestPlainText::errorBoxShowsFileNameAsTyped()
{
    // Past the size any list may have, without taking the disk: sparse.
    QFile large(m_dir.filePath(m_inName + u".gross.txt"_s));
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize(qint64(1) << 32));
    large.close();

    TwKelvraCanMain window({});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList wrong;
    ModalAnswerer answerer([&](QWidget *box) {
        wrong = labelsTakingMarkup(box, m_inName);
        ModalAnswerer::acceptDefault(box);
    });
    FileChooser::setNextAnswer(large.fileName());
    kvtest::action(window, "acFileOpen")->trigger();
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen()[0].labels.join(u'\n').contains(m_inName));
    QCOMPARE(wrong, QStringList());
    QVERIFY(!m_trap->opened());
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
