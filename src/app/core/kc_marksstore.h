#pragma once

#include "kc_marks.h"
#include "kc_marksattach.h"

#include <QString>

#include <functional>
#include <vector>

// The marks of every list, in one SQLite database (Qt SQL's QSQLITE
// driver) beside the settings: a table of the schema's version, one of the
// lists and one of the marks. The database is written in WAL mode, each
// command in one transaction that is on the disk when write() returns, so
// that a program killed in the middle leaves all of a command or none of
// it, and two programs on one database see each other's marks after a
// reload. A file that is no database, a damaged or read-only one, one
// locked by another program or a full disk never costs the list: the marks
// are then shown read-only or not at all, with one German message, and the
// file is left exactly as it is.
class MarkStore
{
public:
    enum class Access {
        Absent,  // no file yet: no marks, the first write makes it
        Writable,
        ReadOnly,  // shown, not changed
        Off,       // not even read
    };

    // Opens the file if there is one; never makes, changes or repairs it.
    // readOnly: for a program that only reads the marks (the converter),
    // which leaves even an older schema as it is.
    explicit MarkStore(QString path, bool readOnly = false);
    ~MarkStore();
    MarkStore(const MarkStore &) = delete;
    MarkStore &operator=(const MarkStore &) = delete;

    const QString &path() const { return m_path; }
    Access access() const { return m_access; }
    bool canWrite() const { return m_access == Access::Absent || m_access == Access::Writable; }
    // Why the marks are read-only or off; empty while they are not.
    const QString &problem() const { return m_problem; }

    // How long a write waits for another program's write to end before it
    // gives up.
    void setLockWait(int milliseconds) { m_lockWait = milliseconds; }
    // The database may grow to this many pages of 4 KiB and no more, as on a
    // disk that is full (0: no limit): for the tests of a full disk.
    void setPageLimit(qint64 pages);

    // Calls visit with each mark of the list, in the order stored: the
    // record's number when it was set (place), then the order of setting.
    // False when they cannot be read; access() is then Off and problem()
    // says why.
    enum class Values {
        Copied,  // in the mark's values
        // Left empty in the mark; views holds them instead, valid during
        // the call only: a million marks read that way cost no text of
        // their own.
        Viewed,
        // Not read at all: what finds a mark's can again is in keys, which
        // a mark always holds.
        KeysOnly,
    };
    struct Stored
    {
        Mark mark;
        qint64 place = 0;
        std::array<QStringView, ColumnCount> views{};
        MarkKeys keys;
        // For write: the mark's values are those of the record place of
        // this list, read from it as they are written.
        const CanList *valuesOf = nullptr;
    };
    // only: just the marks of these numbers, given in the order stored.
    bool read(const QString &listKey, const std::function<void(const Stored &)> &visit, Values values = Values::Copied,
              const std::vector<qint64> *only = nullptr);

    // One command's changes, in one transaction: the marks to store (a mark
    // without id, or whose id another program has removed meanwhile, is
    // added and gets its id) and the ids to remove. When the function
    // returns, they are on the disk. On failure nothing is changed and
    // KvError gives the German reason; a read-only database says so
    // without trying. beforeCommit, if given, runs inside the transaction.
    void write(const QString &listKey, std::vector<Stored> &put, const std::vector<qint64> &remove,
               const std::function<void()> &beforeCommit = {});

    // A mark to write as a command of a million rows gives it: what it
    // holds is referred to, not copied.
    struct Row
    {
        qint64 id = 0;  // 0: a new mark; after write() its number
        qint64 place = 0;
        const QString *grade = nullptr;  // null: none
        const QString *note = nullptr;
        // The values it remembers, or else those of the record place of
        // valuesOf.
        const CanValues *values = nullptr;
        const CanList *valuesOf = nullptr;
        qint32 count = 1;
        MarkStatus status = MarkStatus::None;
        // The store holds the mark with these values already: a change
        // leaves them.
        bool valuesStored = false;
    };
    void write(const QString &listKey, std::vector<Row> &rows, const std::vector<qint64> &remove,
               const std::function<void()> &beforeCommit = {});

    // The version of the schema this program writes.
    static constexpr int kSchemaVersion = 3;

private:
    bool connect(bool create, bool readOnly = false);
    bool prepareSchema();
    // Fills in the keys of marks stored without them, inside the
    // migration's transaction.
    class QSqlError storeKeys();
    void fail(Access access, const QString &problem);
    QString reason(const class QSqlError &error) const;

    QString m_path;
    QString m_connection;
    Access m_access = Access::Absent;
    QString m_problem;
    int m_version = 0;  // of the schema found, once connected
    int m_lockWait = 5000;
    qint64 m_pageLimit = 0;
};

// The database of the marks: kvcan-marks.sqlite beside the settings file,
// by its rule (beside the program where its folder can be written, else in
// the user's data folder), or the file chosen by useMarksFile.
QString marksFilePath();
void useMarksFile(const QString &path);
