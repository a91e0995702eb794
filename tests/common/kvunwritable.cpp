/*
 * Sets up and checks a target file that cannot be written, in one of three ways, for data-driven
 * tests. addRows gives the rows, and ranUnprivileged reruns a read-only row as an unprivileged
 * user when the test runs as root. The constructor builds the case, and checkUntouched verifies
 * afterwards that only the old file remains, with its old content.
 */
#include "kvunwritable.h"

#include "kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kvtest {

namespace {

// The content of the old file, compared byte for byte afterwards.
const QByteArray kOldContent = "alte Datei\r\n"_ba;

}  // namespace

void UnwritableTarget::addRows()
{
    QTest::addColumn<int>("kind");
    // The kind is stored as int; the data tag names the row in the rerun's test argument.
    QTest::addRow("missing folder") << int(MissingFolder);
    QTest::addRow("read-only file") << int(ReadOnlyFile);
    QTest::addRow("read-only folder and file") << int(ReadOnlyFolderAndFile);
}

bool UnwritableTarget::ranUnprivileged(Kind kind)
{
    // A missing folder needs no permissions to make the write fail, so root checks that row
    // itself.
    if (kind == MissingFolder)
        return false;
    // Function name and data tag joined by a colon select just this row in the rerun.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + ':' + QTest::currentDataTag();
    QString output;
    const int exitCode = rerunUnprivileged(test.constData(), &output);
    // -1 means not root, so the caller does the check itself.
    if (exitCode < 0)
        return false;
    if (exitCode != 0) {
        qWarning("%s", qPrintable(output));
        // Marks the current test failed; true is still returned so the caller returns.
        QTest::qFail("the check as user nobody failed", __FILE__, __LINE__);
    }
    return true;
}

UnwritableTarget::UnwritableTarget(const QString &folder, Kind kind, const QString &fileName)
    : m_kind(kind), m_folder(QDir(folder).filePath(kind == MissingFolder ? u"fehlt"_s : u"alt"_s)),
      m_path(QDir(m_folder).filePath(fileName))
{
    // The folder "fehlt" is never created, so the path lies in a missing folder.
    if (kind == MissingFolder)
        return;
    QDir().mkpath(m_folder);
    writeFile(m_path, kOldContent);
    // The old file is read-only for everyone.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (kind == ReadOnlyFolderAndFile)
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
}

UnwritableTarget::~UnwritableTarget()
{
    // Gives the folder its write right back, so its files can be removed afterwards.
    makeWritable();
}

void UnwritableTarget::makeWritable()
{
    if (m_kind == ReadOnlyFolderAndFile)
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void UnwritableTarget::checkUntouched()
{
    makeWritable();
    const bool old = m_kind != MissingFolder;
    // For a missing folder the read gives empty bytes, and the missing folder lists no entries.
    QCOMPARE(readFile(m_path), old ? kOldContent : QByteArray());
    // A list holding only the one file name shows that no temporary file was left beside the old
    // one.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), old ? QStringList{QFileInfo(m_path).fileName()} : QStringList());
}

}  // namespace kvtest
