// What a screen reader hears as things change, on a desktop where one
// listens (scripts/with-atspi runs this test on one): only there does Qt
// send its accessibility events.

#include "kc_application.h"
#include "kc_main.h"
#include "kvtestgui.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What was heard: the event, the object's name and what it said then.
QStringList &heard()
{
    static QStringList events;
    return events;
}

void listen(QAccessibleEvent *event)
{
    QAccessibleInterface *object = event->accessibleInterface();
    heard().append(u"%1 %2: %3"_s.arg(int(event->type()))
                       .arg(event->object() ? event->object()->objectName() : QString(),
                            object ? object->text(QAccessible::Name) : QString()));
}

}  // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void announcesTheCount();

private:
    QTemporaryDir m_dir;
    QAccessible::UpdateHandler m_previous = nullptr;
};

void TestScreenReader::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    // The bus answers when its own process is up: looked at every
    // millisecond, not every fifty.
    QVERIFY2(kvtest::waitUntil([] { return QAccessible::isActive(); }, 5000),
             "no accessibility bus: run the test through scripts/with-atspi");
    m_previous = QAccessible::installUpdateHandler(listen);
}

void TestScreenReader::cleanup()
{
    heard().clear();
}

// The count beside the filter field is said again whenever the filter
// changes it, not only when the user moves to it.
void TestScreenReader::announcesTheCount()
{
    const QList<QStringList> cans = {{u"Pils"_s, u"Nord"_s, u"München"_s, u"Deutschland"_s},
                                     {u"Lager"_s, u"Süd"_s, u"Wien"_s, u"Österreich"_s},
                                     {u"Märzen"_s, u"Straße"_s, u"Köln"_s, u"Deutschland"_s}};
    TwKelvraCanMain w({kvtest::writeFile(m_dir.filePath(u"liste.txt"_s), kvtest::ansiFile(kvtest::listLines(cans)))});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *field = kvtest::child<QLineEdit>(w, "edFilter");
    field->setFocus();
    QTest::keyClicks(field, u"deutschland"_s);
    kvtest::endFilterPause(w);
    const QString countSaid = u"%1 txCount: 2 von 3 Dosen"_s.arg(int(QAccessible::NameChanged));
    QTRY_VERIFY2(heard().contains(countSaid), qPrintable(heard().join(u'\n')));
    heard().clear();
    QTest::keyClick(field, Qt::Key_Escape);
    kvtest::endFilterPause(w);
    QTRY_VERIFY2(heard().contains(u"%1 txCount: 3 Dosen"_s.arg(int(QAccessible::NameChanged))),
                 qPrintable(heard().join(u'\n')));
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
