#include "kl_fileio.h"
#include "kl_fileio_platform.h"
#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Where the console asks the program to end (Ctrl+C, Ctrl+Break, its window
// closed, a logoff) while a file is made, the temporary file beside the
// target goes before the program does, and the old target stays as it was.
// Wine sends no console event to a test (GenerateConsoleCtrlEvent fails
// there), so what the console handler does is done here directly.
class TestConsoleEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endRemovesTheTemporaryFile_data();
    void endRemovesTheTemporaryFile();
};

void TestConsoleEnd::endRemovesTheTemporaryFile_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addRow("replacing a file") << true;
    QTest::addRow("a new file") << false;
}

void TestConsoleEnd::endRemovesTheTemporaryFile()
{
    QFETCH(bool, oldFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dosen.csv"_s);
    if (oldFile)
        kvtest::writeFile(path, "alt\n");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    AtomicFileWriter writer(path);
    writer.write(QByteArray(1 << 20, 'x'));
    writer.device().flush();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), before.size() + 1);
    FileSystem::removeGuardedFilesNow();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    if (oldFile)
        QCOMPARE(kvtest::readFile(path), "alt\n");
}

QTEST_GUILESS_MAIN(TestConsoleEnd)
#include "tst_consoleend.moc"
