#include "kc_application.h"
#include "kc_columns.h"
#include "kc_comparegone.h"
#include "kc_filterbar.h"
#include "kc_filtercmd.h"
#include "kc_filtercondition.h"
#include "kc_main.h"
#include "kc_statisticswindow.h"
#include "kc_windowlayout.h"
#include "kl_inifile.h"
#include "kvtestgui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

// The windows at scale factor 2 on a 1280 x 800 screen (or the factor given
// with --scale: 3 and 7 leave less room than the windows' contents need),
// where the designed sizes do not fit: each opens inside the available area,
// whatever size and place the settings file holds, and stays there.
class TestScreenFitWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void mainWindowOpensOnTheScreen_data();
    void mainWindowOpensOnTheScreen();
    void otherWindowsOpenOnTheScreen();
    void conditionsKeepTheWindowOnTheScreen();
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
    const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY(scale >= 2);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(qRound(1280 / scale), qRound(800 / scale)));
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
    // A saved place that fits this screen is kept.
    const QMargins frame(w.geometry().left() - w.frameGeometry().left(), w.geometry().top() - w.frameGeometry().top(),
                         w.frameGeometry().right() - w.geometry().right(),
                         w.frameGeometry().bottom() - w.geometry().bottom());
    if (kept.isValid() && w.screen()->availableGeometry().contains(kept.marginsAdded(frame)))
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

// Each condition of the statistics adds a button beside the filter field;
// four of them with long values made the window grow past the screen's edge.
void TestScreenFitWindows::conditionsKeepTheWindowOnTheScreen()
{
    const QList<QStringList> cans{{u"Pils mit einem recht langen Namen"_s,
                                   u"Brauerei mit einem langen Namen"_s,
                                   u"Ort mit einem langen Namen"_s,
                                   u"Land mit einem langen Namen"_s,
                                   {},
                                   {},
                                   {},
                                   {},
                                   u"Karton mit einem langen Namen"_s}};
    const QString list = kvtest::writeFile(m_dir.filePath(u"lang.txt"_s), kvtest::ansiFile(kvtest::listLines(cans)));
    TwKelvraCanMain w({list});
    QVERIFY(showOnScreen(&w));
    for (const int column : {ColBrewery, ColPlace, ColCountry, ColStorage})
        kvtest::child<ListFilter>(w, "listFilter")->addCondition(ColumnCondition::ofValue(column, cans[0][column]));
    QCOMPARE(kvtest::child<FilterBar>(w, "pnFilter")->conditionButtons().size(), 4);
    QApplication::processEvents();
    verifyOnScreen(&w);
    // The count beside the buttons stays in the window, wherever the screen
    // has room for the bar without them; and the last button can be reached:
    // Tab scrolls it into sight.
    const auto *count = kvtest::child<QLabel>(w, "txCount");
    auto *bar = kvtest::child<FilterBar>(w, "pnFilter");
    if (bar->width() >= bar->field()->minimumSizeHint().width() + count->minimumWidth() + 100)
        QVERIFY(w.rect().contains(QRect(count->mapTo(&w, QPoint()), count->size())));
    QToolButton *last = kvtest::child<FilterBar>(w, "pnFilter")->conditionButtons().constLast();
    last->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QWidget *area = kvtest::child<QWidget>(w, "pnConditions");
    const QRect shown(last->mapTo(area, QPoint()), last->size());
    QVERIFY(area->rect().intersects(shown));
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
    // The same program runs at several scale factors at once: each run keeps
    // its settings apart.
    useSettingsFile(config.filePath(u"kvcan.ini"_s));
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    // --scale N, taken out before the test's own options are read.
    QByteArray scale = "2";
    std::vector<char *> arguments(argv, argv + argc);
    const auto given = std::find_if(arguments.begin(), arguments.end(),
                                    [](const char *argument) { return qstrcmp(argument, "--scale") == 0; });
    if (given != arguments.end() && given + 1 != arguments.end()) {
        scale = *(given + 1);
        arguments.erase(given, given + 2);
    }
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    qputenv("QT_SCALE_FACTOR", scale);
    QApplication app(argc, argv);
    TestScreenFitWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfitwindows.moc"
