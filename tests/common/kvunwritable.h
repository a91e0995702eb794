#pragma once

#include <QString>

namespace kvtest {

// A file that cannot be written over, in the three ways a user meets one: its
// folder is missing, the file is read-only, or its folder is. Whatever the
// program does then, the old file (where there is one) must stay as it was
// and no temporary file may stay beside it.
class UnwritableTarget
{
public:
    // A writable file in a read-only folder is written in place, so the
    // folder's case has a read-only file too.
    enum Kind { MissingFolder, ReadOnlyFile, ReadOnlyFolderAndFile };

    // The rows of a data-driven test, in the column "kind".
    static void addRows();

    // Root may write anywhere: as root, a read-only row of the running test
    // runs again as user "nobody", and its result counts. True when it did;
    // the test function then returns.
    static bool ranUnprivileged(Kind kind);

    // Makes the case in a folder of the folder given.
    UnwritableTarget(const QString &folder, Kind kind, const QString &fileName);
    ~UnwritableTarget();
    UnwritableTarget(const UnwritableTarget &) = delete;
    UnwritableTarget &operator=(const UnwritableTarget &) = delete;

    QString path() const { return m_path; }

    // After the failed write: the old file as it was, nothing beside it.
    // (Its checks fail the test; see QTest::currentTestFailed().)
    void checkUntouched();

private:
    void makeWritable();

    Kind m_kind;
    QString m_folder;
    QString m_path;
};

}  // namespace kvtest
