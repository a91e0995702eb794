#include "kc_application.h"
#include "kc_comparegone.h"
#include "kc_main.h"
#include "kc_statisticswindow.h"
#include "kc_windowlayout.h"
#include "kl_inifile.h"
#include "kvtestgui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// The windows at scale factor 2 on a 1280 x 800 screen, where the designed
// sizes do not fit: each opens inside the available area, whatever size and
// place the settings file holds.
class TestScreenFitWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void mainWindowOpensOnTheScreen_data();
    void mainWindowOpensOnTheScreen();
    void otherWindowsOpenOnTheScreen();
    void fileDialogsOpenOnTheScreen_data();
    void fileDialogsOpenOnTheScreen();

private:
    QTemporaryDir m_dir;
};

namespace {

QByteArray savedGeometry(const QRect &geometry, bool maximised)
{
    QWidget window;
    window.setGeometry(geometry);
    if (maximised)
        window.setWindowState(Qt::WindowMaximized);
    return window.saveGeometry();
}

bool showOnScreen(QWidget *window)
{
    if (!window->isVisible())
        window->show();
    return QTest::qWaitForWindowExposed(window);
}

// The whole window, frame included, lies on the available area of its screen.
void verifyOnScreen(const QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(u"%1: %2,%3 %4x%5 outside %6x%7"_s.arg(window->objectName())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
}

// Calls back for each event of one type that any object receives.
class EventWatcher : public QObject
{
public:
    EventWatcher(QEvent::Type type, std::function<void(QObject *)> seen) : m_type(type), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen(object);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QObject *)> m_seen;
};

}  // namespace

void TestScreenFitWindows::initTestCase()
{
    setUpApplication();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(640, 400));
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
}

void TestScreenFitWindows::cleanup()
{
    QFile::remove(settingsFilePath());
}

void TestScreenFitWindows::mainWindowOpensOnTheScreen_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<bool>("maximised");
    QTest::addRow("first start: the design scaled down") << QByteArray() << QRect() << false;
    QTest::addRow("saved at 32767 x 32767") << savedGeometry({0, 0, 32767, 32767}, false) << QRect() << false;
    QTest::addRow("saved off the screen") << savedGeometry({-3000, 5000, 300, 200}, false) << QRect() << false;
    QTest::addRow("saved and fitting: kept")
        << savedGeometry({40, 50, 500, 250}, false) << QRect(40, 50, 500, 250) << false;
    QTest::addRow("saved maximised: stays maximised") << savedGeometry({0, 0, 32767, 32767}, true) << QRect() << true;
}

void TestScreenFitWindows::mainWindowOpensOnTheScreen()
{
    QFETCH(QByteArray, saved);
    QFETCH(QRect, kept);
    QFETCH(bool, maximised);
    if (!saved.isEmpty()) {
        TIniFile settings(settingsFilePath());
        writeWindowLayout(settings, {saved, {}, {}});
    }
    TwKelvraCanMain w({});
    QVERIFY(showOnScreen(&w));
    verifyOnScreen(&w);
    QCOMPARE(w.isMaximized(), maximised);
    if (kept.isValid())
        QCOMPARE(w.geometry(), kept);
    // What the window shows at its bottom is on the screen too.
    QVERIFY(w.statusBar()->isVisible());
    QVERIFY(w.rect().contains(w.statusBar()->geometry()));
    if (maximised) {
        // Back from maximised, it returns to a size that fits.
        w.showNormal();
        QTRY_VERIFY(!w.isMaximized());
        verifyOnScreen(&w);
    }
}

void TestScreenFitWindows::otherWindowsOpenOnTheScreen()
{
    const QList<QStringList> cans{{u"Pils"_s, u"Brauerei P"_s, u"Pilsen"_s, u"Tschechien"_s},
                                  {u"Bock"_s, u"Brauerei B"_s, u"Einbeck"_s, u"Deutschland"_s}};
    const QString current = kvtest::writeFile(m_dir.filePath(u"neu.txt"_s), kvtest::ansiFile(kvtest::listLines(cans)));
    const QString older =
        kvtest::writeFile(m_dir.filePath(u"alt.txt"_s), kvtest::ansiFile(kvtest::listLines(cans.mid(1))));
    TwKelvraCanMain w({current});
    QVERIFY(showOnScreen(&w));

    kvtest::action(w, "acViewStatistics")->trigger();
    auto *statistics = w.findChild<TwStatistics *>();
    QVERIFY(statistics && showOnScreen(statistics));
    verifyOnScreen(statistics);

    kvtest::compareWith(w, older);
    kvtest::action(w, "acFileGone")->trigger();
    auto *gone = w.findChild<TwGoneCans *>();
    QVERIFY(gone && showOnScreen(gone));
    verifyOnScreen(gone);
}

void TestScreenFitWindows::fileDialogsOpenOnTheScreen_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addRow("Öffnen") << "acFileOpen"_ba;
    QTest::addRow("Speichern") << "acFileSave"_ba;
    QTest::addRow("Vergleichen") << "acFileCompare"_ba;
}

// The toolkit's file dialog sizes itself by its contents: taller than this
// screen, its buttons would lie below the edge.
void TestScreenFitWindows::fileDialogsOpenOnTheScreen()
{
    QFETCH(QByteArray, command);
    const QString list = kvtest::writeFile(m_dir.filePath(u"liste.txt"_s),
                                           kvtest::ansiFile(kvtest::listLines({{u"Pils"_s, u"Brauerei P"_s}})));
    TwKelvraCanMain w({list});
    QVERIFY(showOnScreen(&w));
    // Looked at once it is shown, then cancelled as Escape would.
    QRect shown;
    QRect area;
    EventWatcher watcher(QEvent::Show, [&](QObject *object) {
        auto *dialog = qobject_cast<QFileDialog *>(object);
        if (!dialog)
            return;
        QMetaObject::invokeMethod(
            dialog,
            [&, dialog] {
                shown = dialog->frameGeometry();
                area = dialog->screen()->availableGeometry();
                dialog->reject();
            },
            Qt::QueuedConnection);
    });
    kvtest::action(w, command.constData())->trigger();
    QVERIFY(shown.isValid());
    QVERIFY2(area.contains(shown),
             qPrintable(u"%1,%2 %3x%4"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
}

int main(int argc, char **argv)
{
    // A 1280 x 800 screen at scale factor 2, with window frames.
    QTemporaryDir config;
    const QString screens = config.filePath(u"screens.json"_s);
    kvtest::writeFile(screens, R"({"windowFrameMargins": true, "screens": [{"name": "Bildschirm", "x": 0, "y": 0,
        "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Named relative to the current folder: the platform's arguments are split
    // at colons, and a Windows path starts with one.
    QDir::setCurrent(config.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScreenFitWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfitwindows.moc"
