#include "kc_main.h"
#include "kvtest.h"

#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
};

void TestMainWindow::startsEmpty()
{
    TwKelvraCanMain w({});
    QCOMPARE(w.statusPanelText(0), QStringLiteral("Bereit."));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
