/*
 * Runs the main window's PDF export into a FullDisk directory, once for each kind of full disk. A
 * 3000-can list is loaded and an old file is placed at the target before the disk is filled. The
 * file chooser is primed with the target, and the export action is triggered while message boxes
 * are answered. After the disk is released, the recorded error box, the target's bytes and the
 * directory listing are checked.
 */
#include "kc_application.h"
#include "kc_main.h"
#include "kl_filechooser.h"
#include "kvfulldisk.h"
#include "kvtestgui.h"
#include "listgen.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kvtest::FullDisk;

// "Als PDF speichern..." on a full disk: the old file stays as it was, no
// temporary file is left beside it, and the message says why.
class TestPdfFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(); }
    void keepsOldFile_data();
    void keepsOldFile();
};

void TestPdfFullDisk::keepsOldFile_data()
{
    QTest::addColumn<FullDisk::Kind>("kind");
    QTest::addRow("full file system") << FullDisk::FullFileSystem;
    QTest::addRow("file size limit") << FullDisk::SizeLimit;
}

void TestPdfFullDisk::keepsOldFile()
{
    QFETCH(FullDisk::Kind, kind);
    QTemporaryDir dir;
    TwKelvraCanMain window({});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LoadFromFile(kvtest::writeFile(dir.filePath(u"liste.txt"_s), generateCanList(3000)));
    FullDisk disk(dir.filePath(u"voll"_s), kind);
    const QString target = dir.filePath(u"voll/dosen.pdf"_s);
    const QByteArray old = "alte Datei"_ba;
    kvtest::writeFile(target, old);

    // Filled only after the old file is written, so that file exists and only the export can fail.
    disk.fill();
    FileChooser::setNextAnswer(target);
    {
        // The answerer lives for this block only, covering just the export's message boxes.
        const kvtest::AnsweringBoxes answering;
        kvtest::action(window, "acFilePdf")->trigger();
    }
    disk.release();

    QString error;
    // If several error boxes were asked, the last one is checked.
    for (const MessageBoxes::Asked &box : MessageBoxes::takeAsked())
        if (box.type == mtError)
            error = box.text;
    // Only the start is compared because the text may go on; on failure the actual text is
    // printed.
    QVERIFY2(error.startsWith(u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(target, disk.reason())),
             qPrintable(error));
    QCOMPARE(kvtest::readFile(target), old);
    QCOMPARE(disk.files(), QStringList{u"dosen.pdf"_s});
}

QTEST_MAIN(TestPdfFullDisk)
#include "tst_pdffulldisk.moc"
