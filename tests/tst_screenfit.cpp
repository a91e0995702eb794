#include "kl_screenfit.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where a window opens on a screen that may be smaller than the window was
// designed or left for: inside the available area, frame included.
class TestScreenFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
    void opensBesideAnotherWindow_data();
    void opensBesideAnotherWindow();
};

namespace {

// A 1280 x 800 screen at scale factor 2 with a task bar of 20 at its top.
const QRect kHalfScreen(0, 20, 640, 380);
const QMargins kFrame(4, 24, 4, 4);

}  // namespace

void TestScreenFit::fitsTheAvailableArea_data()
{
    QTest::addColumn<QSize>("design");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");

    const QRect full(0, 0, 1920, 1080);
    const QRect none;
    QTest::addRow("design fits: as designed, centred")
        << QSize(800, 600) << none << full << kFrame << QSize() << QRect(560, 250, 800, 600);
    QTest::addRow("design too large: scaled down to the area")
        << QSize(767, 515) << none << kHalfScreen << kFrame << QSize() << QRect(4, 44, 632, 352);
    QTest::addRow("design too wide only")
        << QSize(900, 200) << none << kHalfScreen << QMargins() << QSize() << QRect(0, 110, 640, 200);
    QTest::addRow("saved fits: kept as saved")
        << QSize(767, 515) << QRect(100, 80, 300, 200) << kHalfScreen << kFrame << QSize() << QRect(100, 80, 300, 200);
    QTest::addRow("saved absurdly large")
        << QSize(767, 515) << QRect(0, 0, 32767, 32767) << kHalfScreen << kFrame << QSize() << QRect(4, 44, 632, 352);
    QTest::addRow("saved far off to the right and below")
        << QSize(767, 515) << QRect(5000, 3000, 300, 200) << kHalfScreen << kFrame << QSize()
        << QRect(336, 196, 300, 200);
    QTest::addRow("saved above and left of the area") << QSize(767, 515) << QRect(-5000, -3000, 300, 200) << kHalfScreen
                                                      << kFrame << QSize() << QRect(4, 44, 300, 200);
    QTest::addRow("saved title bar under the task bar")
        << QSize(767, 515) << QRect(50, 30, 300, 200) << kHalfScreen << kFrame << QSize() << QRect(50, 44, 300, 200);
    QTest::addRow("saved beyond any screen: the design")
        << QSize(400, 300) << QRect(-2000000000, 0, 300, 200) << kHalfScreen << QMargins() << QSize()
        << QRect(120, 60, 400, 300);
    QTest::addRow("saved with no size: the design")
        << QSize(400, 300) << QRect(10, 10, 0, 0) << kHalfScreen << QMargins() << QSize() << QRect(120, 60, 400, 300);
    QTest::addRow("second screen to the left, task bar at its right")
        << QSize(800, 600) << QRect(-1000, 100, 1200, 700) << QRect(-1280, 0, 1200, 1024) << kFrame << QSize()
        << QRect(-1276, 100, 1192, 700);
    QTest::addRow("scaled down no further than the minimum")
        << QSize(900, 680) << none << QRect(0, 0, 640, 400) << QMargins() << QSize(700, 300) << QRect(0, 0, 640, 400);
    QTest::addRow("minimum kept where there is room") << QSize(100, 50) << QRect(0, 0, 100, 50) << QRect(0, 0, 640, 400)
                                                      << QMargins() << QSize(200, 120) << QRect(0, 0, 200, 120);
    QTest::addRow("no screen known: as saved")
        << QSize(400, 300) << QRect(10, 10, 50, 60) << QRect() << kFrame << QSize() << QRect(10, 10, 50, 60);
}

void TestScreenFit::fitsTheAvailableArea()
{
    QFETCH(QSize, design);
    QFETCH(QRect, saved);
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    const QRect fitted = fittedWindowGeometry(design, saved, available, frame, minimum);
    QCOMPARE(fitted, expected);
    if (available.isValid())
        QVERIFY2(available.contains(fitted.marginsAdded(frame)), qPrintable(u"outside the area"_s));
}

void TestScreenFit::opensBesideAnotherWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("other");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect wide(0, 0, 1920, 1080);
    QTest::addRow("room to the right") << QSize(500, 400) << QRect(100, 100, 700, 500) << wide
                                       << QRect(804, 124, 500, 400);
    QTest::addRow("room only to the left")
        << QSize(500, 400) << QRect(1000, 100, 700, 500) << wide << QRect(496, 124, 500, 400);
    QTest::addRow("room only below") << QSize(500, 300) << QRect(0, 0, 1920, 600) << wide << QRect(4, 624, 500, 300);
    QTest::addRow("no room: against the edge with more room")
        << QSize(400, 300) << QRect(100, 20, 300, 300) << kHalfScreen << QRect(236, 44, 400, 300);
    QTest::addRow("no room, more on the left")
        << QSize(400, 300) << QRect(300, 20, 300, 300) << kHalfScreen << QRect(4, 44, 400, 300);
    QTest::addRow("level with the other, moved up to fit")
        << QSize(500, 400) << QRect(100, 700, 700, 380) << wide << QRect(804, 676, 500, 400);
}

// The statistics open beside the list where the screen has room for them,
// never outside the available area.
void TestScreenFit::opensBesideAnotherWindow()
{
    QFETCH(QSize, size);
    QFETCH(QRect, other);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect placed = besideGeometry(size, other, available, kFrame);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed.marginsAdded(kFrame)));
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
