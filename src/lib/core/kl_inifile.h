#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// An INI file read and written by section and key, like the Windows
// private-profile functions: every read sees the file as it is now (it is
// read again once it has changed, by this program or another), every write
// reaches the disk at once. Creating the object touches nothing. Only a
// regular file of at most 1 MiB is read; any other counts as holding no
// values and is never written (see refusal()).
class TIniFile
{
public:
    // readOnlyFiles: files whose keys apply where the file itself has none,
    // the first one first; they are never written.
    explicit TIniFile(QString fileName, QStringList readOnlyFiles = {})
        : m_fileName(std::move(fileName)), m_readOnlyFiles(std::move(readOnlyFiles))
    {
    }

    const QString &FileName() const { return m_fileName; }

    // The value without the blanks around it, cut to 2047 characters, or
    // Default when the key is missing (a key with an empty value reads as
    // empty). Sections and keys match without regard to letter case.
    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
    // The same from this file alone, never from the files read besides it:
    // for what one user did (the files opened), which an administrator's
    // file shared by all users must not show to another.
    QString ReadOwnString(const QString &Section, const QString &Key, const QString &Default) const;

    // Replaces or adds the one key and keeps every other line of the file,
    // in the file's encoding. Writes through a temporary file, so a failed
    // write never leaves the file half-written. Throws KvError "In %s kann
    // nicht geschrieben werden", also for a file that cannot be read; a file
    // whose text a NUL cut short is never rewritten, and KvError says so.
    void WriteString(const QString &Section, const QString &Key, const QString &Value);
    // The same for several keys of one section (key, value), in one write.
    void WriteStrings(const QString &Section, const QList<std::pair<QString, QString>> &Entries);

    // Why the file (or one read besides it) is not read at all: it is larger
    // than 1 MiB or no regular file (a pipe, a device). The German message
    // for the user, or empty.
    QString refusal() const;

    // While it lives, no other program that takes it changes the file: for
    // values read, changed and written back as one (the recent files).
    // WriteString and WriteStrings take it themselves; taken again by the
    // same thread, it is held once. Where the lock cannot be had within a
    // few seconds (a program that hangs), the change is made all the same.
    class Lock
    {
    public:
        explicit Lock(const TIniFile &file);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        QString m_fileName;
    };

private:
    QString m_fileName;
    QStringList m_readOnlyFiles;
};

// The file an installer puts beside the executable: a program installed for
// all users keeps each user's settings and data in the user's folder, also
// where its own folder could be written (by an administrator, or a program
// started by the installer with its rights).
inline constexpr char16_t kInstalledMarker[] = u"kvcan.installed";

// The folder of the program's settings and other data of its user: the
// executable's folder for a program unpacked anywhere that may write there,
// else (an installed program, a folder that cannot be written) the user's
// configuration folder.
QString settingsFolder(const QString &exePath);
// The settings file of the program at exePath: its path with the extension
// replaced by ".ini" (appended where it has none), in settingsFolder.
QString settingsFilePath(const QString &exePath);
// The settings of the program at exePath, written to settingsFilePath. Where
// that is the user's file, the file beside the executable (an
// administrator's) is read as well, the user's values winning.
TIniFile settingsFile(const QString &exePath);
// The same for the running program, or the file named by
// useSettingsFile.
QString settingsFilePath();
TIniFile settingsFile();
// From now on, the running program keeps its settings in that file alone,
// wherever it runs from: for programs that show the window beside their own
// work (the benchmarks), which must not leave settings behind them.
void useSettingsFile(const QString &fileName);
